// A session as a sync job: tables read in key order (so that row windows are fixed parts of
// the table) and Upsert, which makes a collection equal its table however often it runs. Runs
// the real tarvelox binary; pymongo reads back what arrived.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"

#include <cstdio>
#include <set>

namespace {

// Exit codes as RunSession returns them: 0 for a run that succeeded, 2 for a session refused
// before any item ran, as the last test checks.
constexpr int ExitSuccess = 0;
constexpr int ExitNotStarted = 2;

// Builds the text of a session file: one [Convert] section with CRLF line ends, the table read
// from the test database, its columns mapped in order to the '|'-separated DestFields. keys is
// appended as it stands, so each of its lines must end in CRLF too.
std::string session(const std::string &database, const std::string &table,
                    const std::string &collection, const std::string &destFields,
                    const std::string &keys)
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           database + "\r\nShowViews=0\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\nDestFields=" + destFields + "\r\n" + keys;
}

// The rows after the first skipRows, at most loadRows of them: window(10, 10) loads rows 11 to 20,
// and window(30, 10) over 37 rows loads only the last 7.
std::string window(int skipRows, int loadRows)
{
    return "LoadRowsType=Part\r\nSkipRows=" + std::to_string(skipRows) +
           "\r\nLoadRows=" + std::to_string(loadRows) + "\r\n";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The documents without their _id, which an appended document gets from the server.
std::vector<TStoredDocument> withoutIds(std::vector<TStoredDocument> documents)
{
    // No column goes to _id here, so each collection's ids come from its own runs and differ; only
    // the row fields can be compared.
    for (TStoredDocument &document : documents)
        document.erase("_id");
    return documents;
}

} // namespace

class TSyncJobTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        // Without m_ready the tables are not made, so nothing below may rely on them.
        if (!m_ready)
            return;
        // Rows inserted out of key order; 'a' and 'A' are one name under the collation.
        RunSql(R"SQL(
CREATE TABLE pairs (grp VARCHAR(10) COLLATE utf8mb4_general_ci NOT NULL, n INT NOT NULL,
    v INT NOT NULL, PRIMARY KEY (grp, n));
INSERT INTO pairs SELECT ELT(1 + seq % 5, 'b', 'A', 'a', 'é', 'E'), seq, seq
    FROM seq_1_to_37 ORDER BY RAND(7);
CREATE TABLE heap (v INT NOT NULL);
INSERT INTO heap SELECT seq FROM seq_1_to_9;
)SQL");
    }
};

// The reference collection "full" comes from one run over all rows; "windows" is filled by
// appended windows of the same table.
TEST_F(TSyncJobTest, RowWindowsOverConsecutiveRunsAddUpToOneFullRun)
{
    // Ranges of 4 rows, so that windows start and end inside ranges and across them.
    const std::string keys = "KeyRangeRows=4\r\n";
    const std::string full =
        WriteSession("full.uld", session(m_database, "pairs", "full", "grp|n|v",
                                         keys + "LoadType=Replace\r\nLoadRowsType=All\r\n"));
    ASSERT_EQ(RunSession(full, PrefixedLogonParameters()), ExitSuccess) << LogText();
    // skip is 0, 10, 20 and 30, so the windows hold 10, 10, 10 and 7 rows: 37 in all, each row
    // once if the key order is fixed.
    for (int skip = 0; skip < 37; skip += 10) {
        SCOPED_TRACE("window from row " + std::to_string(skip + 1));
        const std::string part =
            WriteSession("part" + std::to_string(skip) + ".uld",
                         session(m_database, "pairs", "windows", "grp|n|v",
                                 keys + "LoadType=Append\r\n" + window(skip, 10)));
        ASSERT_EQ(RunSession(part, PrefixedLogonParameters()), ExitSuccess) << LogText();
        // pairs has a primary key, so the notice about the server's order, seen in the next test,
        // must not appear.
        EXPECT_FALSE(contains(LogText(), "server's order")) << LogText();
    }
    // v is seq, a distinct value from 1 to 37 for each row, so it tells the documents apart.
    const std::vector<TStoredDocument> whole = withoutIds(Documents("full", "v"));
    ASSERT_EQ(whole.size(), 37u);
    EXPECT_EQ(withoutIds(Documents("windows", "v")), whole) << "no row twice, none missing";
}

