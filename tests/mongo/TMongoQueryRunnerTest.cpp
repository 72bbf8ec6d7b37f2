// The query text runner against the test server (FerretDB) and against scripted peers: every
// supported form, pages of a find without a limit, cursors released at the limit and on stop,
// confirmations, texts it refuses, collection names it must not mangle.

#include "MockMongoServer.h"
#include "TMongoWriterTestSupport.h"

#include "UMongoConnection.h"
#include "UMongoQueryRunner.h"
#include "UMongoUtil.h"
#include "UMongoWire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

std::string joined(const TStringList &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : "|") + line;
    return text;
}

// A getMore on a cursor the server no longer has fails; one it still has answers.
bool serverHasCursor(TMongoWire &wire, const std::string &collection, int64_t cursorID)
{
    // A batch size of one keeps the probe small: a live cursor answers with at most one document,
    // and a released one fails with a command error instead.
    const PBSONDocument command = NewBSONDocument();
    command->SetElement("getMore", TVariant::FromInt64(cursorID));
    command->SetElement("collection", TVariant::FromString(collection));
    command->SetElement("batchSize", TVariant::FromInt32(1));
    try {
        // When the cursor is still open, this getMore advances it by one document, so the probe
        // belongs after the point where the cursor should already be gone.
        wire.Command(command);
        return true;
    } catch (const EMongoCommandError &error) {
        // Any command error other than a "not found" one still returns false, but it also records
        // a failure, so an unrelated error cannot pass as a released cursor.
        EXPECT_NE(error.Message().find("not found"), std::string::npos) << error.Message();
        return false;
    }
}

// The peer's verdict is the last line of its output; an empty output gives a text that never
// equals "PASS", so a silent peer fails the check.
std::string lastLine(const std::vector<std::string> &lines)
{
    return lines.empty() ? std::string("(no output)") : lines.back();
}

// Each test gets its own connection in SetUp; every test depends on the external server and is
// skipped when it is absent, except in CI, where its absence fails.
class TMongoQueryRunnerServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::optional<TTestServer> found = MongoTestServer();
        // FAIL() in SetUp ends SetUp with a fatal failure, so the skip below is reached only
        // outside CI.
        if (!found) {
            if (RunningInCI())
                FAIL() << "FerretDB test server is not running (scripts/test-servers start)";
            GTEST_SKIP() << "FerretDB test server is not running";
        }
        m_server = *found;
        m_connection = connect(m_server);
    }

    // Valid only after SetUp has connected; a skipped test never reaches a body that calls it.
    TMongoWire &wire() { return *m_connection->Wire(); }

    // A collection of n documents {_id: i, n: i}, made with pymongo.
    std::string numbers(const std::string &name, int count)
    {
        const std::string collection = freshCollection(m_server, name);
        // The documents are written through Python rather than through the code under test, so a
        // fault in the runner cannot shape its own input; for count 3 the list holds _id 0, 1 and
        // 2.
        EXPECT_EQ(runPython(m_server, "db['" + collection +
                                          "'].insert_many([{'_id': i, 'n': i} for i in range(" +
                                          std::to_string(count) + ")])\nprint('ok')\n"),
                  "ok\n");
        return collection;
    }

    TTestServer m_server;
    std::unique_ptr<TMongoConnection> m_connection;
};

} // namespace

