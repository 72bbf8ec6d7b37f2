/*
 * Implements a MongoDB wire-protocol client over a TCP socket. TMongoWire connects and runs a
 * handshake that records the server's limits. It builds every request in one shared send buffer:
 * OpenMsg or OpenCommandMsg writes the header and body, CloseMsg sets the length and request ID,
 * registers the reply buffer and sends, and ReadMsg reads replies into the buffers registered for
 * them. Get chooses between a legacy OP_QUERY and an OP_MSG command or find. Command, AdminCommand
 * and the write-reply readers turn failing replies into exceptions or outcomes. TMongoWireQuery
 * drives a server cursor on the same wire through its own reply buffer, reading batch documents by
 * their offsets.
 */
#include "UMongoWire.h"

#include "ULog.h"

#include <cstring>
#include <functional>
#include <limits>

namespace {

// Starting capacity of the wire's send buffer and of each query's reply buffer.
constexpr size_t SendBufferCapacity = 65536;
// Largest read taken from the socket at once; also the size of the stack arrays that receive those
// reads.
constexpr int64_t ReceivePiece = 65536;
// OP_MSG flag: a checksum follows the sections.
constexpr int32_t MsgChecksumPresent = 1;

// Legacy query flags and the find options they stand for.
constexpr int32_t QueryTailableCursor = 2;
constexpr int32_t QueryNoCursorTimeout = 16;
constexpr int32_t QueryAwaitData = 32;
constexpr int32_t QueryPartial = 128;

// Server error code of a cursor that no longer exists.
constexpr int CursorNotFoundCode = 43;

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

// A reply's number as an integer when it is one the integer can hold; converting NaN or a
// number out of range (a broken or hostile server) would be undefined.
template <typename Integer>
bool integerOf(double number, Integer &value)
{
    // Both limits are powers of two, exact as doubles.
    const double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    // For int32, lowest is -2147483648.0 and beyond is 2147483648.0, so 2147483647.0 passes and
    // 3e9 fails. NaN fails both comparisons, and the negated test therefore rejects it.
    const double beyond = -lowest;
    if (!(number >= lowest && number < beyond))
        return false;
    // Truncates toward zero, so 2.7 becomes 2. When the number is rejected, value keeps whatever
    // the caller put in it.
    value = static_cast<Integer>(number);
    return true;
}

// Gives an empty name for a null document; used only in log and error text.
std::string firstKey(const PBSONDocument &document)
{
    return document ? CommandName(*document) : std::string();
}

// --- Reading reply bodies without loading them: only the fields the client needs ------------

struct TRawElement
{
    // Key is a view into the reply bytes, so it is valid only while that buffer is unchanged.
    // ValueOffset is the first byte after the key's terminating NUL.
    TBsonType Type = TBsonType::EndOfDocument;
    std::string_view Key;
    size_t ValueOffset = 0;
    size_t ValueSize = 0;
};

[[noreturn]] void invalidResponse()
{
    throw EMongoException("MongoWire: invalid response");
}

// Checks the bounds before reading four little-endian bytes, so a truncated reply raises the
// invalid-response error instead of reading past the data.
int32_t rawInt32(std::string_view data, size_t offset)
{
    if (offset + 4 > data.size())
        invalidResponse();
    return LoadInt32LE(data.data() + offset);
}

// Returns the index just past the NUL. The NUL must lie before end, which is the document's own
// terminator, so a key cannot run into or past it.
size_t cStringEnd(std::string_view data, size_t offset, size_t end)
{
    const size_t found = data.find('\0', offset);
    if (found == std::string_view::npos || found >= end)
        invalidResponse();
    return found + 1;
}

// Only the bytes up to the enclosing document's terminator are offered, so a length field inside
// the value cannot reach further.
size_t rawValueSize(std::string_view data, size_t offset, size_t end, TBsonType type)
{
    try {
        return BsonElementValueSize(type, data.substr(offset, end - offset));
    } catch (const EBSONException &) {
        // A reply whose bytes frame no element is the server's fault, named as such.
        invalidResponse();
    }
}

// Calls visit for each element of the document that starts at offset.
void forEachElement(std::string_view data, size_t offset,
                    const std::function<void(const TRawElement &)> &visit)
{
    // The length field counts itself and the trailing NUL, so 5 is the smallest valid document (an
    // empty one).
    const int32_t length = rawInt32(data, offset);
    if (length < 5 || offset + static_cast<size_t>(length) > data.size())
        invalidResponse();
    // end is the index of the terminating NUL. For a 5-byte document at offset 0, end is 4 and
    // position starts at 4, so the loop never runs.
    const size_t end = offset + static_cast<size_t>(length) - 1;
    size_t position = offset + 4;
    while (position < end) {
        TRawElement element;
        element.Type = static_cast<TBsonType>(data[position]);
        const size_t keyEnd = cStringEnd(data, position + 1, end);
        // The key runs from just after the type byte up to its NUL. With the type at 4, "ok" at 5
        // and 6 and the NUL at 7, keyEnd is 8 and the length is 8-4-2 = 2.
        element.Key = data.substr(position + 1, keyEnd - position - 2);
        element.ValueOffset = keyEnd;
        element.ValueSize = rawValueSize(data, keyEnd, end, element.Type);
        // Rejects a value that would overlap the terminator, so every element handed to visit lies
        // wholly inside the document.
        if (element.ValueOffset + element.ValueSize > end)
            invalidResponse();
        visit(element);
        // Each element starts directly after the previous value; elements carry no padding.
        position = element.ValueOffset + element.ValueSize;
    }
}

// Relies on forEachElement having checked that the value's bytes lie in range. Any type not listed
// reads as 0, so an "ok" given as a string counts as a failure.
double rawNumber(std::string_view data, const TRawElement &element)
{
    switch (element.Type) {
    case TBsonType::Double: {
        double value = 0;
        std::memcpy(&value, data.data() + element.ValueOffset, 8);
        return value;
    }
    case TBsonType::Boolean:
        return data[element.ValueOffset] != 0 ? 1 : 0;
    case TBsonType::Int32:
        return LoadInt32LE(data.data() + element.ValueOffset);
    case TBsonType::Int64:
        // An int64 beyond 2^53 loses precision here.
        return static_cast<double>(LoadInt64LE(data.data() + element.ValueOffset));
    default:
        return 0;
    }
}

// A BSON string is an int32 length, the bytes and a NUL. Dropping the 4-byte prefix and the
// terminator leaves the text; other types give an empty string.
std::string rawString(std::string_view data, const TRawElement &element)
{
    if (element.Type != TBsonType::String || element.ValueSize < 5)
        return {};
    return std::string(data.substr(element.ValueOffset + 4, element.ValueSize - 5));
}

// What a cursor command's reply says: its outcome, the cursor and its batch.
struct TCursorReply
{
    // Ok starts at 0, so a reply without "ok" counts as failed. Code stays 0 when absent or out of
    // int range.
    double Ok = 0;
    int Code = 0;
    std::string ErrorMessage;
    // A cursor ID of 0 means the server holds no more results; Next stops when the batch is used
    // up.
    int64_t CursorID = 0;
    // Offsets of the length prefix of each batch document within the reply buffer, so each
    // document can be loaded later by seeking there.
    std::vector<size_t> DocumentOffsets;
};

// Walks the top-level body and then the nested "cursor" document. Fields of the wrong type are
// ignored rather than rejected.
TCursorReply readCursorReply(std::string_view data, size_t bodyOffset)
{
    TCursorReply reply;
    forEachElement(data, bodyOffset, [&](const TRawElement &element) {
        if (element.Key == "ok")
            reply.Ok = rawNumber(data, element);
        else if (element.Key == "code")
            integerOf(rawNumber(data, element), reply.Code);
        else if (element.Key == "errmsg")
            reply.ErrorMessage = rawString(data, element);
        else if (element.Key == "cursor" && element.Type == TBsonType::Document)
            forEachElement(data, element.ValueOffset, [&](const TRawElement &field) {
                const bool integer =
                    field.Type == TBsonType::Int64 || field.Type == TBsonType::Int32;
                // The ID is accepted as int64 or int32; any other type leaves it 0, which ends the
                // cursor.
                if (field.Key == "id" && integer)
                    reply.CursorID = field.Type == TBsonType::Int64
                                         ? LoadInt64LE(data.data() + field.ValueOffset)
                                         : LoadInt32LE(data.data() + field.ValueOffset);
                else if ((field.Key == "firstBatch" || field.Key == "nextBatch") &&
                         field.Type == TBsonType::Array)
                    forEachElement(data, field.ValueOffset, [&](const TRawElement &item) {
                        // Non-document array items are skipped, so the offsets can number fewer
                        // than the batch array's items.
                        if (item.Type == TBsonType::Document)
                            reply.DocumentOffsets.push_back(item.ValueOffset);
                    });
            });
    });
    return reply;
}

// The find command that stands for a legacy query: "$query"/"$orderby" wrappers become filter
// and sort; the flags become the cursor options.
PBSONDocument findCommand(const std::string &collection, const PBSONDocument &query,
                          const PBSONDocument &returnFields, int32_t flags, int32_t skip,
                          int32_t numberToReturn, int64_t limit = 0)
{
    // Examples of the batch mapping: numberToReturn -1 gives limit 1 with singleBatch. 10 with
    // limit 0 gives batchSize 10 and no limit. 10 with limit 50 gives limit 50 and batchSize 10.
    const PBSONDocument command = NewBSONDocument();
    command->SetElement("find", TVariant::FromString(collection));
    PBSONDocument filter = query;
    PBSONDocument sort;
    if (query) {
        // Only a query that carries a "$query" document is unwrapped; otherwise the whole query is
        // the filter and no sort is sent.
        if (const PBSONDocument wrapped = query->GetElement("$query").DocumentValue()) {
            filter = wrapped;
            sort = query->GetElement("$orderby").DocumentValue();
        }
    }
    // A null filter becomes an empty document, which matches everything.
    command->SetElement("filter", TVariant::FromDocument(filter ? filter : NewBSONDocument()));
    if (sort)
        command->SetElement("sort", TVariant::FromDocument(sort));
    if (returnFields)
        command->SetElement("projection", TVariant::FromDocument(returnFields));
    if (skip > 0)
        command->SetElement("skip", TVariant::FromInt64(skip));
    // The caller's limit applies only when numberToReturn is not negative; a negative
    // numberToReturn sets its own limit below.
    if (numberToReturn >= 0 && limit > 0)
        command->SetElement("limit", TVariant::FromInt64(limit));
    if (numberToReturn > 0) {
        command->SetElement("batchSize", TVariant::FromInt32(numberToReturn));
    } else if (numberToReturn < 0) {
        // The magnitude is taken in 64 bits, so negating the smallest int32 cannot overflow.
        command->SetElement("limit", TVariant::FromInt64(-static_cast<int64_t>(numberToReturn)));
        command->SetElement("singleBatch", TVariant::FromBoolean(true));
    }
    if (flags & QueryTailableCursor)
        command->SetElement("tailable", TVariant::FromBoolean(true));
    if (flags & QueryNoCursorTimeout)
        command->SetElement("noCursorTimeout", TVariant::FromBoolean(true));
    if (flags & QueryAwaitData)
        command->SetElement("awaitData", TVariant::FromBoolean(true));
    if (flags & QueryPartial)
        command->SetElement("allowPartialResults", TVariant::FromBoolean(true));
    return command;
}

// Where the body section of the OP_MSG reply in the buffer lies.
TMsgBody locateMsgBody(const TMemoryStream &buffer)
{
    // An OP_MSG reply has a 16-byte header, flagBits at 16 and sections from 20. At least 21 bytes
    // guarantees one section-kind byte.
    const std::string_view data = buffer.Bytes();
    if (buffer.Int32At(12) != OP_MSG || data.size() < 21)
        invalidResponse();
    size_t end = data.size();
    // A trailing checksum is 4 bytes and is kept out of the section scan.
    if (buffer.Int32At(16) & MsgChecksumPresent)
        end -= 4;
    size_t position = 20;
    while (position < end) {
        const char kind = data[position];
        // Kind 0 is the single body document; the result is the offset of its length prefix (after
        // the kind byte) and its length.
        if (kind == 0) {
            const int32_t bodyLength = rawInt32(data, position + 1);
            if (bodyLength < 5 || position + 1 + static_cast<size_t>(bodyLength) > end)
                invalidResponse();
            return TMsgBody{position + 1, static_cast<size_t>(bodyLength)};
        }
        if (kind != 1)
            invalidResponse();
        // Kind 1 sections are skipped by their int32 size, which counts itself, hence the extra
        // byte for the kind.
        const int32_t sectionLength = rawInt32(data, position + 1);
        if (sectionLength < 4)
            invalidResponse();
        position += 1 + static_cast<size_t>(sectionLength);
    }
    // Reached when no body section appears before the end.
    invalidResponse();
}

// Writes the five-byte empty document: length 5 followed by the terminating NUL.
void writeEmptyDocument(TMemoryStream &buffer)
{
    buffer.WriteInt32(5);
    const char terminator = 0;
    buffer.Write(&terminator, 1);
}

} // namespace

