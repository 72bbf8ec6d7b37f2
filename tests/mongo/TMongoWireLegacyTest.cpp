// The legacy protocol (OP_QUERY commands, OP_REPLY, OP_GET_MORE, OP_KILL_CURSORS) and the
// MONGODB-CR logon against a scripted peer, and the exact bytes of requests.

#include "MockMongoServer.h"
#include "TestServers.h"

#include "UMongoAuth.h"
#include "UMongoAuthCR.h"
#include "UMongoWire.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// Gives the peer's last output line, or "(no output)" when it wrote nothing, so a failing check
// still prints a readable value; every test here expects that last line to be "PASS".
std::string lastLine(const std::vector<std::string> &lines)
{
    return lines.empty() ? std::string("(no output)") : lines.back();
}

// Builds a raw byte string from ints, casting each to char so values such as 0xD4 or 0xFF fit in
// one byte; the framing tests use it to spell out the exact request they expect.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// The peer reports each request it received as one hex line; this turns such a line back into raw
// bytes so it can be compared with bytesOf.
std::string fromHex(const std::string &hex)
{
    return QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

// Runs the action and returns the Message() of a TError it throws, or "(no error)" if it returns
// normally; an exception of any other type is not caught and fails the test.
template <typename TError, typename TAction>
std::string errorOf(TAction action)
{
    try {
        action();
    } catch (const TError &error) {
        return error.Message();
    }
    return "(no error)";
}

} // namespace

