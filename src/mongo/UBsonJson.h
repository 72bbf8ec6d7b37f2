#pragma once

#include "UBsonDocument.h"

#include <string>
#include <string_view>

class EJsonDecodeException : public Exception
{
public:
    using Exception::Exception;
};

class EJsonEncodeException : public Exception
{
public:
    using Exception::Exception;
};

// Relaxed JSON of the MongoDB shell into documents: unquoted keys, trailing commas,
// ISODate("...") and new Date(y, m, d). Positions in messages count UTF-16 code units from 1.
PBSONDocument JsonToBson(std::string_view text);
// Fills the given document; only blanks (codes up to 32) may follow the closing brace.
void JsonIntoBson(std::string_view text, IBSONDocument &document);
// Returns the 1-based position just after the outer closing brace.
size_t ParseJsonInto(std::string_view text, IBSONDocument &document);

// Compact JSON of a document: no blanks, dates as "yyyy-mm-ddThh:nn:ss.zzz".
std::string BsonToJson(const IBSONDocument &document);
std::string JsonEscape(std::string_view text);
// Appends the escaped text, for callers that reuse one buffer.
void AppendJsonEscaped(std::string &target, std::string_view text);
