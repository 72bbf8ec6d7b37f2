#pragma once

#include "UBsonDocument.h"
#include "UTcpSocket.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class EMongoException : public Exception
{
public:
    using Exception::Exception;
};

class EMongoConnectFailed : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

class EMongoNotConnected : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

class EMongoTransferError : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

class EMongoQueryError : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

// A command the server answered with "ok" other than 1: the server's code (0 when it gave
// none) and its errmsg come with it.
class EMongoCommandError : public EMongoException
{
public:
    using EMongoException::EMongoException;
    EMongoCommandError(std::string message, int code, std::string serverMessage)
        : EMongoException(std::move(message)), Code(code), ServerMessage(std::move(serverMessage))
    {}

    int Code = 0;
    std::string ServerMessage;
};

// Server error codes the client tells apart.
constexpr int NamespaceNotFoundCode = 26;
constexpr int NamespaceExistsCode = 48;
constexpr int DuplicateKeyCode = 11000;

// Raised by both authentication mechanisms: "MongoWire: failed to authenticate as " followed by
// the user name in double quotes.
class EMongoAuthenticationFailed : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

// Message operation codes.
constexpr int32_t OP_REPLY = 1;
constexpr int32_t OP_QUERY = 2004;
constexpr int32_t OP_GET_MORE = 2005;
constexpr int32_t OP_KILL_CURSORS = 2007;
constexpr int32_t OP_MSG = 2013;

// OP_REPLY flags.
constexpr int32_t ReplyCursorNotFound = 1;
constexpr int32_t ReplyQueryFailure = 2;

// From this wire version on, servers take commands as OP_MSG and cursors as commands.
constexpr int OpMsgWireVersion = 6;

struct TMongoWireOptions
{
    TSocketTimeouts Timeouts;
    TTlsOptions Tls;
    // "<auth database>.<user>": the handshake then asks which SASL mechanisms the user has.
    std::string SaslSupportedMechsUser;
};

// What the server told about itself in the handshake.
struct TMongoServerInfo
{
    bool Answered = false;
    int MaxWireVersion = 0;
    int64_t MaxBsonObjectSize = MaxBsonDocumentSize;
    int64_t MaxMessageSizeBytes = 48000000;
    int64_t MaxWriteBatchSize = 100000;
    // Present only when the handshake named a user.
    bool HasSaslSupportedMechs = false;
    std::vector<std::string> SaslSupportedMechs;
    // The "<database>.<user>" the list belongs to.
    std::string SaslSupportedMechsUser;

    // What buildInfo told of the server, once TMongoWire::ServerKind asked (the handshake's
    // answer does not tell FerretDB from MongoDB).
    bool KindKnown = false;
    // "v1.24.2" for FerretDB; empty for MongoDB.
    std::string FerretDbVersion;
    // The most statements one update or delete command may hold (0: no limit but
    // MaxWriteBatchSize): FerretDB 1 never answers a command of 100 or more, and every later
    // command of any client then waits behind it (the statements of all its clients' commands
    // at once count together: see TMongoWriter::DefaultLimitedUpdateBatchSize).
    int64_t MaxWriteStatements = 0;
    static constexpr int64_t FerretDb1MaxWriteStatements = 99;

    // FerretDB before version 2.
    bool IsFerretDb1() const;
};

// Where the body section of an OP_MSG reply lies in its buffer.
struct TMsgBody
{
    size_t Offset = 0;
    size_t Length = 0;
};

// The client side of one connection to one database. Commands go to "$cmd": as OP_MSG to
// servers that speak it (wire version 6 and later), as OP_QUERY to older ones.
//
// A wire keeps no locks: it is used by one thread at a time, the one that owns its connection
// (the program's threads and which connection each owns are listed in docs/architecture.md).
// Its send buffer, its pending replies and the database name that Ping and AdminCommand switch
// for one call would be torn by a second thread.
class TMongoWire
{
public:
    explicit TMongoWire(std::string databaseName);
    ~TMongoWire();
    TMongoWire(const TMongoWire &) = delete;
    TMongoWire &operator=(const TMongoWire &) = delete;