TEST_F(TMongoQueryRunnerServerTest, EachSupportedFormRunsAgainstTheServer)
{
    const std::string c = freshCollection(m_server, "runner_forms");
    ASSERT_EQ(runPython(m_server, "db['" + c +
                                      "'].insert_many([{'_id': 1, 's': 'A', 'n': 10}, "
                                      "{'_id': 2, 's': 'B', 'n': 20}, {'_id': 3, 's': "
                                      "'A', 'n': 30}])\nprint('ok')\n"),
              "ok\n");
    // Records is what RunQueryText returns: the number of documents shown for finds, findOne and
    // aggregates, and 0 for forms that answer with one result document, such as counts, commands
    // and writes.
    struct TCase
    {
        std::string Text;
        int64_t Records;
        std::string Lines;
    };
    // The cases run in order on one collection, so each write sees the earlier ones: updateMany {n
    // >= 50} meets _id 5 and 6 (50, 60), giving n 2; deleteOne removes 6; deleteMany {s: 'A'}
    // removes 1 and 3; the final count finds 2, 4 and 5, so 3.
    const TCase cases[] = {
        {"db." + c + ".find({s: 'A'}, {_id: 0, n: 1}).sort({n: -1})", 2,
         "{\n  \"n\": 30\n}|{\n  \"n\": 10\n}"},
        {"db." + c + ".find().sort({_id: 1}).skip(1).limit(1)", 1,
         "{\n  \"_id\": 2,\n  \"n\": 20,\n  \"s\": \"B\"\n}"},
        {"db.getCollection('" + c + "').findOne({n: {$gt: 15}}, {s: 1})", 1,
         "{\n  \"_id\": 2,\n  \"s\": \"B\"\n}"},
        {"db." + c + ".find().count()", 0, "3"},
        {"db." + c + ".find({s: 'A'}).limit(1).count(true)", 0, "1"},
        {"db." + c + ".count({s: 'B'})", 0, "1"},
        {"db." + c + ".countDocuments({n: {$gte: 20}})", 0, "2"},
        {"db." + c + ".estimatedDocumentCount()", 0, "3"},
        {"db." + c + ".distinct('s', {n: {$lt: 25}})", 0, "[\"A\", \"B\"]"},
        {"db." + c + ".aggregate([{$group: {_id: '$s', total: {$sum: '$n'}}}, {$sort: {_id: 1}}])",
         2, "{\n  \"_id\": \"A\",\n  \"total\": 40\n}|{\n  \"_id\": \"B\",\n  \"total\": 20\n}"},
        {"db.runCommand({ping: 1})", 0, "{\n  \"ok\": 1\n}"},
        // FerretDB v1.24.2 closes the connection on a Decimal128 value, so NumberDecimal(...)
        // is left to the reader's own tests.
        {"db." + c + ".insertOne({_id: 4, s: 'C', n: NumberLong(40)})", 0,
         "{\n  \"n\": 1,\n  \"ok\": 1\n}"},
        {"db." + c + ".insertMany([{_id: 5, n: 50}, {_id: 6, n: 60}])", 0,
         "{\n  \"n\": 2,\n  \"ok\": 1\n}"},
        {"db." + c + ".updateOne({_id: 1}, {$set: {n: 11}})", 0,
         "{\n  \"n\": 1,\n  \"nModified\": 1,\n  \"ok\": 1\n}"},
        {"db." + c + ".updateMany({n: {$gte: 50}}, {$inc: {n: 1}})", 0,
         "{\n  \"n\": 2,\n  \"nModified\": 2,\n  \"ok\": 1\n}"},
        {"db." + c + ".deleteOne({_id: 6})", 0, "{\n  \"n\": 1,\n  \"ok\": 1\n}"},
        {"db." + c + ".deleteMany({s: 'A'})", 0, "{\n  \"n\": 2,\n  \"ok\": 1\n}"},
        {"db.runCommand({count: '" + c + "'})", 0, "{\n  \"n\": 3,\n  \"ok\": 1\n}"},
    };
    // Records the method of each text the runner asks to confirm; reads never call it, so the list
    // shows exactly which forms need a confirmation.
    std::vector<std::string> confirmed;
    const auto confirm = [&](const TMongoQueryText &query) {
        confirmed.push_back(query.Method);
        return true;
    };
    // One list is reused, so each case's check relies on RunQueryText leaving only that call's own
    // lines in it.
    TStringList lines;
    for (const TCase &test : cases) {
        // The 0 sets no cap of the caller's own; as the paging test shows, a find without a limit
        // then stops at the runner's page of a thousand.
        EXPECT_EQ(RunQueryText(wire(), test.Text, lines, 0, confirm), test.Records) << test.Text;
        EXPECT_EQ(joined(lines), test.Lines) << test.Text;
    }
    EXPECT_EQ(confirmed, (std::vector<std::string>{"insertOne", "insertMany", "updateOne",
                                                   "updateMany", "deleteOne", "deleteMany"}));
    // What the writes left, read by another client.
    EXPECT_EQ(dumpCollection(m_server, c, "_id", true), "_id=int32:2 s=string:B n=int32:20\n"
                                                        "_id=int32:4 s=string:C n=int64:40\n"
                                                        "_id=int32:5 n=int32:51\n");

    // Answers whose members vary with the server: the listing and the statistics.
    RunQueryText(wire(), "db.getCollectionNames()", lines, 0);
    // The collection listing is one line holding a JSON array of names, so only the start and the
    // presence of this name are checked.
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0].front(), '[');
    EXPECT_NE(lines[0].find("\"" + c + "\""), std::string::npos);
    RunQueryText(wire(), "db." + c + ".stats()", lines, 0);
    // 3 is what the writes left (_id 2, 4 and 5).
    EXPECT_NE(joined(lines).find("\n  \"count\": 3,\n"), std::string::npos) << joined(lines);
    RunQueryText(wire(), "db.stats()", lines, 0);
    EXPECT_NE(joined(lines).find("\n  \"db\": \"" + m_server.Database + "\",\n"),
              std::string::npos)
        << joined(lines);

    // drop() also goes through confirm and returns 0 records; its answer is only checked for "ok":
    // 1 because the rest of the answer varies with the server.
    EXPECT_EQ(RunQueryText(wire(), "db." + c + ".drop()", lines, 0, confirm), 0);
    EXPECT_NE(joined(lines).find("\"ok\": 1"), std::string::npos);
    // Python, as a separate client, confirms the collection is gone.
    EXPECT_EQ(runPython(m_server, "print('" + c + "' in db.list_collection_names())\n"),
              "False\n");
}

