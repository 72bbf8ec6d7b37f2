// The writer against the real test server (FerretDB); what arrived is read back with pymongo.

#include "ULog.h"
#include "UMongoAuth.h"
#include "UMongoConnection.h"
#include "UMongoInsertBatch.h"
#include "UMongoWire.h"
#include "UMongoWriter.h"
#include "UStringUtils.h"
#include "UTableStruct.h"

#include "MockMongoServer.h"
#include "TMongoWriterTestSupport.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A Replace run into the collection, rows batched by the size given.
void startReplaceRun(TMongoWriter &writer, TMongoConnection &connection,
                     const std::string &collection, int batchSize, const TStringList &fields)
{
    writer.SetConnection(&connection);
    writer.CollectionName = collection;
    writer.LoadType = "Replace";
    writer.SetBatchSize(batchSize);
    writer.SetFieldNames(fields);
    writer.BeforeWork();
}

void writeRow(TMongoWriter &writer, const std::vector<std::string> &values)
{
    writer.BeginRecord();
    for (size_t i = 0; i < values.size(); ++i)
        writer.SetValue(static_cast<int>(i), values[i]);
    writer.Write();
}

} // namespace

TEST(TMongoWriterServer, UnorderedInsertReportsEachRejectedDocumentByPosition)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    TMongoWire wire(server.Database);
    wire.Open(server.Host, server.Port);
    Authenticate(wire, server.User, server.Password, authDatabaseOf(server));
    const std::string collection = freshCollection(server, "insertbatch");

    TMongoInsertBatch batch;
    batch.Start(wire.DatabaseName(), collection, false);
    for (const int id : {1, 1, 2, 2, 3}) {
        const PBSONDocument document = BuildBSONDocument({"_id", id, "v", "x"});
        ASSERT_EQ(batch.Append(*document), TMongoInsertBatch::TAppendResult::Added);
    }
    TWriteOutcome outcome;
    batch.Send(wire, outcome);
    EXPECT_TRUE(outcome.Ok);
    ASSERT_EQ(outcome.WriteErrors.size(), 2u);
    EXPECT_EQ(outcome.WriteErrors[0].Index, 1);
    EXPECT_EQ(outcome.WriteErrors[1].Index, 3);
    EXPECT_NE(outcome.WriteErrors[0].Message.find("E11000"), std::string::npos);
    // Unordered: the documents after a rejected one still went in.
    EXPECT_EQ(countOf(server, collection), "3\n");
}

TEST(TMongoWriterServer, DocumentsArriveWithTheTypesTheTextsDecide)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string collection = freshCollection(server, "typing");
    for (const int batchSize : {1, 1000}) {
        SCOPED_TRACE(batchSize);
        TMongoWriter writer;
        startReplaceRun(writer, *connection, collection, batchSize,
                        {"id", "count", "price", "flag", "when", "day", "name", "doc", "list",
                         "small", "big", "iso", "a/b", "empty"});
        writeRow(writer, {"1", "12", "12.5", "true", "2024-01-02 03:04:05", "2024-01-02", "abc",
                          "{\"x\":1,\"y\":{\"z\":\"w\"}}", "[1,2]", "NumberInt(7)",
                          "NumberLong(9007199254740993)", "ISODate(\"2024-05-06T07:08:09Z\")",
                          "slash", ""});
        writeRow(writer, {"2", "12.75", "7", "0", "2024-01-03 00:00:00", "0000-00-00", "12", "",
                          "[]", "NumberInt(-1)", "NumberLong(-5)", "", "", "x"});
        writer.Flush();
        writer.AfterWork();
        EXPECT_EQ(dumpCollection(server, collection, "id"),
                  "id=int64:1 count=int64:12 price=double:12.5 flag=bool:true "
                  "when=date:2024-01-02 03:04:05 day=date:2024-01-02 00:00:00 name=string:abc "
                  "doc=document:{x=int32:1,y=document:{z=string:w}} "
                  "list=array:[int32:1,int32:2] small=int32:7 big=int64:9007199254740993 "
                  "iso=date:2024-05-06 07:08:09 a_b=string:slash\n"
                  "id=int64:2 count=double:12.75 price=double:7.0 flag=bool:false "
                  "when=date:2024-01-03 00:00:00 day=string:0000-00-00 name=string:12 "
                  "list=array:[] small=int32:-1 big=int64:-5 empty=string:x\n");
    }
}

