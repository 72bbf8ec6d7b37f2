/*
 * Drives the MySQL logon option through every place it is read from or written to: command-line
 * parameters, a parameter string for a shell, registry entries, a session-file section, and a
 * connection with its SSH tunnel. Registry tests work under the shared list key and delete the
 * keys they wrote. Passwords are stored scrambled beside an encoding marker, and older entries
 * without that marker must still load with the same characters. One test needs a reachable server
 * to check what AfterConnect does to a live session.
 */
#include "MysqlTestSupport.h"
#include "TestSupport.h"
#include "ULog.h"
#include "UMyIniFile.h"
#include "UMysqlDBLogonOption.h"
#include "URegistryUtils.h"
#include "USSHConnection.h"
#include "UUniConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Registry path under which each saved MySQL entry and the last-used names live. Tests build entry
// keys from it and delete under it afterwards.
const std::string ListKey = "Software\\Dravenly\\MysqlList";

// Fills the logon fields with distinct values, so a round trip that drops or swaps one shows up.
// SavePassword, UseSSH and the tunnel are left as the option starts.
void fillSample(TMysqlDBLogonOption &option)
{
    option.Username = "u1";
    option.Password = "secret";
    option.Server = "s1";
    option.Port = "3307";
    option.Database = "shop";
    option.UseUnicode = "True";
}

// Writes the given text to session.uld under a temp folder and returns its path, so a test can
// start from sections that already exist.
std::string sessionFile(const std::string &content = std::string())
{
    const std::string fileName = MakeTempFolder("logon") + "/session.uld";
    WriteFile(fileName, content);
    return fileName;
}

} // namespace

TEST(TMysqlDBLogonOption, KindListKeyAndDescription)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    EXPECT_EQ(option.GetDBType(), "Mysql");
    EXPECT_EQ(option.GetTypeName(), "Mysql");
    EXPECT_EQ(option.GetListKey(), ListKey);
    option.UseSSH = true;
    // UseSSH prints as -1 when true and 0 when false, while UseUnicode is echoed as the stored
    // text.
    EXPECT_EQ(option.GetDescription(), "DBType: Mysql, UseSSH: -1, UseUnicode: True");
    option.UseSSH = false;
    option.UseUnicode = "0";
    EXPECT_EQ(option.GetDescription(), "DBType: Mysql, UseSSH: 0, UseUnicode: 0");
}

TEST(TMysqlDBLogonOption, ValidateStopsAtTheFirstEmptyField)
{
    struct Case
    {
        std::string username, password, server, port, message;
    };
    // Fields are checked in the order username, password, server, port, and only the first empty
    // one is reported. An empty Database still validates.
    const Case cases[] = {
        {"", "", "", "", "Please enter Username."},
        {"u", "", "", "", "Please enter Password."},
        {"u", "p", "", "", "Please enter Server (hostname or ip)."},
        {"u", "p", "s", "", "Please enter Port."},
        {"u", "p", "s", "1", ""},
    };
    for (const Case &item : cases) {
        TMysqlDBLogonOption option;
        option.Username = item.username;
        option.Password = item.password;
        option.Server = item.server;
        option.Port = item.port;
        EXPECT_EQ(option.Validate(), item.message.empty()) << item.message;
        EXPECT_EQ(option.ErrorMessage, item.message);
    }
}

