#pragma once

#include "UBsonDocument.h"
#include "UMongoUpsertStatement.h"
#include "UMongoWire.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One "insert" command of many documents, composed as an OP_MSG: the command in the body
// section and the documents in a "documents" sequence, each row encoded once, straight into
// the message that goes out. An upsert batch is one "update" command instead, whose "updates"
// sequence holds a statement per document that replaces the document of its _id or inserts
// it (UpsertStatement); everything else works alike. An upsert batch by insert is an "insert"
// command of the documents, whose refused documents (their _id is taken, mostly) then go again
// as upsert statements (UpsertRefused): for a server that looks through the whole collection
// for each upsert of a new _id (FerretDB 1), where an insert finds the _id in its index. The
// message is kept apart from the wire's own
// buffer, so that other users of the same connection (the catalogue, the query window) can run
// commands while rows are being gathered.
//
// The documents of an insert may refer to large binary values where they lie (References):
// the message then holds everything but their bytes, its lengths count them, and Send writes
// the message's pieces and those bytes in their order, so that a value of megabytes is never
// copied into the message. The bytes must stay where they lie until the message is sent again
// or restarted.
class TMongoInsertBatch
{
public:
    enum class TAppendResult
    {
        Added,
        // The document alone is larger than the server takes; nothing was added.
        TooLarge,
        // The message has no room left for the document: send it, Restart, then AppendCarried.
        Overflow,
    };

    enum class TWriteKind
    {
        Insert,
        Upsert,
        UpsertByInsert,
    };

    TMongoInsertBatch();

    // Empties the message and sets what it writes where, and how. Unordered writes go on past
    // a rejected document; ordered ones stop there.
    void Start(const std::string &database, const std::string &collection, bool ordered,
               TWriteKind kind = TWriteKind::Insert);
    TWriteKind Kind() const { return m_kind; }
    // The server's limits from its handshake.
    void SetLimits(int64_t maxDocumentSize, int64_t maxMessageSize);

    TAppendResult Append(IBSONDocument &document);
    // The same for a document the caller encodes itself: encode(stream) writes one whole
    // document at the end of the stream, or raises with nothing of it kept.
    // An encoder that takes References may add to them.
    template <class TEncode>
    TAppendResult AppendEncoded(TEncode &&encode)
    {
        const size_t start = m_message.Size();
        m_message.SetPosition(static_cast<int64_t>(start));
        try {
            if (m_kind == TWriteKind::Upsert)
                UpsertStatement::Begin(m_message);
            encode(m_message);
            if (m_kind == TWriteKind::Upsert)
                UpsertStatement::Finish(m_message, start);
            else if (m_kind == TWriteKind::UpsertByInsert)
                UpsertStatement::RequireId(m_message.Bytes().substr(start));
        } catch (...) {
            m_message.SetSize(start);
            m_message.SetPosition(static_cast<int64_t>(start));
            m_references.DropFrom(start);
            throw;
        }
        return finishAppend(start);
    }
    // Where an encoder may refer to bytes instead of writing them into the message: an insert's
    // documents only (an upsert's statement is read back from the message to be wrapped or
    // sent again, and writes them whole). Nothing for the other kinds.
    TBsonReferences *References()
    {
        return m_kind == TWriteKind::Insert ? &m_references : nullptr;
    }
    // Bytes of the documents that the message refers to.
    size_t ReferencedBytes() const { return m_references.Bytes(); }
    // Writes the bytes the message refers to into it, each at its place, and refers to none:
    // for bytes that do not stay where they lie until the message is sent (a value the next
    // row overwrites), referred to only while their document was measured against the
    // message's room.
    void WriteReferenced();
    // Empties the message, keeping database, collection and order.
    void Restart();
    // Adds the document that did not fit the message before Restart.
    void AppendCarried();
    bool HasCarried() const { return !m_carried.empty(); }
    void DropCarried()
    {
        m_carried.clear();
        m_carriedReferences.clear();
    }

    int Count() const { return m_count; }
    // Bytes of the message after its 20-byte header, those referred to included.
    size_t BodySize() const { return m_message.Size() + m_references.Bytes(); }
    // The size of the last document offered to Append.
    int64_t LastDocumentSize() const { return m_lastDocumentSize; }
    int64_t MaxDocumentSize() const { return m_maxDocumentSize; }

