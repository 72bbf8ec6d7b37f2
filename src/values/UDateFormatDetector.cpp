/*
 * Names the format of a date text by trying a fixed, ordered list of regular expressions. The
 * constructor expands each row's {NAME} placeholders into the expressions DatePieces holds and
 * compiles them once, in row order. Detect then trims the value, upper-cases its ASCII letters and
 * strips one level of double and then single quotes, before trying the compiled rows in that
 * order. The first row that matches gives the format's name; when none matches, Detect returns
 * CannotDetectFormat. The m_scratch and m_match buffers are members, so every call to Detect
 * reuses them instead of allocating its own.
 */
#include "UDateFormatDetector.h"

#include "UStringUtils.h"

#include <array>
#include <utility>

namespace {

// One detectable format: the name Detect reports, and the pattern the constructor expands and
// compiles.
struct TFormatRow
{
    // UDateDigits spells its layouts' names exactly as these, so DateDigitsLayoutOf can look up
    // the digit layout of a name Detect returned; renaming a row here breaks that lookup.
    std::string_view Name;
    // Placeholders in braces are replaced by ExpandPattern; any other brace, such as a repeat
    // count, is copied as it stands.
    std::string_view Pattern;
};

// Detection order: the first row that matches names the text, so rows that accept the same
// text in more than one reading (month first or day first, "yymmdd" or "yyyymm") are ordered
// by preference. Each {NAME} stands for the piece or fragment of that name.
const TFormatRow formatRows[] = {
    // 1
    {"dd/mon/yyyy:hh24:mi:ss TZR",
     R"x(^{DAY_REG}/{MONTH_W_REG}/{YEAR_4_REG}:{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\s+{TZ}$)x"},
    // 2
    {"mon dd yyyy hh:miAM",
     R"x(^{MONTH_W_REG}\s+{DAY_REG}\s+{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}{AMPM_WORD}$)x"},
    // 3
    {"mm/dd/yyyy", R"x(^{MONTH_D_REG}/{DAY_REG}/{YEAR_4_REG}$)x"},
    // 4
    {"yyyy.mm.dd", R"x(^{YEAR_4_REG}\.{MONTH_D_REG}\.{DAY_REG}$)x"},
    // 5
    {"dd/mm/yyyy", R"x(^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}$)x"},
    // 6
    {"dd.mm.yyyy", R"x(^{DAY_REG}\.{MONTH_D_REG}\.{YEAR_4_REG}$)x"},
    // 7
    {"dd-mm-yyyy", R"x(^{DAY_REG}-{MONTH_D_REG}-{YEAR_4_REG}$)x"},
    // 8
    {"dd mon yyyy", R"x(^{DAY_REG}\s+{MONTH_W_REG}\s+{YEAR_4_REG}$)x"},
    // 9
    {"mon dd, yyyy", R"x(^{MONTH_W_REG}\s+{DAY_REG},\s+{YEAR_4_REG}$)x"},
    // 10
    {"hh24:mi:ss", R"x(^{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 11
    {"mon dd yyyy hh:mi:ss:fffAM",
     R"x(^{MONTH_W_REG}\s+{DAY_REG}\s+{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}:)x"
     R"x({F3_REG}{AMPM_WORD}$)x"},
    // 12
    {"mm-dd-yyyy", R"x(^{MONTH_D_REG}-{DAY_REG}-{YEAR_4_REG}$)x"},
    // 13
    {"yyyy/mm/dd", R"x(^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}$)x"},
    // 14
    {"yyyymmdd", R"x(^{CENTURY}{YEAR_2_REG}{MONTH_D_2_REG}{DAY_2_REG}$)x"},
    // 15
    {"yyyymmddhh24miss",
     R"x(^{YEAR_4_REG}{MONTH_D_2_REG}{DAY_2_REG}{HOUR_REG}{MINUTE_REG}{SECOND_REG}$)x"},
    // 16
    {"dd mon yyyy hh24:mi:ss:fff",
     R"x(^{DAY_REG}\s+{MONTH_W_REG}\s+{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}:)x"
     R"x({F3_REG}$)x"},
    // 17
    {"hh24:mi:ss:fff", R"x(^{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}:{F3_REG}$)x"},
    // 18
    {"hh24:mi:ss AM", R"x(^{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\s+{AMPM_WORD}$)x"},
    // 19
    {"yyyy-mm-dd hh24:mi:ss",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 20
    {"yyyy-mm-dd hh24:mi",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}$)x"},
    // 21
    {"yyyymmdd hh24:mi:ss",
     R"x(^{YEAR_4_REG}{MONTH_D_2_REG}{DAY_2_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 22
    {"yyyy-mm-dd hh24:mi:ss.f",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F1}$)x"},
    // 23
    {"yyyy-mm-dd hh24:mi:ss.ff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({YEAR_2_REG}$)x"},
    // 24
    {"yyyy-mm-dd hh24:mi:ss.fff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F3_REG}$)x"},
    // 25
    {"yyyy-mm-ddThh24:mi:ss.fff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F3_REG}$)x"},
    // 26
    {"yyyy.mm.dd hh24:mi:ss.fff",
     R"x(^{YEAR_4_REG}.{MONTH_D_REG}.{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F3_REG}$)x"},
    // 27
    {"yyyy mm dd hh24:mi:ss",
     R"x(^{YEAR_4_REG}\s+{MONTH_D_REG}\s+{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 28
    {"mm/dd/yy", R"x(^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}$)x"},
    // 29
    {"yy.mm.dd", R"x(^{YEAR_2_REG}\.{MONTH_D_REG}\.{DAY_REG}$)x"},
    // 30
    {"dd/mm/yy", R"x(^{DAY_REG}/{MONTH_D_REG}/{YEAR_2_REG}$)x"},
    // 31
    {"dd.mm.yy", R"x(^{DAY_REG}\.{MONTH_D_REG}\.{YEAR_2_REG}$)x"},
    // 32
    {"dd-mm-yy", R"x(^{DAY_REG}-{MONTH_D_REG}-{YEAR_2_REG}$)x"},
    // 33
    {"dd mon yy", R"x(^{DAY_REG}\s+{MONTH_W_REG}\s+{YEAR_2_REG}$)x"},
    // 34
    {"mon dd, yy", R"x(^{MONTH_W_REG}\s+{DAY_REG},\s+{YEAR_2_REG}$)x"},
    // 35
    {"mm-dd-yy", R"x(^{MONTH_D_REG}-{DAY_REG}-{YEAR_2_REG}$)x"},
    // 36
    {"yy/mm/dd", R"x(^{YEAR_2_REG}/{MONTH_D_REG}/{DAY_REG}$)x"},
    // 37
    {"yymmdd", R"x(^{YEAR_2_REG}{MONTH_D_2_REG}{DAY_2_REG}$)x"},
    // 38
    {"yyyymm", R"x(^{YEAR_4_REG}{MONTH_D_2_REG}$)x"},
    // 39
    {"yyyy-mm", R"x(^{YEAR_4_REG}-{MONTH_D_2_REG}$)x"},
    // 40
    {"mm/dd/yy hh:mi:ss AM",
     R"x(^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\s+)x"
     R"x({AMPM_WORD}$)x"},
    // 41
    {"yyyy-mm-dd", R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}$)x"},
    // 42
    {"dd/mm/yyyy hh24:mi:ss",
     R"x(^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 43
    {"mm.dd.yyyy hh24.mi.ss",
     R"x(^{MONTH_D_REG}\.{DAY_REG}\.{YEAR_4_REG}\s+{HOUR_REG}\.{MINUTE_REG}\.{SECOND_REG}$)x"},
    // 44
    {"yyyy/mm/dd hh24:mi",
     R"x(^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}$)x"},
    // 45
    {"dd/mm/yyyy hh24:mi",
     R"x(^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}$)x"},
    // 46
    {"dd-mon-yy", R"x(^{DAY_REG}-{MONTH_W_REG}-{YEAR_2_REG}$)x"},
    // 47
    {"yyyy/mm/dd AM hh:mi:ss",
     R"x(^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}\s+{AMPM_WORD}\s+{HOUR_REG}:{MINUTE_REG}:)x"
     R"x({SECOND_REG}$)x"},
    // 48
    {"yyyy-mm-dd AM hh:mi:ss",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{AMPM_WORD}\s+{HOUR_REG}:{MINUTE_REG}:)x"
     R"x({SECOND_REG}$)x"},
    // 49
    {"yyyy-mm-dd-hh24.mi.ss.ffffff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}-{HOUR_REG}\.{MINUTE_REG}\.{SECOND_REG}\.)x"
     R"x({F6_REG}$)x"},
    // 50
    {"yyyy-mm-dd hh24:mi:ss.ffffff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F6_REG}$)x"},
    // 51
    {"yyyy-mm-dd hh24:mi:ss.fffffff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F7_REG}$)x"},
    // 52
    {"yyyy-mm-dd hh24:mi:ss.fffffffff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F9_REG}$)x"},
    // 53
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F7_REG}\s+{TZ}$)x"},
    // 54
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F6_REG}{TZ}$)x"},
    // 55
    {"dy, dd mon yyyy", R"x(^{DAYNAME},\s+{DAY_REG}\s+{MONTH_W_REG}\s+{YEAR_4_REG}$)x"},
    // 56
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     R"x(^{DAYNAME},\s+{DAY_REG}\s+{MONTH_W_REG}\s+{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:)x"
     R"x({SECOND_REG}\s+{TZ}$)x"},
    // 57
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     R"x(^{DAYNAME}\s+{MONTH_W_REG}\s+{DAY_REG}\s+{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:)x"
     R"x({SECOND_REG}\s+(GMT){TZ}$)x"},
    // 58
    {"dy mon dd hh24:mi:ss TZR yyyy",
     R"x(^{DAYNAME}\s+{MONTH_W_REG}\s+{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\s+)x"
     R"x({TZ}\s+{YEAR_4_REG}$)x"},
    // 59
    {"ISODate", R"x(^ISODATE)x"},
    // 60
    {"yyyy-mm-dd hh24:mi:ssTZR",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}{TZ}$)x"},
    // 61
    {"yyyy-mm-dd hh24:mi:ssZ",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}Z$)x"},
    // 62
    {"yyyy-mm-ddThh24:mi:ssZ",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}Z$)x"},
    // 63
    {"yyyy-mm-ddThh24:mi:ss.fffZ",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F3_REG}Z$)x"},
    // 64
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F6_REG}Z$)x"},
    // 65
    {"yyyy-mm-ddThh24:mi:ss.ffffff",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F6_REG}$)x"},
    // 66
    {"yyyy-mm-ddThh24:mi:ss",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 67
    {"yyyy-mm-ddThh24:mi:ssTZR",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}{TZ}$)x"},
    // 68
    {"yyyy-mm-ddThh24:mi:ss.fffTZR",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\.)x"
     R"x({F3_REG}{TZ}$)x"},
    // 69
    {"dd.mm.yyyy.", R"x(^{DAY_REG}\.{MONTH_D_REG}\.{YEAR_4_REG}\.$)x"},
    // 70
    {"dd.mm.yyyy. hh24:mi:ss",
     R"x(^{DAY_REG}\.{MONTH_D_REG}\.{YEAR_4_REG}\.\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 71
    {"dd.mm.yyyy hh24:mi:ss",
     R"x(^{DAY_REG}\.{MONTH_D_REG}\.{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 72
    {"yyyy/mm/dd hh24:mi:ss",
     R"x(^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 73
    {"mm/dd/yy hh24:mi:ss",
     R"x(^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 74
    {"dd-mm-yy hh24:mi", R"x(^{YEAR_2_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}$)x"},
    // 75
    {"mm/dd/yyyy hh:mi:ss AM",
     R"x(^{MONTH_D_REG}/{DAY_REG}/{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\s+)x"
     R"x({AMPM_WORD}$)x"},
    // 76
    {"dd/mm/yyyy hh:mi:ss AM",
     R"x(^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\s+)x"
     R"x({AMPM_WORD}$)x"},
    // 77
    {"mm/dd/yy hh:mi AM",
     R"x(^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}\s+{HOUR_REG}:{MINUTE_REG}\s+{AMPM_WORD}$)x"},
    // 78
    {"dd/mm/yyyy hh24.mi",
     R"x(^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\s+{HOUR_REG}\.{MINUTE_REG}$)x"},
    // 79
    {"yyyy_mm_dd_hh24:mi:ss",
     R"x(^{YEAR_4_REG}_{MONTH_D_REG}_{DAY_REG}_{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 80
    {"yyyy_mm_dd hh24:mi:ss",
     R"x(^{YEAR_4_REG}_{MONTH_D_REG}_{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 81
    {"yyyy_mm_dd hh24_mi_ss",
     R"x(^{YEAR_4_REG}_{MONTH_D_REG}_{DAY_REG}\s+{HOUR_REG}_{MINUTE_REG}_{SECOND_REG}$)x"},
    // 82
    {"yyyy:mm:dd", R"x(^{YEAR_4_REG}:{MONTH_D_REG}:{DAY_REG}$)x"},
    // 83
    {"yyyy:mm:dd hh24:mi:ss",
     R"x(^{YEAR_4_REG}:{MONTH_D_REG}:{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$)x"},
    // 84
    {"yyyy:mm:dd hh24:mi:ssTZR",
     R"x(^{YEAR_4_REG}:{MONTH_D_REG}:{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}{TZ}$)x"},
    // 85
    {"yyyy-mm-dd hh24:mi:ss UTC",
     R"x(^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\s+{HOUR_REG}:{MINUTE_REG}:)x"
     R"x({SECOND_REG}\s+(UTC)$)x"},
    // 86
    {"Excel Time", R"x(^0\.{EXCEL_FRACTION}$)x"},
    // 87
    {"Excel Date", R"x(^{EXCEL_DAYS}$)x"},
    // 88
    {"Excel DateTime", R"x(^{EXCEL_DAYS}\.{EXCEL_FRACTION}$)x"},
};

// Placeholder names and their expressions, searched linearly by ExpandPattern. A name used in a
// row but missing here is not expanded and stays in the pattern as literal text, so a new piece
// needs its row in this table.
const std::pair<std::string_view, std::string_view> pieceNames[] = {
    {"YEAR_4_REG", DatePieces::YEAR_4_REG},
    {"YEAR_2_REG", DatePieces::YEAR_2_REG},
    {"MONTH_D_REG", DatePieces::MONTH_D_REG},
    {"MONTH_D_2_REG", DatePieces::MONTH_D_2_REG},
    {"MONTH_W_REG", DatePieces::MONTH_W_REG},
    {"DAY_REG", DatePieces::DAY_REG},
    {"DAY_2_REG", DatePieces::DAY_2_REG},
    {"HOUR_REG", DatePieces::HOUR_REG},
    {"MINUTE_REG", DatePieces::MINUTE_REG},
    {"SECOND_REG", DatePieces::SECOND_REG},
    {"F3_REG", DatePieces::F3_REG},
    {"F6_REG", DatePieces::F6_REG},
    {"F7_REG", DatePieces::F7_REG},
    {"F9_REG", DatePieces::F9_REG},
    {"TZ", DatePieces::TZ},
    {"AMPM_WORD", DatePieces::AMPM_WORD},
    {"CENTURY", DatePieces::CENTURY},
    {"F1", DatePieces::F1},
    {"DAYNAME", DatePieces::DAYNAME},
    {"EXCEL_DAYS", DatePieces::EXCEL_DAYS},
    {"EXCEL_FRACTION", DatePieces::EXCEL_FRACTION},
};

// The text inside a leading quote with doubled quotes made single; anything after the
// closing quote is dropped. A text that is not properly quoted stays as it is.
void dequote(std::string &text, char quote)
{
    // A text that does not start with the quote, including an empty one, is left alone.
    if (text.empty() || text.front() != quote)
        return;
    // Collects the characters between the opening quote and the first quote that is not doubled.
    std::string inner;
    size_t position = 1;
    while (position < text.size()) {
        if (text[position] == quote) {
            // A doubled quote stands for one quote character and does not close the text.
            if (position + 1 < text.size() && text[position + 1] == quote) {
                inner += quote;
                position += 2;
                continue;
            }
            // Steps past the closing quote, so position marks the first character after it.
            ++position;
            break;
        }
        inner += text[position++];
    }
    // atEnd is also true when no closing quote was found and the loop ran to the end of the text.
    const bool atEnd = position >= text.size();
    // With quote ': "'it''s'" becomes "it's", and "''" becomes empty. "'ab'cd" becomes "ab"
    // because a non-empty inner text keeps only what lies inside the quotes. "'abc" has no closing
    // quote and its last byte is no quote, so it stays as it is. "''x" also stays, because its
    // inner text is empty and its last byte is no quote.
    if ((inner.empty() || atEnd) && text.back() != quote)
        return;
    text = std::move(inner);
}

} // namespace

// Copies the pattern, putting each known placeholder's expression in its place. For example,
// "^{YEAR_4_REG}-" becomes "^" followed by DatePieces::YEAR_4_REG and then "-".
std::string TDateFormatDetector::ExpandPattern(std::string_view pattern)
{
    std::string result;
    size_t position = 0;
    while (position < pattern.size()) {
        const size_t open = pattern.find('{', position);
        // With no brace left, the rest of the pattern is copied unchanged.
        if (open == std::string_view::npos) {
            result += pattern.substr(position);
            break;
        }
        result += pattern.substr(position, open - position);
        const size_t close = pattern.find('}', open);
        std::string_view name;
        // With no closing brace, the name stays empty; no entry in pieceNames has an empty name,
        // so the brace is kept as a literal.
        if (close != std::string_view::npos)
            name = pattern.substr(open + 1, close - open - 1);
        const std::string_view *expression = nullptr;
        for (const auto &[pieceName, pieceExpression] : pieceNames) {
            if (pieceName == name)
                expression = &pieceExpression;
        }
        // Keeps the pattern's own braces: for "\d{4}" the name "4" is not a piece, so '{' is
        // copied and the scan goes on after it, and "4}" is then copied as plain text.
        if (!expression) {
            // A brace that names no piece is part of the expression itself ("\d{4}").
            result += '{';
            position = open + 1;
            continue;
        }
        result += *expression;
        // Skips the name and its closing brace, which the expression has replaced.
        position = close + 1;
    }
    return result;
}

// m_formats keeps the order of formatRows, and that order is the detection order Detect relies on.
TDateFormatDetector::TDateFormatDetector()
{
    // Reserving one slot per row means push_back never reallocates while the list is being built.
    m_formats.reserve(std::size(formatRows));
    for (const TFormatRow &row : formatRows) {
        std::string pattern = ExpandPattern(row.Pattern);
        // The regex is compiled from the pattern before the pattern is moved into the entry;
        // swapping these steps would compile a moved-from string.
        TRegex regex(pattern);
        m_formats.push_back(
            {TDateFormatEntry{std::string(row.Name), std::move(pattern)}, std::move(regex)});
    }
}

// The returned view refers to a name owned by m_formats, so it stays valid only as long as the
// detector does.
std::string_view TDateFormatDetector::Detect(std::string_view value)
{
    const std::string_view trimmed = TrimBlanks(value);
    // The trimmed copy goes into the reused m_scratch buffer, which keeps the caller's value
    // unchanged.
    m_scratch.assign(trimmed);
    // Only a to z are raised, and other bytes are left as they are. As a result, a lower-case "t",
    // "z", "utc" or "isodate" in the value still meets the upper-case letters the patterns write.
    for (char &c : m_scratch) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    // Double quotes are removed first, then single ones. A value written as "'x'" loses both
    // layers and becomes x, while 'x' alone loses only its single quotes.
    dequote(m_scratch, '"');
    dequote(m_scratch, '\'');
    // The first matching row wins. When both readings fit, "01/02/2024" meets row 3, "mm/dd/yyyy",
    // before row 5, "dd/mm/yyyy", and is therefore named month-first.
    for (const TCompiledFormat &format : m_formats) {
        if (format.Regex.Match(m_scratch, m_match))
            return format.Entry.Name;
    }
    return CannotDetectFormat;
}
