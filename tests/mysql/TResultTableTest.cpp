/*
 * Tests how the columns of a query result are matched to one writable table, and how row edits
 * become SQL statements. FindResultTable takes the fields of an opened query and gives a
 * TResultTable. Its KeyFields hold the result positions of the key columns, or stay empty beside a
 * ReadOnlyReason. BuildRowUpdate, BuildRowInsert and BuildRowDelete turn a TRowChange into
 * statement text. ApplyRowChanges runs a list of changes on the server and writes the stored
 * values back into inserted rows. Every test except the statement test starts from a fresh
 * TTestSchema filled by createTables.
 */
#include "MysqlTestSupport.h"
#include "UMysqlDBHelper.h"
#include "UResultTable.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

namespace {

// Opens the statement and returns only its field descriptions; no row is read.
std::vector<TUniField> fieldsOf(TUniConnection &connection, const std::string &sql)
{
    TUniQuery query(&connection);
    query.Unidirectional = false;
    query.SQL = sql;
    query.Open();
    return query.Fields();
}

// Returns the first row as optional strings, with SQL NULL as nullopt; an empty result gives an
// empty row because the loop checks Eof before the first field.
TRowValues rowOf(TUniConnection &connection, const std::string &sql)
{
    TUniQuery query(&connection);
    query.Unidirectional = false;
    query.SQL = sql;
    query.Open();
    TRowValues row;
    for (int field = 0; !query.Eof() && field < query.FieldCount(); ++field)
        row.push_back(query.IsNull(field) ? std::nullopt
                                          : std::optional<std::string>(query.Value(field)));
    return row;
}

// items has an auto-increment key and a datetime default; codes has a unique key on a not-null
// column; loose has the same key on a nullable column; plain has no key. The inserted price fills
// all 30 digits of decimal(30,10), and big is the largest unsigned bigint, so the read-back checks
// show no rounding.
void createTables(TUniConnection &connection)
{
    for (const char *sql : {
             "create table items (id int primary key auto_increment, name varchar(40), "
             "price decimal(30,10), big bigint unsigned, data varbinary(16), "
             "made datetime default '2024-01-01 00:00:00')",
             "create table codes (code char(3) not null, label varchar(20), unique key (code))",
             "create table loose (code char(3), label varchar(20), unique key (code))",
             "create table plain (a int, b int)",
             "insert into items (name, price, big, data) values ('first', "
             "12345678901234567890.0123456789, 18446744073709551615, x'00ff10')",
             "insert into codes values ('abc', 'one')",
         })
        connection.ExecSQL(sql);
}

} // namespace

TEST(TResultTable, OnlyPlainColumnsOfOneKeyedTableAreWritable)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    createTables(schema.Connection);
    const TMysqlDBHelper helper;
    // Key lists result positions, not table positions: in "select name, id from items i" the id is
    // the second column, so {1}. The unique key of loose is over a nullable column and is not
    // accepted.
    const struct
    {
        const char *Sql;
        std::vector<int> Key; // empty: read-only
        const char *Reason;   // a part of the read-only notice
    } cases[] = {
        {"select * from items", {0}, ""},
        {"select name, id from items i", {1}, ""},
        {"select label, code from codes", {1}, ""},
        {"select name from items", {}, "lacks the columns of a primary or unique key"},
        {"select code, label from loose", {}, "lacks the columns"},
        {"select * from plain", {}, "has no primary key or unique key"},
        {"select id, name, price * 2 from items", {}, "\"price * 2\" is computed"},
        {"select i.id, c.code from items i join codes c", {}, "more than one table"},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.Sql);
        const TResultTable table =
            FindResultTable(schema.Connection, helper, fieldsOf(schema.Connection, item.Sql));
        EXPECT_EQ(table.KeyFields, item.Key);
        EXPECT_EQ(table.Writable(), !item.Key.empty());
        // Writable cases carry an empty Reason, which find locates at position 0, so only
        // read-only cases really test the notice text.
        EXPECT_NE(table.ReadOnlyReason.find(item.Reason), std::string::npos)
            << table.ReadOnlyReason;
        if (table.Writable()) {
            EXPECT_NE(table.Table, "");
        }
    }
}

