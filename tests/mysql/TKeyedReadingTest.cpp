// A table with a primary key, or a unique key of non-null columns, is read in key order range
// by range; what the ranges give together must be every row once, in the order the server
// sorts the key by.
#include "AllocationCounter.h"
#include "LogCapture.h"
#include "MysqlSchemaFixture.h"
#include "TestSupport.h"
#include "UDBLogon.h"
#include "UDBHelper.h"
#include "UDBObjectFactory.h"
#include "UEmbeddedRows.h"
#include "UExceptions.h"
#include "USourceAccessPoints.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUniConnection.h"
#include "UUniDBReader.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class TKeyedReadingTest : public TMysqlSchemaTest
{
protected:
    void SetUp() override
    {
        TMysqlSchemaTest::SetUp();
        if (!SchemaReady())
            return;
        Factory = std::make_unique<TDBObjectFactory>("Mysql");
        Factory->GetLogon().LogonFromParams(TStringList{
            "mysql_username=" + Server().User, "mysql_password=" + Server().Password,
            "mysql_server=" + Server().Host, "mysql_port=" + std::to_string(Server().Port),
            "mysql_database=" + Schema(), "mysql_unicode=True"});
        TSourceAccessPoints::SourceObjectFactory = Factory.get();
    }

    void TearDown() override
    {
        TSourceAccessPoints::SourceObjectFactory = nullptr;
        Factory.reset();
    }

    // Every row the table's reader hands out, its values joined by "|", with the range size.
    std::vector<std::string> ReadAll(TTableSourceOptions &options, int rangeRows)
    {
        options.KeyRangeRows = rangeRows;
        options.PrepareConvert();
        TDataReader &reader = *options.DataReader();
        reader.Open();
        std::vector<std::string> rows;
        while (reader.HasData()) {
            std::string row;
            for (int column = 0; column < reader.ColumnCount(); ++column)
                row += (column ? "|" : "") + std::string(reader.Value(column));
            rows.push_back(row);
            reader.Next();
        }
        reader.Close();
        return rows;
    }

    std::vector<std::string> ReadTable(const std::string &table, int rangeRows)
    {
        TTableSourceOptions options;
        options.SetTableName(table);
        return ReadAll(options, rangeRows);
    }

    // The server's own answer, each row's values joined by "|", as the reader writes them.
    std::vector<std::string> Query(const std::string &sql)
    {
        TUniDBReader reader;
        reader.SetConnection(&Connection());
        reader.SourceKind = "Query";
        reader.Statement = sql;
        reader.Open();
        std::vector<std::string> rows;
        while (reader.HasData()) {
            std::string row;
            for (int column = 0; column < reader.ColumnCount(); ++column)
                row += (column ? "|" : "") + std::string(reader.Value(column));
            rows.push_back(row);
            reader.Next();
        }
        reader.Close();
        return rows;
    }

    std::unique_ptr<TDBObjectFactory> Factory;
};

} // namespace

TEST_F(TKeyedReadingTest, ACompositeKeyWithTextCollationIsReadInKeyOrderRangeByRange)
{
    // Under a case-insensitive collation 'a' and 'A' are one name: n tells the rows apart, and
    // a range that ends on ('a', 1) must go on with ('A', 2), neither repeating nor losing it.
    Exec("create table k (name varchar(10) collate utf8mb4_general_ci not null, n int not null, "
         "v varchar(10), primary key (name, n))");
    Exec("insert into k values ('b', 1, 'r1'), ('A', 2, 'r2'), ('a', 1, 'r3'), ('B', 2, 'r4'), "
         "('a', 3, 'r5'), ('É', 2, 'r6'), ('e', 1, 'r7'), ('ab', 1, 'r8'), ('a ', 4, 'r9')");
    const std::vector<std::string> expected = Query("select name, n, v from k order by name, n");
    ASSERT_EQ(expected.size(), 9u);
    for (int rangeRows : {1, 2, 4, 9, 10, 10000}) {
        SCOPED_TRACE("range of " + std::to_string(rangeRows) + " rows");
        TTableSourceOptions options;
        options.SetTableName("k");
        EXPECT_EQ(ReadAll(options, rangeRows), expected);
        EXPECT_EQ(options.Reader().KeyColumns, (TStringList{"name", "n"}));
        EXPECT_FALSE(options.Reader().RowOrderIsServers());
        EXPECT_EQ(options.Reader().RecordCount, 0) << "closed";
    }
}