TEST(TMysqlDBLogonOption, CommandLinePrefersPrefixedNamesAndTrimsAllButThePassword)
{
    // Prefixed names win over plain ones, so mysql_server beats server. Username comes from the
    // plain name because no mysql_username is given yet. The empty mysql_password falls back to
    // the plain password, untrimmed. The port abc falls back to 3306, and the unicode flag is
    // lower-cased.
    TStringList params{"username= plain ",   "mysql_password=",   "password= pw ",
                       "mysql_server= srv ", "server=ignored",    "mysql_database=db",
                       "mysql_port=abc",     "mysql_unicode=TRUE"};
    TMysqlDBLogonOption option;
    option.LoadFromParams(params);
    EXPECT_EQ(option.Username, "plain");
    EXPECT_EQ(option.Password, " pw ") << "blanks may belong to a password";
    EXPECT_EQ(option.Server, "srv");
    EXPECT_EQ(option.Database, "db");
    EXPECT_EQ(option.Port, "3306");
    EXPECT_EQ(option.UseUnicode, "true");

    // Here the trimmed numeric port and the new prefixed username are taken. An emptied port then
    // gives 3306 again rather than keeping 3310.
    params.SetValues("mysql_port", " 3310 ");
    params.SetValues("mysql_username", "prefixed");
    option.LoadFromParams(params);
    EXPECT_EQ(option.Port, "3310");
    EXPECT_EQ(option.Username, "prefixed");
    params.SetValues("mysql_port", "");
    option.LoadFromParams(params);
    EXPECT_EQ(option.Port, "3306");
}

TEST(TMysqlDBLogonOption, ParamsTextReadsBack)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    // Each value is double-quoted and preceded by a space, in the fixed order username, password,
    // server, database, port, unicode.
    EXPECT_EQ(option.GetParamsText(),
              " mysql_username=\"u1\" mysql_password=\"secret\" mysql_server=\"s1\" "
              "mysql_database=\"shop\" mysql_port=\"3307\" mysql_unicode=\"True\"");
}

TEST(TMysqlDBLogonOption, ParamsTextEscapesWhatTheShellWouldExpand)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.Password = "pa$$\"w`\\d";
    const std::string text = option.GetParamsText();
    // Dollar, double quote, backtick and backslash each gain a backslash, since inside double
    // quotes a POSIX shell would otherwise expand them or end the string at them.
    EXPECT_NE(text.find("mysql_password=\"pa\\$\\$\\\"w\\`\\\\d\""), std::string::npos) << text;
}

// The settings beyond the logon: time-outs and the opt-in packet raise, from parameters and a
// session's section alike; a time-out that is no number of seconds names itself.
TEST(TMysqlDBLogonOption, TimeOutsAndThePacketRaiseAreReadWrittenAndChecked)
{
    TMysqlDBLogonOption option;
    // The plain write_timeout name is accepted alongside prefixed ones, and blanks around a number
    // are trimmed.
    option.LoadFromParams(TStringList{"mysql_connect_timeout=5", "mysql_read_timeout= 7 ",
                                      "write_timeout=9", "mysql_raise_max_allowed_packet=1"});
    EXPECT_EQ(option.ConnectTimeout, 5);
    EXPECT_EQ(option.ReadTimeout, 7);
    EXPECT_EQ(option.WriteTimeout, 9);
    EXPECT_TRUE(option.RaiseMaxAllowedPacket);
    TUniConnection connection;
    option.WriteToConnection(connection);
    // The connection holds the time-outs as unsigned values.
    EXPECT_EQ(connection.ConnectTimeout, 5u);
    EXPECT_EQ(connection.ReadTimeout, 7u);
    EXPECT_EQ(connection.WriteTimeout, 9u);
    EXPECT_NE(option.GetParamsText().find(" mysql_read_timeout=\"7\""), std::string::npos);

    // A session section keeps the time-outs and the raise flag across a save and a load.
    const std::string file = MakeTempFolder("mysql-timeouts") + "/s.uld";
    option.SaveToIni(file, "SourceDB");
    TMysqlDBLogonOption readBack;
    readBack.LoadFromIni(file, "SourceDB");
    EXPECT_EQ(readBack.ReadTimeout, 7);
    EXPECT_TRUE(readBack.RaiseMaxAllowedPacket);

    // An option given no time-outs has 15 seconds to connect and 600 to read, and the packet raise
    // is off.
    TMysqlDBLogonOption defaults;
    defaults.LoadFromParams(TStringList{"mysql_server=s"});
    EXPECT_EQ(defaults.ConnectTimeout, 15);
    EXPECT_EQ(defaults.ReadTimeout, 600);
    EXPECT_FALSE(defaults.RaiseMaxAllowedPacket);
    // A negative or non-numeric time-out must throw EConvertError, with a message that starts with
    // the parameter name and an opening quote. Reaching ADD_FAILURE means the load finished
    // normally.
    for (const char *bad : {"mysql_read_timeout=-1", "mysql_read_timeout=soon"}) {
        try {
            defaults.LoadFromParams(TStringList{bad});
            ADD_FAILURE() << bad;
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message().rfind("mysql_read_timeout: '", 0), 0u) << error.Message();
        }
    }
}