// ------------------------------------------------------------------------------------------------

TMongoWire::TMongoWire(std::string databaseName)
    : m_socket(std::make_unique<TTcpSocket>(AF_INET)), m_sendBuffer(SendBufferCapacity),
      m_databaseName(std::move(databaseName))
{
}

TMongoWire::~TMongoWire() = default;

// Opens with default options.
void TMongoWire::Open(const std::string &host, int port)
{
    Open(host, port, TMongoWireOptions());
}

// Disconnects any earlier connection first, so a wire can be reopened. The reply time-out is set
// for the handshake and then switched to the receive time-out.
void TMongoWire::Open(const std::string &host, int port, const TMongoWireOptions &options)
{
    globalLog().Debug("TMongoWire.Open: " + host + ":" + std::to_string(port));
    m_socket->Disconnect();
    m_socket->Timeouts = options.Timeouts;
    m_socket->Connect(host, port);
    if (!m_socket->Connected())
        throw EMongoConnectFailed("MongoWire: failed to connect to \"" + host + ":"
                                  + std::to_string(port) + "\"");
    // Every exchange is a small request followed by a wait for the reply.
    m_socket->SetNoDelay(true);
    if (options.Tls.Enabled)
        m_socket->StartTls(options.Tls, host);
    // Cleared before the handshake, so its reply is checked against default limits rather than an
    // earlier server's.
    m_serverInfo = TMongoServerInfo();
    // A server that takes the connection but never answers is no better than one that does not
    // take it: drivers bound the handshake by the connect time-out too.
    m_replyMilliseconds = options.Timeouts.ConnectMilliseconds;
    // A handshake that throws other than a query error leaves the reply time-out at the connect
    // value and propagates out of Open.
    Handshake(options.SaslSupportedMechsUser);
    m_replyMilliseconds = options.Timeouts.ReceiveMilliseconds;
}

