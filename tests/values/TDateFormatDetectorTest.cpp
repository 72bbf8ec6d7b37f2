/*
 * Tests TDateFormatDetector, which holds a fixed table of 88 named formats, each with its own
 * regular expression. Detect first trims, upper-cases and unquotes the text, then returns the name
 * of the first row whose pattern matches, or "Cannot Detect" if none does. The rowCases table is
 * shared by the order test and the detection test, so adding, removing or moving a row in the
 * detector needs the same edit here, or both tests fail.
 */
#include "UDateFormatDetector.h"

#include <gtest/gtest.h>

namespace {

// One detection example: the text passed to Detect and the format name it must return, which can
// also be "Cannot Detect".
struct TDetectCase
{
    const char *Value;
    const char *Format;
};

// One text per row of the table, in table order: each reaches its own row, so the order of
// the rows before it is checked too.
const TDetectCase rowCases[] = {
    {"31/Jan/2024:10:20:30 +0800", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"Jan 31 2024 10:20AM", "mon dd yyyy hh:miAM"},
    {"01/02/2024", "mm/dd/yyyy"},
    {"2024.01.31", "yyyy.mm.dd"},
    {"13/02/2024", "dd/mm/yyyy"},
    {"31.01.2024", "dd.mm.yyyy"},
    {"31-01-2024", "dd-mm-yyyy"},
    {"31 Jan 2024", "dd mon yyyy"},
    {"Jan 31, 2024", "mon dd, yyyy"},
    {"10:20:30", "hh24:mi:ss"},
    {"Jan 31 2024 10:20:30:123AM", "mon dd yyyy hh:mi:ss:fffAM"},
    {"01-13-2024", "mm-dd-yyyy"},
    {"2024/01/31", "yyyy/mm/dd"},
    {"20240131", "yyyymmdd"},
    {"20240131102030", "yyyymmddhh24miss"},
    {"31 Jan 2024 10:20:30:123", "dd mon yyyy hh24:mi:ss:fff"},
    {"10:20:30:123", "hh24:mi:ss:fff"},
    {"10:20:30 PM", "hh24:mi:ss AM"},
    {"2024-01-31 10:20:30", "yyyy-mm-dd hh24:mi:ss"},
    {"2024-01-31 10:20", "yyyy-mm-dd hh24:mi"},
    {"20240131 10:20:30", "yyyymmdd hh24:mi:ss"},
    {"2024-01-31 10:20:30.1", "yyyy-mm-dd hh24:mi:ss.f"},
    {"2024-01-31 10:20:30.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"2024-01-31 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2024-01-31T10:20:30.123", "yyyy-mm-ddThh24:mi:ss.fff"},
    // The points of this row take any character.
    {"2024/01/31 10:20:30.123", "yyyy.mm.dd hh24:mi:ss.fff"},
    {"2024 01 31 10:20:30", "yyyy mm dd hh24:mi:ss"},
    {"01/31/24", "mm/dd/yy"},
    {"24.01.31", "yy.mm.dd"},
    {"31/01/24", "dd/mm/yy"},
    {"31.01.45", "dd.mm.yy"},
    {"31-01-24", "dd-mm-yy"},
    {"31 Jan 24", "dd mon yy"},
    {"Jan 31, 24", "mon dd, yy"},
    {"01-31-24", "mm-dd-yy"},
    {"45/01/31", "yy/mm/dd"},
    {"240131", "yymmdd"},
    {"202401", "yyyymm"},
    {"2024-01", "yyyy-mm"},
    {"01/31/24 10:20:30 PM", "mm/dd/yy hh:mi:ss AM"},
    {"2024-01-31", "yyyy-mm-dd"},
    {"31/01/2024 10:20:30", "dd/mm/yyyy hh24:mi:ss"},
    {"01.31.2024 10.20.30", "mm.dd.yyyy hh24.mi.ss"},
    {"2024/01/31 10:20", "yyyy/mm/dd hh24:mi"},
    {"31/01/2024 10:20", "dd/mm/yyyy hh24:mi"},
    {"31-Jan-24", "dd-mon-yy"},
    {"2024/01/31 PM 10:20:30", "yyyy/mm/dd AM hh:mi:ss"},
    {"2024-01-31 PM 10:20:30", "yyyy-mm-dd AM hh:mi:ss"},
    {"2024-01-31-10.20.30.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"2024-01-31 10:20:30.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2024-01-31 10:20:30.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"2024-01-31 10:20:30.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"2024-01-31 10:20:30.1234567 +08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"2024-01-31 10:20:30.123456+08:00", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"Wed, 31 Jan 2024", "dy, dd mon yyyy"},
    {"Wed, 31 Jan 2024 10:20:30 +0000", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"Wed Jan 31 2024 10:20:30 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"Wed Jan 31 10:20:30 +0800 2024", "dy mon dd hh24:mi:ss TZR yyyy"},
    {R"(ISODate("2024-01-31T10:20:30Z"))", "ISODate"},
    {"2024-01-31 10:20:30+08:00", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2024-01-31 10:20:30Z", "yyyy-mm-dd hh24:mi:ssZ"},
    {"2024-01-31T10:20:30Z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"2024-01-31T10:20:30.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"2024-01-31T10:20:30.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"2024-01-31T10:20:30.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"2024-01-31T10:20:30", "yyyy-mm-ddThh24:mi:ss"},
    {"2024-01-31T10:20:30+08:00", "yyyy-mm-ddThh24:mi:ssTZR"},
    {"2024-01-31T10:20:30.123+08:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"31.01.2024.", "dd.mm.yyyy."},
    {"31.01.2024. 10:20:30", "dd.mm.yyyy. hh24:mi:ss"},
    {"31.01.2024 10:20:30", "dd.mm.yyyy hh24:mi:ss"},
    {"2024/01/31 10:20:30", "yyyy/mm/dd hh24:mi:ss"},
    {"01/31/24 10:20:30", "mm/dd/yy hh24:mi:ss"},
    // Named day first, but the two-digit year comes first.
    {"24-01-31 10:20", "dd-mm-yy hh24:mi"},
    {"01/31/2024 10:20:30 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"31/01/2024 10:20:30 PM", "dd/mm/yyyy hh:mi:ss AM"},
    {"01/31/24 10:20 PM", "mm/dd/yy hh:mi AM"},
    {"31/01/2024 10.20", "dd/mm/yyyy hh24.mi"},
    {"2024_01_31_10:20:30", "yyyy_mm_dd_hh24:mi:ss"},
    {"2024_01_31 10:20:30", "yyyy_mm_dd hh24:mi:ss"},
    {"2024_01_31 10_20_30", "yyyy_mm_dd hh24_mi_ss"},
    {"2024:01:31", "yyyy:mm:dd"},
    {"2024:01:31 10:20:30", "yyyy:mm:dd hh24:mi:ss"},
    {"2024:01:31 10:20:30+08:00", "yyyy:mm:dd hh24:mi:ssTZR"},
    {"2024-01-31 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
    {"0.75", "Excel Time"},
    {"12345", "Excel Date"},
    {"45321.5", "Excel DateTime"},
};

} // namespace

// Compares the name of each row with rowCases index by index. Both counts are asserted first, so
// the loop never reads past the end of either table. The message gives a one-based row number.
TEST(TDateFormatDetector, HoldsTheEightyEightFormatsInDetectionOrder)
{
    const TDateFormatDetector detector;
    ASSERT_EQ(detector.Count(), 88);
    // std::size returns an unsigned size_t, hence the 88u literal.
    ASSERT_EQ(std::size(rowCases), 88u);
    for (int index = 0; index < detector.Count(); ++index)
        EXPECT_EQ(detector.Format(index).Name, rowCases[index].Format) << "row " << index + 1;
}

// Pins the exact regex text of a few rows so that a change to a shared piece of expression shows
// up here. Then checks that all 88 patterns differ, because a later row with the same pattern as
// an earlier one could never be returned by a first-match search.
TEST(TDateFormatDetector, PatternsAreThePiecesWrittenOut)
{
    const TDateFormatDetector detector;
    // Row 2 is mm/dd/yyyy. Its first group admits only 10 to 12 or a single digit with an optional
    // leading zero, so "13/02/2024" fails here and falls through to row 4, dd/mm/yyyy.
    EXPECT_EQ(detector.Format(2).Pattern,
              R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)");
    // The month word is any run of characters other than digits, whitespace, hyphen and backslash.
    // The offset has an optional sign, an optional colon and optional minutes, so both "+0800" and
    // "+08:00" fit.
    EXPECT_EQ(detector.Format(0).Pattern,
              R"(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]))"
              R"(:([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?)"
              R"(([0-5]?[0-9])?$)");
    // Row 13, yyyymmdd, takes the century as a separate group that must be 19 or 20, and it
    // requires two-digit month and day with leading zeros.
    EXPECT_EQ(detector.Format(13).Pattern,
              R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)");
    // The weekday is any three word characters and has no capture group, so its text is never
    // checked against day names.
    EXPECT_EQ(detector.Format(54).Pattern,
              R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)");
    // Only the prefix is anchored, so anything after "ISODATE" is accepted (see "ISODate(anything"
    // below).
    EXPECT_EQ(detector.Format(58).Pattern, "^ISODATE");
    // The fraction may be empty, so "0." is Excel Time. "0.75" also matches row 87's pattern, but
    // row 85 comes first and wins.
    EXPECT_EQ(detector.Format(85).Pattern, R"(^0\.(\d*)$)");
    EXPECT_EQ(detector.Format(87).Pattern, R"(^(\d{1,5})\.(\d*)$)");
    // Each unordered pair is compared once: other starts after index.
    for (int index = 0; index < detector.Count(); ++index) {
        for (int other = index + 1; other < detector.Count(); ++other)
            EXPECT_NE(detector.Format(index).Pattern, detector.Format(other).Pattern);
    }
}

// Runs every rowCases text through Detect. SCOPED_TRACE labels a failure with the input text.
TEST(TDateFormatDetector, EachRowIsReachedByItsOwnText)
{
    TDateFormatDetector detector;
    for (const TDetectCase &testCase : rowCases) {
        SCOPED_TRACE(testCase.Value);
        EXPECT_EQ(detector.Detect(testCase.Value), testCase.Format);
    }
}

TEST(TDateFormatDetector, TextIsTrimmedUpperCasedAndUnquotedFirst)
{
    // Covers the empty and blank-only texts, trimming, single and double quotes, text after a
    // closing quote (dropped), an unclosed quote (no match), and lower-case letters that
    // upper-casing turns into the T, Z, ISODATE, day, month and PM forms. "123456" and "240131"
    // are both six digits, but only the second is detected, as yymmdd. "1" and "99999" sit at the
    // ends of the Excel Date range.
    const TDetectCase cases[] = {
        {"", "Cannot Detect"},
        {"   ", "Cannot Detect"},
        {"123456", "Cannot Detect"},
        {"hello", "Cannot Detect"},
        {" 2024-01-31 ", "yyyy-mm-dd"},
        {"'2024-01-31'", "yyyy-mm-dd"},
        {"\"2024-01-31\"", "yyyy-mm-dd"},
        {"\"2024-01-31\" trailing", "yyyy-mm-dd"},
        {"\"2024-01-31", "Cannot Detect"},
        {"2024-01-31t10:20:30", "yyyy-mm-ddThh24:mi:ss"},
        {"2024-01-31t10:20:30.123z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {R"(isodate("2024-01-31"))", "ISODate"},
        {"ISODate(anything", "ISODate"},
        {"wed, 31 jan 2024", "dy, dd mon yyyy"},
        {"10:20:30 pm", "hh24:mi:ss AM"},
        {"1", "Excel Date"},
        {"99999", "Excel Date"},
        {"0.", "Excel Time"},
        {"240131", "yymmdd"},
    };
    TDateFormatDetector detector;
    for (const TDetectCase &testCase : cases) {
        SCOPED_TRACE(testCase.Value);
        EXPECT_EQ(detector.Detect(testCase.Value), testCase.Format);
    }
}
