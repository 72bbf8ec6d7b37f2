/*
 * Checks that the date-value parsing paths do not allocate. AllocationsOf counts the allocations
 * made while its lambda runs. Each test does the work once outside the count, then repeats it
 * inside and expects zero. The sums of the results must come out positive, so the loops' work is
 * used.
 */
#include "AllocationCounter.h"
#include "UDateDigits.h"
#include "UDateFormatParser.h"
#include "UValueTextHelpers.h"

#include <gtest/gtest.h>

#include <string>

TEST(TValueAllocation, CountingSeesAnAllocation)
{
    // A sanity check on the counter: 100 characters are more than common small-string buffers
    // hold, so this string has to allocate.
    const long counted = AllocationsOf([] {
        std::string text(100, 'x');
        EXPECT_EQ(text.size(), 100u);
    });
    EXPECT_GE(counted, 1);
}

TEST(TValueAllocation, ParsingATypicalValueAllocatesNothing)
{
    TDateFormatParser parser{TEnglishDateLocaleNames()};
    const std::string_view format = "yyyy-mm-ddThh24:mi:ss.fffZ";
    const std::string_view value = "2024-01-31T10:20:30.123Z";
    const std::string_view otherFormat = "yyyy-mm-dd hh24:mi:ss";
    const std::string_view otherValue = "2024-01-31 10:20:30";
    // The first parse of a format prepares it; later ones must not allocate.
    ASSERT_TRUE(parser.TryParse(value, format));
    ASSERT_TRUE(parser.TryParse(otherValue, otherFormat));
    // The failing path is warmed up too, and the loop calls it again, so rejecting a value is
    // counted as well.
    ASSERT_EQ(parser.Parse("no match", format), 2.0);
    TDateTime sum = 0;
    const long counted = AllocationsOf([&] {
        for (int round = 0; round < 1000; ++round) {
            sum += parser.TryParse(value, format).value_or(0);
            sum += parser.Parse(otherValue, otherFormat);
            sum += parser.Parse("no match", format);
            TDateTime iso = 0;
            // TryParseISODateText gets no warm-up call, so it must not allocate even on its first
            // call.
            TryParseISODateText(R"(ISODate("2024-01-31T10:20:30.123Z"))", iso);
            sum += iso;
        }
    });
    EXPECT_EQ(counted, 0);
    EXPECT_GT(sum, 0);
}

TEST(TValueAllocation, ReadingDatesDigitByDigitAllocatesNothing)
{
    const TDateDigitsLayout layout = DateDigitsLayoutOf("yyyy-mm-ddThh24:mi:ss.fff");
    int64_t sum = 0;
    const long counted = AllocationsOf([&] {
        for (int round = 0; round < 1000; ++round) {
            sum += ReadDateDigits("2024-01-31T10:20:30.123", layout).value_or(0);
            sum += ReadDateDigits("2024-01-31 10:20:30.123456", layout).value_or(0);
            // An impossible date adds nothing through value_or(0), but rejecting it is still
            // counted.
            sum += ReadDateDigits("2024-02-30", layout).value_or(0);
        }
    });
    EXPECT_EQ(counted, 0);
    EXPECT_GT(sum, 0);
}

TEST(TValueAllocation, DetectingAgainAllocatesNothing)
{
    TDateFormatParser parser{TEnglishDateLocaleNames()};
    // The first Detect runs outside the count and may prepare formats. The 100 repeats must give
    // the same name without allocating.
    ASSERT_EQ(parser.Detect("2024-01-31T10:20:30.123Z"), "yyyy-mm-ddThh24:mi:ss.fffZ");
    const long counted = AllocationsOf([&] {
        for (int round = 0; round < 100; ++round)
            EXPECT_EQ(parser.Detect("2024-01-31T10:20:30.123Z"), "yyyy-mm-ddThh24:mi:ss.fffZ");
    });
    EXPECT_EQ(counted, 0);
}
