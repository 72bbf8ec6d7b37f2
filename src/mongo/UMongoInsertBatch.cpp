/*
 * Builds MongoDB OP_MSG write commands in a buffer of its own and sends them over a TMongoWire.
 * Start, through beginMessage, writes the body section and an empty document sequence. Each append
 * writes one document or upsert statement at the end of the message; finishAppend checks it
 * against the document and message limits, and finishSequence keeps the sequence's length current.
 * A document that does not fit is moved to m_carried, so the caller sends, calls Restart, then
 * AppendCarried. Bytes held by reference count in every length and go out between the message's
 * pieces, and each reply is loaded into one reused document whose "n" feeds ReplyAccountsFor and
 * UpsertRefused.
 */
#include "UMongoInsertBatch.h"

#include "ULog.h"

#include <algorithm>
#include <cstring>

namespace {

// Section kinds of OP_MSG.
constexpr char BodySection = 0;
// The identifier of a kind-1 section names the command's array field: "documents" for insert and
// "updates" for update, picked by sequenceName from the batch kind.
constexpr char SequenceSection = 1;
constexpr std::string_view InsertSequenceName = "documents";
constexpr std::string_view UpsertSequenceName = "updates";
// The header and flag bits that the wire writes in front of the composed sections.
constexpr int64_t MessageHeaderSize = 20;
// Room for the command body and the sequence framing beside one largest document.
constexpr int64_t MessageOverhead = 65536;

} // namespace

TMongoInsertBatch::TMongoInsertBatch() : m_message(65536), m_reply(65536)
{
    // Made once and loaded again by each readReply; sendUpserts reads "errmsg" from it right after
    // a failed exchange, so it must still hold that reply.
    m_replyDocument = NewBSONDocument();
}

std::string TMongoInsertBatch::InsertErrorText(std::string_view message)
{
    return CommandFailedText("insert", message);
}

// An upsert batch by insert reports the errors of UpsertRefused's update commands, which replace
// the insert's outcome, so its text names "update" although commandName gives "insert".
std::string TMongoInsertBatch::ErrorText(std::string_view message) const
{
    return CommandFailedText(m_kind == TWriteKind::UpsertByInsert ? "update" : commandName(),
                             message);
}

const char *TMongoInsertBatch::commandName() const
{
    // Insert and UpsertByInsert both send "insert"; only a plain upsert batch sends "update".
    return m_kind == TWriteKind::Upsert ? "update" : "insert";
}

std::string_view TMongoInsertBatch::sequenceName() const
{
    return m_kind == TWriteKind::Upsert ? UpsertSequenceName : InsertSequenceName;
}

void TMongoInsertBatch::Start(const std::string &database, const std::string &collection,
                              bool ordered, TWriteKind kind)
{
    m_database = database;
    m_collection = collection;
    m_ordered = ordered;
    m_kind = kind;
    // A document carried out of an earlier batch does not go into this one.
    m_carried.clear();
    beginMessage();
}

void TMongoInsertBatch::SetLimits(int64_t maxDocumentSize, int64_t maxMessageSize)
{
    // A limit of zero or below keeps the value held so far.
    if (maxDocumentSize > 0)
        m_maxDocumentSize = maxDocumentSize;
    if (maxMessageSize > 0)
        m_maxMessageSize = maxMessageSize;
}

// Lays out the body section, then the sequence: its kind byte at m_sequenceStart, an int32 length
// at m_sequenceStart + 1, then the identifier and later the documents. finishSequence fills in the
// length, which is 4 + 9 + 1 = 14 for an empty "documents" sequence.
void TMongoInsertBatch::beginMessage()
{
    m_message.Clear();
    m_references.Clear();
    m_count = 0;
    m_documentStarts.clear();
    writeBody(m_message, commandName());
    m_sequenceStart = m_message.Size();
    m_message.Write(&SequenceSection, 1);
    m_message.WriteInt32(0);
    m_message.WriteCString(sequenceName());
    finishSequence();
}

void TMongoInsertBatch::writeBody(TMemoryStream &message, const char *command) const
{
    message.Write(&BodySection, 1);
    const PBSONDocument body =
        BuildBSONDocument({command, m_collection, "ordered", m_ordered, "$db", m_database});
    body->Save(message, false);
}