void TMongoWire::Close()
{
    m_socket->Disconnect();
}

void TMongoWire::Handshake(const std::string &saslSupportedMechsUser)
{
    // The handshake is the one command every server takes as OP_QUERY on admin.$cmd.
    const PBSONDocument command = BuildBSONDocument({"isMaster", 1, "helloOk", true});
    if (!saslSupportedMechsUser.empty())
        command->SetElement("saslSupportedMechs", TVariant::FromString(saslSupportedMechsUser));
    // The database name and wire version are saved so that every exit path restores them.
    const std::string databaseName = m_databaseName;
    const int wireVersion = m_serverInfo.MaxWireVersion;
    PBSONDocument reply;
    try {
        m_databaseName = "admin";
        m_serverInfo.MaxWireVersion = 0;
        // Leaves the handshake reply in the shared send buffer.
        reply = Get("$cmd", command);
        m_databaseName = databaseName;
    } catch (const EMongoQueryError &error) {
        // A server that refuses the handshake is spoken to in the legacy protocol.
        m_databaseName = databaseName;
        m_serverInfo.MaxWireVersion = wireVersion;
        globalLog().Debug("TMongoWire.Handshake: " + error.Message());
        return;
    } catch (...) {
        m_databaseName = databaseName;
        m_serverInfo.MaxWireVersion = wireVersion;
        throw;
    }
    // A reply whose "ok" is not 1 leaves the server info at its defaults, with Answered false.
    if (!reply->GetElement("ok").NumberEquals(1)) {
        m_serverInfo.MaxWireVersion = wireVersion;
        globalLog().Debug("TMongoWire.Handshake: " + reply->GetElement("errmsg").AsText());
        return;
    }
    // Starts from a fresh TMongoServerInfo, so fields missing from the reply, or out of range for
    // integerOf, keep their default values.
    TMongoServerInfo info;
    info.Answered = true;
    double number = 0;
    if (reply->GetElement("maxWireVersion").TryNumber(number))
        integerOf(number, info.MaxWireVersion);
    if (reply->GetElement("maxBsonObjectSize").TryNumber(number))
        integerOf(number, info.MaxBsonObjectSize);
    if (reply->GetElement("maxMessageSizeBytes").TryNumber(number))
        integerOf(number, info.MaxMessageSizeBytes);
    if (reply->GetElement("maxWriteBatchSize").TryNumber(number))
        integerOf(number, info.MaxWriteBatchSize);
    const TVariant &mechanisms = reply->GetElement("saslSupportedMechs");
    // HasSaslSupportedMechs is set whenever the array is present, even if it is empty or stored as
    // bytes.
    if (mechanisms.IsArray() && mechanisms.ArrayValue()) {
        info.HasSaslSupportedMechs = true;
        info.SaslSupportedMechsUser = saslSupportedMechsUser;
        const auto &array = *mechanisms.ArrayValue();
        if (!array.IsBytes())
            for (const TVariant &item : array.Items())
                info.SaslSupportedMechs.push_back(item.AsText());
    }
    // Replaced as a whole, so KindKnown is false again and ServerKind asks anew after each
    // handshake.
    m_serverInfo = info;
    globalLog().Debug("TMongoWire.Handshake: maxWireVersion " +
                      std::to_string(info.MaxWireVersion));
}