TEST(TMongoWireLegacy, GetAndCommandOverOpQuery)
{
    TMockMongoServer server("get");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    // The scripted handshake does not offer OP_MSG, so Get and Command below travel as OP_QUERY
    // and their answers come back as OP_REPLY.
    EXPECT_FALSE(wire.UsesOpMsg());
    const PBSONDocument found =
        wire.Get("coll", BuildBSONDocument({"k", 1}), BuildBSONDocument({"v", 1}));
    EXPECT_EQ(found->GetElement("v").StringValue(), "x");
    // The three failing lookups are answered in script order: first with an error text, then with
    // no document, then as an unknown cursor. Each becomes an EMongoQueryError whose text starts
    // with "MongoWire.Get: ".
    EXPECT_EQ(errorOf<EMongoQueryError>([&] { wire.Get("coll", BuildBSONDocument({"k", 2})); }),
              "MongoWire.Get: boom");
    EXPECT_EQ(errorOf<EMongoQueryError>([&] { wire.Get("coll", BuildBSONDocument({"k", 3})); }),
              "MongoWire.Get: no documents returned");
    EXPECT_EQ(errorOf<EMongoQueryError>([&] { wire.Get("coll", BuildBSONDocument({"k", 4})); }),
              "MongoWire.Get: cursor not found");
    // Two failing drops: the first reply names its cause "x", the second gives no cause and yields
    // the "Unspecified error" text instead.
    EXPECT_EQ(errorOf<EMongoCommandError>([&] { wire.Command(BuildBSONDocument({"drop", "c"})); }),
              "Command \"drop\" failed: x");
    EXPECT_EQ(errorOf<EMongoCommandError>([&] { wire.Command(BuildBSONDocument({"drop", "c"})); }),
              "Unspecified error with \"drop\"");
    // A ping after the errors shows that failed replies left the connection usable and in step
    // with the peer.
    EXPECT_TRUE(wire.Ping());
    EXPECT_EQ(wire.DatabaseName(), "db");
    wire.Close();
    // Finish returns the peer's output lines. A final "PASS" means the peer saw each request it
    // was scripted to expect.
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoWireLegacy, CursorGetsMoreAndKillsTheCursorItLeaves)
{
    TMockMongoServer server("cursor");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    const PBSONDocument document = NewBSONDocument();
    {
        TMongoWireQuery query(wire);
        // The batch size asked for and the starting skip count; Next adjusts NumberToSkip as
        // documents are read.
        query.NumberToReturn = 2;
        query.NumberToSkip = 3;
        query.Query("coll", nullptr, 4);
        // The cursor id comes from the first reply; it is non-zero, so Next must fetch further
        // batches with OP_GET_MORE.
        EXPECT_EQ(query.CursorID(), 77);
        std::vector<int64_t> seen;
        while (query.Next(document))
            seen.push_back(document->GetElement("n").IntegerValue());
        EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2}));
        // The skip count grows by the documents read: 3 at the start plus the 3 seen gives 6.
        EXPECT_EQ(query.NumberToSkip, 6);
    }
    {
        TMongoWireQuery query(wire);
        // This cursor (88 in the script) is left open after one document on purpose.
        query.Query("coll", nullptr, 0);
        EXPECT_TRUE(query.Next(document));
        // Leaving the scope sends OP_KILL_CURSORS for cursor 88 and waits for nothing.
    }
    {
        TMongoWireQuery query(wire);
        // The failed query must leave the object in a state where Next returns false instead of
        // reading from a cursor that does not exist.
        EXPECT_EQ(errorOf<EMongoQueryError>([&] { query.Query("coll", nullptr, 0); }),
                  "MongoWire.Query: bad query");
        EXPECT_FALSE(query.Next(document));
        // A null target document is refused before anything is read, whatever state the query is
        // in.
        EXPECT_EQ(errorOf<EMongoException>([&] { query.Next(nullptr); }),
                  "MongoWireQuery.Next: Doc required");
    }
    // OP_KILL_CURSORS gets no reply, so a ping here shows that the wire did not wait for one and
    // that the stream is still in step.
    EXPECT_TRUE(wire.Ping());
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoWireLegacy, MongodbCrLogsOnWithTheNonceKeyAndLogsOut)
{
    TMockMongoServer server("cr");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    // The first logon with the right password succeeds silently. The second, with a wrong one,
    // must fail and name the user.
    AuthenticateCR(wire, "cr-user", "cr-password");
    EXPECT_EQ(errorOf<EMongoAuthenticationFailed>(
                  [&] { AuthenticateCR(wire, "cr-user", "wrong-password"); }),
              "MongoWire: failed to authenticate as \"cr-user\"");
    Logout(wire);
    // The peer answers the second logout as a failure, and that surfaces as an EMongoException
    // with a fixed text.
    EXPECT_EQ(errorOf<EMongoException>([&] { Logout(wire); }), "MongoWire: logout failed");
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoWireLegacy, LogonFallsBackFromMongodbCrToScramSha1)
{
    // In this script the peer refuses MONGODB-CR, so Authenticate has to go on to SCRAM-SHA-1 on
    // the same connection.
    TMockMongoServer server("fallback");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    // The name needs escaping in the SCRAM messages but not in the password digest.
    Authenticate(wire, "a=b,c", "secret");
    // The same exchange with a server signature that is one character off.
    EXPECT_EQ(errorOf<EMongoAuthenticationFailed>([&] { Authenticate(wire, "a=b,c", "secret"); }),
              "MongoWire: failed to authenticate as \"a=b,c\"");
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoWireLegacy, ReplyToAnotherPendingRequestWaitsInThatRequestsBuffer)
{
    TMockMongoServer server("pending");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    TMemoryStream first;
    TMemoryStream second;
    // Builds an OP_QUERY command by hand: after the header come numberToSkip 0, numberToReturn 1
    // and the command document, the same layout as in the framing test below.
    wire.OpenMsg(OP_QUERY, 0, "$cmd");
    wire.SendBuffer().WriteInt32(0);
    wire.SendBuffer().WriteInt32(1);
    BuildBSONDocument({"first", 1})->Save(wire.SendBuffer(), false);
    // CloseMsg ends the message and ties its reply to the buffer first. The returned request id is
    // what ReadMsg waits on later.
    const int32_t firstID = wire.CloseMsg(&first);
    wire.OpenMsg(OP_QUERY, 0, "$cmd");
    wire.SendBuffer().WriteInt32(0);
    wire.SendBuffer().WriteInt32(1);
    BuildBSONDocument({"second", 1})->Save(wire.SendBuffer(), false);
    const int32_t secondID = wire.CloseMsg(&second);
    // The answer to the second request comes first and lands in the second buffer.
    wire.ReadMsg(firstID);
    // The second reply was already stored in its buffer while the first was awaited. This call
    // must still succeed and take the request off the queue.
    wire.ReadMsg(secondID);
    // Each buffer holds the reply to its own request, so the two documents must not be swapped:
    // "which" is 1 in first and 2 in second.
    const PBSONDocument firstReply = NewBSONDocument();
    firstReply->Load(first);
    const PBSONDocument secondReply = NewBSONDocument();
    secondReply->Load(second);
    EXPECT_EQ(firstReply->GetElement("which").IntegerValue(), 1);
    EXPECT_EQ(secondReply->GetElement("which").IntegerValue(), 2);
    // Once a request id has been read it is no longer queued, so reading it again throws.
    EXPECT_EQ(errorOf<EMongoException>([&] { wire.ReadMsg(secondID); }),
              "MongoWire: ReadMsg called on not queued requestID");
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoWireFraming, GetSendsOpQueryWithTheFullCollectionName)
{
    TMockMongoServer server("raw-legacy");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    // The handshake answer set MaxBsonObjectSize to 1000, and the wire keeps it in ServerInfo.
    EXPECT_EQ(wire.ServerInfo().MaxBsonObjectSize, 1000);
    EXPECT_EQ(wire.NextRequestID(), 2); // the handshake took id 1
    EXPECT_EQ(wire.Get("c", BuildBSONDocument({"a", 1}))->GetElement("answer").IntegerValue(), 42);
    // Forces the next id to the largest int32 value so the following request shows how the counter
    // wraps.
    wire.SetNextRequestID(INT32_MAX);
    // The peer answers with responseTo 999, which matches no pending request, so the reply is
    // rejected as a transfer error.
    EXPECT_EQ(errorOf<EMongoTransferError>([&] { wire.Get("c", nullptr); }),
              "MongoWire: unexpected response, requestID:999");
    // After 2147483647 has been used, the counter restarts at 1 rather than going to 0 or a
    // negative id.
    EXPECT_EQ(wire.NextRequestID(), 1); // wrapped after 2147483647
    wire.Close();
    const std::vector<std::string> lines = server.Finish();
    // Two request frames and the final "PASS" line; the handshake frame is not among them.
    ASSERT_EQ(lines.size(), 3u) << lastLine(lines);
    // The length adds up as 16 header bytes + 4 flags + 5 for "db.c" + 4 skip + 4 return + 12
    // document = 45. The collection name is prefixed with the wire's database.
    EXPECT_EQ(fromHex(lines[0]),
              bytesOf({0x2D, 0, 0, 0,          // 0: messageLength 45
                       0x02, 0, 0, 0,          // 4: requestID 2
                       0, 0, 0, 0,             // 8: responseTo 0
                       0xD4, 0x07, 0, 0,       // 12: opCode 2004 OP_QUERY
                       0, 0, 0, 0,             // 16: flags 0
                       'd', 'b', '.', 'c', 0,  // 20: "db.c"
                       0, 0, 0, 0,             // 25: numberToSkip 0
                       1, 0, 0, 0,             // 29: numberToReturn 1
                       0x0C, 0, 0, 0, 0x10, 'a', 0, 1, 0, 0, 0, 0})); // 33: {"a": 1}
    // A null query is sent as the empty 5-byte document, so the length is 33 + 5 = 38.
    EXPECT_EQ(fromHex(lines[1]),
              bytesOf({0x26, 0, 0, 0,             // 0: messageLength 38
                       0xFF, 0xFF, 0xFF, 0x7F,    // 4: requestID 2147483647
                       0, 0, 0, 0, 0xD4, 0x07, 0, 0, 0, 0, 0, 0, // 8: responseTo, opCode, flags
                       'd', 'b', '.', 'c', 0,     // 20: "db.c"
                       0, 0, 0, 0, 1, 0, 0, 0,    // 25: skip 0, return 1
                       5, 0, 0, 0, 0}));          // 33: the empty query document
}

