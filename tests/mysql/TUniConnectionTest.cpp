/*
 * Tests run the MariaDB connection classes against a live server: connecting and failing to
 * connect, text encoding, streaming query results, scripts, a stop-at-first-error executor and
 * information-schema metadata. Each test first obtains the server settings through
 * TARVELOX_REQUIRE_SERVER, and ConfigureTestConnection copies them onto a TUniConnection. Tests
 * that create tables do so through a TTestSchema, whose Connection and Name they use. The
 * streaming tests depend on call order: one connection carries one result at a time, so a result
 * that is still open is finished or stopped before the next statement on that connection runs.
 */
#include "MysqlTestSupport.h"
#include "UUniMetaData.h"
#include "UUniQuery.h"
#include "UUniScript.h"
#include "UUniSqlExecutor.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(TUniConnection, ConnectsAndAnswersAStatement)
{
    // The server value carries the Host, Port, Password and Database that the cases below reuse or
    // replace.
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TUniConnection connection;
    ConfigureTestConnection(connection, server, server.Database);
    connection.Connect();
    EXPECT_TRUE(connection.Connected());
    // QueryValue gives the first value of the result as text, so the sum comes back as the string
    // "2".
    EXPECT_EQ(connection.QueryValue("select 1 + 1"), "2");
    EXPECT_EQ(connection.CurrentDatabase(), server.Database);
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());
}

TEST(TUniConnection, TextArrivesWholeWhateverTheUnicodeSwitch)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TUniConnection connection;
    ConfigureTestConnection(connection, server);
    connection.Connect();
    // char_length counts characters: the four-byte UTF-8 sequence counts as 1 only when the
    // session's character set is utf8mb4, because with a byte-wise set the server would see
    // separate bytes.
    EXPECT_EQ(connection.QueryValue("select @@character_set_client"), "utf8mb4");
    EXPECT_EQ(connection.QueryValue("select char_length('\xF0\x9F\x98\x80')"), "1");
    // The program's text is UTF-8 either way; only utf8mb4 carries every character, so the
    // switch off must not turn an emoji into "?".
    connection.SpecificOptions.SetValues("UseUnicode", "False");
    // Connect is called again after the option changes, and the session it leaves is expected to
    // still use utf8mb4.
    connection.Connect();
    EXPECT_EQ(connection.QueryValue("select @@character_set_client"), "utf8mb4");
    // The four bytes must come back unchanged; a three-byte character set could not hold them.
    EXPECT_EQ(connection.QueryValue("select '\xF0\x9F\x98\x80'"), "\xF0\x9F\x98\x80");
}

TEST(TUniConnection, FailuresCarryTheServersReason)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    // Each case breaks one setting of an otherwise working connection; expectedPart is the text
    // that the error message must contain.
    struct Case
    {
        std::string name;
        std::string host;
        int port;
        std::string password;
        std::string expectedPart;
    };
    // Port 1 on the loopback address has nothing listening, and the reserved .invalid top-level
    // name never resolves, so each case fails in a different stage of connecting.
    const Case cases[] = {
        {"wrong password", server.Host, server.Port, "wrong", "Access denied"},
        {"refused port", "127.0.0.1", 1, server.Password, "Can't connect"},
        {"unknown host", "no-such-host.invalid", server.Port, server.Password,
         "no-such-host.invalid"},
    };
    for (const Case &item : cases) {
        TUniConnection connection;
        ConfigureTestConnection(connection, server);
        connection.Server = item.host;
        connection.Port = item.port;
        connection.Password = item.password;
        // Keeps the unreachable cases from blocking; the check after the attempt allows 20 seconds
        // in all.
        connection.ConnectTimeout = 5;
        const auto start = std::chrono::steady_clock::now();
        try {
            connection.Connect();
            // ADD_FAILURE rather than FAIL, so the loop still tries the remaining cases.
            ADD_FAILURE() << item.name << ": connected";
        } catch (const EUniError &error) {
            EXPECT_NE(error.Message().find(item.expectedPart), std::string::npos)
                << item.name << ": " << error.Message();
        }
        // steady_clock is used so that changes to the wall clock cannot distort the elapsed time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        // A failed Connect must leave the object disconnected, not half open.
        EXPECT_FALSE(connection.Connected());
    }
}

