/*
 * Checks the text helpers that turn shell-style date texts into TDateTime values and that format
 * elapsed and remaining times. A TDateTime counts days, with the time of day as the fraction, so
 * each expected value is built with the at helper instead of being written as a raw number. Each
 * parse test pairs an input with either the instant it should name or the EConvertError message it
 * should raise. For the failing inputs, the Try variant must return false. The formatting tests
 * fix rounding choices, such as seconds that round up to 60 without carrying into the minutes.
 */
#include "UValueTextHelpers.h"

#include "UExceptions.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected value from calendar parts so each case reads as a date; hour, minute, second
// and millisecond default to 0, so a date alone means midnight.
TDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0)
{
    return EncodeDateTime({year, month, day, hour, minute, second, millisecond});
}

// One parse case: the raw text given to ParseISODateText and the UTC instant it must equal
// exactly.
struct TIsoCase
{
    const char *Text;
    TDateTime Expected;
};

} // namespace

TEST(TValueTextHelpers, DatesAreDaysSince18991230)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is two days later, and noon adds half a day, turning
    // 45322 into 45322.5.
    EXPECT_EQ(at(1900, 1, 1), 2.0);
    EXPECT_EQ(at(1970, 1, 1), 25569.0);
    EXPECT_EQ(at(2024, 1, 31), 45322.0);
    EXPECT_EQ(at(2024, 1, 31, 12), 45322.5);
}

TEST(TValueTextHelpers, ISODateTextsGiveTheInstantTheyName)
{
    // Offsets are subtracted from the wall-clock time, so 05:06:07+0530 on 4 March becomes
    // 23:36:07 on 3 March, and 23:30-01:00 on 31 December moves into the next year. An offset may
    // be written as hh:mm, hhmm or hh. Fractions are scaled to milliseconds and digits past the
    // third are dropped, so .123456 gives 123.
    const TIsoCase cases[] = {
        {R"(ISODate("2021-03-04"))", at(2021, 3, 4)},
        {R"(ISODate("2021-03-04T05:06:07Z"))", at(2021, 3, 4, 5, 6, 7)},
        {R"(ISODate("2021-03-04T05:06:07.089Z"))", at(2021, 3, 4, 5, 6, 7, 89)},
        {R"(  ISODate("2021-03-04T05:06:07Z") )", at(2021, 3, 4, 5, 6, 7)},
        // An offset moves the wall-clock time to UTC, in each of its forms.
        {R"(ISODate("2024-01-01T20:00:00+08:00"))", at(2024, 1, 1, 12)},
        {R"(ISODate("2021-03-04T05:06:07.089+08:00"))", at(2021, 3, 3, 21, 6, 7, 89)},
        {R"(ISODate("2021-03-04T05:06:07-05:00"))", at(2021, 3, 4, 10, 6, 7)},
        {R"(ISODate("2021-03-04T05:06:07+0530"))", at(2021, 3, 3, 23, 36, 7)},
        {R"(ISODate("2021-03-04T05:06:07.5-0930"))", at(2021, 3, 4, 14, 36, 7, 500)},
        {R"(ISODate("2021-03-04T05:06:07+02"))", at(2021, 3, 4, 3, 6, 7)},
        {R"(ISODate("2021-12-31T23:30:00-01:00"))", at(2022, 1, 1, 0, 30)},
        {R"(ISODate("2021-03-04T05:06:07+00:00"))", at(2021, 3, 4, 5, 6, 7)},
        // A missing second counts as 0.
        {R"(ISODate("2021-03-04T05:06"))", at(2021, 3, 4, 5, 6)},
        {R"(ISODate("2021-03-04T05:06:07"))", at(2021, 3, 4, 5, 6, 7)},
        // Fewer than three digits after the point are still a fraction of a second.
        {R"(ISODate("2021-03-04T05:06:07.5Z"))", at(2021, 3, 4, 5, 6, 7, 500)},
        {R"(ISODate("2021-03-04T05:06:07.25Z"))", at(2021, 3, 4, 5, 6, 7, 250)},
        {R"(ISODate("2021-03-04T05:06:07.123456Z"))", at(2021, 3, 4, 5, 6, 7, 123)},
        {R"(ISODate("2024-02-29T23:59:59.999Z"))", at(2024, 2, 29, 23, 59, 59, 999)},
    };
    for (const TIsoCase &testCase : cases) {
        // Labels each failure with its input text so the failing case in the loop can be found.
        SCOPED_TRACE(testCase.Text);
        // EXPECT_EQ compares doubles exactly, so the parser must give the same value that
        // EncodeDateTime gives for the same parts.
        EXPECT_EQ(ParseISODateText(testCase.Text), testCase.Expected);
    }
}

