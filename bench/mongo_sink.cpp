// A MongoDB peer that takes every command, answers it as a server with nothing stored would, and
// throws the documents away: the client's own cost, with no server's work on the same cores.
//
//   mongo_sink [PORT]
//
// Listens on 127.0.0.1 (PORT, default a free one), prints the port on the first line and serves
// until SIGTERM or SIGINT, then prints "sink: N documents, M inserts, C connections" and ends.
// SINK_INSERT_DELAY_MS=N makes every message with documents take N ms before its reply.
// SINK_DIGESTS=FILE writes the SHA-256 of every inserted document's bytes to FILE, one in
// hexadecimal a line (bench/same-documents compares two builds' documents by them).
// A command {sinkStats: 1} answers the same counts while it runs. The handshake (OP_QUERY
// isMaster) announces no authentication mechanisms, so a client without a user logs straight
// on. insert answers n = its documents, update and delete n = their statements (counted in
// "statements" of sinkStats); find, listCollections and aggregate answer empty
// cursors; findAndModify grants every claim; buildInfo names a plain MongoDB 7; anything else
// is ok. Each connection has a thread of its own and answers its messages in order, so a client
// may send several before it reads a reply.

#include "UBsonDocument.h"
#include "UBsonVariant.h"

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <netinet/in.h>
#include <mutex>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t OpReply = 1;
constexpr int32_t OpQuery = 2004;
constexpr int32_t OpMsg = 2013;
constexpr uint32_t ChecksumPresent = 1;
constexpr int32_t HeaderSize = 16;
constexpr int32_t LargestMessage = 64 * 1024 * 1024;

std::atomic<int64_t> documentCount{0};
std::atomic<int64_t> insertCount{0};
std::atomic<int64_t> statementCount{0};
std::atomic<int64_t> connectionCount{0};
// SINK_INSERT_DELAY_MS: how long each message with documents takes to be stored, as on a
// server across a network or one that writes to disk; each connection waits on its own, so
// the sink then stands for a server with room for more connections. Set once in main.
std::chrono::milliseconds insertDelay{0};
// SINK_DIGESTS: where the documents' digests go, one line each; the lock keeps the lines of
// several connections whole. Opened once in main.
std::FILE *digestFile = nullptr;
std::mutex digestLock;

int32_t int32At(std::string_view data, size_t position)
{
    uint32_t value = 0;
    std::memcpy(&value, data.data() + position, 4);
    return static_cast<int32_t>(value); // little-endian machines only, as the bench runs
}

void putInt32(std::string &buffer, int32_t value)
{
    buffer.append(reinterpret_cast<const char *>(&value), 4);
}

bool receiveExactly(int socket, char *target, size_t count)
{
    while (count > 0) {
        const ssize_t received = recv(socket, target, count, 0);
        if (received <= 0)
            return false;
        target += received;
        count -= static_cast<size_t>(received);
    }
    return true;
}

bool sendAll(int socket, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t sent = send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// The SHA-256 of each document, in hexadecimal, a line each.
void writeDigests(const std::vector<std::string_view> &documents)
{
    std::string lines;
    for (const std::string_view document : documents) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(document.data(), document.size(), digest, &length, EVP_sha256(),
                       nullptr) != 1)
            throw std::runtime_error("SHA-256 failed");
        static constexpr char digits[] = "0123456789abcdef";
        for (unsigned int i = 0; i < length; ++i) {
            lines += digits[digest[i] >> 4];
            lines += digits[digest[i] & 15];
        }
        lines += '\n';
    }
    const std::lock_guard<std::mutex> lock(digestLock);
    // Flushed at once, so that the lines are in the file when the client's run has ended.
    if (std::fwrite(lines.data(), 1, lines.size(), digestFile) != lines.size() ||
        std::fflush(digestFile) != 0)
        throw std::runtime_error("the digests could not be written");
}

// The documents of a document sequence, counted by their length prefixes.
int64_t sequenceDocuments(std::string_view documents)
{
    int64_t count = 0;
    std::vector<std::string_view> kept;
    while (documents.size() >= 5) {
        const int32_t length = int32At(documents, 0);
        if (length < 5 || static_cast<size_t>(length) > documents.size())
            break;
        if (digestFile)
            kept.push_back(documents.substr(0, static_cast<size_t>(length)));
        documents.remove_prefix(static_cast<size_t>(length));
        ++count;
    }
    if (digestFile)
        writeDigests(kept);
    return count;
}