TEST(TUniConnection, UnknownDatabaseFailsWithTheServersMessage)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TUniConnection connection;
    // The third argument names the database to open; this one does not exist, so the server's
    // refusal should quote its name.
    ConfigureTestConnection(connection, server, "tvx_no_such_database");
    try {
        connection.Connect();
        FAIL() << "connected";
    } catch (const EUniError &error) {
        EXPECT_NE(error.Message().find("tvx_no_such_database"), std::string::npos);
    }
}

TEST(TUniQuery, StreamsRowsAsByteViews)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    schema.Connection.ExecSQL("create table t (id int, name varchar(20), note char(5))");
    schema.Connection.ExecSQL("insert into t values (1, 'one', 'ab'), (2, null, ''), "
                              "(3, 'dr\xC3\xA9i', null)");
    TUniQuery query(&schema.Connection);
    query.SQL = "select id, name, note from t order by id";
    query.Open();
    ASSERT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.Field(0).Name, "id");
    EXPECT_EQ(query.Field(0).DataType, TFieldType::ftInteger);
    // varchar(20) maps to ftWideString and char(5) to ftFixedWideChar, each with its declared
    // length as Size.
    EXPECT_EQ(query.Field(1).DataType, TFieldType::ftWideString);
    EXPECT_EQ(query.Field(1).Size, 20u);
    EXPECT_EQ(query.Field(2).DataType, TFieldType::ftFixedWideChar);
    EXPECT_EQ(query.Field(2).Size, 5u);
    std::vector<std::string> seen;
    for (; !query.Eof(); query.Next())
        seen.push_back(std::string(query.Value(0)) + "|" + std::string(query.Value(1)) + "|" +
                       (query.IsNull(1) ? "null" : "set") + "|" + std::string(query.Value(2)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1|one|set|ab", "2||null|", "3|dr\xC3\xA9i|set|"}));
}

TEST(TUniQuery, RecordCountIsAskedBeforeTheRowsStream)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    schema.Connection.ExecSQL("create table t (id int)");
    schema.Connection.ExecSQL("insert into t values (1), (2), (3)");
    TUniQuery query(&schema.Connection);
    // With QueryRecCount set, the count is asked before the rows stream, so RecordCount is already
    // 3 right after Open.
    query.QueryRecCount = true;
    query.SQL = "select * from t";
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    query.SQL = "show tables";
    query.Open();
    // A SHOW statement cannot be counted that way, so RecordCount throws rather than guessing.
    EXPECT_THROW(query.RecordCount(), EUniError);
    query.QueryRecCount = false;
    query.SQL = "select * from t";
    query.Open();
    query.Next();
    // Without the count, RecordCount reports the rows fetched so far: Open fetched row 1 and Next
    // fetched row 2, giving 2.
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST(TUniQuery, ANewStatementFinishesTheStreamingOne)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    schema.Connection.ExecSQL("create table t (id int)");
    schema.Connection.ExecSQL("insert into t values (1), (2), (3)");
    TUniQuery streaming(&schema.Connection);
    streaming.SQL = "select * from t";
    streaming.Open();
    // The second statement needs the connection while rows are still streaming, so the open result
    // is finished first and the query ends up inactive and at Eof.
    EXPECT_EQ(schema.Connection.QueryValue("select count(*) from t"), "3");
    EXPECT_FALSE(streaming.Active());
    EXPECT_TRUE(streaming.Eof());
}

