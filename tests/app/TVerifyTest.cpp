// verify=1: after each item the target is held against the source, read again: every row of
// the run's range must have its document, a seeded sample compares field by field, and the
// documents without a source row are counted. Runs the real tarvelox binary; the test changes
// documents through the wire client to make differences.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"
#include "UMongoConnection.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int ExitNotStarted = 2;
constexpr int ExitVerifyDifferences = 3;

// A table of the value kinds the writer types differently: integers, text, decimals, dates,
// doubles, NULLs; its update time only grows.
std::string itemsTable(int rows)
{
    return "DROP TABLE IF EXISTS items;"
           "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL,"
           " price DECIMAL(10,2), seen DATETIME, ratio DOUBLE, note TEXT NULL,"
           " changed DATETIME NOT NULL);"
           "INSERT INTO items SELECT seq, CONCAT('item ', seq), seq * 1.25,"
           " '2024-01-01 00:00:00' + INTERVAL seq MINUTE, seq / 7,"
           " IF(seq % 3 = 0, NULL, CONCAT('note ', seq)), '2024-01-01 00:00:00'"
           " FROM seq_1_to_" +
           std::to_string(rows) + ";";
}

const char *const ItemFields = "_id|name|price|seen|ratio|note|changed";

const char *const LinesTable =
    "DROP TABLE IF EXISTS order_lines;"
    "CREATE TABLE order_lines (order_id INT NOT NULL, line INT NOT NULL, qty INT NOT NULL,"
    " PRIMARY KEY (order_id, line));"
    "INSERT INTO order_lines SELECT seq DIV 4, seq MOD 4, seq FROM seq_1_to_2500;";

