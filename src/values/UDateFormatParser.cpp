/*
 * Reads date and time texts using the detector's named formats. Construction copies each detector
 * row into a TParserFormat with its own expression and a list of piece kinds, one per capturing
 * group. That list comes from cutting the row's expression into parenthesised parts and looking
 * each part up in the piece table. Three plain ISO-like rows also get a fixed layout. parseValue
 * takes a value through a fixed-layout read or through the expression and gathers the group texts
 * into TDatePieces. composePieces or readExcelSerial then turns those pieces into a TDateTime.
 * Parse and TryParse differ only in how they report NoMatch and Invalid.
 */
#include "UDateFormatParser.h"

#include "UExceptions.h"
#include "UStringUtils.h"
#include "UValueTextBasics.h"
#include "UValueTextHelpers.h"

#include <charconv>

namespace {

// This is both the format's name and the literal prefix that every shell-notation value must start
// with.
constexpr std::string_view isoDateFormat = "ISODate";

// Tells whether the word occurs anywhere in the text. Only ASCII lower-case letters of the text
// are folded, so the word must already be upper case. With "PM", the texts "pm" and "Pm" both
// count.
bool containsNoCase(std::string_view text, std::string_view upperWord)
{
    if (text.size() < upperWord.size())
        return false;
    for (size_t start = 0; start + upperWord.size() <= text.size(); ++start) {
        size_t i = 0;
        for (; i < upperWord.size(); ++i) {
            char c = text[start + i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c != upperWord[i])
                break;
        }
        if (i == upperWord.size())
            return true;
    }
    return false;
}

// A fraction of a second written with any number of digits, in whole milliseconds.
int fractionMilliseconds(std::string_view digits)
{
    // Only the first three digits count, and missing ones count as zero: "5" gives 500, "12" gives
    // 120 and "1234567" gives 123. A non-digit in those places also counts as zero.
    int value = 0;
    for (size_t i = 0; i < 3; ++i) {
        value *= 10;
        if (i < digits.size() && digits[i] >= '0' && digits[i] <= '9')
            value += digits[i] - '0';
    }
    return value;
}

// Two ASCII digits at the position, at most the limit.
bool twoDigitsAt(std::string_view text, size_t position, int limit)
{
    // The caller must make sure position + 1 lies inside the text; readFixedLayout checks the
    // length first. The year "2024" passes as "20" and "24", each against a limit of 99.
    const char tens = text[position];
    const char ones = text[position + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return false;
    return (tens - '0') * 10 + (ones - '0') <= limit;
}

} // namespace

// The translator reads every name into its own strings in its constructor, so the temporary names
// object may end after this line.
TDateFormatParser::TDateFormatParser() : TDateFormatParser(TSystemDateLocaleNames()) {}

TDateFormatParser::TDateFormatParser(const IDateLocaleNames &localeNames)
    : m_detector(std::make_unique<TDateFormatDetector>()),
      m_translator(std::make_unique<TDateLocaleTranslator>(localeNames)),
      m_pieceRegex(R"(\([^\(]*\))")
{
    // The piece table must be filled before collectPieces runs, because collectPieces reads it
    // through pieceKindOf.
    fillPieceTable();
    m_formats.reserve(m_detector->Count());
    for (int index = 0; index < m_detector->Count(); ++index) {
        const TDateFormatEntry &entry = m_detector->Format(index);
        // Entry points into the detector's table. The parser owns the detector on the heap and the
        // table never changes, so the pointer stays valid for the parser's whole life.
        m_formats.push_back({&entry, TRegex(entry.Pattern), collectPieces(entry.Pattern)});
        if (entry.Name == "yyyy-mm-dd")
            m_formats.back().Layout = TFixedLayout::Date;
        else if (entry.Name == "yyyy-mm-dd hh24:mi:ss")
            m_formats.back().Layout = TFixedLayout::DateTime;
        else if (entry.Name == "yyyy-mm-ddThh24:mi:ss")
            m_formats.back().Layout = TFixedLayout::IsoDateTime;
        // emplace keeps the first index for a name. With duplicate names, lookups therefore reach
        // the earliest row, which is also the one detection reports.
        m_formatIndex.emplace(entry.Name, m_formats.size() - 1);
    }
    // Inside the base constructor this calls the base TranslateFormat, which returns the names
    // unchanged.
    FillFormatList();
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::fillPieceTable()
{
    using namespace DatePieces;
    // Only these fourteen expressions have names. The other fragments, such as CENTURY and
    // AMPM_WORD, are recognised by their exact text in pieceKindOf.
    const std::pair<std::string_view, std::string_view> pieces[] = {
        {YEAR_4_REG, "YEAR_4_REG"},   {YEAR_2_REG, "YEAR_2_REG"},
        {MONTH_D_REG, "MONTH_D_REG"}, {MONTH_D_2_REG, "MONTH_D_2_REG"},
        {MONTH_W_REG, "MONTH_W_REG"}, {DAY_REG, "DAY_REG"},
        {DAY_2_REG, "DAY_2_REG"},     {HOUR_REG, "HOUR_REG"},
        {MINUTE_REG, "MINUTE_REG"},   {SECOND_REG, "SECOND_REG"},
        {F3_REG, "F3_REG"},           {F6_REG, "F6_REG"},
        {F7_REG, "F7_REG"},           {F9_REG, "F9_REG"},
    };
    // Each line is "expression=name", and pieceKindOf splits it back at the last '='.
    for (const auto &[expression, name] : pieces)
        m_pieceTable.Add(std::string(expression) + "=" + std::string(name));
}

void TDateFormatParser::FillFormatList()
{
    // The list is cleared first, so a subclass that calls this again replaces the base list
    // instead of appending to it.
    m_formatList.Clear();
    m_formatList.Add(std::string(AutoDetectFormat));
    for (int index = 0; index < m_detector->Count(); ++index)
        m_formatList.Add(TranslateFormat(m_detector->Format(index).Name));
}

TDatePieceKind TDateFormatParser::pieceKindOf(std::string_view pieceText) const
{
    // Exact, case-sensitive text: "\d" and "\D" would be different pieces.
    std::string_view name;
    // A piece missing from the table leaves name empty and falls through to the exact-text checks
    // below. For example, "(19|20)" has no table line, so only the CENTURY comparison recognises
    // it.
    for (int index = 0; index < m_pieceTable.Count(); ++index) {
        const std::string &line = m_pieceTable[index];
        // Splitting at the last '=' keeps any '=' inside an expression with the expression.
        const size_t separator = line.rfind('=');
        if (std::string_view(line).substr(0, separator) == pieceText) {
            name = std::string_view(line).substr(separator + 1);
            break;
        }
    }
    if (name == "YEAR_4_REG")
        return TDatePieceKind::Year4;
    if (name == "YEAR_2_REG")
        return TDatePieceKind::Year2;
    if (name == "MONTH_D_REG" || name == "MONTH_D_2_REG")
        return TDatePieceKind::Month;
    if (name == "MONTH_W_REG")
        return TDatePieceKind::MonthWord;
    if (name == "DAY_REG" || name == "DAY_2_REG")
        return TDatePieceKind::Day;
    if (name == "HOUR_REG")
        return TDatePieceKind::Hour;
    if (name == "MINUTE_REG")
        return TDatePieceKind::Minute;
    if (name == "SECOND_REG")
        return TDatePieceKind::Second;
    // This catches the names F3_REG, F6_REG, F7_REG and F9_REG; none of the other names holds an
    // 'F'.
    if (name.find('F') != std::string_view::npos)
        return TDatePieceKind::Fraction;
    if (pieceText == DatePieces::CENTURY)
        return TDatePieceKind::Century;
    if (pieceText == DatePieces::AMPM_WORD)
        return TDatePieceKind::AmPmWord;
    if (pieceText == DatePieces::EXCEL_DAYS)
        return TDatePieceKind::ExcelDays;
    if (pieceText == DatePieces::EXCEL_FRACTION)
        return TDatePieceKind::ExcelFraction;
    return TDatePieceKind::Other;
}

std::vector<TDatePieceKind> TDateFormatParser::collectPieces(std::string_view expression)
{
    // Every parenthesised part without an inner opening parenthesis, in order: in these
    // expressions each is exactly one capturing group.
    std::vector<TDatePieceKind> pieces;
    // TZ holds groups whose texts equal HOUR_REG and MINUTE_REG exactly. A time-zone offset
    // therefore adds a second Hour and Minute piece, and matchPieces keeps only the first of each.
    size_t offset = 0;
    size_t previousEnd = 0;
    // Each search runs on the rest of the expression. The group's start is recovered from its
    // pointer as an offset into the whole expression.
    while (offset < expression.size() && m_pieceRegex.Match(expression.substr(offset), m_match)) {
        const std::string_view piece = m_match.Group(0);
        const size_t start = static_cast<size_t>(piece.data() - expression.data());
        TDatePieceKind kind = pieceKindOf(piece);
        // Digits after the seconds and a point are always a fraction of a second, whatever
        // their count: two digits would otherwise be read as a year, one not at all.
        if (!pieces.empty() && pieces.back() == TDatePieceKind::Second &&
            expression.substr(previousEnd, start - previousEnd) == R"(\.)" &&
            (kind == TDatePieceKind::Year2 || piece == DatePieces::F1))
            kind = TDatePieceKind::Fraction;
        // previousEnd marks where the last piece ended. The text between it and the next piece is
        // the literal separator, such as "\." before a fraction.
        pieces.push_back(kind);
        previousEnd = start + piece.size();
        offset = previousEnd;
    }
    return pieces;
}

// The non-const overload hands out a mutable format so that matchPieces can optimise its
// expression and set Optimised.
TDateFormatParser::TParserFormat *TDateFormatParser::findFormat(std::string_view formatName)
{
    const auto found = m_formatIndex.find(formatName);
    return found == m_formatIndex.end() ? nullptr : &m_formats[found->second];
}

const TDateFormatParser::TParserFormat *
TDateFormatParser::findFormat(std::string_view formatName) const
{
    const auto found = m_formatIndex.find(formatName);
    return found == m_formatIndex.end() ? nullptr : &m_formats[found->second];
}

std::string TDateFormatParser::FormatExpression(std::string_view formatName) const
{
    const TParserFormat *format = findFormat(formatName);
    return format ? format->Entry->Pattern : std::string();
}

std::vector<TDatePieceKind> TDateFormatParser::FormatPieces(std::string_view formatName) const
{
    const TParserFormat *format = findFormat(formatName);
    return format ? format->Pieces : std::vector<TDatePieceKind>();
}

std::string_view TDateFormatParser::Detect(std::string_view value)
{
    return m_detector->Detect(value);
}

// The fields are views into the value being parsed and must not outlive it. An empty view means
// the piece was absent, and composePieces then uses a default.
struct TDateFormatParser::TDatePieces
{
    std::string_view Year, Century, Month, MonthWord, Day, Hour, Minute, Second, Fraction;
    std::string_view AmPmWord;
    bool TwoDigitYear = false;
    // HourTaken and MinuteTaken stay set after the first hour or minute, so a later one from a
    // time-zone offset does not overwrite it.
    bool HourTaken = false;
    bool MinuteTaken = false;
    bool MonthWordTaken = false;
    bool Excel = false;
};

TDateFormatParser::TParseOutcome TDateFormatParser::invalidValue(std::string *message,
                                                                 std::string text)
{
    if (message)
        *message = std::move(text);
    return TParseOutcome::Invalid;
}

TDateFormatParser::TParseOutcome TDateFormatParser::parseValue(std::string_view value,
                                                               std::string_view formatName,
                                                               TDateTime &result,
                                                               std::string *message)
{
    // An unknown name leaves format null, so no match is tried. The empty pieces then compose to
    // 1900-01-01 00:00:00 as Parsed, unless the value holds "PM", which fails for want of an hour.
    TParserFormat *format = findFormat(formatName);
    if (format && format->Entry->Name == isoDateFormat) {
        // Shell notation has its own reader; the detection row only looks at the start.
        // Parsing is case-sensitive, as for every other format.
        if (!value.starts_with(isoDateFormat))
            return TParseOutcome::NoMatch;
        return TryParseISODateText(value, result, message) ? TParseOutcome::Parsed
                                                           : TParseOutcome::Invalid;
    }
    TDatePieces pieces;
    // Every date of a database column takes this way: the expression costs more than the rest
    // of the value's typing together. A text that is not plainly such a date (a piece out of
    // the expression's range included) is left to the expression.
    const bool fixed = format && format->Layout != TFixedLayout::None &&
                       readFixedLayout(format->Layout, value, pieces);
    // Only a failed expression gives NoMatch. A text that matches but holds impossible numbers
    // comes back as Invalid from composePieces.
    if (format && !fixed && !matchPieces(*format, value, pieces))
        return TParseOutcome::NoMatch;
    // Only matchPieces sets Excel, so m_match still holds this value's match when readExcelSerial
    // reads group 0.
    if (pieces.Excel)
        return readExcelSerial(result, message);
    return composePieces(pieces, value, fixed, result, message);
}

// Inline, as every date value of a row takes this step.
inline bool TDateFormatParser::readFixedLayout(TFixedLayout layout, std::string_view value,
                                               TDatePieces &pieces)
{
    // For example, "2024-01-31 10:20:30" has length 19, '-' at 4 and 7, ' ' at 10, and ':' at 13
    // and 16. The year is checked as two pairs of at most 99, the month as at most 12 and the day
    // as at most 31.
    const bool withTime = layout != TFixedLayout::Date;
    const char timeSeparator = layout == TFixedLayout::DateTime ? ' ' : 'T';
    if (value.size() != (withTime ? 19u : 10u) || value[4] != '-' || value[7] != '-' ||
        (withTime && (value[10] != timeSeparator || value[13] != ':' || value[16] != ':')))
        return false;
    if (!twoDigitsAt(value, 0, 99) || !twoDigitsAt(value, 2, 99) || !twoDigitsAt(value, 5, 12) ||
        !twoDigitsAt(value, 8, 31))
        return false;
    if (withTime && (!twoDigitsAt(value, 11, 24) || !twoDigitsAt(value, 14, 59) ||
                     !twoDigitsAt(value, 17, 59)))
        return false;
    // Fixed layouts never set TwoDigitYear, Century or Fraction. The date-only layout leaves the
    // time pieces empty, so they become zero.
    pieces.Year = value.substr(0, 4);
    pieces.Month = value.substr(5, 2);
    pieces.Day = value.substr(8, 2);
    if (withTime) {
        pieces.Hour = value.substr(11, 2);
        pieces.Minute = value.substr(14, 2);
        pieces.Second = value.substr(17, 2);
    }
    return true;
}

bool TDateFormatParser::matchPieces(TParserFormat &format, std::string_view value,
                                    TDatePieces &pieces)
{
    // The expression is optimised on first use only, so formats that a run never reaches do not
    // pay for it.
    if (!format.Optimised) {
        format.Regex.Optimise();
        format.Optimised = true;
    }
    if (!format.Regex.Match(value, m_match))
        return false;
    // Piece i is read from group i + 1, and the loop ends at the first group index the match does
    // not reach.
    for (size_t piece = 0; piece < format.Pieces.size(); ++piece) {
        const int group = static_cast<int>(piece) + 1;
        if (group >= m_match.GroupCount())
            break;
        const std::string_view text = TrimBlanks(m_match.Group(group));
        switch (format.Pieces[piece]) {
        case TDatePieceKind::Year4:
        case TDatePieceKind::Year2:
            pieces.Year = text;
            pieces.TwoDigitYear = format.Pieces[piece] == TDatePieceKind::Year2;
            break;
        case TDatePieceKind::Century:
            pieces.Century = text;
            break;
        case TDatePieceKind::Month:
            pieces.Month = text;
            // Whichever of a numeric month and a month word comes last decides. A month word also
            // clears any numeric month text.
            pieces.MonthWordTaken = false;
            break;
        case TDatePieceKind::MonthWord:
            pieces.MonthWord = text;
            pieces.Month = {};
            pieces.MonthWordTaken = true;
            break;
        case TDatePieceKind::Day:
            pieces.Day = text;
            break;
        case TDatePieceKind::Hour:
            // A later hour belongs to the time-zone offset, which is not applied.
            if (!pieces.HourTaken)
                pieces.Hour = text;
            pieces.HourTaken = true;
            break;
        case TDatePieceKind::Minute:
            if (!pieces.MinuteTaken)
                pieces.Minute = text;
            pieces.MinuteTaken = true;
            break;
        case TDatePieceKind::Second:
            pieces.Second = text;
            break;
        case TDatePieceKind::Fraction:
            pieces.Fraction = text;
            break;
        case TDatePieceKind::AmPmWord:
            pieces.AmPmWord = text;
            break;
        case TDatePieceKind::ExcelDays:
        case TDatePieceKind::ExcelFraction:
            pieces.Excel = true;
            break;
        case TDatePieceKind::Other:
            break;
        }
    }
    return true;
}

TDateFormatParser::TParseOutcome TDateFormatParser::readExcelSerial(TDateTime &result,
                                                                    std::string *message) const
{
    // Spreadsheet serial numbers count days from the same day 0 as date-time values; the whole
    // match is the number ("45322", "0.75", "45322.5").
    const std::string_view number = m_match.Group(0);
    // from_chars must consume the whole text. "45322.5" gives 45322.5, which is midday of day
    // 45322, while "45322,5" stops at the comma and is Invalid.
    double serial = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), serial);
    if (error != std::errc() || end != number.data() + number.size())
        return invalidValue(message,
                            "'" + std::string(number) + "' is not a valid floating point value");
    result = serial;
    return TParseOutcome::Parsed;
}

