// Document shaping end to end: destination fields with dots become embedded documents and
// "_id.<part>" fields a composite key, in every convert kind and with one writer and two; what
// arrived read back with pymongo.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"
#include "UStringList.h"

#include <string>
#include <vector>

namespace {

// Exit codes the runner returns as checked below: 0 when every row arrived, 1 when the run
// finished but rows were rejected (the duplicate key case), and 2 when the session was refused
// before any convert started (a bad field map).
constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int ExitNotStarted = 2;

// Two tables of one shape; a NULL leaves its field out, and a document none of whose fields
// has a value is left out with them.
const char *const PeopleTables = R"SQL(
CREATE TABLE people_a (id INT PRIMARY KEY, city VARCHAR(20), name VARCHAR(20), zip VARCHAR(10),
                       lat DOUBLE, lon DOUBLE);
CREATE TABLE people_b LIKE people_a;
INSERT INTO people_a VALUES (1, 'Paris', 'Ada', '75001', 48.85, 2.35),
                            (2, NULL, 'Bob', NULL, 51.5, NULL);
INSERT INTO people_b VALUES (3, 'Oslo', NULL, NULL, NULL, NULL);
)SQL";

// Columns id, city, name, zip, lat, lon: the fields of one document need not be side by side.
const char *const NestedFields = "_id|address.city|name|address.zip|geo.pos.lat|geo.pos.lon";

// Builds the [Convert] section of a session file as CRLF-ended key=value lines. The keys text goes
// in as it stands between SourceStoreType and LoadRowsType, so it must end with its own CRLF or
// the next key would run onto its last value.
std::string convertSection(const std::string &kind, const std::string &sourceType,
                           const std::string &destType, const std::string &keys,
                           const std::string &loadType = "Replace")
{
    return "[Convert]\r\nConvertType=" + kind + "\r\nSourceType=" + sourceType +
           "\r\nDestType=" + destType + "\r\nSourceStoreType=\r\n" + keys +
           "LoadRowsType=All\r\nLoadType=" + loadType + "\r\n";
}

// Reads one table into one collection. Replace is the default; the second session for people_b
// passes Append so it adds to the collection the first session filled.
std::string tableSession(const std::string &database, const std::string &table,
                         const std::string &collection, const std::string &fields,
                         const std::string &loadType = "Replace")
{
    return convertSection("TableToMongoCollection", "Table", "MongoCollection",
                          "SourceSchema=" + database + "\r\nShowViews=0\r\nSourceTable=" + table +
                              "\r\nCollection=" + collection + "\r\nDestFields=" + fields + "\r\n",
                          loadType);
}

// The database is unnamed and unused because the query names its tables itself; the parameter is
// kept so the function fits TKind::Session. The union gives all three rows in one session.
std::string querySession(const std::string &, const std::string &collection,
                         const std::string &fields)
{
    return convertSection("QueryToMongoCollection", "Query", "MongoCollection",
                          "Sql=select * from people_a union all select * from people_b"
                          "\r\nCollection=" +
                              collection + "\r\nDestFields=" + fields + "\r\n");
}

// Both tables are read in one session by listing them in SelectedItems, all into one collection.
std::string tableSetSession(const std::string &database, const std::string &collection,
                            const std::string &fields)
{
    return convertSection("TableSetToMongoCollection", "TableSet", "MongoCollection",
                          "SourceSchema=" + database +
                              "\r\nShowViews=0\r\nSelectedItems=people_a,people_b"
                              "\r\nCollection=" +
                              collection + "\r\nDestFields=" + fields + "\r\n");
}

// Both tables appended to one existing collection (a new one would take the columns' own
// names), each by its field map.
std::string collectionSetSession(const std::string &database, const std::string &collection,
                                 const std::string &fields)
{
    // Each destination name is paired with the source column at the same index, giving entries
    // such as "-1;id;_id;;0" and "|-1;city;address.city;;0". The fields strings passed here hold
    // six names, one for each entry of columns.
    const TStringList names = TStringList::SplitAt(fields, '|');
    const char *const columns[] = {"id", "city", "name", "zip", "lat", "lon"};
    std::string map;
    for (int index = 0; index < names.Count(); ++index)
        map += std::string(index > 0 ? "|" : "") + "-1;" + columns[index] + ";" + names[index] +
               ";;0";
    // Both tables get the same field map and the same collection, and the load is Append so the
    // document placed there beforehand stays.
    return convertSection("TableSetToMongoCollectionSet", "TableSet", "MongoCollectionSet",
                          "SourceSchema=" + database +
                              "\r\nShowViews=0\r\nSelectedItems=people_a,people_b"
                              "\r\nCollectionMaps=-1;people_a;" +
                              collection + "|-1;people_b;" + collection +
                              "\r\nFieldsMaps=people_a=" + map + ",people_b=" + map + "\r\n",
                          "Append");
}

