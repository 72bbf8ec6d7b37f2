#include "UMongoInsertBatch.h"

#include "ULog.h"

#include <algorithm>

namespace {

// Section kinds of OP_MSG.
constexpr char BodySection = 0;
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
    m_replyDocument = NewBSONDocument();
}

std::string TMongoInsertBatch::InsertErrorText(std::string_view message)
{
    return CommandFailedText("insert", message);
}

std::string TMongoInsertBatch::ErrorText(std::string_view message) const
{
    return CommandFailedText(commandName(), message);
}

const char *TMongoInsertBatch::commandName() const
{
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
    m_carried.clear();
    beginMessage();
}

void TMongoInsertBatch::SetLimits(int64_t maxDocumentSize, int64_t maxMessageSize)
{
    if (maxDocumentSize > 0)
        m_maxDocumentSize = maxDocumentSize;
    if (maxMessageSize > 0)
        m_maxMessageSize = maxMessageSize;
}

void TMongoInsertBatch::beginMessage()
{
    m_message.Clear();
    m_count = 0;
    m_documentStarts.clear();
    m_message.Write(&BodySection, 1);
    const PBSONDocument body =
        BuildBSONDocument({commandName(), m_collection, "ordered", m_ordered, "$db", m_database});
    body->Save(m_message, false);
    m_sequenceStart = m_message.Size();
    m_message.Write(&SequenceSection, 1);
    m_message.WriteInt32(0);
    m_message.WriteCString(sequenceName());
    finishSequence();
}

void TMongoInsertBatch::Restart()
{
    // The body stays as it is; only the documents go.
    const size_t body = m_sequenceStart + 1 + 4 + sequenceName().size() + 1;
    // A message that held a document of megabytes gives them back: every writer of a pool
    // would keep one such message otherwise, though such documents are rare in most tables.
    if (m_largestDocument > LargeDocumentBytes)
        m_message.Shrink(body);
    m_largestDocument = 0;
    m_message.SetSize(body);
    m_message.SetPosition(static_cast<int64_t>(m_message.Size()));
    m_count = 0;
    m_documentStarts.clear();
    finishSequence();
}

TMongoInsertBatch::TAppendResult TMongoInsertBatch::Append(IBSONDocument &document)
{
    return AppendEncoded([&document](TMemoryStream &message) { document.Save(message, false); });
}

TMongoInsertBatch::TAppendResult TMongoInsertBatch::finishAppend(size_t start)
{
    const size_t end = m_message.Size();
    m_lastDocumentSize = static_cast<int64_t>(end - start);
    m_largestDocument = std::max(m_largestDocument, m_lastDocumentSize);
    if (m_lastDocumentSize > m_maxDocumentSize) {
        m_message.SetSize(start);
        m_message.SetPosition(static_cast<int64_t>(start));
        return TAppendResult::TooLarge;
    }
    // Messages stay well below the server's limit when that is far above one document: a
    // smaller message costs no throughput and halves the memory a batch holds.
    const int64_t limit = std::min(m_maxMessageSize, m_maxDocumentSize + MessageOverhead);
    if (m_count > 0 && MessageHeaderSize + static_cast<int64_t>(end) > limit) {
        m_carried.assign(m_message.Memory() + start, end - start);
        m_message.SetSize(start);
        m_message.SetPosition(static_cast<int64_t>(start));
        return TAppendResult::Overflow;
    }
    ++m_count;
    m_documentStarts.push_back(static_cast<uint32_t>(start));
    finishSequence();
    return TAppendResult::Added;
}

void TMongoInsertBatch::AppendCarried()
{
    if (m_carried.empty())
        return;
    m_message.SetPosition(static_cast<int64_t>(m_message.Size()));
    m_documentStarts.push_back(static_cast<uint32_t>(m_message.Size()));
    m_message.Write(m_carried.data(), m_carried.size());
    m_largestDocument = std::max(m_largestDocument, static_cast<int64_t>(m_carried.size()));
    if (m_carried.capacity() > LargeDocumentBytes)
        std::string().swap(m_carried);
    else
        m_carried.clear();
    ++m_count;
    finishSequence();
}

std::string_view TMongoInsertBatch::Document(int index) const
{
    const std::string_view written = statement(index);
    return m_kind == TWriteKind::Upsert ? UpsertStatement::Replacement(written) : written;
}

std::string_view TMongoInsertBatch::statement(int index) const
{
    if (index < 0 || index >= m_count)
        throw Exception("TMongoInsertBatch: the message holds no document " +
                        std::to_string(index));
    const uint32_t start = m_documentStarts[static_cast<size_t>(index)];
    const uint32_t end = index + 1 < m_count ? m_documentStarts[static_cast<size_t>(index) + 1]
                                             : static_cast<uint32_t>(m_message.Size());
    return m_message.Bytes().substr(start, end - start);
}

void TMongoInsertBatch::finishSequence()
{
    const size_t sequenceLength = m_message.Size() - (m_sequenceStart + 1);
    m_message.PutInt32At(m_sequenceStart + 1, static_cast<int32_t>(sequenceLength));
}

void TMongoInsertBatch::Send(TMongoWire &wire, TWriteOutcome &outcome)
{
    outcome.Clear();
    TLog::GetLogger("Global").Debug("TMongoInsertBatch.Send: " + m_database + "." + m_collection +
                                    " " + commandName() + " " + std::to_string(m_count));
    // The rows go out from the message they were encoded into, after the wire's header.
    exchange(wire, std::string_view(m_message.Memory(), m_message.Size()), outcome);
}

void TMongoInsertBatch::SendOne(TMongoWire &wire, int index, TWriteOutcome &outcome)
{
    const std::string_view alone = statement(index);
    outcome.Clear();
    m_single.Clear();
    m_single.WriteBytes(m_message.Memory(), m_sequenceStart);
    m_single.WriteByte(SequenceSection);
    m_single.WriteInt32(static_cast<int32_t>(4 + sequenceName().size() + 1 + alone.size()));
    m_single.WriteCString(sequenceName());
    m_single.WriteBytes(alone.data(), alone.size());
    exchange(wire, m_single.Bytes(), outcome);
}

void TMongoInsertBatch::exchange(TMongoWire &wire, std::string_view message,
                                 TWriteOutcome &outcome)
{
    wire.OpenMsg(OP_MSG, 0, std::string());
    const TMsgBody body = wire.ExchangeMsg(m_reply, message);
    ReadReply(m_reply.Bytes().substr(body.Offset, body.Length), outcome);
}

bool TMongoInsertBatch::ReplyAccountsFor(int documents, const TWriteOutcome &outcome) const
{
    return !outcome.Ok ||
           m_replyCount + static_cast<int64_t>(outcome.WriteErrors.size()) == documents;
}

void TMongoInsertBatch::ReadReply(std::string_view replyBody, TWriteOutcome &outcome)
{
    TMemoryStream stream(replyBody);
    m_replyDocument->Load(stream);
    ReadWriteReply(commandName(), *m_replyDocument, outcome);
    double count = 0;
    m_replyCount =
        m_replyDocument->GetElement("n").TryNumber(count) ? static_cast<int64_t>(count) : 0;
}