    void Open(const std::string &host, int port);
    void Open(const std::string &host, int port, const TMongoWireOptions &options);
    void Close();

    // One request, one reply document.
    PBSONDocument Get(const std::string &collection, const PBSONDocument &query,
                      const PBSONDocument &returnFields = nullptr);
    // Get on "$cmd" that also demands "ok" = 1.
    PBSONDocument Command(const PBSONDocument &command);
    // Command in the database "admin" (renameCollection, for one, is only taken there).
    PBSONDocument AdminCommand(const PBSONDocument &command);
    // The command {"insert": collection, "documents": [document]}; per-document write errors
    // fail it as well.
    void Insert(const std::string &collection, const PBSONDocument &document);
    // Never raises.
    bool Ping();

    const std::string &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(std::string databaseName) { m_databaseName = std::move(databaseName); }
    const TMongoServerInfo &ServerInfo() const { return m_serverInfo; }
    // The server info with its kind: asks buildInfo the first time on this connection (after
    // the logon, which FerretDB wants first). A server that does not answer it is taken for
    // MongoDB; transport failures raise.
    const TMongoServerInfo &ServerKind();
    // True when commands travel as OP_MSG.
    bool UsesOpMsg() const { return m_serverInfo.MaxWireVersion >= OpMsgWireVersion; }
    // Asks the server again who it is (after the handshake, for one user's SASL mechanisms).
    void Handshake(const std::string &saslSupportedMechsUser);
    // The longest a whole reply may take, from the request's end to its last byte
    // (milliseconds, 0: no bound). Open bounds its handshake by the connect time-out and then
    // sets the receive time-out; a logon that follows bounds itself by the connect time-out
    // too.
    void SetReplyTimeout(int milliseconds) { m_replyMilliseconds = milliseconds; }
    int ReplyTimeout() const { return m_replyMilliseconds; }
    TTcpSocket &Socket() { return *m_socket; }
    int32_t NextRequestID() const { return m_nextRequestID; }
    // For tests of the request-id wrap.
    void SetNextRequestID(int32_t requestID) { m_nextRequestID = requestID; }

    // The message framing, shared with the cursor and the insert batch.
    void OpenMsg(int32_t opCode, int32_t flags, const std::string &collection);
    // The message is what SendBuffer holds followed by the tail, which goes out from where it
    // lies, its pieces in their order.
    int32_t CloseMsg(TMemoryStream *replyBuffer, std::string_view tail = {})
    {
        return CloseMsg(replyBuffer, std::span(&tail, 1));
    }
    int32_t CloseMsg(TMemoryStream *replyBuffer, std::span<const std::string_view> tail);
    void ReadMsg(int32_t requestID);
    TMemoryStream &SendBuffer() { return m_sendBuffer; }

    // Every OP_MSG goes out and comes back through these two. OpenCommandMsg starts one whose
    // body section is the command, with "$db" added when it lacks one (OpenMsg(OP_MSG, ...)
    // starts one whose sections the caller writes into SendBuffer). ExchangeMsg sends it,
    // reads the reply into the buffer (which may be the send buffer) and answers where the
    // reply's body lies; a reply that is no well-formed OP_MSG fails with
    // "MongoWire: invalid response".
    void OpenCommandMsg(IBSONDocument &command);
    TMsgBody ExchangeMsg(TMemoryStream &replyBuffer, std::string_view tail = {})
    {
        return ExchangeMsg(replyBuffer, std::span(&tail, 1));
    }
    TMsgBody ExchangeMsg(TMemoryStream &replyBuffer, std::span<const std::string_view> tail);

private:
    struct TPendingRequest
    {
        int32_t RequestID = 0;
        TMemoryStream *Buffer = nullptr;
    };

    void receiveExactly(TMemoryStream &buffer, int64_t count);
    void readReplies(int32_t requestID);
    PBSONDocument getLegacy(const std::string &collection, const PBSONDocument &query,
                            const PBSONDocument &returnFields);
    PBSONDocument runMsgCommand(IBSONDocument &command);
    PBSONDocument findOne(const std::string &collection, const PBSONDocument &query,
                          const PBSONDocument &returnFields);

