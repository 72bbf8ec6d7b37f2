// Incremental sync jobs: a session with an IncrementalColumn reads only the rows from the mark
// of its last successful run on, and keeps that mark in "<session file>.state". Runs the real
// tarvelox binary; pymongo reads back what arrived, and a full Replace copy of the table is
// what the collection must equal.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"

#include <cstdio>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int ExitNotStarted = 2;

std::string session(const std::string &database, const std::string &table,
                    const std::string &collection, const std::string &keys)
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           database + "\r\nShowViews=0\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\nDestFields=_id|name|changed\r\nLoadRowsType=All\r\nBatchSize=3\r\n"
           "KeyRangeRows=4\r\n" +
           keys;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

struct TIncrementalCase
{
    const char *name;
    // The table "items" (id, name, changed) with its first rows.
    const char *create;
    const char *column;
    // The mark the first run stores.
    const char *firstMark;
    // Rows written between the runs: some at the first mark's own value, some above it.
    const char *changes;
    const char *secondMark;
    // The rows the second run reads: those from the first mark on.
    int secondRows;
};

const TIncrementalCase IncrementalCases[] = {
    {"update time, rows at the mark arrive later",
     "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL,"
     " changed DATETIME NOT NULL);"
     "INSERT INTO items SELECT seq, CONCAT('item ', seq),"
     " '2024-01-01 00:00:00' + INTERVAL seq HOUR FROM seq_1_to_10;",
     "changed", "2024-01-01 10:00:00",
     // Two rows with the mark's value that the first run never saw, one changed row, one new.
     "INSERT INTO items VALUES (11, 'late at the mark', '2024-01-01 10:00:00'),"
     " (12, 'later at the mark', '2024-01-01 10:00:00');"
     "UPDATE items SET name = 'item 3 renamed', changed = '2024-01-02 08:30:00' WHERE id = 3;"
     "INSERT INTO items VALUES (13, 'new', '2024-01-02 09:00:00');",
     "2024-01-02 09:00:00", 5},
    {"auto-increment key",
     "CREATE TABLE items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) NOT NULL,"
     " changed INT NOT NULL);"
     // Ids given, so that the server's allocation in blocks leaves no gaps to predict.
     "INSERT INTO items SELECT seq, CONCAT('item ', seq), seq FROM seq_1_to_10;",
     "id", "10", "INSERT INTO items SELECT 10 + seq, CONCAT('new ', seq), 0 FROM seq_1_to_6;",
     "16", 7},
};

} // namespace

class TIncrementalSyncTest : public TEndToEndTest
{
protected:
    // The collection "copy" as a whole Replace run makes it of the table now.
    std::vector<TStoredDocument> tableNow()
    {
        const std::string file =
            WriteSession("copy.uld", session(m_database, "items", "copy", "LoadType=Replace\r\n"));
        EXPECT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
        return Documents("copy");
    }

    std::string stateText(const std::string &sessionFile)
    {
        const std::string state = sessionFile + ".state";
        return FileExists(state) ? ReadFile(state) : std::string();
    }
};

TEST_F(TIncrementalSyncTest, RunsReadFromTheLastMarkAndTheCollectionEqualsTheTable)
{
    for (const TIncrementalCase &test : IncrementalCases) {
        SCOPED_TRACE(test.name);
        RunSql(std::string("DROP TABLE IF EXISTS items;") + test.create);
        const std::string collection = std::string("items_") + test.column;
        const std::string file = WriteSession(
            collection + ".uld",
            session(m_database, "items", collection,
                    "LoadType=Upsert\r\nIncrementalColumn=" + std::string(test.column) + "\r\n"));
        const std::string column = "Incremental column " + std::string(test.column);

        ASSERT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
        EXPECT_TRUE(
            contains(LogText(), column + ": no mark in " + file + ".state, every row is read"))
            << LogText();
        EXPECT_TRUE(contains(LogText(), column + ": mark stored " + test.firstMark + "\r\n"))
            << LogText();
        EXPECT_TRUE(contains(stateText(file), std::string("Mark=") + test.firstMark))
            << stateText(file);
        EXPECT_EQ(Documents(collection), tableNow());

        RunSql(test.changes);
        ASSERT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
        const std::string log = LogText();
        EXPECT_TRUE(contains(log, column + ": mark read " + test.firstMark + ", rows with " +
                                      test.column + " >= " + test.firstMark + " are read"))
            << log;
        EXPECT_TRUE(contains(log, column + ": mark stored " + test.secondMark + "\r\n")) << log;
        EXPECT_TRUE(
            contains(log, "] " + std::to_string(test.secondRows) + " records    Elapsed: "))
            << log;
        EXPECT_EQ(Documents(collection), tableNow()) << "rows at the mark are there too";

        // A row changed without its column moving is no business of an incremental run;
        // full=1 reads it, once.
        RunSql(std::string("UPDATE items SET name = 'quiet change' WHERE id = 1;"));
        ASSERT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
        EXPECT_NE(Documents(collection), tableNow()) << "the row below the mark was not read";
        std::vector<std::string> full = PrefixedLogonParameters();
        full.push_back("full=1");
        ASSERT_EQ(RunSession(file, full), ExitSuccess) << LogText();
        EXPECT_TRUE(contains(LogText(), column + ": full=1, every row is read (the mark " +
                                            test.secondMark + " is not used)"))
            << LogText();
        EXPECT_EQ(Documents(collection), tableNow());
        EXPECT_TRUE(contains(stateText(file), std::string("Mark=") + test.secondMark));
    }
}

