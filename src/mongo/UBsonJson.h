#pragma once

#include "UBsonDocument.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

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

// Encodes the JSON object texts of plain JSON straight into BSON document bytes: the bytes
// JsonToBson and saving its document give, without building the document. A text it does not
// take (shell notation, unquoted keys, a key twice in one object, a trailing comma, nesting over
// 100 levels, a "$numberDecimal" value, anything malformed) answers false with the stream as it
// was: JsonToBson then reads the text, and raises its errors. Its buffers are reused from text
// to text.
class TJsonBsonEncoder
{
public:
    // Appends the document's bytes to the stream.
    bool Encode(std::string_view text, TMemoryStream &output);

    static constexpr size_t MaxDepth = 100;

private:
    struct TLevel
    {
        bool IsObject = true;
        // Where the level's length goes.
        size_t LengthAt = 0;
        // Members or elements so far.
        uint32_t Count = 0;
        // The first of the level's keys in m_keyViews.
        size_t FirstKey = 0;
        // Arrays: the kind their elements have had so far (varVariant once they differ).
        TVarType ElementKind = varEmpty;
        // Objects: one bit per key so far, chosen by the key's length and outer bytes; a key
        // whose bit is clear cannot be among them, and is not compared with each.
        uint64_t KeyBits = 0;
    };

    bool encode(std::string_view text, TMemoryStream &output);
    void skipBlanks();
    bool takeWord(std::string_view word);
    // After an item, or where a level may end at once: takes the comma or the innermost
    // level's closer; false when something else stands there.
    bool closeOrSeparate(TMemoryStream &output, bool &separated);
    // The key of the next item: a member's name up to its value, or an element's index (in
    // indexKey's memory); false for a malformed, doubled or reserved name.
    bool readItemKey(TLevel &level, char (&indexKey)[24], std::string_view &key);
    // False when the object already has the key. A decoded key (one with escapes) is copied,
    // a plain one kept as the piece of the input it is.
    bool addKey(TLevel &level, std::string_view key, bool decoded);
    // A number, boolean or null element as SaveBSONElement writes it, without its type switch.
    void saveScalar(TMemoryStream &output, std::string_view key, bool inArray);
    // Starts an embedded document or array under the key; false beyond MaxDepth.
    bool openLevel(TMemoryStream &output, std::string_view key, bool object);
    // A string into m_string (a piece of the input where it holds no escape), or a number,
    // boolean or null into m_value; false for anything else.
    bool readScalar(bool &isString);
    // A quoted text without escapes as the piece of the input between its quotes (moving past
    // the closing quote); false, with the position unchanged, where an escape or the end of
    // the text comes first. Keys also stop at a NUL byte, which no key may hold.
    bool takePlainQuoted(std::string_view &text, bool stopAtNul);
    void closeLevel(TMemoryStream &output);

    // The text being encoded and the position in it.
    std::string_view m_input;
    size_t m_position = 0;
    std::vector<TLevel> m_levels;
    // The keys of the open objects, one after another: pieces of the input, or, for keys
    // with escapes, of their decoded texts in m_escapedKeys.
    std::vector<std::string_view> m_keyViews;
    // Grows only: its texts stay where they are while later ones are added.
    std::deque<std::string> m_escapedKeys;
    size_t m_escapedKeyCount = 0;
    std::string m_key;
    std::string m_text;
    std::string_view m_string;
    std::string m_failure;
    TVariant m_value;
};

// Compact JSON of a document: no blanks, dates as "yyyy-mm-ddThh:nn:ss.zzz", decimals as
// {"$numberDecimal":"<every digit>"}.
std::string BsonToJson(const IBSONDocument &document);
// The same values indented for people to read: two blanks per level, each document's members
// sorted by name, arrays of plain values (binary data among them) on one line.
std::string PrettyJson(const IBSONDocument &document);
// Any value: a document, an array or a single value.
std::string PrettyJson(const TVariant &value);
std::string JsonEscape(std::string_view text);
// Appends the escaped text, for callers that reuse one buffer.
void AppendJsonEscaped(std::string &target, std::string_view text);
