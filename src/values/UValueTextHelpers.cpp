/*
 * Turns MongoDB shell ISODate texts and Date(year, month, day) argument lists into TDateTime
 * values, reads UTC offsets, and prints durations and remaining-time estimates. Both date parsers
 * cut the text into fields, read each field with parseDecimal, and check the result with
 * TryEncodeDate and TryEncodeTime. The Try form reports a failure through fail, which writes a
 * message only when a buffer was given. The throwing forms turn that message into an
 * EConvertError.
 */
#include "UValueTextHelpers.h"

#include "UExceptions.h"
#include "UStringUtils.h"
#include "UValueTextBasics.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// A decimal integer with optional blanks around and an optional sign; nothing otherwise.
std::optional<int> parseDecimal(std::string_view text)
{
    // Blanks are trimmed before the sign is looked for. ParseValueDigits then rejects an empty
    // rest, so "", "+" and " - " give nothing. Its limit of 9 digits means negating the value
    // cannot overflow an int.
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::optional<int> value = ParseValueDigits(text);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

// Always false, so a caller can end with return fail(...). The text is moved into the buffer only
// when there is one.
bool fail(std::string *message, std::string text)
{
    if (message)
        *message = std::move(text);
    return false;
}

// The date is checked before the time, so a text wrong in both reports the date. The combined
// encoding is taken as succeeding once the date and the time have each encoded.
bool compose(const TDateParts &parts, TDateTime &result, std::string *message)
{
    const std::optional<TDateTime> date = TryEncodeDate(parts.Year, parts.Month, parts.Day);
    if (!date)
        return fail(message, std::string(DateEncodeErrorText));
    if (!TryEncodeTime(parts.Hour, parts.Minute, parts.Second, parts.Millisecond))
        return fail(message, std::string(TimeEncodeErrorText));
    result = *TryEncodeDateTime(parts);
    return true;
}

constexpr std::string_view isoDateOpening = "ISODate(\"";
constexpr std::string_view isoDateClosing = "\")";

} // namespace

// At least a sign and two characters are required. After the sign, 5 characters with ':' third are
// "hh:mm", 4 are "hhmm" and 2 are "hh". Every other length, such as "+123", gives nothing. For
// example, "-07:30" gives sign -1, hours 7 and minutes 30, so -450.
std::optional<int> ParseUtcOffsetMinutes(std::string_view text)
{
    if (text.size() < 3 || (text.front() != '+' && text.front() != '-'))
        return std::nullopt;
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    std::string_view minutesText;
    if (text.size() == 5 && text[2] == ':')
        minutesText = text.substr(3);
    else if (text.size() == 4)
        minutesText = text.substr(2);
    else if (text.size() != 2)
        return std::nullopt;
    const std::optional<int> hours = ParseValueDigits(text.substr(0, 2));
    const std::optional<int> minutes =
        minutesText.empty() ? std::optional<int>(0) : ParseValueDigits(minutesText);
    if (!hours || !minutes || minutesText.size() % 2 != 0 || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 60 + *minutes);
}

bool IsISODateText(std::string_view text)
{
    text = TrimBlanks(text);
    // The length test comes first, so the opening and closing cannot overlap. "ISODate(\")" is 10
    // characters and would otherwise pass both prefix and suffix tests.
    if (text.size() < isoDateOpening.size() + isoDateClosing.size() ||
        !text.starts_with(isoDateOpening) || !text.ends_with(isoDateClosing))
        return false;
    const std::string_view inner = text.substr(
        isoDateOpening.size(), text.size() - isoDateOpening.size() - isoDateClosing.size());
    // A quote inside rejects texts such as ISODate("a") ISODate("b"), which begin and end right
    // but hold two dates.
    return inner.find('"') == std::string_view::npos;
}