TEST_F(TKeyedReadingTest, KeysOfEveryComparableTypeGoOnExactlyWhereTheLastRangeEnded)
{
    struct TCase
    {
        const char *Type;
        const char *Values;
    };
    // One row per range: each next range starts from the literal of the last row's key.
    const TCase cases[] = {
        {"datetime(6)", "('2024-01-01 10:00:00.000001'), ('2024-01-01 10:00:00'), "
                        "('1000-01-01 00:00:00'), ('9999-12-31 23:59:59.999999')"},
        {"timestamp(3)", "('2024-01-01 10:00:00.001'), ('2024-01-01 10:00:00'), "
                         "('1999-12-31 23:59:59.999')"},
        {"date", "('2024-01-01'), ('1000-01-01'), ('2024-01-02')"},
        {"time(2)", "('-838:59:59'), ('00:00:00.01'), ('12:00:00'), ('838:59:59')"},
        {"decimal(30,10)", "(12345678901234567890.0000000001), (12345678901234567890), "
                           "(-0.0000000001), (0)"},
        {"bigint unsigned", "(18446744073709551615), (18446744073709551614), (0)"},
        {"varbinary(8)", "(X'00'), (X'0000'), (X'27'), (X'5C'), (X'FF'), (X'61'), (X'41')"},
        {"binary(3)", "(X'000000'), (X'000001'), (X'270000'), (X'5C5C00')"},
        {"varchar(12) collate utf8mb4_bin", "('it''s'), ('back\\\\slash'), ('A'), ('a'), "
                                            "('\\0nul'), ('日本'), ('z')"},
        {"char(5) collate latin1_swedish_ci", "('x'), ('X '), ('ÿ'), ('å'), ('aa')"},
    };
    int tableNumber = 0;
    for (const TCase &keyCase : cases) {
        SCOPED_TRACE(keyCase.Type);
        const std::string table = "key" + std::to_string(++tableNumber);
        Exec("create table " + table + " (k " + keyCase.Type +
             " not null primary key, seen int auto_increment unique)");
        Exec(std::string("insert ignore into ") + table + " (k) values " + keyCase.Values);
        const std::vector<std::string> expected =
            Query("select k, seen from " + table + " order by k");
        EXPECT_EQ(ReadTable(table, 1), expected);
        EXPECT_EQ(ReadTable(table, 2), expected);
    }
}

TEST_F(TKeyedReadingTest, KeyColumnsLeftOutOfTheSelectionAreReadButNotHandedOut)
{
    Exec("create table people (id int primary key, name varchar(10), city varchar(10))");
    Exec("insert into people select seq, concat('n', seq), 'here' from seq_1_to_7");
    const std::string fileName = MakeTempFolder("keyed") + "/session.uld";
    WriteFile(fileName, "[Convert]\nColumns=3|2\nSelectedColumnNames=city|name\n"
                        "SourceTable=people\nKeyRangeRows=3\nSourceSchema=" +
                            Schema() + "\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(options.KeyRangeRows, 3);
    const std::vector<std::string> rows = ReadAll(options, options.KeyRangeRows);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.front(), "here|n1");
    EXPECT_EQ(rows.back(), "here|n7");
    EXPECT_EQ(options.Reader().KeySelect,
              "select `city`,`name`,`id` from `" + Schema() + "`.`people`");
}

TEST_F(TKeyedReadingTest, TablesWithoutAFitKeyKeepTheServersOrder)
{
    struct TCase
    {
        const char *Table;
        const char *Definition;
        const char *Key;
    };
    const TCase cases[] = {
        {"none", "(a int, b int)", ""},
        {"nullable_unique", "(a int, b int, unique (a))", ""},
        {"float_key", "(a double primary key, b int)", ""},
        {"enum_key", "(a enum('x', 'y') primary key)", ""},
        {"prefix_key", "(a text, b int, unique (a(10)))", ""},
        {"unique_not_null", "(a int, b int not null, c int not null, unique (c, b))", "c,b"},
        {"primary_first", "(a int not null unique, b int primary key)", "b"},
        {"second_unique_fits", "(a int, b int not null, unique ka (a), unique kb (b))", "b"},
        {"prefix_then_whole",
         "(a varchar(20) not null, b int not null, unique ka (a(5)), unique kb (a, b))", "a,b"},
    };
    for (const TCase &tableCase : cases) {
        SCOPED_TRACE(tableCase.Table);
        Exec(std::string("create table ") + tableCase.Table + " " + tableCase.Definition);
        TTableSourceOptions options;
        options.SetTableName(tableCase.Table);
        options.PrepareConvert();
        EXPECT_EQ(options.Reader().KeyColumns.CommaText(), tableCase.Key);
        EXPECT_EQ(options.Reader().RowOrderIsServers(), std::string(tableCase.Key).empty());
        EXPECT_EQ(options.Catalogue().ReadingKey().CommaText(), tableCase.Key);
    }
}

