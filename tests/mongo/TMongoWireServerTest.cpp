// The wire client against the real test server (FerretDB): handshake, OP_MSG commands, cursors
// over several batches, logons and the errors a server gives.

#include "UMongoAuth.h"
#include "UMongoAuthCR.h"
#include "UMongoAuthScram.h"
#include "UMongoWire.h"
#include "ULog.h"

#include "TestServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Logons use AuthDatabase when the configuration sets one; otherwise they fall back to the working
// database.
std::string authDatabaseOf(const TTestServer &server)
{
    return server.AuthDatabase.empty() ? server.Database : server.AuthDatabase;
}

// Returns an open wire on the test server, logged on unless logOn is false. Tests of logon errors
// pass false to start unauthenticated.
std::unique_ptr<TMongoWire> openWire(const TTestServer &server, bool logOn = true)
{
    auto wire = std::make_unique<TMongoWire>(server.Database);
    wire->Open(server.Host, server.Port);
    if (logOn)
        Authenticate(*wire, server.User, server.Password, authDatabaseOf(server));
    return wire;
}

// A collection of this test alone, empty at the start.
std::string freshCollection(TMongoWire &wire, const std::string &name)
{
    // The process id suffix keeps concurrent test runs apart. For example, "wire_get" becomes
    // "wire_get_" followed by the pid.
    const std::string collection = name + "_" + std::to_string(::getpid());
    try {
        // Dropping a missing collection fails with a command error, which is swallowed here. Any
        // other exception type still propagates.
        wire.Command(BuildBSONDocument({"drop", collection}));
    } catch (const EMongoCommandError &) {
        // Not there yet.
    }
    return collection;
}

// Turns a command into one comparable string: the error message, or "(succeeded)" when no
// EMongoCommandError is thrown.
std::string commandError(TMongoWire &wire, const PBSONDocument &command)
{
    try {
        wire.Command(command);
    } catch (const EMongoCommandError &error) {
        return error.Message();
    }
    return "(succeeded)";
}

} // namespace

TEST(TMongoWireServer, HandshakeTellsTheServersLimitsAndCommandsGoAsOpMsg)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    TMongoWire wire(server.Database);
    TMongoWireOptions options;
    // Naming the user as "authdb.user" makes the handshake also ask for that user's logon
    // mechanisms, which fills HasSaslSupportedMechs and SaslSupportedMechs.
    options.SaslSupportedMechsUser = authDatabaseOf(server) + "." + server.User;
    wire.Open(server.Host, server.Port, options);
    const TMongoServerInfo &info = wire.ServerInfo();
    EXPECT_TRUE(info.Answered);
    EXPECT_GE(info.MaxWireVersion, OpMsgWireVersion);
    EXPECT_TRUE(wire.UsesOpMsg());
    // 16777216 is 16 MiB; the message limit must exceed it so that one full-size document fits in
    // a message.
    EXPECT_EQ(info.MaxBsonObjectSize, 16777216);
    EXPECT_GT(info.MaxMessageSizeBytes, info.MaxBsonObjectSize);
    EXPECT_GT(info.MaxWriteBatchSize, 0);
    EXPECT_TRUE(info.HasSaslSupportedMechs);
    EXPECT_NE(std::find(info.SaslSupportedMechs.begin(), info.SaslSupportedMechs.end(),
                        "SCRAM-SHA-256"),
              info.SaslSupportedMechs.end());
    EXPECT_TRUE(wire.Ping());
}