// Rows are encoded from the writer's values without a document in between; their fields still
// keep the order a document gives its keys: the order columns were first set in since the run
// began, whatever order later rows set them in, a column set twice keeping its place.
TEST(TMongoWriterServer, FieldsKeepTheOrderTheirColumnsWereFirstSetIn)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string collection = freshCollection(server, "fieldorder");
    for (const int batchSize : {1, 1000}) {
        SCOPED_TRACE(batchSize);
        TMongoWriter writer;
        startReplaceRun(writer, *connection, collection, batchSize, {"id", "b", "c"});
        const auto setRow = [&writer](const std::vector<std::pair<int, std::string>> &values) {
            writer.BeginRecord();
            for (const auto &[column, text] : values)
                writer.SetValue(column, text);
            writer.Write();
        };
        setRow({{2, "c1"}, {0, "1"}, {1, "b1"}});
        setRow({{0, "2"}, {1, "b2"}, {2, "c2"}});
        setRow({{1, "b3"}, {0, "30"}, {2, "c3"}, {0, "3"}});
        writer.Flush();
        writer.AfterWork();
        EXPECT_EQ(dumpCollection(server, collection, "id"),
                  "c=string:c1 id=int64:1 b=string:b1\n"
                  "c=string:c2 id=int64:2 b=string:b2\n"
                  "c=string:c3 id=int64:3 b=string:b3\n");
        EXPECT_EQ(writer.RowDocument().Keys(), (std::vector<std::string>{"c", "id", "b"}));

        // A new run begins the order again.
        writer.BeforeWork();
        setRow({{0, "4"}, {1, "b4"}, {2, "c4"}});
        writer.Flush();
        writer.AfterWork();
        EXPECT_EQ(dumpCollection(server, collection, "id"),
                  "id=int64:4 b=string:b4 c=string:c4\n");
    }
}

TEST(TMongoWriterServer, ReplaceDropsTheCollectionAndAppendAdds)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string collection = freshCollection(server, "loadtype");
    struct TCase
    {
        const char *LoadType;
        const char *Count;
    };
    // A missing collection is no failure for Replace; "REPLACE" replaces as well.
    const TCase cases[] = {
        {"Replace", "2\n"}, {"Append", "4\n"}, {"REPLACE", "2\n"}, {"anything", "4\n"}};
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.LoadType);
        TMongoWriter writer;
        writer.SetConnection(connection.get());
        writer.CollectionName = collection;
        writer.LoadType = entry.LoadType;
        writer.SetFieldNames({"n"});
        writer.BeforeWork();
        writeRow(writer, {"1"});
        writeRow(writer, {"2"});
        writer.Flush();
        writer.AfterWork();
        EXPECT_EQ(countOf(server, collection), entry.Count);
    }
}

TEST(TMongoWriterServer, ACollectionNameWithQuotesCannotDropAnotherCollection)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string victim = freshCollection(server, "victim");
    runPython(server, "db['" + victim + "'].insert_one({'keep': 1})\n");
    TMemoryLogAppender log;
    TLog::GetLogger("Global").AddAppender(&log);
    TMongoWriter writer;
    writer.SetConnection(connection.get());
    // Spliced into command text this would read {drop:"x", drop:"victim_..."}.
    writer.CollectionName = "x\", drop:\"" + victim;
    writer.LoadType = "Replace";
    writer.SetFieldNames({"n"});
    writer.BeforeWork();
    writer.AfterWork();
    TLog::GetLogger("Global").RemoveAppender(&log);
    EXPECT_EQ(countOf(server, victim), "1\n");
    // The name went to the server as one value (the log shows it escaped).
    const std::string line =
        ", to:\"" + connection->Database + ".x\\\", drop:\\\"" + victim + "\"";
    EXPECT_NE(log.GetText().find(line), std::string::npos) << log.GetText();
}

