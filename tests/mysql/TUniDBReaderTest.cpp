/*
 * Tests TUniDBReader, which reads a table or query of a MariaDB schema and hands out each value of
 * the current row as text. The fixture connects the reader to the schema connection, collects the
 * errors it reports through OnUnhandledError, and opens tables through one helper. The tests cover
 * the text of every column type, NULL and zero dates, counting and forward-only movement, scripts
 * whose last statement supplies the rows, preview limits, descriptions and names of bad-row files,
 * time zones, cut fractions and partial zero dates, and bounds on memory and allocations while
 * reading. Within a test, calls follow the reader's order: set the source, Open, walk with
 * HasData, Value and Next, then Close.
 */
#include "AllocationCounter.h"
#include "LogCapture.h"
#include "MysqlSchemaFixture.h"
#include "TestSupport.h"
#include "UFileUtils.h"
#include "UUniDBReader.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// When SchemaReady is false, SetUp returns before the reader is connected or given an error
// handler.
class TUniDBReaderTest : public TMysqlSchemaTest
{
protected:
    void SetUp() override
    {
        TMysqlSchemaTest::SetUp();
        if (!SchemaReady())
            return;
        Reader.SetConnection(&Connection());
        // Errors that the reader reports without throwing land in Unhandled, so the tests can
        // count them.
        Reader.OnUnhandledError = [this](const std::string &message) {
            Unhandled.push_back(message);
        };
    }

    // SourceKind "Table" with the schema and table name; Statement is the SQL that is actually
    // run.
    void OpenTable(const std::string &table, const std::string &statement)
    {
        Reader.SourceKind = "Table";
        Reader.SchemaName = Schema();
        Reader.TableName = table;
        Reader.Statement = statement;
        Reader.Open();
    }

    // Each Value is copied into a std::string, because the view points into the reader's buffers,
    // which later values reuse.
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> values;
        for (int index = 0; index < Reader.ColumnCount(); ++index)
            values.push_back(std::string(Reader.Value(index)));
        return values;
    }

    TUniDBReader Reader;
    std::vector<std::string> Unhandled;
};

