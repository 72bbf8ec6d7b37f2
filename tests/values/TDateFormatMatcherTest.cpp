/*
 * Tests two matchers. A default-constructed TDateFormatMatcher has no parser and yields empty
 * formats and an empty list. A TFileDateFormatMatcher that owns a TDateFormatParser treats every
 * column name as a date column and detects a format from the sample rows at the given column
 * index.
 */
#include "UDateFormatMatcher.h"

#include <gtest/gtest.h>

namespace {

// Column 0 holds small integers and column 1 holds date-times, so each index leads to a different
// format.
const std::vector<std::vector<std::string>> sampleRows = {{"1", "2024-01-31 10:20:30"},
                                                          {"2", "2024-02-01 11:00:00"}};

} // namespace

TEST(TDateFormatMatcher, DisabledMatcherProposesNothing)
{
    TDateFormatMatcher matcher;
    EXPECT_EQ(matcher.GetParser(), nullptr);
    EXPECT_FALSE(matcher.IsEnabled());
    EXPECT_EQ(MatchColumn(matcher, "created", 1, sampleRows), "");
    EXPECT_EQ(matcher.DetectColumnFormat(1, sampleRows), "");
    EXPECT_TRUE(MatcherFormatList(matcher).IsEmpty());
}

TEST(TDateFormatMatcher, FileMatcherDetectsEveryColumn)
{
    TFileDateFormatMatcher matcher(std::make_unique<TDateFormatParser>(TEnglishDateLocaleNames()));
    EXPECT_TRUE(matcher.IsEnabled());
    EXPECT_TRUE(matcher.IsDateColumn("anything"));
    EXPECT_EQ(MatchColumn(matcher, "created", 1, sampleRows), "yyyy-mm-dd hh24:mi:ss");
    // "1" and "2" match the Excel Date row.
    EXPECT_EQ(MatchColumn(matcher, "id", 0, sampleRows), "Excel Date");
    const TStringList formats = MatcherFormatList(matcher);
    // 89 is "Auto Detect" followed by the 88 table formats.
    ASSERT_EQ(formats.Count(), 89);
    EXPECT_EQ(formats[0], "Auto Detect");
}