TEST(TMongoWireServer, CommandsNeedALogonAndEachScramMechanismGivesOne)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const PBSONDocument listing = BuildBSONDocument({"listCollections", 1});
    {
        const auto wire = openWire(server, false);
        // Without a logon the server refuses the command. Only the prefix is checked because the
        // server's own text follows it.
        EXPECT_EQ(commandError(*wire, listing).rfind("Command \"listCollections\" failed: ", 0),
                  0u);
    }
    // Both SCRAM entry points share one signature, so one loop can run each mechanism through the
    // same steps.
    struct TCase
    {
        const char *Name;
        void (*Run)(TMongoWire &, const std::string &, const std::string &, TScramKeys *);
    };
    const TCase mechanisms[] = {{"SCRAM-SHA-1", &AuthenticateScramSha1},
                                {"SCRAM-SHA-256", &AuthenticateScramSha256}};
    for (const TCase &mechanism : mechanisms) {
        // The second logon takes the key the first derived.
        TScramKeys keys;
        for (int logon = 1; logon <= 2; ++logon) {
            const auto wire = openWire(server, false);
            // These mechanism functions take no database argument, so the wire's database is
            // switched to the auth database for the logon and back for the command.
            wire->SetDatabaseName(authDatabaseOf(server));
            mechanism.Run(*wire, server.User, server.Password, &keys);
            wire->SetDatabaseName(server.Database);
            EXPECT_EQ(commandError(*wire, listing), "(succeeded)") << mechanism.Name << logon;
            EXPECT_FALSE(keys.SaltedPassword.empty());
        }
    }
}

TEST(TMongoWireServer, WrongPasswordFailsWithTheUserName)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server, false);
    // Round 0 fails through Authenticate with a password that has an extra character. Round 1
    // calls SCRAM-SHA-1 directly with "wrong". Both must give the same text.
    for (int round = 0; round < 2; ++round) {
        try {
            if (round == 0)
                Authenticate(*wire, server.User, server.Password + "x", authDatabaseOf(server));
            else
                AuthenticateScramSha1(*wire, server.User, "wrong");
            ADD_FAILURE() << "logged on with a wrong password";
        } catch (const EMongoAuthenticationFailed &error) {
            EXPECT_EQ(error.Message(),
                      "MongoWire: failed to authenticate as \"" + server.User + "\"");
        }
    }
    // The failed logons left the working database unchanged.
    EXPECT_EQ(wire->DatabaseName(), server.Database);
    // A failed attempt leaves the wire open for the next one.
    Authenticate(*wire, server.User, server.Password, authDatabaseOf(server));
    EXPECT_EQ(commandError(*wire, BuildBSONDocument({"listCollections", 1})), "(succeeded)");
}

TEST(TMongoWireServer, MongodbCrFailsOnAServerWithoutGetnonce)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server, false);
    // The server offers no getnonce, so the MONGODB-CR logon ends as an authentication failure,
    // not as a command error.
    EXPECT_THROW(AuthenticateCR(*wire, server.User, server.Password), EMongoAuthenticationFailed);
}

TEST(TMongoWireServer, InsertAndGetOneDocument)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server);
    const std::string collection = freshCollection(*wire, "wire_get");
    // The "[" and "]" markers open and close an embedded document, so "sub" becomes {"x": 2.5}.
    // The text is UTF-8 and must come back byte for byte.
    wire->Insert(collection, BuildBSONDocument({"k", 1, "text", "\xC3\xA9t\xC3\xA9", "sub", "[",
                                                "x", 2.5, "]"}));
    wire->Insert(collection, BuildBSONDocument({"k", 2}));
    const PBSONDocument found = wire->Get(collection, BuildBSONDocument({"k", 1}));
    EXPECT_EQ(found->GetElement("text").StringValue(), "\xC3\xA9t\xC3\xA9");
    EXPECT_DOUBLE_EQ(found->GetElement("sub").DocumentValue()->GetElement("x").FloatValue(), 2.5);
    // The server adds an _id, and the wire reads an ObjectId back as text of the form
    // ObjectID("...").
    EXPECT_EQ(found->GetElement("_id").StringValue().rfind("ObjectID(\"", 0), 0u);
    const PBSONDocument onlyK =
        wire->Get(collection, BuildBSONDocument({"k", 2}), BuildBSONDocument({"_id", 0, "k", 1}));
    EXPECT_EQ(onlyK->Keys(), std::vector<std::string>{"k"});
    try {
        wire->Get(collection, BuildBSONDocument({"k", 99}));
        ADD_FAILURE() << "found a document that is not there";
    } catch (const EMongoQueryError &error) {
        EXPECT_EQ(error.Message(), "MongoWire.Get: no documents returned");
    }
}

