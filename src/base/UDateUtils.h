#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Days since 1899-12-30 with the time of day as the fraction; day 25569 is 1970-01-01. Before
// day 0 the fraction still counts forward within the day (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

struct TDateParts
{
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

constexpr double UnixDateDelta = 25569.0;
constexpr int64_t MillisecondsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm); the parts are
// not checked. Inline: the row path reads every date value through it.
constexpr int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The proleptic Gregorian date of a count of days since 1970-01-01: DaysFromCivil backwards.
void CivilFromDays(int64_t days, int &year, int &month, int &day);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond);
std::optional<TDateTime> TryEncodeDateTime(const TDateParts &parts);
// Fail with EConvertError when a part is out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(const TDateParts &parts);
TDateParts DecodeDateTime(TDateTime value);

// Milliseconds since 1970-01-01 00:00 UTC of a date-time taken as UTC, and back: the BSON date.
int64_t DateTimeToUnixMilliseconds(TDateTime value);
TDateTime UnixMillisecondsToDateTime(int64_t milliseconds);

// The local time now.
TDateTime Now();
// "yyyy-mm-dd hh:nn:ss" (with ".zzz" when asked) of a date-time.
std::string FormatDateTimeIso(TDateTime value, bool withMilliseconds = false);
