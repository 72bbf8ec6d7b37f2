// Passwords of every kind of character, through every way the program keeps or takes one, logging
// on to real MariaDB and FerretDB accounts that have them; and secrets out of other users' sight.
#include "EndToEndFixture.h"

#include "TestLogonOptions.h"
#include "TestSupport.h"
#include "UCmdLineProcessor.h"
#include "UFileUtils.h"
#include "ULogonOption.h"
#include "UMongoConnection.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "UUniConnection.h"

#include <cstdlib>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One account per case; Name labels its trace, and Password is a UTF-8 byte string used unchanged
// on both servers and in every saved form.
struct TPasswordCase
{
    const char *Name;
    std::string Password;
    // SASLprep (SCRAM-SHA-256) refuses characters Unicode 3.2 did not have, such as 😀: such
    // accounts have SCRAM-SHA-1 only, which hashes the password's bytes as they are.
    const char *Mechanisms;
};

// The vector is built once on first use, so one index names the same case in SetUp, userName,
// fillOptions and every test.
const std::vector<TPasswordCase> &passwordCases()
{
    // "blanks at both ends" shows whether anything trims the password; the cases with SCRAM-SHA-1
    // alone are those the Mechanisms comment describes.
    static const std::vector<TPasswordCase> cases = {
        {"e acute", "caf\xC3\xA9-p\xC3\xA4ss", "SCRAM-SHA-1,SCRAM-SHA-256"},
        {"euro",
         "\xE2\x82\xAC"
         "uro\xE2\x82\xAC",
         "SCRAM-SHA-1,SCRAM-SHA-256"},
        {"emoji", "smile\xF0\x9F\x98\x80", "SCRAM-SHA-1"},
        {"blanks at both ends", "  both ends  ", "SCRAM-SHA-1,SCRAM-SHA-256"},
        {"all of them", " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ", "SCRAM-SHA-1"},
    };
    return cases;
}

// Masks st_mode down to the permission bits, including setuid, setgid and sticky. When stat fails
// it returns 07777, which never equals 0600, so a missing file fails the permission checks.
unsigned permissionsOf(const std::string &fileName)
{
    struct stat status = {};
    if (::stat(fileName.c_str(), &status) != 0)
        return 07777;
    return static_cast<unsigned>(status.st_mode) & 07777u;
}

std::string sqlText(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            quoted += c;
        quoted += c;
    }
    return quoted + "'";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The session's [Convert] keys for copying the table "items" into the collection "items".
const char *const ItemsConvertKeys[][2] = {
    {"ConvertType", "TableToMongoCollection"},
    {"SourceType", "Table"},
    {"DestType", "MongoCollection"},
    {"SourceStoreType", ""},
    {"ShowViews", "0"},
    {"SourceTable", "items"},
    {"Collection", "items"},
    {"DestFields", "_id|name"},
    {"LoadType", "Replace"},
    {"LoadRowsType", "All"},
};

} // namespace

