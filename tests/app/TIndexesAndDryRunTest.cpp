// The tarvelox binary end to end: a table's indexes carried over to its collection, and a dry
// run that rejects exactly the rows the run would, writing nothing; pymongo reads back.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;

std::string tableSession(const std::string &database, const std::string &table,
                         const std::string &collection, const std::string &keys)
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           database + "\r\nShowViews=0\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\nLoadRowsType=All\r\n" + keys;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Each rejected row's entry of a run's log: its heading line (row, column, value) and the
// first line of its reason, sorted (several writers report rows in no fixed order).
std::vector<std::string> rejectedRows(const std::string &log)
{
    std::vector<std::string> rows;
    for (const char *heading : {"] Set Value Error, at ", "] Write Data Error, at"}) {
        for (size_t found = log.find(heading); found != std::string::npos;
             found = log.find(heading, found + 1)) {
            const size_t firstEnd = log.find("\r\n", found);
            const size_t secondEnd = log.find("\r\n", firstEnd + 2);
            rows.push_back(log.substr(found + 2, secondEnd - found - 2));
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The line that starts with the text, without its line break; empty when there is none.
std::string lineStartingWith(const std::string &log, const std::string &start)
{
    const size_t found = log.find(start);
    if (found == std::string::npos)
        return std::string();
    return log.substr(found, log.find("\r\n", found) - found);
}

} // namespace

class TEndToEndIndexesTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (!m_ready)
            return;
        RunSql("CREATE TABLE people (id INT PRIMARY KEY, email VARCHAR(40), first VARCHAR(20), "
               "last VARCHAR(20), secret VARCHAR(20), UNIQUE KEY email_unique (email), "
               "KEY name_idx (last, first), KEY secret_idx (secret, last));"
               "INSERT INTO people VALUES (1, 'ada@example.org', 'Ada', 'Lovelace', 's1'), "
               "(2, 'bob@example.org', 'Bob', 'Lovelace', 's2'), "
               "(3, 'eve@example.org', 'Eve', 'Hopper', 's3');");
    }

    // Every column but "secret", under other names.
    std::string peopleSession(const std::string &collection, const std::string &destFields,
                              const std::string &keys)
    {
        return WriteSession(collection + ".uld",
                            tableSession(m_database, "people", collection,
                                         "Columns=1|2|3|4\r\nSelectedColumnNames=id|email|first|"
                                         "last\r\nDestFields=" +
                                             destFields + "\r\n" + keys));
    }
};

TEST_F(TEndToEndIndexesTest, TheTablesIndexesBecomeIndexesOnTheFieldsItsColumnsWentTo)
{
    struct TCase
    {
        const char *Collection;
        const char *DestFields;
        const char *Keys;
        std::map<std::string, std::string> Indexes;
    };
    const TCase cases[] = {
        // The primary key is "_id", which needs no index of its own; "secret_idx" names a
        // column that is not converted.
        {"people_id",
         "_id|mail|given|family",
         "LoadType=Replace\r\nCreateIndexes=1\r\n",
         {{"_id_", "_id:1"}, {"email_unique", "unique mail:1"}, {"name_idx", "family:1,given:1"}}},
        // A primary key under another name is a unique index.
        {"people_key",
         "person_id|mail|given|family",
         "LoadType=Append\r\nCreateIndexes=1\r\n",
         {{"_id_", "_id:1"},
          {"PRIMARY", "unique person_id:1"},
          {"email_unique", "unique mail:1"},
          {"name_idx", "family:1,given:1"}}},
        // A session file from before the key existed loads as it always did.
        {"people_old", "_id|mail|given|family", "LoadType=Replace\r\n", {{"_id_", "_id:1"}}},
    };
    for (const TCase &indexCase : cases) {
        SCOPED_TRACE(indexCase.Collection);
        std::remove(LogFileName().c_str());
        const std::string session =
            peopleSession(indexCase.Collection, indexCase.DestFields, indexCase.Keys);

        EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

        EXPECT_EQ(Indexes(indexCase.Collection), indexCase.Indexes);
        EXPECT_EQ(Count(indexCase.Collection), 3);
        const std::string log = LogText();
        const bool creates = indexCase.Indexes.size() > 1;
        EXPECT_EQ(
            contains(log, "Index secret_idx not created: its column secret is not converted"),
            creates)
            << log;
        EXPECT_EQ(contains(log, "Index name_idx created on family, given"), creates) << log;
        EXPECT_FALSE(contains(log, "Index PRIMARY not created")) << log;
    }
}