TEST(TMysqlDBLogonOption, RegistryEntryRoundTripsWithTunnel)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.SavePassword = true;
    option.UseSSH = true;
    option.SSHOption->Host = "gate";
    option.SSHOption->Port = 2222;
    option.SSHOption->UserName = "tunnel";
    option.SSHOption->SavePassword = true;
    option.SSHOption->Password = "ssh-secret";
    option.SSHOption->PrivateKeyFile = "/keys/id_ed25519";
    option.SSHOption->Passphrase = "key-secret";
    // The entry name holds @ and colons; GetEntryKey maps it to the registry key that receives the
    // values.
    option.SaveToRegistry("u1@s1:3307:shop");

    const std::string key = option.GetEntryKey("u1@s1:3307:shop");
    // Passwords go to the registry scrambled, with the flag written as -1 for true. The tunnel
    // password and passphrase are scrambled the same way, and the port is read back as text.
    EXPECT_EQ(TRegistry::ReadString(key, "Password"), ScramblePassword("secret"));
    EXPECT_EQ(TRegistry::ReadString(key, "PasswordEncrypted"), "-1");
    EXPECT_EQ(TRegistry::ReadString(key, "SSHPassword"), ScramblePassword("ssh-secret"));
    EXPECT_EQ(TRegistry::ReadString(key, "Port"), "3307");

    // A new option loads the entry, so every field, tunnel ones included, must come back with its
    // password unscrambled.
    TMysqlDBLogonOption loaded;
    loaded.LoadFromRegistry("u1@s1:3307:shop");
    EXPECT_TRUE(loaded.SavePassword);
    EXPECT_TRUE(loaded.PasswordEncrypted);
    EXPECT_EQ(loaded.Password, "secret");
    EXPECT_EQ(loaded.UseUnicode, "True");
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption->Host, "gate");
    EXPECT_EQ(loaded.SSHOption->Port, 2222);
    EXPECT_EQ(loaded.SSHOption->UserName, "tunnel");
    EXPECT_EQ(loaded.SSHOption->Password, "ssh-secret");
    EXPECT_EQ(loaded.SSHOption->PrivateKeyFile, "/keys/id_ed25519");
    EXPECT_EQ(loaded.SSHOption->Passphrase, "key-secret");
    EXPECT_EQ(TRegistry::ReadString(key, "SSHPassphrase"), ScramblePassword("key-secret"));
    EXPECT_EQ(loaded.Server, "s1");
    EXPECT_EQ(loaded.Port, "3307");
    EXPECT_EQ(loaded.Username, "u1");
    EXPECT_EQ(loaded.Database, "shop");
    TRegistry::DeleteKey(key);
}

TEST(TMysqlDBLogonOption, RegistryKeepsNoPasswordWithoutSavePassword)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.SavePassword = false;
    option.SaveToRegistry("nosave");
    const std::string key = option.GetEntryKey("nosave");
    // Without SavePassword the Password value is empty, and with UseSSH off no tunnel values are
    // written.
    EXPECT_EQ(TRegistry::ReadString(key, "Password"), "");
    EXPECT_FALSE(TRegistry::ValueExists(key, "SSHHost"));

    TMysqlDBLogonOption loaded;
    // A stale password in memory is replaced by the empty stored one, and the entry still reads as
    // encrypted.
    loaded.Password = "stale";
    loaded.LoadFromRegistry("nosave");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_TRUE(loaded.PasswordEncrypted);
    TRegistry::DeleteKey(key);
}

