/*
 * Checks that TDBLogon logs on to the MariaDB test server from command-line parameters or from a
 * session file's "SourceDB" section, directly or through an SSH tunnel to the test sshd. It also
 * checks that each failure's message begins with how the logon was tried and why it failed. The
 * helpers build those parameters and files and pick a local port for the tunnel. Tests that need a
 * server name it through TARVELOX_REQUIRE_SERVER, and every test registers the MySQL classes
 * before building anything by kind name. The factory tests need no server: they check how kind
 * names map to provider names and class names.
 */
#include "MysqlTestSupport.h"
#include "TestSupport.h"
#include "UDBDictionary.h"
#include "UDBHelper.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UMyIniFile.h"
#include "UMysqlDBClassInit.h"
#include "UMysqlDBLogonOption.h"
#include "USSHConnection.h"
#include "USystemUtils.h"
#include "UUniConnection.h"
#include "UUniSqlExecutor.h"

#include <gtest/gtest.h>

namespace {

// Only the password varies, so a test can log on with a wrong one while user, host, port and
// database stay the test server's; mysql_unicode is always on.
TStringList commandLine(const TTestServer &server, const std::string &password)
{
    return TStringList{"session=x.uld",
                       "mysql_username=" + server.User,
                       "mysql_password=" + password,
                       "mysql_server=" + server.Host,
                       "mysql_port=" + std::to_string(server.Port),
                       "mysql_database=" + server.Database,
                       "mysql_unicode=True"};
}

// A session file with a "SourceDB" section, optionally through the test sshd.
std::string sessionFile(const TTestServer &mysql, const TTestServer *ssh,
                        const std::string &sshPassword = std::string(),
                        const std::string &sshKeyFile = std::string())
{
    // The file lives under MakeTempFolder("logon"); callers pass the returned path to LogonFromIni
    // with the same "SourceDB" section name.
    const std::string fileName = MakeTempFolder("logon") + "/session.uld";
    TMysqlDBLogonOption option;
    option.Username = mysql.User;
    option.Password = mysql.Password;
    option.Server = "ignored-while-tunnelling";
    option.Port = std::to_string(mysql.Port);
    option.Database = mysql.Database;
    option.UseUnicode = "True";
    if (ssh) {
        option.Server = mysql.Host;
        option.UseSSH = true;
        option.SSHOption->Host = ssh->Host;
        option.SSHOption->Port = ssh->Port;
        option.SSHOption->UserName = ssh->User;
        // An empty sshPassword means the sshd's own password; only a non-empty one, such as
        // "wrong-ssh-password", replaces it.
        option.SSHOption->Password = sshPassword.empty() ? ssh->Password : sshPassword;
        if (!sshKeyFile.empty()) {
            // A key file clears the password, so the tunnel can only authenticate by key; the key
            // test expects AuthenticationKind "PublicKey" and reads the path back under
            // SSHPrivateKeyFile.
            option.SSHOption->Password.clear();
            option.SSHOption->PrivateKeyFile = sshKeyFile;
        }
    } else {
        option.Server = mysql.Host;
    }
    option.SaveToIni(fileName, "SourceDB");
    return fileName;
}

int freeLocalPort()
{
    // Candidates start at a point set by the process id and step by 20, so test processes running
    // side by side seldom try the same port. For example, pid 1234 gives 1234 % 300 = 34 and a
    // start of 41000 + 34 * 20 = 41680. The first port nobody listens on is returned.
    for (int port = 41000 + (getpid() % 300) * 20; port < 61000; port += 20)
        if (!IsPortListening(port))
            return port;
    // Reached only when every candidate below 61000 is already listening.
    return 4217;
}

} // namespace

// The mapping is case-sensitive: "mysql" is not a known kind and comes back unchanged, while
// CreateConnection accepts the lower-case name. The factory's dictionary and SQL executor point at
// the factory's own connection, which starts disconnected and without a login prompt.
TEST(TDBObjectFactory, BuildsTheKindsObjectsByName)
{
    registerMysqlClasses();
    EXPECT_EQ(DBKindToProviderName("Mysql"), "MySQL");
    EXPECT_EQ(DBKindToProviderName("MsSql"), "SQL Server");
    EXPECT_EQ(DBKindToProviderName("Postgres"), "PostgreSQL");
    EXPECT_EQ(DBKindToProviderName("Sqlite"), "SQLite");
    EXPECT_EQ(DBKindToProviderName("mysql"), "mysql");

    TDBObjectFactory factory("Mysql");
    EXPECT_EQ(factory.GetDBKind(), "Mysql");
    EXPECT_EQ(factory.GetConnection().ProviderName(), "MySQL");
    EXPECT_FALSE(factory.GetConnection().LoginPrompt);
    EXPECT_FALSE(factory.GetConnection().Connected());
    EXPECT_EQ(factory.GetDictionary().ClassName(), "TMysqlDBDictionary");
    EXPECT_EQ(factory.GetDictionary().Connection(), &factory.GetConnection());
    EXPECT_EQ(factory.GetSqlExecutor().Connection(), &factory.GetConnection());
    EXPECT_EQ(factory.GetLogon().GetLogonOption().ClassName(), "TMysqlDBLogonOption");
    EXPECT_EQ(TDBObjectFactory::CreateDBHelper("MySQL")->ClassName(), "TMysqlDBHelper");
    EXPECT_EQ(TDBObjectFactory::CreateConnection("mysql")->ProviderName(), "MySQL");
}