    // Sends the message and reads the reply into the outcome. Transport and protocol failures
    // raise the wire's errors; what the server refused is reported in the outcome.
    void Send(TMongoWire &wire, TWriteOutcome &outcome);

    // The message after its header and flag bits, as it goes out but for the bytes it refers
    // to.
    std::string_view Bytes() const { return m_message.Bytes(); }
    // The message after its header and flag bits as Send writes it: its own bytes up to each
    // value it refers to, that value's bytes where they lie, and so on. Valid until the
    // message changes.
    std::span<const std::string_view> Pieces();
    // The encoded document at the position (from 0, in the order of Append) of the message;
    // the bytes it refers to are not in it (see DocumentElements).
    std::string_view Document(int index) const;
    // The top-level elements of that document, binary values it refers to included.
    std::vector<TBsonElementView> DocumentElements(int index) const;
    // Reads an insert reply body (a BSON document) into the outcome.
    void ReadReply(std::string_view replyBody, TWriteOutcome &outcome);
    // Whether the last reply accounts for every document of the message: the documents it
    // counts as written ("n") and those it refused add up to them. A server that stops at the
    // first refused document of an unordered upsert, or names the wrong one, does not.
    bool ReplyAccountsFor(int documents, const TWriteOutcome &outcome) const;
    // Sends the document at the position alone, in a command of its own, and reads the reply
    // into the outcome: an upsert can be sent again without harm, so a batch whose reply
    // cannot say which of its documents were refused is sent again document by document.
    void SendOne(TMongoWire &wire, int index, TWriteOutcome &outcome);
    // After an upsert batch by insert was sent: the documents its reply refused (all of them
    // when the reply does not account for each) go again as upsert statements, in update
    // commands of at most maxStatements. The outcome then tells of those statements only, by
    // the positions of their documents in the message; a refused update command refuses each
    // of its documents with its error.
    void UpsertRefused(TMongoWire &wire, int maxStatements, TWriteOutcome &outcome);

    // CommandFailedText of "insert": the form the wire gives a failed insert.
    static std::string InsertErrorText(std::string_view message);
    // CommandFailedText of the command of the batch's write errors ("insert" or "update"; an
    // upsert batch by insert reports those of its updates).
    std::string ErrorText(std::string_view message) const;

private:
    void beginMessage();
    // The body section of the batch's command, or of another one into the same collection.
    void writeBody(TMemoryStream &message, const char *command) const;
    // Sends the statements of the documents at the positions as one update command; the
    // outcome's positions are those of the message.
    void sendUpserts(TMongoWire &wire, const std::vector<int> &positions, TWriteOutcome &outcome);
    const char *commandName() const;
    std::string_view sequenceName() const;
    // The statement (or document) at the position as it lies in the message.
    std::string_view statement(int index) const;
    void exchange(TMongoWire &wire, std::span<const std::string_view> message, const char *command,
                  TWriteOutcome &outcome);
    void readReply(std::string_view replyBody, const char *command, TWriteOutcome &outcome);
    // Takes the document just written from start on, or leaves it out when it does not fit.
    TAppendResult finishAppend(size_t start);
    // Keeps the length of the document sequence current.
    void finishSequence();

    std::string m_database;
    std::string m_collection;
    bool m_ordered = false;
    TWriteKind m_kind = TWriteKind::Insert;
    int64_t m_maxDocumentSize = MaxBsonDocumentSize;
    int64_t m_maxMessageSize = 48000000;

    TMemoryStream m_message;
    size_t m_sequenceStart = 0;
    int m_count = 0;
    // Where each document of the message starts.
    std::vector<uint32_t> m_documentStarts;
    int64_t m_lastDocumentSize = 0;
    // The largest document appended since Restart, and the size from which Restart gives
    // the message's memory back.
    int64_t m_largestDocument = 0;
    static constexpr int64_t LargeDocumentBytes = 1024 * 1024;
    std::string m_carried;
    // The references of the carried document, from its start.
    std::vector<TBsonByteReference> m_carriedReferences;
    TBsonReferences m_references;
    // The pieces Send writes: the message's between the bytes it refers to, and those.
    std::vector<std::string_view> m_pieces;

    TMemoryStream m_reply;
    PBSONDocument m_replyDocument;
    // "n" of the last reply: the documents it wrote (for an update, matched or inserted).
    int64_t m_replyCount = 0;
    // The message of SendOne and of UpsertRefused's updates.
    TMemoryStream m_single;
};