// A query's rows come from no one table: a query session whose file asks for indexes (written
// by hand; the window offers no such tick for a query) makes none, and the log says why.
TEST_F(TEndToEndIndexesTest, AQuerySessionAskingForIndexesMakesNoneAndSaysWhy)
{
    const std::string session = WriteSession(
        "people_query.ulq",
        "[Convert]\r\nConvertType=QueryToMongoCollection\r\nSourceType=Query\r\n"
        "DestType=MongoCollection\r\nSourceStoreType=\r\nSql=select id, email from people\r\n"
        "Collection=people_query\r\nLoadType=Replace\r\nLoadRowsType=All\r\n"
        "DestFields=_id|mail\r\nCreateIndexes=1\r\n");

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    EXPECT_EQ(Indexes("people_query"), (std::map<std::string, std::string>{{"_id_", "_id:1"}}));
    EXPECT_EQ(Count("people_query"), 3);
    EXPECT_TRUE(contains(LogText(), "No indexes created: the rows of a query come from no one "
                                    "table whose indexes could be carried over"))
        << LogText();
}

// Tables into as many collections: each collection gets the indexes of its own table, on the
// columns' own names.
TEST_F(TEndToEndIndexesTest, EachTableOfATableSetGivesItsOwnCollectionItsIndexes)
{
    RunSql("CREATE TABLE tags (name VARCHAR(20), weight INT, UNIQUE KEY tag_name (name));"
           "INSERT INTO tags VALUES ('a', 1), ('b', 2);");
    const std::string session = WriteSession(
        "shop.ula",
        "[Convert]\r\nConvertType=TableSetToMongoCollectionSet\r\nSourceType=TableSet\r\n"
        "DestType=MongoCollectionSet\r\nSourceStoreType=\r\nSourceSchema=" +
            m_database +
            "\r\nShowViews=0\r\nSelectedItems=people,tags\r\nLoadType=Replace\r\n"
            "CollectionMaps=-1;people;To Be Created|-1;tags;To Be Created\r\nFieldsMaps=\r\n"
            "LoadRowsType=All\r\nCreateIndexes=1\r\n");

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    EXPECT_EQ(Indexes("people"),
              (std::map<std::string, std::string>{{"_id_", "_id:1"},
                                                  {"PRIMARY", "unique id:1"},
                                                  {"email_unique", "unique email:1"},
                                                  {"name_idx", "last:1,first:1"},
                                                  {"secret_idx", "secret:1,last:1"}}));
    EXPECT_EQ(Indexes("tags"), (std::map<std::string, std::string>{
                                   {"_id_", "_id:1"}, {"tag_name", "unique name:1"}}));
}

// Several tables into one collection: the first table's indexes once the last table is in,
// none unique, since the tables' keys repeat across them.
TEST_F(TEndToEndIndexesTest, SimilarTablesIntoOneCollectionGetTheFirstTablesIndexesNotUnique)
{
    RunSql("CREATE TABLE north (id INT PRIMARY KEY, region VARCHAR(10), UNIQUE KEY "
           "region_once (region));"
           "CREATE TABLE south LIKE north;"
           "INSERT INTO north VALUES (1, 'a'), (2, 'b');"
           "INSERT INTO south VALUES (1, 'a');");
    const std::string session = WriteSession(
        "regions.uls",
        "[Convert]\r\nConvertType=TableSetToMongoCollection\r\nSourceType=TableSet\r\n"
        "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
            m_database +
            "\r\nShowViews=0\r\nSelectedItems=north,south\r\nCollection=regions\r\n"
            "LoadType=Replace\r\nDestFields=key|region\r\nLoadRowsType=All\r\n"
            "CreateIndexes=1\r\n");

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    EXPECT_EQ(Count("regions"), 3);
    EXPECT_EQ(Indexes("regions"),
              (std::map<std::string, std::string>{
                  {"_id_", "_id:1"}, {"PRIMARY", "key:1"}, {"region_once", "region:1"}}));
}

// A unique index over values that are not unique in the collection (an Append into one that
// held a row of the same e-mail) fails the item with the server's reason; the rows stay.
TEST_F(TEndToEndIndexesTest, AnIndexTheServerRefusesFailsTheItemWithTheServersReason)
{
    InsertDocument("people_twice", R"({"mail": "ada@example.org"})");
    const std::string session = peopleSession("people_twice", "_id|mail|given|family",
                                              "LoadType=Append\r\nCreateIndexes=1\r\n");

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitItemsFailed) << LogText();

    const std::string log = LogText();
    EXPECT_TRUE(contains(log, "The index email_unique could not be created on the collection "
                              "people_twice: "))
        << log;
    // MongoDB says E11000; FerretDB on SQLite names the constraint.
    EXPECT_TRUE(contains(log, "E11000") || contains(log, "UNIQUE constraint failed")) << log;
    EXPECT_TRUE(contains(log, "Convert Failed")) << log;
    EXPECT_EQ(Count("people_twice"), 4);
    EXPECT_EQ(Indexes("people_twice").count("email_unique"), 0u);
}

class TEndToEndDryRunTest : public TEndToEndTest
{
protected:
    int run(const std::string &session, bool dryRun)
    {
        std::remove(LogFileName().c_str());
        std::vector<std::string> parameters = PrefixedLogonParameters();
        if (dryRun)
            parameters.push_back("dryrun=1");
        return RunSession(session, parameters);
    }
};