TEST_F(TMongoQueryRunnerServerTest, FindsShowDocumentsAsTheyAreAskedFor)
{
    // Each nested a is stored with y before x, so the output shows whether members are printed in
    // name order rather than stored order.
    const std::string c = freshCollection(m_server, "runner_find");
    ASSERT_EQ(runPython(m_server, "db['" + c +
                                      "'].insert_many([{'_id': i, 'b': i, 'a': {'y': 1, "
                                      "'x': [i, 'z']}} for i in range(5)])\n"
                                      "print('ok')\n"),
              "ok\n");
    TStringList lines;
    // A find that matches nothing: no records, no text.
    EXPECT_EQ(RunQueryText(wire(), "db." + c + ".find({b: 99})", lines, 0), 0);
    EXPECT_TRUE(lines.IsEmpty());
    // A collection that does not exist gives no records and no text rather than an error.
    EXPECT_EQ(RunQueryText(wire(), "db." + c + "_none.find()", lines, 0), 0);
    EXPECT_TRUE(lines.IsEmpty());
    // All of them; the members in name order whatever order they are stored in.
    EXPECT_EQ(RunQueryText(wire(), "db." + c + ".find()", lines, 0), 5);
    // Documents are indented by two spaces per level, arrays stay on one line, and the x-before-y
    // order inside a shows the sorting reaches nested documents too.
    EXPECT_EQ(lines[0], "{\n  \"_id\": 0,\n  \"a\": {\n    \"x\": [0, \"z\"],\n    \"y\": 1\n"
                        "  },\n  \"b\": 0\n}");
    // The query and the selection are told apart at the top level only.
    EXPECT_EQ(RunQueryText(wire(),
                           "db." + c +
                               ".find({a: {$exists: true}, b: {$in: [1, 3]}}, "
                               "{b: 1, _id: 0})",
                           lines, 0),
              2);
    // Only b 1 and 3 match the $in, and _id: 0 leaves b alone in each document.
    EXPECT_EQ(joined(lines), "{\n  \"b\": 1\n}|{\n  \"b\": 3\n}");
}

