#include "ServerCommand.h"
#include "TestServers.h"

#include <string>

namespace {

// Logs on with the given mechanism, inserts a document into a collection of its own, reads it
// back and drops the collection; prints "found <value>", or "refused <code>" when the logon
// is turned down.
const char *const insertAndFindScript = R"(
import sys, pymongo, pymongo.errors
host, port, user, password, authDatabase, database, mechanism = sys.argv[1:8]
client = pymongo.MongoClient(host, int(port), username=user, password=password,
                             authSource=authDatabase, authMechanism=mechanism,
                             serverSelectionTimeoutMS=5000)
collection = client[database]["smoke_" + mechanism.replace("-", "_").lower()]
try:
    collection.insert_one({"_id": mechanism, "value": 42})
except pymongo.errors.OperationFailure as error:
    print("refused", error.code)
    sys.exit(0)
document = collection.find_one({"_id": mechanism})
collection.drop()
print("found", document["value"])
)";

TCommandResult insertAndFind(const TTestServer &server, const std::string &password,
                             const std::string &mechanism)
{
    std::string commandLine =
        ShellQuote(TestPython()) + " -I -c " + ShellQuote(insertAndFindScript);
    for (const std::string &argument : {server.Host, std::to_string(server.Port), server.User,
                                        password, server.AuthDatabase, server.Database, mechanism})
        commandLine += " " + ShellQuote(argument);
    return RunCommand(commandLine);
}

} // namespace

TEST(TFerretdbServer, InsertsAndFindsAfterScramLogon)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    for (const char *mechanism : {"SCRAM-SHA-1", "SCRAM-SHA-256"}) {
        SCOPED_TRACE(mechanism);
        const TCommandResult result = insertAndFind(server, server.Password, mechanism);
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output, "found 42\n");
    }
}

// Proves the server really checks credentials, so logon tests against it mean something.
TEST(TFerretdbServer, RefusesAWrongPassword)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const TCommandResult result =
        insertAndFind(server, server.Password + "-wrong", "SCRAM-SHA-256");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "refused 18\n"); // 18: AuthenticationFailed
}