inline TDateFormatParser::TParseOutcome
TDateFormatParser::composePieces(const TDatePieces &pieces, std::string_view value, bool fixed,
                                 TDateTime &result, std::string *message) const
{
    TDateParts parts;
    // Without a year piece the year is 1900. A two-digit year takes its century from a century
    // piece, or else 20, so "24" becomes 2024, and "24" with century "19" becomes 1924.
    parts.Year = 1900;
    if (const std::optional<int> number = ParseValueDigits(pieces.Year)) {
        parts.Year = *number;
        if (pieces.TwoDigitYear) {
            const int century =
                pieces.Century.empty() ? 20 : ParseValueDigits(pieces.Century).value_or(20);
            parts.Year = century * 100 + *number;
        }
    }
    // An absent month or day becomes 1 and absent time parts become 0, so a date-only value lands
    // at midnight.
    parts.Month = ParseValueDigits(pieces.Month).value_or(1);
    if (pieces.MonthWordTaken) {
        // The word is looked up among the locale's and the English month names. A word that
        // matches no month fails the whole value.
        const std::optional<int> number = m_translator->MonthNumber(pieces.MonthWord);
        if (!number)
            return invalidValue(message, "'" + std::string(pieces.MonthWord) +
                                             "' is not a valid month name");
        parts.Month = *number;
    }
    parts.Day = ParseValueDigits(pieces.Day).value_or(1);
    const std::optional<int> hourNumber = ParseValueDigits(pieces.Hour);
    parts.Hour = hourNumber.value_or(0);
    parts.Minute = ParseValueDigits(pieces.Minute).value_or(0);
    parts.Second = ParseValueDigits(pieces.Second).value_or(0);
    parts.Millisecond = pieces.Fraction.empty() ? 0 : fractionMilliseconds(pieces.Fraction);

    // Digits and separators alone never say PM.
    if (!fixed && containsNoCase(value, "PM")) {
        // PM is searched for in the whole value, not only in the AM/PM group, and never for a
        // fixed layout. "1:15 PM" gives 13:15 and "12:15 PM" stays 12:15, but PM with no hour
        // digits fails with the hour's text.
        if (!hourNumber)
            return invalidValue(message, InvalidIntegerText(pieces.Hour));
        // Twelve in the afternoon is noon itself.
        if (parts.Hour < 12)
            parts.Hour += 12;
    } else if (containsNoCase(pieces.AmPmWord, "AM") && parts.Hour == 12) {
        // Only an AM word with hour 12 changes anything: "12:15 AM" becomes 00:15, and other AM
        // hours stay as read.
        parts.Hour = 0;
    }

    // The date and the time are checked separately, so the message tells which half is impossible.
    // For example, 31 April fails the date check.
    if (!TryEncodeDate(parts.Year, parts.Month, parts.Day))
        return invalidValue(message, std::string(DateEncodeErrorText));
    if (!TryEncodeTime(parts.Hour, parts.Minute, parts.Second, parts.Millisecond))
        return invalidValue(message, std::string(TimeEncodeErrorText));
    result = *TryEncodeDateTime(parts);
    return TParseOutcome::Parsed;
}