// One convert kind under test: the session file name it is written to, a builder for its [Convert]
// section with one shared signature, and whether it adds to an existing collection.
struct TKind
{
    const char *FileName;
    std::string (*Session)(const std::string &database, const std::string &collection,
                           const std::string &fields);
    // The kind appends to a collection that exists: it keeps the document that was there.
    bool Appends = false;
};

// The table kind is wrapped so it reads people_a only. The collection set kind is the only one
// marked as appending.
const TKind Kinds[] = {
    {"people.uld",
     [](const std::string &database, const std::string &collection, const std::string &fields) {
         // The table kind reads one table: the other's row is added by a second session.
         return tableSession(database, "people_a", collection, fields);
     }},
    {"people.ulq", querySession},
    {"people.uls", tableSetSession},
    {"people.ula", collectionSetSession, true},
};

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

class TEndToEndShapingTest : public TEndToEndTest
{
protected:
    // The two source tables are created only when the base fixture has set m_ready.
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (m_ready)
            RunSql(PeopleTables);
    }

    // The old log is removed first so LogText shows only this run. The writers text goes after the
    // logon parameters.
    int run(const std::string &session, const std::string &writers)
    {
        std::remove(LogFileName().c_str());
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.push_back(writers);
        return RunSession(session, parameters);
    }
};

TEST_F(TEndToEndShapingTest, DottedFieldsArriveAsEmbeddedDocumentsInEveryKindAndWriterCount)
{
    // A NULL column leaves its field out, and a nested document none of whose fields has a value
    // is left out too. Bob has no city and no zip, so he has no address. His lon is NULL, so his
    // geo.pos holds lat alone. Row 3 has no name.
    const std::vector<TStoredDocument> expected{
        {{"_id", "int:1"},
         {"address", "object:{\"city\": \"Paris\", \"zip\": \"75001\"}"},
         {"name", "string:\"Ada\""},
         {"geo", "object:{\"pos\": {\"lat\": 48.85, \"lon\": 2.35}}"}},
        {{"_id", "int:2"},
         {"name", "string:\"Bob\""},
         {"geo", "object:{\"pos\": {\"lat\": 51.5}}"}},
        {{"_id", "int:3"}, {"address", "object:{\"city\": \"Oslo\"}"}},
    };
    // Each kind and writer count gets its own collection, people_1 to people_8, so runs cannot see
    // each other's documents.
    int round = 0;
    for (const TKind &kind : Kinds) {
        for (const char *writers : {"writers=1", "writers=2"}) {
            SCOPED_TRACE(std::string(kind.FileName) + " " + writers);
            const std::string collection = "people_" + std::to_string(++round);
            std::vector<TStoredDocument> wanted = expected;
            // The appending kind writes into a collection that already holds {_id: 99}, and that
            // document must still be there afterwards.
            if (kind.Appends) {
                InsertDocument(collection, R"({"_id": 99})");
                wanted.push_back({{"_id", "int:99"}});
            }
            const std::string session =
                WriteSession(kind.FileName, kind.Session(m_database, collection, NestedFields));
            EXPECT_EQ(run(session, writers), ExitSuccess) << LogText();
            // The table kind read only people_a, so people_b's row 3 is appended by a second
            // session into the same collection.
            if (std::string(kind.FileName) == "people.uld") {
                const std::string second =
                    WriteSession("people_b.uld", tableSession(m_database, "people_b", collection,
                                                              NestedFields, "Append"));
                EXPECT_EQ(run(second, writers), ExitSuccess) << LogText();
            }
            // The 64-bit prefix is turned into the 32-bit one, for example "long:3" becomes
            // "int:3", so both readings compare equal to the expected list.
            std::vector<TStoredDocument> documents = Documents(collection);
            // Integers arrive as 32 or 64 bits depending on the column's reading.
            for (TStoredDocument &document : documents)
                if (document["_id"].rfind("long:", 0) == 0)
                    document["_id"] = "int:" + document["_id"].substr(5);
            EXPECT_EQ(documents, wanted);
        }
    }
}

