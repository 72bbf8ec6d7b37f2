#pragma once

#include "UBsonDocument.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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
    // An open level. While it is the innermost, the encoder keeps its count, key bits and kind
    // in locals; they are stored here while a level inside it is read.
    struct TLevel
    {
        // Where the level's length goes.
        size_t LengthAt = 0;
        // The first of the level's keys in m_keyViews.
        size_t FirstKey = 0;
        // Objects: one bit per key so far, chosen by the key's length and outer bytes; a key
        // whose bit is clear cannot be among them, and is not compared with each.
        uint64_t KeyBits = 0;
        // Arrays: elements so far.
        uint32_t Count = 0;
        bool IsObject = true;
    };

    // One composition of a text's document, one step per kind of token.
    template <bool ChecksRoom> class TPass;

    bool encode(std::string_view text, TMemoryStream &output);
    // Composes the text's document from the target on and answers its size, or zero for a
    // text it does not take. Without ChecksRoom the target has room for all of it; with it,
    // the document is composed in m_bytes, which grows as it needs.
    template <bool ChecksRoom> size_t encodeWith(std::string_view text, char *target);
    // Whether the keys from firstKey up to keyCount in m_keyViews hold the key.
    bool hasKey(size_t firstKey, size_t keyCount, std::string_view key) const;
    // A decoded key (one with escapes) copied where the next decoded key leaves it, between a
    // quote and padding, as the text's copy has it.
    std::string_view keptKey(std::string_view key);
    // A string value with escapes, whose opening quote is at the position, into m_decoded;
    // answers where its closing quote ends, or nothing for a bad escape or an open string.
    const char *decodeString(std::string_view text, const char *begin, const char *end,
                             const char *position);
    // Makes room for count more bytes after next in m_bytes; answers where next is now.
    char *growBytes(char *next, size_t count, char *&bytesEnd);

    // The text being encoded, followed by bytes that end every scan.
    std::string m_copy;
    // The document's bytes while they are composed, where the output has no room for them
    // at its end; grows only.
    std::string m_bytes;
    // String elements the document code saves (the texts it gives other types), on their way
    // into the document.
    TMemoryStream m_element;
    // The open levels, the outermost first; as many as may be open, made once.
    std::vector<TLevel> m_levels;
    // The keys of the open objects, one after another: pieces of the text, or, for keys
    // with escapes, of their decoded texts in m_escapedKeys. Made as long as a text's keys
    // may be, so that a key is stored without a check; the count in use is kept while
    // encoding.
    std::vector<std::string_view> m_keyViews;
    // Grows only: its texts stay where they are while later ones are added.
    std::deque<std::string> m_escapedKeys;
    size_t m_escapedKeyCount = 0;
    std::string m_key;
    std::string m_text;
    // The last string value decoded, in m_text.
    std::string_view m_decoded;
    std::string m_failure;
    TVariant m_value;
};