// A range costs its statement and its result's description; the rows of a range cost what
// rows cost without a key: nothing on the heap. The result holds one range at most.
TEST_F(TKeyedReadingTest, ReadingByKeyRangesCostsNothingPerRowWithinARange)
{
    Exec("create table wide (id int primary key, name varchar(40), amount decimal(12,2))");
    Exec("insert into wide select seq, concat('name number ', seq), seq / 7 "
         "from seq_1_to_60000");
    TTableSourceOptions options;
    options.SetTableName("wide");
    options.KeyRangeRows = 1000;
    options.PrepareConvert();
    TDataReader &reader = *options.DataReader();
    reader.Open();
    EXPECT_EQ(reader.RowCount(), 60000);
    size_t bytes = 0;
    int read = 0;
    const auto readRows = [&](int count) {
        for (int row = 0; row < count && reader.HasData(); ++row, ++read) {
            for (int index = 0; index < reader.ColumnCount(); ++index)
                bytes += reader.Value(index).size();
            reader.Next();
        }
    };
    readRows(1000);
    const long allocations = AllocationsOf([&] { readRows(58000); });
    std::printf("%ld allocations for 58 ranges of 1000 rows\n", allocations);
    EXPECT_LT(allocations, 58 * 100) << "allocations per row";
    readRows(2000);
    EXPECT_EQ(read, 60000);
    EXPECT_FALSE(reader.HasData());
    reader.Close();
}

TEST_F(TKeyedReadingTest, ThePartsOfASplitReadTogetherAreEveryRowOnceInKeyOrder)
{
    struct TCase
    {
        const char *Columns;
        const char *Rows;
        // Every row has its own value of the first key column.
        bool Unique = true;
    };
    // Integers and dates are divided by their span (or, asked to, by their values, as the
    // others always are), the others by sampled key values; a first
    // key column with few values (skewed, or shared by a composite key) leaves parts empty but
    // none may lose or repeat a row, and a row on a bound belongs to one part only.
    const TCase cases[] = {
        {"k int not null primary key", "select seq from seq_1_to_50"},
        {"k bigint unsigned not null primary key",
         "select 18446744073709551615 - seq from seq_0_to_9 union select seq from seq_0_to_4"},
        {"k int not null primary key", "select seq * seq * seq from seq_1_to_30"},
        {"k datetime(3) not null primary key",
         "select '2024-01-01' + interval seq * seq minute from seq_1_to_40"},
        {"k date not null primary key", "select '2024-01-01' + interval seq day from seq_1_to_9"},
        {"g varchar(5) collate utf8mb4_general_ci not null, n int not null, primary key (g, n)",
         "select elt(1 + seq % 4, 'b', 'A', 'a', 'É'), seq from seq_1_to_33", false},
        {"g int not null, n int not null, primary key (g, n)", "select 7, seq from seq_1_to_12",
         false},
        {"k varchar(12) collate utf8mb4_bin not null primary key",
         "select concat(char(64 + seq % 26), seq) from seq_1_to_45"},
        {"k decimal(12,3) not null primary key", "select seq / 7 from seq_1_to_20"},
        {"k int not null primary key", "select 1 from dual where 1 = 0"},
    };
    int tableNumber = 0;
    for (const TCase &split : cases) {
        SCOPED_TRACE(split.Columns);
        const std::string table = "split" + std::to_string(++tableNumber);
        Exec("create table " + table + " (" + split.Columns + ", v int)");
        Exec("insert into " + table + " select *, 0 from (" + split.Rows + ") rows_of_case");
        TTableSourceOptions options;
        options.SetTableName(table);
        const std::vector<std::string> whole = ReadAll(options, 1000);
        for (const bool byValues : {false, true}) {
            for (int count : {2, 4, 7}) {
                SCOPED_TRACE(std::to_string(count) + " parts" + (byValues ? " by values" : ""));
                std::vector<std::string> parts;
                for (int number = 1; number <= count; ++number) {
                    SCOPED_TRACE(std::to_string(number) + "/" + std::to_string(count));
                    Factory->Partition.Number = number;
                    Factory->Partition.Count = count;
                    Factory->Partition.ByValues = byValues;
                    const std::vector<std::string> part = ReadAll(options, 3);
                    EXPECT_EQ(options.Reader().Partition.Text(), Factory->Partition.Text());
                    // Bounds from the values give each part its share of the rows.
                    const size_t share = whole.size() / static_cast<size_t>(count);
                    if (byValues && split.Unique && !whole.empty()) {
                        EXPECT_LE(part.size() - share + 1, 2u) << part.size() << " rows";
                    }
                    parts.insert(parts.end(), part.begin(), part.end());
                }
                Factory->Partition = TKeyPartition();
                EXPECT_EQ(parts, whole);
            }
        }
    }
}

