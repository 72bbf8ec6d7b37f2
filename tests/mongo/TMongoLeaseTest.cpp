// The names a Replace keeps collections aside under, and the claims runs take on their targets,
// the latter against the real test server (FerretDB): kept alive by their heartbeat while a
// run stands still, and, once another run holds them, no batch of any writer follows.

#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoLease.h"
#include "UMongoWire.h"
#include "UMongoWriter.h"
#include "UMongoWriterPool.h"
#include "USystemUtils.h"

#include "TMongoWriterTestSupport.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

void writeRow(TDataWriter &writer, const std::vector<std::string> &values)
{
    writer.BeginRecord();
    for (size_t i = 0; i < values.size(); ++i)
        writer.SetValue(static_cast<int>(i), values[i]);
    writer.Write();
}

// A writer of the session's kind: it claims its target.
void prepare(TMongoWriter &writer, TMongoConnection &connection, const std::string &target,
             const char *loadType)
{
    writer.SetConnection(&connection);
    writer.CollectionName = target;
    writer.LoadType = loadType;
    writer.TakesLease = true;
    writer.SetBatchSize(2);
    writer.SetFieldNames({"_id"});
}

bool waitUntil(const std::function<bool()> &condition, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The claim on the target, as pymongo reads it: its fields joined, or "none".
std::string claimText(const TTestServer &server, const std::string &target)
{
    return runPython(server, "c = db.tarvelox_leases.find_one({'_id': '" + target +
                                 "'})\nprint(c and ' '.join(str(c[k]) for k in ('run', 'host', "
                                 "'kind')) or 'none')\n");
}

// Another run takes the claim over at once, as a run elsewhere would once it found the claim
// silent: its run id, host and kind take the claim's place.
void takeOver(const TTestServer &server, const std::string &target)
{
    runPython(server, "db.tarvelox_leases.update_one({'_id': '" + target +
                          "'}, {'$set': {'run': 'feedfacefeedface', 'host': 'elsewhere', "
                          "'pid': 4242, 'kind': 'Replace'}})\n");
}

} // namespace