TEST_F(TMongoQueryRunnerServerTest, TheCursorIsReleasedOnTheServerWhenTheLimitIsReached)
{
    // n >= 10 matches 20 of the 30 documents, so the server's cursor still has documents after the
    // two the limit asks for.
    const std::string c = numbers("runner_limit", 30);
    TMongoQueryRunner runner(wire());
    int64_t cursorID = 0;
    // The cursor ID is read while results are delivered, the only time it is known to be nonzero;
    // afterwards the runner resets it.
    runner.OnResults = [&](std::vector<std::string> &) { cursorID = runner.CursorID(); };
    const TMongoQueryStatus status =
        runner.Run(ParseMongoQueryText("db." + c + ".find({n: {$gte: 10}}).limit(2)"));
    EXPECT_EQ(status.RecordCount, 2);
    EXPECT_EQ(status.ResultCount, 2);
    // MoreAvailable is false because the limit was met, even though the server's cursor had more.
    EXPECT_FALSE(status.MoreAvailable);
    // FerretDB keeps the cursor open although the find asked for two documents.
    ASSERT_NE(cursorID, 0);
    EXPECT_EQ(runner.CursorID(), 0);
    // The ID captured during the run must no longer be known to the server.
    EXPECT_FALSE(serverHasCursor(wire(), c, cursorID));
}

TEST_F(TMongoQueryRunnerServerTest, AFindWithoutALimitReadsPagesOfAThousand)
{
    // 2300 documents give pages of 1000, 1000 and 300.
    const std::string c = numbers("runner_pages", 2300);
    TMongoQueryRunner runner(wire());
    std::vector<std::string> entries;
    size_t batches = 0;
    runner.OnResults = [&](std::vector<std::string> &batch) {
        ++batches;
        entries.insert(entries.end(), batch.begin(), batch.end());
    };
    const TMongoQueryText query = ParseMongoQueryText("db." + c + ".find().sort({n: 1})");
    TMongoQueryStatus status = runner.Run(query);
    EXPECT_EQ(status.RecordCount, 1000);
    EXPECT_EQ(status.ResultCount, 1000);
    EXPECT_TRUE(status.MoreAvailable);
    EXPECT_TRUE(runner.HasMore());
    // Results come batch by batch, not all at the end.
    EXPECT_EQ(batches, 1000u / TMongoQueryRunner::BatchSize);
    ASSERT_EQ(entries.size(), 1000u);
    // The sort by n makes entry 999 the document with _id 999.
    EXPECT_EQ(entries[999], "{\n  \"_id\": 999,\n  \"n\": 999\n}");

    // LoadMore continues the same cursor: RecordCount is the running total (2000) while
    // ResultCount counts only this page (1000).
    status = runner.LoadMore();
    EXPECT_EQ(status.RecordCount, 2000);
    EXPECT_EQ(status.ResultCount, 1000);
    EXPECT_TRUE(status.MoreAvailable);
    EXPECT_EQ(entries[1000], "{\n  \"_id\": 1000,\n  \"n\": 1000\n}");
    status = runner.LoadMore();
    // The third page holds the remaining 300, reaching 2300, and nothing is left.
    EXPECT_EQ(status.RecordCount, 2300);
    EXPECT_EQ(status.ResultCount, 300);
    EXPECT_FALSE(status.MoreAvailable);
    EXPECT_EQ(entries.back(), "{\n  \"_id\": 2299,\n  \"n\": 2299\n}");
    EXPECT_GT(status.ElapsedSeconds, 0);
    // LoadMore after the last page returns an empty result.
    EXPECT_EQ(runner.LoadMore().ResultCount, 0);

    // An aggregate pages the same way; a page left open is released on the server.
    status =
        runner.Run(ParseMongoQueryText("db." + c + ".aggregate([{$match: {n: {$gte: 100}}}])"));
    // The $match keeps n 100 to 2299, that is 2200 documents, so the first page of 1000 leaves the
    // cursor open.
    EXPECT_EQ(status.RecordCount, 1000);
    EXPECT_TRUE(status.MoreAvailable);
    const int64_t cursorID = runner.CursorID();
    ASSERT_NE(cursorID, 0);
    // Release kills the open cursor on the server and clears HasMore.
    runner.Release();
    EXPECT_FALSE(runner.HasMore());
    EXPECT_FALSE(serverHasCursor(wire(), c, cursorID));

    // The one-call form stops at the page as well and leaves no cursor behind.
    TStringList lines;
    // RunQueryText runs only the first page: 1000 with no cap, and with a cap of 30, only 30.
    EXPECT_EQ(RunQueryText(wire(), "db." + c + ".find()", lines, 0), 1000);
    EXPECT_EQ(RunQueryText(wire(), "db." + c + ".find()", lines, 30), 30);
    // An explicit limit is what the user asked for: no page.
    EXPECT_EQ(RunQueryText(wire(), "db." + c + ".find().limit(1500)", lines, 0), 1500);
}