// A keyed read ends at the largest key the table held as it began, without counting first: a
// row added while it runs is read where its key falls among those rows (ahead of the read),
// and left to the next run beyond them, as it is behind the read.
TEST_F(TKeyedReadingTest, RowsAddedWhileTheReadRunsAreReadUpToTheLargestKeyItBeganWith)
{
    struct TCase
    {
        const char *Columns;
        const char *Rows;
        // Added after the first rows are read: ahead of the read within the largest key,
        // behind it, beyond the largest key.
        const char *Added;
        const char *Ahead;
    };
    const TCase cases[] = {
        {"k int not null primary key", "select seq * 2, 0 from seq_1_to_20",
         "(15, 1), (1, 1), (41, 1)", "15|1"},
        {"g varchar(5) collate utf8mb4_general_ci not null, n int not null, primary key (g, n)",
         "select elt(1 + seq % 2, 'a', 'B'), seq, 0 from seq_1_to_20",
         "('b', 8, 1), ('a', 0, 1), ('B', 21, 1), ('c', 1, 1)", "b|8|1"},
        {"k int not null primary key", "select 1, 0 from dual where 1 = 0", "(5, 1)", nullptr},
    };
    int tableNumber = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Columns);
        const std::string table = "grows" + std::to_string(++tableNumber);
        Exec("create table " + table + " (" + c.Columns + ", v int)");
        Exec("insert into " + table + " " + c.Rows);
        TTableSourceOptions options;
        options.SetTableName(table);
        options.KeyRangeRows = 3;
        options.PrepareConvert();
        TDataReader &reader = *options.DataReader();
        reader.Open();
        EXPECT_TRUE(reader.BoundsItsRead());
        std::vector<std::string> rows;
        const auto readRow = [&] {
            std::string row;
            for (int column = 0; column < reader.ColumnCount(); ++column)
                row += (column ? "|" : "") + std::string(reader.Value(column));
            rows.push_back(row);
            reader.Next();
        };
        for (int row = 0; row < 4 && reader.HasData(); ++row)
            readRow();
        Exec(std::string("insert into ") + table + " values " + c.Added);
        while (reader.HasData())
            readRow();
        reader.Close();
        std::vector<std::string> expected = ReadTable(table, 1000);
        // The rows of the table as it was, and the one added ahead of the read.
        std::erase_if(expected, [&](const std::string &row) {
            return row.ends_with("|1") && (!c.Ahead || row != c.Ahead);
        });
        EXPECT_EQ(rows, expected);
    }
}

// A large whole table read by key is not counted: its total is the server's estimate. Where
// the exact figure is asked for, it is counted beside the read: RowCount waits for it; one
// that fails (here its own logon) is logged and leaves the count unknown, and the rows are
// read all the same. Closing the read stops a count still on its way, and the read opens
// again.
TEST_F(TKeyedReadingTest, TheCountBesideTheReadArrivesFailsOrStopsWithoutTouchingTheRows)
{
    Exec("create table counted (id int primary key, name varchar(40))");
    Exec("insert into counted select seq, concat('name ', seq) from seq_1_to_100000");
    TTableSourceOptions options;
    options.SetTableName("counted");
    options.PrepareConvert();
    TDataReader &reader = *options.DataReader();
    const auto readAll = [&reader] {
        int rows = 0;
        for (; reader.HasData(); reader.Next())
            ++rows;
        return rows;
    };
    reader.Open();
    EXPECT_TRUE(reader.RowCountEstimated());
    // InnoDB's statistics: near the rows, not counted.
    EXPECT_GT(reader.RowCountSoFar(), 50000);
    EXPECT_LT(reader.RowCountSoFar(), 200000);
    EXPECT_EQ(reader.RowCount(), 100000);
    EXPECT_FALSE(reader.RowCountEstimated());
    EXPECT_EQ(reader.RowCountSoFar(), 100000);
    EXPECT_EQ(readAll(), 100000);
    reader.Close();

    TUniConnection &connection = Factory->GetConnection();
    const std::string password = connection.Password;
    connection.Password = "not the password";
    {
        TLogCapture log;
        reader.Open();
        EXPECT_EQ(readAll(), 100000);
        EXPECT_EQ(reader.RowCount(), -1);
        EXPECT_EQ(reader.RowCountSoFar(), -1);
        reader.Close();
        EXPECT_EQ(log.Count("[info]\tcount query error: select count(1) from (select"), 1);
    }
    connection.Password = password;

    // Closed at once, the count is most likely still on its way; either way the reader ends it
    // and opens again.
    reader.Open();
    reader.Close();
    reader.Open();
    EXPECT_EQ(readAll(), 100000);
    EXPECT_EQ(reader.RowCount(), 100000);
    reader.Close();
}