TEST(TUniQuery, ClosingALongResultEarlyStopsTheServerAndKeepsTheSession)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    schema.Connection.ExecSQL("set @mark = 7");
    TUniQuery query(&schema.Connection);
    // Four gigabytes of rows: reading them all only to drop them takes half a minute or more.
    query.SQL = "select seq, repeat('x', 200) from seq_1_to_20000000";
    query.Open();
    std::vector<std::string> seen;
    for (int row = 0; row < 3 && !query.Eof(); ++row, query.Next())
        seen.push_back(std::string(query.Value(0)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
    const auto start = std::chrono::steady_clock::now();
    query.Close();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Finishing in under 5 seconds shows that Close stops the server rather than reading and
    // discarding the remaining rows.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The same session goes on: its variables are still there, statements run.
    EXPECT_EQ(schema.Connection.QueryValue("select @mark"), "7");
    EXPECT_EQ(schema.Connection.QueryValue("select 41 + 1"), "42");
    // A short rest is simply read: nothing to stop, the next statement runs.
    query.SQL = "select seq from seq_1_to_1500";
    query.Open();
    query.Next();
    query.Close();
    EXPECT_EQ(schema.Connection.QueryValue("select count(*) from seq_1_to_10"), "10");
}

TEST(TUniQuery, StatementWithoutResultLeavesTheQueryClosed)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    TUniQuery query(&schema.Connection);
    query.SQL = "create table t (id int)";
    // A statement that returns no result set runs through Execute and leaves the query inactive.
    query.Execute();
    EXPECT_FALSE(query.Active());
    query.SQL = "insert into t values (1), (2)";
    query.Execute();
    // RowsAffected counts the two inserted rows.
    EXPECT_EQ(query.RowsAffected(), 2);
    query.SQL = "select * fromm t";
    try {
        query.Execute();
        FAIL() << "no error";
    } catch (const EUniError &error) {
        EXPECT_NE(error.Message().find("SQL syntax"), std::string::npos) << error.Message();
    }
}

TEST(TUniScript, RunsEveryStatementAndReportsEachFailure)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    TUniScript script(&schema.Connection);
    // Statements 3 and 5 fail: one names a missing table and the other misspells FROM.
    script.SQL = "create table t (id int);\n"
                 "insert into t values (1);\n"
                 "insert into nowhere values (1);\n"
                 "insert into t values (2);\n"
                 "select * fromm t;\n";
    std::vector<int> failedLines;
    // Each failure calls OnError with the failing statement; eaContinue lets the rest of the
    // script run.
    script.OnError = [&](const TScriptStatement &statement, const EUniError &,
                         TErrorAction &action) {
        failedLines.push_back(statement.Line);
        action = TErrorAction::eaContinue;
    };
    // Execute returns false when any statement failed, even though every statement was tried.
    EXPECT_FALSE(script.Execute());
    // Statement.Line is the 1-based line on which the statement starts in the script text.
    EXPECT_EQ(failedLines, (std::vector<int>{3, 5}));
    ASSERT_EQ(script.Errors().size(), 2u);
    // A statement's Text excludes its ending semicolon.
    EXPECT_EQ(script.Errors()[0].Statement.Text, "insert into nowhere values (1)");
    EXPECT_NE(script.Errors()[0].Message.find("nowhere"), std::string::npos);
    // Two rows show that the inserts before and after the failing one both took effect.
    EXPECT_EQ(schema.Connection.QueryValue("select count(*) from t"), "2");
}

TEST(TUniScript, DataSetHoldsTheResultOfTheLastStatement)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    TUniQuery query(&schema.Connection);
    TUniScript script(&schema.Connection);
    script.DataSet = &query;
    // The ';' inside the string literal must not split the statement.
    script.SQL = "set @x = 41; select @x + 1 as answer, 'a;b' as text";
    EXPECT_TRUE(script.Execute());
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.Field(0).Name, "answer");
    EXPECT_EQ(query.Value(0), "42");
    EXPECT_EQ(query.Value(1), "a;b");
}