TEST(TMongoWireServer, FailedCommandsAndRejectedDocumentsRaiseCommandErrors)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server);
    EXPECT_EQ(commandError(*wire, BuildBSONDocument({"noSuchCommand", 1})).rfind(
                  "Command \"noSuchCommand\" failed: ", 0),
              0u);
    // The server's code comes with its message, in the text and apart.
    try {
        // renameCollection takes full names and runs against admin; AdminCommand does this without
        // changing the wire's own database.
        wire->AdminCommand(BuildBSONDocument({"renameCollection", server.Database + ".absent",
                                              "to", server.Database + ".other"}));
        ADD_FAILURE() << "renamed what does not exist";
    } catch (const EMongoCommandError &error) {
        // NamespaceNotFoundCode is 26, which is why the message ends with " (code 26)".
        EXPECT_EQ(error.Code, NamespaceNotFoundCode);
        EXPECT_FALSE(error.ServerMessage.empty());
        EXPECT_EQ(error.Message(), "Command \"renameCollection\" failed: " + error.ServerMessage +
                                       " (code 26)");
    }
    EXPECT_EQ(wire->DatabaseName(), server.Database) << "the admin command changed nothing";
    const std::string collection = freshCollection(*wire, "wire_duplicate");
    wire->Insert(collection, BuildBSONDocument({"_id", 7}));
    try {
        // The server accepts the insert command but reports the duplicate as a write error. Insert
        // must turn that into a command error.
        wire->Insert(collection, BuildBSONDocument({"_id", 7}));
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const EMongoCommandError &error) {
        EXPECT_EQ(error.Message().rfind("Command \"insert\" failed: E11000 duplicate key", 0), 0u)
            << error.Message();
    }
    // The raw reply of the same insert still says "ok": 1.
    auto documents = TVariantArray::Create(varUnknown, 1);
    documents->Items()[0].SetDocument(BuildBSONDocument({"_id", 7}));
    const PBSONDocument insert = BuildBSONDocument({"insert", collection});
    insert->SetElement("documents", TVariant::FromArray(documents));
    const PBSONDocument reply = wire->Command(insert);
    EXPECT_TRUE(reply->GetElement("ok").NumberEquals(1));
    EXPECT_TRUE(reply->GetElement("writeErrors").IsArray());
}

TEST(TMongoWireServer, CursorReadsSeveralBatchesAndKillsWhatItLeaves)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server);
    const std::string collection = freshCollection(*wire, "wire_cursor");
    for (int i = 0; i < 25; ++i)
        wire->Insert(collection, BuildBSONDocument({"n", i, "sub", "[", "i", i, "]"}));

    const PBSONDocument document = NewBSONDocument();
    {
        TMongoWireQuery query(*wire);
        // With 25 documents and batches of 10, the cursor delivers 10, 10 and 5, so Next has to
        // fetch twice more.
        query.NumberToReturn = 10;
        // The $query/$orderby wrapper gives an empty filter sorted by n ascending, so the
        // documents arrive as 0 to 24 and can be checked against count.
        query.Query(collection, BuildBSONDocument({"$query", "[", "]", "$orderby", "[", "n", 1,
                                                   "]"}),
                    0);
        // A non-zero cursor id means documents remain beyond the first batch.
        EXPECT_NE(query.CursorID(), 0);
        int count = 0;
        PBSONDocument firstSub;
        while (query.Next(document)) {
            EXPECT_EQ(document->GetElement("n").IntegerValue(), count);
            // Reloading in place keeps the embedded document object.
            const PBSONDocument sub = document->GetElement("sub").DocumentValue();
            if (!firstSub)
                firstSub = sub;
            // Next reloads the same document in place, so the embedded document object from the
            // first row must be the one seen in every later row.
            EXPECT_EQ(sub, firstSub);
            ++count;
        }
        EXPECT_EQ(count, 25);
        // After the last batch the server gives cursor 0, and Next keeps returning false.
        EXPECT_EQ(query.CursorID(), 0);
        EXPECT_FALSE(query.Next(document));
    }

    int64_t abandoned = 0;
    {
        TMongoWireQuery query(*wire);
        query.NumberToReturn = 5;
        // The projection {"n": 1} leaves out sub, so reading it gives a null value.
        query.Query(collection, nullptr, 0, BuildBSONDocument({"n", 1}));
        ASSERT_TRUE(query.Next(document));
        EXPECT_TRUE(document->GetElement("sub").IsNull());
        // The id is noted before the scope ends, because the query's destructor kills the cursor
        // it leaves open.
        abandoned = query.CursorID();
        EXPECT_NE(abandoned, 0);
    }
    // The cursor is gone on the server and the wire goes on.
    const PBSONDocument getMore = NewBSONDocument();
    // A getMore on the killed cursor, sent by hand, must fail on the server. The later ping shows
    // the wire is unaffected.
    getMore->SetElement("getMore", TVariant::FromInt64(abandoned));
    getMore->SetElement("collection", TVariant::FromString(collection));
    EXPECT_EQ(commandError(*wire, getMore).rfind("Command \"getMore\" failed: ", 0), 0u);
    EXPECT_TRUE(wire->Ping());
}