// True when the reported version text starts with "v0." or "v1.".
bool TMongoServerInfo::IsFerretDb1() const
{
    return FerretDbVersion.starts_with("v0.") || FerretDbVersion.starts_with("v1.");
}

// Cached after the first call. Refusals of buildInfo count as a server without "ferretdbVersion".
// Any other exception propagates with KindKnown still false, so the next call asks again.
const TMongoServerInfo &TMongoWire::ServerKind()
{
    if (m_serverInfo.KindKnown)
        return m_serverInfo;
    try {
        const PBSONDocument info = Command(BuildBSONDocument({"buildInfo", 1}));
        const TVariant &ferret = info->GetElement("ferretdbVersion");
        if (ferret.IsString())
            m_serverInfo.FerretDbVersion = ferret.StringValue();
    } catch (const EMongoCommandError &error) {
        // Every MongoDB answers buildInfo, FerretDB too: a server that refuses it is neither,
        // and its writes will show what it takes.
        globalLog().Debug(std::string("TMongoWire.ServerKind: buildInfo failed: ") + error.what());
    } catch (const EMongoQueryError &error) {
        // The same refusal from a server of the legacy protocol.
        globalLog().Debug(std::string("TMongoWire.ServerKind: buildInfo failed: ") + error.what());
    }
    m_serverInfo.KindKnown = true;
    // Such servers get a lower cap on statements per write.
    if (m_serverInfo.IsFerretDb1())
        m_serverInfo.MaxWriteStatements = TMongoServerInfo::FerretDb1MaxWriteStatements;
    globalLog().Debug("TMongoWire.ServerKind: " +
                      (m_serverInfo.FerretDbVersion.empty()
                           ? std::string("MongoDB")
                           : "FerretDB " + m_serverInfo.FerretDbVersion));
    return m_serverInfo;
}

// Writes the 16-byte header plus the int32 at 16. For OP_MSG that int32 is flagBits, for OP_QUERY
// the query flags, and for OP_GET_MORE and OP_KILL_CURSORS the reserved zero. CloseMsg fills in
// the length and request ID.
void TMongoWire::OpenMsg(int32_t opCode, int32_t flags, const std::string &collection)
{
    if (!m_socket->Connected())
        throw EMongoNotConnected("MongoWire: not connected");
    m_sendBuffer.Clear();
    m_sendBuffer.SetSize(20);
    // responseTo is always 0 in a request.
    m_sendBuffer.PutInt32At(8, 0);
    m_sendBuffer.PutInt32At(12, opCode);
    m_sendBuffer.PutInt32At(16, flags);
    m_sendBuffer.SetPosition(20);
    // OP_MSG carries the database in "$db" and OP_KILL_CURSORS names no collection, so only the
    // other opcodes get the full "db.collection" name here.
    if (opCode != OP_KILL_CURSORS && opCode != OP_MSG)
        m_sendBuffer.WriteCString(m_databaseName + "." + collection);
}

// Call this only after OpenMsg and the body have been written. When replyBuffer is given, the
// reply will be read into it by ReadMsg with the returned ID.
int32_t TMongoWire::CloseMsg(TMemoryStream *replyBuffer, std::span<const std::string_view> tail)
{
    const int32_t requestID = m_nextRequestID;
    // Wraps from INT32_MAX to 1, skipping 0, because a RequestID of 0 marks a free row in the
    // pending table.
    m_nextRequestID = m_nextRequestID == INT32_MAX ? 1 : m_nextRequestID + 1;
    if (replyBuffer) {
        bool stored = false;
        // A free row is reused before the table grows; the table then grows its capacity in steps
        // of four.
        for (TPendingRequest &row : m_pendingRequests) {
            if (row.RequestID == 0) {
                row = {requestID, replyBuffer};
                stored = true;
                break;
            }
        }
        if (!stored) {
            if (m_pendingRequests.size() == m_pendingRequests.capacity())
                m_pendingRequests.reserve(m_pendingRequests.capacity() + 4);
            m_pendingRequests.push_back({requestID, replyBuffer});
        }
    }
    // The send buffer holds everything written since OpenMsg. The tail pieces are sent after it
    // without being copied in, so they must stay valid until the send returns.
    const int64_t headLength = m_sendBuffer.Position();
    int64_t length = headLength;
    for (const std::string_view piece : tail)
        length += static_cast<int64_t>(piece.size());
    // The message length field is an int32, so a longer message cannot be framed.
    if (length > INT32_MAX)
        throw EMongoException("MongoWire: message of " + std::to_string(length) +
                              " bytes is too large");
    m_sendBuffer.PutInt32At(0, static_cast<int32_t>(length));
    m_sendBuffer.PutInt32At(4, requestID);
    m_sendPieces.clear();
    m_sendPieces.emplace_back(m_sendBuffer.Memory(), static_cast<size_t>(headLength));
    m_sendPieces.insert(m_sendPieces.end(), tail.begin(), tail.end());
    m_socket->SendAllGathered(m_sendPieces);
    return requestID;
}

// Appends exactly count bytes from the socket in pieces of up to 64 KiB. A zero or negative
// receive means the peer closed or the read failed.
void TMongoWire::receiveExactly(TMemoryStream &buffer, int64_t count)
{
    char piece[ReceivePiece];
    while (count > 0) {
        const int wanted = static_cast<int>(count < ReceivePiece ? count : ReceivePiece);
        const int received = m_socket->ReceiveBuf(piece, wanted);
        if (received <= 0)
            throw EMongoException("MongoWire: response aborted");
        buffer.Write(piece, static_cast<size_t>(received));
        count -= received;
    }
}

// One deadline covers the whole wait. It is cleared on both paths, and any failure also drops the
// connection.
void TMongoWire::ReadMsg(int32_t requestID)
{
    m_socket->SetDeadline(m_replyMilliseconds);
    try {
        readReplies(requestID);
    } catch (...) {
        m_socket->SetDeadline(0);
        // Whatever was left unread would be taken for the next reply: the connection is done.
        m_socket->Disconnect();
        throw;
    }
    m_socket->SetDeadline(0);
}

