// A gathered send over a peer that reads slowly: the kernel takes the pieces in parts, and
// what arrives must be every piece, in order, once.

#include "TestServers.h"
#include "UTcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads everything the one connection sends, but only after a pause longer than the sender's
// send time-out: the sender's buffers fill, and its first send ends part-way through the
// pieces with what it got rid of. The pause is shorter than two time-outs, so the next send
// sees the reading start.
void readAfterAPause(int listener, int pauseMilliseconds, std::string &received)
{
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    std::string piece(256 * 1024, '\0');
    for (;;) {
        const ssize_t count = ::recv(connection, piece.data(), piece.size(), 0);
        if (count <= 0)
            break;
        received.append(piece.data(), static_cast<size_t>(count));
    }
    ::close(connection);
}

std::string patterned(size_t size, int seed)
{
    std::string text(size, '\0');
    for (size_t index = 0; index < size; ++index)
        text[index] = static_cast<char>((index * 31 + static_cast<size_t>(seed) * 7) % 251);
    return text;
}

} // namespace

TEST(TTcpSocket, GatheredSendDeliversEveryPieceInOrderThroughPartialSends)
{
    TLoopbackListener listener(0, 1);
    ASSERT_TRUE(listener.Listening());
    // A small receive window keeps most of the message waiting in the sender.
    const int window = 16 * 1024;
    ::setsockopt(listener.Handle(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    const int sendTimeout = 400;
    std::string received;
    std::thread peer(readAfterAPause, listener.Handle(), sendTimeout * 3 / 2,
                     std::ref(received));

    const std::string head = patterned(20, 1);
    // More than the kernel buffers of both ends hold.
    const std::string rows = patterned(24 * 1024 * 1024 + 17, 2);
    const std::string tail = patterned(70 * 1024, 3);
    {
        TTcpSocket socket;
        socket.Timeouts.SendMilliseconds = sendTimeout;
        socket.Connect("127.0.0.1", listener.Port());
        const std::string_view pieces[] = {head, std::string_view(), rows, tail};
        EXPECT_NO_THROW(socket.SendAllGathered(pieces));
        socket.Disconnect();
    }
    peer.join();
    ASSERT_EQ(received.size(), head.size() + rows.size() + tail.size());
    EXPECT_TRUE(received == head + rows + tail);
}

// A message that refers to many values has more pieces than one system call takes.
TEST(TTcpSocket, GatheredSendDeliversMorePiecesThanOneCallTakes)
{
    TLoopbackListener listener(0, 1);
    ASSERT_TRUE(listener.Listening());
    std::string received;
    std::thread peer(readAfterAPause, listener.Handle(), 0, std::ref(received));
    std::vector<std::string> texts;
    for (int index = 0; index < 300; ++index)
        texts.push_back(
            patterned(index % 7 == 0 ? 0 : 1 + static_cast<size_t>(index) * 97, index));
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string expected;
    for (const std::string &text : texts)
        expected += text;
    {
        TTcpSocket socket;
        socket.Connect("127.0.0.1", listener.Port());
        EXPECT_NO_THROW(socket.SendAllGathered(pieces));
        socket.Disconnect();
    }
    peer.join();
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}