// Only a read of a whole table of many rows takes the estimate: a small table, a split run's
// part and an incremental read are counted beside the read, since the estimate is of the
// whole table and least reliable for a small one.
TEST_F(TKeyedReadingTest, OnlyALargeWholeTableTakesTheServersEstimateAsItsTotal)
{
    Exec("create table estimated (id int primary key, name varchar(40))");
    Exec("insert into estimated select seq, concat('name ', seq) from seq_1_to_30000");
    Exec("create table small (id int primary key)");
    Exec("insert into small select seq from seq_1_to_9000");
    struct TCase
    {
        const char *Name;
        const char *Table;
        int Part;
        bool Incremental;
        bool Estimated;
        int Rows;
    };
    const TCase cases[] = {
        {"whole large table", "estimated", 0, false, true, 30000},
        {"small table", "small", 0, false, false, 9000},
        {"split part", "estimated", 1, false, false, 0},
        {"incremental read", "estimated", 0, true, false, 29991},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Part != 0) {
            Factory->Partition.Number = c.Part;
            Factory->Partition.Count = 2;
        }
        TTableSourceOptions options;
        options.SetTableName(c.Table);
        options.PrepareConvert();
        if (c.Incremental) {
            options.Reader().IncrementalColumn = "id";
            options.Reader().IncrementalFrom = "10";
        }
        TDataReader &reader = *options.DataReader();
        reader.Open();
        EXPECT_EQ(reader.RowCountEstimated(), c.Estimated);
        int rows = 0;
        for (; reader.HasData(); reader.Next())
            ++rows;
        // A split part's share follows from its bounds; the parts' rows are checked above.
        if (c.Rows != 0) {
            EXPECT_EQ(rows, c.Rows);
        }
        EXPECT_EQ(reader.RowCount(), rows);
        reader.Close();
        Factory->Partition = TKeyPartition();
    }
}

TEST_F(TKeyedReadingTest, ASplitReadRefusesATableWithoutAKey)
{
    Exec("create table loose (v int)");
    Factory->Partition.Number = 1;
    Factory->Partition.Count = 2;
    TTableSourceOptions options;
    options.SetTableName("loose");
    try {
        ReadAll(options, 10);
        FAIL() << "read without a key";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  "The table " + Schema() +
                      ".loose has no primary key or unique key of non-null columns: a split "
                      "run (partition=) cannot divide its rows between the parts");
    }
}

TEST(TKeyPartition, PartsAreReadFromTheirText)
{
    struct TCase
    {
        const char *Text;
        int Number;
        int Count;
    };
    const TCase cases[] = {
        {"", 0, 0},      {"1/1", 1, 1},    {"3/4", 3, 4},  {" 2 / 3 ", 2, 3},
        {"0/3", -1, 0},  {"4/3", -1, 0},   {"x", -1, 0},   {"1/0", -1, 0},
        {"-1/3", -1, 0}, {"1/3/4", -1, 0}, {"k8s", -1, 0},
    };
    for (const TCase &partCase : cases) {
        SCOPED_TRACE(partCase.Text);
        if (partCase.Number < 0) {
            try {
                TKeyPartition::Parse(partCase.Text);
                FAIL() << "accepted";
            } catch (const Exception &error) {
                EXPECT_EQ(error.Message(), "partition=" + Trim(partCase.Text) +
                                               ": a part K/N with 1 <= K <= N expected");
            }
            continue;
        }
        const TKeyPartition partition = TKeyPartition::Parse(partCase.Text);
        EXPECT_EQ(partition.Number, partCase.Number);
        EXPECT_EQ(partition.Count, partCase.Count);
    }
    EXPECT_FALSE(TKeyPartition::ParseByValues(""));
    EXPECT_FALSE(TKeyPartition::ParseByValues("Span"));
    EXPECT_TRUE(TKeyPartition::ParseByValues(" values "));
    try {
        TKeyPartition::ParseByValues("rows");
        FAIL() << "accepted";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "partition_bounds=rows: span or values expected");
    }
}