// The offset just past the identifier's terminating zero is the kind byte, the int32 length, the
// name and the NUL after m_sequenceStart. Cutting the message there keeps the body and sequence
// header that Start wrote, so the command and kind stay those of Start.
void TMongoInsertBatch::Restart()
{
    // The body stays as it is; only the documents go.
    const size_t body = m_sequenceStart + 1 + 4 + sequenceName().size() + 1;
    // A message that held a document of megabytes gives them back: every writer of a pool
    // would keep one such message otherwise, though such documents are rare in most tables.
    if (m_largestDocument > LargeDocumentBytes)
        m_message.Shrink(body);
    // This is reset only after the shrink check, which reads the largest document of the batch
    // just sent.
    m_largestDocument = 0;
    // The bytes referred to by the sent batch no longer have to stay where they lie.
    m_references.Clear();
    m_message.SetSize(body);
    m_message.SetPosition(static_cast<int64_t>(m_message.Size()));
    m_count = 0;
    m_documentStarts.clear();
    finishSequence();
}

// Save writes at the stream's position, which AppendEncoded has just set to the end of the
// message.
TMongoInsertBatch::TAppendResult TMongoInsertBatch::Append(IBSONDocument &document)
{
    return AppendEncoded([&document](TMemoryStream &message) { document.Save(message, false); });
}

// The size checked is the item as the server receives it: bytes written into the message plus the
// bytes it refers to. For example, 300 written bytes and a 2,000,000-byte reference count as
// 2,000,300. For a plain upsert batch the item is the statement around the document. An item over
// the limit is cut off together with its references, and the batch stays as it was.
TMongoInsertBatch::TAppendResult TMongoInsertBatch::finishAppend(size_t start)
{
    const size_t end = m_message.Size();
    const size_t referenced = m_references.BytesFrom(start);
    m_lastDocumentSize = static_cast<int64_t>(end - start + referenced);
    // Only what the message holds itself: the bytes referred to are given back by their own.
    m_largestDocument = std::max(m_largestDocument, static_cast<int64_t>(end - start));
    if (m_lastDocumentSize > m_maxDocumentSize) {
        m_message.SetSize(start);
        m_message.SetPosition(static_cast<int64_t>(start));
        m_references.DropFrom(start);
        return TAppendResult::TooLarge;
    }
    // Messages stay well below the server's limit when that is far above one document: a
    // smaller message costs no throughput and halves the memory a batch holds.
    const int64_t limit = std::min(m_maxMessageSize, m_maxDocumentSize + MessageOverhead);
    // A message's first document is always taken once it has passed the document limit, so every
    // such document fits into some message. Any later document that would push header, message and
    // referred bytes past the limit is copied to m_carried, with its references made relative to
    // its own start. It is then cut off, so it is neither counted nor recorded.
    if (m_count > 0 &&
        MessageHeaderSize + static_cast<int64_t>(end + m_references.Bytes()) > limit) {
        m_carried.assign(m_message.Memory() + start, end - start);
        m_carriedReferences.clear();
        for (const TBsonByteReference &reference : m_references.Items())
            if (reference.Position >= start)
                m_carriedReferences.push_back({reference.Position - start, reference.Bytes});
        m_references.DropFrom(start);
        m_message.SetSize(start);
        m_message.SetPosition(static_cast<int64_t>(start));
        return TAppendResult::Overflow;
    }
    // Only from here is the document part of the message; statement and WriteReferenced work from
    // the recorded start.
    ++m_count;
    m_documentStarts.push_back(static_cast<uint32_t>(start));
    finishSequence();
    return TAppendResult::Added;
}

// Writes the carried bytes at the end of the message, records their start and adds their
// references back at offsets from there. A carried buffer whose capacity grew past
// LargeDocumentBytes is freed rather than cleared, so one large document does not keep its memory
// held between batches.
void TMongoInsertBatch::AppendCarried()
{
    if (m_carried.empty())
        return;
    m_message.SetPosition(static_cast<int64_t>(m_message.Size()));
    const size_t start = m_message.Size();
    m_documentStarts.push_back(static_cast<uint32_t>(start));
    m_message.Write(m_carried.data(), m_carried.size());
    for (const TBsonByteReference &reference : m_carriedReferences)
        m_references.Add(start + reference.Position, reference.Bytes);
    m_carriedReferences.clear();
    m_largestDocument = std::max(m_largestDocument, static_cast<int64_t>(m_carried.size()));
    if (m_carried.capacity() > LargeDocumentBytes)
        std::string().swap(m_carried);
    else
        m_carried.clear();
    ++m_count;
    finishSequence();
}