// The expected messages show the class names a kind expands to, such as
// UOracleDBHelper.TOracleDBHelper for "Oracle"; the Mysql logon form class is not found in the
// registry either, so GetLogonForm throws.
TEST(TDBObjectFactory, UnknownNamesFailInTheClassRegistry)
{
    registerMysqlClasses();
    EXPECT_THROW_MESSAGE(TDBObjectFactory::CreateDBHelper("Oracle"),
                         "Can not find class type: UOracleDBHelper.TOracleDBHelper");
    EXPECT_THROW_MESSAGE(TDBObjectFactory("Oracle"),
                         "Can not find class type: OracleUniProvider.TOracleUniProvider");
    TDBLogon logon("Mysql");
    EXPECT_THROW_MESSAGE(logon.GetLogonForm(),
                         "Can not find class type: UMysqlLogonForm.TMysqlLogonForm");
}

// Setting UseSSH on the logon option does not make a parameter logon tunnel: the tunnel stays
// unconnected, and the connection name has the user@host:port:database form without the "SSH "
// prefix.
TEST(TDBLogon, LogonFromParamsConnectsAndNeverTunnels)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    logon.GetLogonOption().UseSSH = true;
    EXPECT_TRUE(logon.LogonFromParams(commandLine(mysql, mysql.Password)));
    EXPECT_TRUE(logon.IsConnected());
    EXPECT_FALSE(logon.GetTunnel().Connected());
    EXPECT_EQ(logon.GetConnection().QueryValue("select database()"), mysql.Database);
    EXPECT_EQ(logon.GetConnectionName(), mysql.User + "@" + mysql.Host + ":" +
                                             std::to_string(mysql.Port) + ":" + mysql.Database);
    logon.Disconnect();
    EXPECT_FALSE(logon.IsConnected());
}

// find(...) == 0 asserts that the message starts with the "via cmd" prefix followed by the
// server's own access-denied text; the failed logon leaves nothing connected.
TEST(TDBLogon, LogonFromParamsFailureCarriesTheServersReason)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    try {
        logon.LogonFromParams(commandLine(mysql, "wrong"));
        FAIL() << "connected";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message().find("Can not via cmd login database " + mysql.Database +
                                       ". Access denied for user"),
                  0u)
            << error.Message();
    }
    EXPECT_FALSE(logon.IsConnected());
}

// The same TDBLogon that logged on from one file then tries a second file naming a database that
// does not exist. The error must start with the "via ini" prefix and still hold the server's text
// quoting the database name.
TEST(TDBLogon, LogonFromIniDirectAndFailing)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    EXPECT_TRUE(logon.LogonFromIni(sessionFile(mysql, nullptr), "SourceDB"));
    EXPECT_EQ(logon.GetConnection().QueryValue("select 5"), "5");

    TMysqlDBLogonOption bad;
    bad.Username = mysql.User;
    bad.Password = mysql.Password;
    bad.Server = mysql.Host;
    bad.Port = std::to_string(mysql.Port);
    bad.Database = "tvx_missing_database";
    const std::string fileName = MakeTempFolder("logon") + "/bad.uld";
    bad.SaveToIni(fileName, "SourceDB");
    try {
        logon.LogonFromIni(fileName, "SourceDB");
        FAIL() << "connected";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message().find("Can not via ini login database tvx_missing_database. "),
                  0u)
            << error.Message();
        EXPECT_NE(error.Message().find("tvx_missing_database'"), std::string::npos)
            << error.Message();
    }
}

TEST(TDBLogon, LogonFromIniThroughTheTunnel)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    logon.GetTunnel().KnownHostsFile = ssh.KnownHosts;
    logon.GetTunnel().LocalPort = freeLocalPort();
    EXPECT_TRUE(logon.LogonFromIni(sessionFile(mysql, &ssh), "SourceDB"));
    EXPECT_TRUE(logon.GetTunnel().Connected());
    EXPECT_EQ(logon.GetConnection().Server, "127.0.0.1");
    EXPECT_EQ(logon.GetConnection().Port, logon.GetTunnel().LocalPort);
    EXPECT_EQ(logon.GetTunnel().DestPort, mysql.Port);
    EXPECT_EQ(logon.GetConnection().QueryValue("select 7"), "7");
    EXPECT_EQ(logon.GetConnectionName(), "SSH " + mysql.User + "@" + ssh.Host + ":" +
                                             std::to_string(mysql.Port) + ":" + mysql.Database);

    TMysqlDBLogonOption readBack;
    readBack.ReadFrom(logon.GetConnection(), logon.GetTunnel());
    EXPECT_TRUE(readBack.UseSSH);
    EXPECT_EQ(readBack.Port, std::to_string(mysql.Port));
    EXPECT_EQ(readBack.SSHOption->Host, ssh.Host);

    logon.Disconnect();
    EXPECT_FALSE(logon.GetTunnel().Connected());
}