// Embedded rows merge with their parents in one pass: a range costs its statements, a parent's
// embedded rows nothing on the heap; every child row is handed out once, with its own parent,
// its values as the table's own columns give them.
TEST_F(TKeyedReadingTest, EmbeddedRowsCostNothingPerRowWithinARange)
{
    Exec("create table parents (id int primary key, name varchar(40))");
    Exec("create table children (id int primary key, parent_id int, sku char(20), qty int, "
         "key (parent_id))");
    Exec("insert into parents select seq, concat('parent ', seq) from seq_1_to_20000");
    // Parents 1 to 10000 have two children each, the others none.
    Exec("insert into children select seq, (seq + 1) div 2, concat('S', seq), seq % 9 "
         "from seq_1_to_20000");
    TTableSourceOptions options;
    options.SetTableName("parents");
    options.KeyRangeRows = 1000;
    TEmbedding children;
    children.Field = "children";
    children.Table = "children";
    children.ParentColumns = TStringList{"id"};
    children.ChildColumns = TStringList{"parent_id"};
    children.Columns = TStringList{"sku", "qty"};
    children.Fields = TStringList{"stock_keeping_unit", "quantity_ordered"};
    options.Embeddings.Add(children);
    options.PrepareConvert();
    TDataReader &reader = *options.DataReader();
    reader.Open();
    ASSERT_EQ(reader.ColumnCount(), 3);
    EXPECT_EQ(reader.ColumnName(2), "children");
    ASSERT_TRUE(reader.GivesNestedRows(2));
    EXPECT_FALSE(reader.GivesNestedRows(1));
    EXPECT_EQ(reader.Value(2), "") << "embedded rows have no text";
    int read = 0;
    int embedded = 0;
    std::string mismatch;
    std::shared_ptr<const TNestedShape> shape;
    const auto readRows = [&](int count) {
        for (int row = 0; row < count && reader.HasData(); ++row, ++read) {
            TNestedRows &rows = reader.NestedRows(2);
            if (!shape)
                shape = rows.Shape();
            else if (rows.Shape() != shape && mismatch.empty())
                mismatch = "row " + std::to_string(read + 1) + ": another shape";
            // Row n's children are 2n - 1 and 2n.
            const int id = read + 1;
            int child = 0;
            while (rows.NextRow()) {
                ++embedded;
                const std::string expected = "S" + std::to_string(2 * id - 1 + child);
                if ((rows.Value(0) != expected || rows.Value(1).empty()) && mismatch.empty())
                    mismatch = "row " + std::to_string(id) + ": " + std::string(rows.Value(0));
                ++child;
            }
            if (child != (id <= 10000 ? 2 : 0) && mismatch.empty())
                mismatch = "row " + std::to_string(id) + ": " + std::to_string(child) + " rows";
            reader.Next();
        }
    };
    readRows(1000);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Fields, (TStringList{"stock_keeping_unit", "quantity_ordered"}));
    EXPECT_EQ(shape->TypeNames, (TStringList{"ftFixedWideChar", "ftInteger"}));
    EXPECT_TRUE(shape->Many);
    EXPECT_FALSE(shape->Nested);
    const long allocations = AllocationsOf([&] { readRows(18000); });
    std::printf("%ld allocations for 18 ranges of 1000 parents\n", allocations);
    EXPECT_LT(allocations, 18 * 200) << "allocations per row";
    readRows(2000);
    EXPECT_EQ(read, 20000);
    EXPECT_EQ(embedded, 20000);
    EXPECT_EQ(mismatch, "");
    EXPECT_FALSE(reader.HasData());
    reader.Close();
}