PBSONDocument helloReply()
{
    return BuildBSONDocument({"ismaster", true, "isWritablePrimary", true, "helloOk", true,
                              "maxBsonObjectSize", 16777216, "maxMessageSizeBytes", 48000000,
                              "maxWriteBatchSize", 100000, "minWireVersion", 0, "maxWireVersion",
                              17, "ok", 1.0});
}

PBSONDocument emptyCursor(const IBSONDocument &body, std::string_view name)
{
    const std::string database = body.GetElement("$db").AsText();
    const std::string collection = body.GetElement(name).AsText();
    PBSONDocument cursor =
        BuildBSONDocument({"id", int64_t(0), "ns", database + "." + collection});
    cursor->SetElement("firstBatch", TVariant::FromArray(TVariantArray::Create(varVariant, 0)));
    return BuildBSONDocument({"cursor", cursor, "ok", 1.0});
}

// No other run holds a claim here: the claimed document is the query with the update's fields.
PBSONDocument grantedClaim(const IBSONDocument &body)
{
    PBSONDocument value = NewBSONDocument();
    if (const PBSONDocument query = body.GetElement("query").DocumentValue())
        for (const std::string &key : query->Keys())
            value->SetElement(key, query->GetElement(key));
    if (const PBSONDocument update = body.GetElement("update").DocumentValue())
        for (const char *part : {"$setOnInsert", "$set"})
            if (const PBSONDocument fields = update->GetElement(part).DocumentValue())
                for (const std::string &key : fields->Keys())
                    value->SetElement(key, fields->GetElement(key));
    return BuildBSONDocument(
        {"lastErrorObject", BuildBSONDocument({"n", 1}), "value", value, "ok", 1.0});
}

PBSONDocument answer(std::string_view bodyBytes, int64_t sequenceCount)
{
    const PBSONDocument body = LoadBSONFromBytes(bodyBytes);
    const std::vector<std::string> keys = body->Keys();
    const std::string name = keys.empty() ? std::string() : keys.front();
    std::string lowered = name;
    for (char &c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered == "ismaster" || lowered == "hello")
        return helloReply();
    if (name == "insert") {
        int64_t count = sequenceCount;
        const TVariant &documents = body->GetElement("documents");
        if (documents.IsArray() && documents.ArrayValue()) {
            count += documents.ArrayValue()->Count();
            // The documents as the body holds them: their bytes were not kept apart.
            if (digestFile && documents.ArrayValue()->Count() > 0)
                throw std::runtime_error("SINK_DIGESTS takes documents of sequences only");
        }
        documentCount += count;
        ++insertCount;
        return BuildBSONDocument({"n", count, "ok", 1.0});
    }
    // Updates and deletes touch nothing: each statement counts as done (n), as a server
    // answers one that matched.
    if (name == "update" || name == "delete") {
        int64_t count = sequenceCount;
        const TVariant &statements = body->GetElement(name == "update" ? "updates" : "deletes");
        if (statements.IsArray() && statements.ArrayValue())
            count += statements.ArrayValue()->Count();
        statementCount += count;
        return BuildBSONDocument({"n", count, "ok", 1.0});
    }
    if (name == "find" || name == "listCollections" || name == "aggregate")
        return emptyCursor(*body, name);
    if (name == "findAndModify")
        return grantedClaim(*body);
    if (lowered == "buildinfo")
        return BuildBSONDocument({"version", "7.0.0", "ok", 1.0});
    if (name == "sinkStats")
        return BuildBSONDocument({"documents", documentCount.load(), "inserts", insertCount.load(),
                                  "statements", statementCount.load(), "connections",
                                  connectionCount.load(), "ok", 1.0});
    return BuildBSONDocument({"ok", 1.0});
}

