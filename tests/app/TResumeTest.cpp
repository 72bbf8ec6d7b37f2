// Resumed runs: a run of one keyed table records in "<session file>.state" how far the target
// holds its rows; after the process is killed, or its MongoDB connections break, resume=1
// continues from there. Runs the real tarvelox binary; pymongo reads back what arrived, and
// the documents must be the table's rows, each once.
#include "EndToEndFixture.h"

#include "TestServers.h"
#include "TestSupport.h"
#include "UFileUtils.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ExitSuccess = 0;
constexpr int ExitNotStarted = 2;
// Rows of the source table.
constexpr int SourceRows = 6000;
// Seeded kill points: each kills a run at a point of its own and resumes it.
constexpr int KillSeeds = 20;

std::string session(const std::string &database, const std::string &collection,
                    const std::string &keys)
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           database + "\r\nShowViews=0\r\nSourceTable=rows_in\r\nCollection=" + collection +
           "\r\nLoadRowsType=All\r\nBatchSize=40\r\nKeyRangeRows=500\r\n" + keys;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The test's proxy of the MongoDB server (tests/app/hostile_server.py "cut-writes"): after
// the given number of writes every connection through it breaks.
class TCuttingProxy
{
public:
    TCuttingProxy(int serverPort, int writes)
    {
        int pipes[2];
        if (::pipe(pipes) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(pipes[1], STDOUT_FILENO);
            ::close(pipes[0]);
            const std::string python = TestPython();
            const std::string script =
                std::string(TARVELOX_SOURCE_DIR) + "/tests/app/hostile_server.py";
            const std::string mode =
                "cut-writes-" + std::to_string(serverPort) + "-" + std::to_string(writes);
            execl(python.c_str(), python.c_str(), script.c_str(), mode.c_str(), nullptr);
            _exit(127);
        }
        ::close(pipes[1]);
        std::string line;
        char c = 0;
        while (::read(pipes[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(pipes[0]);
        m_port = std::atoi(line.c_str());
    }
    ~TCuttingProxy()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    TCuttingProxy(const TCuttingProxy &) = delete;
    TCuttingProxy &operator=(const TCuttingProxy &) = delete;

    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace

class TResumeTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (!m_ready)
            return;
        RunSql("CREATE TABLE rows_in (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, v INT);"
               "INSERT INTO rows_in SELECT seq, CONCAT('row ', seq), seq * 7 FROM seq_1_to_" +
               std::to_string(SourceRows) + " ORDER BY RAND(3);");
    }

    std::vector<std::string> arguments(const std::string &file,
                                       const std::vector<std::string> &parameters) const
    {
        std::vector<std::string> all{TARVELOX_EXECUTABLE, "session=" + file,
                                     "logfile=" + LogFileName()};
        all.insert(all.end(), parameters.begin(), parameters.end());
        return all;
    }

    // Every row once: the _ids are the table's ids, and the count is the table's.
    void expectEveryRowOnce(const std::string &collection)
    {
        const std::vector<TStoredDocument> documents = Documents(collection);
        EXPECT_EQ(documents.size(), static_cast<size_t>(SourceRows)) << "no row twice";
        std::set<int> ids;
        for (const TStoredDocument &document : documents) {
            const std::string &idText = document.at("_id");
            const int id = std::stoi(idText.substr(idText.find(':') + 1));
            ids.insert(id);
            EXPECT_EQ(document.at("name"), "string:\"row " + std::to_string(id) + "\"");
        }
        EXPECT_EQ(ids.size(), static_cast<size_t>(SourceRows)) << "no row missing";
        EXPECT_EQ(*ids.begin(), 1);
        EXPECT_EQ(*ids.rbegin(), SourceRows);
    }

    std::string stateText(const std::string &file) const
    {
        return FileExists(file + ".state") ? ReadFile(file + ".state") : std::string();
    }
};

TEST_F(TResumeTest, AnAppendKilledAtSeededPointsAndResumedHoldsEveryRowOnce)
{
    // Resumed runs that continued after a key rather than from the first row.
    int continued = 0;
    for (const char *writers : {"writers=2", "writers=1"}) {
        SCOPED_TRACE(writers);
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.push_back(writers);
        // How long a whole run takes here, so that the kills fall inside a run.
        const std::string whole = std::string("whole_") + writers[8];
        const std::string wholeFile =
            WriteSession(whole + ".uld", session(m_database, whole,
                                                 "LoadType=Append\r\nDestFields=_id|name|v\r\n"));
        const auto started = Clock::now();
        ASSERT_EQ(RunSession(wholeFile, parameters), ExitSuccess) << LogText();
        const auto runTime =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        EXPECT_FALSE(contains(stateText(wholeFile), "Key=")) << "a run that succeeded";
        EXPECT_TRUE(contains(stateText(wholeFile), "Completed=1")) << stateText(wholeFile);

        for (int seed = 1; seed <= KillSeeds; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::mt19937 random(static_cast<unsigned>(seed));
            const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<long>(
                runTime.count() / 5,
                std::max<long>(runTime.count() / 5 + 1, runTime.count()))(random));
            const std::string collection =
                "killed_" + std::string(1, writers[8]) + "_" + std::to_string(seed);
            const std::string file = WriteSession(
                collection + ".uld",
                session(m_database, collection, "LoadType=Append\r\nDestFields=_id|name|v\r\n"));
            const pid_t pid = SpawnProcess(arguments(file, parameters),
                                           m_folder + "/" + collection + "-output.txt");
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFSIGNALED(status)) {
                // The run was done before the kill: nothing to resume.
                expectEveryRowOnce(collection);
                continue;
            }

            std::vector<std::string> resume = parameters;
            resume.push_back("resume=1");
            ASSERT_EQ(RunSession(file, resume), ExitSuccess) << LogText();
            const std::string log = LogText();
            if (contains(stateText(file), "Key="))
                ADD_FAILURE() << "a resumed run that succeeded clears its progress";
            continued += contains(log, "continues after the key") ? 1 : 0;
            if (contains(log, "completed; nothing to resume")) {
                // Killed after its end: the rows are all there already.
                expectEveryRowOnce(collection);
                continue;
            }
            // A kill before the run recorded that it began (which it does before its first
            // row goes out) leaves no progress: nothing of it can be in the target.
            EXPECT_TRUE(contains(log, "continues after the key") ||
                        contains(log, "starts again from the first row, no row of the last run "
                                      "having been acknowledged") ||
                        contains(log, "no progress of an earlier run"))
                << log;
            expectEveryRowOnce(collection);
        }
    }
    EXPECT_GT(continued, 0) << "the kills fell inside the runs";
}

