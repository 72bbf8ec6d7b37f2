#include "DateLayoutNames.h"
#include "UDateDigits.h"
#include "UDateFormatParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TDateFormatParser &englishParser()
{
    static TDateFormatParser parser{TEnglishDateLocaleNames()};
    return parser;
}

// A value written in the layout: 2024-01-31, then the time, the fraction's digits and the Z.
std::string sampleOf(TDateDigitsLayout layout)
{
    std::string value = "2024-01-31";
    if (layout.TimeSeparator == '\0')
        return value;
    value += layout.TimeSeparator;
    value += "10:20:30";
    if (layout.FractionDigits > 0)
        value += "." + std::string("123456789").substr(0, layout.FractionDigits);
    if (layout.Zulu)
        value += 'Z';
    return value;
}

const auto &layoutNames = DateDigitsLayoutNames;

} // namespace

// A value in another layout than its column's is read by the format the detector names for it:
// that must be the layout's own format, for the digit reader to give the parser's instant.
TEST(TDateDigits, EachLayoutIsTheFormatTheDetectorNamesForItsValues)
{
    TDateFormatParser &parser = englishParser();
    for (const char *name : layoutNames) {
        SCOPED_TRACE(name);
        const TDateDigitsLayout layout = DateDigitsLayoutOf(name);
        ASSERT_TRUE(layout.Known);
        EXPECT_FALSE(parser.FormatExpression(name).empty());
        EXPECT_EQ(DateDigitsFormatName(layout), name);
        const std::string value = sampleOf(layout);
        EXPECT_EQ(parser.Detect(value), name) << value;
        EXPECT_TRUE(ReadDateDigits(value, layout)) << value;
    }
    for (const char *name : {"yyyy/mm/dd", "yyyy-mm-dd hh24:mi", "dd.mm.yyyy", "ISODate", ""})
        EXPECT_FALSE(DateDigitsLayoutOf(name).Known) << name;
}

TEST(TDateDigits, ValuesInTheLayoutsGiveTheirMillisecondsOthersAreLeftToTheParser)
{
    const TDateDigitsLayout date = DateDigitsLayoutOf("yyyy-mm-dd");
    const TDateDigitsLayout dateTime = DateDigitsLayoutOf("yyyy-mm-dd hh24:mi:ss");
    const TDateDigitsLayout iso = DateDigitsLayoutOf("yyyy-mm-ddThh24:mi:ss");
    const TDateDigitsLayout isoMilliseconds = DateDigitsLayoutOf("yyyy-mm-ddThh24:mi:ss.fff");
    const TDateDigitsLayout micro = DateDigitsLayoutOf("yyyy-mm-dd hh24:mi:ss.ffffff");
    struct TCase
    {
        const char *Value;
        TDateDigitsLayout Column;
        std::optional<int64_t> Expected;
    };
    const TCase cases[] = {
        {"1970-01-01", date, 0},
        {"2024-01-31", date, 1706659200000},
        {"2024-01-31 10:20:30.123456", micro, 1706696430123},
        // The parser reads the first three digits of a fraction and drops the rest.
        {"2024-01-31 10:20:30.123999", micro, 1706696430123},
        {"1969-12-31T23:59:59.999", isoMilliseconds, -1},
        {"0001-01-01", date, -62135596800000},
        {"9999-12-31T23:59:59.999Z", isoMilliseconds, 253402300799999},
        {"1899-12-30 00:00:01", dateTime, -2209161599000},
        {"1899-12-29T00:00:00", iso, -2209248000000},
        {"1899-12-29 06:00:00", dateTime, -2209226400000},
        {"2000-02-29 12:00:00.5", dateTime, 951825600500},
        // The 19 bytes of a date-time the servers send most, with a blank or a "T".
        {"2024-02-29 23:59:59", dateTime, 1709251199000},
        {"2024-02-29T23:59:59", iso, 1709251199000},
        {"1970-01-01 00:00:00", iso, 0},
        {"1969-12-31T23:59:59", date, -1000},
        {"0001-01-01 00:00:00", dateTime, -62135596800000},
        {"9999-12-31T23:59:59", iso, 253402300799000},
        // Another layout than the column's: the detector's format for it reads it.
        {"2024-01-31T00:00:00.000", iso, 1706659200000},
        {"2024-01-31", micro, 1706659200000},
        // Impossible dates and times: whatever the parser makes of them.
        {"0000-00-00", date, std::nullopt},
        {"0000-01-01", date, std::nullopt},
        {"2023-02-29", date, std::nullopt},
        {"2024-04-31", date, std::nullopt},
        {"2024-13-01", date, std::nullopt},
        {"2024-01-31 24:00:00", dateTime, std::nullopt},
        {"2024-01-31 23:60:00", dateTime, std::nullopt},
        {"2024-01-31 23:59:60", dateTime, std::nullopt},
        {"0000-00-00 00:00:00", dateTime, std::nullopt},
        {"2023-02-29T10:00:00", iso, std::nullopt},
        {"2024-00-10 10:00:00", dateTime, std::nullopt},
        {"2024-01-00 10:00:00", dateTime, std::nullopt},
        // Not in any of the layouts.
        {"2024-1-31", date, std::nullopt},
        {"2024-01-31 1:2:3", dateTime, std::nullopt},
        {"2024-01-31  10:20:30", dateTime, std::nullopt},
        {" 2024-01-31", date, std::nullopt},
        {"2024-01-31 ", date, std::nullopt},
        {"2024-01-31 10:20:30.", dateTime, std::nullopt},
        {"2024-01-31T10:20:30.12", iso, std::nullopt},
        {"2024-01-31 10:20:30.1234567890", dateTime, std::nullopt},
        {"2024-01-31 10:20:3x", dateTime, std::nullopt},
        {"2024-01-31 10:20:3Z", dateTime, std::nullopt},
        {"2024-01-31_10:20:30", dateTime, std::nullopt},
        {"2024-01-31 10-20:30", dateTime, std::nullopt},
        {"2024-01-31 10:20-30", dateTime, std::nullopt},
        {"2024-0/-31 10:20:30", dateTime, std::nullopt},
        {"-024-01-31 10:20:30", dateTime, std::nullopt},
        {"2024-01-31 1\xb1:20:30", dateTime, std::nullopt},
        {"2024-01-31 10:20:30.12x", micro, std::nullopt},
        {"2024/01/31", date, std::nullopt},
        {"2024-01-31t10:20:30", iso, std::nullopt},
        {"", date, std::nullopt},
        // A column of another format: the parser reads all of its values.
        {"2024-01-31", TDateDigitsLayout(), std::nullopt},
    };
    for (const TCase &testCase : cases)
        EXPECT_EQ(ReadDateDigits(testCase.Value, testCase.Column), testCase.Expected)
            << '"' << testCase.Value << '"';
}
