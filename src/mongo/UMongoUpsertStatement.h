#pragma once

#include "UBsonStream.h"

#include <cstddef>
#include <string_view>

// One statement of an "update" command that puts a row's document in place of the document
// with the same _id, or inserts it where there is none:
//   {u: <document>, q: {_id: <the document's _id>}, upsert: true, multi: false}
// The document comes first so that it is encoded once, straight into the message; its _id is
// then copied into the filter.
namespace UpsertStatement {

// Writes the statement's head at the stream's end; the row's document follows it.
void Begin(TMemoryStream &message);
// Closes the statement that starts at start, once its document is written. A document without
// an _id, or with a null one, has no document to replace: EInvalidOperation, nothing of the
// statement taken back (the caller drops it).
void Finish(TMemoryStream &message, size_t start);
// The document of an encoded statement.
std::string_view Replacement(std::string_view statement);
// Fails as Finish does for a document without an _id, or with a null one.
void RequireId(std::string_view document);
// The _id element of an encoded document (its type, the key "_id" and the value), or empty.
std::string_view IdElement(std::string_view document);

} // namespace UpsertStatement