// Each test has accounts of its own on both servers, one per password, dropped afterwards.
class TPasswordsEndToEndTest : public TEndToEndTest
{
protected:
    // When the base fixture is not ready it returns at once, leaving m_users empty, so TearDown
    // drops nothing. Each case gets a MariaDB account granted on the test's database and a MongoDB
    // account limited to the case's mechanisms.
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (!m_ready)
            return;
        RunSql("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20));"
               "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three');");
        for (size_t i = 0; i < passwordCases().size(); ++i) {
            const TPasswordCase &item = passwordCases()[i];
            const std::string user = userName(i);
            RunSql("CREATE USER " + sqlText(user) + "@'%' IDENTIFIED BY " +
                   sqlText(item.Password) + ";GRANT ALL ON `" + m_database + "`.* TO " +
                   sqlText(user) + "@'%';");
            CreateMongoUser(user, item.Password, item.Mechanisms);
            // The name is recorded only after both accounts were created.
            m_users.push_back(user);
        }
    }

    // Drops both accounts of each recorded user before the base fixture tears down. IF EXISTS
    // keeps the drop quiet when the account is already gone.
    void TearDown() override
    {
        for (const std::string &user : m_users) {
            RunSql("DROP USER IF EXISTS " + sqlText(user) + "@'%';");
            DropMongoUser(user);
        }
        TEndToEndTest::TearDown();
    }

    // The process id keeps the account names of test processes sharing the servers apart. For
    // example, case 2 in process 4711 gets "tvxpw2_4711".
    std::string userName(size_t index) const
    {
        return "tvxpw" + std::to_string(index) + "_" + std::to_string(getpid());
    }

    // The logon options of both sides for the account of a case, both on the test's database.
    void fillOptions(size_t index, TMysqlDBLogonOption &source, TMongoLogonOption &target) const
    {
        // Starts from the fixture's logons and then swaps in the case's account. The MongoDB
        // account authenticates on the test's database, as mongo_auth_database in the parameters
        // also does. SavePassword makes the saved forms carry the password, which the tests then
        // unscramble and compare.
        FillLogonOptions(m_mysql, m_mongo, m_database, source, target);
        source.Username = userName(index);
        source.Password = passwordCases()[index].Password;
        target.Username = userName(index);
        target.Password = passwordCases()[index].Password;
        target.AuthDatabase = m_database;
        source.SavePassword = true;
        target.SavePassword = true;
    }

    // The passwords and the MongoDB port are separate arguments. This lets the environment test
    // pass "env:" references instead of passwords, and the hidden-password test point the run at a
    // listener that never answers.
    std::vector<std::string> parameters(size_t index, const std::string &mysqlPassword,
                                        const std::string &mongoPassword, int mongoPort) const
    {
        return {"mysql_server=" + m_mysql.Host,
                "mysql_port=" + std::to_string(m_mysql.Port),
                "mysql_username=" + userName(index),
                "mysql_password=" + mysqlPassword,
                "mysql_database=" + m_database,
                "mongo_host=" + m_mongo.Host,
                "mongo_port=" + std::to_string(mongoPort),
                "mongo_username=" + userName(index),
                "mongo_password=" + mongoPassword,
                "mongo_database=" + m_database,
                "mongo_auth_database=" + m_database,
                "mongo_connect_timeout=20"};
    }

    // A session file the program creates itself: the logon sections first (a new file), then
    // the keys of the conversion (the file saved again).
    std::string writeSession(const std::string &fileName, TMysqlDBLogonOption &source,
                             TMongoLogonOption &target)
    {
        const std::string session = m_folder + "/" + fileName;
        // Removing an earlier file makes SaveToIni create a new one, so the 0600 check covers both
        // creating the file and saving it again.
        std::remove(session.c_str());
        source.SaveToIni(session, "SourceDB");
        target.SaveToIni(session, "TargetDB");
        TMyIniFile ini(session);
        for (const auto &[key, value] : ItemsConvertKeys)
            ini.WriteString("Convert", key, value);
        ini.WriteString("Convert", "SourceSchema", m_database);
        ini.UpdateFile();
        return session;
    }

    std::vector<std::string> m_users;
};

// For each case, checks the saved session first: owner-only mode, PasswordEncoding utf8 and a
// scrambled password that unscrambles to the exact bytes. Then a real run has to log on to both
// servers with it and copy the three rows.
TEST_F(TPasswordsEndToEndTest, SavedSessionsLogOnWithEveryCharacterOfThePassword)
{
    ASSERT_TRUE(m_ready);
    for (size_t i = 0; i < passwordCases().size(); ++i) {
        const TPasswordCase &item = passwordCases()[i];
        SCOPED_TRACE(item.Name);
        TMysqlDBLogonOption source;
        TMongoLogonOption target;
        fillOptions(i, source, target);
        const std::string session =
            writeSession("case" + std::to_string(i) + ".uld", source, target);

        // Readable by its owner alone, also after it was saved again; no password in clear.
        EXPECT_EQ(permissionsOf(session), 0600u);
        const std::string text = ReadFile(session);
        EXPECT_FALSE(contains(text, item.Password));
        const TMyIniFile ini(session);
        for (const char *section : {"SourceDB", "TargetDB"}) {
            EXPECT_EQ(ini.ReadString(section, "PasswordEncoding", ""), "utf8") << section;
            EXPECT_EQ(UnscramblePassword(ini.ReadString(section, "Password", "")), item.Password)
                << section;
        }

        // No parameters: the logons come from the session's own sections alone.
        EXPECT_EQ(RunSession(session, {}), ExitSuccess) << LogText();
        EXPECT_EQ(Count("items"), 3);
        // The log must not show the password either, also after a run that succeeded.
        EXPECT_FALSE(contains(LogText(), item.Password)) << LogText();
    }
}

