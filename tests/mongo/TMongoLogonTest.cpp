/*
 * Tests of the Mongo logon settings and the logon itself. The first tests need no server: they
 * cover defaults from an empty ini section, saving and reloading a section, the parameter text and
 * its parsing, how passwords and environment references are handled, and validation. The last two
 * tests log on to a server supplied by MongoTestServer. One lists the catalogue after storing a
 * section and logging on from it; the other checks the error raised for a wrong password.
 */
#include "TestServers.h"
#include "TestSupport.h"
#include "UBsonJson.h"
#include "UExceptions.h"
#include "UMongoObjectFactory.h"
#include "UMongoWire.h"

#include <gtest/gtest.h>

namespace {

// Wraps literal lines in a TStringList so each LoadFromParams call stays a single expression.
TStringList params(std::initializer_list<std::string> lines)
{
    return TStringList(lines);
}

// Copies each connection field of the test server into the option, so a saved section points at
// the server the test really uses.
void logonValues(TMongoLogonOption &option, const TTestServer &server)
{
    option.Host = server.Host;
    option.Port = server.Port;
    option.Database = server.Database;
    option.Username = server.User;
    option.Password = server.Password;
    option.AuthDatabase = server.AuthDatabase;
}

} // namespace

TEST(TMongoLogonOption, EmptyTargetSectionGivesTheDefaults)
{
    const std::string file = MakeTempFolder("mongo-logon") + "/s.uld";
    // The TargetDB section exists but is empty, and the keys of the preceding section must not
    // leak into it.
    WriteFile(file, "[Convert]\nA=1\n[TargetDB]\n");
    TMongoLogonOption option;
    option.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(option.Host, "localhost");
    EXPECT_EQ(option.Port, 27017);
    EXPECT_EQ(option.Database, "test");
    EXPECT_EQ(option.Username, "");
    EXPECT_EQ(option.AuthDatabase, "");
    EXPECT_FALSE(option.UseTLS);
}

TEST(TMongoLogonOption, SectionRoundTripScramblesThePasswordAndKeepsExtrasOptional)
{
    const std::string file = MakeTempFolder("mongo-logon") + "/s.uld";
    TMongoLogonOption option;
    option.Host = "db.example";
    option.Port = 27018;
    option.Database = "sales";
    option.Username = "u";
    option.Password = "secret";
    option.SaveToIni(file, "TargetDB");
    const std::string text = ReadFile(file);
    // The password must not appear as plain text in the file, yet the reload below gets "secret"
    // back, so it is stored in a recoverable scrambled form.
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("DBType=Mongo\r\nHost=db.example\r\nPort=27018\r\nDatabase=sales\r\n"
                        "Username=u\r\n"),
              std::string::npos)
        << text;
    // A connection without TLS and without an auth database writes no TLS key at all.
    EXPECT_EQ(text.find("TLS"), std::string::npos) << "no extra keys for a plain connection";

    // Saving once with TLS on and then again with it off checks that the second save rewrites the
    // key instead of leaving the earlier true value. AuthDatabase stays set, so it must survive
    // both saves.
    option.UseTLS = true;
    option.AuthDatabase = "admin";
    option.SaveToIni(file, "TargetDB");
    option.UseTLS = false;
    option.SaveToIni(file, "TargetDB");
    TMongoLogonOption back;
    back.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(back.Password, "secret");
    EXPECT_EQ(back.Host, "db.example");
    EXPECT_EQ(back.AuthDatabase, "admin");
    EXPECT_FALSE(back.UseTLS) << "clearing a setting is saved too";
}

TEST(TMongoLogonOption, ParametersTheProgramWritesAreReadBack)
{
    TMongoLogonOption option;
    option.Host = "h";
    option.Port = 27019;
    option.Database = "d";
    option.Username = "u";
    option.Password = "p w";
    // Every value is quoted and preceded by a space, in the order username, password, host,
    // database, port.
    EXPECT_EQ(option.GetParamsText(), " mongo_username=\"u\" mongo_password=\"p w\" "
                                      "mongo_host=\"h\" mongo_database=\"d\" mongo_port=\"27019\"");

    TMongoLogonOption back;
    back.LoadFromParams(params({"mongo_username=u", "mongo_password=p w", "mongo_host=h",
                                "mongo_database=d", "mongo_port=27019"}));
    EXPECT_EQ(back.Host, "h");
    EXPECT_EQ(back.Port, 27019);
    EXPECT_EQ(back.Password, "p w");

    // Both plain and prefixed names are given here. The port is absent, and although the previous
    // load set 27019, the result is 27017.
    back.LoadFromParams(params({"Host= plain ", "mongo_host=prefixed", "Database=x"}));
    EXPECT_EQ(back.Host, "prefixed") << "the prefixed name wins";
    EXPECT_EQ(back.Port, 27017) << "a missing port is the default one";
    EXPECT_EQ(back.Database, "x");
    // A port that is not wholly digits, such as "27x", raises EConvertError rather than being cut
    // short.
    EXPECT_THROW(back.LoadFromParams(params({"Host=h", "Port=27x"})), EConvertError);
}

