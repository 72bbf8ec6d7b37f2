/*
 * Checks the MySQL table creator against a live MariaDB server. Each test creates tables from a
 * TTableDesign in a schema of its own, then compares what the server reports: the SHOW CREATE
 * TABLE text, and the design read back through the dictionary. SetUp wires one connection into the
 * executor, the dictionary and the creator, so creating, showing and reading back all go through
 * the same schema.
 */
#include "MysqlTestSupport.h"
#include "TableDesignBuilders.h"
#include "UMysqlDBClassInit.h"
#include "UMysqlDBDictionary.h"
#include "UMysqlTableCreator.h"
#include "UStringUtils.h"
#include "UTableDesign.h"
#include "UUniConnection.h"
#include "UUniQuery.h"
#include "UUniSqlExecutor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A table created by the creator on a schema of the test's own, read back through the
// dictionary and SHOW CREATE TABLE.
class TTableCreatorServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registration happens before the schema's connection is made.
        registerMysqlClasses();
        const std::optional<TTestServer> server = MysqlTestServer();
        // FAIL and GTEST_SKIP only return from SetUp, but gtest then skips the test body, so
        // m_schema is used only once it is set.
        if (!server) {
            if (RunningInCI())
                FAIL() << "MariaDB test server is not running";
            GTEST_SKIP() << "MariaDB test server is not running";
        }
        m_schema = std::make_unique<TTestSchema>(*server);
        // With the connection on the test's schema, unqualified names in the tests' SQL, such as
        // orders, land there.
        Connection().Database = m_schema->Name;
        Executor.SetConnection(&Connection());
        Dictionary.SetConnection(&Connection());
        // The creator sends its statements through the executor, so a statement the server rejects
        // reaches the test as an exception from CreateTableFromDesign.
        Creator.SetSqlExecutor(&Executor);
    }

    TUniConnection &Connection() { return m_schema->Connection; }
    const std::string &Schema() const { return m_schema->Name; }

    std::string ShowCreateTable(const std::string &table)
    {
        TUniQuery query(&Connection());
        query.SQL = "show create table " + QuoteMysqlIdentifier(table);
        query.Open();
        // Column 1 of SHOW CREATE TABLE holds the statement; column 0 holds the table name.
        return std::string(query.Value(1));
    }

    TTableDesign ReadBack(const std::string &table)
    {
        return ReadTableDesign(Dictionary, Schema(), table, Creator);
    }

    TUniSqlExecutor Executor;
    TMysqlDBDictionary Dictionary;
    TMysqlTableCreator Creator;

private:
    std::unique_ptr<TTestSchema> m_schema;
};

// The pointer points into design.Columns and is valid while design lives unchanged; it is nullptr
// when no column has the name.
const TColumnDesign *findColumn(const TTableDesign &design, const std::string &name)
{
    for (const TColumnDesign &column : design.Columns)
        if (column.Name == name)
            return &column;
    return nullptr;
}

} // namespace

