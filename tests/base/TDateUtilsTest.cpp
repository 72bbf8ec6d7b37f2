/*
 * Tests the day-count date type and its conversion to and from Unix milliseconds as BSON dates use
 * them. Day 0 is 1899-12-30, and the fraction of a value is the time of day. The checks cover
 * known days, round trips of date parts across day zero and out to the year limits, rejection of
 * invalid parts, and EConvertError for values too large or not finite.
 */
#include "UDateUtils.h"
#include "UExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(TDateTime, KnownDaysAndTheirBsonMilliseconds)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // 1970-01-01 is day 25569, so Unix millisecond 0 falls exactly there.
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(DateTimeToUnixMilliseconds(EncodeDate(1970, 1, 1)), 0);
    const TDateTime moment = EncodeDateTime({2021, 2, 24, 14, 31, 31, 123});
    EXPECT_EQ(DateTimeToUnixMilliseconds(moment), 1614177091123);
    EXPECT_EQ(UnixMillisecondsToDateTime(1614177091123), moment);
}

TEST(TDateTime, PartsRoundTripAcrossDayZero)
{
    const TDateParts cases[] = {
        {1899, 12, 29, 6, 0, 0, 0},   {1899, 12, 30, 12, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0},
        {9999, 12, 31, 23, 59, 59, 999}, {2000, 2, 29, 0, 0, 0, 1}, {1600, 3, 1, 13, 14, 15, 16}};
    for (const TDateParts &parts : cases) {
        const TDateTime value = EncodeDateTime(parts);
        const TDateParts back = DecodeDateTime(value);
        EXPECT_EQ(back.Year, parts.Year);
        EXPECT_EQ(back.Month, parts.Month);
        EXPECT_EQ(back.Day, parts.Day);
        EXPECT_EQ(back.Hour, parts.Hour);
        EXPECT_EQ(back.Minute, parts.Minute);
        EXPECT_EQ(back.Second, parts.Second);
        EXPECT_EQ(back.Millisecond, parts.Millisecond);
        EXPECT_EQ(UnixMillisecondsToDateTime(DateTimeToUnixMilliseconds(value)), value);
    }
    // Before day 0 the whole part counts back, but the time is taken from the fraction's size. So
    // 1899-12-29 06:00 is day -1 with a quarter day of time, which gives -1.25.
    EXPECT_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
}

TEST(TDateTime, InvalidPartsAreRejected)
{
    EXPECT_FALSE(TryEncodeDate(2021, 2, 29));
    EXPECT_FALSE(TryEncodeDate(2021, 13, 1));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0));
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
}

TEST(TDateTime, DaysBeyondAMillisecondCountHaveNoParts)
{
    // A BSON date near its 64-bit limits, NaN and infinity would overflow the millisecond count.
    const TDateTime cases[] = {1.1e11, -1.1e11, 1e300, std::nan(""), INFINITY, -INFINITY};
    for (const TDateTime value : cases) {
        EXPECT_THROW(DecodeDateTime(value), EConvertError) << value;
        EXPECT_THROW(DateTimeToUnixMilliseconds(value), EConvertError) << value;
        EXPECT_THROW(FormatDateTimeIso(value), EConvertError) << value;
    }
    // The far but representable end still decodes.
    EXPECT_GT(DecodeDateTime(EncodeDate(1970, 1, 1) + 9.9e10).Year, 270000000);
}

TEST(TDateTime, BsonMillisecondsAtTheLimitsConvert)
{
    // INT64_MAX milliseconds span about 1.07e11 days. The tolerances absorb the rounding of the
    // double.
    const double days = 9223372036854775807.0 / MillisecondsPerDay;
    EXPECT_NEAR(UnixMillisecondsToDateTime(INT64_MAX), UnixDateDelta + days, 1.0);
    // Before day 0 the fraction counts forward within the day: up to two days from the plain sum.
    EXPECT_NEAR(UnixMillisecondsToDateTime(INT64_MIN), UnixDateDelta - days, 2.0);
    EXPECT_EQ(DateTimeToUnixMilliseconds(UnixMillisecondsToDateTime(-1)), -1);
}