// Upserting sessions send small batches: the test server stalls on large batches of upserts
// whose documents exist.
std::string session(const std::string &database, const std::string &table,
                    const std::string &collection, const std::string &fields,
                    const std::string &extra)
{
    const std::string batch =
        extra.find("LoadType=Upsert") != std::string::npos ? "BatchSize=10\r\n" : "";
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceSchema=" +
           database + "\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\nDestFields=" + fields + "\r\nLoadRowsType=All\r\nKeyRangeRows=700\r\n" + batch +
           extra;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

class TVerifyTest : public TEndToEndTest
{
protected:
    int Run(const std::string &file, std::vector<std::string> extra)
    {
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.insert(parameters.end(), extra.begin(), extra.end());
        return RunSession(file, parameters);
    }

    // A command to the test's MongoDB database over the program's own wire client.
    void MongoCommand(const std::string &json)
    {
        TMongoConnection connection;
        connection.Host = m_mongo.Host;
        connection.Port = m_mongo.Port;
        connection.Database = m_database;
        connection.Username = m_mongo.User;
        connection.Password = m_mongo.Password;
        connection.AuthDatabase = m_mongo.AuthDatabase;
        connection.Connect();
        connection.RunCommand(json);
    }

    // Made before a run writes into it. The test server's SQLite backend can stall two
    // writers' upserts into one collection until the reply time-out, so upserting runs here
    // take one writer; two writers are verified with Append and Replace.
    void CreateCollection(const std::string &collection)
    {
        MongoCommand(R"({"create": ")" + collection + R"("})");
    }
};

struct TCleanRunCase
{
    const char *name;
    const char *table;
    const char *fields;
    const char *loadType;
    const char *writers;
    // What the log must say besides "verified".
    const char *said;
};

const TCleanRunCase CleanRunCases[] = {
    {"Append, one writer", "items", ItemFields, "Append", "1", "without a source row: 0"},
    {"Upsert, one writer", "small_items", ItemFields, "Upsert", "1", "without a source row: 0"},
    {"Replace, two writers", "items", ItemFields, "Replace", "2", "without a source row: 0"},
    {"composite key, Append, two writers", "order_lines", "_id.order|_id.line|qty", "Append", "2",
     "without a source row: 0"},
    {"composite key, Replace, one writer", "order_lines", "_id.order|_id.line|qty", "Replace", "1",
     "without a source row: 0"},
    {"no column to _id, Replace", "items", "id|name|price|seen|ratio|note|changed", "Replace", "2",
     "No column goes to _id"},
};

TEST_F(TVerifyTest, ACleanRunIsVerifiedForEveryLoadTypeAndWriterCount)
{
    // More rows than the sample, in several key ranges; the test server's upserts of new
    // documents scan the collection, so upserting runs get a table of their own, smaller.
    RunSql(itemsTable(2400) + LinesTable +
           "CREATE TABLE small_items LIKE items;"
           "INSERT INTO small_items SELECT * FROM items WHERE id <= 300;");
    int number = 0;
    for (const TCleanRunCase &test : CleanRunCases) {
        SCOPED_TRACE(test.name);
        const std::string collection = "clean" + std::to_string(++number);
        CreateCollection(collection);
        const std::string file = WriteSession(
            collection + ".uld", session(m_database, test.table, collection, test.fields,
                                         "LoadType=" + std::string(test.loadType) + "\r\n"));
        ASSERT_EQ(Run(file, {"verify=1", std::string("writers=") + test.writers}), ExitSuccess)
            << LogText();
        const std::string log = LogText();
        EXPECT_TRUE(contains(log, ": verified\r\n")) << log;
        EXPECT_TRUE(contains(log, test.said)) << log;
        EXPECT_FALSE(contains(log, "Difference:")) << log;
        if (std::string(test.fields).starts_with("_id")) {
            const std::string compared = std::string(test.table) == "small_items" ? "300" : "1000";
            EXPECT_TRUE(contains(log, "Sample: " + compared + " rows compared field by field"))
                << log;
            EXPECT_TRUE(contains(log, "missing: 0")) << log;
        }
    }
}

// Each part of a split run is held to its own part of the key: the other part's rows, not
// written yet, are neither missing nor counted as documents without a row.
TEST_F(TVerifyTest, EachPartOfASplitRunIsVerifiedAlone)
{
    RunSql(itemsTable(2400));
    CreateCollection("parts");
    const std::string file = WriteSession(
        "parts.uld", session(m_database, "items", "parts", ItemFields, "LoadType=Append\r\n"));
    int64_t rows = 0;
    for (const char *part : {"partition=1/2", "partition=2/2"}) {
        SCOPED_TRACE(part);
        ASSERT_EQ(Run(file, {"verify=1", "writers=2", part}), ExitSuccess) << LogText();
        const std::string log = LogText();
        EXPECT_TRUE(contains(log, ": verified\r\n")) << log;
        EXPECT_TRUE(contains(log, "Documents in parts without a source row: 0")) << log;
        const size_t at = log.find("Source rows in the run's range: ");
        ASSERT_NE(at, std::string::npos) << log;
        rows += std::stoll(log.substr(at + 32));
    }
    EXPECT_EQ(rows, 2400) << "the two ranges make the table";
}

TEST_F(TVerifyTest, TheSessionsVerifyKeyTurnsItOnAndTheParameterOverridesIt)
{
    RunSql(itemsTable(50));
    const std::string file =
        WriteSession("keyed.uld", session(m_database, "items", "keyed", ItemFields,
                                          "LoadType=Upsert\r\nVerify=1\r\n"));
    CreateCollection("keyed");
    ASSERT_EQ(Run(file, {"writers=1"}), ExitSuccess) << LogText();
    EXPECT_TRUE(contains(LogText(), ": verified\r\n")) << LogText();
    ASSERT_EQ(Run(file, {"verify=0", "writers=1"}), ExitSuccess) << LogText();
    EXPECT_FALSE(contains(LogText(), ": verified\r\n")) << LogText();
}

TEST_F(TVerifyTest, AValueOtherThanOneOrZeroIsRefusedBeforeAnythingRuns)
{
    RunSql(itemsTable(5));
    const std::string plain = WriteSession(
        "plain.uld", session(m_database, "items", "plain", ItemFields, "LoadType=Append\r\n"));
    EXPECT_EQ(Run(plain, {"verify=yes"}), ExitNotStarted) << LogText();
    EXPECT_TRUE(contains(LogText(), "verify=yes: 1 or 0 expected")) << LogText();
    const std::string keyed =
        WriteSession("keyed.uld", session(m_database, "items", "keyed", ItemFields,
                                          "LoadType=Append\r\nVerify=2\r\n"));
    EXPECT_EQ(Run(keyed, {}), ExitNotStarted) << LogText();
    EXPECT_TRUE(contains(LogText(), "the session's Verify=2: 1 or 0 expected")) << LogText();
    EXPECT_EQ(Count("plain") + Count("keyed"), 0);
}

// The target changed behind the run's back: a dry run with verify=1 holds it as it stands
// against the source, writes nothing, and ends with its own exit code; a real run puts the
// documents right and leaves the stray one, counted.
TEST_F(TVerifyTest, ChangedAndMissingDocumentsAreReportedAndEndWithCodeThree)
{
    RunSql(itemsTable(300));
    const std::string copy = WriteSession(
        "copy.uld", session(m_database, "items", "audited", ItemFields, "LoadType=Append\r\n"));
    ASSERT_EQ(Run(copy, {"writers=1"}), ExitSuccess) << LogText();
    const std::string file = WriteSession(
        "audited.uld", session(m_database, "items", "audited", ItemFields, "LoadType=Upsert\r\n"));
    MongoCommand(R"({"update": "audited", "updates": [{"q": {"_id": 5},)"
                 R"( "u": {"$set": {"name": "renamed"}}}]})");
    MongoCommand(R"({"delete": "audited", "deletes": [{"q": {"_id": 7}, "limit": 1}]})");
    InsertDocument("audited", R"({"_id": 100000, "name": "stray"})");

    EXPECT_EQ(Run(file, {"dryrun=1", "verify=1", "writers=1"}), ExitVerifyDifferences)
        << LogText();
    std::string log = LogText();
    EXPECT_TRUE(contains(log, "Difference: _id 5, field name: source \"item 5\", target "
                              "\"renamed\""))
        << log;
    EXPECT_TRUE(contains(log, "Difference: _id 7: the source row has no document in audited"))
        << log;
    EXPECT_TRUE(contains(log, "missing: 1")) << log;
    EXPECT_TRUE(contains(log, "Documents in audited without a source row: 1")) << log;
    EXPECT_TRUE(contains(log, ": differences found")) << log;
    EXPECT_EQ(Count("audited"), 300) << "the dry run wrote nothing";

    ASSERT_EQ(Run(file, {"verify=1", "writers=1"}), ExitSuccess) << LogText();
    log = LogText();
    EXPECT_TRUE(contains(log, ": verified\r\n")) << log;
    EXPECT_TRUE(contains(log, "Documents in audited without a source row: 1")) << log;

    // Rows deleted from the source: an Upsert leaves their documents, which are counted.
    RunSql("DELETE FROM items WHERE id IN (1, 2, 3);");
    ASSERT_EQ(Run(file, {"verify=1", "writers=1"}), ExitSuccess) << LogText();
    log = LogText();
    EXPECT_TRUE(contains(log, "Documents in audited without a source row: 4")) << log;
}

// The stop signals reach the check too: a signal while verify reads the rows again ends it,
// the item is "not verified, stopped" and the run ends with exit code 1, as any stopped run.
TEST_F(TVerifyTest, ASignalDuringTheCheckStopsItAndTheItemIsNotVerified)
{
    RunSql(itemsTable(100000));
    const std::string file = WriteSession(
        "stopped.uld", session(m_database, "items", "checked", ItemFields, "LoadType=Append\r\n"));
    std::vector<std::string> arguments{TARVELOX_EXECUTABLE, "session=" + file,
                                       "logfile=" + LogFileName(), "verify=1", "writers=2"};
    for (const std::string &parameter : PrefixedLogonParameters())
        arguments.push_back(parameter);
    std::remove(LogFileName().c_str());
    const pid_t child = SpawnProcess(arguments, m_folder + "/stopped.txt");
    // The check begins with its heading line; the signal follows as soon as it is there.
    const auto checking = [this] { return contains(LogText(), "] Verify DB: "); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!checking() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool reached = checking();
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string log = LogText();
    ASSERT_TRUE(reached) << log;
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), ExitItemsFailed) << log;
    EXPECT_TRUE(contains(log, ": not verified, stopped\r\n")) << log;
    EXPECT_TRUE(contains(log, "Stopped by signal " + std::to_string(SIGTERM))) << log;
    // The check ended where it was: its counts and its sample never came.
    EXPECT_FALSE(contains(log, "Source rows in the run's range")) << log;
    EXPECT_FALSE(contains(log, ": verified\r\n")) << log;
    EXPECT_EQ(Count("checked"), 100000) << "every row was written before the check";
}

