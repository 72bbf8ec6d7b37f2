/*
 * Checks the text form of TReplicationCheckpoint. A checkpoint whose table and column names hold
 * commas, quotes and spaces must come back from ToLines then FromLines unchanged. FromLines must
 * refuse lines in which one key's value is spoiled, with a message naming that key.
 */
#include "TestSupport.h"
#include "UReplicatedTable.h"

#include <gtest/gtest.h>

TEST(TReplicationCheckpoint, ReadsBackWhatItWrites)
{
    TReplicationCheckpoint checkpoint;
    checkpoint.Position = {"binlog.000012", 98765};
    checkpoint.Gtids = "0-1701-42,1-5-7";
    checkpoint.ServerId = 1701;
    checkpoint.DecimalAs = TDecimalAs::Decimal128;
    checkpoint.BinaryAs = TBinaryAs::Hex;
    TReplicatedTable table;
    table.Schema = "shop";
    table.Table = "order lines";
    table.Collection = "lines";
    // Names with commas, quotes and a space check that ToLines writes them so FromLines splits
    // them back the same.
    table.Columns = {"order_id", "line", "note, with comma", "say \"hi\""};
    table.Fields = {"_id.order", "_id.line", "note", "address.city"};
    table.FieldTypes = {"ftInteger", "ftInteger", "ftString", "ftString"};
    table.Declaration = {"order_id=int(11)", "line=smallint(6)", "note, with comma=varchar(10)",
                         "say \"hi\"=enum('a','b,c')", "price=decimal(10,2)"};
    // Two tables that differ only in their collection check that each table's lines are kept
    // apart.
    checkpoint.Tables = {table, table};
    checkpoint.Tables[1].Collection = "other";

    const TReplicationCheckpoint read = TReplicationCheckpoint::FromLines(checkpoint.ToLines());
    EXPECT_EQ(read.Position, checkpoint.Position);
    EXPECT_EQ(read.Gtids, checkpoint.Gtids);
    EXPECT_EQ(read.ServerId, 1701u);
    EXPECT_EQ(read.DecimalAs, TDecimalAs::Decimal128);
    EXPECT_EQ(read.BinaryAs, TBinaryAs::Hex);
    ASSERT_EQ(read.Tables.size(), 2u);
    EXPECT_EQ(read.Tables[0], checkpoint.Tables[0]);
    EXPECT_EQ(read.Tables[1], checkpoint.Tables[1]);
    // The fields under _id. belong to columns 0 and 1.
    EXPECT_EQ(read.Tables[0].IdColumns(), (std::vector<int>{0, 1}));
    const TTableStruct tableStruct = read.Tables[0].Struct();
    EXPECT_EQ(tableStruct.GetFieldTypeNames().Text(),
              "order_id=ftInteger\r\nline=ftInteger\r\nnote, with comma=ftString\r\n"
              "say \"hi\"=ftString\r\n");
}

TEST(TReplicationCheckpoint, RefusesLinesThatAreNoCheckpointNamingTheKey)
{
    const TStringList good = [] {
        TReplicationCheckpoint checkpoint;
        checkpoint.Position = {"binlog.000001", 4};
        return checkpoint.ToLines();
    }();
    struct TCase
    {
        std::string Key;
        std::string Value;
        std::string Message;
    };
    const TCase cases[] = {
        {"File", "", "The replication checkpoint names no binary log file"},
        {"Offset", "x", "The replication checkpoint's Offset is no number: x"},
        {"ServerId", "-1", "The replication checkpoint's ServerId is no number: -1"},
        {"DecimalAs", "float",
         "The replication checkpoint's DecimalAs or BinaryAs is none of their kinds: float, "
         "auto"},
        {"Tables", "1", "The replication checkpoint has no Table1.Schema"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Key);
        TStringList lines = good;
        // IndexOfName finds the line of that key, and only it is replaced, so each message has to
        // come from that one key.
        lines[lines.IndexOfName(c.Key)] = c.Key + "=" + c.Value;
        EXPECT_THROW_MESSAGE(TReplicationCheckpoint::FromLines(lines), c.Message);
    }
}
