#pragma once

#include "UDateFormatDetector.h"
#include "UDateLocaleTranslator.h"
#include "UDateUtils.h"
#include "URegex.h"
#include "UStringList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a captured group of a date format means.
enum class TDatePieceKind
{
    Other,
    Year4,
    Year2,
    Century,
    Month,
    MonthWord,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
    AmPmWord,
    // Spreadsheet serial numbers: whole days and the fraction of a day.
    ExcelDays,
    ExcelFraction,
};

// Turns date and time texts into date-time values by the named formats of the detector: the
// text is matched against the format's expression and each captured group is read by the
// piece that captured it. One parser serves one writer; it is not shared between threads.
class TDateFormatParser
{
public:
    // Month words of the user's locale.
    TDateFormatParser();
    explicit TDateFormatParser(const IDateLocaleNames &localeNames);
    virtual ~TDateFormatParser();

    // Exact piece expression = piece name, in piece order.
    const TStringList &PieceTable() const { return m_pieceTable; }
    // "Auto Detect", then the format names in detection order (as translated).
    const TStringList &FormatList() const { return m_formatList; }
    const TDateFormatDetector &Detector() const { return *m_detector; }
    const TDateLocaleTranslator &Translator() const { return *m_translator; }
    // A format's expression; empty for a name the table does not hold.
    std::string FormatExpression(std::string_view formatName) const;
    // What each group of a format's expression means, group 1 first.
    std::vector<TDatePieceKind> FormatPieces(std::string_view formatName) const;

    // The name of the first format the value matches, or "Cannot Detect".
    std::string_view Detect(std::string_view value);

    // The value read by the named format. A value that does not match the format gives
    // 1900-01-01 00:00:00; an unknown name matches every value and gives the same. Fails with
    // EConvertError for an impossible date or time, an unknown month word, and for "PM"
    // without an hour.
    TDateTime Parse(std::string_view value, std::string_view formatName);
    // As Parse, but nothing when the value does not match the format or does not make a
    // valid date and time; never fails. This is the row path's form.
    std::optional<TDateTime> TryParse(std::string_view value, std::string_view formatName);

    // The first detected format of a column's non-blank sample values, or "Cannot Detect".
    std::string DetectColumnFormat(int columnIndex,
                                   const std::vector<std::vector<std::string>> &sampleRows);

    // Hooks for database-specific parsers that speak a database's date syntax.
    virtual std::string TranslateFormat(std::string_view format) const;
    virtual std::string DetectTranslated(std::string_view value);
    virtual std::string TranslateFormatForDB(std::string_view format) const;

protected:
    // Rebuilds the format list from TranslateFormat; subclasses call it from their
    // constructor, since the base constructor cannot reach their override.
    void FillFormatList();

private:
    // The layouts database servers send dates in, which are read without the expression.
    enum class TFixedLayout : uint8_t
    {
        None,
        // "2024-01-31"
        Date,
        // "2024-01-31 10:20:30"
        DateTime,
        // "2024-01-31T10:20:30", the form the database reader gives its date-time values
        IsoDateTime,
    };
    struct TParserFormat
    {
        const TDateFormatEntry *Entry = nullptr;
        TRegex Regex;
        std::vector<TDatePieceKind> Pieces;
        bool Optimised = false;
        TFixedLayout Layout = TFixedLayout::None;
    };
    enum class TParseOutcome
    {
        Parsed,
        NoMatch,
        Invalid,
    };

    void fillPieceTable();
    TDatePieceKind pieceKindOf(std::string_view pieceText) const;
    std::vector<TDatePieceKind> collectPieces(std::string_view expression);
    TParserFormat *findFormat(std::string_view formatName);
    const TParserFormat *findFormat(std::string_view formatName) const;
    // The texts of a value's date and time pieces, before they become numbers.
    struct TDatePieces;
    // Invalid, with the text as the message when one is wanted.
    static TParseOutcome invalidValue(std::string *message, std::string text);
    // On Invalid, the message says why when a message is wanted.
    TParseOutcome parseValue(std::string_view value, std::string_view formatName,
                             TDateTime &result, std::string *message);
    // The pieces of a value in one of the fixed layouts, without the expression; false when
    // the value is not plainly such a date.
    static bool readFixedLayout(TFixedLayout layout, std::string_view value, TDatePieces &pieces);
    // The pieces that the format's expression finds in the value; false when it does not
    // match.
    bool matchPieces(TParserFormat &format, std::string_view value, TDatePieces &pieces);
    // The date-time of a spreadsheet serial number, the whole match of the expression.
    TParseOutcome readExcelSerial(TDateTime &result, std::string *message) const;
    // The date-time the pieces write; fixed when they came from a fixed layout.
    TParseOutcome composePieces(const TDatePieces &pieces, std::string_view value, bool fixed,
                                TDateTime &result, std::string *message) const;

    struct TNameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>()(text);
        }
    };

    TStringList m_pieceTable;
    TStringList m_formatList;
    std::unique_ptr<TDateFormatDetector> m_detector;
    std::unique_ptr<TDateLocaleTranslator> m_translator;
    std::vector<TParserFormat> m_formats;
    std::unordered_map<std::string, size_t, TNameHash, std::equal_to<>> m_formatIndex;
    TRegexMatch m_match;
    // The pieces of the expression being taken apart.
    TRegex m_pieceRegex;
};