// Needs no server: the fields and the table are filled by hand, and the helper only quotes.
TEST(TResultTable, StatementsNameTheRowByItsKeyAndQuoteEveryValue)
{
    const TMysqlDBHelper helper;
    std::vector<TUniField> fields(3);
    fields[0].OriginalName = "id";
    fields[0].DataType = TFieldType::ftInteger;
    // The backquote in this name must come out doubled inside the quoted identifier.
    fields[1].OriginalName = "na`me";
    fields[1].DataType = TFieldType::ftWideString;
    fields[2].OriginalName = "data";
    fields[2].DataType = TFieldType::ftVarBytes;
    TResultTable table;
    table.Schema = "shop";
    table.Table = "items";
    table.KeyFields = {0};
    TRowChange change;
    change.Original = {"7", "old", std::nullopt};
    change.Values = {"7", "O'Brien \\ x", std::string("\0\xff", 2)};
    // Only changed columns go into the set list; the where clause names the row by the original
    // key value, which is unchanged here.
    change.Changed = {false, true, true};
    EXPECT_EQ(BuildRowUpdate(helper, table, fields, change),
              "update `shop`.`items` set `na``me` = 'O\\'Brien \\\\ x', `data` = X'00FF' "
              "where `id` = '7'");
    // The insert lists only the changed column, so the server fills id and data itself.
    change.Changed = {false, true, false};
    EXPECT_EQ(BuildRowInsert(helper, table, fields, change),
              "insert into `shop`.`items` (`na``me`) values ('O\\'Brien \\\\ x')");
    EXPECT_EQ(BuildRowDelete(helper, table, fields, change.Original),
              "delete from `shop`.`items` where `id` = '7'");
    // With the key value null the row can not be named, so building the delete throws.
    change.Original[0].reset();
    EXPECT_THROW(BuildRowDelete(helper, table, fields, change.Original), Exception);
}

// Checks that quoting holds against a real server: the backslash, quote and non-ASCII name and the
// binary data come back byte for byte.
TEST(TResultTable, ChangesAreWrittenInOneTransactionAndReadBackAsStored)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    createTables(schema.Connection);
    const TMysqlDBHelper helper;
    const std::vector<TUniField> fields =
        fieldsOf(schema.Connection, "select id, name, price, big, data, made from items");
    const TResultTable table = FindResultTable(schema.Connection, helper, fields);
    ASSERT_TRUE(table.Writable()) << table.ReadOnlyReason;
    std::vector<TRowChange> changes(2);
    // select * returns the columns in the same order as fields, so Values[1] is name and Values[4]
    // is data.
    changes[0].Original = rowOf(schema.Connection, "select * from items where id = 1");
    changes[0].Values = changes[0].Original;
    changes[0].Values[1] = "O'Brien \\ ✓";
    changes[0].Values[4] = std::string("\x01\x00\x02", 3);
    changes[0].Changed = {false, true, false, false, true, false};
    changes[1].Kind = TRowChange::TKind::Insert;
    // The insert leaves id and data null and unchanged, so the server generates the key and the
    // default fills made.
    changes[1].Values = {std::nullopt,           "new",        "0.5",
                         "18446744073709551614", std::nullopt, std::nullopt};
    changes[1].Changed = {false, true, true, true, false, false};
    ApplyRowChanges(schema.Connection, helper, table, fields, changes);
    EXPECT_EQ(rowOf(schema.Connection, "select name, hex(data), price, big from items where id=1"),
              (TRowValues{"O'Brien \\ ✓", "010002", "12345678901234567890.0123456789",
                          "18446744073709551615"}));
    // The new row as stored: its generated key, the server's scale and the column default.
    EXPECT_EQ(changes[1].Values, (TRowValues{"2", "new", "0.5000000000", "18446744073709551614",
                                             std::nullopt, "2024-01-01 00:00:00"}));
}

// Checks that ApplyRowChanges fails as a whole when one change breaks the unique key of codes.
TEST(TResultTable, AFailingChangeRollsBackTheOthers)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    createTables(schema.Connection);
    schema.Connection.ExecSQL("insert into codes values ('xyz', 'two')");
    const TMysqlDBHelper helper;
    const std::vector<TUniField> fields = fieldsOf(schema.Connection, "select * from codes");
    const TResultTable table = FindResultTable(schema.Connection, helper, fields);
    ASSERT_TRUE(table.Writable());
    std::vector<TRowChange> changes(2);
    changes[0].Original = {"abc", "one"};
    changes[0].Values = {"abc", "changed"};
    changes[0].Changed = {false, true};
    changes[1].Original = {"xyz", "two"};
    // Moving xyz to the key abc breaks the unique key, so the second change fails after the first
    // has run.
    changes[1].Values = {"abc", "two"}; // the key another row has
    changes[1].Changed = {true, false};
    try {
        ApplyRowChanges(schema.Connection, helper, table, fields, changes);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_NE(error.Message().find("Duplicate entry"), std::string::npos) << error.Message();
    }
    // The label is still "one", so the first change, which set "changed", was undone with the
    // second.
    EXPECT_EQ(schema.Connection.QueryValue("select label from codes where code = 'abc'"), "one");

    // A row another client deleted meanwhile is reported, not counted as written.
    changes.resize(1);
    schema.Connection.ExecSQL("delete from codes where code = 'abc'");
    try {
        // The abc row is gone, so its update matches no row, and that is reported as an error
        // naming the key and the table.
        ApplyRowChanges(schema.Connection, helper, table, fields, changes);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "The row where `code` = 'abc' is no longer in `" + schema.Name +
                                       "`.`codes`; no change was saved.");
    }
}