TEST(TMongoWireFraming, CommandsGoAsOpMsgWithTheDatabaseAdded)
{
    TMockMongoServer server("raw-opmsg");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    // This script's handshake offers OP_MSG, so Command uses OP_MSG instead of an OP_QUERY on
    // $cmd.
    EXPECT_TRUE(wire.UsesOpMsg());
    EXPECT_EQ(wire.Command(BuildBSONDocument({"ping", 1}))->GetElement("answer").IntegerValue(),
              42);
    // The peer's second answer cannot be accepted as a reply, so it raises a transfer error, not a
    // command error.
    EXPECT_THROW(wire.Command(BuildBSONDocument({"ping", 1})), EMongoTransferError);
    wire.Close();
    const std::vector<std::string> lines = server.Finish();
    ASSERT_EQ(lines.size(), 3u) << lastLine(lines);
    // The body is 4 length bytes + 10 for "ping": 1 + 12 for "$db": "db" + 1 terminator = 27, and
    // the message is 16 + 4 + 1 + 27 = 48. The wire appends "$db" itself.
    EXPECT_EQ(fromHex(lines[0]),
              bytesOf({0x30, 0, 0, 0,          // 0: messageLength 48
                       0x02, 0, 0, 0,          // 4: requestID 2
                       0, 0, 0, 0,             // 8: responseTo 0
                       0xDD, 0x07, 0, 0,       // 12: opCode 2013 OP_MSG
                       0, 0, 0, 0,             // 16: flagBits 0
                       0,                      // 20: section kind 0, the body
                       0x1B, 0, 0, 0,          // 21: body length 27
                       0x10, 'p', 'i', 'n', 'g', 0, 1, 0, 0, 0, // 25: "ping": 1
                       0x02, '$', 'd', 'b', 0, 3, 0, 0, 0, 'd', 'b', 0, // 35: "$db": "db"
                       0}));                   // 47: body terminator
}