// A column mapped to _id that is no key: two rows become one document, which verify finds.
TEST_F(TVerifyTest, TwoRowsOfOneIdAreADifference)
{
    RunSql("CREATE TABLE people (id INT PRIMARY KEY, email VARCHAR(40) NOT NULL,"
           " name VARCHAR(40) NOT NULL);"
           "INSERT INTO people VALUES (1, 'a@example.org', 'Ann'), (2, 'a@example.org', 'Bob'),"
           " (3, 'c@example.org', 'Cy');");
    const std::string file =
        WriteSession("people.uld", session(m_database, "people", "people", "number|_id|name",
                                           "LoadType=Upsert\r\n"));
    EXPECT_EQ(Run(file, {"verify=1", "writers=1"}), ExitVerifyDifferences) << LogText();
    const std::string log = LogText();
    EXPECT_TRUE(contains(log, "Difference: _id \"a@example.org\", field name: source \"Ann\", "
                              "target \"Bob\""))
        << log;
    EXPECT_TRUE(contains(log, "2 source rows have the same _id")) << log;
}

// A table of 200,000 rows copied by an Append run, then kept in sync by incremental Upsert runs
// with inserts, updates and deletes between them, each run verified: the range of each run
// (its rows from the mark on) has its documents, the sample of the whole copy compares equal,
// and the deleted rows' documents stay, counted as without a source row. The test server's
// upserts scan the collection (seconds each at 200,000 documents), so the changes are a few
// rows each; the deletes are a thousand.
TEST_F(TVerifyTest, IncrementalSyncOfALargeTableStaysVerified)
{
    RunSql("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL,"
           " price DECIMAL(10,2), seen DATETIME, ratio DOUBLE, note TEXT NULL,"
           " changed DATETIME NOT NULL);"
           "INSERT INTO items SELECT seq, CONCAT('item ', seq), seq * 1.25,"
           " '2024-01-01 00:00:00' + INTERVAL seq MINUTE, seq / 7,"
           " IF(seq % 3 = 0, NULL, CONCAT('note ', seq)),"
           " '2024-01-01 00:00:00' + INTERVAL seq SECOND FROM seq_1_to_200000;");
    CreateCollection("sync");
    const std::string load = WriteSession(
        "load.uld", session(m_database, "items", "sync", ItemFields, "LoadType=Append\r\n"));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(load, {"verify=1", "writers=2"}), ExitSuccess) << LogText();
    std::printf("[ sync     ] Append of 200000 rows, verified: %lld s\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count()));
    EXPECT_TRUE(contains(LogText(), "Source rows in the run's range: 200000 counted, 200000 "
                                    "read; their documents in sync: 200000, missing: 0"))
        << LogText();
    EXPECT_TRUE(contains(LogText(), ": verified\r\n")) << LogText();

    // The sync job takes over from the copy: its state holds the copy's mark (the format
    // "Incremental runs" documents).
    const std::string file =
        WriteSession("sync.uld", session(m_database, "items", "sync", ItemFields,
                                         "LoadType=Upsert\r\nIncrementalColumn=changed\r\n"));
    WriteFile(file + ".state", "[Incremental]\r\nColumn=changed\r\nMark=2024-01-03 07:33:20\r\n");
    struct TChange
    {
        const char *name;
        const char *sql;
        // Rows from the mark on that the run reads.
        int rangeRows;
        // Documents without a source row after the run.
        int orphans;
    };
    const TChange changes[] = {
        // The row at the mark is read again.
        {"inserts",
         "INSERT INTO items SELECT 200000 + seq, CONCAT('new ', seq), seq, NULL, seq / 3, NULL,"
         " '2024-02-01 00:00:00' FROM seq_1_to_2;",
         3, 0},
        {"updates",
         "UPDATE items SET name = CONCAT('renamed ', id), price = price + 1,"
         " changed = '2024-03-01 00:00:00' WHERE id IN (10, 50000, 150000);",
         5, 0},
        {"deletes and updates",
         "DELETE FROM items WHERE id BETWEEN 1000 AND 1999;"
         "UPDATE items SET note = 'late', changed = '2024-04-01 00:00:00' WHERE id IN (20, 30);",
         5, 1000},
    };
    for (const TChange &change : changes) {
        SCOPED_TRACE(change.name);
        RunSql(change.sql);
        start = std::chrono::steady_clock::now();
        ASSERT_EQ(Run(file, {"verify=1", "writers=1"}), ExitSuccess) << LogText();
        std::printf("[ sync     ] %s: %lld s\n", change.name,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()));
        const std::string log = LogText();
        EXPECT_TRUE(contains(log, ": verified\r\n")) << log;
        EXPECT_TRUE(contains(log, "Source rows in the run's range: " +
                                      std::to_string(change.rangeRows) + " counted"))
            << log;
        EXPECT_TRUE(contains(log, "Documents in sync without a source row: " +
                                      std::to_string(change.orphans)))
            << log;
    }
    EXPECT_EQ(Count("sync"), 200002);
}

