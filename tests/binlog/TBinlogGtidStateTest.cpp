#include "TestSupport.h"
#include "UBinlogGtid.h"

#include <gtest/gtest.h>

TEST(TBinlogGtidState, ReadsAndWritesTheServersListByDomain)
{
    const TBinlogGtidState state = TBinlogGtidState::Parse(" 2-5-7, 0-1701-42 ");
    EXPECT_EQ(state.Text(), "0-1701-42,2-5-7");
    EXPECT_TRUE(TBinlogGtidState::Parse("").IsEmpty());

    TBinlogGtidState moved = state;
    moved.Record({2, 9, 8});
    moved.Record({1, 3, 1});
    EXPECT_EQ(moved.Text(), "0-1701-42,1-3-1,2-9-8");
}

TEST(TBinlogGtidState, RefusesWhatIsNoGtidPosition)
{
    for (const char *text : {"0-1", "0-1-x", "a-b-c", "0-1-2-3", "0-1-2,0-1-3", "-1-2-3",
                             "0-1-2;1-1-1", "0-1-99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TBinlogGtidState::Parse(text), EConvertError);
    }
}