std::string replyMessage(int32_t requestId, int32_t responseTo, int32_t opCode,
                         IBSONDocument &document)
{
    const std::string bytes = SaveBSONToBytes(document);
    std::string message;
    message.reserve(64 + bytes.size());
    putInt32(message, 0);
    putInt32(message, requestId);
    putInt32(message, responseTo);
    putInt32(message, opCode);
    if (opCode == OpReply) {
        putInt32(message, 0); // response flags
        putInt32(message, 0); // cursor id, two halves
        putInt32(message, 0);
        putInt32(message, 0); // starting from
        putInt32(message, 1); // documents returned
    } else {
        putInt32(message, 0); // flag bits
        message += '\0';      // body section
    }
    message += bytes;
    const int32_t length = static_cast<int32_t>(message.size());
    std::memcpy(message.data(), &length, 4);
    return message;
}

// The reply to one OP_MSG: the body section is the command, document sequences only count.
PBSONDocument answerMessage(std::string_view data)
{
    const auto flags = static_cast<uint32_t>(int32At(data, 0));
    const size_t end = data.size() - ((flags & ChecksumPresent) ? 4 : 0);
    size_t position = 4;
    std::string_view body;
    int64_t sequenceCount = 0;
    while (position + 5 <= end) {
        const char kind = data[position++];
        const int32_t length = int32At(data, position);
        if (length < 5 || position + static_cast<size_t>(length) > end)
            break;
        const std::string_view section = data.substr(position, static_cast<size_t>(length));
        if (kind == 0) {
            body = section;
        } else {
            const size_t nameEnd = section.find('\0', 4);
            if (nameEnd != std::string_view::npos)
                sequenceCount += sequenceDocuments(section.substr(nameEnd + 1));
        }
        position += static_cast<size_t>(length);
    }
    if (sequenceCount > 0 && insertDelay.count() > 0)
        std::this_thread::sleep_for(insertDelay);
    return answer(body, sequenceCount);
}

void serve(int socket)
{
    ++connectionCount;
    std::string data;
    int32_t replyId = 0;
    try {
        while (true) {
            char header[HeaderSize];
            if (!receiveExactly(socket, header, HeaderSize))
                break;
            const std::string_view head(header, HeaderSize);
            const int32_t length = int32At(head, 0);
            const int32_t requestId = int32At(head, 4);
            const int32_t opCode = int32At(head, 12);
            if (length < HeaderSize || length > LargestMessage)
                break;
            data.resize(static_cast<size_t>(length - HeaderSize));
            if (!receiveExactly(socket, data.data(), data.size()))
                break;
            std::string reply;
            if (opCode == OpQuery) {
                // Flags, the collection's full name, skip and count to return, the query.
                const size_t nameEnd = data.find('\0', 4);
                if (nameEnd == std::string::npos)
                    break;
                const PBSONDocument document =
                    answer(std::string_view(data).substr(nameEnd + 9), 0);
                reply = replyMessage(++replyId, requestId, OpReply, *document);
            } else if (opCode == OpMsg) {
                const PBSONDocument document = answerMessage(data);
                reply = replyMessage(++replyId, requestId, OpMsg, *document);
            } else {
                break;
            }
            if (!sendAll(socket, reply))
                break;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sink: connection dropped: %s\n", error.what());
    }
    close(socket);
}

void printCounts()
{
    std::printf("sink: %lld documents, %lld inserts, %lld connections\n",
                static_cast<long long>(documentCount.load()),
                static_cast<long long>(insertCount.load()),
                static_cast<long long>(connectionCount.load()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The stop signals are taken by one thread, which prints the counts; every other thread,
    // created after this, inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (const char *delay = std::getenv("SINK_INSERT_DELAY_MS"))
        insertDelay = std::chrono::milliseconds(std::atoi(delay));
    if (const char *digests = std::getenv("SINK_DIGESTS")) {
        digestFile = std::fopen(digests, "w");
        if (!digestFile) {
            std::perror("sink: SINK_DIGESTS");
            return 1;
        }
    }

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0));
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) ||
        listen(listener, 64)) {
        std::perror("sink: listen");
        return 1;
    }
    socklen_t addressLength = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &addressLength);
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    std::thread([stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        printCounts();
        _exit(0);
    }).detach();

    while (true) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::thread(serve, connection).detach();
    }
}
