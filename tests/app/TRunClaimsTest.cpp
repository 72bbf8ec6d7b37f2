// A run's claim on its target while the run reads a slow source (a query whose rows the server
// holds back with SLEEP): the claim stays alive for longer than LeaseStale, though no batch is
// sent, so a run that cannot tell whether the first one's process lives (it runs in a PID
// namespace of its own) is refused; and a claim another run takes over stops the first run
// before its next batch. Runs the real tarvelox binary; the claims are read and rewritten
// over a connection of the test's own.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UBsonDocument.h"
#include "UFileUtils.h"
#include "UMongoConnection.h"
#include "UMongoWire.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int SourceRows = 40;

// Rows of 2 KB, so that the server sends them on while the query sleeps (it holds up to its
// network buffer's 16 KB).
const char *const SourceTable = R"SQL(
CREATE TABLE src (id INT PRIMARY KEY, name VARCHAR(4000) NOT NULL);
INSERT INTO src SELECT seq, REPEAT(CHAR(97 + seq % 26), 2000) FROM seq_1_to_40;
)SQL";

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

bool waitUntil(const std::function<bool()> &condition, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The exit code of the child, which must end within the limit (else it is killed: -1).
int exitOf(pid_t child, int limitSeconds)
{
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(limitSeconds);
    while (::waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TAccounting
{
    bool Found = false;
    long long Read = 0, Written = 0, Rejected = 0, Unknown = 0, Skipped = 0;
};

TAccounting accountingOf(const std::string &log)
{
    TAccounting accounting;
    const std::regex line(R"(Rows read: (\d+) = written (\d+) \+ rejected (\d+) \+ )"
                          R"(outcome unknown (\d+) \+ skipped (\d+))");
    std::smatch match;
    if (!std::regex_search(log, match, line))
        return accounting;
    accounting.Found = true;
    accounting.Read = std::stoll(match[1]);
    accounting.Written = std::stoll(match[2]);
    accounting.Rejected = std::stoll(match[3]);
    accounting.Unknown = std::stoll(match[4]);
    accounting.Skipped = std::stoll(match[5]);
    return accounting;
}

} // namespace

class TRunClaimsTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (!m_ready)
            return;
        RunSql(SourceTable);
        m_watcher.Host = m_mongo.Host;
        m_watcher.Port = m_mongo.Port;
        m_watcher.Database = m_database;
        m_watcher.Username = m_mongo.User;
        m_watcher.Password = m_mongo.Password;
        m_watcher.AuthDatabase = m_mongo.AuthDatabase;
        m_watcher.Connect();
    }

    // A query session into the target; the query's rows come as slowly as sql makes them.
    std::string session(const std::string &name, const std::string &sql, const std::string &target,
                        const std::string &keys)
    {
        return WriteSession(
            name + ".ulq",
            "[Convert]\r\nConvertType=QueryToMongoCollection\r\nSourceType=Query\r\n"
            "DestType=MongoCollection\r\nSourceStoreType=\r\nSql=" +
                sql + "\r\nCollection=" + target +
                "\r\nDestFields=_id|name\r\nLoadRowsType=All\r\nLeaseStale=2\r\n" + keys);
    }

    // Starts tarvelox on the session, its log in "<name>.log"; a command line to run it under
    // (unshare) may come first. The caller waits for it.
    pid_t start(const std::string &sessionFile, const std::string &name,
                const std::vector<std::string> &under = {})
    {
        std::vector<std::string> arguments = under;
        arguments.insert(arguments.end(), {TARVELOX_EXECUTABLE, "session=" + sessionFile,
                                           "logfile=" + logOf(name)});
        const std::vector<std::string> logon = PrefixedLogonParameters();
        arguments.insert(arguments.end(), logon.begin(), logon.end());
        return SpawnProcess(arguments, m_folder + "/" + name + ".out");
    }

    std::string logOf(const std::string &name) const { return m_folder + "/" + name + ".log"; }
    std::string logText(const std::string &name) const
    {
        return FileExists(logOf(name)) ? ReadFile(logOf(name)) : std::string();
    }

    long long count(const std::string &collection, const PBSONDocument &query = nullptr)
    {
        const PBSONDocument command = BuildBSONDocument({"count", collection});
        if (query)
            command->SetElement("query", TVariant::FromDocument(query));
        double documents = -1;
        m_watcher.Wire()->Command(command)->GetElement("n").TryNumber(documents);
        return static_cast<long long>(documents);
    }

    bool claimed(const std::string &target)
    {
        return count("tarvelox_leases", BuildBSONDocument({"_id", target})) > 0;
    }

    std::string claimRun(const std::string &target)
    {
        TMongoWireQuery query(*m_watcher.Wire());
        query.Query("tarvelox_leases", BuildBSONDocument({"_id", target}), 0);
        const PBSONDocument claim = NewBSONDocument();
        return query.Next(claim) ? claim->GetElement("run").AsText() : std::string("none");
    }

    TMongoConnection m_watcher;
};