TEST(TMongoWireFraming, ASilentServerFailsTheHandshakeWithinTheConnectTimeOut)
{
    // A listener that never accepts: the kernel completes the connection, nobody answers.
    const TLoopbackListener listener(0, 4);
    ASSERT_TRUE(listener.Listening());
    TMongoWire wire("db");
    TMongoWireOptions options;
    // Connecting and the handshake share the connect time-out; the receive time-out is for
    // later replies.
    options.Timeouts.ConnectMilliseconds = 300;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf<ETcpSocketError>([&] { wire.Open("127.0.0.1", listener.Port(), options); }),
              std::strerror(ETIMEDOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // After the failed handshake the socket is closed, not left half open.
    EXPECT_FALSE(wire.Socket().Connected());
}

// Hostile replies: neither a length claim nor a slow drip may hold the client beyond its
// bounds.
TEST(TMongoWireFraming, AReplyLongerThanTheServersLimitFailsAtOnce)
{
    // The script claims a 2000000000-byte reply, far above the 48000000-byte limit the wire
    // derives from the handshake answer.
    TMockMongoServer server("huge-reply");
    TMongoWire wire("db");
    wire.Open("127.0.0.1", server.Port());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf<EMongoException>([&] {
                  wire.Command(BuildBSONDocument({"ping", 1}));
              }),
              "MongoWire: invalid response: a reply of 2000000000 bytes is larger than the "
              "server's limit of 48000000 bytes");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The bytes claimed by the length are never read, so the stream is out of step and must be
    // closed.
    EXPECT_FALSE(wire.Socket().Connected()) << "nothing more may be read from that stream";
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}

TEST(TMongoWireFraming, AReplyHasOneDeadlineHoweverSlowlyItTrickles)
{
    TMockMongoServer server("trickle");
    TMongoWire wire("db");
    TMongoWireOptions options;
    // The reply arrives a little at a time, each piece within 1.5 s. The deadline has to cover the
    // whole reply, or the read would go on for as long as the drip lasts.
    options.Timeouts.ReceiveMilliseconds = 1500;
    wire.Open("127.0.0.1", server.Port(), options);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf<ETcpSocketError>([&] {
                  wire.Command(BuildBSONDocument({"ping", 1}));
              }),
              std::strerror(ETIMEDOUT));
    // Each byte came well within 1.5 s; the reply as a whole did not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    wire.Close();
    EXPECT_EQ(lastLine(server.Finish()), "PASS");
}