// XDG_CONFIG_HOME has to be set for the run, since the settings file is looked for under it. Each
// case saves both logons under an entry of its own, reloads them into fresh objects and connects
// with what was loaded.
TEST_F(TPasswordsEndToEndTest, RecentConnectionsKeepThePasswordWholeAndLogOn)
{
    ASSERT_TRUE(m_ready);
    const char *configFolder = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(configFolder, nullptr);
    const std::string settingsFile = std::string(configFolder) + "/Dravenly.conf";
    for (size_t i = 0; i < passwordCases().size(); ++i) {
        const TPasswordCase &item = passwordCases()[i];
        SCOPED_TRACE(item.Name);
        TMysqlDBLogonOption source;
        TMongoLogonOption target;
        fillOptions(i, source, target);
        const std::string entry = userName(i) + "@recent";
        source.SaveToRegistry(entry);
        target.SaveToRegistry(entry);
        EXPECT_EQ(permissionsOf(settingsFile), 0600u);
        EXPECT_FALSE(contains(ReadFile(settingsFile), item.Password));

        TMysqlDBLogonOption loadedSource;
        TMongoLogonOption loadedTarget;
        loadedSource.LoadFromRegistry(entry);
        loadedTarget.LoadFromRegistry(entry);
        EXPECT_EQ(loadedSource.Password, item.Password);
        EXPECT_EQ(loadedTarget.Password, item.Password);

        TUniConnection mysql;
        loadedSource.WriteToConnection(mysql);
        EXPECT_NO_THROW(mysql.Connect());
        EXPECT_TRUE(mysql.Connected());
        TMongoConnection mongo;
        loadedTarget.AssignTo(mongo);
        EXPECT_NO_THROW(mongo.Connect());
        EXPECT_TRUE(mongo.IsConnected());
        // Deleting both entries leaves no account of the case in the settings file.
        TRegistry::DeleteKey(source.GetEntryKey(entry));
        TRegistry::DeleteKey(target.GetEntryKey(entry));
    }
}

// Passwords given as parameters must log on whole. A second run of each case is held in its
// MongoDB logon so that the kernel's copy of its arguments can be read.
TEST_F(TPasswordsEndToEndTest, CommandLinePasswordsLogOnWholeAndAreHiddenFromTheProcessList)
{
    ASSERT_TRUE(m_ready);
    // The lambda is called at once and builds a session with only the [Convert] section, so the
    // logons come from the parameters alone.
    const std::string session = WriteSession("items.uld", [this] {
        std::string text = "[Convert]\r\nSourceSchema=" + m_database + "\r\n";
        for (const auto &[key, value] : ItemsConvertKeys)
            text += std::string(key) + "=" + value + "\r\n";
        return text;
    }());
    for (size_t i = 0; i < passwordCases().size(); ++i) {
        const TPasswordCase &item = passwordCases()[i];
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(RunSession(session, parameters(i, item.Password, item.Password, m_mongo.Port)),
                  ExitSuccess)
            << LogText();
        EXPECT_EQ(Count("items"), 3);

        // A run caught while it logs on to a MongoDB server that does not answer: the MySQL
        // logon is behind it, the parameters long read.
        TLoopbackListener silent;
        ASSERT_TRUE(silent.Listening());
        std::vector<std::string> arguments{TARVELOX_EXECUTABLE, "session=" + session,
                                           "logfile=" + LogFileName()};
        for (const std::string &parameter :
             parameters(i, item.Password, item.Password, silent.Port()))
            arguments.push_back(parameter);
        const pid_t child = SpawnProcess(arguments, m_folder + "/silent-run.txt");
        ASSERT_GT(child, 0);
        // On a listening socket, poll reports POLLIN once a connection waits to be accepted.
        // Nothing accepts it, so the run stays in its MongoDB logon for up to the 20,000 ms waited
        // here.
        pollfd waiting{silent.Handle(), POLLIN, 0};
        const bool reached = ::poll(&waiting, 1, 20000) == 1;
        // /proc/<pid>/cmdline separates the arguments with NUL bytes; that is why each expected
        // hidden argument ends in '\0', which also proves the mask covers the whole value.
        const std::string commandLine = ReadFile("/proc/" + std::to_string(child) + "/cmdline");
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Asserted only after the child was killed and reaped, so a failure leaves no process
        // behind.
        ASSERT_TRUE(reached) << "the run never reached the MongoDB logon";
        EXPECT_FALSE(contains(commandLine, item.Password)) << commandLine;
        // size() counts bytes, so "smile" plus the four-byte emoji is masked as nine x.
        const std::string hidden(item.Password.size(), 'x');
        EXPECT_TRUE(contains(commandLine, std::string("mysql_password=") + hidden + '\0'))
            << commandLine;
        EXPECT_TRUE(contains(commandLine, std::string("mongo_password=") + hidden + '\0'))
            << commandLine;
        EXPECT_TRUE(contains(commandLine, "mysql_username=" + userName(i))) << commandLine;
    }
}