TEST(TMysqlDBLogonOption, MissingRegistryValuesReadAsFalseAndUnicodeAsZero)
{
    // The key is written by hand instead of via SaveToRegistry, so every value except Server is
    // absent.
    const std::string key = ListKey + "\\bare";
    TRegistry::WriteString(key, "Server", "s9");
    TMysqlDBLogonOption loaded;
    loaded.LoadFromRegistry("bare");
    EXPECT_FALSE(loaded.SavePassword);
    EXPECT_FALSE(loaded.PasswordEncrypted);
    EXPECT_FALSE(loaded.UseSSH);
    EXPECT_EQ(loaded.UseUnicode, "0");
    EXPECT_EQ(loaded.Server, "s9");
    TRegistry::DeleteKey(key);
}

TEST(TMysqlDBLogonOption, NonNumericPortCannotBeSavedToTheRegistry)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.Port = "abc";
    // Saving converts Port to a number, so abc throws EConvertError. The entry key is still
    // deleted in case the save left part of it behind.
    EXPECT_THROW(option.SaveToRegistry("badport"), EConvertError);
    TRegistry::DeleteKey(option.GetEntryKey("badport"));
}

TEST(TMysqlDBLogonOption, RecentNamesDecodeBackslashesAndSkipLastTime)
{
    // Clears the list first, so only the entries written here and by hand are listed.
    TRegistry::DeleteKey(ListKey);
    TMysqlDBLogonOption option;
    fillSample(option);
    option.SaveToRegistry("dom\\user@s1");
    option.SaveToRegistry("plain@s2");
    option.SaveToRegistry("a/b@s3");
    // LastTime is a subkey of the list and must be skipped, and the hand-written key uses the
    // older _$slash$_ marker for a backslash.
    TRegistry::WriteString(ListKey + "\\LastTime", "x", "1");
    TRegistry::WriteString(ListKey + "\\old_$slash$_name", "Server", "s4");
    TStringList names;
    // The stale item shows that GetRecentNames clears the list before filling it.
    names.Add("stale");
    option.GetRecentNames(names);
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"a/b@s3", "dom\\user@s1", "old\\name", "plain@s2"}));
    TMysqlDBLogonOption loaded;
    loaded.LoadFromRegistry("dom\\user@s1");
    EXPECT_EQ(loaded.Server, "s1");
    // A backslash is encoded as a double slash. Decoding turns both the double slash and the older
    // marker back into backslashes, while a single slash, as in a/b@s3, is kept.
    EXPECT_EQ(TLogonOption::EncodeEntryName("dom\\user"), "dom//user");
    EXPECT_EQ(TLogonOption::DecodeEntryName("a//b_$slash$_c"), "a\\b\\c");
    TRegistry::DeleteKey(ListKey);
}

TEST(TMysqlDBLogonOption, LastNamePerRole)
{
    TMysqlDBLogonOption option;
    EXPECT_EQ(option.GetLastName("Source"), "");
    // The role sits between Last and Server in the value name, so Source gives LastSourceServer.
    // An empty role has a slot of its own.
    option.SetLastName("u1@s1", "Source");
    option.SetLastName("any", "");
    EXPECT_EQ(option.GetLastName("Source"), "u1@s1");
    EXPECT_EQ(option.GetLastName(""), "any");
    EXPECT_EQ(TRegistry::ReadString(ListKey, "LastSourceServer"), "u1@s1");
    TRegistry::DeleteKey(ListKey);
}

TEST(TMysqlDBLogonOption, SessionSectionHoldsTheKeysInOrder)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.SavePassword = false;
    // The file already holds a Convert section, which the save must leave intact.
    const std::string fileName = sessionFile("[Convert]\nKind=x\n");
    option.SaveToIni(fileName, "SourceDB");
    const TMyIniFile ini(fileName);
    // Flags and the scrambled password come first, then DBType and the connection fields. The
    // password is written even with SavePassword off, and UseUnicode True is stored as 1.
    EXPECT_EQ(
        ini.ReadSectionValues("SourceDB"),
        (TStringList{"SavePassword=0", "PasswordEncrypted=1", "PasswordEncoding=utf8",
                     "Password=" + ScramblePassword("secret"), "UseUnicode=1", "UseSSH=0",
                     "DBType=Mysql", "Server=s1", "Port=3307", "Username=u1", "Database=shop"}));
    EXPECT_EQ(ini.ReadString("Convert", "Kind", ""), "x");
}