// heap has no key; window(2, 3) skips 2 of its 9 rows and loads the next 3, so the collection
// holds 3.
TEST_F(TSyncJobTest, ARowWindowOverATableWithoutKeySaysItsOrderIsTheServers)
{
    const std::string part =
        WriteSession("heap.uld", session(m_database, "heap", "heap", "v",
                                         "LoadType=Replace\r\n" + window(2, 3)));
    ASSERT_EQ(RunSession(part, PrefixedLogonParameters()), ExitSuccess) << LogText();
    EXPECT_EQ(Count("heap"), 3);
    const std::string log = LogText();
    const std::string notice = "From Table: " + m_database +
                               ".heap: the table has no primary or unique key to order its rows "
                               "by, so SkipRows and LoadRows count rows in the server's order, "
                               "which another run need not repeat\r\n";
    const size_t first = log.find(notice);
    EXPECT_NE(first, std::string::npos) << log;
    // A second search from just past the first match must fail, so the notice is logged once, not
    // once per batch.
    EXPECT_EQ(log.find(notice, first + 1), std::string::npos) << "one line";
}

TEST_F(TSyncJobTest, UpsertRunTwiceAfterUpdatesAndInsertsLeavesTheTablesRows)
{
    RunSql(R"SQL(
CREATE TABLE stock (id INT PRIMARY KEY, name VARCHAR(20), amount DECIMAL(8, 2));
INSERT INTO stock SELECT seq, CONCAT('item ', seq), seq / 4 FROM seq_1_to_30;
)SQL");
    // Ranges of 7 rows and batches of 4, so that neither lines up with the other.
    for (const char *writers : {"writers=1", "writers=2"}) {
        SCOPED_TRACE(writers);
        // writers[8] is the character after "writers=", so the passes write to stock_1 and
        // stock_2.
        const std::string collection = std::string("stock_") + writers[8];
        // A document of no row stays: Upsert replaces and inserts, it does not delete.
        InsertDocument(collection, R"({"_id": 1000, "name": "kept"})");
        const std::string file = WriteSession(
            collection + ".uld",
            session(m_database, "stock", collection, "_id|name|amount",
                    "LoadType=Upsert\r\nKeyRangeRows=7\r\nBatchSize=4\r\nLoadRowsType=All\r\n"));
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.push_back(writers);
        ASSERT_EQ(RunSession(file, parameters), ExitSuccess) << LogText();
        // 30 rows plus the kept document.
        EXPECT_EQ(Count(collection), 31);

        // Changes ids 3, 6, …, 30 (10 rows) and adds ids 101 to 105.
        RunSql("UPDATE stock SET name = CONCAT(name, ' changed'), amount = amount + 1 "
               "WHERE id % 3 = 0;"
               "INSERT INTO stock SELECT 100 + seq, CONCAT('new ', seq), seq FROM seq_1_to_5;");
        ASSERT_EQ(RunSession(file, parameters), ExitSuccess) << LogText();
        // The second run reads the 30 old rows and the 5 new ones.
        EXPECT_TRUE(contains(LogText(), "] 35 records    Elapsed: ")) << LogText();

        const std::vector<TStoredDocument> documents = Documents(collection);
        // 35 rows plus the kept document.
        ASSERT_EQ(documents.size(), 36u);
        for (const TStoredDocument &document : documents) {
            const std::string id = document.at("_id");
            SCOPED_TRACE(id);
            // Ids read back as type, colon, value, such as "int:3"; the number is what follows the
            // colon.
            const int number = std::stoi(id.substr(id.find(':') + 1));
            if (number == 1000) {
                EXPECT_EQ(document.at("name"), "string:\"kept\"");
                continue;
            }
            std::string name = number > 100 ? "new " + std::to_string(number - 100)
                                            : "item " + std::to_string(number);
            if (number < 100 && number % 3 == 0)
                name += " changed";
            EXPECT_EQ(document.at("name"), "string:\"" + name + "\"");
            // Only _id, name and amount: Upsert replaces the whole document rather than merging
            // fields into it.
            EXPECT_EQ(document.size(), 3u) << "no field of an earlier document is left";
        }
        // Puts stock back to its first 30 rows and values, so the next writers pass starts from
        // the same table.
        RunSql("DELETE FROM stock WHERE id > 100;"
               "UPDATE stock SET name = REPLACE(name, ' changed', '');"
               "UPDATE stock SET amount = id / 4;");
    }
}