TEST_F(TTableCreatorServerTest, CreatedTablesReadBackAsDesigned)
{
    // The default is given as the dictionary returns it, which can differ from what the design
    // asked for.
    struct TExpectedColumn
    {
        std::string Name;
        std::string Default;
        bool NotNull;
    };
    // Each case pairs a design with two checks: substrings of the server's SHOW CREATE TABLE text,
    // and defaults and NOT NULL per column as read back. The design's braces give the schema name
    // (blank here, filled in per run), the table name, the columns, then indexes as name,
    // comma-separated columns and kind. In column(), the fourth argument asks for NOT NULL, the
    // fifth marks a key column and the sixth adds AUTO_INCREMENT.
    struct TCase
    {
        std::string Name;
        TTableDesign Design;
        // Texts SHOW CREATE TABLE must contain.
        std::vector<std::string> Shown;
        std::vector<TExpectedColumn> Columns;
    };
    // The expectations trace conversions. A quote in a default is doubled on the way to the server
    // ('O''Brien') but read back as typed, and NOW() on a date column shows as curdate(). The
    // single-column uk_email makes email NOT NULL, while the two-column uk_name leaves first
    // nullable. A backtick in a name is doubled, so we`ird becomes `we``ird`. Finally, int widens
    // to int(11) and boolean to tinyint(1).
    const std::vector<TCase> cases = {
        {"quotes and backslashes in defaults",
         {"",
          "quoted",
          {column("name", "varchar(50)", "O'Brien"),
           column("path", "varchar(50)", "C:\\temp\\new"), column("na", "varchar(255)", "N/A")},
          {}},
         {"DEFAULT 'O''Brien'", "DEFAULT 'N/A'"},
         {{"name", "O'Brien", false}, {"path", "C:\\temp\\new", false}, {"na", "N/A", false}}},
        {"typed dates stay literals",
         {"",
          "dates",
          {column("day", "date", "2024-01-01"),
           column("moment", "datetime", "2024-01-01 10:30:00"),
           column("stamp", "timestamp", "2024-02-03 04:05:06", true)},
          {}},
         {"`day` date DEFAULT '2024-01-01'", "`moment` datetime DEFAULT '2024-01-01 10:30:00'",
          "`stamp` timestamp NOT NULL DEFAULT '2024-02-03 04:05:06'"},
         {{"day", "2024-01-01", false},
          {"moment", "2024-01-01 10:30:00", false},
          {"stamp", "2024-02-03 04:05:06", true}}},
        {"typed current-time expressions",
         {"",
          "clocks",
          {column("created", "timestamp", "CURRENT_TIMESTAMP", true),
           column("seen", "datetime", "NOW()"), column("today", "date", "NOW()")},
          {}},
         {"`created` timestamp NOT NULL DEFAULT current_timestamp()",
          "`seen` datetime DEFAULT current_timestamp()", "`today` date DEFAULT curdate()"},
         {{"created", "current_timestamp()", true},
          {"seen", "current_timestamp()", false},
          {"today", "curdate()", false}}},
        {"not null from the user, the key and single-column uniques",
         {"",
          "people",
          {column("id", "int", "", false, true, true), column("email", "varchar(99)"),
           column("first", "varchar(20)"), column("last", "varchar(20)"),
           column("note", "varchar(20)", "", true)},
          {{"uk_email", "email", "UNIQUE"}, {"uk_name", "first,last", "UNIQUE"}}},
         {"`id` int(11) NOT NULL AUTO_INCREMENT", "PRIMARY KEY (`id`)",
          "UNIQUE KEY `uk_email` (`email`)", "UNIQUE KEY `uk_name` (`first`,`last`)"},
         {{"id", "", true}, {"email", "", true}, {"first", "", false}, {"note", "", true}}},
        {"two key columns",
         {"",
          "t",
          {column("id", "int", "", false, true), column("code", "varchar(20)", "", false, true)},
          {}},
         {"PRIMARY KEY (`id`,`code`)"},
         {{"id", "", true}, {"code", "", true}}},
        {"bit and boolean defaults",
         {"", "flags", {column("bit1", "bit", "b'1'"), column("yes", "boolean", "true")}, {}},
         {"`bit1` bit(1) DEFAULT b'1'", "`yes` tinyint(1) DEFAULT 1"},
         {}},
        {"names with backticks",
         {"",
          "we`ird",
          {column("a`b", "int", "", false, true), column("c", "int")},
          {{"ix`c", "c", "NON_UNIQUE"}}},
         {"CREATE TABLE `we``ird`", "`a``b` int(11) NOT NULL", "KEY `ix``c` (`c`)"},
         {{"a`b", "", true}}},
        {"four-byte text",
         {"", "emoji", {column("text", "varchar(20)")}, {}},
         {"CHARSET=utf8mb4", "COLLATE=utf8mb4_general_ci"},
         {}},
    };
    for (const TCase &tableCase : cases) {
        // Adds the case name to every failure in this iteration.
        SCOPED_TRACE(tableCase.Name);
        TTableDesign design = tableCase.Design;
        // All cases share this test's schema, which is why their table names differ.
        design.SchemaName = Schema();
        // Validation must pass first, so a failure here points at the design rather than the
        // server.
        ASSERT_FALSE(ValidateTableDesign(design, Creator).has_value());
        ASSERT_TRUE(CreateTableFromDesign(Creator, design)) << Creator.GetSqlText();
        const std::string shown = ShowCreateTable(design.TableName);
        for (const std::string &text : tableCase.Shown)
            EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
        const TTableDesign read = ReadBack(design.TableName);
        // Counts must match before the loop below reads read.Columns at each of the design's
        // positions.
        ASSERT_EQ(read.Columns.size(), design.Columns.size()) << shown;
        for (const TExpectedColumn &expected : tableCase.Columns) {
            const TColumnDesign *found = findColumn(read, expected.Name);
            ASSERT_NE(found, nullptr) << expected.Name;
            EXPECT_EQ(found->DefaultValue, expected.Default) << expected.Name;
            EXPECT_EQ(found->NotNull, expected.NotNull) << expected.Name;
        }
        // Comparing by position relies on the dictionary returning columns in table order.
        for (size_t index = 0; index < design.Columns.size(); ++index)
            EXPECT_EQ(read.Columns[index].PrimaryKey, design.Columns[index].PrimaryKey)
                << design.Columns[index].Name;
    }
}

