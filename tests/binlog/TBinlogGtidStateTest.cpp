/*
 * Tests, without a server, how GTID states are parsed, printed and updated, which malformed lists
 * are refused, and how binlog positions are ordered by log file number and then offset.
 */
#include "TestSupport.h"
#include "UBinlogEvent.h"
#include "UBinlogGtid.h"

#include <gtest/gtest.h>

TEST(TBinlogGtidState, ReadsAndWritesTheServersListByDomain)
{
    const TBinlogGtidState state = TBinlogGtidState::Parse(" 2-5-7, 0-1701-42 ");
    // Surrounding spaces are dropped and domains are printed in ascending order: domain 0 comes
    // before domain 2.
    EXPECT_EQ(state.Text(), "0-1701-42,2-5-7");
    EXPECT_TRUE(TBinlogGtidState::Parse("").IsEmpty());

    TBinlogGtidState moved = state;
    // Recording 2-9-8 replaces domain 2's entry 2-5-7. Recording 1-3-1 adds domain 1, which then
    // prints between 0 and 2.
    moved.Record({2, 9, 8});
    moved.Record({1, 3, 1});
    EXPECT_EQ(moved.Text(), "0-1701-42,1-3-1,2-9-8");
}

TEST(TBinlogGtidState, RefusesWhatIsNoGtidPosition)
{
    // Covers, in order: too few parts, a non-numeric sequence, non-numeric parts, too many parts,
    // a repeated domain, a leading minus, a wrong separator and a sequence too large for its type.
    for (const char *text : {"0-1", "0-1-x", "a-b-c", "0-1-2-3", "0-1-2,0-1-3", "-1-2-3",
                             "0-1-2;1-1-1", "0-1-99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TBinlogGtidState::Parse(text), EConvertError);
    }
}

TEST(CompareBinlogPositions, OrdersByTheFilesNumberThenTheOffset)
{
    struct TCase
    {
        TBinlogPosition A;
        TBinlogPosition B;
        int Order;
    };
    // The file suffix is compared as a number, not as text. So "000010" equals "10", and "999999"
    // sorts before "1000000" even though it is the longer string.
    const TCase cases[] = {
        {{"binlog.000003", 400}, {"binlog.000003", 400}, 0},
        {{"binlog.000003", 399}, {"binlog.000003", 400}, -1},
        {{"binlog.000009", 9000}, {"binlog.000010", 4}, -1},
        // Past 999999 the server writes one digit more.
        {{"binlog.999999", 4}, {"binlog.1000000", 4}, -1},
        {{"binlog.000010", 4}, {"binlog.10", 4}, 0},
        {{"binlog.000011", 4}, {"binlog.000002", 99999}, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.A.Text() + " against " + c.B.Text());
        EXPECT_EQ(CompareBinlogPositions(c.A, c.B), c.Order);
        // Swapping the arguments must flip the sign, which checks that the ordering is
        // antisymmetric.
        EXPECT_EQ(CompareBinlogPositions(c.B, c.A), -c.Order);
    }
}