// Where the join is the parent's key, a whole number, and an index of the children starts at
// their join column, each range's children are read in that column's order and matched to the
// range's keys by the client; every other join is left to the server. Both give every parent
// the rows the join gives it, in the children's key order: negative keys and gaps, parents
// without children, orphans below, between and beyond the parents' keys, NULL join values, a
// parent's rows across a range's end, many rows of which only the first ten are read.
TEST_F(TKeyedReadingTest, EmbeddedRowsMatchedToTheRangesKeysAreTheRowsTheJoinGives)
{
    Exec("create table parents (id int primary key, other int not null)");
    Exec("insert into parents values (-7, -7), (-1, -1), (0, 0), (2, 2), (3, 3), (5, 5), "
         "(10, 10), (11, 11), (12, 12), (20, 20), (30, 30), (31, 31)");
    Exec("create table children (id int primary key, parent_id int, parent_plain int, "
         "parent_decimal decimal(12, 0), parent_text varchar(12), sku varchar(12) not null, "
         "qty int not null, key (parent_id), key (parent_decimal), key (parent_text))");
    // Ids fall as rows are added: a parent's rows come in id order, not as they were added.
    const std::vector<std::string> parentOf = {
        "-100", "-7", "NULL", "-7", "-1", "0", "1", "2", "2", "4", "2", "7",  "10", "11",
        "NULL", "11", "12", "30", "30", "31", "99", "31", "31", "31", "31", "1000"};
    std::string values;
    for (size_t row = 0; row < parentOf.size(); ++row)
        values += std::string(row ? ", " : "") + "(" + std::to_string(500 - row) + ", " +
                  parentOf[row] + ", 'S" + std::to_string(row) + "', " + std::to_string(row) +
                  ")";
    Exec("insert into children (id, parent_id, sku, qty) values " + values);
    Exec("insert into children (id, parent_id, sku, qty) "
         "select 300 - seq, 5, concat('M', seq), seq from seq_1_to_40");
    Exec("update children set parent_plain = parent_id, parent_decimal = parent_id, "
         "parent_text = parent_id");
    Exec("create view children_view as select * from children");
    const std::unique_ptr<TDBHelper> helper =
        TDBObjectFactory::CreateDBHelper(Connection().ProviderName());
    const std::string parents = helper->QualifiedName(Schema(), "parents");
    constexpr int RowsRead = 10;

    struct TCase
    {
        const char *Name;
        TStringList ParentColumns;
        TStringList ChildColumns;
        TEmbedKind Kind;
        const char *Join;
        bool MatchesKeys;
        const char *Table = "children";
    };
    const TCase cases[] = {
        {"the key to an indexed integer column", {"id"}, {"parent_id"}, TEmbedKind::OneToMany,
         "e.parent_id = p.id", true},
        {"the key to one row of an indexed column", {"id"}, {"parent_id"},
         TEmbedKind::ManyToOne, "e.parent_id = p.id", true},
        {"an integer column without an index", {"id"}, {"parent_plain"}, TEmbedKind::OneToMany,
         "e.parent_plain = p.id", false},
        {"a decimal column", {"id"}, {"parent_decimal"}, TEmbedKind::OneToMany,
         "e.parent_decimal = p.id", false},
        {"a text column", {"id"}, {"parent_text"}, TEmbedKind::OneToMany,
         "e.parent_text = p.id", false},
        {"a column other than the key", {"other"}, {"parent_id"}, TEmbedKind::OneToMany,
         "e.parent_id = p.other", false},
        {"two columns", {"id", "other"}, {"parent_id", "parent_plain"}, TEmbedKind::OneToMany,
         "e.parent_id = p.id and e.parent_plain = p.other", false},
        {"a view without indexes", {"id"}, {"parent_id"}, TEmbedKind::OneToMany,
         "e.parent_id = p.id", false, "children_view"},
    };
    for (const TCase &joinCase : cases) {
        TEmbedding embedding;
        embedding.Kind = joinCase.Kind;
        embedding.Field = "children";
        embedding.Table = joinCase.Table;
        embedding.ParentColumns = joinCase.ParentColumns;
        embedding.ChildColumns = joinCase.ChildColumns;
        embedding.Columns = TStringList{"sku", "qty"};
        embedding.ReadingKey = TStringList{"id"};
        // Each parent's rows as the join gives them, "sku,qty" each, the first ten (or one).
        std::vector<std::string> expected;
        for (const std::string &row :
             Query("select p.id, coalesce(group_concat(concat(e.sku, ',', e.qty) order by e.id "
                   "separator ' '), '') from parents p left join " + std::string(joinCase.Table) +
                   " e on " + joinCase.Join + " group by p.id order by p.id")) {
            const TStringList parts = TStringList::SplitAt(row, '|');
            std::string line = parts[0] + ":";
            int kept = 0;
            for (const std::string &rowText : TStringList::SplitAt(parts[1], ' '))
                if (!rowText.empty() &&
                    kept++ < (joinCase.Kind == TEmbedKind::ManyToOne ? 1 : RowsRead))
                    line += " " + rowText;
            expected.push_back(line);
        }
        ASSERT_EQ(expected.size(), 12u);
        for (int rangeRows : {1, 2, 3, 5, 100}) {
            SCOPED_TRACE(std::string(joinCase.Name) + ", ranges of " + std::to_string(rangeRows));
            TEmbeddedRows embedded(embedding, Schema(), Connection(), *helper);
            std::vector<std::string> lines;
            std::string last;
            for (;;) {
                const std::string where = last.empty() ? "" : "`id` > " + last;
                const std::vector<std::string> keys =
                    Query("select id from parents" + (where.empty() ? "" : " where " + where) +
                          " order by id limit " + std::to_string(rangeRows));
                if (keys.empty())
                    break;
                embedded.SetRange(TParentRange{TStringList{"id"}, parents, where, "`id`",
                                               rangeRows});
                for (size_t position = 1; position <= keys.size(); ++position) {
                    TNestedRows &rows = embedded.RowsOf(static_cast<int64_t>(position),
                                                        {keys[position - 1]}, nullptr);
                    std::string line = keys[position - 1] + ":";
                    for (int read = 0; read < RowsRead && rows.NextRow(); ++read)
                        line += " " + std::string(rows.Value(0)) + "," +
                                std::string(rows.Value(1));
                    lines.push_back(line);
                }
                last = keys.back();
            }
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(embedded.MatchesKeys(), joinCase.MatchesKeys);
            const std::string statement = embedded.Statement();
            embedded.Close();
            if (!joinCase.MatchesKeys) {
                EXPECT_NE(statement.find("row_number() over"), std::string::npos) << statement;
                continue;
            }
            // The last range's span is read along the index, in its order: no sort.
            const std::vector<std::string> plan = Query("explain " + statement);
            ASSERT_EQ(plan.size(), 1u);
            EXPECT_NE(plan[0].find("|range|"), std::string::npos) << plan[0];
            EXPECT_EQ(plan[0].find("filesort"), std::string::npos) << plan[0];
        }
    }

    // Rows nested one level further are left to the server's join.
    TEmbedding nested;
    nested.Field = "children";
    nested.Table = "children";
    nested.ParentColumns = TStringList{"id"};
    nested.ChildColumns = TStringList{"parent_id"};
    nested.Columns = TStringList{"sku"};
    nested.ReadingKey = TStringList{"id"};
    TEmbedding nesting = nested;
    nesting.Nested.push_back(nested);
    TEmbeddedRows embedded(nesting, Schema(), Connection(), *helper);
    embedded.SetRange(TParentRange{TStringList{"id"}, parents, "", "`id`", 100});
    const std::string firstKey = "-7";
    TNestedRows &rows = embedded.RowsOf(1, {firstKey}, nullptr);
    EXPECT_TRUE(rows.NextRow());
    EXPECT_EQ(rows.Value(0), "S3") << "the first of parent -7's rows by id";
    EXPECT_FALSE(embedded.MatchesKeys());
    EXPECT_NE(embedded.Statement().find("row_number() over"), std::string::npos);
    embedded.Close();
}