TEST_F(TEndToEndShapingTest, FieldNamesThatMakeNoPlaceInADocumentStopTheRunNamingKeyAndValue)
{
    // Each case is a field map that cannot be laid out as one document, paired with the reason
    // text the log must give.
    struct TCase
    {
        const char *Fields;
        const char *Reason;
    };
    // The first case uses "a" as a plain value and also as the document holding "a.b". The last
    // case names "a.b" in its second and fifth places.
    const TCase cases[] = {
        {"_id|a|name|a.b|c|d", "names the field \"a\" both as a value and as the document of "
                               "\"a.b\""},
        {"_id|a..b|name|c|d|e", "names the field \"a..b\", whose path has an empty part"},
        {"_id|.a|name|c|d|e", "names the field \".a\", whose path has an empty part"},
        {"_id|a.|name|c|d|e", "names the field \"a.\", whose path has an empty part"},
        {"_id|a.$b|name|c|d|e", "names the field \"a.$b\", whose part \"$b\" starts with \"$\""},
        {"_id|a.b|name|a/b.c|a.b|e", "names the field \"a.b\" twice"},
    };
    for (const TKind &kind : Kinds) {
        // The collection set kind carries its names in FieldsMaps, so its error names that key.
        // The other kinds name DestFields.
        const std::string key =
            std::string(kind.FileName) == "people.ula" ? "FieldsMaps" : "DestFields";
        for (const TCase &invalid : cases) {
            SCOPED_TRACE(std::string(kind.FileName) + " " + invalid.Fields);
            const std::string session =
                WriteSession(kind.FileName, kind.Session(m_database, "people", invalid.Fields));
            // A refused map gives exit code 2, and no "Start Convert" may appear in the log, so
            // the run stopped before converting.
            EXPECT_EQ(run(session, "writers=2"), ExitNotStarted) << LogText();
            const std::string log = LogText();
            EXPECT_TRUE(contains(log, "the key " + key + " has the value \"")) << log;
            EXPECT_TRUE(contains(log, invalid.Reason)) << log;
            EXPECT_FALSE(contains(log, "Start Convert")) << log;
        }
    }
    // Across all 24 refused runs, nothing reached the people collection.
    EXPECT_EQ(Count("people"), 0);
}

TEST_F(TEndToEndShapingTest, CompositeKeysDealWholeKeysToWritersAndKeepTheFirstOfADuplicate)
{
    // No key in the source: two rows share the key (1, 2), and only the first one stays.
    RunSql(R"SQL(
CREATE TABLE order_lines (order_id INT, line_no INT, qty INT, note VARCHAR(20));
INSERT INTO order_lines VALUES (1, 1, 5, 'a'), (1, 2, 7, 'first'), (2, 1, 1, 'b'),
    (1, 2, 9, 'again'), (2, 2, 3, 'c');
)SQL");
    // Rejected rows are written to this file.
    const std::string badFile = GetDocumentsFolder() + "/Tarvelox/order_lines_bad.csv";
    for (const char *writers : {"writers=1", "writers=2"}) {
        SCOPED_TRACE(writers);
        // The file is removed first so each writer count's check sees only its own rejects.
        std::remove(badFile.c_str());
        // The composite key is built from order_id and line_no, and both item fields are nested.
        // ErrorsToAllow lets the duplicate be rejected without stopping the run. BatchSize=2
        // splits the five rows over several batches.
        const std::string session = WriteSession(
            "order_lines.uld",
            convertSection("TableToMongoCollection", "Table", "MongoCollection",
                           "SourceSchema=" + m_database +
                               "\r\nShowViews=0\r\nSourceTable=order_lines\r\nCollection="
                               "order_lines\r\nDestFields=_id.order|_id.line|item.qty|item.note"
                               "\r\nErrorsToAllow=10\r\nBatchSize=2\r\n"));
        // One row is rejected, so the run finishes with code 1, not 0.
        EXPECT_EQ(run(session, writers), ExitItemsFailed) << LogText();

        // Five rows minus the one duplicate leave four. The expected list runs in ascending qty
        // order (1, 3, 5, 7), which matches the field passed here.
        std::vector<TStoredDocument> documents = Documents("order_lines", "item.qty");
        ASSERT_EQ(documents.size(), 4u);
        std::vector<std::string> seen;
        for (const TStoredDocument &document : documents)
            seen.push_back(document.at("_id") + " " + document.at("item"));
        // The key (1, 2) keeps 'first' with qty 7, the row that came first in the table. The later
        // 'again' with qty 9 is missing with both one writer and two.
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "object:{\"order\": 2, \"line\": 1} object:{\"qty\": 1, \"note\": "
                            "\"b\"}",
                            "object:{\"order\": 2, \"line\": 2} object:{\"qty\": 3, \"note\": "
                            "\"c\"}",
                            "object:{\"order\": 1, \"line\": 1} object:{\"qty\": 5, \"note\": "
                            "\"a\"}",
                            "object:{\"order\": 1, \"line\": 2} object:{\"qty\": 7, \"note\": "
                            "\"first\"}"}));
        // The rejected row keeps its source texts, read back from its nested fields.
        EXPECT_TRUE(contains(LogText(), "E11000 duplicate key")) << LogText();
        // The bad file starts with the UTF-8 byte order mark. It then holds the rejected row's
        // four source values, each quoted and comma-separated, with a CRLF at the end.
        EXPECT_EQ(ReadFile(badFile), "\xEF\xBB\xBF\"1\",\"2\",\"9\",\"again\"\r\n");
    }
}