// Reads replies until the one for requestID has arrived. Replies to other queued requests that are
// still waiting are stored in their own buffers on the way.
void TMongoWire::readReplies(int32_t requestID)
{
    TPendingRequest *awaited = nullptr;
    for (TPendingRequest &row : m_pendingRequests)
        if (row.RequestID == requestID)
            awaited = &row;
    if (!awaited)
        throw EMongoException("MongoWire: ReadMsg called on not queued requestID");
    // Buffer is nulled when a reply is stored, so a null here means the reply came in during an
    // earlier ReadMsg for another request.
    if (!awaited->Buffer) {
        // An earlier read already stored this reply in its buffer.
        awaited->RequestID = 0;
        return;
    }
    for (;;) {
        char header[12];
        int have = 0;
        while (have < 12) {
            const int received = m_socket->ReceiveBuf(header + have, 12 - have);
            if (received <= 0)
                throw EMongoException("MongoWire: invalid response");
            have += received;
        }
        // The first 12 header bytes are messageLength, the replying requestID and responseTo;
        // opCode is read later from the buffer.
        const int32_t messageLength = LoadInt32LE(header);
        const int32_t responseTo = LoadInt32LE(header + 8);
        // 16 is the full header, the smallest possible message.
        if (messageLength < 16)
            throw EMongoException("MongoWire: invalid response");
        // A length beyond what the server says it ever sends is a broken or hostile peer:
        // nothing of it is read (it could claim gigabytes).
        if (messageLength > m_serverInfo.MaxMessageSizeBytes)
            throw EMongoException("MongoWire: invalid response: a reply of " +
                                  std::to_string(messageLength) +
                                  " bytes is larger than the server's limit of " +
                                  std::to_string(m_serverInfo.MaxMessageSizeBytes) + " bytes");
        // Only a queued request that is still waiting for its reply can take it.
        TPendingRequest *row = nullptr;
        for (TPendingRequest &candidate : m_pendingRequests)
            if (candidate.RequestID != 0 && candidate.RequestID == responseTo && candidate.Buffer)
                row = &candidate;
        if (!row) {
            // A reply nobody waits for is read off and discarded before the error is thrown.
            char piece[ReceivePiece];
            int64_t rest = messageLength - 12;
            while (rest > 0) {
                const int received = m_socket->ReceiveBuf(
                    piece, static_cast<int>(rest < ReceivePiece ? rest : ReceivePiece));
                if (received <= 0)
                    break;
                rest -= received;
            }
            throw EMongoTransferError("MongoWire: unexpected response, requestID:"
                                      + std::to_string(responseTo));
        }
        TMemoryStream &buffer = *row->Buffer;
        // A null Buffer marks the reply as received. The row stays queued unless it is the one
        // awaited now, so a later ReadMsg for its ID finds it done.
        row->Buffer = nullptr;
        if (responseTo == requestID)
            row->RequestID = 0;
        buffer.Clear();
        buffer.Write(header, 12);
        receiveExactly(buffer, messageLength - 12);
        // Positions the buffer for its reader: OP_MSG sections start at 20. OP_REPLY's first
        // document starts at 36 (16 header + 4 flags + 8 cursorID + 4 startingFrom + 4
        // numberReturned), capped by a shorter message.
        const int32_t opCode = buffer.Int32At(12);
        if (opCode == OP_MSG)
            buffer.SetPosition(20);
        else
            buffer.SetPosition(messageLength < 36 ? messageLength : 36);
        if (responseTo == requestID)
            return;
    }
}

// Writes an OP_MSG with flagBits 0 and one kind-0 body section, then adds "$db" when the command
// lacks it.
void TMongoWire::OpenCommandMsg(IBSONDocument &command)
{
    OpenMsg(OP_MSG, 0, std::string());
    const char bodyKind = 0;
    m_sendBuffer.Write(&bodyKind, 1);
    const int64_t start = m_sendBuffer.Position();
    command.Save(m_sendBuffer, false);
    if (!command.GetElement("$db").IsNull())
        return;
    // Reopen the saved document at its terminator and add the database.
    const int64_t terminatorAt = m_sendBuffer.Position() - 1;
    m_sendBuffer.SetPosition(terminatorAt);
    const auto stringType = static_cast<char>(TBsonType::String);
    m_sendBuffer.Write(&stringType, 1);
    m_sendBuffer.WriteCString("$db");
    m_sendBuffer.WriteInt32(static_cast<int32_t>(m_databaseName.size() + 1));
    m_sendBuffer.WriteCString(m_databaseName);
    const char terminator = 0;
    m_sendBuffer.Write(&terminator, 1);
    m_sendBuffer.PutInt32At(static_cast<size_t>(start),
                            static_cast<int32_t>(m_sendBuffer.Position() - start));
}

// Sends the message opened earlier, waits for its reply in replyBuffer, and returns where that
// reply's body document lies.
TMsgBody TMongoWire::ExchangeMsg(TMemoryStream &replyBuffer,
                                 std::span<const std::string_view> tail)
{
    ReadMsg(CloseMsg(&replyBuffer, tail));
    return locateMsgBody(replyBuffer);
}

PBSONDocument TMongoWire::runMsgCommand(IBSONDocument &command)
{
    OpenCommandMsg(command);
    // The request has been sent, so the send buffer is free to take the reply.
    const TMsgBody body = ExchangeMsg(m_sendBuffer);
    // Loading starts at the body's length prefix, so only the body document is read.
    m_sendBuffer.SetPosition(static_cast<int64_t>(body.Offset));
    const PBSONDocument document = NewBSONDocument();
    document->Load(m_sendBuffer);
    return document;
}

