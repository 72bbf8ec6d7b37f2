#pragma once

#include "UBsonDocument.h"
#include "UExceptions.h"

#include <cstdint>
#include <string>
#include <string_view>

// A query text the runner cannot read. Its message says what was read and what is supported;
// such a text is never sent anywhere.
class EMongoQueryTextError : public Exception
{
public:
    using Exception::Exception;
};

enum class TMongoQueryOperation
{
    Find,
    FindOne,
    // count() on a collection or after find().
    Count,
    CountDocuments,
    EstimatedDocumentCount,
    Distinct,
    Aggregate,
    GetCollectionNames,
    CollectionStats,
    DatabaseStats,
    RunCommand,
    InsertOne,
    InsertMany,
    UpdateOne,
    UpdateMany,
    DeleteOne,
    DeleteMany,
    Drop,
};

// What running a text does to the data: a read runs at once; a write or a drop runs only after
// the user said yes.
enum class TMongoQueryKind
{
    Read,
    Write,
    Drop,
};

// A shell text as the runner reads it, before anything is sent: what it does, on which
// collection, with which documents.
struct TMongoQueryText
{
    // As typed.
    std::string Text;
    TMongoQueryOperation Operation = TMongoQueryOperation::Find;
    // The method as the shell names it ("countDocuments", "runCommand"), for messages.
    std::string Method;
    // Empty for the database's own methods.
    std::string Collection;

    // find and findOne.
    PBSONDocument Filter;
    // Null: every field.
    PBSONDocument Projection;
    // Null: the server's order.
    PBSONDocument Sort;
    int64_t Skip = 0;
    // 0: no limit.
    int64_t Limit = 0;

    // Every other operation: the command it sends. An aggregate's cursor batch size is the
    // runner's.
    PBSONDocument Command;

    TMongoQueryKind Kind() const;
    // For the confirmation question, e.g. "deleteMany on the collection "orders" with the
    // filter {"a":1}".
    std::string Describe() const;
};

// Reads one statement of the MongoDB shell: db.<collection>.<method>(...) (or
// db.getCollection("<name>") / db["<name>"] for any name) with find's .sort, .skip, .limit,
// .count, .pretty and .toArray, or db.getCollectionNames(), db.stats(), db.runCommand(...);
// blanks and line breaks anywhere between the parts and one trailing semicolon. Arguments are
// the shell notation of ReadShellValue. Anything else fails with EMongoQueryTextError.
TMongoQueryText ParseMongoQueryText(std::string_view text);