bool TryParseISODateText(std::string_view text, TDateTime &result, std::string *message)
{
    // Only this failure copies the whole text.
    if (!IsISODateText(text))
        return fail(message, "'" + std::string(text) + "' is not an ISODate(\"...\") text");
    text = TrimBlanks(text);
    std::string_view inner = text.substr(
        isoDateOpening.size(), text.size() - isoDateOpening.size() - isoDateClosing.size());
    const bool hasTime = inner.find('T') != std::string_view::npos;
    // The zone after the time names the instant: the wall-clock time is moved by it to UTC.
    int offsetMinutes = 0;
    if (hasTime) {
        const size_t timeStart = inner.find('T') + 1;
        // The search starts after the 'T', so the date's own '-' separators are never taken for an
        // offset. The offset runs to the end of the inner text.
        const size_t sign = inner.find_first_of("+-", timeStart);
        if (sign != std::string_view::npos) {
            const std::optional<int> offset = ParseUtcOffsetMinutes(inner.substr(sign));
            if (!offset)
                return fail(message, "'" + std::string(inner.substr(sign)) +
                                         "' is not a valid time zone offset");
            offsetMinutes = *offset;
            inner = inner.substr(0, sign);
        } else if (!inner.empty() && inner.back() == 'Z') {
            inner.remove_suffix(1);
        }
    }

    TDateParts parts;
    // The fields sit at fixed places of the "yyyy-mm-dd" layout: characters 0 to 3, 5 to 6 and 8
    // to 9. The separators between them are not checked.
    const std::string_view yearText = Utf8Part(inner, 0, 4);
    const std::string_view monthText = Utf8Part(inner, 5, 2);
    const std::string_view dayText = Utf8Part(inner, 8, 2);
    const std::optional<int> year = parseDecimal(yearText);
    if (!year)
        return fail(message, InvalidIntegerText(yearText));
    const std::optional<int> month = parseDecimal(monthText);
    if (!month)
        return fail(message, InvalidIntegerText(monthText));
    const std::optional<int> day = parseDecimal(dayText);
    if (!day)
        return fail(message, InvalidIntegerText(dayText));
    parts.Year = *year;
    parts.Month = *month;
    parts.Day = *day;
    parts.Hour = parts.Minute = parts.Second = parts.Millisecond = 0;
    if (hasTime) {
        // Unlike the date fields, a time field that does not read as an integer counts as 0. For
        // example, "2024-01-01T10" is 10:00:00.
        parts.Hour = parseDecimal(Utf8Part(inner, 11, 2)).value_or(0);
        parts.Minute = parseDecimal(Utf8Part(inner, 14, 2)).value_or(0);
        parts.Second = parseDecimal(Utf8Part(inner, 17, 2)).value_or(0);
        if (inner.find('.') != std::string_view::npos) {
            // Up to three digits after the point are a fraction of a second: ".5" is half a
            // second, not five milliseconds.
            const std::string_view fraction = Utf8Part(inner, 20, 3);
            int milliseconds = 0;
            int digits = 0;
            while (digits < static_cast<int>(fraction.size()) && fraction[digits] >= '0' &&
                   fraction[digits] <= '9') {
                milliseconds = milliseconds * 10 + (fraction[digits] - '0');
                ++digits;
            }
            // The digits read are scaled up to thousandths. For example, ".5" reads 5 and is
            // multiplied by 10 twice to give 500, and ".05" gives 50. With no digit after the
            // point the value stays 0.
            for (int scale = digits; digits > 0 && scale < 3; ++scale)
                milliseconds *= 10;
            parts.Millisecond = milliseconds;
        }
    }
    if (!compose(parts, result, message))
        return false;
    // The offset is east of UTC, so it is subtracted. For example, "2024-01-01T12:00:00+02:00" has
    // offset 120 and becomes 10:00 UTC.
    if (offsetMinutes != 0)
        result = UnixMillisecondsToDateTime(DateTimeToUnixMilliseconds(result) -
                                            int64_t{offsetMinutes} * 60000);
    return true;
}