// Sends OP_QUERY with numberToSkip 0 and numberToReturn 1, and reads the single reply document
// into the send buffer.
PBSONDocument TMongoWire::getLegacy(const std::string &collection, const PBSONDocument &query,
                                    const PBSONDocument &returnFields)
{
    OpenMsg(OP_QUERY, 0, collection);
    m_sendBuffer.WriteInt32(0);
    m_sendBuffer.WriteInt32(1);
    if (query)
        query->Save(m_sendBuffer, false);
    else
        writeEmptyDocument(m_sendBuffer);
    if (returnFields)
        returnFields->Save(m_sendBuffer, false);
    const int32_t requestID = CloseMsg(&m_sendBuffer);
    ReadMsg(requestID);
    // OP_REPLY responseFlags is at 16 and numberReturned at 32; Load starts at 36, where
    // readReplies left the position.
    const int32_t flags = m_sendBuffer.Int32At(16);
    if (flags & ReplyCursorNotFound)
        throw EMongoQueryError("MongoWire.Get: cursor not found");
    if (m_sendBuffer.Int32At(32) == 0)
        throw EMongoQueryError("MongoWire.Get: no documents returned");
    const PBSONDocument document = NewBSONDocument();
    document->Load(m_sendBuffer);
    // A failed query still returns one document, whose "$err" holds the message.
    if (flags & ReplyQueryFailure)
        throw EMongoQueryError("MongoWire.Get: " + document->GetElement("$err").AsText());
    return document;
}

PBSONDocument TMongoWire::findOne(const std::string &collection, const PBSONDocument &query,
                                  const PBSONDocument &returnFields)
{
    // Flags 0, skip 0 and numberToReturn -1 become limit 1 with singleBatch, so the server returns
    // at most one document and keeps no cursor.
    const PBSONDocument command = findCommand(collection, query, returnFields, 0, 0, -1);
    OpenCommandMsg(*command);
    const TMsgBody body = ExchangeMsg(m_sendBuffer);
    // Offsets are read straight from the reply bytes; only the first document is loaded.
    const TCursorReply reply = readCursorReply(m_sendBuffer.Bytes(), body.Offset);
    if (reply.Ok != 1) {
        if (reply.Code == CursorNotFoundCode)
            throw EMongoQueryError("MongoWire.Get: cursor not found");
        throw EMongoQueryError("MongoWire.Get: " + reply.ErrorMessage);
    }
    if (reply.DocumentOffsets.empty())
        throw EMongoQueryError("MongoWire.Get: no documents returned");
    m_sendBuffer.SetPosition(static_cast<int64_t>(reply.DocumentOffsets.front()));
    const PBSONDocument document = NewBSONDocument();
    document->Load(m_sendBuffer);
    return document;
}

// Legacy servers get OP_QUERY. With OP_MSG, "$cmd" means the query is itself a command; any other
// collection becomes a find for one document.
PBSONDocument TMongoWire::Get(const std::string &collection, const PBSONDocument &query,
                              const PBSONDocument &returnFields)
{
    globalLog().Debug("TMongoWire.Get: " + m_databaseName + "." + collection + " "
                      + firstKey(query));
    if (!UsesOpMsg())
        return getLegacy(collection, query, returnFields);
    if (collection == "$cmd") {
        // A null query is sent as an empty command.
        const PBSONDocument command = query ? query : NewBSONDocument();
        return runMsgCommand(*command);
    }
    return findOne(collection, query, returnFields);
}

// Returns the reply only when "ok" is 1; otherwise throws an EMongoCommandError carrying the
// numeric code (0 when absent) and the server's message.
PBSONDocument TMongoWire::Command(const PBSONDocument &command)
{
    const PBSONDocument reply = Get("$cmd", command);
    if (reply->GetElement("ok").NumberEquals(1))
        return reply;
    const std::string name = firstKey(command);
    int code = 0;
    double number = 0;
    if (reply->GetElement("code").TryNumber(number))
        integerOf(number, code);
    // For code 11000 the suffix is " (code 11000)"; a zero code adds nothing.
    const std::string codeText = code != 0 ? " (code " + std::to_string(code) + ")" : "";
    const TVariant &message = reply->GetElement("errmsg");
    if (message.IsNull())
        throw EMongoCommandError("Unspecified error with \"" + name + "\"" + codeText, code,
                                 std::string());
    // A non-string errmsg is rendered as text.
    const std::string text = message.IsString() ? message.StringValue() : message.AsText();
    throw EMongoCommandError(CommandFailedText(name, text) + codeText, code, text);
}

// Runs the command against "admin" and restores the current database both when it returns and when
// it throws.
PBSONDocument TMongoWire::AdminCommand(const PBSONDocument &command)
{
    const std::string databaseName = m_databaseName;
    m_databaseName = "admin";
    try {
        const PBSONDocument reply = Command(command);
        m_databaseName = databaseName;
        return reply;
    } catch (...) {
        m_databaseName = databaseName;
        throw;
    }
}

// Sends an insert command with a one-element "documents" array. Command throws when "ok" is not 1;
// CheckWriteReply then throws on write or write-concern errors.
void TMongoWire::Insert(const std::string &collection, const PBSONDocument &document)
{
    if (!document)
        throw EMongoException("MongoWire.Insert: Doc required");
    auto documents = TVariantArray::Create(varUnknown, 1);
    documents->Items()[0].SetDocument(document);
    const PBSONDocument command = NewBSONDocument();
    command->SetElement("insert", TVariant::FromString(collection));
    command->SetElement("documents", TVariant::FromArray(std::move(documents)));
    CheckWriteReply("insert", *Command(command));
}

// Takes the first entry of the document's pair array, or an empty string when the document has no
// elements.
std::string CommandName(const IBSONDocument &command)
{
    const auto pairs = command.ToPairArray();
    return pairs->Count(0) > 0 ? pairs->Items()[0].StringValue() : std::string();
}

// For example, ("insert", "dup key") gives: Command "insert" failed: dup key.
std::string CommandFailedText(std::string_view commandName, std::string_view message)
{
    return "Command \"" + std::string(commandName) + "\" failed: " + std::string(message);
}

// Resets the outcome to success with no errors, so it can be reused.
void TWriteOutcome::Clear()
{
    Ok = true;
    CommandError.clear();
    WriteErrors.clear();
    WriteConcernError.clear();
}