TEST_F(TSyncJobTest, RejectedUpsertsAreTheRowsTheServerRefused)
{
    // A unique index of the collection refuses rows 3 and 6: the others are in, those two are
    // the bad rows, whatever a server tells of an unordered batch that fails part way.
    RunSql(R"SQL(
CREATE TABLE codes (id INT PRIMARY KEY, code VARCHAR(10));
INSERT INTO codes VALUES (1, 'a'), (2, 'b'), (3, 'taken'), (4, 'd'), (5, 'e'), (6, 'taken'),
    (7, 'g');
)SQL");
    // With this document in place, the unique index on code leaves no room for rows 3 and 6, whose
    // code is also "taken".
    InsertDocument("codes", R"({"_id": 99, "code": "taken"})");
    const std::string badFile = GetDocumentsFolder() + "/Tarvelox/codes_bad.csv";
    // Removed first, so the bad-rows file read below holds only this run's rows.
    std::remove(badFile.c_str());
    CreateUniqueIndex("codes", "code");
    const std::string file = WriteSession(
        "codes.uld", session(m_database, "codes", "codes", "_id|code",
                             "LoadType=Upsert\r\nErrorsToAllow=10\r\nLoadRowsType=All\r\n"));
    std::vector<std::string> parameters = PrefixedLogonParameters();
    parameters.push_back("writers=1");
    // The run goes on past the refused rows, since ErrorsToAllow is 10, but does not end with
    // success.
    EXPECT_NE(RunSession(file, parameters), ExitSuccess);
    const std::string log = LogText();
    EXPECT_TRUE(contains(log, "Write Data Error, at:  Row 3\r\n")) << log;
    EXPECT_TRUE(contains(log, "Write Data Error, at:  Row 6\r\n")) << log;
    EXPECT_TRUE(contains(log, ".  2 rows can not convert.\r\n")) << log;
    // The bad-rows file starts with the UTF-8 byte order mark, then each refused row as quoted CSV
    // with CRLF line ends.
    EXPECT_EQ(ReadFile(badFile), "\xEF\xBB\xBF\"3\",\"taken\"\r\n\"6\",\"taken\"\r\n");
    std::set<std::string> ids;
    for (const TStoredDocument &document : Documents("codes"))
        ids.insert(document.at("_id"));
    // Document 99 and rows 1, 2, 4, 5 and 7.
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids.count("int:3") + ids.count("int:6"), 0u);
}

TEST_F(TSyncJobTest, UpsertWithoutAColumnGoingToIdIsRefusedBeforeAnythingRuns)
{
    RunSql("CREATE TABLE plain (id INT PRIMARY KEY, name VARCHAR(20));"
           "INSERT INTO plain VALUES (1, 'one');");
    const std::string file =
        WriteSession("plain.uld", session(m_database, "plain", "plain", "id|name",
                                          "LoadType=Upsert\r\nLoadRowsType=All\r\n"));
    // DestFields is id|name, so no column goes to _id, and Upsert needs one to find each document.
    EXPECT_EQ(RunSession(file, PrefixedLogonParameters()), ExitNotStarted) << LogText();
    const std::string log = LogText();
    EXPECT_TRUE(contains(log, "invalid session file: " + file +
                                  ": the key LoadType has the value \"Upsert\", but no column of "
                                  "the item \"plain\" goes to the field _id"))
        << log;
    // The refusal comes before any row is written.
    EXPECT_EQ(Count("plain"), 0);
}
