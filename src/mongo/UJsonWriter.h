#pragma once

#include "UBsonDocument.h"

#include <string>

class EJsonEncodeException : public Exception
{
public:
    using Exception::Exception;
};

// Compact JSON of a document: no blanks, dates as "yyyy-mm-ddThh:nn:ss.zzz", decimals as
// {"$numberDecimal":"<every digit>"}.
std::string BsonToJson(const IBSONDocument &document);
// The same values indented for people to read: two blanks per level, each document's members
// sorted by name, arrays of plain values (binary data among them) on one line.
std::string PrettyJson(const IBSONDocument &document);
// Any value: a document, an array or a single value.
std::string PrettyJson(const TVariant &value);