TEST_F(TMongoQueryRunnerServerTest, StopEndsALongFindWithinASecondAndKillsItsCursor)
{
    // The explicit limit of 2300 means no page ends the run early, so only Stop can end it before
    // all documents are read.
    const std::string c = numbers("runner_stop", 2300);
    TMongoQueryRunner runner(wire());
    // The mutex guards cursorID and delivered, which the callback writes on the worker thread
    // while this thread waits on them.
    std::mutex mutex;
    std::condition_variable firstBatch;
    int64_t cursorID = 0;
    int64_t delivered = 0;
    // A slow reader of the results: the whole find would take several seconds.
    runner.OnResults = [&](std::vector<std::string> &batch) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (cursorID == 0)
                cursorID = runner.CursorID();
            delivered += static_cast<int64_t>(batch.size());
        }
        firstBatch.notify_all();
        // The 300 ms pause per batch makes the whole run take several seconds, so Stop surely
        // arrives mid-run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const TMongoQueryText query = ParseMongoQueryText("db." + c + ".find().limit(2300)");
    TMongoQueryStatus status;
    // Run blocks, so it runs on a worker and this thread stays free to call Stop.
    std::thread worker([&] { status = runner.Run(query); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting for the first batch makes sure a cursor is open on the server before Stop is
        // called.
        firstBatch.wait(lock, [&] { return delivered > 0; });
    }
    const auto stopped = std::chrono::steady_clock::now();
    runner.Stop();
    worker.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    // The time is measured from Stop to the worker's end, so it covers any callback still sleeping
    // when Stop arrives.
    EXPECT_LT(seconds, 1.0);
    EXPECT_TRUE(status.Stopped);
    EXPECT_FALSE(status.MoreAvailable);
    // The status counts exactly what the callbacks received; no batch is counted without being
    // delivered.
    EXPECT_EQ(status.RecordCount, delivered);
    EXPECT_LT(status.RecordCount, 2300);
    ASSERT_NE(cursorID, 0);
    EXPECT_EQ(runner.CursorID(), 0);
    // Stopping releases the cursor on the server just as reaching the limit does.
    EXPECT_FALSE(serverHasCursor(wire(), c, cursorID));
}