// The embedded rows are read after the parent's range, on a connection of their own: a parent
// removed from the range or added to it in between must not hand one parent's rows to
// another, however the rows are joined. A parent removed meanwhile has its own rows or none.
TEST_F(TKeyedReadingTest, EmbeddedRowsStayWithTheirParentWhenTheRangeChangesMeanwhile)
{
    const std::unique_ptr<TDBHelper> helper =
        TDBObjectFactory::CreateDBHelper(Connection().ProviderName());
    const std::string parents = helper->QualifiedName(Schema(), "parents");
    struct TJoin
    {
        const char *Name;
        TStringList ParentColumns;
        TStringList ChildColumns;
        bool MatchesKeys;
    };
    const TJoin joins[] = {
        {"the key to an indexed integer column", {"id"}, {"parent_id"}, true},
        {"two columns", {"id", "other"}, {"parent_id", "parent_other"}, false},
        {"a column other than the key", {"other"}, {"parent_other"}, false},
    };
    struct TChange
    {
        const char *Name;
        const char *Statement;
        int Removed;
    };
    const TChange changes[] = {
        {"a parent removed", "delete from parents where id = 30", 30},
        {"a parent added", "insert into parents values (25, 250)", 0},
        {"the first parent removed", "delete from parents where id = 10", 10},
        {"parents added before and after", "insert into parents values (5, 50), (85, 850)", 0},
    };
    for (const TJoin &join : joins) {
        for (const TChange &change : changes) {
            SCOPED_TRACE(std::string(join.Name) + ", " + change.Name);
            Exec("drop table if exists parents, children");
            Exec("create table parents (id int primary key, other int not null unique)");
            Exec("insert into parents select seq * 10, seq * 100 from seq_1_to_8");
            Exec("create table children (id int primary key, parent_id int, parent_other int, "
                 "sku varchar(12) not null, key (parent_id))");
            // Two rows for every parent there is or will be, each named after its parent.
            Exec("insert into children select seq, seq div 2 * 5, seq div 2 * 50, "
                 "concat('P', seq div 2 * 5, '-', seq % 2) from seq_2_to_181");
            TEmbedding embedding;
            embedding.Kind = TEmbedKind::OneToMany;
            embedding.Field = "children";
            embedding.Table = "children";
            embedding.ParentColumns = join.ParentColumns;
            embedding.ChildColumns = join.ChildColumns;
            embedding.Columns = TStringList{"sku"};
            embedding.ReadingKey = TStringList{"id"};
            TEmbeddedRows embedded(embedding, Schema(), Connection(), *helper);
            // The parent's range as its read saw it, then the change, then its rows.
            const std::vector<std::string> keys = Query("select id from parents order by id");
            Exec(change.Statement);
            embedded.SetRange(TParentRange{TStringList{"id"}, parents, "", "`id`", 100});
            std::string wrong;
            int given = 0;
            for (size_t position = 1; position <= keys.size(); ++position) {
                const std::string &key = keys[position - 1];
                TNestedRows &rows =
                    embedded.RowsOf(static_cast<int64_t>(position), {key}, nullptr);
                std::string line;
                while (rows.NextRow()) {
                    line += " " + std::string(rows.Value(0));
                    ++given;
                }
                const std::string own = " P" + key + "-0 P" + key + "-1";
                if (line != own && !(std::to_string(change.Removed) == key && line.empty()))
                    wrong += "\n  parent " + key + ":" + line;
            }
            EXPECT_EQ(wrong, "");
            EXPECT_GE(given, 14);
            EXPECT_EQ(embedded.MatchesKeys(), join.MatchesKeys);
            embedded.Close();
        }
    }
}