namespace {

// Missing parts keep their defaults: the message "write error", and the Index and Code the struct
// starts with.
TWriteError writeErrorOf(const TVariant &item)
{
    TWriteError entry;
    entry.Message = "write error";
    const PBSONDocument error = item.DocumentValue();
    if (!error)
        return entry;
    // A position that is no whole number within the int range names no row (and converting
    // it would be undefined).
    double index = -1;
    // 3.0 becomes index 3; 2.5, -1 or 3e9 leave Index unset.
    if (error->GetElement("index").TryNumber(index) && index >= 0 && index < 2e9 &&
        index == static_cast<double>(static_cast<int>(index)))
        entry.Index = static_cast<int>(index);
    const std::string message = error->GetElement("errmsg").AsText();
    if (!message.empty())
        entry.Message = message;
    double code = 0;
    // A code inside (-2e9, 2e9) is truncated toward zero into Code.
    if (error->GetElement("code").TryNumber(code) && code > -2e9 && code < 2e9)
        entry.Code = static_cast<int>(code);
    return entry;
}

} // namespace

// A failed command fills only CommandError and returns, so write errors are read only from a reply
// with "ok" 1.
void ReadWriteReply(std::string_view commandName, const IBSONDocument &reply,
                    TWriteOutcome &outcome)
{
    outcome.Clear();
    if (!reply.GetElement("ok").NumberEquals(1)) {
        outcome.Ok = false;
        const TVariant &message = reply.GetElement("errmsg");
        outcome.CommandError = message.IsNull()
                                   ? "Unspecified error with \"" + std::string(commandName) + "\""
                                   : CommandFailedText(commandName, message.AsText());
        return;
    }
    const TVariant &writeErrors = reply.GetElement("writeErrors");
    // An array stored as bytes holds no items to read, so it yields no write errors.
    if (writeErrors.IsArray() && writeErrors.ArrayValue() && !writeErrors.ArrayValue()->IsBytes())
        for (const TVariant &item : writeErrors.ArrayValue()->Items())
            outcome.WriteErrors.push_back(writeErrorOf(item));
    // An empty errmsg still records a write-concern error, so the outcome never looks successful
    // when that field is present.
    if (const PBSONDocument concern = reply.GetElement("writeConcernError").DocumentValue()) {
        outcome.WriteConcernError = concern->GetElement("errmsg").AsText();
        if (outcome.WriteConcernError.empty())
            outcome.WriteConcernError = "write concern error";
    }
}

// Throws only for write errors or a write-concern error, taking the first write error first. A
// failed "ok" fills CommandError, which this does not inspect.
void CheckWriteReply(const std::string &commandName, const IBSONDocument &reply)
{
    TWriteOutcome outcome;
    ReadWriteReply(commandName, reply, outcome);
    std::string message = outcome.WriteErrors.empty() ? outcome.WriteConcernError
                                                      : outcome.WriteErrors.front().Message;
    if (message.empty())
        return;
    // Writes before the failure (or after it, unordered) stay done: say how many.
    double written = 0;
    // For example: Command "insert" failed: dup key; n = 2.
    if (reply.GetElement("n").TryNumber(written) && written > 0)
        message += "; n = " + reply.GetElement("n").AsText();
    throw EMongoCommandError(CommandFailedText(commandName, message));
}

// Any exception, including a lost connection, reads as not alive. The database name is restored
// afterwards in every case.
bool TMongoWire::Ping()
{
    const std::string databaseName = m_databaseName;
    bool alive = false;
    try {
        m_databaseName = "admin";
        alive = Get("$cmd", BuildBSONDocument({"ping", 1}))->GetElement("ok").NumberEquals(1);
    } catch (...) {
        alive = false;
    }
    m_databaseName = databaseName;
    return alive;
}

// ------------------------------------------------------------------------------------------------

TMongoWireQuery::TMongoWireQuery(TMongoWire &wire)
    : m_wire(wire), m_replyBuffer(SendBufferCapacity)
{
}

// Exceptions derived from std::exception are logged rather than let out of the destructor.
TMongoWireQuery::~TMongoWireQuery()
{
    try {
        KillCursor();
    } catch (const std::exception &error) {
        globalLog().Debug(std::string("TMongoWireQuery.KillCursor: ") + error.what());
    }
}

// The reply goes into this query's own buffer, so several queries can share one wire without
// overwriting each other's batches.
void TMongoWireQuery::sendCursorCommand(IBSONDocument &command)
{
    m_wire.OpenCommandMsg(command);
    const TMsgBody body = m_wire.ExchangeMsg(m_replyBuffer);
    m_documentOffsets.clear();
    readCursorDocument(body.Offset);
}

// Kills any earlier cursor first. The collection is kept for getMore and killCursors.
// NumberToSkip, NumberToReturn and Limit shape the request.
void TMongoWireQuery::Query(const std::string &collection, const PBSONDocument &query,
                            int32_t flags, const PBSONDocument &returnFields)
{
    KillCursor();
    globalLog().Debug("TMongoWireQuery.Query: " + m_wire.DatabaseName() + "." + collection);
    m_collection = collection;
    if (m_wire.UsesOpMsg()) {
        const PBSONDocument command = findCommand(collection, query, returnFields, flags,
                                                  NumberToSkip, NumberToReturn, Limit);
        sendCursorCommand(*command);
        return;
    }
    // Legacy path: the flags go into the OP_QUERY header at 16, followed by skip and
    // numberToReturn.
    m_wire.OpenMsg(OP_QUERY, flags, collection);
    TMemoryStream &buffer = m_wire.SendBuffer();
    buffer.WriteInt32(NumberToSkip);
    buffer.WriteInt32(NumberToReturn);
    if (query)
        query->Save(buffer, false);
    else
        writeEmptyDocument(buffer);
    if (returnFields)
        returnFields->Save(buffer, false);
    readResponse(m_wire.CloseMsg(&m_replyBuffer));
}

