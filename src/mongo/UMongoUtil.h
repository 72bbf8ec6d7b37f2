#pragma once

#include "UBsonDocument.h"
#include "UMongoQueryText.h"
#include "UStringList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TMongoWire;
class TMongoWireQuery;

// Runs a shell query text to its end in one call: clears the lines, adds one entry (indented
// JSON, possibly several lines) per result and answers the number of documents read from a
// cursor (0 for a command's result). A find without a limit and an aggregate stop after the
// maximum count, or after TMongoQueryRunner::DefaultPageSize documents when it is 0; their
// cursor is released. Writes and drops run only when confirm answers true. Errors propagate
// (EMongoQueryTextError for a text it cannot read, before anything is sent).
int64_t RunQueryText(TMongoWire &wire, std::string_view text, TStringList &lines,
                     int64_t maximumCount,
                     const std::function<bool(const TMongoQueryText &)> &confirm = {});

// Starts the cursor of a find or findOne: filter, projection, sort, skip and limit go to the
// server, and the first round trip asks for at most batchSize documents.
void StartFindQuery(TMongoWireQuery &cursor, const TMongoQueryText &query, int32_t batchSize);

// The shell text that names a collection, for texts built from a name ("View Collection"):
// "db.orders", or db.getCollection("...") when the name is not a plain dotted identifier (a
// blank, a dash, a quote, a leading digit), so that any name reads back as itself.
std::string CollectionShellText(const std::string &collection);

// Drops the collection of exactly this name, whatever characters it holds; answers the reply.
PBSONDocument DropCollection(TMongoWire &wire, const std::string &collection);