TEST(TMysqlDBLogonOption, SessionSectionWritesTheTunnelOnlyWhenUsed)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.UseSSH = true;
    option.SSHOption->Host = "gate";
    option.SSHOption->UserName = "tunnel";
    option.SSHOption->Password = "ssh-secret";
    const std::string fileName = sessionFile();
    option.SaveToIni(fileName, "SourceDB");
    const TMyIniFile ini(fileName);
    // With UseSSH on, the tunnel keys sit between DBType and Server, each secret with its own
    // encrypted flag and encoding key.
    EXPECT_EQ(ini.ReadSection("SourceDB"), (TStringList{"SavePassword",
                                                        "PasswordEncrypted",
                                                        "PasswordEncoding",
                                                        "Password",
                                                        "UseUnicode",
                                                        "UseSSH",
                                                        "DBType",
                                                        "SSHHost",
                                                        "SSHPort",
                                                        "SSHUserName",
                                                        "SSHSavePassword",
                                                        "SSHPasswordEncrypted",
                                                        "SSHPasswordEncoding",
                                                        "SSHPassword",
                                                        "SSHPrivateKeyFile",
                                                        "SSHPassphrase",
                                                        "Server",
                                                        "Port",
                                                        "Username",
                                                        "Database"}));
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPassword", ""), ScramblePassword("ssh-secret"));

    TMysqlDBLogonOption loaded;
    loaded.LoadFromIni(fileName, "SourceDB");
    EXPECT_EQ(loaded.Password, "secret");
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption->Host, "gate");
    // SSHPort was never set in this test, so 22 is read back.
    EXPECT_EQ(loaded.SSHOption->Port, 22);
    EXPECT_EQ(loaded.SSHOption->Password, "ssh-secret");
    // UseUnicode stored as 1 reads back as True.
    EXPECT_EQ(loaded.UseUnicode, "True");
}

TEST(TMysqlDBLogonOption, SessionSectionDefaultsAndClearTextPassword)
{
    // A hand-written section. The password is taken as clear text because PasswordEncrypted is
    // absent. SSHHost is ignored while UseSSH is absent, so Host keeps its earlier value.
    // UseUnicode 0 reads back as False, and the missing Port becomes 3306.
    const std::string fileName = sessionFile("[SourceDB]\nPassword=clear text\n"
                                             "SSHHost=ignored\nUseUnicode=0\n");
    TMysqlDBLogonOption loaded;
    loaded.SSHOption->Host = "kept";
    loaded.LoadFromIni(fileName, "SourceDB");
    EXPECT_FALSE(loaded.SavePassword);
    EXPECT_FALSE(loaded.PasswordEncrypted);
    EXPECT_EQ(loaded.Password, "clear text");
    EXPECT_EQ(loaded.UseUnicode, "False");
    EXPECT_FALSE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption->Host, "kept");
    EXPECT_EQ(loaded.Server, "");
    EXPECT_EQ(loaded.Port, "3306");

    // An encrypted but empty password decodes to empty rather than failing.
    const std::string emptyPassword = sessionFile("[SourceDB]\nPasswordEncrypted=1\n"
                                                  "Password=\n");
    loaded.LoadFromIni(emptyPassword, "SourceDB");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_TRUE(loaded.PasswordEncrypted);
}

