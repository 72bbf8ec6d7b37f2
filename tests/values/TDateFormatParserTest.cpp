/*
 * Tests TDateFormatParser. It lists its formats, maps each capture group of a format to a date
 * piece, and Parse reads those groups into a TDateTime. Text that does not match its format gives
 * 1 January 1900, and values that match but cannot be encoded raise EConvertError; TryParse
 * returns std::nullopt in both cases. Also covered are month words taken from a locale and the
 * detection and translation hooks.
 */
#include "UDateFormatParser.h"

#include "UExceptions.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected TDateTime from calendar fields; omitted time fields default to zero.
TDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0)
{
    return EncodeDateTime({year, month, day, hour, minute, second, millisecond});
}

struct TParseCase
{
    const char *Value;
    const char *Format;
    TDateTime Expected;
};

// A function-local static is built on its first call and then reused by every test in this file.
// Parse is called through a non-const reference.
TDateFormatParser &englishParser()
{
    // Building the tables compiles 88 expressions: share one parser between the tests.
    static TDateFormatParser parser{TEnglishDateLocaleNames()};
    return parser;
}

} // namespace

// "Auto Detect" at index 0 shifts every table row up by one: row 58 (ISODate) appears at 59 and
// row 87 (Excel DateTime) at 88.
TEST(TDateFormatParser, FormatListOffersAutoDetectThenTheTable)
{
    const TDateFormatParser &parser = englishParser();
    const TStringList &formats = parser.FormatList();
    ASSERT_EQ(formats.Count(), 89);
    EXPECT_EQ(formats[0], "Auto Detect");
    EXPECT_EQ(formats[1], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(formats[59], "ISODate");
    EXPECT_EQ(formats[88], "Excel DateTime");
}

// There are 14 entries, each in the form "expression=piece name", with the expression text exactly
// as it appears inside the format patterns.
TEST(TDateFormatParser, PieceTableMapsExpressionsToPieceNames)
{
    const TStringList &pieces = englishParser().PieceTable();
    ASSERT_EQ(pieces.Count(), 14);
    EXPECT_EQ(pieces[0], R"((\d{4})=YEAR_4_REG)");
    EXPECT_EQ(pieces[4], R"(([^\d\s\-\\]*)=MONTH_W_REG)");
    EXPECT_EQ(pieces[13], R"((\d{9})=F9_REG)");
}

// FormatPieces gives one kind per capture group, in group order. Parse relies on this order to
// know which number is which.
TEST(TDateFormatParser, GroupsAreReadByThePieceThatCapturedThem)
{
    using K = TDatePieceKind;
    const TDateFormatParser &parser = englishParser();
    // The offset's hour and minute have the hour's and minute's text.
    EXPECT_EQ(parser.FormatPieces("yyyy-mm-ddThh24:mi:ssTZR"),
              (std::vector<K>{K::Year4, K::Month, K::Day, K::Hour, K::Minute, K::Second, K::Hour,
                              K::Minute}));
    // The weekday adds no kind because its pattern has no group. The month word is MonthWord, and
    // the GMT part contributes an Other group before the offset's hour and minute.
    EXPECT_EQ(parser.FormatPieces("dy mon dd yyyy hh24:mi:ss GMTTZR"),
              (std::vector<K>{K::MonthWord, K::Day, K::Year4, K::Hour, K::Minute, K::Second,
                              K::Other, K::Hour, K::Minute}));
    // The AM marker is read as AmPmWord, which shifts the hour for PM.
    EXPECT_EQ(parser.FormatPieces("mm/dd/yy hh:mi AM"),
              (std::vector<K>{K::Month, K::Day, K::Year2, K::Hour, K::Minute, K::AmPmWord}));
    // Two digits after the seconds are a fraction, not a year; the century is its own piece.
    EXPECT_EQ(parser.FormatPieces("yyyy-mm-dd hh24:mi:ss.ff").back(), K::Fraction);
    EXPECT_EQ(parser.FormatPieces("yyyy-mm-dd hh24:mi:ss.f").back(), K::Fraction);
    // Matches row 13's groups: (19|20) is the Century, followed by a two-digit year.
    EXPECT_EQ(parser.FormatPieces("yyyymmdd"),
              (std::vector<K>{K::Century, K::Year2, K::Month, K::Day}));
    // ISODate has no groups, and an unknown name gives no pieces instead of failing.
    EXPECT_TRUE(parser.FormatPieces("ISODate").empty());
    EXPECT_TRUE(parser.FormatPieces("no such format").empty());
}

// Parse and TryParse must agree on every value that matches its format.
TEST(TDateFormatParser, ValuesMatchingTheirFormatGiveTheirDateTime)
{
    // Missing parts get defaults: a time alone falls on 1900-01-01, and "2024-01" is day 1. A
    // two-digit year is read as 20yy, so "99" gives 2099. Fractions are scaled to milliseconds by
    // their digit count: ".5" gives 500 and ".45" gives 450. Digits past the third are cut off,
    // not rounded, so ".999999" gives 999. 12 PM stays 12 and 12 AM becomes 0. The Excel formats
    // return the number itself as the TDateTime.
    const TParseCase cases[] = {
        {"2024-01-31T10:20:30.123", "yyyy-mm-ddThh24:mi:ss.fff", at(2024, 1, 31, 10, 20, 30, 123)},
        // The offset is ignored.
        {"2024-01-31T10:20:30+08:00", "yyyy-mm-ddThh24:mi:ssTZR", at(2024, 1, 31, 10, 20, 30)},
        {"2024-01-31T10:20:30.123-0530", "yyyy-mm-ddThh24:mi:ss.fffTZR",
         at(2024, 1, 31, 10, 20, 30, 123)},
        {"2024-01-31T10:20:30Z", "yyyy-mm-ddThh24:mi:ssZ", at(2024, 1, 31, 10, 20, 30)},
        {"2024-01-31 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC", at(2024, 1, 31, 10, 20, 30)},
        {"10:20:30", "hh24:mi:ss", at(1900, 1, 1, 10, 20, 30)},
        {"10:20:30:045", "hh24:mi:ss:fff", at(1900, 1, 1, 10, 20, 30, 45)},
        {"2024-1-5", "yyyy-mm-dd", at(2024, 1, 5)},
        {"2024-01", "yyyy-mm", at(2024, 1, 1)},
        {"202402", "yyyymm", at(2024, 2, 1)},
        {"240131", "yymmdd", at(2024, 1, 31)},
        {"01/31/24", "mm/dd/yy", at(2024, 1, 31)},
        {"24-01-31 10:20", "dd-mm-yy hh24:mi", at(2024, 1, 31, 10, 20)},
        {"20240131102030", "yyyymmddhh24miss", at(2024, 1, 31, 10, 20, 30)},
        {"2024/01/31 10:20:30.123", "yyyy.mm.dd hh24:mi:ss.fff", at(2024, 1, 31, 10, 20, 30, 123)},
        // Month words, in any letter case.
        {"31 Jan 2024", "dd mon yyyy", at(2024, 1, 31)},
        {"31 JAN 2024", "dd mon yyyy", at(2024, 1, 31)},
        {"Jan 31, 24", "mon dd, yy", at(2024, 1, 31)},
        {"31-Dec-99", "dd-mon-yy", at(2099, 12, 31)},
        {"30 September 2024", "dd mon yyyy", at(2024, 9, 30)},
        {"31/Jan/2024:10:20:30 +0800", "dd/mon/yyyy:hh24:mi:ss TZR", at(2024, 1, 31, 10, 20, 30)},
        {"Wed Jan 31 10:20:30 +0800 2024", "dy mon dd hh24:mi:ss TZR yyyy",
         at(2024, 1, 31, 10, 20, 30)},
        {"Wed Jan 31 2024 10:20:30 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR",
         at(2024, 1, 31, 10, 20, 30)},
        // Afternoon and morning.
        {"01/31/24 10:20:30 PM", "mm/dd/yy hh:mi:ss AM", at(2024, 1, 31, 22, 20, 30)},
        {"10:20:30 AM", "hh24:mi:ss AM", at(1900, 1, 1, 10, 20, 30)},
        {"12:05:00 PM", "hh24:mi:ss AM", at(1900, 1, 1, 12, 5)},
        {"12:05:00 AM", "hh24:mi:ss AM", at(1900, 1, 1, 0, 5)},
        {"Jan 31 2024 1:05pm", "mon dd yyyy hh:miAM", at(2024, 1, 31, 13, 5)},
        {"2024-01-31 PM 01:02:03", "yyyy-mm-dd AM hh:mi:ss", at(2024, 1, 31, 13, 2, 3)},
        // Fractions of any length are fractions of a second.
        {"2024-01-31 10:20:30.5", "yyyy-mm-dd hh24:mi:ss.f", at(2024, 1, 31, 10, 20, 30, 500)},
        {"2024-01-31 10:20:30.45", "yyyy-mm-dd hh24:mi:ss.ff", at(2024, 1, 31, 10, 20, 30, 450)},
        {"2024-01-31 10:20:30.123456", "yyyy-mm-dd hh24:mi:ss.ffffff",
         at(2024, 1, 31, 10, 20, 30, 123)},
        {"2024-01-31T10:20:30.999999Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ",
         at(2024, 1, 31, 10, 20, 30, 999)},
        {"2024-01-31 10:20:30.1234567 +08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
         at(2024, 1, 31, 10, 20, 30, 123)},
        {"2024-01-31 10:20:30.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff",
         at(2024, 1, 31, 10, 20, 30, 123)},
        // The century is kept.
        {"19991231", "yyyymmdd", at(1999, 12, 31)},
        {"20240131", "yyyymmdd", at(2024, 1, 31)},
        // Shell notation and spreadsheet serial numbers.
        {R"(ISODate("2024-01-31T10:20:30.123Z"))", "ISODate", at(2024, 1, 31, 10, 20, 30, 123)},
        {"45322", "Excel Date", 45322.0},
        {"0.75", "Excel Time", 0.75},
        {"0.", "Excel Time", 0.0},
        {"45322.5", "Excel DateTime", 45322.5},
    };
    TDateFormatParser &parser = englishParser();
    for (const TParseCase &testCase : cases) {
        SCOPED_TRACE(std::string(testCase.Value) + " / " + testCase.Format);
        EXPECT_EQ(parser.Parse(testCase.Value, testCase.Format), testCase.Expected);
        // TryParse is skipped for any case that expects exactly 1900-01-01, since that value is
        // also what Parse returns when the text does not match.
        if (testCase.Expected != EncodeDate(1900, 1, 1)) {
            EXPECT_EQ(parser.TryParse(testCase.Value, testCase.Format), testCase.Expected);
        }
    }
}

// 1 January 1900 is 2.0 as a TDateTime, which is the value Parse returns when the text does not
// match its format.
TEST(TDateFormatParser, ValuesNotMatchingTheirFormatGiveTheFirstOf1900)
{
    const TParseCase cases[] = {
        // Parsing takes the text as given: no trimming, no upper-casing.
        {" 2024-01-31T10:20:30", "yyyy-mm-ddThh24:mi:ss", EncodeDate(1900, 1, 1)},
        {"2024-01-31t10:20:30", "yyyy-mm-ddThh24:mi:ss", EncodeDate(1900, 1, 1)},
        {"2024-01-31", "yyyy-mm-ddThh24:mi:ss", EncodeDate(1900, 1, 1)},
        {"hello", "yyyy-mm-dd", EncodeDate(1900, 1, 1)},
        {R"(isodate("2024-01-31"))", "ISODate", EncodeDate(1900, 1, 1)},
        // An unknown format matches everything and yields the defaults.
        {"2024-01-31", "no such format", EncodeDate(1900, 1, 1)},
        {"", "", EncodeDate(1900, 1, 1)},
    };
    TDateFormatParser &parser = englishParser();
    for (const TParseCase &testCase : cases) {
        SCOPED_TRACE(testCase.Value);
        // Compares with the literal 2.0 rather than the case's Expected field, which holds the
        // same value for every case here.
        EXPECT_EQ(parser.Parse(testCase.Value, testCase.Format), 2.0);
    }
    // For the same non-matching input, TryParse returns std::nullopt instead of the 1900 date.
    EXPECT_EQ(parser.TryParse("hello", "yyyy-mm-dd"), std::nullopt);
    // Detect trims first, so it finds a format for text that Parse, given that same format,
    // rejects.
    EXPECT_EQ(parser.Detect(" 2024-01-31T10:20:30"), "yyyy-mm-ddThh24:mi:ss");
}

// In these cases the text may match its pattern, but the numbers cannot form a real date or time,
// so Parse throws EConvertError with the given message and TryParse returns std::nullopt. The hour
// pattern admits 24 and the day pattern admits 31 for any month, so the encoding step is what
// rejects them. Year 0 is rejected too.
TEST(TDateFormatParser, ImpossibleDatesAndTimesFail)
{
    struct TFailure
    {
        const char *Value;
        const char *Format;
        const char *Message;
    };
    const TFailure cases[] = {
        {"2024-02-30", "yyyy-mm-dd", "Invalid argument to date encode"},
        {"2023-02-29", "yyyy-mm-dd", "Invalid argument to date encode"},
        {"31/04/2024", "dd/mm/yyyy", "Invalid argument to date encode"},
        {"24:00:00", "hh24:mi:ss", "Invalid argument to time encode"},
        {"0000-01-01", "yyyy-mm-dd", "Invalid argument to date encode"},
        {"31 Foo 2024", "dd mon yyyy", "'Foo' is not a valid month name"},
        {"31 September 2024", "dd mon yyyy", "Invalid argument to date encode"},
        {"5 PM", "no such format", "'' is not a valid integer value"},
        {R"(ISODate("2024-13-01"))", "ISODate", "Invalid argument to date encode"},
    };
    TDateFormatParser &parser = englishParser();
    for (const TFailure &testCase : cases) {
        SCOPED_TRACE(testCase.Value);
        try {
            parser.Parse(testCase.Value, testCase.Format);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message(), testCase.Message);
        }
        EXPECT_EQ(parser.TryParse(testCase.Value, testCase.Format), std::nullopt);
    }
}