// For a plain upsert batch the message holds a statement per document, and Replacement gives the
// document inside it; the other kinds hold the documents themselves.
std::string_view TMongoInsertBatch::Document(int index) const
{
    const std::string_view written = statement(index);
    return m_kind == TWriteKind::Upsert ? UpsertStatement::Replacement(written) : written;
}

// Reads the references in ascending position, since both loops walk them with a single cursor.
// First, each document start moves by the referred bytes lying before it: starts 100 and 200 with
// 10 bytes referred to at 150 become 100 and 210. Then the message grows by all referred bytes and
// is rebuilt from its end.
void TMongoInsertBatch::WriteReferenced()
{
    if (m_references.Empty())
        return;
    const std::vector<TBsonByteReference> &references = m_references.Items();
    // Each document moves by the bytes written in before it.
    auto reference = references.begin();
    size_t before = 0;
    for (uint32_t &start : m_documentStarts) {
        for (; reference != references.end() && reference->Position < start; ++reference)
            before += reference->Bytes.size();
        start += static_cast<uint32_t>(before);
    }
    size_t end = m_message.Size();
    m_message.SetSize(end + m_references.Bytes());
    char *const memory = m_message.Memory();
    // From the back, so that every byte moves once.
    size_t target = m_message.Size();
    // Take a 300-byte message with 10 bytes referred to at 150. Its size becomes 310, bytes 150 to
    // 300 move to 160 to 310, and the 10 bytes are copied into 150 to 160. end then drops to 150
    // for the next reference towards the front.
    for (auto item = references.rbegin(); item != references.rend(); ++item) {
        const size_t tail = end - item->Position;
        target -= tail;
        std::memmove(memory + target, memory + item->Position, tail);
        target -= item->Bytes.size();
        std::memcpy(memory + target, item->Bytes.data(), item->Bytes.size());
        end = item->Position;
    }
    // All written-in bytes count towards the largest document, so Restart gives the memory back
    // when they pass LargeDocumentBytes.
    m_largestDocument = std::max(m_largestDocument, static_cast<int64_t>(m_references.Bytes()));
    m_references.Clear();
    m_message.SetPosition(static_cast<int64_t>(m_message.Size()));
}

std::vector<TBsonElementView> TMongoInsertBatch::DocumentElements(int index) const
{
    const std::string_view document = Document(index);
    if (m_references.Empty())
        return BsonElements(document);
    // While references are held, those inside this document are rebased to its start so that
    // BsonElements can read the values they stand for; the document's own bytes leave them out.
    const size_t start = static_cast<size_t>(document.data() - m_message.Memory());
    const size_t end = start + document.size();
    // The document's references, from its start: at most a few per document.
    std::vector<TBsonByteReference> references;
    for (const TBsonByteReference &reference : m_references.Items())
        if (reference.Position >= start && reference.Position < end)
            references.push_back({reference.Position - start, reference.Bytes});
    return BsonElements(document, references);
}

std::string_view TMongoInsertBatch::statement(int index) const
{
    if (index < 0 || index >= m_count)
        throw Exception("TMongoInsertBatch: the message holds no document " +
                        std::to_string(index));
    const uint32_t start = m_documentStarts[static_cast<size_t>(index)];
    // A document ends where the next one starts, and the last one at the message's end, so nothing
    // may follow the documents in m_message.
    const uint32_t end = index + 1 < m_count ? m_documentStarts[static_cast<size_t>(index) + 1]
                                             : static_cast<uint32_t>(m_message.Size());
    return m_message.Bytes().substr(start, end - start);
}

void TMongoInsertBatch::finishSequence()
{
    // Every byte referred to lies in the sequence's documents.
    const size_t sequenceLength = m_message.Size() - (m_sequenceStart + 1) + m_references.Bytes();
    // The int32 counts from the length field itself to the sequence's end, including referred
    // bytes since they go out inline. It is 14 for an empty "documents" sequence and 514 after one
    // 500-byte document.
    m_message.PutInt32At(m_sequenceStart + 1, static_cast<int32_t>(sequenceLength));
}