TEST(TMongoWireServer, QueryErrorsComeFromTheServersMessage)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server);
    const std::string collection = freshCollection(*wire, "wire_badquery");
    wire->Insert(collection, BuildBSONDocument({"n", 1}));
    TMongoWireQuery query(*wire);
    try {
        // The filter is {"n": {"$noSuchOperator": 1}}. The server rejects it when the query runs,
        // not when the document is built.
        query.Query(collection, BuildBSONDocument({"n", "[", "$noSuchOperator", 1, "]"}), 0);
        ADD_FAILURE() << "bad query accepted";
    } catch (const EMongoQueryError &error) {
        // The message is "MongoWire.Query: " followed by the server's own non-empty text.
        EXPECT_EQ(error.Message().rfind("MongoWire.Query: ", 0), 0u);
        EXPECT_GT(error.Message().size(), std::strlen("MongoWire.Query: "));
    }
    EXPECT_TRUE(wire->Ping());
}

TEST(TMongoWireServer, PingOnADeadConnectionIsFalseAndKeepsTheDatabase)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server, false);
    EXPECT_TRUE(wire->Ping());
    wire->Close();
    // Ping reports a closed wire as false instead of throwing, and Close keeps the database name.
    EXPECT_FALSE(wire->Ping());
    EXPECT_EQ(wire->DatabaseName(), server.Database);
    try {
        wire->Command(BuildBSONDocument({"ping", 1}));
        ADD_FAILURE() << "command on a closed wire";
    } catch (const EMongoNotConnected &error) {
        // A command on a closed wire throws EMongoNotConnected before anything is sent.
        EXPECT_EQ(error.Message(), "MongoWire: not connected");
    }
}

TEST(TMongoWireServer, HostNamesAreLookedUpAndCommandsAreTraced)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    TMemoryLogAppender appender;
    TLog::GetLogger("Global").AddAppender(&appender);
    TMongoWire wire(server.Database);
    wire.Open("localhost", server.Port);
    const bool alive = wire.Ping();
    // The appender is removed before it goes out of scope, so the global logger never keeps a
    // pointer to a destroyed local.
    TLog::GetLogger("Global").RemoveAppender(&appender);
    EXPECT_TRUE(alive);
    // Open must resolve "localhost" and log the name it was given with the port.
    EXPECT_NE(appender.GetText().find("TMongoWire.Open: localhost:"), std::string::npos);
    // A ping is traced as a Get on admin.$cmd with the command name.
    EXPECT_NE(appender.GetText().find("TMongoWire.Get: admin.$cmd ping"), std::string::npos);
}

TEST(TMongoWire, OpenToAClosedPortFailsWithTheSystemsText)
{
    // A port that was free a moment ago: bind, note it, close.
    TMongoWire wire("test");
    const int port = FreeLoopbackPort();
    try {
        wire.Open("127.0.0.1", port);
        ADD_FAILURE() << "connected to a closed port";
    } catch (const ETcpSocketError &error) {
        // Nothing listens on the port, so Open fails with the system's refused-connection text
        // unchanged.
        EXPECT_EQ(error.Message(), std::strerror(ECONNREFUSED));
    }
    // A failed Open leaves the wire unconnected, so Ping returns false.
    EXPECT_FALSE(wire.Ping());
}