TEST_F(TIncrementalSyncTest, AFailedRunStoresNoMark)
{
    RunSql(IncrementalCases[0].create);
    const std::string file =
        WriteSession("failing.uld", session(m_database, "items", "failing",
                                            "LoadType=Upsert\r\nIncrementalColumn=changed\r\n"));
    ASSERT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
    const std::string firstState = stateText(file);
    ASSERT_TRUE(contains(firstState, "Mark=2024-01-01 10:00:00")) << firstState;

    // The collection refuses a new row's name: the run fails part way and keeps the old mark.
    CreateUniqueIndex("failing", "name");
    RunSql("INSERT INTO items VALUES (20, 'item 2', '2024-02-01 00:00:00'),"
           " (21, 'fine', '2024-02-01 00:00:00');");
    EXPECT_EQ(RunSession(file, PrefixedLogonParameters()), ExitItemsFailed) << LogText();
    EXPECT_FALSE(contains(LogText(), "mark stored")) << LogText();
    EXPECT_EQ(stateText(file), firstState);

    // Once the row is fixed the next run reads from the old mark and catches up.
    RunSql("UPDATE items SET name = 'item 20' WHERE id = 20;");
    ASSERT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
    EXPECT_TRUE(contains(LogText(), "mark stored 2024-02-01 00:00:00\r\n")) << LogText();
    EXPECT_EQ(Count("failing"), 12);
}

TEST_F(TIncrementalSyncTest, AnIncrementalColumnWithAppendIsRefusedBeforeAnythingRuns)
{
    RunSql(IncrementalCases[0].create);
    const std::string file =
        WriteSession("append.uld", session(m_database, "items", "append",
                                           "LoadType=Append\r\nIncrementalColumn=changed\r\n"));
    EXPECT_EQ(RunSession(file, PrefixedLogonParameters()), ExitNotStarted) << LogText();
    EXPECT_TRUE(contains(LogText(), "invalid session file: " + file +
                                        ": the key IncrementalColumn has the value \"changed\", "
                                        "but the key LoadType has the value \"Append\""))
        << LogText();
    EXPECT_EQ(Count("append"), 0);
    EXPECT_FALSE(FileExists(file + ".state"));
}

// Each part of a split run keeps its own mark: with one state file, the part that succeeded
// first would leave its mark for a part that has never run, which would then skip its rows.
TEST_F(TIncrementalSyncTest, EachPartOfASplitRunKeepsItsOwnMark)
{
    RunSql("DROP TABLE IF EXISTS items;"
           "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL,"
           " changed DATETIME NOT NULL);"
           "INSERT INTO items SELECT seq, CONCAT('item ', seq),"
           " '2024-01-01 00:00:00' + INTERVAL seq HOUR FROM seq_1_to_10;");
    const std::string file =
        WriteSession("parts.uld", session(m_database, "items", "parts",
                                          "LoadType=Upsert\r\nIncrementalColumn=changed\r\n"));
    for (const char *part : {"partition=1/2", "partition=2/2"}) {
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.push_back(part);
        ASSERT_EQ(RunSession(file, parameters), ExitSuccess) << part << "\n" << LogText();
    }
    EXPECT_EQ(Documents("parts"), tableNow()) << "the second part read every row of its range";
    EXPECT_FALSE(FileExists(file + ".state"));
    EXPECT_TRUE(contains(ReadFile(file + ".part-1-of-2.state"), "Mark=2024-01-01 10:00:00"));
    EXPECT_TRUE(contains(ReadFile(file + ".part-2-of-2.state"), "Mark=2024-01-01 10:00:00"));
}