TEST(TMysqlDBLogonOption, ConnectionNameFromTheConnection)
{
    TMysqlDBLogonOption option;
    TUniConnection connection;
    connection.Username = "u1";
    connection.Server = "s1";
    connection.Port = 3306;
    // The name is user@server:port:database, each part dropped with its separator when it is empty
    // or zero.
    EXPECT_EQ(option.GetConnectionName(connection), "u1@s1:3306");
    connection.Database = "shop";
    EXPECT_EQ(option.GetConnectionName(connection), "u1@s1:3306:shop");
    connection.Username.clear();
    connection.Database.clear();
    EXPECT_EQ(option.GetConnectionName(connection), "s1:3306");
    connection.Port = 0;
    EXPECT_EQ(option.GetConnectionName(connection), "s1");

    fillSample(option);
    option.UseSSH = true;
    option.SSHOption->Host = "gate";
    // With SSH on, the name comes from the option and not the connection: its user, the tunnel
    // host, its port and database, after an SSH prefix. An empty database still leaves the
    // trailing colon.
    EXPECT_EQ(option.GetConnectionName(connection), "SSH u1@gate:3307:shop");
    option.Database.clear();
    EXPECT_EQ(option.GetConnectionName(connection), "SSH u1@gate:3307:");
}

TEST(TMysqlDBLogonOption, MovesSettingsIntoAndOutOfTheConnectionAndTunnel)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.SSHOption->Host = "gate";
    option.SSHOption->Port = 2200;
    option.SSHOption->UserName = "tunnel";
    option.SSHOption->Password = "ssh-secret";
    TUniConnection connection;
    TSSHConnection tunnel;
    // AssignTo fills both the connection and the tunnel. UseUnicode travels as a specific option,
    // and with no key file the tunnel authenticates by password.
    option.AssignTo(connection, tunnel);
    EXPECT_EQ(connection.Server, "s1");
    EXPECT_EQ(connection.Port, 3307);
    EXPECT_EQ(connection.Username, "u1");
    EXPECT_EQ(connection.Password, "secret");
    EXPECT_EQ(connection.Database, "shop");
    EXPECT_EQ(connection.SpecificOptions.Values("UseUnicode"), "True");
    EXPECT_EQ(tunnel.HostName, "gate");
    EXPECT_EQ(tunnel.Port, 2200);
    EXPECT_EQ(tunnel.UserName, "tunnel");
    EXPECT_EQ(tunnel.Password, "ssh-secret");
    EXPECT_EQ(tunnel.AuthenticationKind, "Password");

    // With a key file the tunnel logs on with the key, its one secret being the passphrase.
    option.SSHOption->PrivateKeyFile = "/keys/id";
    option.SSHOption->Passphrase = "phrase";
    option.AssignTo(connection, tunnel);
    EXPECT_EQ(tunnel.AuthenticationKind, "PublicKey");
    EXPECT_EQ(tunnel.PrivateKeyFile, "/keys/id");
    EXPECT_EQ(tunnel.Password, "phrase");

    // An unparseable port gives the connection 3306 instead of throwing, unlike the registry save.
    option.Port = "not a number";
    option.WriteToConnection(connection);
    EXPECT_EQ(connection.Port, 3306);

    TMysqlDBLogonOption readBack;
    readBack.UseSSH = true;
    // Reading from the connection and tunnel turns UseSSH off here, while the key file and
    // passphrase are recovered from the tunnel.
    readBack.ReadFrom(connection, tunnel);
    EXPECT_FALSE(readBack.UseSSH);
    EXPECT_EQ(readBack.Port, "3306");
    EXPECT_EQ(readBack.Username, "u1");
    EXPECT_EQ(readBack.UseUnicode, "True");
    EXPECT_EQ(readBack.SSHOption->Host, "gate");
    EXPECT_EQ(readBack.SSHOption->PrivateKeyFile, "/keys/id");
    EXPECT_EQ(readBack.SSHOption->Passphrase, "phrase");
}