    std::unique_ptr<TTcpSocket> m_socket;
    TMemoryStream m_sendBuffer;
    // The pieces of the message being sent: the send buffer's, then the tail's.
    std::vector<std::string_view> m_sendPieces;
    std::string m_databaseName;
    std::vector<TPendingRequest> m_pendingRequests;
    int32_t m_nextRequestID = 1;
    TMongoServerInfo m_serverInfo;
    int m_replyMilliseconds = TSocketTimeouts().ReceiveMilliseconds;
};

// The first key of a command document, which names the command; empty for an empty document.
std::string CommandName(const IBSONDocument &command);

// "Command \"<name>\" failed: <message>", the text of a command the server refused.
std::string CommandFailedText(std::string_view commandName, std::string_view message);

// A document that a write command refused: its position among the command's documents and the
// server's text ("write error" when it gave none). A position that is no whole number within
// the int range, or an entry that is no document, names no document: -1.
struct TWriteError
{
    int Index = -1;
    std::string Message;
    // The server's error code (11000: a duplicate key); 0 when it gave none.
    int Code = 0;
};

// What the reply of a write command (insert, update, delete) reports besides the writes done.
struct TWriteOutcome
{
    // The command as a whole ran ("ok": 1); otherwise nothing was written.
    bool Ok = true;
    // Of a command that did not run: CommandFailedText of the server's errmsg, or
    // "Unspecified error with \"<name>\"" without one.
    std::string CommandError;
    // Documents the server refused while it took the others.
    std::vector<TWriteError> WriteErrors;
    // The write concern could not be met: the documents are in, but not as safely as asked.
    std::string WriteConcernError;

    void Clear();
};

// The one reader of write replies; it keeps the outcome's memory from reply to reply.
void ReadWriteReply(std::string_view commandName, const IBSONDocument &reply,
                    TWriteOutcome &outcome);

// A write command's reply whose "ok" is 1 may still carry rejected writes (a duplicate key, a
// failed validation) or a write concern error: those fail as EMongoCommandError
// CommandFailedText(name, first errmsg), with "; n = <n>" when some writes were done.
void CheckWriteReply(const std::string &commandName, const IBSONDocument &reply);

// A cursor over one query on a wire.
class TMongoWireQuery
{
public:
    explicit TMongoWireQuery(TMongoWire &wire);
    ~TMongoWireQuery();
    TMongoWireQuery(const TMongoWireQuery &) = delete;
    TMongoWireQuery &operator=(const TMongoWireQuery &) = delete;

    int32_t NumberToReturn = 0;
    int32_t NumberToSkip = 0;
    // The most documents a find gives (0: no limit), for servers that take cursors as commands;
    // older servers never hear of it, so the caller counts as well.
    int64_t Limit = 0;

    // A find; "$query"/"$orderby" wrappers carry a sort.
    void Query(const std::string &collection, const PBSONDocument &query, int32_t flags,
               const PBSONDocument &returnFields = nullptr);
    // A cursor that a command opens (aggregate, listCollections); the collection is the one its
    // getMore and killCursors name ("$cmd.listCollections" for the listing).
    void OpenCursor(const std::string &collection, const PBSONDocument &command);
    // Loads the next result into the given document; false after the last one.
    bool Next(const PBSONDocument &document);
    void KillCursor();

    int64_t CursorID() const { return m_cursorID; }
    // Documents of the current batch that Next gives before it asks the server again.
    int32_t RemainingInBatch() const { return m_numberReturned - m_documentIndex; }

private:
    void readResponse(int32_t requestID);
    // A command's reply that holds a cursor: its id and where its batch's documents start.
    void readCursorDocument(size_t bodyOffset);
    void sendCursorCommand(IBSONDocument &command);

    TMongoWire &m_wire;
    TMemoryStream m_replyBuffer;
    int32_t m_documentIndex = 0;
    int32_t m_numberReturned = 0;
    std::string m_collection;
    int64_t m_cursorID = 0;
    // OP_MSG replies: where each batch document starts in the reply buffer.
    std::vector<size_t> m_documentOffsets;
};