// Embedded rows are held to the types their columns give: a value of another type inside an
// embedded row is a difference, named by its path, with both types.
TEST_F(TVerifyTest, AnEmbeddedValueOfAnotherTypeIsADifferenceNamedByItsPath)
{
    RunSql("CREATE TABLE orders (id INT PRIMARY KEY, placed VARCHAR(10));"
           "CREATE TABLE order_lines (order_id INT NOT NULL, line_no INT NOT NULL, qty INT,"
           " price DECIMAL(10, 2), PRIMARY KEY (order_id, line_no));"
           "INSERT INTO orders VALUES (1, 'mon'), (2, 'tue');"
           "INSERT INTO order_lines VALUES (1, 1, 2, 9.50), (1, 2, 5, 0.25), (2, 1, 1, 1.00);");
    const std::string file = WriteSession(
        "orders.uld", session(m_database, "orders", "orders", "_id|placed",
                              "LoadType=Replace\r\nEmbeddings=lines\r\n"
                              "Embed.lines.Table=order_lines\r\nEmbed.lines.Join=id=order_id\r\n"
                              "Embed.lines.Columns=line_no,qty,price\r\n"));
    ASSERT_EQ(Run(file, {"verify=1", "writers=2"}), ExitSuccess) << LogText();
    EXPECT_TRUE(contains(LogText(), ": verified\r\n")) << LogText();

    // The JSON of a command makes a small number a 32-bit integer.
    MongoCommand(R"({"update": "orders", "updates": [{"q": {"_id": 1},)"
                 R"( "u": {"$set": {"lines.1.qty": 5}}}]})");
    EXPECT_EQ(Run(file, {"dryrun=1", "verify=1", "writers=1"}), ExitVerifyDifferences)
        << LogText();
    const std::string log = LogText();
    EXPECT_TRUE(contains(log, "Difference: _id 1, field lines.1.qty: source 5 (64-bit integer), "
                              "target 5 (32-bit integer)"))
        << log;
    EXPECT_TRUE(contains(log, "Sample: 2 rows compared field by field (seed 20240611), 1 differ"))
        << log;
}
