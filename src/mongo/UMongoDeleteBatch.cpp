/*
 * Composes a delete command as OP_MSG sections in m_message: begin writes the body document naming
 * collection and database, then a "deletes" sequence whose size finishSequence rewrites after
 * every AppendId, so the message is complete after each statement. Send exchanges it, reads the
 * reply into an outcome and restarts an empty batch for the same collection.
 */
#include "UMongoDeleteBatch.h"

#include "ULog.h"

namespace {

constexpr char BodySection = 0;
constexpr char SequenceSection = 1;
constexpr std::string_view DeleteSequenceName = "deletes";

} // namespace

TMongoDeleteBatch::TMongoDeleteBatch() : m_message(65536), m_reply(4096)
{
    m_replyDocument = NewBSONDocument();
}

void TMongoDeleteBatch::Start(const std::string &database, const std::string &collection)
{
    m_database = database;
    m_collection = collection;
    begin();
}

void TMongoDeleteBatch::begin()
{
    m_message.Clear();
    m_count = 0;
    m_message.WriteByte(BodySection);
    BuildBSONDocument({"delete", m_collection, "ordered", false, "$db", m_database})
        ->Save(m_message, false);
    // The sequence's int32 size sits one byte after m_sequenceStart, behind the kind byte, and
    // counts itself, the name and the statements: with none, 4 + 8 ("deletes" and its terminator)
    // = 12.
    m_sequenceStart = m_message.Size();
    m_message.WriteByte(SequenceSection);
    m_message.WriteInt32(0);
    m_message.WriteCString(DeleteSequenceName);
    finishSequence();
}

void TMongoDeleteBatch::finishSequence()
{
    m_message.PutInt32At(m_sequenceStart + 1,
                         static_cast<int32_t>(m_message.Size() - (m_sequenceStart + 1)));
}

void TMongoDeleteBatch::AppendId(std::string_view idElement)
{
    // {q: {<the _id element>}, limit: 1}
    const size_t start = m_message.Size();
    m_message.SetPosition(static_cast<int64_t>(start));
    m_message.WriteInt32(0);
    m_message.WriteByte(static_cast<char>(TBsonType::Document));
    m_message.WriteCString("q");
    m_message.WriteInt32(static_cast<int32_t>(4 + idElement.size() + 1));
    m_message.WriteBytes(idElement.data(), idElement.size());
    m_message.WriteByte('\0');
    m_message.WriteByte(static_cast<char>(TBsonType::Int32));
    m_message.WriteCString("limit");
    m_message.WriteInt32(1);
    m_message.WriteByte('\0');
    m_message.PutInt32At(start, static_cast<int32_t>(m_message.Size() - start));
    ++m_count;
    finishSequence();
}

void TMongoDeleteBatch::Send(TMongoWire &wire, TWriteOutcome &outcome)
{
    outcome.Clear();
    TLog::GetLogger("Global").Debug("TMongoDeleteBatch.Send: " + m_database + "." +
                                    m_collection + " delete " + std::to_string(m_count));
    wire.OpenMsg(OP_MSG, 0, std::string());
    const TMsgBody body =
        wire.ExchangeMsg(m_reply, std::string_view(m_message.Memory(), m_message.Size()));
    TMemoryStream stream(m_reply.Bytes().substr(body.Offset, body.Length));
    m_replyDocument->Load(stream);
    ReadWriteReply("delete", *m_replyDocument, outcome);
    // begin runs only after a reply was read; a failing exchange leaves the statements in the
    // message.
    begin();
}

void TMongoDeleteBatch::DeleteAll(TMongoWire &wire, const std::string &collection)
{
    const PBSONDocument statement =
        BuildBSONDocument({"q", NewBSONDocument(), "limit", 0});
    auto deletes = TVariantArray::Create(varVariant, 1);
    deletes->Items()[0] = TVariant::FromDocument(statement);
    const PBSONDocument reply = wire.Command(BuildBSONDocument(
        {"delete", collection, "deletes", TVariant::FromArray(std::move(deletes))}));
    CheckWriteReply("delete", *reply);
}