// A server-wide setting is changed only for a logon that asks for it.
TEST(TMysqlDBLogonOption, AfterConnectRaisesThePacketSizeOnlyWhenAskedAndThenReconnects)
{
    TARVELOX_REQUIRE_SERVER(server, MysqlTestServer, "MariaDB");
    TUniConnection connection;
    ConfigureTestConnection(connection, server);
    connection.Connect();
    // A user variable marks the session: it lasts only while the same session stays open, so it
    // shows whether AfterConnect reconnected.
    connection.ExecSQL("set @marker = 1");
    TMysqlDBLogonOption option;
    TDebugHelper::ClearLog();
    // With the raise off, AfterConnect keeps the session and logs nothing about
    // max_allowed_packet.
    option.AfterConnect(connection);
    EXPECT_EQ(connection.QueryValue("select @marker"), "1") << "same session, nothing done";
    EXPECT_EQ(TDebugHelper::GetLogText().find("max_allowed_packet"), std::string::npos);

    option.RaiseMaxAllowedPacket = true;
    option.AfterConnect(connection);
    EXPECT_TRUE(connection.Connected());
    // A fresh session has lost the user variable of the old one.
    EXPECT_EQ(connection.QueryValue("select @marker is null"), "1");
    // The server's global value must be at least this many bytes after the raise.
    EXPECT_GE(std::stoll(connection.QueryValue("select @@max_allowed_packet")), 524288000);

    // Already large enough: no SET, but still a new session.
    TDebugHelper::ClearLog();
    connection.ExecSQL("set @marker = 1");
    option.AfterConnect(connection);
    EXPECT_EQ(connection.QueryValue("select @marker is null"), "1");
    EXPECT_EQ(TDebugHelper::GetLogText().find("set max_allowed_packet to"), std::string::npos);
}

TEST(TMysqlDBLogonOption, SectionsAndEntriesWrittenBeforeUtf8StillLoad)
{
    // "pässwörd" as the old form stored it: one byte per character, no encoding key.
    const std::string password = "p\xC3\xA4ssw\xC3\xB6rd";
    const std::string oldForm = "7148ff4922c746eb";
    // The section uses CRLF line ends and stores both passwords and the passphrase in the old
    // form, with no encoding keys.
    const std::string fileName =
        sessionFile("[SourceDB]\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" + oldForm +
                    "\r\nUseSSH=1\r\nSSHPasswordEncrypted=1\r\nSSHPassword=" + oldForm +
                    "\r\nSSHPassphrase=" + oldForm + "\r\nServer=s1\r\n");
    TMysqlDBLogonOption fromFile;
    fromFile.LoadFromIni(fileName, "SourceDB");
    EXPECT_EQ(fromFile.Password, password);
    EXPECT_EQ(fromFile.SSHOption->Password, password);
    EXPECT_EQ(fromFile.SSHOption->Passphrase, password);

    const std::string key = ListKey + "\\old-entry";
    // The old registry form spells the flag Save Password with a blank and uses -1 for true.
    TRegistry::WriteString(key, "Save Password", "-1");
    TRegistry::WriteString(key, "PasswordEncrypted", "-1");
    TRegistry::WriteString(key, "Password", oldForm);
    TRegistry::WriteString(key, "UseSSH", "-1");
    TRegistry::WriteString(key, "SSHSavePassword", "-1");
    TRegistry::WriteString(key, "SSHPasswordEncrypted", "-1");
    TRegistry::WriteString(key, "SSHPassword", oldForm);
    TMysqlDBLogonOption fromRegistry;
    fromRegistry.LoadFromRegistry("old-entry");
    EXPECT_EQ(fromRegistry.Password, password);
    EXPECT_EQ(fromRegistry.SSHOption->Password, password);

    // Saved again, both are in the new form and read back the same.
    fromFile.SaveToIni(fileName, "SourceDB");
    const TMyIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString("SourceDB", "PasswordEncoding", ""), "utf8");
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPasswordEncoding", ""), "utf8");
    // The new stored form is 32 characters long where the old one had 16.
    EXPECT_EQ(ini.ReadString("SourceDB", "Password", ""), "9e0fdc459fc19b8611c70e837a01f1b5");
    fromRegistry.SaveToRegistry("old-entry");
    EXPECT_EQ(TRegistry::ReadString(key, "PasswordEncoding"), "utf8");
    // One option loads from both places in turn, so the registry load must yield the same
    // passwords that the file load did.
    TMysqlDBLogonOption reloaded;
    reloaded.LoadFromIni(fileName, "SourceDB");
    reloaded.LoadFromRegistry("old-entry");
    EXPECT_EQ(reloaded.Password, password);
    EXPECT_EQ(reloaded.SSHOption->Password, password);
    TRegistry::DeleteKey(key);
}