TEST(TMongoWireServer, AnIndependentClientReadsWhatTheWireWrote)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    const auto wire = openWire(server);
    const std::string collection = freshCollection(*wire, "wire_pymongo");
    // One field of each listed BSON type, written by the wire. An independent client then reports
    // which type the server stored and what value it holds.
    const PBSONDocument document = BuildBSONDocument({
        "_id", "ObjectID(\"5f0a1b2c3d4e5f6071829304\")",
        "uuid", "{00112233-4455-6677-8899-AABBCCDDEEFF}",
        "int", 7,
        "long", TVariant::FromInt64(5000000000LL),
        "double", 2.5,
        "when", TVariant::FromDate(EncodeDateTime({2020, 1, 2, 3, 4, 5, 6})),
        "flag", true,
        "text", "\xC3\xA9t\xC3\xA9",
        "regex", std::string(RegexMarker) + "/a/b/i",
        "bytes", TVariant::FromBytes(std::string("\x01\xFF", 2)),
    });
    // (JavaScript code is left out: FerretDB does not store it.)
    wire->Insert(collection, document);
    // The script logs on with the same credentials. For each field it asks the server, through
    // $type counts, which aliases match, then prints the key, the matching aliases and the value;
    // a regex prints as pattern and flags, bytes as a list.
    const std::string script =
        "import sys, pymongo, bson\n"
        "from bson.codec_options import CodecOptions\n"
        "c = pymongo.MongoClient(sys.argv[1], int(sys.argv[2]), username=sys.argv[3],\n"
        "    password=sys.argv[4], authSource=sys.argv[5])\n"
        "# The server names each field's BSON type, whatever this pymongo decodes it to.\n"
        "coll = c[sys.argv[6]].get_collection(sys.argv[7],\n"
        "    codec_options=CodecOptions(uuid_representation=bson.binary.STANDARD))\n"
        "aliases = ['objectId', 'binData', 'int', 'long', 'double', 'date', 'bool',\n"
        "    'string', 'regex']\n"
        "d = coll.find_one()\n"
        "for k, v in d.items():\n"
        "    kind = [a for a in aliases if coll.count_documents({k: {'$type': a}})]\n"
        "    if k == 'regex':\n"
        "        v = (v.pattern, int(v.flags))\n"
        "    elif k == 'bytes':\n"
        "        v = list(v)\n"
        "    print(k, ','.join(kind), v)\n";
    const std::string folder = MakeTempFolder("pymongo-check");
    WriteFile(folder + "/read.py", script);
    // The script path, user and password are quoted for the shell. Output and errors go to one
    // file, so a failure shows the script's messages.
    const std::string command = TestPython() + " '" + folder + "/read.py' " + server.Host + " "
                                + std::to_string(server.Port) + " '" + server.User + "' '"
                                + server.Password + "' " + authDatabaseOf(server) + " "
                                + server.Database + " " + collection + " > '" + folder
                                + "/out.txt' 2>&1";
    // std::system returns 0 only when the shell command, and thus the script, exits with 0.
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder + "/out.txt");
    // "/a/b/i" is stored as pattern "a/b" with flag i, which Python's re module reports as 2. The
    // 6 milliseconds show as .006000.
    EXPECT_EQ(ReadFile(folder + "/out.txt"),
              "_id objectId 5f0a1b2c3d4e5f6071829304\n"
              // The GUID text is kept in the platform GUID byte layout.
              "uuid binData 33221100-5544-7766-8899-aabbccddeeff\n"
              "int int 7\n"
              "long long 5000000000\n"
              "double double 2.5\n"
              "when date 2020-01-02 03:04:05.006000\n"
              "flag bool True\n"
              "text string \xC3\xA9t\xC3\xA9\n"
              "regex regex ('a/b', 2)\n"
              "bytes binData [1, 255]\n");
}