TEST_F(TTableCreatorServerTest, FourByteCharactersAreStoredWhole)
{
    // The literal holds one four-byte and one three-byte UTF-8 sequence. Getting the same bytes
    // back shows the table's charset stores the four-byte sequence whole.
    const TTableDesign design{Schema(), "notes", {column("body", "varchar(20)")}, {}};
    ASSERT_TRUE(CreateTableFromDesign(Creator, design));
    Connection().ExecSQL("insert into notes values ('\xF0\x9F\x98\x80 \xE4\xB8\xAD')");
    EXPECT_EQ(Connection().QueryValue("select body from notes"), "\xF0\x9F\x98\x80 \xE4\xB8\xAD");
}

TEST_F(TTableCreatorServerTest, ViewTableStructShowsIndexesAndKeysOfAnExistingTable)
{
    // The table is built by plain SQL rather than by the creator, so the read-back is tested on a
    // structure the server made itself.
    Connection().ExecSQL("create table orders (id int auto_increment primary key, "
                         "Customer_ID int not null, total decimal(10,2) default 0.00, "
                         "placed datetime default current_timestamp, "
                         "key ix_customer (Customer_ID, placed), unique key uk_total (total))");
    const TTableDesign read = ReadBack("orders");
    EXPECT_EQ(read.TableName, "orders");
    ASSERT_EQ(read.Columns.size(), 4u);
    EXPECT_EQ(read.Columns[0].Name, "id");
    EXPECT_TRUE(read.Columns[0].PrimaryKey);
    EXPECT_TRUE(read.Columns[0].AutoIncrement);
    EXPECT_EQ(read.Columns[1].Name, "Customer_ID");
    EXPECT_TRUE(read.Columns[1].NotNull);
    EXPECT_EQ(read.Columns[2].DataType, "decimal(10,2)");
    EXPECT_EQ(read.Columns[2].DetectedType, "decimal(10,2)");
    EXPECT_EQ(read.Columns[2].DefaultValue, "0.00");
    EXPECT_EQ(read.Columns[3].DefaultValue, "current_timestamp()");
    // The server keeps unique indexes before the others.
    ASSERT_EQ(read.Indexes.size(), 2u);
    EXPECT_EQ(read.Indexes[0].Name, "uk_total");
    EXPECT_EQ(read.Indexes[0].Kind, "UNIQUE");
    EXPECT_EQ(read.Indexes[1].Name, "ix_customer");
    // Index columns come back comma-separated, in index order.
    EXPECT_EQ(read.Indexes[1].Columns, "Customer_ID,placed");
    EXPECT_EQ(read.Indexes[1].Kind, "NON_UNIQUE");

    // The structure read back creates the same table again under another name.
    TTableDesign copy = read;
    // Only the table name changes. Index names are scoped per table in MySQL, so the copy keeps
    // uk_total and ix_customer without clashing.
    copy.TableName = "orders_copy";
    ASSERT_TRUE(CreateTableFromDesign(Creator, copy)) << Creator.GetSqlText();
    const TTableDesign copied = ReadBack("orders_copy");
    ASSERT_EQ(copied.Columns.size(), 4u);
    for (size_t index = 0; index < copied.Columns.size(); ++index) {
        EXPECT_EQ(copied.Columns[index].Name, read.Columns[index].Name);
        EXPECT_EQ(copied.Columns[index].DataType, read.Columns[index].DataType);
        EXPECT_EQ(copied.Columns[index].DefaultValue, read.Columns[index].DefaultValue);
    }
    ASSERT_EQ(copied.Indexes.size(), 2u);
}

TEST_F(TTableCreatorServerTest, ARejectedStatementRaisesTheServersMessageAndStopsTheRest)
{
    // The table statement runs; the first index names a missing column, the second is fine.
    const TTableDesign design{
        Schema(),
        "partial",
        {column("id", "int")},
        {{"ix_missing", "nothere", "NON_UNIQUE"}, {"ix_id", "id", "NON_UNIQUE"}}};
    // The table statement succeeds before the bad index is reached, so the error comes from the
    // index step, and its message carries the server's text naming the missing column.
    try {
        CreateTableFromDesign(Creator, design);
        ADD_FAILURE() << "no error for an index on a missing column";
    } catch (const Exception &error) {
        EXPECT_NE(error.Message().find("nothere"), std::string::npos) << error.Message();
    }
    // No rows in information_schema.statistics means no index exists on the table: ix_id, though
    // valid, was never created after the first failure.
    EXPECT_EQ(Connection().QueryValue("select count(*) from information_schema.statistics "
                                      "where table_schema = database() and table_name = "
                                      "'partial'"),
              "0");
}