TEST(TMongoWriterServer, RejectedRowsOfABatchMapBackToTheirRawValues)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string collection = freshCollection(server, "batcherrors");
    TMongoWriter writer;
    writer.SetConnection(connection.get());
    writer.CollectionName = collection;
    writer.SetBatchSize(4);
    writer.SetFieldNames({"_id", "note"});
    writer.BeforeWork();
    ASSERT_TRUE(writer.IsBatch());
    std::vector<std::string> failures;
    const std::vector<std::vector<std::string>> rows = {
        {"1", "first"},      {"1", "say \"hi\""}, {"2", "x"}, {"3", "y"},             // batch 1
        {"3", "dup, again"}, {"4", "z"},          {"5", "w"}, {"5", "line\r\nbreak"}, // batch 2
        {"6", "last"}};
    for (const auto &row : rows) {
        try {
            writeRow(writer, row);
        } catch (const EMongoCommandError &error) {
            failures.push_back(error.Message());
            EXPECT_EQ(writer.BatchErrorCount(), failures.size() == 1 ? 1 : 2);
            if (failures.size() == 1) {
                EXPECT_EQ(writer.BatchErrorRows(), "\"1\",\"say \"\"hi\"\"\"");
                const std::string start = "Write Data Error, at:  Row 2\r\n"
                                          "Col: 0  Value: 1  Length: 1\r\n"
                                          "Col: 1  Value: say \"hi\"  Length: 8\r\n"
                                          "Command \"insert\" failed: E11000";
                EXPECT_EQ(writer.BatchErrorText().substr(0, start.size()), start);
            } else {
                EXPECT_EQ(writer.BatchErrorRows(),
                          "\"3\",\"dup, again\"\r\n\"5\",\"line\r\nbreak\"");
                EXPECT_NE(writer.BatchErrorText().find("Write Data Error, at:  Row 8\r\n"),
                          std::string::npos);
            }
        }
    }
    EXPECT_NO_THROW(writer.Flush());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].substr(0, 34), "Command \"insert\" failed: E11000 du");
    EXPECT_NE(failures[1].find("(2 of 4 rows rejected)"), std::string::npos);
    EXPECT_EQ(countOf(server, collection), "6\n");
}

// Replace loads aside and takes the target's place only when the run succeeded. FerretDB renames
// only onto a free name, so the target steps aside under a backup name just before the rename.
TEST(TMongoWriterServer, ReplaceKeepsTheOldCollectionUnlessTheRunSucceeds)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    for (const bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds ? "succeeding run" : "failing run");
        const std::string collection = freshCollection(server, "replace");
        runPython(server,
                  "db['" + collection + "'].insert_many([{'_id': i} for i in range(3)])\n");
        const auto connection = connect(server);
        TMongoWriter writer;
        writer.SetConnection(connection.get());
        writer.CollectionName = collection;
        writer.LoadType = "Replace";
        writer.SetBatchSize(2);
        writer.SetFieldNames({"_id", "note"});
        TMemoryLogAppender log;
        TLog::GetLogger("Global").AddAppender(&log);
        writer.BeforeWork();
        EXPECT_NE(writer.LoadCollection(), collection);
        for (const char *id : {"10", "11", "12"})
            writeRow(writer, {id, "new"});
        // The old rows are still there while the new ones load.
        EXPECT_EQ(countOf(server, collection), "3\n");
        if (succeeds) {
            writer.Flush();
            writer.AfterWork();
        } else {
            writer.AbortWork(true);
        }
        TLog::GetLogger("Global").RemoveAppender(&log);
        EXPECT_EQ(countOf(server, collection), "3\n");
        EXPECT_EQ(runPython(server, "print(db['" + collection +
                                        "'].find_one({'_id': 10}) is not "
                                        "None)\n"),
                  succeeds ? "True\n" : "False\n");
        EXPECT_EQ(runPython(server, "print(sorted(n for n in db.list_collection_names() if n."
                                    "startswith('" +
                                        collection + "_tarvelox')))\n"),
                  "[]\n")
            << "the load collection is gone either way";
        EXPECT_EQ(log.GetText().find("cannot replace a collection in one step") !=
                      std::string::npos,
                  succeeds)
            << "FerretDB has no dropTarget: the fallback is said when it is taken";
    }
}

