// What the client takes from a handshake reply whose numbers do not fit its limits.

#include "TestServers.h"
#include "UBsonStream.h"
#include "UMongoWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// recv may return fewer bytes than asked, so it loops until all count bytes arrive. It returns
// false on an error or when the peer closes first.
bool receiveAll(int handle, char *target, size_t count)
{
    while (count > 0) {
        const ssize_t received = ::recv(handle, target, count, 0);
        if (received <= 0)
            return false;
        target += received;
        count -= static_cast<size_t>(received);
    }
    return true;
}

// Accepts one connection and answers its first request (the handshake) with an OP_REPLY
// carrying the document, then closes.
void answerHandshake(int listener, std::string document)
{
    // If accept fails, nothing is answered.
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0)
        return;
    char header[16];
    if (receiveAll(connection, header, 16)) {
        // The request's first int32 is its total length, header included. The rest is read in full
        // before answering.
        std::string rest(static_cast<size_t>(LoadInt32LE(header)) - 16, '\0');
        if (receiveAll(connection, rest.data(), rest.size())) {
            TMemoryStream reply;
            // 36 is the 16-byte header plus flags (4), cursorID (8), startingFrom (4) and
            // numberReturned (4). A 50-byte document gives 86.
            reply.WriteInt32(static_cast<int32_t>(36 + document.size())); // 0: messageLength
            reply.WriteInt32(900);                                        // 4: requestID
            // responseTo repeats the requestID at offset 4 of the request, so the client takes
            // this as the handshake's reply.
            reply.WriteInt32(LoadInt32LE(header + 4));                    // 8: responseTo
            reply.WriteInt32(1);                                          // 12: OP_REPLY
            reply.WriteInt32(0);                                          // 16: responseFlags
            reply.WriteInt64(0);                                          // 20: cursorID
            reply.WriteInt32(0);                                          // 28: startingFrom
            reply.WriteInt32(1);                                          // 32: numberReturned
            reply.Write(document.data(), document.size());                // 36: the document
            ::send(connection, reply.Memory(), reply.Size(), MSG_NOSIGNAL);
        }
    }
    ::close(connection);
}

} // namespace

TEST(TMongoWireHandshake, NumbersBeyondTheLimitsKeepTheDefaults)
{
    TLoopbackListener listener(0, 1);
    ASSERT_TRUE(listener.Listening());
    const PBSONDocument reply = NewBSONDocument();
    reply->SetElement("ok", TVariant::FromInt32(1));
    // None of these values fits an integer limit. 1e300 is far too large, NaN is no number, -1e19
    // is below the smallest int64, and 9223372036854775808.0 is 2^63, one past the largest int64.
    reply->SetElement("maxWireVersion", TVariant::FromDouble(1e300));
    reply->SetElement("maxBsonObjectSize", TVariant::FromDouble(std::nan("")));
    reply->SetElement("maxMessageSizeBytes", TVariant::FromDouble(-1e19));
    reply->SetElement("maxWriteBatchSize", TVariant::FromDouble(9223372036854775808.0));
    // Open waits for the handshake reply, so the peer answers from its own thread and is joined
    // after Open returns.
    std::thread peer(answerHandshake, listener.Handle(), SaveBSONToBytes(*reply));
    TMongoWire wire("db");
    wire.Open("127.0.0.1", listener.Port());
    peer.join();
    const TMongoServerInfo defaults;
    // Answered being true shows the reply was read. The defaults therefore come from refusing its
    // numbers, not from a missing reply.
    EXPECT_TRUE(wire.ServerInfo().Answered);
    EXPECT_EQ(wire.ServerInfo().MaxWireVersion, defaults.MaxWireVersion);
    EXPECT_EQ(wire.ServerInfo().MaxBsonObjectSize, defaults.MaxBsonObjectSize);
    EXPECT_EQ(wire.ServerInfo().MaxMessageSizeBytes, defaults.MaxMessageSizeBytes);
    EXPECT_EQ(wire.ServerInfo().MaxWriteBatchSize, defaults.MaxWriteBatchSize);
    wire.Close();
}