// A table with rows the writer cannot store for several reasons (one of them twice, with
// other values): the dry run rejects the same rows for the same reasons as the run after it,
// and leaves neither a collection, a claim nor a bad-row file behind.
TEST_F(TEndToEndDryRunTest, RejectsTheRowsTheRunRejectsAndWritesNothing)
{
    RunSql(R"SQL(
SET SESSION sql_mode = '';
CREATE TABLE mixed (id INT PRIMARY KEY, note TEXT, wide DECIMAL(20,0), huge DECIMAL(65,30),
    born DATE);
INSERT INTO mixed VALUES
    (1, 'ok', NULL, NULL, '2024-01-02'),
    (2, 'NumberLong(99999999999999999999)', NULL, NULL, NULL),
    (3, 'NumberLong(123456789012345678901)', NULL, NULL, NULL),
    (4, 'fine', 12345678901234567890, NULL, '0000-00-00'),
    (5, 'fine', NULL, 12345678901234567890123456789012345.5, NULL),
    (6, 'NumberInt(x)', NULL, NULL, NULL),
    (7, 'last', NULL, NULL, NULL);
)SQL");
    const std::string badFile = GetDocumentsFolder() + "/Tarvelox/mixed_bad.csv";
    std::remove(badFile.c_str());
    std::remove((badFile + ".bak").c_str());
    const std::string session = WriteSession(
        "mixed.uld", tableSession(m_database, "mixed", "mixed",
                                  "DestFields=_id|note|wide|huge|born\r\nLoadType=Replace\r\n"
                                  "ErrorsToAllow=0\r\nCreateIndexes=1\r\n"));
    // FerretDB 1 stores no Decimal128, so the wide DECIMAL's row fails there too.
    const int rejected = ServerIsFerretDB1() ? 5 : 4;

    EXPECT_EQ(run(session, true), ExitItemsFailed);
    const std::string dryLog = LogText();
    EXPECT_TRUE(contains(dryLog, "Dry run: 7 rows read, " + std::to_string(7 - rejected) +
                                     " would be written, " + std::to_string(rejected) +
                                     " would be rejected"))
        << dryLog;
    EXPECT_TRUE(contains(dryLog, "Would be rejected: 2 rows: Col: 1 [note]: NumberLong("
                                 "99999999999999999999) does not fit 64 bits (first at Row 2)"))
        << dryLog;
    int reasonRows = 0;
    for (size_t found = dryLog.find("Would be rejected: "); found != std::string::npos;
         found = dryLog.find("Would be rejected: ", found + 1))
        reasonRows += std::stoi(dryLog.substr(found + 19));
    EXPECT_EQ(reasonRows, rejected) << dryLog;
    EXPECT_TRUE(CollectionNames().empty());
    EXPECT_FALSE(FileExists(badFile));
    EXPECT_FALSE(contains(dryLog, "Index ")) << "a dry run creates no index";

    EXPECT_EQ(run(session, false), ExitItemsFailed);
    const std::string log = LogText();
    EXPECT_EQ(rejectedRows(dryLog), rejectedRows(log));
    EXPECT_EQ(rejectedRows(log).size(), static_cast<size_t>(rejected)) << log;
    const std::string accounting = lineStartingWith(log, "Rows read: ");
    EXPECT_EQ(accounting, "Rows read: 7 = written " + std::to_string(7 - rejected) +
                              " + rejected " + std::to_string(rejected) +
                              " + outcome unknown 0 + skipped 0");
    EXPECT_EQ(lineStartingWith(dryLog, "Rows read: "), accounting);
    EXPECT_EQ(Count("mixed"), 7 - rejected);
    EXPECT_TRUE(FileExists(badFile));
}

// Rows that all fit: the dry run ends with 0 and still writes nothing, not even a Replace's
// drop of the collection that is there.
TEST_F(TEndToEndDryRunTest, RowsThatAllFitEndWithZeroAndTheTargetStaysAsItWas)
{
    RunSql("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20));"
           "INSERT INTO items VALUES (1, 'one'), (2, 'two');");
    InsertDocument("items", R"({"name": "from before"})");
    const std::string session =
        WriteSession("items.uld", tableSession(m_database, "items", "items",
                                               "DestFields=_id|name\r\nLoadType=Replace\r\n"));

    EXPECT_EQ(run(session, true), ExitSuccess) << LogText();

    EXPECT_TRUE(contains(LogText(), "Dry run: 2 rows read, 2 would be written, 0 would be "
                                    "rejected"))
        << LogText();
    EXPECT_EQ(CollectionNames(), std::vector<std::string>{"items"});
    const std::vector<TStoredDocument> documents = Documents("items", "name");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].at("name"), "string:\"from before\"");
}