namespace {

// A writer of the collection "c" in the database "db" of a scripted server.
void connectToMock(TMongoConnection &connection, TMongoWriter &writer,
                   const TMockMongoServer &server)
{
    connection.Host = "127.0.0.1";
    connection.Port = server.Port();
    connection.Database = "db";
    connection.Connect();
    writer.SetConnection(&connection);
    writer.CollectionName = "c";
}

} // namespace

TEST(TMongoWriterScripted, ReplaceRenamesWithDropTargetWhereTheServerCan)
{
    TMockMongoServer server("replace-rename");
    std::string load;
    {
        TMongoConnection connection;
        TMongoWriter writer;
        connectToMock(connection, writer, server);
        writer.LoadType = "Replace";
        writer.SetBatchSize(4);
        writer.SetFieldNames({"_id"});
        writer.BeforeWork();
        load = writer.LoadCollection();
        writeRow(writer, {"1"});
        writeRow(writer, {"2"});
        writer.Flush();
        writer.AfterWork();
    }
    // The load collection is the run's own, named after its random id.
    EXPECT_EQ(load.substr(0, 16), "c_tarvelox_load_");
    EXPECT_EQ(load.size(), 32u);
    EXPECT_EQ(server.Finish(),
              (std::vector<std::string>{
                  "renameCollection db." + load + " db.c dropTarget=True", "insert " + load + " 2",
                  "renameCollection db." + load + " db.c dropTarget=True", "PASS"}));
}

TEST(TMongoWriterScripted, WriteErrorsNamingRowsTheBatchDoesNotHoldLeaveItsRowsUnknown)
{
    TMockMongoServer server("broken-write-errors");
    {
        TMongoConnection connection;
        TMongoWriter writer;
        connectToMock(connection, writer, server);
        writer.SetBatchSize(4);
        writer.SetFieldNames({"_id", "v"});
        writer.BeforeWork();
        writeRow(writer, {"1", "a"});
        writeRow(writer, {"2", "b"});
        EXPECT_THROW(writer.Flush(), EMongoException);
        EXPECT_EQ(writer.BatchErrorCount(), 0);
        EXPECT_EQ(writer.BatchUnknownCount(), 2);
        EXPECT_TRUE(writer.ConnectionLost());
        EXPECT_EQ(writer.BatchUnknownRows(),
                  "\"1\",\"a\",\"outcome unknown: MongoWire: invalid response: the server "
                  "reported write errors for rows the message of 2 rows does not hold\"\r\n"
                  "\"2\",\"b\",\"outcome unknown: MongoWire: invalid response: the server "
                  "reported write errors for rows the message of 2 rows does not hold\"");
    }
    EXPECT_EQ(server.Finish(), (std::vector<std::string>{"insert c 2", "PASS"}));
}