TEST(TMongoLease, KeptAsideNamesFitTheNamespaceLimitAndTellTargetsApart)
{
    const std::string database = "tarvelox_test";
    const std::string runId = "0123456789abcdef";
    struct TCase
    {
        const char *Name;
        std::string Target;
        // The load name is the target's own name and the suffix.
        bool Whole;
    };
    const std::string accented = std::string(200, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    const TCase cases[] = {
        {"short", "orders", true},
        {"the longest kept whole", std::string(235 - 33, 'o'), true},
        {"one byte longer", std::string(235 - 32, 'o'), false},
        {"at the collection limit", std::string(235, 'o'), false},
        {"multi-byte characters at the cut", accented + std::string(30, 'z'), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string load = ReplaceLoadName(database, c.Target, runId);
        const std::string backup = ReplaceBackupName(database, c.Target, runId);
        for (const std::string &name : {load, backup}) {
            EXPECT_LE(name.size(), 235u) << name;
            EXPECT_LE(database.size() + 1 + name.size(), 255u) << name;
            EXPECT_TRUE(name.ends_with(runId)) << name;
        }
        EXPECT_EQ(load == c.Target + "_tarvelox_load_" + runId, c.Whole) << load;
        EXPECT_EQ(ReplaceRunIdOf(database, c.Target, false, load), runId);
        EXPECT_EQ(ReplaceRunIdOf(database, c.Target, true, backup), runId);
        EXPECT_EQ(ReplaceRunIdOf(database, c.Target, true, load), "");
        EXPECT_EQ(ReplaceRunIdOf(database, c.Target + "x", false, load), "")
            << "another target's load collection is not this one's";
        // No character is cut in two.
        EXPECT_EQ(load.find("\xC3_"), std::string::npos);
    }
    // Two long targets that differ only past the cut keep names of their own.
    const std::string first = std::string(240, 'p') + "1";
    const std::string second = std::string(240, 'p') + "2";
    EXPECT_NE(ReplaceLoadName(database, first, runId), ReplaceLoadName(database, second, runId));
    EXPECT_EQ(ReplaceRunIdOf(database, second, false, ReplaceLoadName(database, first, runId)),
              "");
    // A run id is 16 hexadecimal digits, drawn anew for every claim.
    const TMongoLease one;
    const TMongoLease two;
    EXPECT_EQ(one.RunId().size(), 16u);
    EXPECT_EQ(one.RunId().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(one.RunId(), two.RunId());
}

TEST(TMongoLeaseServer, ATargetOfTheLongestNameIsReplaced)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    // 235 bytes, the collection name limit: the load collection's name is shortened.
    const std::string target = freshCollection(server, "long") + std::string(200, 'n');
    const std::string name = target.substr(0, 235);
    runPython(server, "db['" + name + "'].insert_many([{'_id': -1}, {'_id': -2}])\n");
    TMongoWriter writer;
    prepare(writer, *connection, name, "Replace");
    writer.BeforeWork();
    for (const char *id : {"1", "2", "3"})
        writeRow(writer, {id});
    writer.Flush();
    writer.AfterWork();
    EXPECT_EQ(countOf(server, name), "3\n");
    EXPECT_EQ(runPython(server, "print(sorted(n for n in db.list_collection_names() if "
                                "'_tarvelox_' in n and n.startswith('" +
                                    name.substr(0, 150) + "')))\n"),
              "[]\n");
}

TEST(TMongoLeaseServer, ASecondRunIsRefusedAndASilentClaimIsTakenOver)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const std::string target = freshCollection(server, "claimed");
    runPython(server, "db['" + target + "'].insert_many([{'_id': -1}, {'_id': -2}])\n");
    const auto firstConnection = connect(server);
    const auto secondConnection = connect(server);
    TMongoWriter first;
    prepare(first, *firstConnection, target, "Replace");
    first.LeaseTimes.StaleSeconds = 2;
    first.BeforeWork();
    writeRow(first, {"1"});
    writeRow(first, {"2"});

    // A live claim: the second run is refused, naming the first.
    TMongoWriter second;
    prepare(second, *secondConnection, target, "Append");
    second.LeaseTimes.WaitSeconds = 1;
    const auto asked = std::chrono::steady_clock::now();
    try {
        second.BeforeWork();
        ADD_FAILURE() << "the second run was let in";
    } catch (const std::exception &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("The collection " + target +
                               " is in use by another run: a "
                               "Replace run on host "),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(first.RunId()), std::string::npos) << message;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1))
        << "it waited LeaseWait first";
    second.AbortWork(true);

    // The first run does nothing for longer than the stale time: its heartbeat keeps the
    // claim, and the next run is refused all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    TMongoWriter third;
    prepare(third, *secondConnection, target, "Append");
    third.LeaseTimes.StaleSeconds = 1;
    EXPECT_THROW(third.BeforeWork(), std::exception) << "a live run's claim was taken over";
    third.AbortWork(true);

    // The first run falls silent (as the claim of a run on a host that went away, whose
    // heartbeat stopped 5 s ago): the next run takes over.
    runPython(server, "db.tarvelox_leases.update_one({'_id': '" + target +
                          "'}, {'$set': {'run': 'aaaaaaaaaaaaaaaa', 'host': 'gone', 'process': "
                          "'gone', 'heartbeat': datetime.datetime.utcnow() - "
                          "datetime.timedelta(seconds=5)}})\n");
    TMemoryLogAppender log;
    TLog::GetLogger("Global").AddAppender(&log);
    third.BeforeWork();
    TLog::GetLogger("Global").RemoveAppender(&log);
    EXPECT_NE(log.GetText().find("is taken over: it had no heartbeat for"), std::string::npos)
        << log.GetText();
    // The first run's load collection is of a dead claim now: the new holder dropped it.
    EXPECT_NE(log.GetText().find("that stopped before it completed, is dropped"),
              std::string::npos)
        << log.GetText();
    writeRow(third, {"7"});
    third.Flush();
    third.AfterWork();

    // The first run, back, finds its claim gone and does not replace the target.
    try {
        first.AfterWork();
        ADD_FAILURE() << "the run whose claim was taken over replaced the target";
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find("this run writes no more into it"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(countOf(server, target), "3\n") << "the old rows and the third run's row";
    EXPECT_EQ(runPython(server,
                        "print(db.tarvelox_leases.count_documents({'_id': '" + target + "'}))\n"),
              "0\n");
}

TEST(TMongoLeaseServer, ALoadCollectionThatVanishedFailsTheRunAndKeepsTheTarget)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    for (const int writtenRows : {0, 3}) {
        SCOPED_TRACE(std::to_string(writtenRows) + " rows written");
        const std::string target = freshCollection(server, "vanish");
        runPython(server, "db['" + target + "'].insert_many([{'_id': -1}, {'_id': -2}])\n");
        TMongoWriter writer;
        prepare(writer, *connection, target, "Replace");
        writer.BeforeWork();
        for (int id = 1; id <= writtenRows; ++id)
            writeRow(writer, {std::to_string(id)});
        writer.Flush();
        // Something else drops the run's load collection (or it was never made).
        runPython(server, "db.drop_collection('" + writer.LoadCollection() + "')\n");
        if (writtenRows == 0) {
            // Nothing loaded: the target ends empty, as a Replace with no rows leaves it.
            EXPECT_NO_THROW(writer.AfterWork());
            EXPECT_EQ(countOf(server, target), "0\n");
            continue;
        }
        try {
            writer.AfterWork();
            ADD_FAILURE() << "a vanished load collection read as success";
        } catch (const std::exception &error) {
            EXPECT_NE(std::string(error.what()).find("that this run loaded the 3 new rows into "
                                                     "is gone"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(writer.RowsLostAfterWork(), 3);
        EXPECT_FALSE(writer.RowsInDestinationAfterWork());
        EXPECT_EQ(countOf(server, target), "2\n") << "the target is kept as it was";
        EXPECT_EQ(runPython(server, "print(db.tarvelox_leases.count_documents({'_id': '" +
                                        target + "'}))\n"),
                  "0\n");
    }
}

TEST(TMongoLeaseServer, PartsOfASplitRunWriteTogetherButNotBesideAWholeRun)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const std::string target = freshCollection(server, "split");
    const auto connection = connect(server);
    const auto otherConnection = connect(server);
    const auto thirdConnection = connect(server);
    struct TCase
    {
        const char *Holder;
        const char *Newcomer;
        bool LetIn;
    };
    // "": a run that is not split.
    const TCase cases[] = {
        {"1/2", "2/2", true},
        {"", "1/2", false},
        {"2/3", "", false},
    };
    for (const TCase &claim : cases) {
        SCOPED_TRACE(std::string(claim.Holder) + " then " + claim.Newcomer);
        TMongoWriter holder;
        prepare(holder, *connection, target, "Append");
        holder.LeasePart = claim.Holder;
        holder.BeforeWork();
        TMongoWriter newcomer;
        prepare(newcomer, *otherConnection, target, "Append");
        newcomer.LeasePart = claim.Newcomer;
        if (claim.LetIn) {
            EXPECT_NO_THROW(newcomer.BeforeWork());
            newcomer.AfterWork();
        } else {
            try {
                newcomer.BeforeWork();
                ADD_FAILURE() << "let in beside the other kind of run";
            } catch (const std::exception &error) {
                const std::string message = error.what();
                const std::string holderClaim =
                    *claim.Holder ? target + " (part " + claim.Holder + ")" : target;
                EXPECT_EQ(message.rfind("The collection " + target +
                                            " is in use by another run: " + holderClaim +
                                            ": an Append run on host ",
                                        0),
                          0u)
                    << message;
                EXPECT_NE(message.find(holder.RunId()), std::string::npos) << message;
            }
            newcomer.AbortWork(true);
            // The refused run gave its claim up: another of its kind gets in once the holder
            // is done.
            holder.AfterWork();
            TMongoWriter next;
            prepare(next, *thirdConnection, target, "Append");
            next.LeasePart = claim.Newcomer;
            EXPECT_NO_THROW(next.BeforeWork());
            next.AfterWork();
            continue;
        }
        holder.AfterWork();
    }
}

TEST(TMongoLeaseServer, AClaimTakenOverStopsEveryWriterBeforeItsNextBatch)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto connection = connect(server);
    struct TCase
    {
        const char *LoadType;
        // 0: the writer alone; else a pool of so many writers over it.
        int PoolWriters;
    };
    const TCase cases[] = {{"Append", 0}, {"Upsert", 0}, {"Replace", 0},
                           {"Append", 2}, {"Upsert", 2}, {"Replace", 2}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.LoadType) + ", pool of " + std::to_string(c.PoolWriters));
        const std::string target = freshCollection(server, "taken");
        runPython(server, "db['" + target + "'].insert_many([{'_id': -1}, {'_id': -2}])\n");
        TMongoWriter leader;
        prepare(leader, *connection, target, c.LoadType);
        leader.LeaseTimes.StaleSeconds = 2;
        std::unique_ptr<TMongoWriterPool> pool;
        if (c.PoolWriters > 0)
            pool = std::make_unique<TMongoWriterPool>(leader, c.PoolWriters);
        TDataWriter &writer = pool ? static_cast<TDataWriter &>(*pool) : leader;
        if (pool)
            pool->InitBySourceTableStruct(nullptr);
        writer.BeforeWork();
        // The claim names the run's kind.
        EXPECT_EQ(claimText(server, target),
                  leader.RunId() + " " + HostName() + " " + c.LoadType + "\n");
        for (int id = 1; id <= 4; ++id)
            writeRow(writer, {std::to_string(id)});
        writer.Flush();

        takeOver(server, target);
        ASSERT_TRUE(waitUntil([&] { return leader.ClaimWatch()->Lost(); }, 30))
            << "the heartbeat never found the claim taken";
        std::string failure;
        try {
            for (int id = 5; id <= 8; ++id)
                writeRow(writer, {std::to_string(id)});
            writer.Flush();
        } catch (const std::exception &error) {
            failure = error.what();
        }
        // Who took it: the holder as a refused run would be told of it.
        EXPECT_EQ(failure.rfind("Another run took over this run's claim on the collection " +
                                    target +
                                    " (in tarvelox_leases): a Replace run on host elsewhere "
                                    "(pid 4242, run feedfacefeedface) started ",
                                0),
                  0u)
            << failure;
        EXPECT_TRUE(failure.ends_with("; this run writes no more into it")) << failure;
        EXPECT_TRUE(writer.ConnectionLost()) << "the item ends";
        EXPECT_GT(writer.PendingCount(), 0) << "rows held back, never sent";
        writer.AbortWork(true);

        const bool replace = std::string(c.LoadType) == "Replace";
        EXPECT_EQ(
            runPython(server, "print(sorted(d['_id'] for d in db['" + target + "'].find()))\n"),
            replace ? "[-2, -1]\n" : "[-2, -1, 1, 2, 3, 4]\n")
            << "no row after the takeover arrived";
        EXPECT_EQ(runPython(server, "print([n for n in db.list_collection_names() if "
                                    "n.startswith('" +
                                        target + "_tarvelox_')])\n"),
                  "[]\n");
        EXPECT_EQ(claimText(server, target), "feedfacefeedface elsewhere Replace\n")
            << "the claim stays the other run's";
        runPython(server, "db.tarvelox_leases.delete_one({'_id': '" + target + "'})\n");
    }
}