void TMongoInsertBatch::Send(TMongoWire &wire, TWriteOutcome &outcome)
{
    outcome.Clear();
    TLog::GetLogger("Global").Debug("TMongoInsertBatch.Send: " + m_database + "." + m_collection +
                                    " " + commandName() + " " + std::to_string(m_count));
    // The rows go out from the message they were encoded into, after the wire's header, and
    // large values from where they lie.
    exchange(wire, Pieces(), commandName(), outcome);
}

// Splits the message at each reference. With 1,000 bytes and one 5,000,000-byte reference at 400,
// the pieces are bytes 0 to 400, the referred bytes, then bytes 400 to 1,000. Taking references in
// position order keeps the pieces in the order the server reads them.
std::span<const std::string_view> TMongoInsertBatch::Pieces()
{
    m_pieces.clear();
    size_t position = 0;
    for (const TBsonByteReference &reference : m_references.Items()) {
        m_pieces.emplace_back(m_message.Memory() + position, reference.Position - position);
        m_pieces.push_back(reference.Bytes);
        position = reference.Position;
    }
    m_pieces.emplace_back(m_message.Memory() + position, m_message.Size() - position);
    return m_pieces;
}

void TMongoInsertBatch::SendOne(TMongoWire &wire, int index, TWriteOutcome &outcome)
{
    const std::string_view alone = statement(index);
    outcome.Clear();
    m_single.Clear();
    // Copies everything before the sequence, which is the body with the batch's command, then a
    // one-statement sequence into m_single, leaving m_message intact for further SendOne calls.
    // The length of a 200-byte upsert statement's sequence is 4 + 7 + 1 + 200 = 212.
    m_single.WriteBytes(m_message.Memory(), m_sequenceStart);
    m_single.WriteByte(SequenceSection);
    m_single.WriteInt32(static_cast<int32_t>(4 + sequenceName().size() + 1 + alone.size()));
    m_single.WriteCString(sequenceName());
    m_single.WriteBytes(alone.data(), alone.size());
    const std::string_view single = m_single.Bytes();
    exchange(wire, std::span(&single, 1), commandName(), outcome);
}

// A command that failed as a whole is left as it is. ReplyAccountsFor reads n of the last reply,
// so this must follow the insert's Send with no exchange in between. Refused positions go out in
// chunks of maxStatements, at least 1; 250 of them with 100 give update commands of 100, 100 and
// 50.
void TMongoInsertBatch::UpsertRefused(TMongoWire &wire, int maxStatements, TWriteOutcome &outcome)
{
    if (!outcome.Ok)
        return;
    std::vector<int> refused;
    if (ReplyAccountsFor(m_count, outcome)) {
        for (const TWriteError &error : outcome.WriteErrors)
            refused.push_back(error.Index);
        std::sort(refused.begin(), refused.end());
    } else {
        // Which documents went in cannot be told: each is put in place, which changes nothing
        // for those that did.
        for (int index = 0; index < m_count; ++index)
            refused.push_back(index);
    }
    TWriteOutcome upserts;
    upserts.WriteConcernError = outcome.WriteConcernError;
    TWriteOutcome part;
    const auto step = static_cast<size_t>(std::max(1, maxStatements));
    for (size_t first = 0; first < refused.size(); first += step) {
        const std::vector<int> positions(
            refused.begin() + static_cast<std::ptrdiff_t>(first),
            refused.begin() + static_cast<std::ptrdiff_t>(std::min(refused.size(), first + step)));
        sendUpserts(wire, positions, part);
        // A chunk whose named errors do not add up with its n is sent again statement by
        // statement, and only the single sends' errors are kept for it.
        if (!part.WriteErrors.empty() &&
            !ReplyAccountsFor(static_cast<int>(positions.size()), part)) {
            // As for an upsert batch whose reply does not say which statements it refused.
            TWriteOutcome single;
            part.WriteErrors.clear();
            for (const int position : positions) {
                sendUpserts(wire, {position}, single);
                part.WriteErrors.insert(part.WriteErrors.end(), single.WriteErrors.begin(),
                                        single.WriteErrors.end());
            }
        }
        upserts.WriteErrors.insert(upserts.WriteErrors.end(), part.WriteErrors.begin(),
                                   part.WriteErrors.end());
        // The insert's write concern error comes first; failing that, the first chunk's that has
        // one.
        if (upserts.WriteConcernError.empty())
            upserts.WriteConcernError = part.WriteConcernError;
    }
    outcome = std::move(upserts);
}