// Resident memory of this process in KiB.
long residentKiB()
{
    // Reads the VmRSS line of the Linux status file; std::stol skips the spaces after the prefix
    // and stops at " kB". If the file or line is missing, the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    // rfind with position 0 can only match at the start, so it works as a prefix test.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

TEST_F(TUniDBReaderTest, EveryColumnTypeBecomesItsText)
{
    Exec("create table alltypes (id int primary key, ti tinyint, si smallint unsigned, "
         "mi mediumint, bi bigint, fl float, db double, dc decimal(10,3), bt bit(1), "
         "b8 bit(8), dt date, dtm datetime, dtm3 datetime(3), ts timestamp(6) null, tm time, "
         "yr year, ch char(10), chu char(4), vc varchar(20), tx text, js json, "
         "en enum('a','b'), st set('x','y'), bn binary(4), vb varbinary(10), bl blob, "
         "dw decimal(30,10), ub bigint unsigned, b64 bit(64), tm3 time(3), ip6 inet6, "
         "uid uuid, ip4 inet4, chl char(6) character set latin1)");
    // 9007199254740993 is one more than 2^53, so passing it through a double would change its last
    // digit; the wide decimal and the unsigned maximum test the same for all their digits.
    Exec("insert into alltypes values (1, -5, 65535, -8388608, 9007199254740993, 1.5, -2.25, "
         "12.5, b'1', b'00001010', '2024-02-29', '2024-02-29 13:14:15', "
         "'2024-02-29 13:14:15.123', '2024-02-29 13:14:15.5', '12:34:56', 2024, 'ab', "
         "'\xC3\xA9', 'h\xC3\xA9llo', 'long text', '{\"k\": [1, 2]}', 'b', 'x,y', 0x0AFF, "
         "0x0AFF, 'abc', -12345678901234567890.1234567890, 18446744073709551615, "
         "b'1000000000000000000000000000000000000000000000000000000000000001', "
         "'12:34:56.789', '::1', '123e4567-e89b-12d3-a456-426655440000', '1.2.3.4', 'x')");
    // Row 2 holds a datetime(3) with a zero fraction and empty CHAR, VARBINARY and TEXT values.
    Exec("insert into alltypes (id, dtm3, ch, vb, tx) values (2, '2024-01-01 00:00:00.000', "
         "'', '', '')");
    // Row 3 leaves every column but id NULL.
    Exec("insert into alltypes (id) values (3)");
    // An empty sql_mode lets the server accept the zero dates in row 4.
    Exec("set session sql_mode = ''");
    Exec("insert into alltypes (id, dt, dtm, ts) values (4, '0000-00-00', "
         "'0000-00-00 00:00:00', '0000-00-00 00:00:00')");
    OpenTable("alltypes", "select * from alltypes order by id");
    ASSERT_EQ(Reader.ColumnCount(), 34);
    // The four rows are counted when the reader opens, before any of them is read.
    EXPECT_EQ(Reader.RowCount(), 4);

    const std::vector<std::string> first = RowTexts();
    // Worked cases: b'1' in bit(1) reads "True"; binary(4) pads 0x0AFF with zero bytes to
    // "0AFF0000"; the blob 'abc' becomes "616263"; a DATE gains "T00:00:00"; and a timestamp
    // fraction of .5 is written to milliseconds as ".500".
    const std::vector<std::string> expected = {"1",
                                               "-5",
                                               "65535",
                                               "-8388608",
                                               "9007199254740993",
                                               "1.5",
                                               "-2.25",
                                               "12.500",
                                               "True",
                                               // Bits and blobs are bytes: their digits.
                                               "0A",
                                               "2024-02-29T00:00:00",
                                               "2024-02-29T13:14:15",
                                               "2024-02-29T13:14:15.123",
                                               "2024-02-29T13:14:15.500",
                                               "12:34:56",
                                               "2024",
                                               // CHAR as the server gives it, unpadded.
                                               "ab",
                                               "\xC3\xA9",
                                               "h\xC3\xA9llo",
                                               "long text",
                                               "{\"k\": [1, 2]}",
                                               "b",
                                               "x,y",
                                               "0AFF0000",
                                               "0AFF",
                                               "616263",
                                               // Every digit of wide numbers.
                                               "-12345678901234567890.1234567890",
                                               "18446744073709551615",
                                               "8000000000000001",
                                               // TIME with its fraction; INET6, UUID and
                                               // INET4, which the client sees as CHAR,
                                               // unpadded too.
                                               "12:34:56.789",
                                               "::1",
                                               "123e4567-e89b-12d3-a456-426655440000",
                                               "1.2.3.4",
                                               "x"};
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(first[index], expected[index]) << Reader.ColumnName(static_cast<int>(index));

    Reader.Next();
    // Column 12 is dtm3; column 16 is ch, 24 is vb and 19 is tx.
    EXPECT_EQ(Reader.Value(12), "2024-01-01T00:00:00") << "a zero fraction is left out";
    EXPECT_EQ(Reader.Value(16), "") << "an empty CHAR is empty like any empty text";
    EXPECT_EQ(Reader.Value(24), "");
    EXPECT_EQ(Reader.Value(19), "");

    Reader.Next();
    // NULL reads as empty text in every column, just as the empty values of row 2 do.
    for (int index = 1; index < Reader.ColumnCount(); ++index)
        EXPECT_EQ(Reader.Value(index), "") << "NULL in " << Reader.ColumnName(index);

    Reader.Next();
    // Columns 10, 11 and 13 are dt, dtm and ts; each holds a zero date.
    EXPECT_EQ(Reader.Value(10), "") << "zero date";
    EXPECT_EQ(Reader.Value(11), "") << "zero date-time";
    EXPECT_EQ(Reader.Value(13), "") << "zero timestamp";
    Reader.Next();
    EXPECT_FALSE(Reader.HasData());
    Reader.Close();
    // Close resets both counts to 0.
    EXPECT_EQ(Reader.RowCount(), 0);
    EXPECT_EQ(Reader.ColumnCount(), 0);
}

TEST_F(TUniDBReaderTest, OpenStreamsCountsAndWalksTheRows)
{
    Exec("create table t (id int, name varchar(10))");
    Exec("insert into t values (1, 'a'), (2, 'b'), (3, 'c')");
    OpenTable("t", "select * from `t`");
    // RecNo starts at 1 once the first row is current; table reads stream forward only and count
    // the rows before streaming.
    EXPECT_EQ(Reader.RecNo, 1);
    EXPECT_EQ(Reader.RowCount(), 3);
    EXPECT_EQ(Reader.FieldNames, (TStringList{"id", "name"}));
    EXPECT_TRUE(Reader.DataSet()->Unidirectional);
    EXPECT_TRUE(Reader.DataSet()->QueryRecCount);
    std::vector<std::string> names;
    // The cursor is already at row 1, so this call leaves it where it is.
    Reader.GotoIndex(1);
    while (Reader.HasData()) {
        names.push_back(std::string(Reader.FilteredValue(1)));
        Reader.Next();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    // After the last row, the position is one past it, 4 for three rows, and PositionText shows it
    // with a leading space.
    EXPECT_EQ(Reader.CurrentRow(), 4);
    EXPECT_EQ(Reader.PositionText(), " Row 4");
}

TEST_F(TUniDBReaderTest, GotoIndexMovesForwardOnlyAndChecksTheQuery)
{
    Exec("create table t (id int)");
    Exec("insert into t values (1), (2), (3), (4)");
    // Before Open there is no query to move, and the reader says so instead of doing nothing.
    EXPECT_THROW_MESSAGE(Reader.GotoIndex(1), "Query is not active");
    OpenTable("t", "select * from t order by id");
    Reader.GotoIndex(3);
    EXPECT_EQ(Reader.Value(0), "3");
    // Moving to an earlier row leaves the cursor where it is.
    Reader.GotoIndex(2);
    EXPECT_EQ(Reader.Value(0), "3") << "the cursor never moves back";
    // Row 5 lies past the four rows, so the reader ends, and any move after that throws "Query is
    // end".
    Reader.GotoIndex(5);
    EXPECT_FALSE(Reader.HasData());
    EXPECT_THROW_MESSAGE(Reader.GotoIndex(1), "Query is end");
}

TEST_F(TUniDBReaderTest, ScriptWithTwoSelectsIsCountedByTheCountStatement)
{
    Reader.SourceKind = "Query";
    Reader.Statement = "select 1 as a; select 2 as a";
    Reader.Open();
    // -1 is the row count when the count statement cannot be built around the text.
    EXPECT_EQ(Reader.RowCount(), -1) << "the count statement cannot wrap a script";
    ASSERT_TRUE(Reader.HasData());
    EXPECT_EQ(Reader.Value(0), "2") << "the last statement's result is read";
    EXPECT_TRUE(Unhandled.empty());
}

TEST_F(TUniDBReaderTest, QueryScriptCanPrepareItsSelect)
{
    Exec("create table t (id int)");
    Exec("insert into t values (1), (2), (3)");
    Reader.SourceKind = "Query";
    Reader.Statement = "set @limit = 2; select id from t where id <= @limit";
    Reader.Open();
    // The count takes the select after the set, and @limit = 2 leaves two rows.
    EXPECT_EQ(Reader.RowCount(), 2) << "the query counts its own statement after the set";
    EXPECT_EQ(Reader.Value(0), "1");
}

// A script may carry on past a failing statement, but the rows must come from its last one:
// a failed or row-less last statement fails the open instead of reading nothing.
TEST_F(TUniDBReaderTest, OpenFailsWhenTheLastStatementGivesNoRows)
{
    // Reported is how many errors the reader should report through OnUnhandledError before Open
    // throws.
    struct TCase
    {
        const char *Statement;
        const char *Error;
        size_t Reported;
    };
    // A failing last statement is reported once and still fails the open; a statement that gives
    // no rows reports nothing and fails with its own message.
    const TCase cases[] = {
        {"select * from nowhere", "nowhere' doesn't exist", 1},
        {"select 1; select * from nowhere", "nowhere' doesn't exist", 1},
        {"set @a = 1", "The statement returns no rows to read: set @a = 1", 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Statement);
        Unhandled.clear();
        Reader.SourceKind = "Query";
        Reader.Statement = c.Statement;
        try {
            Reader.Open();
            ADD_FAILURE() << "opened";
        } catch (const Exception &error) {
            EXPECT_NE(error.Message().find(c.Error), std::string::npos) << error.Message();
        }
        EXPECT_EQ(Unhandled.size(), c.Reported);
        // Close between cases so the next Open starts from a closed reader.
        Reader.Close();
    }
    // Earlier failures are reported and passed over when the last statement gives rows.
    Unhandled.clear();
    // SourceKind is still "Query" from the loop; the first failure is reported, and the rows come
    // from the second statement.
    Reader.Statement = "select * from nowhere; select 7 as n";
    Reader.Open();
    EXPECT_EQ(Unhandled.size(), 1u);
    EXPECT_EQ(Reader.Value(0), "7");
}

TEST_F(TUniDBReaderTest, OpenFirstLimitsTableStatementsOnly)
{
    Exec("create table t (id int)");
    Exec("insert into t select seq from seq_1_to_30");
    Reader.SourceKind = "Table";
    Reader.TableName = "t";
    Reader.Statement = "select * from t";
    // OpenFirst rewrites Statement for a Table source by adding the limit, so only 10 of the 30
    // rows are counted.
    Reader.OpenFirst(10);
    EXPECT_EQ(Reader.Statement, "select * from t limit 10");
    EXPECT_EQ(Reader.RowCount(), 10);
    Reader.Close();

    Reader.SourceKind = "Query";
    Reader.Statement = "select * from t";
    Reader.OpenFirst(10);
    // A Query source keeps its statement as written, so all 30 rows count.
    EXPECT_EQ(Reader.Statement, "select * from t");
    EXPECT_EQ(Reader.RowCount(), 30);
    Reader.Close();

    Reader.SourceKind = "Table";
    Reader.Statement = "select * from nowhere";
    // The failing preview throws instead of reporting, so nothing reaches Unhandled.
    EXPECT_THROW(Reader.OpenFirst(10), EUniError) << "a failing preview is no empty table";
    EXPECT_TRUE(Unhandled.empty());
}

TEST_F(TUniDBReaderTest, DeclareOpensScrollableAndPivotWithoutRecordCount)
{
    Reader.SourceKind = "Query";
    // The word "declare" makes the data set scrollable even inside a string literal, so the reader
    // matches it anywhere in the statement.
    Reader.Statement = "select 'declare x' as a";
    Reader.Open();
    EXPECT_FALSE(Reader.DataSet()->Unidirectional);
    EXPECT_TRUE(Reader.DataSet()->QueryRecCount);
    EXPECT_EQ(Reader.RowCount(), 1);
    // "pivot" turns the count statement off, yet RowCount still gives 1.
    Reader.Statement = "select 'a pivot' as a";
    Reader.Open();
    EXPECT_FALSE(Reader.DataSet()->QueryRecCount);
    EXPECT_EQ(Reader.RowCount(), 1);
}

TEST_F(TUniDBReaderTest, DescriptionAndBadFileName)
{
    Reader.SourceKind = "Table";
    Reader.SchemaName = "shop";
    Reader.TableName = "Orders";
    EXPECT_EQ(Reader.Description(), "From Table: shop.Orders");
    // The file goes under the documents folder in Tarvelox, named from the lower-cased table name
    // plus "_bad.csv"; asking for the name creates the folder.
    EXPECT_EQ(Reader.BadFileName(), GetDocumentsFolder() + "/Tarvelox/orders_bad.csv");
    EXPECT_TRUE(FolderExists(GetDocumentsFolder() + "/Tarvelox"));
    Reader.SchemaName.clear();
    EXPECT_EQ(Reader.Description(), "From Table: Orders");
    // Describe adds the class line and a CRLF in front of Description.
    EXPECT_EQ(Reader.Describe(), "DataReader class TUniDBReader\r\n Desc: From Table: Orders");

    Reader.SourceKind = "Query";
    Reader.TableName.clear();
    // With no table name, the file name is only "_bad.csv".
    EXPECT_EQ(Reader.BadFileName(), GetDocumentsFolder() + "/Tarvelox/_bad.csv");
    // A name is never a path: the file stays in the folder.
    Reader.TableName = "../../../../tmp/X";
    // Each '/' becomes '_' and letters are lower-cased, so the name stays a single file inside the
    // folder; the dots are kept.
    EXPECT_EQ(Reader.BadFileName(), GetDocumentsFolder() + "/Tarvelox/.._.._.._.._tmp_x_bad.csv");
    // 8 + 247 + 1 characters make exactly 256, the longest statement shown whole.
    const std::string exact = "select '" + std::string(247, 'x') + "'";
    ASSERT_EQ(exact.size(), 256u);
    Reader.Statement = exact;
    EXPECT_EQ(Reader.Description(), "From Query: " + exact);
    // At 304 characters, the statement is shortened to its first 40 and last 20 characters around
    // "   ......   ".
    const std::string longer = "select '" + std::string(290, 'y') + "' as z";
    ASSERT_EQ(longer.size(), 304u);
    Reader.Statement = longer;
    EXPECT_EQ(Reader.Description(), "From Query: " + longer.substr(0, 40) + "   ......   " +
                                        longer.substr(longer.size() - 20));
}

TEST_F(TUniDBReaderTest, LargeReadStreamsWithFlatMemory)
{
    // Setting TARVELOX_BENCH raises the run from 200,000 to 1,000,000 rows.
    const bool full = std::getenv("TARVELOX_BENCH") != nullptr;
    const int rows = full ? 1000000 : 200000;
    Exec("create table big (id int primary key, name varchar(40), amount decimal(12,2), "
         "created datetime, flag char(3))");
    Exec("insert into big select seq, concat('name number ', seq), seq / 7, "
         "'2024-01-02 03:04:05' + interval seq second, 'ab' from seq_1_to_" +
         std::to_string(rows));
    OpenTable("big", "select * from big");
    ASSERT_EQ(Reader.RowCount(), rows);
    long before = residentKiB();
    long peak = before;
    size_t bytes = 0;
    int read = 0;
    const auto start = std::chrono::steady_clock::now();
    while (Reader.HasData()) {
        for (int index = 0; index < Reader.ColumnCount(); ++index)
            bytes += Reader.Value(index).size();
        Reader.Next();
        // Memory is sampled every 10,000 rows; the sample at 10,000 becomes the baseline, so
        // buffers that grow once early on are not counted as growth.
        if (++read % 10000 == 0) {
            peak = std::max(peak, residentKiB());
            if (read == 10000)
                before = peak;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(read, rows);
    std::printf("%d rows, %zu bytes of text in %.2f s; resident memory %ld KiB after 10,000 "
                "rows, peak %ld KiB\n",
                rows, bytes, seconds, before, peak);
    // 8 * 1024 KiB is 8 MiB of growth allowed across the whole read, whatever the row count.
    EXPECT_LT(peak - before, 8 * 1024) << "memory grows with the row count";
}

// Bytes of blobs, bits and varbinaries become hexadecimal digits in the reader's own buffers:
// once they have grown, reading allocates nothing per value.
TEST_F(TUniDBReaderTest, HexadecimalTextOfBinaryColumnsAllocatesNothingPerValue)
{
    Exec("create table bytes (id int primary key, bl blob, bt bit(64), vb varbinary(16), "
         "dw decimal(30,10))");
    // Blob lengths vary with seq % 50, so the hex buffers must grow during the first rows before
    // they settle.
    Exec("insert into bytes select seq, repeat(char(seq % 256, 0), seq % 50), seq, "
         "unhex(hex(seq)), seq / 7 from seq_1_to_3000");
    OpenTable("bytes", "select * from bytes order by id");
    size_t digits = 0;
    const auto readRows = [&](int count) {
        for (int row = 0; row < count && Reader.HasData(); ++row) {
            for (int index = 0; index < Reader.ColumnCount(); ++index)
                digits += Reader.Value(index).size();
            Reader.Next();
        }
    };
    // The first 100 rows warm the buffers; the remaining 2,900 must then read without a single
    // allocation.
    readRows(100);
    EXPECT_EQ(AllocationsOf([&] { readRows(2900); }), 0);
    EXPECT_FALSE(Reader.HasData());
    // More than 20 hex digits per row on average shows that real bytes were converted and counted.
    EXPECT_GT(digits, 3000u * 20);
}

namespace {

struct TZoneReadCase
{
    // The session's zone before the reader opens, as the server's or the user's would be.
    const char *SessionZone;
    // The connection's SourceTimeZone.
    const char *SourceZone;
};

} // namespace

// TIMESTAMP values are the instants they hold whatever the session's zone; DATETIME and DATE
// values are as written, or, with a source zone, the instants MariaDB itself reads in them
// (UNIX_TIMESTAMP under that zone), around the changes of daylight saving time too.
TEST_F(TUniDBReaderTest, TimestampsAreInstantsAndDateTimesFollowTheSourceZone)
{
    // Named zones such as Europe/Berlin only work when the server's time zone tables are filled.
    ASSERT_NE(Connection().QueryValue("select count(*) from mysql.time_zone_name"), "0")
        << "the server's time zone tables are not loaded";
    Exec("create table zoned (id int primary key, ts timestamp(3) null, dtm datetime(3), "
         "dt date)");
    // The rows are written under +00:00, so each TIMESTAMP stores the instant that its text names
    // in UTC.
    Exec("set time_zone = '+00:00'");
    // The March and October texts fall on 2024's European daylight-saving changes: 02:30 on 31
    // March is skipped there and 02:30 on 27 October occurs twice.
    const char *wallClocks[] = {"2024-01-01 12:00:00.000", "2024-07-01 12:00:00.250",
                                "2024-03-31 01:30:00.000", "2024-03-31 02:30:00.000",
                                "2024-03-31 03:30:00.000", "2024-10-27 02:30:00.000",
                                "2024-10-27 03:30:00.000", "2024-12-31 23:30:00.000"};
    int id = 0;
    for (const char *wallClock : wallClocks) {
        const std::string value = std::string("'") + wallClock + "'";
        Exec("insert into zoned values (" + std::to_string(++id) + ", " + value + ", " + value +
             ", " + value + ")");
    }
    // As the reader writes them: a zero fraction is left out.
    const auto isoText = [](std::string text) {
        text[10] = 'T';
        if (text.ends_with(".000"))
            text.resize(text.size() - 4);
        return text;
    };
    const TZoneReadCase cases[] = {
        {"+02:00", ""},
        {"-07:00", ""},
        {"SYSTEM", ""},
        {"Europe/Berlin", ""},
        {"+02:00", "Europe/Berlin"},
        {"America/New_York", "Europe/Berlin"},
        {"SYSTEM", "-07:00"},
        {"+00:00", "America/Los_Angeles"},
    };
    for (const TZoneReadCase &testCase : cases) {
        SCOPED_TRACE(std::string("session ") + testCase.SessionZone + ", source zone " +
                     testCase.SourceZone);
        // Reconnecting gives each case a fresh session, so the previous case's time_zone cannot
        // carry over.
        Connection().Disconnect();
        Connection().Connect();
        Exec(std::string("set time_zone = '") + testCase.SessionZone + "'");
        Connection().SourceTimeZone = testCase.SourceZone;
        OpenTable("zoned", "select * from zoned order by id");
        for (int row = 1; row <= id; ++row) {
            ASSERT_TRUE(Reader.HasData());
            const std::string written = wallClocks[row - 1];
            // The TIMESTAMP always reads as its written text: the reader gives the UTC instant,
            // whatever zone the session has.
            EXPECT_EQ(Reader.Value(1), isoText(written)) << "timestamp of row " << row;
            // With no source zone, DATETIME reads as written and DATE as midnight of its day.
            if (*testCase.SourceZone == '\0') {
                EXPECT_EQ(Reader.Value(2), isoText(written)) << "row " << row;
                EXPECT_EQ(Reader.Value(3), written.substr(0, 10) + "T00:00:00") << "row " << row;
            }
            Reader.Next();
        }
        Reader.Close();
        if (*testCase.SourceZone == '\0')
            continue;
        // What the server reads in the same texts under the source zone, told in UTC.
        TUniConnection oracle;
        oracle.Server = Connection().Server;
        oracle.Port = Connection().Port;
        oracle.Username = Connection().Username;
        oracle.Password = Connection().Password;
        oracle.Database = Connection().Database;
        oracle.Connect();
        oracle.ExecSQL(std::string("set time_zone = '") + testCase.SourceZone + "'");
        std::vector<std::string> instants;
        for (int row = 1; row <= id; ++row) {
            const std::string where = " from zoned where id = " + std::to_string(row);
            // unix_timestamp reads the stored wall clock in the source zone, including how the
            // server resolves skipped and repeated hours.
            const std::string dateTime = oracle.QueryValue("select unix_timestamp(dtm)" + where);
            const std::string date = oracle.QueryValue("select unix_timestamp(dt)" + where);
            instants.push_back(dateTime);
            instants.push_back(date);
        }
        // Under +00:00, from_unixtime writes the instants in UTC, the form the reader must match.
        oracle.ExecSQL("set time_zone = '+00:00'");
        OpenTable("zoned", "select * from zoned order by id");
        for (int row = 1; row <= id; ++row) {
            const std::string &dateTime = instants[2 * (row - 1)];
            const std::string &date = instants[2 * (row - 1) + 1];
            EXPECT_EQ(Reader.Value(2),
                      isoText(oracle
                                  .QueryValue("select date_format(from_unixtime(" + dateTime +
                                              "), '%Y-%m-%d %H:%i:%s.%f')")
                                  .substr(0, 23)))
                << "date-time of row " << row;
            EXPECT_EQ(Reader.Value(3),
                      isoText(oracle.QueryValue("select date_format(from_unixtime(" + date +
                                                "), '%Y-%m-%d %H:%i:%s')")))
                << "date of row " << row;
            Reader.Next();
        }
        Reader.Close();
    }
}

// A date with only its month or day 0 is a value of the source: it stays as the server's text,
// and every such column says so once in the log; the zero date is left out as before.
TEST_F(TUniDBReaderTest, PartialZeroDatesStayTextAndAreCountedPerColumn)
{
    Exec("set session sql_mode = ''");
    Exec("create table zeros (id int primary key, dt date, dtm datetime)");
    // dt has two partial zero dates and dtm has one; row 3 holds the full zero date in both.
    Exec("insert into zeros values (1, '2024-00-10', '2024-01-00 10:20:30'), "
         "(2, '2024-05-00', '2024-02-03 04:05:06'), (3, '0000-00-00', '0000-00-00 00:00:00')");
    TLogCapture log("cmdline");
    OpenTable("zeros", "select * from zeros order by id");
    // A kept value stays the server's text, with a space before the time instead of 'T'.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"1", "2024-00-10", "2024-01-00 10:20:30"}));
    Reader.Next();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"2", "2024-05-00", "2024-02-03T04:05:06"}));
    Reader.Next();
    // The full zero date still reads as empty and is not counted as partial.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"3", "", ""}));
    Reader.Close();
    // The count appears once per column, in a single message that carries the number of values.
    EXPECT_EQ(log.Count("Column dt: 2 dates with a month or day of 0 were kept as the source's "
                        "text"),
              1);
    EXPECT_EQ(log.Count("Column dtm: 1 dates with a month or day of 0"), 1);
}

// A fraction finer than the texts' milliseconds is cut, and every such column says so once
// in the log, counting its values.
TEST_F(TUniDBReaderTest, FractionsFinerThanAMillisecondAreCutAndCountedPerColumn)
{
    Exec("create table fine (id int primary key, d6 datetime(6), t6 timestamp(6) null, "
         "d3 datetime(3))");
    // Fractions .999500 and .000001 lose digits when cut; .123000 and .100000 lose only zeros, so
    // they are not counted.
    Exec("insert into fine values (1, '2024-01-01 00:00:00.999500', '2024-01-01 00:00:00.000001', "
         "'2024-01-01 00:00:00.999'), (2, '2024-01-01 00:00:00.999500', "
         "'2024-01-01 00:00:00.123000', '2024-01-01 00:00:00.000'), "
         "(3, '2024-01-01 00:00:00.100000', NULL, NULL)");
    TLogCapture log("cmdline");
    OpenTable("fine", "select * from fine order by id");
    // Cutting truncates: .999500 becomes .999, not 1.000, and a fraction cut to .000 keeps it,
    // while a stored zero fraction is dropped.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"1", "2024-01-01T00:00:00.999",
                                                    "2024-01-01T00:00:00.000",
                                                    "2024-01-01T00:00:00.999"}));
    Reader.Next();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"2", "2024-01-01T00:00:00.999",
                                                    "2024-01-01T00:00:00.123",
                                                    "2024-01-01T00:00:00"}));
    Reader.Next();
    EXPECT_EQ(Reader.Value(1), "2024-01-01T00:00:00.100");
    Reader.Close();
    EXPECT_EQ(log.Count("Column d6: 2 dates with a fraction of a second finer than a millisecond "
                        "were cut to milliseconds"),
              1);
    EXPECT_EQ(log.Count("Column t6: 1 dates with a fraction"), 1);
    // datetime(3) never needs cutting, so d3 logs nothing.
    EXPECT_EQ(log.Count("Column d3:"), 0);
}