TEST_F(TMongoQueryRunnerServerTest, NothingIsSentForARefusedTextOrADeclinedWrite)
{
    const std::string c = numbers("runner_declined", 3);
    TMongoQueryRunner runner(wire());
    // Reading the next request ID again at the end, with nothing sent in between, gives the same
    // value; a changed value would mean a message went out.
    const int32_t requestID = wire().NextRequestID();
    TStringList lines;
    // Both refusals are thrown while reading the text, before a runner sends anything.
    EXPECT_THROW(
        RunQueryText(wire(), "db." + c + ".findAndModify({query: {}, remove: true})", lines, 0),
        EMongoQueryTextError);
    EXPECT_THROW(RunQueryText(wire(), "db." + c + ".find({n: 1}); db." + c + ".drop()", lines, 0),
                 EMongoQueryTextError);
    // No one to ask: declined.
    EXPECT_TRUE(runner.Run(ParseMongoQueryText("db." + c + ".deleteMany({})")).Declined);
    std::string asked;
    // Returning false declines the operation; Describe gives the text shown to whoever confirms.
    runner.OnConfirm = [&](const TMongoQueryText &query) {
        asked = query.Describe();
        return false;
    };
    const TMongoQueryStatus status = runner.Run(ParseMongoQueryText("db." + c + ".drop()"));
    EXPECT_TRUE(status.Declined);
    EXPECT_EQ(status.ResultCount, 0);
    EXPECT_EQ(asked, "drop of the collection \"" + c + "\"");
    // A delete sent through runCommand is classed as a write and is asked about as well, so the
    // same callback declines it.
    EXPECT_TRUE(runner
                    .Run(ParseMongoQueryText("db.runCommand({delete: '" + c +
                                             "', deletes: [{q: {}, limit: 0}]})"))
                    .Declined);
    EXPECT_EQ(wire().NextRequestID(), requestID);
    // All three documents remain, read by another client.
    EXPECT_EQ(countOf(m_server, c), "3\n");
}

TEST_F(TMongoQueryRunnerServerTest, RejectedWritesFailWithTheServersReason)
{
    const std::string c = numbers("runner_rejected", 2);
    TStringList lines;
    try {
        // The ordered insert meets the existing _id 1 second; the lambda confirms the write so it
        // is actually sent.
        RunQueryText(wire(), "db." + c + ".insertMany([{_id: 7}, {_id: 1}, {_id: 8}])", lines, 0,
                     [](const TMongoQueryText &) { return true; });
        FAIL() << "a duplicate key passed";
    } catch (const EMongoCommandError &error) {
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the command name and the server's duplicate-key reason.
        EXPECT_EQ(error.Message().rfind("Command \"insert\" failed: E11000 duplicate key", 0), 0u)
            << error.Message();
        // The ordered insert stored the first document before the duplicate.
        EXPECT_NE(error.Message().find("; n = 1"), std::string::npos) << error.Message();
    }
    // The two original documents plus _id 7, stored before the duplicate.
    EXPECT_EQ(countOf(m_server, c), "3\n");
}

TEST_F(TMongoQueryRunnerServerTest, DropCollectionDropsExactlyTheNamedCollection)
{
    // Quotes, a backslash, blanks and a dot. FerretDB v1.24.2 cannot create a collection whose
    // name holds a double quote (its SQLite backend fails with a syntax error), so the double
    // quote is checked against a scripted peer (TMongoQueryRunnerMock).
    const std::string name = "it's a \\ na.me_" + std::to_string(::getpid());
    // The sibling shares the start of the name, so a drop that reached the wrong collection would
    // show up as the sibling missing.
    const std::string sibling = "it's a _" + std::to_string(::getpid());
    ASSERT_EQ(runPython(m_server, "names = [" + std::string("\"it's a \\\\ na.me_") +
                                      std::to_string(::getpid()) + "\", \"it's a _" +
                                      std::to_string(::getpid()) +
                                      "\"]\nfor n in names: db[n].insert_one({'x': 1})\n"
                                      "print(sorted(n in db.list_collection_names() for n in "
                                      "names))\n"),
              "[True, True]\n");
    m_connection->DropCollection(name);
    // False True: the named collection is gone and its sibling still exists.
    EXPECT_EQ(runPython(m_server, "names = set(db.list_collection_names())\n"
                                  "print(\"it's a \\\\ na.me_" +
                                      std::to_string(::getpid()) + "\" in names, \"it's a _" +
                                      std::to_string(::getpid()) + "\" in names)\n"),
              "False True\n");
    // The same name through a query text.
    TStringList lines;
    // Inside double quotes the name's single quote needs no escape; the lambda confirms the drop.
    RunQueryText(wire(), "db.getCollection(\"" + sibling + "\").drop()", lines, 0,
                 [](const TMongoQueryText &) { return true; });
    EXPECT_EQ(runPython(m_server, "print(\"it's a _" + std::to_string(::getpid()) +
                                      "\" in db.list_collection_names())\n"),
              "False\n");
}

