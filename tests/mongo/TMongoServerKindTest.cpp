// What the server is, as buildInfo tells it once per connection, and the update commands that
// fit it, against the test server (FerretDB 1, which never answers an update or delete of 100
// or more statements, and keeps every later command of any client waiting behind it).

#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoQueryRunner.h"
#include "UMongoUtil.h"
#include "UMongoWire.h"
#include "UMongoWriter.h"

#include "TMongoWriterTestSupport.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The statement counts of the update commands the debug log shows, in their order.
std::vector<int> updatesSent(const std::string &log, const std::string &collection)
{
    std::vector<int> counts;
    const std::string marker = "." + collection + " update ";
    for (size_t found = log.find(marker); found != std::string::npos;
         found = log.find(marker, found + 1))
        counts.push_back(std::stoi(log.substr(found + marker.size())));
    return counts;
}

// The JSON text of an update command of so many statements, each setting one document.
std::string updateCommand(const std::string &collection, int statements)
{
    std::string text = "db.runCommand({update: '" + collection + "', updates: [";
    for (int id = 1; id <= statements; ++id)
        text += (id > 1 ? ", " : "") + std::string("{q: {_id: ") + std::to_string(id) +
                "}, u: {$set: {seen: 1}}, upsert: true}";
    return text + "]})";
}

} // namespace

TEST(TMongoServerKindServer, BuildInfoIsAskedOnceAndTellsFerretDbApart)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    TMongoWire &wire = *connection->Wire();
    EXPECT_FALSE(wire.ServerInfo().KindKnown) << "the handshake alone does not tell";
    TMemoryLogAppender log;
    TLog::GetLogger("Global").AddAppender(&log);
    const TMongoServerInfo first = wire.ServerKind();
    const int32_t requests = wire.NextRequestID();
    const TMongoServerInfo &second = wire.ServerKind();
    TLog::GetLogger("Global").RemoveAppender(&log);
    EXPECT_EQ(wire.NextRequestID(), requests) << "asked again";
    EXPECT_TRUE(second.KindKnown);
    EXPECT_EQ(second.FerretDbVersion, first.FerretDbVersion);
    const std::string ferret = runPython(server, "print(db.command('buildInfo').get("
                                                 "'ferretdbVersion', ''))\n");
    EXPECT_EQ(second.FerretDbVersion + "\n", ferret);
    const bool ferretDb1 = ferret.starts_with("v1.") || ferret.starts_with("v0.");
    EXPECT_EQ(second.IsFerretDb1(), ferretDb1);
    EXPECT_EQ(second.MaxWriteStatements, ferretDb1 ? 99 : 0);
    EXPECT_NE(log.GetText().find("TMongoWire.ServerKind: " +
                                 (ferret == "\n" ? std::string("MongoDB")
                                                 : "FerretDB " + second.FerretDbVersion)),
              std::string::npos)
        << log.GetText();
}

// On FerretDB 1 an Upsert inserts its rows, and those whose _id is there already go again as
// upserts, in update commands of 5 statements unless UpdateBatchSize says otherwise, and never
// more than the 99 the server takes.
TEST(TMongoServerKindServer, UpsertsGoAsInsertsThenInUpdatesOfTheStatementsTheServerTakes)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    ASSERT_TRUE(connection->Wire()->ServerKind().IsFerretDb1()) << "a server without the limit";
    struct TCase
    {
        int UpdateBatchSize;
        std::vector<int> Updates;
    };
    // 130 rows in batches of 1000, all of them there already. (A value above 99 is cut to 99;
    // not tried here: an update of 99 statements that find their documents holds nearly all
    // of the connections the test server shares with every other test.)
    std::vector<int> sevens(18, 7);
    sevens.push_back(4);
    const TCase cases[] = {
        {0, std::vector<int>(26, 5)},
        {7, sevens},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE("UpdateBatchSize " + std::to_string(c.UpdateBatchSize));
        const std::string target = freshCollection(server, "upsert_statements");
        for (const int factor : {2, 3}) {
            SCOPED_TRACE("n = " + std::to_string(factor) + " * _id");
            TMongoWriter writer;
            writer.SetConnection(connection.get());
            writer.CollectionName = target;
            writer.LoadType = "Upsert";
            writer.UpdateBatchSize = c.UpdateBatchSize;
            writer.SetFieldNames({"_id", "n"});
            TMemoryLogAppender log;
            TLog::GetLogger("Global").AddAppender(&log);
            writer.BeforeWork();
            for (int id = 1; id <= 130; ++id) {
                writer.BeginRecord();
                writer.SetValue(0, std::to_string(id));
                writer.SetValue(1, std::to_string(id * factor));
                writer.Write();
            }
            writer.Flush();
            writer.AfterWork();
            TLog::GetLogger("Global").RemoveAppender(&log);
            EXPECT_NE(log.GetText().find("." + target + " insert 130"), std::string::npos)
                << log.GetText();
            EXPECT_EQ(updatesSent(log.GetText(), target),
                      factor == 2 ? std::vector<int>() : c.Updates);
            EXPECT_EQ(runPython(server, "print(sum(1 for d in db['" + target +
                                            "'].find() if d['n'] == " + std::to_string(factor) +
                                            " * d['_id']))\n"),
                      "130\n");
        }
    }
}

// A command typed into the query window that FerretDB would never answer is not sent: the
// server stays free for everyone, and one it takes runs.
TEST(TMongoServerKindServer, AnUpdateTheServerNeverAnswersIsNotSentFromTheQueryWindow)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    TMongoWire &wire = *connection->Wire();
    ASSERT_TRUE(wire.ServerKind().IsFerretDb1()) << "a server without the limit";
    const std::string target = freshCollection(server, "typed_update");
    TStringList lines;
    const auto yes = [](const TMongoQueryText &) { return true; };
    try {
        RunQueryText(wire, updateCommand(target, 100), lines, 0, yes);
        ADD_FAILURE() << "an update of 100 statements was sent";
    } catch (const EMongoException &error) {
        EXPECT_EQ(std::string(error.what()),
                  "The command update holds 100 statements in \"updates\", but FerretDB " +
                      wire.ServerInfo().FerretDbVersion +
                      " never answers one of more than 99: send them in several commands");
    }
    RunQueryText(wire, updateCommand(target, 99), lines, 0, yes);
    EXPECT_EQ(countOf(server, target), "99\n");
}

// Rows of one _id in one batch go in their order, as upserts would: the last one stays, also
// where the first of them was inserted and the others went again as upserts.
TEST(TMongoServerKindServer, TheLastRowOfAnIdInOneBatchIsTheOneThatStays)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    const std::string target = freshCollection(server, "upsert_order");
    runPython(server, "db['" + target + "'].insert_one({'_id': 2, 'v': 'old'})\n");
    TMongoWriter writer;
    writer.SetConnection(connection.get());
    writer.CollectionName = target;
    writer.LoadType = "Upsert";
    writer.SetFieldNames({"_id", "v"});
    writer.BeforeWork();
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"1", "a"}, {"2", "b"}, {"1", "c"}, {"3", "d"}, {"1", "e"}, {"2", "f"}};
    for (const auto &[id, value] : rows) {
        writer.BeginRecord();
        writer.SetValue(0, id);
        writer.SetValue(1, value);
        writer.Write();
    }
    writer.Flush();
    writer.AfterWork();
    EXPECT_EQ(runPython(server, "print([(d['_id'], d['v']) for d in db['" + target +
                                    "'].find().sort('_id', 1)])\n"),
              "[(1, 'e'), (2, 'f'), (3, 'd')]\n");
}
