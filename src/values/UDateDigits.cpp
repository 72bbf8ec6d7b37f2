#include "UDateDigits.h"

#include "UDateUtils.h"

#include <iterator>

namespace {

struct TNamedLayout
{
    std::string_view Name;
    TDateDigitsLayout Layout;
};

// Each layout is the detector's first format for every value written in it, so a value in
// another layout than its column's is read as the detector would name it.
constexpr TNamedLayout namedLayouts[] = {
    {"yyyy-mm-dd", {true, '\0', 0, false}},
    {"yyyy-mm-dd hh24:mi:ss", {true, ' ', 0, false}},
    {"yyyy-mm-dd hh24:mi:ss.f", {true, ' ', 1, false}},
    {"yyyy-mm-dd hh24:mi:ss.ff", {true, ' ', 2, false}},
    {"yyyy-mm-dd hh24:mi:ss.fff", {true, ' ', 3, false}},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", {true, ' ', 6, false}},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", {true, ' ', 7, false}},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", {true, ' ', 9, false}},
    {"yyyy-mm-dd hh24:mi:ssZ", {true, ' ', 0, true}},
    {"yyyy-mm-ddThh24:mi:ss", {true, 'T', 0, false}},
    {"yyyy-mm-ddThh24:mi:ss.fff", {true, 'T', 3, false}},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", {true, 'T', 6, false}},
    {"yyyy-mm-ddThh24:mi:ssZ", {true, 'T', 0, true}},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", {true, 'T', 3, true}},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", {true, 'T', 6, true}},
};

// The number the ASCII digits write, or -1 when one of them is no digit.
inline int digitsValue(const char *digits, int count)
{
    int value = 0;
    for (int index = 0; index < count; ++index) {
        const unsigned digit = static_cast<unsigned>(digits[index] - '0');
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// The layout a value is written in, whether or not it is one of the known ones; not Known when
// its separators say it is none.
inline TDateDigitsLayout layoutOfValue(std::string_view value)
{
    TDateDigitsLayout layout;
    const char *text = value.data();
    size_t end = value.size();
    if (end < 10 || text[4] != '-' || text[7] != '-')
        return layout;
    if (end > 10) {
        if (text[end - 1] == 'Z') {
            layout.Zulu = true;
            --end;
        }
        if (end < 19 || text[13] != ':' || text[16] != ':')
            return layout;
        layout.TimeSeparator = text[10];
        if (end > 19) {
            // A point without digits or more digits than any layout has: none of them.
            if (text[19] != '.' || end == 20 || end - 20 > 9)
                return layout;
            layout.FractionDigits = static_cast<uint8_t>(end - 20);
        }
    }
    layout.Known = true;
    return layout;
}

bool isNamedLayout(TDateDigitsLayout layout)
{
    for (const TNamedLayout &named : namedLayouts) {
        if (named.Layout == layout)
            return true;
    }
    return false;
}

// Whole milliseconds of a fraction of up to nine digits: its first three digits, as the parser
// reads it; -1 when a character is no digit.
inline int fractionMilliseconds(const char *digits, int count)
{
    if (digitsValue(digits, count) < 0)
        return -1;
    int value = 0;
    for (int index = 0; index < 3; ++index)
        value = value * 10 + (index < count ? digits[index] - '0' : 0);
    return value;
}

// A date and time of 19 bytes, "yyyy-mm-dd hh:mm:ss" or with a "T": the layout databases send
// most, read digit by digit without a loop or a layout's lookup (fourteen places, each checked
// once). Nothing for any other value, and for a value no date: the general reading decides.
inline std::optional<int64_t> readPlainDateTime(std::string_view value)
{
    const char *const text = value.data();
    if (value.size() != 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    static constexpr uint8_t places[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    unsigned digits[std::size(places)];
    bool other = false;
    for (size_t index = 0; index < std::size(places); ++index) {
        const auto byte = static_cast<unsigned char>(text[places[index]]);
        digits[index] = static_cast<unsigned>(byte) - '0';
        other |= digits[index] > 9;
    }
    if (other)
        return std::nullopt;
    const int year = static_cast<int>(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 +
                                      digits[3]);
    const unsigned month = digits[4] * 10 + digits[5];
    const unsigned day = digits[6] * 10 + digits[7];
    const unsigned hour = digits[8] * 10 + digits[9];
    const unsigned minute = digits[10] * 10 + digits[11];
    const unsigned second = digits[12] * 10 + digits[13];
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<unsigned>(DaysInMonth(year, static_cast<int>(month))) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    const int64_t timeOfDay = ((hour * 60 + minute) * 60 + second) * int64_t(1000);
    return DaysFromCivil(year, month, day) * MillisecondsPerDay + timeOfDay;
}

} // namespace

TDateDigitsLayout DateDigitsLayoutOf(std::string_view formatName)
{
    for (const TNamedLayout &named : namedLayouts) {
        if (named.Name == formatName)
            return named.Layout;
    }
    return {};
}

std::string_view DateDigitsFormatName(TDateDigitsLayout layout)
{
    for (const TNamedLayout &named : namedLayouts) {
        if (named.Layout == layout)
            return named.Name;
    }
    return {};
}

std::optional<int64_t> ReadDateDigits(std::string_view value, TDateDigitsLayout columnLayout)
{
    if (!columnLayout.Known)
        return std::nullopt;
    if (const std::optional<int64_t> milliseconds = readPlainDateTime(value))
        return milliseconds;
    const TDateDigitsLayout layout = layoutOfValue(value);
    if (!layout.Known || (layout != columnLayout && !isNamedLayout(layout)))
        return std::nullopt;
    const char *text = value.data();
    const int year = digitsValue(text, 4);
    const int month = digitsValue(text + 5, 2);
    const int day = digitsValue(text + 8, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    int64_t timeOfDay = 0;
    if (layout.TimeSeparator != '\0') {
        const int hour = digitsValue(text + 11, 2);
        const int minute = digitsValue(text + 14, 2);
        const int second = digitsValue(text + 17, 2);
        const int milliseconds = layout.FractionDigits == 0
                                     ? 0
                                     : fractionMilliseconds(text + 20, layout.FractionDigits);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
            milliseconds < 0)
            return std::nullopt;
        timeOfDay = ((hour * 60 + minute) * 60 + second) * int64_t(1000) + milliseconds;
    }
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return days * MillisecondsPerDay + timeOfDay;
}