// After its claim the first run reads for 10 s before it sends anything, 5 times LeaseStale:
// the second run, in a PID namespace of its own, sees only the claim's heartbeat, and is
// refused each time.
TEST_F(TRunClaimsTest, AClaimStaysAliveWhileTheRunReadsLongerThanLeaseStale)
{
    ASSERT_TRUE(m_ready);
    for (const char *kind : {"Append", "Upsert"}) {
        SCOPED_TRACE(kind);
        const std::string target = std::string("alive_") + kind;
        const std::string loadType = std::string("LoadType=") + kind + "\r\n";
        const std::string slow =
            session(target, "SELECT id, CONCAT(name, LEFT(SLEEP(0.25), 0)) AS name FROM src",
                    target, loadType);
        const pid_t first = start(slow, target);
        // (The program asks the query's rows once before it claims the target: 10 s.)
        ASSERT_TRUE(waitUntil([&] { return claimed(target); }, 60))
            << "the first run never claimed the target: " << logText(target);
        const auto claimedAt = Clock::now();
        const std::string firstRun = claimRun(target);
        for (const int second : {3, 6}) {
            std::this_thread::sleep_until(claimedAt + std::chrono::seconds(second));
            int status = 0;
            ASSERT_EQ(::waitpid(first, &status, WNOHANG), 0) << "the first run ended early";
            const std::string name = target + "_second_" + std::to_string(second);
            const std::string fast =
                session(name, "SELECT id + 1000 AS id, name FROM src WHERE id <= 3", target,
                        loadType + "Writers=1\r\n");
            const int code =
                exitOf(start(fast, name, {"/usr/bin/unshare", "-pf", "--mount-proc"}), 60);
            const std::string log = logText(name);
            EXPECT_EQ(code, ExitItemsFailed) << log;
            EXPECT_TRUE(contains(log, "The collection " + target + " is in use by another run: " +
                                          "an " + kind + " run on host "))
                << log;
            EXPECT_TRUE(contains(log, "run " + firstRun + ")")) << log;
        }
        const int code = exitOf(first, 120);
        const std::string log = logText(target);
        EXPECT_EQ(code, ExitSuccess) << log;
        EXPECT_FALSE(contains(log, "taken over")) << log;
        EXPECT_GE(std::chrono::duration<double>(Clock::now() - claimedAt).count(), 6)
            << "the source was not slow";
        EXPECT_EQ(count(target), SourceRows) << "the second runs wrote nothing";
        EXPECT_FALSE(claimed(target));
    }
}

// The claim is taken over while the first run's source holds back its rows: the run sends no
// further batch (the target keeps what it had), ends failed and names the run that took it.
TEST_F(TRunClaimsTest, AClaimTakenOverStopsTheRunBeforeItsNextBatch)
{
    ASSERT_TRUE(m_ready);
    struct TCase
    {
        const char *Kind;
        const char *Writers;
    };
    // (TMongoLeaseServer tests each load type with one writer and with a pool.)
    const TCase cases[] = {
        {"Append", "1"},
        {"Upsert", "2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + ", writers " + c.Writers);
        const std::string target = std::string("taken_") + c.Kind + c.Writers;
        // The first 20 rows come at once, the rest after 8 s.
        const std::string file =
            session(target,
                    "SELECT id, CONCAT(name, LEFT(SLEEP(IF(id = 21, 8, 0)), 0)) AS name "
                    "FROM src",
                    target,
                    std::string("LoadType=") + c.Kind + "\r\nBatchSize=5\r\nWriters=" + c.Writers +
                        "\r\n");
        const pid_t run = start(file, target);
        // The batches of the first rows are in, and no more come while the source sleeps.
        ASSERT_TRUE(waitUntil([&] { return count(target) > 0; }, 60)) << logText(target);
        long long before = count(target);
        for (int stable = 0; stable < 15; ++stable) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long long now = count(target);
            if (now != before)
                stable = 0;
            before = now;
        }
        ASSERT_NE(claimRun(target), "none");
        // Another run takes the claim over, as one on another host would have.
        m_watcher.Wire()->Command(BuildBSONDocument(
            {"update", "tarvelox_leases", "updates", TVariant::FromArray([&] {
                 auto statements = TVariantArray::Create(varVariant, 1);
                 statements->Items()[0] = TVariant::FromDocument(BuildBSONDocument(
                     {"q", BuildBSONDocument({"_id", target}), "u",
                      BuildBSONDocument({"$set", BuildBSONDocument({"run", "feedfacefeedface",
                                                                    "host", "elsewhere", "pid",
                                                                    4242, "kind", "Replace"})})}));
                 return statements;
             }())}));

        const int code = exitOf(run, 60);
        const std::string log = logText(target);
        EXPECT_EQ(code, ExitItemsFailed) << log;
        EXPECT_EQ(count(target), before) << "rows arrived after the takeover";
        EXPECT_TRUE(contains(log, "Another run took over this run's claim on the collection " +
                                      target +
                                      " (in tarvelox_leases): a Replace run on host elsewhere "
                                      "(pid 4242, run feedfacefeedface) started "))
            << log;
        const TAccounting accounting = accountingOf(log);
        ASSERT_TRUE(accounting.Found) << log;
        EXPECT_EQ(accounting.Written, before);
        EXPECT_EQ(accounting.Rejected + accounting.Unknown, 0);
        EXPECT_GT(accounting.Skipped, 0) << "rows held back, never sent";
        EXPECT_EQ(accounting.Read, accounting.Written + accounting.Skipped);
        EXPECT_EQ(claimRun(target), "feedfacefeedface") << "the claim stays the other run's";
    }
}