// Opens a cursor from a command whose reply holds a "cursor" document, such as one with
// firstBatch.
void TMongoWireQuery::OpenCursor(const std::string &collection, const PBSONDocument &command)
{
    KillCursor();
    globalLog().Debug("TMongoWireQuery.OpenCursor: " + m_wire.DatabaseName() + "." + collection +
                      " " + firstKey(command));
    m_collection = collection;
    if (m_wire.UsesOpMsg()) {
        sendCursorCommand(*command);
        return;
    }
    // Older servers answer a command with one OP_REPLY document that holds the cursor.
    m_wire.OpenMsg(OP_QUERY, 0, "$cmd");
    TMemoryStream &buffer = m_wire.SendBuffer();
    buffer.WriteInt32(0);
    // numberToReturn -1 asks for the single command-reply document.
    buffer.WriteInt32(-1);
    command->Save(buffer, false);
    readResponse(m_wire.CloseMsg(&m_replyBuffer));
    if (m_numberReturned == 0)
        throw EMongoQueryError("MongoWire.Query: no documents returned");
    // That document starts at 36, the first document of an OP_REPLY.
    readCursorDocument(36);
}

// Counts are zeroed before the check, so a failed reply leaves nothing to read. A lost cursor also
// zeroes its ID, so KillCursor will not try to kill it.
void TMongoWireQuery::readCursorDocument(size_t bodyOffset)
{
    TCursorReply reply = readCursorReply(m_replyBuffer.Bytes(), bodyOffset);
    m_documentIndex = 0;
    m_numberReturned = 0;
    if (reply.Ok != 1) {
        if (reply.Code == CursorNotFoundCode) {
            m_cursorID = 0;
            throw EMongoQueryError("MongoWire.Query: cursor not found");
        }
        throw EMongoQueryError("MongoWire.Query: " + reply.ErrorMessage);
    }
    m_cursorID = reply.CursorID;
    m_documentOffsets = std::move(reply.DocumentOffsets);
    // The size of the offsets vector is used because non-document items were skipped.
    m_numberReturned = static_cast<int32_t>(m_documentOffsets.size());
}

// Reads OP_REPLY's cursorID at 20, numberReturned at 32 and flags at 16. The offsets are cleared
// so Next reads the documents in sequence from 36.
void TMongoWireQuery::readResponse(int32_t requestID)
{
    m_wire.ReadMsg(requestID);
    m_documentOffsets.clear();
    m_cursorID = m_replyBuffer.Int64At(20);
    m_numberReturned = m_replyBuffer.Int32At(32);
    m_documentIndex = 0;
    const int32_t flags = m_replyBuffer.Int32At(16);
    if (flags & ReplyCursorNotFound)
        throw EMongoQueryError("MongoWire.Query: cursor not found");
    if (flags & ReplyQueryFailure) {
        m_numberReturned = 0;
        const PBSONDocument error = NewBSONDocument();
        error->Load(m_replyBuffer);
        throw EMongoQueryError("MongoWire.Query: " + error->GetElement("$err").AsText());
    }
}

// When the batch is used up and the cursor is still open, fetches the next batch first. An empty
// next batch, as from a tailable cursor with no new data, returns false.
bool TMongoWireQuery::Next(const PBSONDocument &document)
{
    if (!document)
        throw EMongoException("MongoWireQuery.Next: Doc required");
    if (m_documentIndex >= m_numberReturned) {
        if (m_cursorID == 0)
            return false;
        if (m_wire.UsesOpMsg()) {
            const PBSONDocument command = NewBSONDocument();
            command->SetElement("getMore", TVariant::FromInt64(m_cursorID));
            command->SetElement("collection", TVariant::FromString(m_collection));
            if (NumberToReturn > 0)
                command->SetElement("batchSize", TVariant::FromInt32(NumberToReturn));
            sendCursorCommand(*command);
        } else {
            // OP_GET_MORE body: numberToReturn, then the cursor ID.
            m_wire.OpenMsg(OP_GET_MORE, 0, m_collection);
            m_wire.SendBuffer().WriteInt32(NumberToReturn);
            m_wire.SendBuffer().WriteInt64(m_cursorID);
            readResponse(m_wire.CloseMsg(&m_replyBuffer));
        }
        if (m_numberReturned == 0)
            return false;
    }
    // NumberToSkip counts the documents consumed, so a later Query starts after them.
    ++NumberToSkip;
    ++m_documentIndex;
    // Values are cleared so fields of the previous document cannot remain in the new one.
    document->ClearValues();
    // Command replies locate each document; legacy replies hold them one after another.
    if (!m_documentOffsets.empty())
        m_replyBuffer.SetPosition(
            static_cast<int64_t>(m_documentOffsets[static_cast<size_t>(m_documentIndex - 1)]));
    document->Load(m_replyBuffer);
    return true;
}

// A zero ID means there is nothing to kill.
void TMongoWireQuery::KillCursor()
{
    if (m_cursorID == 0)
        return;
    const int64_t cursorID = m_cursorID;
    // Zeroed before sending, so a failing kill is not repeated by a later call or by the
    // destructor.
    m_cursorID = 0;
    if (m_wire.UsesOpMsg()) {
        // Commands are always answered; the reply is read so that it cannot be mistaken for
        // the answer of a later request.
        auto cursors = TVariantArray::Create(varInt64, 1);
        cursors->Items()[0].SetInt64(cursorID);
        const PBSONDocument command = NewBSONDocument();
        command->SetElement("killCursors", TVariant::FromString(m_collection));
        command->SetElement("cursors", TVariant::FromArray(std::move(cursors)));
        m_wire.OpenCommandMsg(*command);
        m_wire.ExchangeMsg(m_replyBuffer);
        m_numberReturned = 0;
        m_documentOffsets.clear();
        return;
    }
    // Legacy OP_KILL_CURSORS: a count of one and the ID. The server sends no reply, so no buffer
    // is registered for one.
    m_wire.OpenMsg(OP_KILL_CURSORS, 0, std::string());
    m_wire.SendBuffer().WriteInt32(1);
    m_wire.SendBuffer().WriteInt64(cursorID);
    m_wire.CloseMsg(nullptr);
}