TEST(TMysqlDBLogonOption, PasswordsKeepEveryCharacterInEveryForm)
{
    // Passwords with multibyte characters, blanks at both ends and an env: reference. Each must
    // survive the session file, the registry and the parameters unchanged.
    const std::string passwords[] = {
        "caf\xC3\xA9",
        "\xE2\x82\xAC"
        "uro",
        "smile\xF0\x9F\x98\x80",
        "  both ends  ",
        " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ",
        "env:TVX_NAMED_VARIABLE",
    };
    for (const std::string &password : passwords) {
        SCOPED_TRACE(password);
        TMysqlDBLogonOption option;
        fillSample(option);
        option.SavePassword = true;
        option.Password = password;
        option.UseSSH = true;
        option.SSHOption->SavePassword = true;
        option.SSHOption->Password = password;
        option.SSHOption->Passphrase = password;

        const std::string fileName = sessionFile();
        option.SaveToIni(fileName, "SourceDB");
        option.SaveToRegistry("every-character");
        TMysqlDBLogonOption fromFile;
        fromFile.LoadFromIni(fileName, "SourceDB");
        TMysqlDBLogonOption fromRegistry;
        fromRegistry.LoadFromRegistry("every-character");
        for (const TMysqlDBLogonOption *loaded : {&fromFile, &fromRegistry}) {
            EXPECT_EQ(loaded->Password, password);
            EXPECT_EQ(loaded->SSHOption->Password, password);
            EXPECT_EQ(loaded->SSHOption->Passphrase, password);
        }

        TStringList params;
        params.Add("mysql_password=" + password);
        TMysqlDBLogonOption fromParams;
        fromParams.LoadFromParams(params);
        EXPECT_EQ(fromParams.Password, password);
        // A reference is written as it is: it holds no secret, and the run reads it.
        const bool reference = password.rfind("env:", 0) == 0;
        // Only a reference may appear as clear text in the file. Any other password is scrambled,
        // so a plain Password= line must not be found.
        EXPECT_EQ(ReadFile(fileName).find("Password=" + password + "\r\n") != std::string::npos,
                  reference);
    }
    // Every pass saved under the same entry name, so one delete at the end clears it.
    TRegistry::DeleteKey(TMysqlDBLogonOption().GetEntryKey("every-character"));
}

TEST(TMysqlDBLogonOption, ReferencesAreResolvedOnlyWhenTheConnectionIsMade)
{
    TMysqlDBLogonOption option;
    fillSample(option);
    option.Password = "env:TVX_MYSQL_REFERENCE";
    ::unsetenv("TVX_MYSQL_REFERENCE");
    TUniConnection connection;
    // The reference is looked up only when written to a connection. An unset variable throws a
    // message naming it, and a set one is copied with its blanks.
    EXPECT_THROW_MESSAGE(option.WriteToConnection(connection),
                         "environment variable TVX_MYSQL_REFERENCE is not set");
    ::setenv("TVX_MYSQL_REFERENCE", " from the environment ", 1);
    option.WriteToConnection(connection);
    EXPECT_EQ(connection.Password, " from the environment ");
    EXPECT_EQ(option.Password, "env:TVX_MYSQL_REFERENCE") << "the option keeps the reference";

    option.UseSSH = true;
    option.SSHOption->Password = "env:TVX_MYSQL_REFERENCE";
    TSSHConnection tunnel;
    // AssignTo resolves a tunnel password given as a reference in the same way.
    option.AssignTo(connection, tunnel);
    EXPECT_EQ(tunnel.Password, " from the environment ");
    ::unsetenv("TVX_MYSQL_REFERENCE");
}