TEST(TDateFormatParser, DatabaseDateTextsReadAsTheirExpressionsReadThem)
{
    // The forms a MySQL server sends (two digits a piece, one blank), at the edges of what
    // the expressions accept; text in another layout goes the expression's way.
    struct TCase
    {
        const char *Value;
        const char *Format;
        TDateTime Expected;
        // Empty: parsed; otherwise the error Parse raises.
        const char *Message = "";
    };
    // Parse's result for text that fails the expression, as opposed to text that matches but then
    // fails to encode.
    const TDateTime noMatch = EncodeDate(1900, 1, 1);
    const char *dateTime = "yyyy-mm-dd hh24:mi:ss";
    // Ranges the expression refuses give noMatch: month 13, day 32 or 40, hour 25, minute or
    // second 60. Ranges it admits but the calendar refuses raise an error: month or day 00, hour
    // 24, 29 February in a non-leap year, 31 April. Single-digit fields and two blanks between
    // date and time are accepted.
    const TCase cases[] = {
        {"2024-01-31 10:20:30", dateTime, at(2024, 1, 31, 10, 20, 30)},
        {"0001-01-01 00:00:00", dateTime, at(1, 1, 1)},
        {"9999-12-31 23:59:59", dateTime, at(9999, 12, 31, 23, 59, 59)},
        {"2024-02-29 12:00:09", dateTime, at(2024, 2, 29, 12, 0, 9)},
        {"2024-01-31 24:00:00", dateTime, 0, "Invalid argument to time encode"},
        {"0000-00-00 00:00:00", dateTime, 0, "Invalid argument to date encode"},
        {"2023-02-29 00:00:00", dateTime, 0, "Invalid argument to date encode"},
        {"2024-13-01 00:00:00", dateTime, noMatch},
        {"2024-01-32 00:00:00", dateTime, noMatch},
        {"2024-01-31 25:00:00", dateTime, noMatch},
        {"2024-01-31 10:60:00", dateTime, noMatch},
        {"2024-01-31 10:20:60", dateTime, noMatch},
        {"2024-01-31 10:20:3x", dateTime, noMatch},
        {"2024-01-31", dateTime, noMatch},
        {"2024-01-31 10:20:30", "yyyy-mm-dd", noMatch},
        {"2024-1-31 1:2:3", dateTime, at(2024, 1, 31, 1, 2, 3)},
        {"2024-01-31  10:20:30", dateTime, at(2024, 1, 31, 10, 20, 30)},
        {"2024-01-31T10:20:30", "yyyy-mm-ddThh24:mi:ss", at(2024, 1, 31, 10, 20, 30)},
        {"2024-02-30T10:20:30", "yyyy-mm-ddThh24:mi:ss", 0, "Invalid argument to date encode"},
        {"2024-01-31T10:61:30", "yyyy-mm-ddThh24:mi:ss", noMatch},
        {"2024-01-31 10:20:30", "yyyy-mm-ddThh24:mi:ss", noMatch},
        {"2024-01-31T10:20:30", dateTime, noMatch},
        {"2024-01-31", "yyyy-mm-dd", at(2024, 1, 31)},
        {"2024-00-10", "yyyy-mm-dd", 0, "Invalid argument to date encode"},
        {"2024-04-31", "yyyy-mm-dd", 0, "Invalid argument to date encode"},
        {"2024-10-40", "yyyy-mm-dd", noMatch},
        {"2024/10/10", "yyyy-mm-dd", noMatch},
        {"2024-1-5", "yyyy-mm-dd", at(2024, 1, 5)},
    };
    TDateFormatParser &parser = englishParser();
    for (const TCase &testCase : cases) {
        SCOPED_TRACE(testCase.Value);
        // An empty Message means the value must parse; otherwise the error text is checked.
        if (*testCase.Message == '\0') {
            EXPECT_EQ(parser.Parse(testCase.Value, testCase.Format), testCase.Expected);
            continue;
        }
        try {
            parser.Parse(testCase.Value, testCase.Format);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message(), testCase.Message);
        }
    }
}

