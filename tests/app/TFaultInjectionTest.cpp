// The tarvelox binary against real faults: servers killed and frozen mid-run (servers this test
// starts and stops itself), a port that never answers, hostile replies; then session files and
// settings a run must refuse; then runs raced into one target, stopped by signals, killed, and
// broken inside a Replace's swap, each followed by what the next run finds. Every case asserts
// the exit code and a time bound; the cases that convert rows also the log's accounting line
// and the documents an independent client counts.
#include "EndToEndFixture.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "UBsonDocument.h"
#include "UFileUtils.h"
#include "UMongoConnection.h"
#include "UMongoWire.h"
#include "UUniConnection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Exit codes of the tarvelox binary as the cases assert them. A case expecting 2 also finds no
// accounting line in the log, so no item began. A case expecting 1 ran items and failed at least
// one.
constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int ExitNotStarted = 2;

// Rows of the source table: enough that a run is still going when the fault strikes.
constexpr int SourceRows = 200000;
// The fault strikes once this many documents arrived.
constexpr long long RowsBeforeTheFault = 3000;

// Polls the condition every 100 ms until the deadline. It checks once more after the deadline, so
// a condition that came true during the last sleep still counts. With seconds = 60 that is about
// 600 polls; false comes back only if that final check fails too.
bool waitUntil(const std::function<bool()> &condition, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// Code is -1 both for a child killed at the limit and for one ended by a signal, since WIFEXITED
// is false then. Seconds counts from the caller's start time, not from the call to waitFor.
struct TExit
{
    int Code = -1;
    double Seconds = 0;
    long MaxResidentKilobytes = 0;
};

// Waits at most the limit; a child still running then is killed (and the code is -1).
TExit waitFor(pid_t child, Clock::time_point started, int limitSeconds)
{
    // The start time is passed in so the bound covers everything since the child was spawned,
    // including the case's own waiting before waitFor is called.
    TExit exit;
    const auto deadline = started + std::chrono::seconds(limitSeconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        // With WNOHANG, wait4 returns 0 while the child runs, so the loop can check the deadline
        // every 50 ms. The rusage is filled only once the child is reaped.
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (Clock::now() > deadline) {
            // The blocking wait4 after SIGKILL reaps the child, so none is left behind. Code stays
            // -1 and MaxResidentKilobytes stays 0 on this path.
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            exit.Seconds = std::chrono::duration<double>(Clock::now() - started).count();
            return exit;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    exit.Seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A run ended by SIGKILL or by a second SIGTERM lands here with -1, which the signal cases
    // assert as "ended by the signal, not by an exit".
    exit.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // ru_maxrss is the child's peak resident size; Linux reports it in kilobytes, which the
    // forged-length case compares against 300 * 1024.
    exit.MaxResidentKilobytes = usage.ru_maxrss;
    return exit;
}

// A server process the test starts, freezes, thaws and kills itself, on a port of its own.
class TOwnServer
{
public:
    // Killing in the destructor stops and reaps the server even when an assertion ends the test
    // early.
    virtual ~TOwnServer() { Kill(); }
    int Port() const { return m_port; }
    void Kill()
    {
        // m_pid is -1 before Start and again after a Kill, so a second Kill, such as the
        // destructor's after an explicit one, returns here. A frozen process is continued before
        // it is killed, then reaped by the blocking waitpid.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGCONT);
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // SIGSTOP leaves the server's sockets open while it stops answering, which is the
    // frozen-server fault; Thaw resumes it. Neither checks m_pid, so both are meant only for a
    // started server.
    void Freeze() { ::kill(m_pid, SIGSTOP); }
    void Thaw() { ::kill(m_pid, SIGCONT); }
    // Start spawns the server and returns once it answers. Calling it after Kill restarts the
    // server on the same port and folder, so the data written before the kill is found again.
    virtual void Start() = 0;

protected:
    pid_t m_pid = -1;
    int m_port = 0;
    // Holds the server's data, its log and, for MariaDB, its socket; each subclass constructor
    // sets it.
    std::string m_folder;
};

// MariaDB as scripts/test-servers starts it, with a user for TCP logons.
class TOwnMariaDb : public TOwnServer
{
public:
    // The TCP account that Start creates and that Connect and the case parameters log on with.
    static constexpr const char *User = "faults";
    static constexpr const char *Password = "faults-pw";

    // Picks a free loopback port and installs a data directory once. The result is kept rather
    // than asserted, so the test can show install.log when the install failed.
    explicit TOwnMariaDb(const std::string &folder)
    {
        m_folder = folder;
        m_port = FreeLoopbackPort();
        ForceFolders(m_folder);
        // Installs as the user in USER, or as root when USER is unset; stdout and stderr go to
        // install.log.
        const std::string install = "mariadb-install-db --no-defaults --skip-test-db --user=" +
                                    std::string(getenv("USER") ? getenv("USER") : "root") +
                                    " --datadir=" + m_folder + "/data >" + m_folder +
                                    "/install.log 2>&1";
        // std::system returns 0 only when the shell command exited with status 0.
        m_installed = std::system(install.c_str()) == 0;
    }

    bool Installed() const { return m_installed; }

    void Start() override
    {
        m_pid = SpawnProcess({"/usr/sbin/mariadbd", "--no-defaults",
                              "--datadir=" + m_folder + "/data", "--socket=" + socket(),
                              "--port=" + std::to_string(m_port), "--bind-address=127.0.0.1",
                              "--user=root", "--skip-name-resolve", "--skip-log-bin",
                              "--innodb-buffer-pool-size=32M", "--character-set-server=utf8mb4"},
                             m_folder + "/mariadbd.log");
        // mariadbd accepts logons only some time after it was spawned, so root's "SELECT 1" over
        // the socket is retried for up to 60 s.
        ASSERT_TRUE(waitUntil([this] { return root("SELECT 1"); }, 60))
            << ReadFile(m_folder + "/mariadbd.log");
        // IF NOT EXISTS matters on a restart after Kill: the data directory then already has the
        // user, and CREATE USER alone would fail.
        ASSERT_TRUE(root("CREATE USER IF NOT EXISTS '" + std::string(User) +
                         "'@'%' IDENTIFIED BY '" + Password +
                         "'; GRANT ALL PRIVILEGES ON *.* TO '" + User + "'@'%';"));
    }

    // Runs statements as root over the socket.
    bool root(const std::string &sql) const
    {
        // The SQL goes inside double quotes on a shell command line, so it must hold none itself.
        // Output is discarded and only the exit status counts.
        const std::string command =
            "mariadb --no-defaults --protocol=socket --socket=" + socket() + " -u root -e \"" +
            sql + "\" >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::string socket() const { return m_folder + "/mariadbd.sock"; }

    // Logs on over TCP with the faults account, the same way the runs reach this server, rather
    // than as root over the socket.
    void Connect(TUniConnection &connection) const
    {
        connection.Server = "127.0.0.1";
        connection.Port = m_port;
        connection.Username = User;
        connection.Password = Password;
        connection.Connect();
    }

private:
    bool m_installed = false;
};

// FerretDB on SQLite without authentication.
class TOwnFerretDb : public TOwnServer
{
public:
    // Creates the data and state folders up front; the server only starts in Start.
    TOwnFerretDb(const std::string &binary, const std::string &folder) : m_binary(binary)
    {
        m_folder = folder;
        m_port = FreeLoopbackPort();
        ForceFolders(m_folder + "/data");
        ForceFolders(m_folder + "/state");
    }

    void Start() override
    {
        m_pid =
            SpawnProcess({m_binary, "--handler=sqlite", "--sqlite-url=file:" + m_folder + "/data/",
                          "--state-dir=" + m_folder + "/state",
                          "--listen-addr=127.0.0.1:" + std::to_string(m_port), "--debug-addr=-",
                          "--telemetry=disable", "--log-level=error"},
                         m_folder + "/ferretdb.log");
        // Each poll makes a new connection with a 2 s connect time-out. An exception counts as not
        // ready, and the server gets 60 s before the test fails with its log.
        ASSERT_TRUE(waitUntil(
            [this] {
                TMongoConnection connection;
                connection.Host = "127.0.0.1";
                connection.Port = m_port;
                connection.Database = "admin";
                connection.ConnectTimeout = 2;
                try {
                    connection.Connect();
                    return connection.IsConnected();
                } catch (const std::exception &) {
                    return false;
                }
            },
            60))
            << ReadFile(m_folder + "/ferretdb.log");
    }

private:
    std::string m_binary;
};

// The hostile peer of hostile_server.py in one of its modes.
class THostileServer
{
public:
    // Forks a child that runs hostile_server.py in the given mode, with the child's stdout as the
    // write end of a pipe. The parent reads one line from it and takes that as the port. The
    // folder argument is not used.
    THostileServer(const std::string &mode, const std::string &folder)
    {
        int pipes[2];
        ::pipe(pipes);
        m_pid = fork();
        if (m_pid == 0) {
            // Puts the child in a process group of its own before it execs the script.
            setpgid(0, 0);
            dup2(pipes[1], STDOUT_FILENO);
            ::close(pipes[0]);
            const std::string python = TestPython();
            const std::string script =
                std::string(TARVELOX_SOURCE_DIR) + "/tests/app/hostile_server.py";
            // The script path comes from the source tree at build time and the interpreter from
            // TestPython; the mode is the script's only argument.
            execl(python.c_str(), python.c_str(), script.c_str(), mode.c_str(), nullptr);
            // Reached only when execl fails. _exit ends the forked copy at once, with the
            // conventional status for a command that could not run.
            _exit(127);
        }
        ::close(pipes[1]);
        std::string line;
        char c = 0;
        // Reads one byte at a time up to the newline or end of file. If the script dies before
        // writing, the line stays empty and atoi makes the port 0.
        while (::read(pipes[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(pipes[0]);
        m_port = std::atoi(line.c_str());
        (void)folder;
    }
    // Kills only the script's own process, by its PID, and reaps it.
    ~THostileServer()
    {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// Counts what arrived, with pymongo: no code of this program.
long long countDocuments(const std::string &host, int port, const std::string &user,
                         const std::string &password, const std::string &authDatabase,
                         const std::string &database, const std::string &collection,
                         const std::string &folder)
{
    // Counts with a pymongo script written to the folder and run with a 60 s limit, so the count
    // does not depend on this program's client. An empty user is falsy in Python, so no
    // credentials are sent and password and authDatabase are ignored.
    const std::string script = folder + "/count.py";
    WriteFile(script, "import sys, pymongo\n"
                      "host, port, user, password, auth, db, coll = sys.argv[1:8]\n"
                      "options = {'username': user, 'password': password, 'authSource': auth} "
                      "if user else {}\n"
                      "client = pymongo.MongoClient(host, int(port), "
                      "serverSelectionTimeoutMS=10000, **options)\n"
                      "print(client[db][coll].count_documents({}))\n");
    const std::string output = folder + "/count.txt";
    const pid_t child = SpawnProcess({TestPython(), script, host, std::to_string(port), user,
                                      password, authDatabase, database, collection},
                                     output);
    const TExit exit = waitFor(child, Clock::now(), 60);
    const std::string text = ReadFile(output);
    EXPECT_EQ(exit.Code, 0) << text;
    // A failed or killed script records a test failure and yields -1. Otherwise stoll reads the
    // printed number and ignores the trailing newline.
    return exit.Code == 0 ? std::stoll(text) : -1;
}

// The counts an item's accounting line states.
struct TAccounting
{
    // Found stays false when the log holds no accounting line, as for a run refused before any
    // item started.
    bool Found = false;
    long long Read = 0, Written = 0, Rejected = 0, Unknown = 0, Skipped = 0;
};

TAccounting accountingOf(const std::string &log)
{
    TAccounting accounting;
    // regex_search finds the first such line only. For "Rows read: 3 = written 2 + rejected 1 +
    // outcome unknown 0 + skipped 0" the groups give Read 3, Written 2, Rejected 1, Unknown 0 and
    // Skipped 0.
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

// Counts occurrences of part. The search restarts one character after each hit, so overlapping
// hits count too: "aa" occurs twice in "aaa".
int countOf(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What the test server's own client sees in a collection, cheaply enough to poll.
long long liveCount(TMongoConnection &connection, const std::string &collection)
{
    // Sends a count command over the watcher's own wire. Any exception, or an n that is not a
    // number, gives 0, so a poll against a collection that does not exist yet, or a server that is
    // down, simply keeps waiting.
    try {
        const PBSONDocument reply =
            connection.Wire()->Command(BuildBSONDocument({"count", collection}));
        double count = 0;
        // The server's n is read as a double and truncated to a whole count.
        return reply->GetElement("n").TryNumber(count) ? static_cast<long long>(count) : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// The collections of the database whose names start so, as the server lists them.
std::vector<std::string> collectionsStartingWith(TMongoConnection &connection,
                                                 const std::string &prefix)
{
    // Reads only the first batch of the listCollections cursor. A failed command records a test
    // failure and returns the names collected so far, which are none.
    std::vector<std::string> names;
    try {
        const PBSONDocument reply = connection.Wire()->Command(
            BuildBSONDocument({"listCollections", 1, "nameOnly", true}));
        const std::shared_ptr<IBSONDocument> cursor = reply->GetElement("cursor").DocumentValue();
        // A reply without a cursor leaves the batch an empty variant, so nothing is listed.
        const TVariant &batch = cursor ? cursor->GetElement("firstBatch") : TVariant();
        if (batch.IsArray() && batch.ArrayValue()) {
            for (const TVariant &entry : batch.ArrayValue()->Items()) {
                const std::string name = entry.DocumentValue()->GetElement("name").AsText();
                if (name.starts_with(prefix))
                    names.push_back(name);
            }
        }
    } catch (const std::exception &error) {
        ADD_FAILURE() << error.what();
    }
    return names;
}

// The collection a Replace run loads into, once it made it.
std::string loadCollectionOf(TMongoConnection &connection, const std::string &target)
{
    // Polls for up to 60 s for the Replace's load collection, named after the target with
    // "_tarvelox_load_" and a suffix. It takes the first name the server lists and returns an
    // empty string when none appeared.
    std::string load;
    waitUntil(
        [&] {
            const auto names = collectionsStartingWith(connection, target + "_tarvelox_load_");
            load = names.empty() ? "" : names.front();
            return !load.empty();
        },
        60);
    return load;
}

// The keys given come first: of a key named twice, the first counts.
std::string tableSession(const std::string &schema, const std::string &table,
                         const std::string &collection, const std::string &keys)
{
    // Builds the session as CRLF-ended key lines in a [Convert] section. The caller's keys sit
    // after Collection and before DestFields and LoadRowsType, so for example keys
    // "DestFields=_id|name|name\r\n" replace the default field list.
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           schema + "\r\nShowViews=0\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\n" + keys + "DestFields=_id|name|amount\r\nLoadRowsType=All\r\n";
}

class TFaultInjectionTest : public testing::Test
{
protected:
    // Needs the shared MariaDB and MongoDB test servers and a FerretDB binary. Without them the
    // test fails under CI and is skipped elsewhere; FAIL() returns from SetUp, so the skip is not
    // reached then.
    void SetUp() override
    {
        const std::optional<TTestServer> mysql = MysqlTestServer();
        const std::optional<TTestServer> mongo = MongoTestServer();
        m_ferretDb = FerretdbBinary();
        if (!mysql || !mongo || m_ferretDb.empty()) {
            if (RunningInCI())
                FAIL() << "the test servers are not running (scripts/test-servers start)";
            GTEST_SKIP() << "the test servers are not running";
        }
        m_mysql = *mysql;
        m_mongo = *mongo;
        m_folder = MakeTempFolder("faults");
        // The process ID in the database name keeps test processes that run at once on the same
        // shared servers apart.
        m_database = "tvx_faults_" + std::to_string(getpid());
    }

    void TearDown() override
    {
        // A skipped SetUp leaves m_database empty, so there is nothing to drop.
        if (m_database.empty() || m_mysql.Host.empty())
            return;
        // Drops the test's database on the shared MariaDB, then through pymongo on the shared
        // MongoDB. The own servers keep their data under m_folder.
        try {
            TUniConnection connection;
            connectShared(connection);
            connection.ExecSQL("DROP DATABASE IF EXISTS `" + m_database + "`");
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
        python("import pymongo\nclient = pymongo.MongoClient('" + m_mongo.Host + "', " +
               std::to_string(m_mongo.Port) + ", username='" + m_mongo.User + "', password='" +
               m_mongo.Password + "', authSource='" + m_mongo.AuthDatabase +
               "')\nclient.drop_database('" + m_database + "')\n");
    }

    void connectShared(TUniConnection &connection) const
    {
        connection.Server = m_mysql.Host;
        connection.Port = m_mysql.Port;
        connection.Username = m_mysql.User;
        connection.Password = m_mysql.Password;
        // Every logon to the shared server asks for Unicode, as the utf8mb4 tables need.
        connection.SpecificOptions.SetValues("UseUnicode", "True");
        connection.Connect();
    }

    // The source table "big" with SourceRows rows, in a database of the given server.
    static void fillSource(TUniConnection &connection, const std::string &database)
    {
        // Both the shared and the own MariaDB get a database of the same name. IF NOT EXISTS and
        // the DROP TABLE let a fill run more than once into one server.
        connection.ExecSQL("CREATE DATABASE IF NOT EXISTS `" + database + "`");
        connection.SetDatabase(database);
        connection.ExecSQL("DROP TABLE IF EXISTS big");
        // Wide rows: the socket buffers between a killed server and the client then hold a
        // small part of the table, so that the fault strikes while rows are still unsent.
        connection.ExecSQL("CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(250), "
                           "amount DECIMAL(10,2))");
        // seq_1_to_N is MariaDB's sequence table, so ids run from 1 to SourceRows. Row 150 gets
        // the name "row 150" followed by 200 x's, and amount 150 / 100 = 1.50.
        connection.ExecSQL("INSERT INTO big SELECT seq, CONCAT('row ', seq, REPEAT('x', 200)), "
                           "seq / 100 FROM seq_1_to_" +
                           std::to_string(SourceRows));
    }

    // Every call overwrites the same script file and output file; a failure shows that output.
    void python(const std::string &script)
    {
        const std::string file = m_folder + "/script.py";
        WriteFile(file, script);
        const pid_t child = SpawnProcess({TestPython(), file}, m_folder + "/script.txt");
        const TExit exit = waitFor(child, Clock::now(), 60);
        EXPECT_EQ(exit.Code, 0) << ReadFile(m_folder + "/script.txt");
    }

    // Order matters: entry 1 is mysql_port, which the silent MariaDB port case overwrites.
    std::vector<std::string> sharedMysqlParameters() const
    {
        return {"mysql_server=" + m_mysql.Host, "mysql_port=" + std::to_string(m_mysql.Port),
                "mysql_username=" + m_mysql.User, "mysql_password=" + m_mysql.Password,
                "mysql_database=" + m_database};
    }

    // The shared MongoDB needs its auth database as well as user and password; runs against the
    // own FerretDB send none of these.
    std::vector<std::string> sharedMongoParameters() const
    {
        return {"mongo_host=" + m_mongo.Host,     "mongo_port=" + std::to_string(m_mongo.Port),
                "mongo_username=" + m_mongo.User, "mongo_password=" + m_mongo.Password,
                "mongo_database=" + m_database,   "mongo_auth_database=" + m_mongo.AuthDatabase};
    }

    // Starts tarvelox on a session; the caller waits for it.
    // A command line to run tarvelox under (unshare, for one) may come first.
    pid_t start(const std::string &session, const std::vector<std::string> &parameters,
                const std::string &name, const std::vector<std::string> &under = {})
    {
        // Removing the old log makes logText show only this run. m_logFile keeps naming this run's
        // log until the next start, so after starting a second run logText reads the second one.
        m_logFile = m_folder + "/" + name + ".log";
        std::remove(m_logFile.c_str());
        WriteFile(m_folder + "/" + name + ".uld", session);
        std::vector<std::string> arguments = under;
        // Anything in under comes first and runs the binary as its argument. For example
        // {"/usr/bin/unshare", "-pf", "--mount-proc"} starts tarvelox in a PID namespace of its
        // own.
        arguments.insert(arguments.end(),
                         {TARVELOX_EXECUTABLE, "session=" + m_folder + "/" + name + ".uld",
                          "logfile=" + m_logFile});
        arguments.insert(arguments.end(), parameters.begin(), parameters.end());
        // The run's stdout and stderr go to name.out, which the assertions print when a log
        // explains too little.
        return SpawnProcess(arguments, m_folder + "/" + name + ".out");
    }

    // Empty while the run has not created its log yet, which lets pollers keep polling.
    std::string logText() const { return FileExists(m_logFile) ? ReadFile(m_logFile) : ""; }

    TTestServer m_mysql;
    TTestServer m_mongo;
    std::string m_ferretDb;
    std::string m_folder;
    std::string m_database;
    std::string m_logFile;
};

// The first four strike mid-run on servers the test starts itself. The other five face a port held
// by the hostile server from the first byte, or, for the silent MariaDB port, in place of the
// source.
enum class TFault
{
    MongoKilled,
    MongoFrozen,
    MariaDbKilled,
    MariaDbFrozen,
    SilentMongoPort,
    SilentMariaDbPort,
    ForgedReplyLength,
    GarbageReply,
    TrickledReply,
};

// Parameters are appended after the logon parameters. WithinSeconds is both the asserted bound and
// the waitFor limit, so a run that overshoots is killed and also reports code -1.
struct TFaultCase
{
    const char *Name;
    TFault Fault;
    std::vector<std::string> Parameters;
    int ExitCode;
    int WithinSeconds;
    // A text the log must hold.
    const char *LogText;
};

} // namespace

TEST_F(TFaultInjectionTest,
       ServersThatDieFreezeOrMisbehaveEndTheRunWithinItsBoundsAndAccountForEveryRow)
{
    // Start of the 180 s bound on all nine cases together, checked after the loop.
    const auto suiteStarted = Clock::now();
    const TFaultCase cases[] = {
        {"MongoDB killed mid-run, Replace",
         TFault::MongoKilled,
         {},
         ExitItemsFailed,
         30,
         "Outcome unknown"},
        {"MongoDB frozen mid-run",
         TFault::MongoFrozen,
         {"mongo_reply_timeout=3"},
         ExitItemsFailed,
         30,
         "Outcome unknown"},
        {"MariaDB killed mid-run",
         TFault::MariaDbKilled,
         {},
         ExitItemsFailed,
         30,
         "Read Data Error"},
        {"MariaDB frozen mid-run",
         TFault::MariaDbFrozen,
         {"mysql_read_timeout=3"},
         ExitItemsFailed,
         40,
         "Read Data Error"},
        // The default time-outs: the logon is bounded by the connect time-out (20 s).
        {"a MongoDB port that never answers",
         TFault::SilentMongoPort,
         {},
         ExitNotStarted,
         30,
         "Connection timed out"},
        {"a MariaDB port that never answers",
         TFault::SilentMariaDbPort,
         {"mysql_connect_timeout=3"},
         ExitNotStarted,
         30,
         "Can not via cmd login database"},
        {"a reply that claims 2 GB",
         TFault::ForgedReplyLength,
         {},
         ExitNotStarted,
         30,
         "larger than the server's limit"},
        {"a garbage reply",
         TFault::GarbageReply,
         {"mongo_connect_timeout=3"},
         ExitNotStarted,
         30,
         "Connection timed out"},
        {"a reply trickled one byte per 2 s",
         TFault::TrickledReply,
         {"mongo_connect_timeout=5"},
         ExitNotStarted,
         30,
         "Connection timed out"},
    };

    // The source of the MongoDB cases: the shared MariaDB. Of the MariaDB cases: one of ours.
    {
        TUniConnection connection;
        connectShared(connection);
        fillSource(connection, m_database);
    }
    // A MariaDB of the test's own, so killing or freezing the source spares the shared server that
    // the other cases read from.
    TOwnMariaDb ownMariaDb(m_folder + "/mariadb");
    ASSERT_TRUE(ownMariaDb.Installed()) << ReadFile(m_folder + "/mariadb/install.log");
    ownMariaDb.Start();
    // The server-wide max_allowed_packet is recorded before any run, so the end of the test can
    // show that no logon changed it.
    const std::string maxPacketBefore = [&] {
        TUniConnection connection;
        ownMariaDb.Connect(connection);
        fillSource(connection, m_database);
        return connection.QueryValue("select @@global.max_allowed_packet");
    }();
    // The destination of the two MongoDB mid-run cases; the test kills, freezes and restarts it.
    TOwnFerretDb ownFerretDb(m_ferretDb, m_folder + "/ferretdb");
    ownFerretDb.Start();

    for (const TFaultCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The name comes from the case's index: the third case is "case2", with files case2.uld,
        // case2.log, case2.out and the collection big_case2.
        const std::string name = "case" + std::to_string(&c - cases);
        // midRun is exactly the union of the two MariaDB faults and the two own-MongoDB faults;
        // only these convert rows.
        const bool midRun = c.Fault == TFault::MongoKilled || c.Fault == TFault::MongoFrozen ||
                            c.Fault == TFault::MariaDbKilled || c.Fault == TFault::MariaDbFrozen;
        const bool mariaDbFault =
            c.Fault == TFault::MariaDbKilled || c.Fault == TFault::MariaDbFrozen;
        const bool ownMongo = c.Fault == TFault::MongoKilled || c.Fault == TFault::MongoFrozen;
        const std::string collection = "big_" + name;
        // Only the killed-MongoDB case runs a Replace; every other case appends.
        const bool replace = c.Fault == TFault::MongoKilled;

        std::unique_ptr<THostileServer> hostile;
        std::vector<std::string> parameters;
        // Source logon: the own MariaDB for MariaDB faults, the shared one with its port pointed
        // at a silent hostile server for the silent MariaDB port, and the shared one otherwise.
        if (mariaDbFault) {
            parameters = {"mysql_server=127.0.0.1",
                          "mysql_port=" + std::to_string(ownMariaDb.Port()),
                          "mysql_username=" + std::string(TOwnMariaDb::User),
                          "mysql_password=" + std::string(TOwnMariaDb::Password),
                          "mysql_database=" + m_database};
        } else if (c.Fault == TFault::SilentMariaDbPort) {
            hostile = std::make_unique<THostileServer>("silent", m_folder);
            parameters = sharedMysqlParameters();
            parameters[1] = "mysql_port=" + std::to_string(hostile->Port());
        } else {
            parameters = sharedMysqlParameters();
        }
        // Destination: the own FerretDB without credentials, the shared MongoDB for the
        // MariaDB-side cases, and otherwise the hostile server. The map covers all four faults
        // left for that last branch, so modes.at finds each.
        if (ownMongo) {
            parameters.insert(parameters.end(),
                              {"mongo_host=127.0.0.1",
                               "mongo_port=" + std::to_string(ownFerretDb.Port()),
                               "mongo_database=" + m_database});
        } else if (mariaDbFault || c.Fault == TFault::SilentMariaDbPort) {
            const std::vector<std::string> mongo = sharedMongoParameters();
            parameters.insert(parameters.end(), mongo.begin(), mongo.end());
        } else {
            static const std::map<TFault, const char *> modes{
                {TFault::SilentMongoPort, "silent"},
                {TFault::ForgedReplyLength, "forged-length"},
                {TFault::GarbageReply, "garbage"},
                {TFault::TrickledReply, "trickle"}};
            hostile = std::make_unique<THostileServer>(modes.at(c.Fault), m_folder);
            parameters.insert(parameters.end(), {"mongo_host=127.0.0.1",
                                                 "mongo_port=" + std::to_string(hostile->Port()),
                                                 "mongo_database=" + m_database});
        }
        // The case's own settings, such as time-outs, come after the logon parameters.
        parameters.insert(parameters.end(), c.Parameters.begin(), c.Parameters.end());

        // The destination, as the test's own client reaches it.
        TMongoConnection watcher;
        // The watcher reaches the same server the run writes to, with credentials only for the
        // shared one.
        watcher.Host = ownMongo ? "127.0.0.1" : m_mongo.Host;
        watcher.Port = ownMongo ? ownFerretDb.Port() : m_mongo.Port;
        watcher.Database = m_database;
        if (!ownMongo) {
            watcher.Username = m_mongo.User;
            watcher.Password = m_mongo.Password;
            watcher.AuthDatabase = m_mongo.AuthDatabase;
        }
        // Only mid-run cases poll the destination, so only they connect the watcher.
        if (midRun)
            watcher.Connect();
        // Inserts documents with _id -3, -2 and -1 into the target. The count after the case
        // expects these 3 and nothing of the failed Replace.
        if (replace) {
            // Old rows that a failing Replace must leave as they were.
            for (int id = -3; id < 0; ++id)
                watcher.Wire()->Insert(collection, BuildBSONDocument({"_id", id}));
        }

        const std::string session =
            tableSession(m_database, "big", collection,
                         std::string("LoadType=") + (replace ? "Replace" : "Append") + "\r\n");
        // Taken before the spawn, so the bound includes the run's start-up and logon.
        const auto started = Clock::now();
        const pid_t child = start(session, parameters, name);
        // For an Append the rows arrive in the collection itself; a Replace writes into its load
        // collection, found by name once it exists.
        std::string loading = collection;
        if (midRun) {
            if (replace)
                loading = loadCollectionOf(watcher, collection);
            // Strikes only after at least 3000 documents arrived. The run has then written rows,
            // and with 200000 in the table most are still unsent.
            const bool arrived =
                waitUntil([&] { return liveCount(watcher, loading) >= RowsBeforeTheFault; }, 60);
            // An EXPECT, not an ASSERT: the fault still strikes and the later checks still run and
            // report.
            EXPECT_TRUE(arrived) << "the run did not get going: " << logText();
            // The default branch takes MariaDbFrozen, the only mid-run fault left.
            switch (c.Fault) {
            case TFault::MongoKilled:
                ownFerretDb.Kill();
                break;
            case TFault::MongoFrozen:
                ownFerretDb.Freeze();
                break;
            case TFault::MariaDbKilled:
                ownMariaDb.Kill();
                break;
            default:
                ownMariaDb.Freeze();
                break;
            }
        }
        // Waits from the run's start for at most the case's bound, killing the run if it outlasts
        // it.
        const TExit exit = waitFor(child, started, c.WithinSeconds);
        const std::string log = logText();
        EXPECT_EQ(exit.Code, c.ExitCode) << log << ReadFile(m_folder + "/" + name + ".out");
        EXPECT_LE(exit.Seconds, c.WithinSeconds);
        EXPECT_NE(log.find(c.LogText), std::string::npos) << log;
        // Nothing floods the log, however many rows were left.
        EXPECT_LT(countOf(log, "[error]"), 20) << log;

        // The servers come back for the count and for the next case.
        if (c.Fault == TFault::MongoKilled)
            ownFerretDb.Start();
        if (c.Fault == TFault::MongoFrozen)
            ownFerretDb.Thaw();
        if (c.Fault == TFault::MariaDbKilled)
            ownMariaDb.Start();
        if (c.Fault == TFault::MariaDbFrozen)
            ownMariaDb.Thaw();

        // The servers were restored above before anything is counted, and a restarted server keeps
        // its port, so the next case finds it in place.
        const TAccounting accounting = accountingOf(log);
        // A run that never started an item leaves no accounting line. For the forged length, a
        // peak below 300 * 1024 KB shows the claimed 2 GB was never allocated.
        if (!midRun) {
            EXPECT_FALSE(accounting.Found) << "no item may start: " << log;
            if (c.Fault == TFault::ForgedReplyLength) {
                EXPECT_LT(exit.MaxResidentKilobytes, 300 * 1024) << "a claimed length was read";
            }
            continue;
        }
        // Every row read is accounted for. At least the 3000 rows seen before the fault were
        // written, and fewer than all 200000 were read.
        ASSERT_TRUE(accounting.Found) << log;
        EXPECT_EQ(accounting.Read, accounting.Written + accounting.Rejected + accounting.Unknown +
                                       accounting.Skipped);
        EXPECT_EQ(accounting.Rejected, 0);
        EXPECT_GE(accounting.Written, RowsBeforeTheFault);
        EXPECT_LT(accounting.Read, SourceRows) << "the run ended at the fault";
        // A frozen server may still store what reached it before the client gave up.
        if (ownMongo)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        // pymongo counts on the same server the run wrote to; for the own FerretDB the empty user
        // means the script sends no credentials.
        const std::string host = ownMongo ? "127.0.0.1" : m_mongo.Host;
        const int port = ownMongo ? ownFerretDb.Port() : m_mongo.Port;
        const std::string user = ownMongo ? "" : m_mongo.User;
        // loading is the load collection for the Replace, so this counts what reached it before
        // the kill.
        const long long documents =
            countDocuments(host, port, user, m_mongo.Password, m_mongo.AuthDatabase, m_database,
                           loading, m_folder);
        // The total counts what the destination holds: nothing of a Replace that failed.
        EXPECT_NE(log.find("Total Convert Records: " +
                           std::to_string(replace ? 0 : accounting.Written) + "\r\n"),
                  std::string::npos)
            << log;
        // Rows of unknown outcome may or may not be stored. With Written 3000 and Unknown 500, the
        // count must lie between 3000 and 3500.
        if (ownMongo) {
            // The rows of unknown outcome may or may not be there; nothing else is unknown.
            EXPECT_GT(accounting.Unknown, 0);
            EXPECT_GE(documents, accounting.Written);
            EXPECT_LE(documents, accounting.Written + accounting.Unknown);
            // They are kept, and marked, in the bad-row file the log names.
            const std::regex named(R"(Please see the Bad File: (.*)\.\r\n)");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(log, match, named)) << log;
            // match[1] is the bad-row file's path; each row of unknown outcome carries the marker
            // once.
            EXPECT_EQ(countOf(ReadFile(match[1]), ",\"outcome unknown: "), accounting.Unknown);
        } else {
            // A fault on the source side leaves no write in doubt, so the destination holds
            // exactly what was written.
            EXPECT_EQ(accounting.Unknown, 0);
            EXPECT_EQ(documents, accounting.Written) << "a read fault is no failed row";
        }
        // The target still holds the three documents inserted before the run. No credentials are
        // given because the Replace case always writes to the own FerretDB.
        if (replace) {
            EXPECT_EQ(countDocuments(host, port, user, "", "", m_database, collection, m_folder),
                      3)
                << "a Replace that failed half-way leaves the old collection as it was";
        }
    }

    // No logon changed a server-wide setting.
    TUniConnection connection;
    // Connects to the own MariaDB, which was restarted after the killed-MariaDB case.
    ownMariaDb.Connect(connection);
    EXPECT_EQ(connection.QueryValue("select @@global.max_allowed_packet"), maxPacketBefore);
    // Bounds all nine cases together, each with its waits and restarts.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - suiteStarted).count(), 180.0)
        << "the fault cases must stay quick enough for CI";
}

namespace {

// Environment is passed to the spawned run in addition to the inherited one. Collection set to
// null means the case counts nothing.
struct TSessionCase
{
    const char *Name;
    // The session file's bytes.
    std::string Session;
    std::vector<std::string> Parameters;
    std::vector<std::pair<std::string, std::string>> Environment;
    int ExitCode;
    // A text the log (or, for a log that cannot be written, the program's output) must hold.
    std::string LogText;
    // The collection to count afterwards (none: nothing to count) and its expected count.
    const char *Collection;
    long long Documents;
};

} // namespace

// The run with the quirks table is last but one in the list. Its bad-row file is read back after
// the loop, then kept aside by a later run that rejects nothing.
TEST_F(TFaultInjectionTest, SessionsAndSettingsThatCannotRunAreRefusedAndEveryRowIsKept)
{
    {
        TUniConnection connection;
        connectShared(connection);
        connection.ExecSQL("CREATE DATABASE `" + m_database + "` CHARACTER SET utf8mb4");
        connection.SetDatabase(m_database);
        connection.ExecSQL("CREATE TABLE small (id INT PRIMARY KEY, name VARCHAR(20), "
                           "amount INT)");
        connection.ExecSQL("INSERT INTO small VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 3)");
        // The doubled backtick inside the quoted identifier makes a table whose name holds one
        // backtick.
        connection.ExecSQL("CREATE TABLE `odd``name` (id INT PRIMARY KEY, name VARCHAR(20), "
                           "amount INT)");
        connection.ExecSQL("INSERT INTO `odd``name` VALUES (1, 'x', 1), (2, 'y', 2)");
        // Two rows share an _id: one of them is rejected, with its line breaks and quotes.
        connection.ExecSQL("CREATE TABLE quirks (id INT, name TEXT, amount INT)");
        // The C++ "\\r\\n" reaches MariaDB as \r\n inside the literal, which it stores as CR LF.
        // The second value is two, CR LF, "lines, "quoted"", LF, "end".
        connection.ExecSQL("INSERT INTO quirks VALUES (1, 'plain', 1), "
                           "(1, 'two\\r\\nlines, \"quoted\"\\nend', 2), (2, 'last', 3)");
    }
    // Every session here is a Replace, with the case's keys right after LoadType so they come
    // before the defaults.
    const auto session = [this](const std::string &table, const std::string &collection,
                                const std::string &keys) {
        return tableSession(m_database, table, collection, "LoadType=Replace\r\n" + keys);
    };
    // A session that would run as it stands; its first 120 bytes give the truncated file, and it
    // runs whole against the blocked log.
    const std::string valid = session("small", "small", "");
    // A regular file stands where a folder is expected, so any path beneath it fails with "Not a
    // directory".
    const std::string blocked = m_folder + "/blocked";
    WriteFile(blocked, "a file where a folder should be");
    const std::vector<TSessionCase> cases{
        {"SkipRows at the table's end, the natural way to resume",
         session("small", "resumed", "LoadRowsType=Part\r\nLoadRows=10\r\nSkipRows=3\r\n"),
         {},
         {},
         ExitItemsFailed,
         "Error: Skip rows (3) >= Total rows (3)",
         "resumed",
         0},
        {"SkipRows near 2^31",
         session("small", "far", "LoadRowsType=Part\r\nLoadRows=10\r\nSkipRows=2147483647\r\n"),
         {},
         {},
         ExitItemsFailed,
         "Error: Skip rows (2147483647) >= Total rows (3)",
         "far",
         0},
        {"SkipRows negative",
         session("small", "small", "LoadRowsType=Part\r\nSkipRows=-1\r\n"),
         {},
         {},
         ExitNotStarted,
         "the key SkipRows has the value \"-1\"",
         nullptr,
         0},
        {"SkipRows beyond 2^31",
         session("small", "small", "LoadRowsType=Part\r\nSkipRows=2147483648\r\n"),
         {},
         {},
         ExitNotStarted,
         "the key SkipRows has the value \"2147483648\"",
         nullptr,
         0},
        {"a field named three times",
         session("small", "small", "DestFields=_id|name|name\r\n"),
         {},
         {},
         ExitNotStarted,
         "names the field \"name\" twice",
         nullptr,
         0},
        {"two names equal after \"/\" becomes \"_\"",
         session("small", "small", "DestFields=_id|a/b|a_b\r\n"),
         {},
         {},
         ExitNotStarted,
         "names the field \"a_b\" twice",
         nullptr,
         0},
        {"an empty session file", "", {}, {}, ExitNotStarted, "it is empty", nullptr, 0},
        {"a truncated session file",
         valid.substr(0, 120),
         {},
         {},
         ExitNotStarted,
         "invalid session file: ",
         nullptr,
         0},
        {"random bytes",
         std::string("\x8f\x02\xffZ\x91\x7f[\x13\xc3", 9),
         {},
         {},
         ExitNotStarted,
         "it has no [Convert] section",
         nullptr,
         0},
        {"a session saved as UTF-16",
         std::string("\xff\xfe[\0C\0o\0n\0v\0", 12),
         {},
         {},
         ExitNotStarted,
         "a NUL byte at offset",
         nullptr,
         0},
        {"a log file that cannot be written",
         valid,
         {"logfile=" + blocked + "/run.log"},
         {},
         ExitNotStarted,
         "tarvelox: Cannot open log file \"" + blocked + "/run.log\": Not a directory",
         nullptr,
         0},
        {"a table name with a backtick",
         session("odd`name", "odd", ""),
         {},
         {},
         ExitSuccess,
         "Rows read: 2 = written 2 + rejected 0 + outcome unknown 0 + skipped 0",
         "odd",
         2},
        {"a bad-row folder that cannot be made",
         session("quirks", "lost", ""),
         {},
         {{"HOME", blocked + "/home"}},
         ExitItemsFailed,
         "Cannot write the bad-row file",
         nullptr,
         0},
        {"values with line breaks and quotes",
         session("quirks", "quirks", ""),
         {},
         {},
         ExitItemsFailed,
         "Rows read: 3 = written 2 + rejected 1 + outcome unknown 0 + skipped 0",
         "quirks",
         2},
    };
    for (const TSessionCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The index of the case in the list names its files, such as session3.uld and
        // session3.log.
        const std::string name = "session" + std::to_string(&c - cases.data());
        m_logFile = m_folder + "/" + name + ".log";
        std::remove(m_logFile.c_str());
        const std::string file = m_folder + "/" + name + ".uld";
        WriteFile(file, c.Session);
        std::vector<std::string> arguments{TARVELOX_EXECUTABLE, "session=" + file};
        // Adds the default logfile= only when the case does not bring its own first, so the run
        // has a single log path.
        if (c.Parameters.empty() || c.Parameters.front().rfind("logfile=", 0) != 0)
            arguments.push_back("logfile=" + m_logFile);
        arguments.insert(arguments.end(), c.Parameters.begin(), c.Parameters.end());
        // Every case gets the shared logons. Those a refused session never reaches cost nothing.
        const std::vector<std::string> logon = sharedMysqlParameters();
        arguments.insert(arguments.end(), logon.begin(), logon.end());
        const std::vector<std::string> mongo = sharedMongoParameters();
        arguments.insert(arguments.end(), mongo.begin(), mongo.end());
        const std::string output = m_folder + "/" + name + ".out";
        const auto started = Clock::now();
        // The environment of the bad-row folder case points HOME beneath the blocked file.
        const TExit exit = waitFor(SpawnProcess(arguments, output, c.Environment), started, 60);
        // Log and stdout together: when the log cannot be opened, the message is only in the
        // program's output.
        const std::string log = logText() + ReadFile(output);
        EXPECT_EQ(exit.Code, c.ExitCode) << log;
        // Each case must end within 30 s, although waitFor allows 60 s before it kills the run.
        EXPECT_LE(exit.Seconds, 30);
        EXPECT_NE(log.find(c.LogText), std::string::npos) << log;
        // Only cases with a collection count it. A Replace refused for its SkipRows expects 0,
        // since nothing was written.
        if (c.Collection) {
            EXPECT_EQ(countDocuments(m_mongo.Host, m_mongo.Port, m_mongo.User, m_mongo.Password,
                                     m_mongo.AuthDatabase, m_database, c.Collection, m_folder),
                      c.Documents);
        }
    }

    // The rejected row arrived in the bad-row file whole, as a CSV reader reads it back.
    const std::string badFile = GetDocumentsFolder() + "/Tarvelox/quirks_bad.csv";
    // utf-8-sig reads the file with or without a byte order mark, and newline='' lets csv.reader
    // keep the line breaks inside quoted fields.
    const std::string script = m_folder + "/read_bad_rows.py";
    WriteFile(script, "import csv, sys\n"
                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      "    for row in csv.reader(f):\n"
                      "        print(repr(row))\n");
    const std::string rows = m_folder + "/bad_rows.txt";
    // Reads the file left by the quirks case, which ran with the normal HOME.
    EXPECT_EQ(waitFor(SpawnProcess({TestPython(), script, badFile}, rows), Clock::now(), 60).Code,
              0);
    // Python's repr shows the stored line breaks as \r\n and \n. The rejected row is the second
    // one with id 1: its value, with amount 2.
    EXPECT_EQ(ReadFile(rows), "['1', 'two\\r\\nlines, \"quoted\"\\nend', '2']\n");

    // A later run of a table of that name with nothing rejected keeps that file whole.
    const std::string before = ReadFile(badFile);
    {
        // Removing the 'plain' row leaves ids 1 and 2, so the next run of quirks rejects nothing.
        TUniConnection connection;
        connectShared(connection);
        connection.SetDatabase(m_database);
        connection.ExecSQL("DELETE FROM quirks WHERE name = 'plain'");
    }
    m_logFile = m_folder + "/again.log";
    // The same Replace of quirks into quirks, now with no duplicate _id.
    const TExit again = waitFor(start(
                                    session("quirks", "quirks", ""),
                                    [&] {
                                        std::vector<std::string> all = sharedMysqlParameters();
                                        const std::vector<std::string> mongo =
                                            sharedMongoParameters();
                                        all.insert(all.end(), mongo.begin(), mongo.end());
                                        return all;
                                    }(),
                                    "again"),
                                Clock::now(), 60);
    EXPECT_EQ(again.Code, ExitSuccess) << logText();
    // With nothing rejected, no new bad-row file is written; the earlier one is kept, unchanged,
    // as the .bak file.
    EXPECT_FALSE(FileExists(badFile));
    EXPECT_EQ(ReadFile(badFile + ".bak"), before);
}

namespace {

// Rows of the table a run of the cases below is stopped, raced or killed in.
constexpr int RaceRows = 100000;
// Documents the target holds before each case: a Replace that does not complete keeps them.
constexpr long long OldDocuments = 5;

enum class TRunKind
{
    Append,
    Replace,
};

// The text is used both in the LoadType key and in the log texts the race cases expect.
const char *kindText(TRunKind kind)
{
    return kind == TRunKind::Append ? "Append" : "Replace";
}

// Two runs into one target, the second started while the first holds the target.
struct TRaceCase
{
    // Documents is what the target holds after both runs. Five old documents replaced by the first
    // run's table give RaceRows; an Append of the table to them gives OldDocuments + RaceRows.
    const char *Name;
    TRunKind First;
    TRunKind Second;
    // The second run's own keys, and the command line it runs under.
    std::string SecondKeys;
    std::vector<std::string> Under;
    int FirstExit;
    int SecondExit;
    // What the target holds at the end.
    long long Documents;
    // Sent to the second run while it waits (0: none).
    int SignalSecond = 0;
};

// One run ended from outside at a time after its start drawn from the case's seed.
struct TSignalCase
{
    // Every case but SIGKILL's is expected to stop like a stop request. Two signals, or SIGKILL,
    // end the process instead.
    const char *Name;
    TRunKind Kind;
    // Sent one after another, 10 ms apart.
    std::vector<int> Signals;
    // The fixed seed makes the moment of the signal the same on every run of one build.
    unsigned Seed;
    std::string Keys;
};

} // namespace

// Adds a 100000-row table "many", a three-row table "few", a FerretDB of the test's own and a
// watcher connected to it, all made in SetUp.
class TRunSafetyTest : public TFaultInjectionTest
{
protected:
    void SetUp() override
    {
        TFaultInjectionTest::SetUp();
        // A skipped or failed base SetUp leaves nothing to build on.
        if (IsSkipped() || HasFatalFailure())
            return;
        TUniConnection connection;
        connectShared(connection);
        connection.ExecSQL("CREATE DATABASE `" + m_database + "` CHARACTER SET utf8mb4");
        connection.SetDatabase(m_database);
        connection.ExecSQL("CREATE TABLE many (id INT PRIMARY KEY, name VARCHAR(40), "
                           "amount DECIMAL(10,2))");
        connection.ExecSQL("INSERT INTO many SELECT seq, CONCAT('row ', seq), seq / 100 FROM "
                           "seq_1_to_" +
                           std::to_string(RaceRows));
        connection.ExecSQL("CREATE TABLE few (id INT PRIMARY KEY, name VARCHAR(40), "
                           "amount DECIMAL(10,2))");
        connection.ExecSQL("INSERT INTO few VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 3)");
        // The FerretDB lives under this test's folder, so the lease and load collections of one
        // test are not seen by another.
        m_ownMongo = std::make_unique<TOwnFerretDb>(m_ferretDb, m_folder + "/ferretdb");
        m_ownMongo->Start();
        m_watcher.Host = "127.0.0.1";
        m_watcher.Port = m_ownMongo->Port();
        m_watcher.Database = m_database;
        m_watcher.Connect();
    }

    // The source is always the shared MariaDB. The destination port is either the own FerretDB or,
    // in the swap test, the proxy in front of it.
    std::vector<std::string> parameters(int mongoPort) const
    {
        std::vector<std::string> all = sharedMysqlParameters();
        all.insert(all.end(), {"mongo_host=127.0.0.1", "mongo_port=" + std::to_string(mongoPort),
                               "mongo_database=" + m_database});
        return all;
    }

    std::string session(const std::string &table, const std::string &target, TRunKind kind,
                        const std::string &keys = "") const
    {
        return tableSession(m_database, table, target,
                            std::string("LoadType=") + kindText(kind) + "\r\n" + keys);
    }

    // The target with only its old documents, and nothing else of it.
    void prepareTarget(const std::string &target)
    {
        // Dropping a target that does not exist yet fails with NamespaceNotFound, which is
        // accepted; any other error fails the test.
        try {
            m_watcher.Wire()->Command(BuildBSONDocument({"drop", target}));
        } catch (const EMongoCommandError &error) {
            // A target that is not there yet is as fresh as it gets.
            ASSERT_EQ(error.Code, NamespaceNotFoundCode) << error.what();
        }
        // Inserts _ids -1 to -5. Negative ids cannot meet the source ids from 1 upward, so an
        // Append of the whole table adds to them without a rejected row.
        for (long long id = 1; id <= OldDocuments; ++id)
            m_watcher.Wire()->Insert(target, BuildBSONDocument({"_id", static_cast<int>(-id)}));
    }

    long long documents(const std::string &collection)
    {
        return countDocuments("127.0.0.1", m_ownMongo->Port(), "", "", "", m_database, collection,
                              m_folder);
    }

    // Nothing a run kept aside is left, and no claim on the target.
    void expectNothingLeftOf(const std::string &target)
    {
        // No load or backup collection of the target may remain, and no lease document with the
        // target as _id.
        EXPECT_EQ(collectionsStartingWith(m_watcher, target + "_tarvelox_"),
                  std::vector<std::string>());
        const PBSONDocument reply = m_watcher.Wire()->Command(BuildBSONDocument(
            {"count", "tarvelox_leases", "query", BuildBSONDocument({"_id", target})}));
        // Starts at -1 so that a reply without a numeric n fails the check instead of passing as
        // 0.
        double claims = -1;
        reply->GetElement("n").TryNumber(claims);
        EXPECT_EQ(claims, 0) << "the claim on " << target << " was not given up";
    }

    // Counts lease documents whose _id is the target. A reply without a numeric n counts as not
    // claimed.
    bool claimed(const std::string &target)
    {
        const PBSONDocument reply = m_watcher.Wire()->Command(BuildBSONDocument(
            {"count", "tarvelox_leases", "query", BuildBSONDocument({"_id", target})}));
        double claims = 0;
        return reply->GetElement("n").TryNumber(claims) && claims > 0;
    }

    // A Replace of the three rows of "few" into the target: the run after a case.
    void expectTheNextRunCleansUp(const std::string &target, const std::string &name,
                                  const std::vector<std::string> &logTexts)
    {
        // Replaces the target with the three rows of "few". Success, the expected log texts, a
        // count of 3 and nothing left over show that whatever the earlier run left was handled.
        const auto started = Clock::now();
        const pid_t child = start(session("few", target, TRunKind::Replace),
                                  parameters(m_ownMongo->Port()), name + "-next");
        const TExit exit = waitFor(child, started, 30);
        const std::string log = logText();
        EXPECT_EQ(exit.Code, ExitSuccess) << log;
        for (const std::string &text : logTexts)
            EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
        EXPECT_EQ(documents(target), 3);
        expectNothingLeftOf(target);
    }

    std::unique_ptr<TOwnFerretDb> m_ownMongo;
    TMongoConnection m_watcher;
};

TEST_F(TRunSafetyTest, RunsIntoOneTargetAreToldApartAndNoneLosesARow)
{
    // Start of the 120 s bound on all race cases together.
    const auto suiteStarted = Clock::now();
    const std::vector<TRaceCase> cases{
        {"two Replace runs, the second in a PID namespace of its own",
         TRunKind::Replace,
         TRunKind::Replace,
         "",
         {"/usr/bin/unshare", "-pf", "--mount-proc"},
         ExitSuccess,
         ExitItemsFailed,
         RaceRows},
        {"an Append, then a Replace beside it",
         TRunKind::Append,
         TRunKind::Replace,
         "",
         {},
         ExitSuccess,
         ExitItemsFailed,
         OldDocuments + RaceRows},
        {"a Replace, then an Append beside it",
         TRunKind::Replace,
         TRunKind::Append,
         "",
         {},
         ExitSuccess,
         ExitItemsFailed,
         RaceRows},
        {"a Replace, then a Replace that waits for it (LeaseWait)",
         TRunKind::Replace,
         TRunKind::Replace,
         "LeaseWait=120\r\nWriters=1\r\n",
         {},
         ExitSuccess,
         ExitSuccess,
         3},
        {"a Replace that waits for a Replace, stopped by SIGTERM while it waits",
         TRunKind::Replace,
         TRunKind::Replace,
         "LeaseWait=120\r\n",
         {},
         ExitSuccess,
         ExitItemsFailed,
         RaceRows,
         SIGTERM},
    };
    // Each case gets its own target, with five old documents put in first.
    for (const TRaceCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = "race" + std::to_string(&c - cases.data());
        const std::string target = "target_" + name;
        prepareTarget(target);
        const auto started = Clock::now();
        // The first run's log path is kept, because starting the second run points m_logFile at
        // the second one.
        const pid_t first =
            start(session("many", target, c.First), parameters(m_ownMongo->Port()), name);
        const std::string firstLog = m_logFile;
        // The second run starts only once the first run's lease exists, so it always meets a
        // target that is held.
        ASSERT_TRUE(waitUntil([&] { return claimed(target); }, 30))
            << "the first run never claimed the target: " << logText();
        // The second run reads only "few". With LeaseWait it waits, otherwise it is refused; under
        // unshare its processes see a PID namespace of their own.
        const pid_t second = start(session("few", target, c.Second, c.SecondKeys),
                                   parameters(m_ownMongo->Port()), name + "-second", c.Under);
        // Only cases with a signal reset this after the kill, so secondStopSeconds means something
        // only for them.
        auto signalled = Clock::now();
        if (c.SignalSecond != 0) {
            // Signalled once it says it waits: a slow machine may take a while to get there.
            EXPECT_TRUE(waitUntil(
                [&] {
                    return logText().find("Waiting up to 120 s for the collection " + target +
                                          ", which is in use by another run: a Replace run") !=
                           std::string::npos;
                },
                60))
                << logText();
            signalled = Clock::now();
            // The signal goes only after the waiting message is in the log, so it strikes during
            // the wait itself.
            kill(second, c.SignalSecond);
        }
        // The second run is waited for first, then the first, both with 120 s counted from the
        // same start. This lets their Seconds be compared.
        const TExit secondExit = waitFor(second, started, 120);
        const double secondStopSeconds =
            std::chrono::duration<double>(Clock::now() - signalled).count();
        const std::string secondLog = logText();
        const TExit firstExit = waitFor(first, started, 120);
        const std::string log = ReadFile(firstLog);
        EXPECT_EQ(firstExit.Code, c.FirstExit) << log;
        EXPECT_EQ(secondExit.Code, c.SecondExit)
            << secondLog << ReadFile(m_folder + "/" + name + "-second.out");
        EXPECT_LE(firstExit.Seconds, 120);
        // In every case the first run converts the whole table.
        const TAccounting firstAccounting = accountingOf(log);
        ASSERT_TRUE(firstAccounting.Found) << log;
        EXPECT_EQ(firstAccounting.Written, RaceRows);
        EXPECT_NE(log.find("Total Convert Records: " + std::to_string(RaceRows) + "\r\n"),
                  std::string::npos)
            << log;
        // The signal ends the wait within 3 s, long before the 120 s LeaseWait.
        if (c.SignalSecond != 0) {
            // The wait ends at the signal, not at LeaseWait.
            EXPECT_NE(secondLog.find("Stopped while waiting for the collection " + target +
                                     ", which is in use by another run: a Replace run"),
                      std::string::npos)
                << secondLog;
            EXPECT_NE(secondLog.find("Stopped by signal " + std::to_string(c.SignalSecond)),
                      std::string::npos)
                << secondLog;
            EXPECT_LT(secondStopSeconds, 3);
        } else if (c.SecondExit == ExitItemsFailed) {
            // Refused before it wrote anything, naming the run that holds the target.
            EXPECT_NE(secondLog.find("The collection " + target + " is in use by another run: " +
                                     (c.First == TRunKind::Append ? "an " : "a ") +
                                     kindText(c.First) + " run on host "),
                      std::string::npos)
                << secondLog;
            EXPECT_NE(secondLog.find("Total Convert Records: 0\r\n"), std::string::npos)
                << secondLog;
            EXPECT_LE(secondExit.Seconds, 30) << "LeaseWait is 0: no waiting";
        } else {
            // Both durations count from the same start, so a second run that waited ends no
            // earlier than about a second before the first; its three rows then replace the
            // target.
            EXPECT_GT(secondExit.Seconds, firstExit.Seconds - 1)
                << "the second run waited for the first";
            EXPECT_NE(secondLog.find("Total Convert Records: 3\r\n"), std::string::npos)
                << secondLog;
        }
        // The target holds what the case expects, and no run left a collection or a lease behind.
        EXPECT_EQ(documents(target), c.Documents);
        expectNothingLeftOf(target);
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - suiteStarted).count(), 120.0);
}

TEST_F(TRunSafetyTest, SignalsEndARunLikeStopAndTheNextRunRemovesWhatADeadRunLeft)
{
    // Start of the 120 s bound on all seven signal cases.
    const auto suiteStarted = Clock::now();
    const std::vector<TSignalCase> cases{
        {"SIGTERM during an Append, one writer", TRunKind::Append, {SIGTERM}, 11, "Writers=1\r\n"},
        {"SIGINT during a Replace, one writer", TRunKind::Replace, {SIGINT}, 12, "Writers=1\r\n"},
        {"SIGHUP during a Replace", TRunKind::Replace, {SIGHUP}, 13, ""},
        {"SIGINT during an Append", TRunKind::Append, {SIGINT}, 14, ""},
        {"SIGTERM during a Replace", TRunKind::Replace, {SIGTERM}, 15, ""},
        {"a second SIGTERM ends the Replace at once",
         TRunKind::Replace,
         {SIGTERM, SIGTERM},
         16,
         ""},
        {"SIGKILL during a Replace", TRunKind::Replace, {SIGKILL}, 17, ""},
    };
    for (const TSignalCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // std::rand after srand gives the same sequence for one seed in one C library, so each
        // case strikes at the same moment every time.
        std::srand(c.Seed);
        // Well before the run's end: on a quiet machine the whole table takes about a second
        // since the row path got cheaper, so the signal comes within its first third.
        const int strikeAfter = 50 + std::rand() % 250;
        // strikeAfter = 50 + rand() % 250, so the signal comes between 50 and 299 ms after the
        // claim.
        SCOPED_TRACE("signalled " + std::to_string(strikeAfter) + " ms after the claim");
        const std::string name = "signal" + std::to_string(&c - cases.data());
        const std::string target = "target_" + name;
        // Five old documents first: a stopped Replace must keep them, and a stopped Append adds
        // its written rows to them.
        prepareTarget(target);
        const auto started = Clock::now();
        const pid_t child =
            start(session("many", target, c.Kind, c.Keys), parameters(m_ownMongo->Port()), name);
        // Counting a collection while it is written is slow on this server: the time since
        // the run claimed its target, a cheap look, picks the point instead.
        ASSERT_TRUE(waitUntil([&] { return claimed(target); }, 30)) << logText();
        std::this_thread::sleep_for(std::chrono::milliseconds(strikeAfter));
        // Signals go 10 ms apart, so a second SIGTERM arrives while the first stop is in progress.
        for (const int signal : c.Signals) {
            kill(child, signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The stop time is measured from after the last signal.
        const auto signalled = Clock::now();
        const TExit exit = waitFor(child, started, 60);
        const double stopSeconds = std::chrono::duration<double>(Clock::now() - signalled).count();
        const std::string log = logText();
        // SIGKILL, or a second signal, ends the process without an exit, so the code is -1 within
        // 2 s. What it left is then for the next run to clean up.
        if (c.Signals.size() > 1 || c.Signals.front() == SIGKILL) {
            EXPECT_EQ(exit.Code, -1) << "ended by the signal, not by an exit: " << log;
            EXPECT_LT(stopSeconds, 2);
            // A killed run leaves its load collection and its claim behind, for the next run
            // to find; one ended by a second signal may have removed them in between.
            std::vector<std::string> cleaned;
            // Only after SIGKILL are the lease and load collection surely left over, so only then
            // must the next run report taking them over and dropping them.
            if (c.Signals.front() == SIGKILL)
                cleaned = {"is taken over: its process is gone",
                           "that stopped before it completed, is dropped"};
            expectTheNextRunCleansUp(target, name, cleaned);
            continue;
        }
        // A single signal stops the run like a stop request: exit 1 within 15 s, with the signal
        // named in the log.
        EXPECT_EQ(exit.Code, ExitItemsFailed) << log;
        EXPECT_LT(stopSeconds, 15) << "a stop waits for the batch in flight at most";
        EXPECT_NE(log.find("Stopped by signal " + std::to_string(c.Signals.front())),
                  std::string::npos)
            << log;
        // Every row read is accounted for. None is rejected or unknown, and the run ended before
        // the table's end.
        const TAccounting accounting = accountingOf(log);
        ASSERT_TRUE(accounting.Found) << log;
        EXPECT_EQ(accounting.Read, accounting.Written + accounting.Rejected + accounting.Unknown +
                                       accounting.Skipped);
        EXPECT_EQ(accounting.Rejected + accounting.Unknown, 0);
        EXPECT_LT(accounting.Read, RaceRows) << "the run ended at the signal";
        // A stopped Append keeps its written rows beside the five old ones. A stopped Replace
        // keeps only the old ones and reports 0 converted.
        if (c.Kind == TRunKind::Append) {
            EXPECT_EQ(documents(target), OldDocuments + accounting.Written);
            EXPECT_NE(
                log.find("Total Convert Records: " + std::to_string(accounting.Written) + "\r\n"),
                std::string::npos)
                << log;
        } else {
            EXPECT_EQ(documents(target), OldDocuments) << "a stopped Replace keeps the target";
            EXPECT_NE(log.find("Total Convert Records: 0\r\n"), std::string::npos) << log;
        }
        expectNothingLeftOf(target);
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - suiteStarted).count(), 120.0);
}

TEST_F(TRunSafetyTest, ABreakInsideTheSwapLeavesTheOldCollectionForTheNextRunToRestore)
{
    // One fixed target for this single case, with its five old documents.
    const std::string target = "target_swap";
    prepareTarget(target);
    // The proxy holds the rename of the new rows onto the target's name for 3 s, then breaks.
    THostileServer proxy("stall-swap-" + std::to_string(m_ownMongo->Port()) + "-3", m_folder);
    const auto started = Clock::now();
    // The run reaches FerretDB only through the proxy, whose mode names the real port: with port
    // 27123 it is "stall-swap-27123-3".
    const pid_t child =
        start(session("few", target, TRunKind::Replace), parameters(proxy.Port()), "swap");
    // The collection the old target was renamed to, named after the target with this prefix and a
    // suffix.
    const std::string backupPrefix = target + "_tarvelox_backup_";
    // Inside the swap: the old collection stepped aside under its backup name, whole.
    ASSERT_TRUE(
        waitUntil([&] { return !collectionsStartingWith(m_watcher, backupPrefix).empty(); }, 30))
        << logText();
    // While the proxy holds the swap, the backup holds all five old documents.
    const std::string backup = collectionsStartingWith(m_watcher, backupPrefix).front();
    EXPECT_EQ(liveCount(m_watcher, backup), OldDocuments);
    const TExit exit = waitFor(child, started, 30);
    const std::string log = logText();
    // The break fails the item.
    EXPECT_EQ(exit.Code, ExitItemsFailed) << log;
    EXPECT_LE(exit.Seconds, 30);
    // The log names where the old collection is, and that the next run puts it back.
    EXPECT_NE(log.find("the old collection stays as " + backup +
                       ", which the next run into it renames back"),
              std::string::npos)
        << log;
    // All three rows were written to the load collection, but none reached the target, so the
    // total is 0.
    const TAccounting accounting = accountingOf(log);
    ASSERT_TRUE(accounting.Found) << log;
    EXPECT_EQ(accounting.Written, 3);
    EXPECT_NE(log.find("Total Convert Records: 0\r\n"), std::string::npos) << log;
    // After the run ended, the backup still holds the old documents.
    EXPECT_EQ(documents(backup), OldDocuments);

    // The next run, an Append, finds the old collection, gives it its name back and appends.
    const auto nextStarted = Clock::now();
    // The next run goes straight to FerretDB and appends the three rows of "few".
    const pid_t next = start(session("few", target, TRunKind::Append),
                             parameters(m_ownMongo->Port()), "swap-next");
    const TExit nextExit = waitFor(next, nextStarted, 30);
    const std::string nextLog = logText();
    EXPECT_EQ(nextExit.Code, ExitSuccess) << nextLog;
    EXPECT_NE(nextLog.find("its old collection " + backup + " takes its name again"),
              std::string::npos)
        << nextLog;
    EXPECT_NE(nextLog.find("that stopped before it completed, is dropped"), std::string::npos)
        << nextLog;
    // Five old documents given their name back, plus the three appended, make 8.
    EXPECT_EQ(documents(target), OldDocuments + 3);
    expectNothingLeftOf(target);
}