TDateTime ParseISODateText(std::string_view text)
{
    // The result is set in case the parse fails, since the Try form may leave it untouched.
    TDateTime result = 0;
    std::string message;
    if (!TryParseISODateText(text, result, &message))
        throw EConvertError(message);
    return result;
}

TDateTime ParseDateArgs(std::string_view text)
{
    // Only the first two commas split the text, so anything after a third stays in the day text
    // and fails there. For example, "2024, 1, 2, 3" fails on "2, 3". A missing comma leaves the
    // month or day empty, which fails as a non-integer.
    const size_t firstComma = text.find(',');
    const size_t secondComma =
        firstComma == std::string_view::npos ? firstComma : text.find(',', firstComma + 1);
    const std::string_view yearText = TrimBlanks(text.substr(0, firstComma));
    std::string_view monthText;
    std::string_view dayText;
    if (firstComma != std::string_view::npos) {
        // The month runs from after the first comma up to the second one, or to the end when there
        // is no second comma.
        monthText = TrimBlanks(text.substr(firstComma + 1, secondComma == std::string_view::npos
                                                               ? std::string_view::npos
                                                               : secondComma - firstComma - 1));
    }
    if (secondComma != std::string_view::npos)
        dayText = TrimBlanks(text.substr(secondComma + 1));

    const std::optional<int> year = parseDecimal(yearText);
    if (!year)
        throw EConvertError(InvalidIntegerText(yearText));
    const std::optional<int> month = parseDecimal(monthText);
    if (!month)
        throw EConvertError(InvalidIntegerText(monthText));
    const std::optional<int> day = parseDecimal(dayText);
    if (!day)
        throw EConvertError(InvalidIntegerText(dayText));
    // Impossible dates such as 2024, 2, 30 fail here rather than rolling over into March.
    const std::optional<TDateTime> date = TryEncodeDate(*year, *month, *day);
    if (!date)
        throw EConvertError(std::string(DateEncodeErrorText));
    return *date;
}

std::string FormatElapsedTime(double milliseconds, bool withMilliseconds)
{
    // Beyond this the parts no longer fit the integers they are printed as.
    constexpr double longest = 9.0e15;
    if (!std::isfinite(milliseconds))
        milliseconds = 0;
    milliseconds = std::fmin(std::fmax(milliseconds, -longest), longest);
    double hours = 0;
    // Hours and minutes are split off only for positive amounts. For example, 3723456 ms leaves 1
    // hour, then 2 minutes, then 3456 ms, which prints as "01:02:03.456".
    if (milliseconds >= 3600000) {
        hours = std::trunc(milliseconds / 3600000);
        milliseconds -= hours * 3600000;
    }
    double minutes = 0;
    if (milliseconds >= 60000) {
        minutes = std::trunc(milliseconds / 60000);
        milliseconds -= minutes * 60000;
    }
    // Rounding follows the default mode: halves go to the even neighbour.
    char buffer[96];
    if (withMilliseconds) {
        const double seconds = std::trunc(milliseconds / 1000);
        const double rest = milliseconds - seconds * 1000;
        // "%.2lld" pads each part to at least two digits without cutting longer ones. Hours stay
        // below about 2.5e9 after the clamp, so the buffer holds any result.
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld.%.3lld", std::llrint(hours),
                      std::llrint(minutes), std::llrint(seconds), std::llrint(rest));
    } else {
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld", std::llrint(hours),
                      std::llrint(minutes), std::llrint(milliseconds / 1000));
    }
    return buffer;
}

double EstimateRemainingTime(int64_t done, int64_t total, double elapsed)
{
    if (done == 0 || total == 0)
        return 0;
    // This equals elapsed × total / done − elapsed. For example, 25 of 100 rows done in 10 units
    // leaves 30 more.
    return elapsed / (static_cast<double>(done) / static_cast<double>(total)) - elapsed;
}