// A wire has one thread: another thread asks over a connection of its own, logged on with a
// copy of the first one's logon, and neither disturbs the other.
TEST_F(TMongoQueryRunnerServerTest, ACursorOnOneThreadAndCommandsOnAnotherEachOnItsConnection)
{
    // 1500 documents with limit 1500 keep the read going over many batches while the other thread
    // pings.
    const std::string c = numbers("runner_shared", 1500);
    TMongoConnection own;
    // The logon is copied before Connect, so the second connection logs on with the same settings
    // and database.
    own.CopyLogon(*m_connection);
    own.Connect();
    ASSERT_NE(own.Wire(), nullptr);
    EXPECT_EQ(own.Database, m_connection->Database);
    std::atomic<bool> reading{true};
    std::atomic<int> pings{0};
    std::thread other([&] {
        while (reading) {
            if (own.Wire()->Ping())
                ++pings;
            else
                ADD_FAILURE() << "a ping failed while a cursor was read";
        }
    });
    TStringList lines;
    int64_t read = 0;
    // Catching here lets the pinging thread be stopped and joined even if the read throws; a
    // std::thread left joinable at destruction would call std::terminate.
    try {
        read = RunQueryText(wire(), "db." + c + ".find().limit(1500)", lines, 0);
    } catch (const std::exception &error) {
        ADD_FAILURE() << error.what();
    }
    // This must come before join, or the pinging loop would never end.
    reading = false;
    other.join();
    EXPECT_EQ(read, 1500);
    // At least one ping succeeded on the second connection while the cursor was being read on the
    // first.
    EXPECT_GT(pings.load(), 0);
    own.Disconnect();
}

TEST(TMongoQueryRunnerMock, FindSendsItsSettingsToTheServerAndKillsTheCursorAtTheLimit)
{
    // The scripted peer checks each message it receives against its script and gives its verdict
    // when Finish is called.
    TMockMongoServer server("msg_runner");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    ASSERT_TRUE(wire.UsesOpMsg());
    TStringList lines;
    // 3 is the limit; the peer checks that the filter, projection, sort, skip and limit reach it.
    EXPECT_EQ(RunQueryText(wire, "db.coll.find({a: 1}, {b: 1}).sort({c: -1}).skip(2).limit(3)",
                           lines, 0),
              3);
    // The double quote and backslash are checked by the peer, since the test server cannot hold
    // such a name.
    DropCollection(wire, "a\"b\\c");
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoQueryRunnerMock, TheLegacyProtocolCountsTheLimitItselfAndReadsCommandCursors)
{
    TMockMongoServer server("runner_legacy");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    ASSERT_FALSE(wire.UsesOpMsg());
    TStringList lines;
    // The legacy protocol lacks the find settings, so the client stops at 2 itself after the skip.
    EXPECT_EQ(RunQueryText(wire, "db.coll.find({a: 1}).sort({c: 1}).skip(1).limit(2)", lines, 0),
              2);
    EXPECT_EQ(joined(lines), "{\n  \"n\": 0\n}|{\n  \"n\": 1\n}");
    // The aggregate's answer is a cursor in a command reply, read into the same form of output as
    // a find.
    EXPECT_EQ(RunQueryText(wire, "db.coll.aggregate([{$match: {}}])", lines, 0), 2);
    EXPECT_EQ(joined(lines), "{\n  \"x\": 1\n}|{\n  \"x\": 2\n}");
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}