// The session file keeps the key path under SSHPrivateKeyFile; a path that cannot be read fails at
// the tunnel stage with a message naming that path.
TEST(TDBLogon, SessionFileChoosesAKeyLogonForTheTunnel)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    logon.GetTunnel().KnownHostsFile = ssh.KnownHosts;
    logon.GetTunnel().LocalPort = freeLocalPort();
    const std::string fileName = sessionFile(mysql, &ssh, "", ssh.KeyFile);
    EXPECT_EQ(TMyIniFile(fileName).ReadString("SourceDB", "SSHPrivateKeyFile", ""), ssh.KeyFile);
    EXPECT_TRUE(logon.LogonFromIni(fileName, "SourceDB"));
    EXPECT_EQ(logon.GetTunnel().AuthenticationKind, "PublicKey");
    EXPECT_EQ(logon.GetConnection().QueryValue("select 8"), "8");
    logon.Disconnect();

    // The same key with a wrong file name fails at the tunnel, naming the file.
    try {
        logon.LogonFromIni(sessionFile(mysql, &ssh, "", ssh.KeyFile + ".missing"), "SourceDB");
        FAIL() << "connected";
    } catch (const Exception &error) {
        EXPECT_NE(error.Message().find("At SSH connect: Cannot read the private key " +
                                       ssh.KeyFile + ".missing"),
                  std::string::npos)
            << error.Message();
    }
}

// Only the message's start is compared, up to the key type; the fingerprint that follows is not.
TEST(TDBLogon, CommandLineRunFailsOnAnUnknownHostKeyNamingItsFingerprint)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    logon.GetTunnel().LocalPort = freeLocalPort();
    // The default known-hosts file of this run's configuration folder knows no server.
    try {
        logon.LogonFromIni(sessionFile(mysql, &ssh), "SourceDB");
        FAIL() << "connected";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message().find("Can not via ini login database " + mysql.Database +
                                       ". At SSH connect: The authenticity of server " + ssh.Host +
                                       " can not be verified: its host key is "
                                       "unknown (ssh-ed25519, fingerprint "),
                  0u)
            << error.Message();
    }
    EXPECT_FALSE(logon.IsConnected());
}

// A wrong SSH password fails before MySQL is reached, so after the "via ini" prefix the message
// names the tunnel stage and the SSH user.
TEST(TDBLogon, TunnelLogonFailureIsReportedAtSshConnect)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    logon.GetTunnel().KnownHostsFile = ssh.KnownHosts;
    logon.GetTunnel().LocalPort = freeLocalPort();
    try {
        logon.LogonFromIni(sessionFile(mysql, &ssh, "wrong-ssh-password"), "SourceDB");
        FAIL() << "connected";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message().find("Can not via ini login database " + mysql.Database +
                                       ". At SSH connect: SSH authentication of user " + ssh.User +
                                       " failed: "),
                  0u)
            << error.Message();
    }
}

// EnsureConnected reconnects a dropped connection on its own. When reconnecting fails, it returns
// false instead of throwing and hands exactly one message to OnShowError, here the server's
// access-denied text.
TEST(TDBLogon, EnsureConnectedReconnectsOrShowsTheError)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    std::vector<std::string> shown;
    logon.OnShowError = [&](const std::string &message) { shown.push_back(message); };
    logon.LogonFromParams(commandLine(mysql, mysql.Password));
    EXPECT_TRUE(logon.EnsureConnected());
    logon.GetConnection().Disconnect();
    EXPECT_TRUE(logon.EnsureConnected());
    EXPECT_TRUE(logon.IsConnected());
    logon.GetConnection().Disconnect();
    logon.GetConnection().Password = "wrong";
    EXPECT_FALSE(logon.EnsureConnected());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Access denied"), std::string::npos);
}

// SetDatabase changes the database of the live connection, as the server's database() shows.
TEST(TDBLogon, SetDatabaseSwitchesTheDefaultDatabase)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    registerMysqlClasses();
    TDBLogon logon("Mysql");
    logon.LogonFromParams(commandLine(mysql, mysql.Password));
    logon.SetDatabase("information_schema");
    EXPECT_EQ(logon.GetConnection().QueryValue("select database()"), "information_schema");
}
