#pragma once

#include "UBsonStream.h"
#include "UMongoWire.h"

#include <string>
#include <string_view>

// One "delete" command of many statements, each removing the document of one _id
// ({q: {_id: <id>}, limit: 1}), composed as an OP_MSG whose "deletes" sequence holds the
// statements, each _id copied in as its document holds it. Unordered: a statement the server
// refuses does not stop the others. An _id that no document has deletes nothing, which is no
// error. The caller keeps the statements of one command within what the server takes
// (TMongoWriter::StatementsPerCommand).
class TMongoDeleteBatch
{
public:
    TMongoDeleteBatch();

    // Empties the message and names the collection the statements delete from.
    void Start(const std::string &database, const std::string &collection);
    // A statement deleting the document whose _id element (type byte, "_id", value) this is.
    void AppendId(std::string_view idElement);
    int Count() const { return m_count; }
    // Bytes of the message so far.
    size_t Size() const { return m_message.Size(); }

    // Sends the statements and reads the reply into the outcome; then the batch is empty.
    // Transport and protocol failures raise the wire's errors; what the server refused (the
    // command, or statements of it) is in the outcome.
    void Send(TMongoWire &wire, TWriteOutcome &outcome);
    // Deletes every document of the collection at once (a table emptied); fails with
    // EMongoCommandError as the server refuses it.
    static void DeleteAll(TMongoWire &wire, const std::string &collection);

private:
    void begin();
    void finishSequence();

    std::string m_database;
    std::string m_collection;
    TMemoryStream m_message;
    TMemoryStream m_reply;
    PBSONDocument m_replyDocument;
    size_t m_sequenceStart = 0;
    int m_count = 0;
};