TEST(TMongoLogonOption, PasswordsKeepTheirBlanksAndReferencesResolveAtTheConnection)
{
    struct Case
    {
        TStringList lines;
        std::string password;
    };
    // The cases show that leading and trailing blanks survive, non-ASCII bytes pass unchanged, a
    // prefixed name overrides the plain one and keeps its leading blank, and an env: reference
    // stays literal text at load time.
    const Case cases[] = {
        {{"mongo_password=  both ends  "}, "  both ends  "},
        {{"Password= plain \xF0\x9F\x98\x80"}, " plain \xF0\x9F\x98\x80"},
        {{"Password=plain", "mongo_password= prefixed"}, " prefixed"},
        {{"mongo_password=env:TVX_MONGO_REFERENCE"}, "env:TVX_MONGO_REFERENCE"},
    };
    for (const Case &item : cases) {
        TMongoLogonOption option;
        option.LoadFromParams(item.lines);
        EXPECT_EQ(option.Password, item.password) << item.lines.Text();
    }

    TMongoLogonOption option;
    option.Password = "env:TVX_MONGO_REFERENCE";
    TMongoConnection connection;
    ::unsetenv("TVX_MONGO_REFERENCE");
    // The reference is resolved only when assigned to a connection, and an unset variable fails
    // with a message naming it.
    EXPECT_THROW_MESSAGE(option.AssignTo(connection),
                         "environment variable TVX_MONGO_REFERENCE is not set");
    ::setenv("TVX_MONGO_REFERENCE", "\xE2\x82\xAC ", 1);
    option.AssignTo(connection);
    EXPECT_EQ(connection.Password, "\xE2\x82\xAC ");
    ::unsetenv("TVX_MONGO_REFERENCE");
}

TEST(TMongoLogonOption, ValidationNeedsAHostAndNamesTheConnection)
{
    TMongoLogonOption option;
    // A freshly constructed option has no host, unlike one loaded from an empty section, which
    // gets localhost.
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please enter Host (hostname or ip).");
    option.Host = "h";
    EXPECT_TRUE(option.Validate());

    TMongoConnection connection;
    connection.Username = "u";
    connection.Host = "h";
    connection.Database = "d";
    // The name has the form user@host:port:database, and with no username it begins with the bare
    // @.
    EXPECT_EQ(option.GetConnectionName(connection), "u@h:27017:d");
    connection.Username.clear();
    EXPECT_EQ(option.GetConnectionName(connection), "@h:27017:d");
}

TEST(TMongoLogon, LogsOnFromASessionSectionAndListsTheCatalogue)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    TMongoObjectFactory factory;
    const std::string file = MakeTempFolder("mongo-logon") + "/s.uld";
    TMongoLogonOption stored;
    logonValues(stored, server);
    stored.SaveToIni(file, "TargetDB");

    TMongoLogon &logon = factory.GetLogon();
    ASSERT_TRUE(logon.LogonFromIni(file, "TargetDB"));
    TMongoConnection &connection = factory.GetConnection();
    EXPECT_NE(connection.GetServerInfo().find("\"version\""), std::string::npos);

    const std::string collection = "logon_fields";
    // Both collections are dropped first so that each run starts from the same state. Dropping one
    // that does not exist raises EMongoCommandError, which is ignored here.
    for (const std::string &name : {collection, std::string("logon_empty")}) {
        try {
            connection.RunCommand("{ \"drop\": \"" + name + "\" }");
        } catch (const EMongoCommandError &) {
            // Not there yet: a fresh server.
        }
    }
    connection.RunCommand("{ \"create\": \"logon_empty\" }");
    // The keys are inserted as b, a, _id, but the expected field list below is in sorted order.
    connection.Wire()->Insert(collection, JsonToBson("{\"b\": 1, \"a\": 2, \"_id\": 7}"));

    TMongoDictionary &dictionary = factory.GetDictionary();
    EXPECT_EQ(dictionary.GetFieldNames(collection).Lines(),
              (std::vector<std::string>{"_id", "a", "b"}));
    // A collection that was created but holds no documents yields no field names.
    EXPECT_TRUE(dictionary.GetFieldNames("logon_empty").IsEmpty());
    const TStringList collections = dictionary.GetCollectionNames();
    EXPECT_GE(collections.IndexOf(collection), 0);
    EXPECT_GE(collections.IndexOf("logon_empty"), 0);
    EXPECT_EQ(dictionary.GetDatabaseName(), server.Database);
    logon.Disconnect();
    EXPECT_FALSE(logon.IsConnected());
}

TEST(TMongoLogon, WrongPasswordFailsWithTheAuthenticationMessage)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    TMongoLogon logon;
    // Unprefixed parameter names are used here, which LoadFromParams accepts just like the
    // prefixed ones.
    const std::vector<std::string> lines = {
        "Host=" + server.Host, "Port=" + std::to_string(server.Port),
        "Database=" + server.Database, "Username=" + server.User, "Password=wrong",
        "AuthDatabase=" + server.AuthDatabase};
    TStringList list;
    for (const std::string &line : lines)
        list.Add(line);
    try {
        logon.LogonFromParams(list);
        FAIL() << "logged on with a wrong password";
    } catch (const Exception &error) {
        // The wire's authentication error is wrapped in a message that names the database.
        EXPECT_EQ(error.Message(), "Can not via cmd login database " + server.Database +
                                       ". MongoWire: failed to authenticate as \"" +
                                       server.User + "\"");
    }
    EXPECT_EQ(logon.Connection().Wire(), nullptr) << "a failed logon leaves no wire";
    EXPECT_FALSE(logon.IsConnected());
}
