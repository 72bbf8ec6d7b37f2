/*
 * Converts between TDateTime day counts, calendar parts, BSON millisecond counts and text. Each
 * conversion of a date-time goes through whole milliseconds since day 0, counted forward in time,
 * which are then split into days and time of day with flooring, so that days before 1899-12-30
 * keep a forward time-of-day fraction. Calendar dates go through the days-since-1970 pair
 * DaysFromCivil and CivilFromDays, shifted by UnixDateDelta. The Try functions return no value for
 * out-of-range parts, while the Encode functions raise EConvertError.
 */
#include "UDateUtils.h"

#include "UExceptions.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// About 270 million years either way: the millisecond count of such a day, shifted to or from
// 1970, still fits 64 bits. Dates further out (a BSON date near its limits, NaN) have no parts.
constexpr double LongestDays = 1e11;

// Whole milliseconds since day 0 (1899-12-30 00:00), the time always counting forward.
int64_t toMilliseconds(TDateTime value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // fails.
    if (!(std::fabs(value) < LongestDays))
        throw EConvertError("Invalid argument to date decode");
    const double days = std::trunc(value);
    // The fraction comes from the absolute distance to the whole day, so it adds forward time on
    // either side of day 0: -1.25 gives -86400000 + 21600000 = -64800000. A fraction that rounds
    // to a whole day carries into the next day.
    const int64_t fraction = std::llround(std::fabs(value - days) * MillisecondsPerDay);
    return static_cast<int64_t>(days) * MillisecondsPerDay + fraction;
}

// The days are shifted after the split so that no millisecond count near the ends overflows.
TDateTime fromMilliseconds(int64_t milliseconds, int64_t shiftDays)
{
    int64_t days = milliseconds / MillisecondsPerDay + shiftDays;
    int64_t rest = milliseconds % MillisecondsPerDay;
    // Division truncates toward zero, so a negative remainder moves into the previous day: with
    // shiftDays 25569, -1 ms gives day 25568 and rest 86399999, that is 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += MillisecondsPerDay;
        --days;
    }
    const double time = static_cast<double>(rest) / MillisecondsPerDay;
    // Before day 0 the time is subtracted, which keeps the forward-fraction form: day -1 with six
    // hours gives -1.25.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

} // namespace

void CivilFromDays(int64_t days, int &year, int &month, int &day)
{
    // Moves the count to start at 0000-03-01, so months run from March to February and the leap
    // day ends a year.
    days += 719468;
    // Floors the division for negative counts; 146097 is the number of days in 400 Gregorian
    // years.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the era's leap days out before dividing by 365, which gives the year 0 to 399 within
    // the era.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month index 0 is March and 11 is February, following the 153 days of each five-month run,
    // March to July and August to December.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February fall in the next civil year. Traced for day 0: era 4, day of era
    // 135080, year of era 369, day of year 306, month index 10, giving 1970-01-01.
    year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

bool IsLeapYear(int year)
{
    // 1900 is not a leap year; 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month gives 0 instead of reading outside the table.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    // Years are held to 1 through 9999, though DecodeDateTime can return years outside that range.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
           second < 60 && millisecond >= 0 && millisecond < 1000;
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        return std::nullopt;
    // Moves days since 1970 to days since 1899-12-30: 1970-01-01 gives 0 + 25569.
    return static_cast<double>(DaysFromCivil(year, month, day)) + UnixDateDelta;
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond)
{
    if (!IsValidTime(hour, minute, second, millisecond))
        return std::nullopt;
    const int64_t milliseconds =
        ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    // 06:00 gives 21600000 / 86400000 = 0.25.
    return static_cast<double>(milliseconds) / MillisecondsPerDay;
}

std::optional<TDateTime> TryEncodeDateTime(const TDateParts &parts)
{
    const std::optional<TDateTime> date = TryEncodeDate(parts.Year, parts.Month, parts.Day);
    const std::optional<TDateTime> time =
        TryEncodeTime(parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
    if (!date || !time)
        return std::nullopt;
    // Day 0 and later add the time, while earlier days subtract it, so 1899-12-29 06:00 is -1 -
    // 0.25 = -1.25.
    return *date >= 0 ? *date + *time : *date - *time;
}

TDateTime EncodeDate(int year, int month, int day)
{
    const std::optional<TDateTime> date = TryEncodeDate(year, month, day);
    if (!date)
        throw EConvertError("Invalid argument to date encode");
    return *date;
}

TDateTime EncodeDateTime(const TDateParts &parts)
{
    const std::optional<TDateTime> value = TryEncodeDateTime(parts);
    if (!value)
        throw EConvertError("Invalid argument to date encode");
    return *value;
}

TDateParts DecodeDateTime(TDateTime value)
{
    const int64_t milliseconds = toMilliseconds(value);
    int64_t days = milliseconds / MillisecondsPerDay;
    int64_t rest = milliseconds % MillisecondsPerDay;
    // Uses the same floored split as fromMilliseconds: -1.25 gives -64800000, then day -1 with
    // rest 21600000, which is 06:00.
    if (rest < 0) {
        rest += MillisecondsPerDay;
        --days;
    }
    TDateParts parts;
    // CivilFromDays counts from 1970, so the day-0 offset is removed first; values within
    // LongestDays can still decode to years that EncodeDateTime would reject.
    CivilFromDays(days - static_cast<int64_t>(UnixDateDelta), parts.Year, parts.Month, parts.Day);
    parts.Millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    parts.Second = static_cast<int>(rest % 60);
    rest /= 60;
    parts.Minute = static_cast<int>(rest % 60);
    parts.Hour = static_cast<int>(rest / 60);
    return parts;
}

int64_t DateTimeToUnixMilliseconds(TDateTime value)
{
    // Subtracts the 25569 days, 2209161600000 ms, after the conversion, so 25569.0 gives 0.
    return toMilliseconds(value) - static_cast<int64_t>(UnixDateDelta) * MillisecondsPerDay;
}

TDateTime UnixMillisecondsToDateTime(int64_t milliseconds)
{
    return fromMilliseconds(milliseconds, static_cast<int64_t>(UnixDateDelta));
}

TDateTime Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds and the seconds come from the same clock reading.
    const int milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    // Converts to the local zone into the caller's struct, without the shared buffer that
    // localtime uses.
    localtime_r(&seconds, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec, milliseconds});
}

std::string FormatDateTimeIso(TDateTime value, bool withMilliseconds)
{
    const TDateParts parts = DecodeDateTime(value);
    char buffer[80];
    // 80 bytes leave room for the long years DecodeDateTime can give; %04d pads year 12 to 0012.
    if (withMilliseconds)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.Year,
                      parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second,
                      parts.Millisecond);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", parts.Year,
                      parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second);
    return buffer;
}
