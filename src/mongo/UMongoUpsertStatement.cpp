/*
 * Builds one statement of an update command in a message stream and reads it back. Begin writes
 * the statement's head and the "u" key, then the caller encodes the replacement document, and
 * Finish takes that document's _id element to write "q" as a document of that element alone,
 * upsert true and multi false, then patches the statement's length.
 */
#include "UMongoUpsertStatement.h"

#include "UBsonDocument.h"
#include "UExceptions.h"

namespace {

// The statement's length, the document's type and "u" with its terminator.
constexpr size_t HeadSize = 4 + 1 + 2;

// The _id element of an encoded document (type, key and value), or empty.
std::string_view idElement(std::string_view document)
{
    // Elements start after the document's four-byte length; scanning stops at the terminating zero
    // byte, the view's end, or a key with no terminator.
    size_t position = 4;
    while (position < document.size() && document[position] != '\0') {
        const size_t elementStart = position;
        const auto type = static_cast<TBsonType>(document[position++]);
        const size_t keyEnd = document.find('\0', position);
        if (keyEnd == std::string_view::npos)
            break;
        const std::string_view key = document.substr(position, keyEnd - position);
        position = keyEnd + 1;
        const size_t valueSize = BsonElementValueSize(type, document.substr(position));
        position += valueSize;
        if (key == "_id")
            return document.substr(elementStart, position - elementStart);
    }
    return std::string_view();
}

// The _id element of a document that must have one, not null.
std::string_view requiredId(std::string_view document)
{
    const std::string_view id = idElement(document);
    // Both a missing _id and one of null type are refused.
    if (id.empty() || static_cast<TBsonType>(id.front()) == TBsonType::Null)
        throw EInvalidOperation("The row has no _id value: Upsert replaces documents by their "
                                "_id");
    return id;
}

} // namespace

namespace UpsertStatement {

void Begin(TMemoryStream &message)
{
    // A placeholder length that Finish overwrites.
    message.WriteInt32(0);
    message.WriteByte(static_cast<char>(TBsonType::Document));
    message.WriteCString("u");
}

void Finish(TMemoryStream &message, size_t start)
{
    // The document must follow Begin's head directly: with start 100 it lies at 107, its length
    // the int32 there.
    const size_t documentStart = start + HeadSize;
    const auto documentSize = static_cast<size_t>(message.Int32At(documentStart));
    const std::string_view id = requiredId(message.Bytes().substr(documentStart, documentSize));
    // The element is copied before the message may grow and move.
    const std::string idCopy(id);
    message.WriteByte(static_cast<char>(TBsonType::Document));
    message.WriteCString("q");
    // Four length bytes, the element and a terminator: an ObjectId _id element is 1 + 4 + 12 = 17
    // bytes, giving 22.
    message.WriteInt32(static_cast<int32_t>(4 + idCopy.size() + 1));
    message.WriteBytes(idCopy.data(), idCopy.size());
    message.WriteByte('\0');
    message.WriteByte(static_cast<char>(TBsonType::Boolean));
    message.WriteCString("upsert");
    message.WriteByte(1);
    message.WriteByte(static_cast<char>(TBsonType::Boolean));
    message.WriteCString("multi");
    message.WriteByte(0);
    // Closes the statement document, whose whole size, from start on, is then written at start.
    message.WriteByte('\0');
    message.PutInt32At(start, static_cast<int32_t>(message.Size() - start));
}

void RequireId(std::string_view document)
{
    requiredId(document);
}

std::string_view IdElement(std::string_view document)
{
    return idElement(document);
}

std::string_view Replacement(std::string_view statement)
{
    // The head and a smallest document of 5 bytes must fit.
    if (statement.size() < HeadSize + 5)
        throw EInvalidOperation("An upsert statement too short to hold its document");
    // The document's own length prefix gives its size; substr clips it at the statement's end.
    const auto size = static_cast<size_t>(LoadInt32LE(statement.data() + HeadSize));
    return statement.substr(HeadSize, size);
}

} // namespace UpsertStatement