namespace {

// A row's line of the bad-row file: every text quoted, inner quotes doubled.
std::string badRowLine(const std::vector<std::string> &texts)
{
    std::string line;
    for (size_t column = 0; column < texts.size(); ++column) {
        if (column > 0)
            line += ',';
        line += '"' + ReplaceAll(texts[column], "\"", "\"\"") + '"';
    }
    return line;
}

// A rejected row's part of the log text, without the message that follows it.
std::string writeErrorLines(int row, const std::vector<std::string> &texts)
{
    std::string lines = "Write Data Error, at:  Row " + std::to_string(row) + "\r\n";
    for (size_t column = 0; column < texts.size(); ++column) {
        const std::string value = Trim(texts[column]);
        // A log line shows 200 bytes of a value at most (these are ASCII), with its size.
        const std::string shown =
            value.size() <= 200
                ? value
                : value.substr(0, 200) + "... (" + std::to_string(value.size()) + " bytes)";
        lines += "Col: " + std::to_string(column) + "  Value: " + shown +
                 "  Length: " + std::to_string(Utf8Length(value)) + "\r\n";
    }
    return lines;
}

// What a writer reported for one failing Write or Flush.
struct TReportedFailure
{
    std::string Rows;
    std::string Text;
    std::string Message;
};

// The rows a failure names, in the order of its log text.
std::vector<int> rowsNamed(const std::string &text)
{
    static constexpr std::string_view Marker = "Write Data Error, at:  Row ";
    std::vector<int> rows;
    for (size_t found = text.find(Marker); found != std::string::npos;
         found = text.find(Marker, found + 1))
        rows.push_back(std::stoi(text.substr(found + Marker.size())));
    return rows;
}

// Writes the rows and flushes, keeping what the writer reported for each batch the server
// refused.
std::vector<TReportedFailure>
writeReportingFailures(TMongoWriter &writer, const std::vector<std::vector<std::string>> &rows)
{
    std::vector<TReportedFailure> failures;
    auto report = [&] {
        failures.push_back({writer.BatchErrorRows(), writer.BatchErrorText(), ""});
    };
    for (const auto &row : rows) {
        try {
            writeRow(writer, row);
        } catch (const EMongoCommandError &) {
            report();
        }
    }
    try {
        writer.Flush();
    } catch (const EMongoCommandError &) {
        report();
    }
    return failures;
}

} // namespace

// The bad-row line and the log text of a rejected row hold the texts the row was given, byte
// for byte, whatever the message made of them: strings, integers written as their digits or
// not ("007", "+5", "-0", " 12"), doubles, dates, JSON, shell values, texts that become a GUID or an
// ObjectId, NULLs, a column set twice; rows rejected in their batch, a row that moved into the
// next message and a row too large for the server.
TEST(TMongoWriterScripted, RejectedRowsKeepTheTextsTheyWereGivenWhateverTheyBecame)
{
    TMockMongoServer server("reject-odd");
    const std::string longText(650, 'w');
    const std::string tooLong(1100, 'v');
    // _id, s (text), i (integer), d (double), t (date), j (JSON-looking), x (shell values).
    const std::vector<std::vector<std::string>> rows = {
        {"1", "hello", "42", "1.5", "2024-01-02 03:04:05", "{\"a\": 1}", "NumberLong(5)"},
        {"2", "even", "43", "2.5", "2024-01-03 03:04:05", "[1, 2]", "NumberInt(3)"},
        {"3", "  padded  ", "007", "0.1", "2024-01-02", "[1, 2]",
         "ISODate(\"2024-05-06T07:08:09Z\")"},
        {"5", "", "+5", "1.50", "not a date", "[1,", "NumberInt(3)"},
        {"7", "{01234567-89AB-CDEF-0123-456789ABCDEF}", "-0", "", "", "{x}",
         "ObjectID(\"0123456789abcdef01234567\")"},
        {"9", "line\r\nbreak\tand tab", "-9223372036854775808", "-0.0", "2024-01-02 03:04:05.678",
         "", "caf\u00e9 \u2713"},
        {"11", "quote \"x\", comma", "18446744073709551615", "1e300", "2024-13-45 99:99:99",
         "null", " 12 "},
        {"12", "even too", "44", "3.5", "2024-01-04 03:04:05", "{}", "x"},
        {"13", longText, "9223372036854775807", "12", "2024-01-02T03:04:05Z", "[]", "0x10"},
        {"14", tooLong, "1", "1", "2024-01-02 03:04:05", "[]", "y"},
        {"15", longText + "!", " 12", "-1.25e-7", "2024-01-02 03:04:05", "{\"b\": [true, null]}",
         "NumberLong(-1)"},
        {"17", "Ohio", "0", "100", "2024-02-29 23:59:59", "[\"s\"]", "O"},
    };
    // Column 1 set twice, then column 2 three times: the log shows each text it was given.
    const std::vector<std::pair<int, std::string>> repeated = {
        {0, "19"}, {1, "first"}, {1, "second"}, {2, "21"}, {2, "022"},
        {2, "23"}, {3, "0.5"},   {4, ""},       {5, "[]"}, {6, "z"}};
    std::map<int, std::vector<std::string>> given;
    for (size_t row = 0; row < rows.size(); ++row)
        given[static_cast<int>(row) + 1] = rows[row];
    const int repeatedRow = static_cast<int>(rows.size()) + 1;
    for (const auto &[column, text] : repeated)
        given[repeatedRow].push_back(text);

    std::vector<TReportedFailure> failures;
    {
        TMongoConnection connection;
        TMongoWriter writer;
        connectToMock(connection, writer, server);
        writer.SetBatchSize(4);
        writer.SetFieldNames({"_id", "s", "i", "d", "t", "j", "x"});
        writer.BeforeWork();
        ASSERT_TRUE(writer.IsBatch());
        const auto reported = [&](const EMongoCommandError &error) {
            failures.push_back(
                {writer.BatchErrorRows(), writer.BatchErrorText(), error.Message()});
        };
        for (const auto &row : rows) {
            try {
                writeRow(writer, row);
            } catch (const EMongoCommandError &error) {
                reported(error);
            }
        }
        writer.BeginRecord();
        for (const auto &[column, text] : repeated)
            writer.SetValue(column, text);
        try {
            writer.Write();
            writer.Flush();
        } catch (const EMongoCommandError &error) {
            reported(error);
        }
    }
    std::map<int, int> reports;
    for (const TReportedFailure &failure : failures) {
        SCOPED_TRACE(failure.Text);
        const std::vector<int> named = rowsNamed(failure.Text);
        ASSERT_FALSE(named.empty());
        std::string lines;
        std::string text;
        for (const int row : named) {
            ++reports[row];
            ASSERT_TRUE(given.count(row)) << row;
            if (!lines.empty()) {
                lines += "\r\n";
                text += "\r\n";
            }
            lines += badRowLine(given[row]);
            const bool tooLarge = given[row][1] == tooLong;
            text += writeErrorLines(row, given[row]) +
                    (tooLarge
                         ? failure.Message
                         : "Command \"insert\" failed: E11000 duplicate key _id " + given[row][0]);
        }
        EXPECT_EQ(failure.Rows, lines);
        EXPECT_EQ(failure.Text, text);
    }
    // Every odd _id was rejected once, and the row too large for the server.
    std::map<int, int> expected;
    for (const auto &[row, texts] : given) {
        if (std::stoi(texts[0]) % 2 == 1 || texts[1] == tooLong)
            expected[row] = 1;
    }
    EXPECT_EQ(reports, expected);
    const std::vector<std::string> inserts = server.Finish();
    // The second long row did not fit the message of the first and went into the next.
    EXPECT_EQ(inserts, (std::vector<std::string>{"insert 1 2 3 5", "insert 7 9 11 12", "insert 13",
                                                 "insert 15 17 19", "PASS"}));
}