// Only ShortMonthName is overridden, so the other names stay English. Because the month-word group
// excludes only digits, whitespace, hyphen and backslash, accented words with a point, such as
// "févr.", match it.
TEST(TDateFormatParser, MonthWordsOfTheUsersLocaleAreRead)
{
    class TFrenchNames : public TEnglishDateLocaleNames
    {
    public:
        std::string ShortMonthName(int month) const override
        {
            static const char *names[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                          "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
            // month runs from 1 to 12, so month - 1 indexes the array.
            return names[month - 1];
        }
    };
    TDateFormatParser parser{TFrenchNames()};
    EXPECT_EQ(parser.Parse("1 févr. 2024", "dd mon yyyy"), at(2024, 2, 1));
    EXPECT_EQ(parser.Parse("31 déc. 2024", "dd mon yyyy"), at(2024, 12, 31));
    // The English abbreviations stay readable in any locale.
    EXPECT_EQ(parser.Parse("31 Dec 2024", "dd mon yyyy"), at(2024, 12, 31));
    EXPECT_EQ(parser.Detect("1 févr. 2024"), "dd mon yyyy");
}

// With nothing detected, DetectTranslated falls back to "yyyy-mm-dd hh24:mi:ss". With English
// names, TranslateFormat and TranslateFormatForDB return the name unchanged. DetectColumnFormat
// ignores the empty cell and detects the trimmed " 2024-01-31 ". A column index beyond the row's
// cells gives "Cannot Detect".
TEST(TDateFormatParser, DetectionHooksKeepTheFormatNames)
{
    TDateFormatParser &parser = englishParser();
    EXPECT_EQ(parser.DetectTranslated("2024-01-31"), "yyyy-mm-dd");
    EXPECT_EQ(parser.DetectTranslated("hello"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.TranslateFormat("dd mon yyyy"), "dd mon yyyy");
    EXPECT_EQ(parser.TranslateFormatForDB("dd mon yyyy"), "dd mon yyyy");
    EXPECT_EQ(parser.DetectColumnFormat(1, {{"x", ""}, {"y", " 2024-01-31 "}, {"z", "10:20"}}),
              "yyyy-mm-dd");
    EXPECT_EQ(parser.DetectColumnFormat(3, {{"x", "y"}}), "Cannot Detect");
}