TDateTime TDateFormatParser::Parse(std::string_view value, std::string_view formatName)
{
    TDateTime result = 0;
    std::string message;
    // NoMatch is not an error here and gives 1900-01-01. Invalid throws with the message that
    // parseValue filled in.
    switch (parseValue(value, formatName, result, &message)) {
    case TParseOutcome::Parsed:
        return result;
    case TParseOutcome::NoMatch:
        return EncodeDate(1900, 1, 1);
    case TParseOutcome::Invalid:
        break;
    }
    throw EConvertError(message);
}

std::optional<TDateTime> TDateFormatParser::TryParse(std::string_view value,
                                                     std::string_view formatName)
{
    TDateTime result = 0;
    // No message pointer is passed, and NoMatch and Invalid both become nothing.
    if (parseValue(value, formatName, result, nullptr) != TParseOutcome::Parsed)
        return std::nullopt;
    return result;
}

std::string
TDateFormatParser::DetectColumnFormat(int columnIndex,
                                      const std::vector<std::vector<std::string>> &sampleRows)
{
    // Only the first row with a non-blank value in the column decides; later rows are not
    // consulted. Rows too short for the column are skipped, and so is every row for a negative
    // index.
    for (const std::vector<std::string> &row : sampleRows) {
        if (columnIndex < 0 || columnIndex >= static_cast<int>(row.size()))
            continue;
        if (TrimBlanks(row[columnIndex]).empty())
            continue;
        // The value is passed untrimmed, because the detector trims it itself.
        return std::string(Detect(row[columnIndex]));
    }
    return std::string(CannotDetectFormat);
}

std::string TDateFormatParser::TranslateFormat(std::string_view format) const
{
    // The base keeps names unchanged, so the format list and detected names match the detector's
    // table.
    return std::string(format);
}

std::string TDateFormatParser::DetectTranslated(std::string_view value)
{
    const std::string_view format = Detect(value);
    // When nothing is detected, the full date-time layout is offered instead of "Cannot Detect".
    if (format == CannotDetectFormat)
        return TranslateFormat("yyyy-mm-dd hh24:mi:ss");
    return TranslateFormat(format);
}

std::string TDateFormatParser::TranslateFormatForDB(std::string_view format) const
{
    return std::string(format);
}