// Rows that set their columns in another order than the fields', or set a column again after
// some or all of the others, beside rows in order, in batches that the server answers in part:
// each rejected row gives back every text it was given, in the order given, whatever the
// rows before it in the batch did.
TEST(TMongoWriterScripted, RowsOutOfTheirColumnsOrderKeepTheirTextsAmongRowsInOrder)
{
    TMockMongoServer server("reject-odd");
    // _id, s (text), i (integer), d (double), t (date): (column, text) in the order set.
    using TSetValues = std::vector<std::pair<int, std::string>>;
    const std::vector<TSetValues> rows = {
        {{0, "1"}, {1, "a"}, {2, "007"}, {3, "1.50"}, {4, "2024-01-02 03:04:05"}},
        {{0, "2"}, {1, "b"}, {2, "8"}, {3, "2.5"}, {4, ""}},
        {{3, "-0.0"}, {0, "3"}, {4, "2024-02-29 23:59:59"}, {2, "-0"}, {1, "c"}},
        {{0, "5"},
         {1, "first"},
         {2, "12"},
         {1, "second"},
         {3, "12345678901234567"},
         {4, "2024-01-02 03:04:05.678"}},
        {{0, "6"}, {1, "d"}, {2, "10"}, {3, "0.25"}, {4, "2024-01-05 00:00:00"}},
        {{0, "7"},
         {1, "x"},
         {2, "9"},
         {3, "0.1"},
         {4, "2024-01-03"},
         {4, "2024-01-04 05:06:07"},
         {2, "+5"}},
        {{0, "9"}, {1, "y"}, {2, "-12"}, {3, "-342073.0257636749"}, {4, "1970-01-01 00:00:00"}},
        {{0, "11"}, {1, ""}, {1, "12345"}, {2, "11"}, {3, "1e300"}, {4, ""}, {0, "13"}},
        {{0, "15"}, {1, "z"}, {2, "-9223372036854775808"}, {3, "-0"}, {4, "0000-00-00"}},
    };
    std::vector<TReportedFailure> failures;
    {
        TMongoConnection connection;
        TMongoWriter writer;
        connectToMock(connection, writer, server);
        writer.SetBatchSize(3);
        writer.SetFieldNames({"_id", "s", "i", "d", "t"});
        writer.BeforeWork();
        const auto reported = [&] {
            failures.push_back({writer.BatchErrorRows(), writer.BatchErrorText(), ""});
        };
        for (const TSetValues &row : rows) {
            writer.BeginRecord();
            for (const auto &[column, text] : row)
                writer.SetValue(column, text);
            try {
                writer.Write();
            } catch (const EMongoCommandError &) {
                reported();
            }
        }
        try {
            writer.Flush();
        } catch (const EMongoCommandError &) {
            reported();
        }
    }
    std::map<int, int> reports;
    for (const TReportedFailure &failure : failures) {
        SCOPED_TRACE(failure.Text);
        std::string lines;
        std::string text;
        for (const int row : rowsNamed(failure.Text)) {
            ++reports[row];
            ASSERT_TRUE(row >= 1 && row <= static_cast<int>(rows.size())) << row;
            std::vector<std::string> given;
            std::string id;
            for (const auto &[column, value] : rows[static_cast<size_t>(row) - 1]) {
                given.push_back(value);
                if (column == 0)
                    id = value;
            }
            if (!lines.empty()) {
                lines += "\r\n";
                text += "\r\n";
            }
            lines += badRowLine(given);
            text += writeErrorLines(row, given) +
                    "Command \"insert\" failed: E11000 duplicate key _id " + id;
        }
        EXPECT_EQ(failure.Rows, lines);
        EXPECT_EQ(failure.Text, text);
    }
    // The rows of an odd _id (the last one set), each once.
    EXPECT_EQ(reports,
              (std::map<int, int>{{1, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}));
    EXPECT_EQ(server.Finish(), (std::vector<std::string>{"insert 1 2 3", "insert 5 6 7",
                                                         "insert 9 13 15", "PASS"}));
}

// The same on the test server: rows of a duplicate _id, rejected in batches beside rows that
// go in, come back in the bad-row lines and the log as the texts they were given.
TEST(TMongoWriterServer, RowsOfADuplicateKeyAreLoggedWithTheTextsTheyWereGiven)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string collection = freshCollection(server, "duplicatetexts");
    // _id, s (text), i (integer), d (double), t (date), j (JSON), n (nullable integer).
    const std::vector<std::vector<std::string>> rows = {
        {"1", "first", "42", "1.5", "2024-01-02 03:04:05", "{\"a\": [1, \"x\"]}", "7"},
        {"2", "second", "43", "0.25", "2024-01-03", "[1, 2]", ""},
        {"1", " padded ", "007", "1.50", "2024-01-02T03:04:05Z", "{\"b\":null}", "-0"},
        {"3", "caf\u00e9 \"quoted\", comma", "+5", "-0.0", "not a date", "[]", "12"},
        {"2", "line\r\nbreak", "-9223372036854775808", "1e300", "2024-02-29 23:59:59", "{}", ""},
        {"4", "", "9", "3", "2024-01-02 03:04:05.5", "{\"c\": 1}", "1"},
        {"3", "{00112233-4455-6677-8899-aabbccddeeff}", "10", "2.5", "", "[\"s\"]", "5"},
    };
    TMongoWriter writer;
    writer.SetConnection(connection.get());
    writer.CollectionName = collection;
    writer.SetBatchSize(3);
    writer.SetFieldNames({"_id", "s", "i", "d", "t", "j", "n"});
    writer.BeforeWork();
    const std::vector<TReportedFailure> failures = writeReportingFailures(writer, rows);
    std::vector<int> rejected;
    for (const TReportedFailure &failure : failures) {
        SCOPED_TRACE(failure.Text);
        std::string lines;
        for (const int row : rowsNamed(failure.Text)) {
            rejected.push_back(row);
            ASSERT_GE(row, 1);
            ASSERT_LE(row, static_cast<int>(rows.size()));
            const std::vector<std::string> &texts = rows[static_cast<size_t>(row) - 1];
            if (!lines.empty())
                lines += "\r\n";
            lines += badRowLine(texts);
            EXPECT_NE(failure.Text.find(writeErrorLines(row, texts) +
                                        "Command \"insert\" failed: E11000"),
                      std::string::npos);
        }
        EXPECT_EQ(failure.Rows, lines);
    }
    EXPECT_EQ(rejected, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(countOf(server, collection), "4\n");
}

// Doubles, dates and blobs of rejected rows are written again from the message where their
// texts have a form their values give back, and kept as texts where not: either way the
// bad-row lines hold the texts as given.
TEST(TMongoWriterServer, RejectedDoublesDatesAndBlobsKeepTheirTextsInEveryForm)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string collection = freshCollection(server, "rejectedforms");
    // _id, d (double), t (date), b (blob, as the reader's hexadecimal digits or in lower
    // case); every row after the first repeats its _id.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "1.5", "2024-01-02 03:04:05", "00FF10"},
        {"1", "-0.0", "1969-12-31 23:59:59.9", "00FF10"},
        {"1", "0.05", "1900-01-01", "0aff"},
        {"1", "123456789012345", "2999-12-31T23:59:59.999Z", ""},
        {"1", "12345678901234.5", "2024-01-02 03:04:05.123456", "00"},
        {"1", "1234567890123456.5", "2024-01-02T03:04:05", "DEADbeef"},
        {"1", "-12.340", "2024-01-02 03:04:05.07", std::string(4096, 'F')},
        {"1", "100", "2000-02-29", "0123456789ABCDEF"},
        {"1", "0.1000000000000001", "1970-01-01 00:00:00.000", "7F"},
        {"1", "-0", "2024-01-02 03:04:05Z", "80"},
    };
    TMongoWriter writer;
    writer.SetConnection(connection.get());
    writer.CollectionName = collection;
    writer.SetBatchSize(4);
    writer.SetFieldNames({"_id", "d", "t", "b"});
    TTableStruct table;
    table.FieldNames = {"_id", "d", "t", "b"};
    table.FieldTypes = {"b=ftBlob"};
    writer.InitBySourceTableStruct(&table);
    writer.BeforeWork();
    const std::vector<TReportedFailure> failures = writeReportingFailures(writer, rows);
    std::vector<int> rejected;
    for (const TReportedFailure &failure : failures) {
        SCOPED_TRACE(failure.Text);
        std::string lines;
        for (const int row : rowsNamed(failure.Text)) {
            rejected.push_back(row);
            ASSERT_GE(row, 2);
            ASSERT_LE(row, static_cast<int>(rows.size()));
            const std::vector<std::string> &texts = rows[static_cast<size_t>(row) - 1];
            if (!lines.empty())
                lines += "\r\n";
            lines += badRowLine(texts);
            EXPECT_NE(failure.Text.find(writeErrorLines(row, texts)), std::string::npos);
        }
        EXPECT_EQ(failure.Rows, lines);
    }
    EXPECT_EQ(rejected, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(countOf(server, collection), "1\n");
}

TEST(TMongoWriter, FieldNamedTwiceIsRefused)
{
    for (const TStringList &names : {TStringList{"a", "b", "a"}, TStringList{"a/b", "a_b"}}) {
        TMongoWriter writer;
        EXPECT_THROW(writer.SetFieldNames(names), Exception) << names.Text();
    }
    TMongoWriter writer;
    EXPECT_NO_THROW(writer.SetFieldNames({"name", "Name"})) << "field names tell case apart";
}
