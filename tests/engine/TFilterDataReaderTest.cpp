/*
 * Checks two filter readers over an in-memory inner reader. The row window maps its rows onto a
 * stretch of the inner rows. The column reader picks inner columns through a list of number
 * strings and defers any bad entry until a read. Each test wraps the inner reader, opens the
 * wrapper and checks counts, positions, values and the description.
 */
#include "EngineTestDoubles.h"
#include "UExceptions.h"
#include "UFilterDataReader.h"

#include <gtest/gtest.h>

TEST(TPartRowDataReader, WindowOfTenRowsStartsAtItsFirstRow)
{
    TMemoryReader inner;
    inner.Rows = NumberedRows(10);
    // With arguments 3 and 4, window row 1 lands on inner row 3, whose first value is "3"; ten
    // inner rows leave room for all 4 window rows.
    TPartRowDataReader window(&inner, 3, 4);
    window.Open();
    window.GotoIndex(1);
    EXPECT_EQ(window.RowCount(), 4);
    EXPECT_EQ(inner.CurrentRow(), 3);
    EXPECT_EQ(window.CurrentRow(), 1);
    EXPECT_EQ(window.Value(0), "3");
}

TEST(TPartRowDataReader, RowCountIsCutToTheRowsLeftNeverNegativeAndUnknownWhenTheSourceIs)
{
    struct Case
    {
        int innerRows;
        bool countable;
        int expected;
    };
    // The window starts at inner row 3, so four inner rows leave rows 3 and 4 (2 rows). Two inner
    // rows leave none and give 0 rather than a negative count, and an uncountable source gives -1.
    for (const Case &c : {Case{4, true, 2}, Case{2, true, 0}, Case{0, false, -1}}) {
        TMemoryReader inner;
        inner.Rows = NumberedRows(c.innerRows);
        inner.Countable = c.countable;
        TPartRowDataReader window(&inner, 3, 4);
        EXPECT_EQ(window.RowCount(), c.expected) << c.innerRows << " rows";
    }
}

TEST(TPartColumnDataReader, MapsColumnsAndLeavesUnmappedOnesEmpty)
{
    TMemoryReader inner;
    inner.Columns = TStringList{"a", "b", "c"};
    inner.Rows = {{"1", "2", "3"}};
    // Each map line names the inner column for its position: "2" reads column c, "-1" leaves the
    // column empty with no name, and "0" reads column a.
    const TStringList map{"2", "-1", "0"};
    TPartColumnDataReaderAdapter adapter;
    TPartColumnDataReader *reader = adapter.Wrap(&inner, &map);
    reader->Open();
    ASSERT_EQ(reader->ColumnCount(), 3);
    EXPECT_EQ(reader->ColumnName(0), "c");
    EXPECT_EQ(reader->ColumnName(1), "");
    EXPECT_EQ(reader->Value(0), "3");
    EXPECT_EQ(reader->Value(1), "");
    EXPECT_EQ(reader->FilteredValue(2), "1");
}

TEST(TPartColumnDataReader, MapLineThatIsNoNumberFailsWhenRead)
{
    TMemoryReader inner;
    inner.Rows = {{"1", "2"}};
    // The column count comes from the map lines alone; the line that is no number throws only once
    // a value is read through it.
    const TStringList map{"x"};
    TPartColumnDataReader reader(&inner, &map);
    reader.Open();
    EXPECT_EQ(reader.ColumnCount(), 1);
    EXPECT_THROW(reader.Value(0), EConvertError);
}

TEST(TPartColumnDataReader, MapLineBeyondTheInnerColumnsFailsWhenRead)
{
    // A session file may carry any number; none may reach the inner reader's row.
    TMemoryReader inner;
    inner.Columns = TStringList{"a", "b"};
    inner.Rows = {{"1", "2"}};
    const TStringList map{"1", "2", "-2"};
    TPartColumnDataReader reader(&inner, &map);
    reader.Open();
    EXPECT_EQ(reader.Value(0), "2");
    for (int column = 1; column < 3; ++column) {
        EXPECT_THROW(reader.Value(column), EInvalidOperation) << column;
        EXPECT_THROW(reader.FilteredValue(column), EInvalidOperation) << column;
        EXPECT_THROW(reader.ColumnName(column), EInvalidOperation) << column;
    }
}

TEST(TFilterDataReader, DescribesItselfAndItsInnerReader)
{
    TMemoryReader inner;
    TPartRowDataReader window(&inner, 1, 5);
    // Each wrapper's description nests the inner reader's description after a CRLF and a space.
    EXPECT_EQ(window.Describe(), "FilterDataReader class TPartRowDataReader\r\n "
                                 "DataReader class TMemoryReader\r\n Desc: From Table: memory");
    EXPECT_EQ(inner.PositionText(), " Row 0");
}