// Date texts are written straight into a text the reader keeps per column: reading them
// allocates nothing, with a source zone too, and a date that repeats the row before's reads
// as a new one would (here: the server's own conversion of the same values to UTC).
TEST_F(TUniDBReaderTest, DateTextsAllocateNothingPerValueWithOrWithoutAZone)
{
    ASSERT_NE(Connection().QueryValue("select count(*) from mysql.time_zone_name"), "0")
        << "the server's time zone tables are not loaded";
    Exec("create table dates (id int primary key, dtm datetime(6), dt date)");
    // dtm moves one hour every 3 rows and dt one day every 7, so neighbouring rows repeat values.
    Exec("insert into dates select seq, '2024-05-30 22:00:00.5' + interval (seq div 3) hour, "
         "'2024-05-20' + interval (seq div 7) day from seq_1_to_600");
    for (const std::string zone : {"", "Europe/Berlin", "-07:00"}) {
        SCOPED_TRACE("source zone " + zone);
        // Without a source zone the values are read as UTC, so the server converts from +00:00.
        const std::string from = zone.empty() ? "+00:00" : zone;
        std::vector<std::string> expected;
        {
            TUniQuery query(&Connection());
            query.SQL = "select date_format(convert_tz(dtm, '" + from +
                        "', '+00:00'), '%Y-%m-%dT%H:%i:%s.%f'), date_format(convert_tz("
                        "timestamp(dt), '" +
                        from + "', '+00:00'), '%Y-%m-%dT%H:%i:%s') from dates order by id";
            query.Open();
            for (; !query.Eof(); query.Next()) {
                // Only milliseconds are kept, as the reader writes them.
                expected.push_back(std::string(query.Value(0).substr(0, 23)));
                expected.push_back(std::string(query.Value(1)));
            }
        }
        ASSERT_EQ(expected.size(), 1200u);
        Connection().SourceTimeZone = zone;
        OpenTable("dates", "select dtm, dt from dates order by id");
        size_t position = 0;
        int mismatches = 0;
        std::string firstMismatch;
        const auto readRows = [&](int count) {
            for (int row = 0; row < count && Reader.HasData(); ++row) {
                for (int index = 0; index < 2; ++index, ++position) {
                    const std::string_view text = Reader.Value(index);
                    // Only the first mismatch is kept as text, so the matching reads allocate
                    // nothing in the measured run.
                    if (text != expected[position] && mismatches++ == 0)
                        firstMismatch = std::string(text) + " in place of " + expected[position];
                }
                Reader.Next();
            }
        };
        // 100 warm-up rows, then the other 500 must read without allocating, with or without a
        // zone.
        readRows(100);
        EXPECT_EQ(AllocationsOf([&] { readRows(500); }), 0);
        EXPECT_FALSE(Reader.HasData());
        Reader.Close();
        EXPECT_EQ(position, expected.size());
        EXPECT_EQ(mismatches, 0) << firstMismatch;
    }
}
