#pragma once

#include "UBsonDocument.h"

#include <string_view>

class EJsonDecodeException : public Exception
{
public:
    using Exception::Exception;
};

// JSON that reads, but holds a key BSON cannot store (one with a NUL character): the text is
// JSON all the same, so it is no text to keep as a string either.
class EJsonKeyException : public EJsonDecodeException
{
public:
    using EJsonDecodeException::EJsonDecodeException;
};

// Relaxed JSON of the MongoDB shell into documents: unquoted keys, trailing commas,
// ISODate("...") and new Date(y, m, d); {"$numberDecimal": "..."} is a decimal value. Positions
// in messages count UTF-16 code units from 1.
PBSONDocument JsonToBson(std::string_view text);
// Fills the given document; only blanks (codes up to 32) may follow the closing brace.
void JsonIntoBson(std::string_view text, IBSONDocument &document);
// Returns the 1-based position just after the outer closing brace.
size_t ParseJsonInto(std::string_view text, IBSONDocument &document);
// One value of what people type into the MongoDB shell, read from the byte position on (blanks
// first): an object, an array or a single value, in the relaxed JSON above plus single-quoted
// strings and keys, ObjectId("<24 hexadecimal digits>"), NumberInt(n), NumberLong(n) (the number
// quoted or not), NumberDecimal("...") and /pattern/flags. Moves the position just past the
// value; positions in messages count in the whole text.
TVariant ReadShellValue(std::string_view text, size_t &position);
