#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The layouts database servers write dates and date-times in ("2024-01-31", "2024-01-31
// 10:20:30.123456", "2024-01-31T10:20:30.123Z"): fixed places, two digits a piece. A value in
// one of them is read digit by digit straight into its BSON date, without the format's
// expression and without a date-time value in between.
struct TDateDigitsLayout
{
    // False: the format is none of these layouts.
    bool Known = false;
    // '\0' for a date alone, otherwise ' ' or 'T'.
    char TimeSeparator = '\0';
    // Digits after the point behind the seconds; 0 for none.
    uint8_t FractionDigits = 0;
    // A "Z" after the time.
    bool Zulu = false;

    bool operator==(const TDateDigitsLayout &) const = default;
};

// The layout of the detector's format of that name; not Known for every other format.
TDateDigitsLayout DateDigitsLayoutOf(std::string_view formatName);
// The detector's name of a known layout; empty for any other.
std::string_view DateDigitsFormatName(TDateDigitsLayout layout);

// Milliseconds since 1970-01-01 00:00 UTC of a value of a date column whose format has the
// layout: the instant the format's parser reads in it (TDateFormatParser::TryParse), or, for a
// value in another of these layouts, the instant the parser reads by the format the detector
// names for the value. Nothing when the column's layout is not Known, the value is in none of
// the layouts or is no valid date and time. The parser then decides.
std::optional<int64_t> ReadDateDigits(std::string_view value, TDateDigitsLayout columnLayout);