TEST(TUniScript, StoredProcedureWithDelimiterRuns)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    TUniScript script(&schema.Connection);
    // DELIMITER switches the separator, so the semicolons inside the procedure body stay part of
    // one statement until "//".
    script.SQL = "DELIMITER //\n"
                 "create procedure p() begin select 1; select 2; end//\n"
                 "DELIMITER ;\n"
                 "call p();\n"
                 "create table after_call (id int);";
    // call p() returns two results; the table created after it proves both were consumed before
    // the next statement ran.
    EXPECT_TRUE(script.Execute());
    EXPECT_EQ(schema.Connection.QueryValue("select count(*) from information_schema.tables "
                                           "where table_schema = database() and "
                                           "table_name = 'after_call'"),
              "1");
}

TEST(TUniSqlExecutor, FirstFailingStatementStopsTheScriptWithTheServersMessage)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    TUniSqlExecutor executor;
    executor.SetConnection(&schema.Connection);
    EXPECT_TRUE(executor.Execute("create table t (id int); insert into t values (1)"));
    try {
        // Execute stops at the missing table and throws, so the third insert never runs.
        executor.Execute("insert into t values (2); insert into nowhere values (1); "
                         "insert into t values (3)");
        FAIL() << "no error";
    } catch (const EUniError &error) {
        EXPECT_NE(error.Message().find("nowhere"), std::string::npos) << error.Message();
    }
    // "1,2" shows that the statement before the failure took effect and the one after it did not.
    EXPECT_EQ(schema.Connection.QueryValue("select group_concat(id order by id) from t"), "1,2");
}

TEST(TUniMetaData, AnswersTablesColumnsAndIndexesFromTheInformationSchema)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TTestSchema schema(server);
    // The table has a primary key and two unique keys, one of them over two columns; the view
    // checks the TABLE_TYPE filter.
    schema.Connection.ExecSQL("create table items (id int primary key, code varchar(10) not "
                              "null, a int, b int, unique key uk_code (code), "
                              "unique key uk_ab (a, b))");
    schema.Connection.ExecSQL("create view items_view as select id from items");

    TUniMetaData metaData(&schema.Connection);
    metaData.MetaDataKind = "Tables";
    metaData.Restrictions.SetValues("TABLE_TYPE", "TABLE");
    metaData.Open();
    std::vector<std::string> tables;
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        tables.push_back(std::string(query.ValueByName("TABLE_NAME")));
    // The view items_view is left out by the TABLE_TYPE restriction.
    EXPECT_EQ(tables, std::vector<std::string>{"items"});

    metaData.MetaDataKind = "Indexes";
    // Clear removes the TABLE_TYPE restriction before the index restrictions are set.
    metaData.Restrictions.Clear();
    metaData.Restrictions.SetValues("TABLE_SCHEMA", schema.Name);
    metaData.Restrictions.SetValues("TABLE_NAME", "items");
    metaData.Open();
    std::vector<std::string> indexes;
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        indexes.push_back(std::string(query.ValueByName("INDEX_NAME")) + "=" +
                          std::string(query.ValueByName("UNIQUE")));
    // Indexes come in name order, and UNIQUE reads "1" for the primary key too.
    EXPECT_EQ(indexes, (std::vector<std::string>{"PRIMARY=1", "uk_ab=1", "uk_code=1"}));

    // The restrictions from the index listing still apply, so only items' index columns are
    // listed.
    metaData.MetaDataKind = "IndexColumns";
    metaData.Open();
    std::vector<std::string> columns;
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        columns.push_back(std::string(query.ValueByName("INDEX_NAME")) + "." +
                          std::string(query.ValueByName("COLUMN_NAME")));
    // Columns come grouped by index name and, within uk_ab, in key order a then b.
    EXPECT_EQ(columns,
              (std::vector<std::string>{"PRIMARY.id", "uk_ab.a", "uk_ab.b", "uk_code.code"}));

    metaData.MetaDataKind = "Nonsense";
    EXPECT_THROW(metaData.Open(), EUniError);
}
