#pragma once

#include "URegex.h"

#include <string>
#include <string_view>
#include <vector>

// The names that stand beside the format names in format choices and caches.
inline constexpr std::string_view AutoDetectFormat = "Auto Detect";
inline constexpr std::string_view CannotDetectFormat = "Cannot Detect";

// The exact expressions of the pieces date formats are built from; a captured group is
// recognised by its text.
namespace DatePieces {
inline constexpr std::string_view YEAR_4_REG = R"((\d{4}))";
inline constexpr std::string_view YEAR_2_REG = R"((\d{2}))";
inline constexpr std::string_view MONTH_D_REG = R"((1[0-2]|0?[0-9]))";
inline constexpr std::string_view MONTH_D_2_REG = R"((1[0-2]|0[0-9]))";
inline constexpr std::string_view MONTH_W_REG = R"(([^\d\s\-\\]*))";
inline constexpr std::string_view DAY_REG = R"(([1|2][0-9]|3[0-1]|0?[0-9]))";
inline constexpr std::string_view DAY_2_REG = R"(([1|2][0-9]|3[0-1]|0[0-9]))";
inline constexpr std::string_view HOUR_REG = R"((2[0-4]|1[0-9]|0?[0-9]))";
inline constexpr std::string_view MINUTE_REG = R"(([0-5]?[0-9]))";
inline constexpr std::string_view SECOND_REG = R"((0?[0-9]|[1-5][0-9]))";
inline constexpr std::string_view F3_REG = R"((\d{3}))";
inline constexpr std::string_view F6_REG = R"((\d{6}))";
inline constexpr std::string_view F7_REG = R"((\d{7}))";
inline constexpr std::string_view F9_REG = R"((\d{9}))";
// Fragments that only the format table uses.
inline constexpr std::string_view TZ = R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)";
inline constexpr std::string_view AMPM_WORD = R"(([^\d\s]*))";
inline constexpr std::string_view CENTURY = "(19|20)";
inline constexpr std::string_view F1 = R"((\d))";
inline constexpr std::string_view DAYNAME = R"(\w{3})";
inline constexpr std::string_view EXCEL_DAYS = R"((\d{1,5}))";
inline constexpr std::string_view EXCEL_FRACTION = R"((\d*))";
} // namespace DatePieces

// One named date format of the detection table.
struct TDateFormatEntry
{
    std::string Name;
    std::string Pattern;
};

// Names the format of a date or time text: the first format of an ordered table whose
// expression matches the text. The table never changes after construction.
class TDateFormatDetector
{
public:
    TDateFormatDetector();

    int Count() const { return static_cast<int>(m_formats.size()); }
    const TDateFormatEntry &Format(int index) const { return m_formats[index].Entry; }

    // The name of the first format that the trimmed, upper-cased and unquoted text matches,
    // or "Cannot Detect".
    std::string_view Detect(std::string_view value);

    // A format's expression: the table row with every piece name written out.
    static std::string ExpandPattern(std::string_view pattern);

private:
    struct TCompiledFormat
    {
        TDateFormatEntry Entry;
        TRegex Regex;
    };
    std::vector<TCompiledFormat> m_formats;
    TRegexMatch m_match;
    std::string m_scratch;
};