TEST_F(TResumeTest, ARunWhoseServerConnectionsBreakIsResumedWithEveryRowOnce)
{
    for (const char *writers : {"writers=2", "writers=1"}) {
        SCOPED_TRACE(writers);
        const std::string collection = std::string("cut_") + writers[8];
        const std::string file = WriteSession(
            collection + ".uld",
            session(m_database, collection, "LoadType=Append\r\nDestFields=_id|name|v\r\n"));
        // The connections break at the 40th write of rows, whose reply never comes.
        const TCuttingProxy proxy(m_mongo.Port, 40);
        ASSERT_GT(proxy.Port(), 0);
        std::vector<std::string> cut = PrefixedLogonParameters();
        for (std::string &parameter : cut)
            if (parameter.rfind("mongo_port=", 0) == 0)
                parameter = "mongo_port=" + std::to_string(proxy.Port());
        cut.push_back(writers);
        EXPECT_NE(RunSession(file, cut), ExitSuccess) << LogText();
        EXPECT_TRUE(contains(stateText(file), "Key=")) << stateText(file);
        EXPECT_LT(Count(collection), SourceRows);

        std::vector<std::string> resume = PrefixedLogonParameters();
        resume.push_back(writers);
        resume.push_back("resume=1");
        ASSERT_EQ(RunSession(file, resume), ExitSuccess) << LogText();
        EXPECT_TRUE(contains(LogText(), "continues after the key")) << LogText();
        EXPECT_TRUE(contains(LogText(), "a row whose _id is already stored counts as written"))
            << LogText();
        expectEveryRowOnce(collection);
        EXPECT_FALSE(contains(stateText(file), "Key=")) << stateText(file);
    }
}

TEST_F(TResumeTest, ResumeOfAnAppendWithoutIdAndOfAReplaceSayWhatTheyDo)
{
    // A broken-off Append that maps nothing to _id cannot be resumed without doubling rows.
    const std::string plain =
        WriteSession("plain.uld", session(m_database, "plain", "LoadType=Append\r\n"));
    WriteFile(plain + ".state",
              "[Progress]\r\nTable=" + m_database + ".rows_in\r\nKey=\"3130\"\r\n");
    std::vector<std::string> resume = PrefixedLogonParameters();
    resume.push_back("resume=1");
    EXPECT_EQ(RunSession(plain, resume), ExitNotStarted) << LogText();
    EXPECT_TRUE(contains(LogText(), "resume=1: the session appends without a column going to _id"))
        << LogText();
    EXPECT_EQ(Count("plain"), 0);

    const std::string replace =
        WriteSession("replace.uld", session(m_database, "replaced",
                                            "LoadType=Replace\r\nDestFields=_id|name|v\r\n"));
    ASSERT_EQ(RunSession(replace, resume), ExitSuccess) << LogText();
    EXPECT_TRUE(contains(LogText(), "resume=1: a Replace run starts again from the first row"))
        << LogText();
    EXPECT_EQ(Count("replaced"), SourceRows);
}