// Uses the last case. The session and the parameters hold "env:NAME" references, which the run
// resolves only when it logs on; a missing variable or a wrong value must stop the run with
// ExitNotStarted.
TEST_F(TPasswordsEndToEndTest, PasswordsFromTheEnvironmentAreReadWhenTheRunLogsOn)
{
    ASSERT_TRUE(m_ready);
    const size_t index = passwordCases().size() - 1;
    const std::string password = passwordCases()[index].Password;
    TMysqlDBLogonOption source;
    TMongoLogonOption target;
    fillOptions(index, source, target);
    source.Password = "env:TVX_E2E_MYSQL_SECRET";
    target.Password = "env:TVX_E2E_MONGO_SECRET";
    const std::string session = writeSession("from-environment.uld", source, target);
    // The file keeps the reference as written, not a scrambled form of the secret.
    EXPECT_FALSE(contains(ReadFile(session), ScramblePassword(password)));
    EXPECT_EQ(TMyIniFile(session).ReadString("SourceDB", "Password", ""),
              "env:TVX_E2E_MYSQL_SECRET");
    const std::vector<std::string> commandLine =
        parameters(index, "env:TVX_E2E_MYSQL_SECRET", "env:TVX_E2E_MONGO_SECRET", m_mongo.Port);

    // fromSession chooses between the session's saved logons and the command-line parameters;
    // environment lists the variables passed to this run, and logLine is the text its log must
    // hold.
    struct Case
    {
        const char *name;
        bool fromSession;
        std::vector<std::pair<std::string, std::string>> environment;
        int exitCode;
        const char *logLine;
    };
    const Case cases[] = {
        {"session, both set",
         true,
         {{"TVX_E2E_MYSQL_SECRET", password}, {"TVX_E2E_MONGO_SECRET", password}},
         ExitSuccess,
         "End Convert"},
        {"parameters, both set",
         false,
         {{"TVX_E2E_MYSQL_SECRET", password}, {"TVX_E2E_MONGO_SECRET", password}},
         ExitSuccess,
         "End Convert"},
        {"session, MongoDB's missing",
         true,
         {{"TVX_E2E_MYSQL_SECRET", password}},
         ExitNotStarted,
         "environment variable TVX_E2E_MONGO_SECRET is not set"},
        {"parameters, MySQL's missing",
         false,
         {{"TVX_E2E_MONGO_SECRET", password}},
         ExitNotStarted,
         "environment variable TVX_E2E_MYSQL_SECRET is not set"},
        {"session, wrong value",
         true,
         {{"TVX_E2E_MYSQL_SECRET", password}, {"TVX_E2E_MONGO_SECRET", password + "x"}},
         ExitNotStarted,
         "Can not via ini login database"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        ::unsetenv("TVX_E2E_MYSQL_SECRET");
        ::unsetenv("TVX_E2E_MONGO_SECRET");
        EXPECT_EQ(RunSession(session, item.fromSession ? std::vector<std::string>{} : commandLine,
                             item.environment),
                  item.exitCode)
            << LogText();
        EXPECT_TRUE(contains(LogText(), item.logLine)) << LogText();
        // The password must stay out of the log also when the run fails to log on.
        EXPECT_FALSE(contains(LogText(), password)) << LogText();
    }
}

TEST_F(TPasswordsEndToEndTest, QueryLongerThanTheOldValueLimitRunsWhole)
{
    ASSERT_TRUE(m_ready);
    // Cut at 307,200 characters, the query lost its last condition and took four rows.
    const std::string sql =
        "select id as _id, name from items where id < 5" + std::string(307200, ' ') + "and id > 2";
    const std::string session = WriteSession(
        "long.ulq", "[Convert]\r\nConvertType=QueryToMongoCollection\r\nSourceType=Query\r\n"
                    "DestType=MongoCollection\r\nSourceStoreType=\r\nSql=" +
                        sql +
                        "\r\nCollection=items\r\nLoadType=Replace\r\nDestFields=_id|name\r\n"
                        "LoadRowsType=All\r\n");
    // The session has no logon sections, so PrefixedLogonParameters supplies both logons.
    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();
    EXPECT_EQ(Count("items"), 1);
}