TEST(TValueTextHelpers, ISODateFailsForBadNumbersAndImpossibleDates)
{
    struct TFailure
    {
        const char *Text;
        const char *Message;
    };
    // The messages show which check rejects each text: non-digit parts fail integer conversion,
    // and the wrapper must cover the whole trimmed text. An offset needs two-digit hours below 24
    // and minutes below 60. Impossible days and hour 24 fail only when encoding.
    const TFailure cases[] = {
        {R"(ISODate("20x1-03-04"))", "'20x1' is not a valid integer value"},
        {R"(ISODate("2021-AB-04"))", "'AB' is not a valid integer value"},
        {R"(ISODate(2021-03-04))", R"('ISODate(2021-03-04)' is not an ISODate("...") text)"},
        {R"(ISODate("2021-03-04)", R"('ISODate("2021-03-04' is not an ISODate("...") text)"},
        // Only the whole text is a date.
        {R"(ISODate("2024-01-01") was the day)",
         R"('ISODate("2024-01-01") was the day' is not an ISODate("...") text)"},
        {"ISODate is a shell helper",
         R"('ISODate is a shell helper' is not an ISODate("...") text)"},
        {R"(ISODate("2021-03-04T05:06:07+8"))", "'+8' is not a valid time zone offset"},
        {R"(ISODate("2021-03-04T05:06:07+08:0"))", "'+08:0' is not a valid time zone offset"},
        {R"(ISODate("2021-03-04T05:06:07+24:00"))", "'+24:00' is not a valid time zone offset"},
        {R"(ISODate("2021-03-04T05:06:07-07:60"))", "'-07:60' is not a valid time zone offset"},
        {R"(ISODate("2021-13-04"))", "Invalid argument to date encode"},
        {R"(ISODate("2021-02-29"))", "Invalid argument to date encode"},
        {R"(ISODate("2021-03-32"))", "Invalid argument to date encode"},
        {R"(ISODate("2021-03-04T25:00:00Z"))", "Invalid argument to time encode"},
        {R"(ISODate("2021-03-04T24:00:00Z"))", "Invalid argument to time encode"},
    };
    for (const TFailure &testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        // Only EConvertError is caught; any other exception escapes and fails the test.
        try {
            ParseISODateText(testCase.Text);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message(), testCase.Message);
        }
        // The Try form must reject the same inputs without throwing.
        TDateTime value = 0;
        EXPECT_FALSE(TryParseISODateText(testCase.Text, value));
    }
}

TEST(TValueTextHelpers, OnlyWholeShellFormsAreISODateTexts)
{
    // Surrounding whitespace, tabs included, is allowed, but any other text before, after or
    // between forms is not.
    EXPECT_TRUE(IsISODateText(R"(ISODate("2024-01-01"))"));
    EXPECT_TRUE(IsISODateText(" ISODate(\"2024-01-01T10:00:00Z\")\t"));
    EXPECT_FALSE(IsISODateText(R"(ISODate("2024-01-01") was the day)"));
    EXPECT_FALSE(IsISODateText(R"(see ISODate("2024-01-01"))"));
    EXPECT_FALSE(IsISODateText(R"(ISODate("a") or ISODate("b"))"));
    EXPECT_FALSE(IsISODateText("ISODate"));
}

TEST(TValueTextHelpers, DateArgsTakeTheMonthOneBased)
{
    // The month is 1-based here, so 3 means March, the same as the month passed to at.
    EXPECT_EQ(ParseDateArgs("2021, 3, 4"), at(2021, 3, 4));
    EXPECT_EQ(ParseDateArgs("2020,2,1"), at(2020, 2, 1));
    EXPECT_EQ(ParseDateArgs(" 1999 ,12 , 31 "), at(1999, 12, 31));
}

TEST(TValueTextHelpers, DateArgsFailForBadPartsAndImpossibleDates)
{
    // Month 13 and 30 February fail as impossible dates; two or four parts, a non-numeric part and
    // empty text also raise EConvertError.
    EXPECT_THROW(ParseDateArgs("2021, 13, 1"), EConvertError);
    EXPECT_THROW(ParseDateArgs("2021, 2, 30"), EConvertError);
    EXPECT_THROW(ParseDateArgs("2021, 3"), EConvertError);
    EXPECT_THROW(ParseDateArgs("2021, 3, 4, 5"), EConvertError);
    EXPECT_THROW(ParseDateArgs("year, 3, 4"), EConvertError);
    EXPECT_THROW(ParseDateArgs(""), EConvertError);
}

TEST(TValueTextHelpers, ElapsedTimeIsFormattedInHoursMinutesSeconds)
{
    struct TElapsedCase
    {
        double Milliseconds;
        bool WithMilliseconds;
        const char *Expected;
    };
    // 59600 ms is 59.6 s. Without milliseconds it rounds to 60 and is printed as 60, not carried
    // into a minute; with milliseconds the fraction is shown. Hours have no two-digit cap, so
    // 360000000 ms prints as 100:00:00.
    const TElapsedCase cases[] = {
        {0, false, "00:00:00"},
        {0, true, "00:00:00.000"},
        // Seconds are rounded, not carried into the minutes.
        {59600, false, "00:00:60"},
        {59600, true, "00:00:59.600"},
        {3600000, false, "01:00:00"},
        {3723456, true, "01:02:03.456"},
        {3723456, false, "01:02:03"},
        // Halves go to the even neighbour.
        {2500, false, "00:00:02"},
        {3500, false, "00:00:04"},
        {360000000, false, "100:00:00"},
    };
    for (const TElapsedCase &testCase : cases) {
        SCOPED_TRACE(testCase.Expected);
        EXPECT_EQ(FormatElapsedTime(testCase.Milliseconds, testCase.WithMilliseconds),
                  testCase.Expected);
    }
}

TEST(TValueTextHelpers, RemainingTimeScalesTheElapsedTime)
{
    // The arguments are work done, total work and elapsed milliseconds. 25 of 100 in 5000 ms
    // leaves 75, estimated as 5000 * 75 / 25 = 15000. Nothing done, a zero total or finished work
    // all give 0.
    EXPECT_EQ(EstimateRemainingTime(0, 100, 5000), 0);
    EXPECT_EQ(EstimateRemainingTime(25, 0, 5000), 0);
    EXPECT_EQ(EstimateRemainingTime(25, 100, 5000), 15000);
    EXPECT_EQ(EstimateRemainingTime(100, 100, 5000), 0);
}