void TMongoInsertBatch::sendUpserts(TMongoWire &wire, const std::vector<int> &positions,
                                    TWriteOutcome &outcome)
{
    TLog::GetLogger("Global").Debug("TMongoInsertBatch.Send: " + m_database + "." + m_collection +
                                    " update " + std::to_string(positions.size()));
    // Builds the update in m_single so the batch's message stays intact for later chunks. Each
    // statement wraps the plain document that an upsert batch by insert holds, and the sequence
    // length is patched once all statements are written.
    m_single.Clear();
    writeBody(m_single, "update");
    const size_t sequenceStart = m_single.Size();
    m_single.WriteByte(SequenceSection);
    m_single.WriteInt32(0);
    m_single.WriteCString(UpsertSequenceName);
    for (const int position : positions) {
        const size_t start = m_single.Size();
        UpsertStatement::Begin(m_single);
        const std::string_view document = statement(position);
        m_single.WriteBytes(document.data(), document.size());
        UpsertStatement::Finish(m_single, start);
    }
    m_single.PutInt32At(sequenceStart + 1,
                        static_cast<int32_t>(m_single.Size() - sequenceStart - 1));
    const std::string_view update = m_single.Bytes();
    exchange(wire, std::span(&update, 1), "update", outcome);
    // On success, reply indices count this command's statements and are mapped back: statement 2
    // of positions 5, 9 and 14 becomes 14, and an index outside the chunk becomes -1.
    if (!outcome.Ok) {
        // The inserted documents stay in: the update's refusal is each of its documents'.
        const TVariant &message = m_replyDocument->GetElement("errmsg");
        const std::string text = message.IsNull() ? "Unspecified error" : message.AsText();
        outcome.Clear();
        for (const int position : positions)
            outcome.WriteErrors.push_back(TWriteError{position, text, 0});
        // With n at 0, the per-position errors alone add up to the chunk's size, so
        // ReplyAccountsFor holds and UpsertRefused does not resend them one by one.
        m_replyCount = 0;
        return;
    }
    // The reply counts from the command's first statement.
    for (TWriteError &error : outcome.WriteErrors)
        error.Index = error.Index >= 0 && static_cast<size_t>(error.Index) < positions.size()
                          ? positions[static_cast<size_t>(error.Index)]
                          : -1;
}

void TMongoInsertBatch::exchange(TMongoWire &wire, std::span<const std::string_view> message,
                                 const char *command, TWriteOutcome &outcome)
{
    // The wire frames the given pieces after its own header and reads the reply into m_reply,
    // which every exchange reuses; only the reply's body range is parsed.
    wire.OpenMsg(OP_MSG, 0, std::string());
    const TMsgBody body = wire.ExchangeMsg(m_reply, message);
    readReply(m_reply.Bytes().substr(body.Offset, body.Length), command, outcome);
}

bool TMongoInsertBatch::ReplyAccountsFor(int documents, const TWriteOutcome &outcome) const
{
    // This is true for a failed command, whose outcome covers every document. With 10 documents, n
    // = 7 and 3 write errors account for all of them; n = 7 and 1 error do not.
    return !outcome.Ok ||
           m_replyCount + static_cast<int64_t>(outcome.WriteErrors.size()) == documents;
}

void TMongoInsertBatch::ReadReply(std::string_view replyBody, TWriteOutcome &outcome)
{
    readReply(replyBody, commandName(), outcome);
}

void TMongoInsertBatch::readReply(std::string_view replyBody, const char *command,
                                  TWriteOutcome &outcome)
{
    TMemoryStream stream(replyBody);
    m_replyDocument->Load(stream);
    ReadWriteReply(command, *m_replyDocument, outcome);
    // n is read as a number and truncated, and a reply without a numeric n counts as 0.
    double count = 0;
    m_replyCount =
        m_replyDocument->GetElement("n").TryNumber(count) ? static_cast<int64_t>(count) : 0;
}
