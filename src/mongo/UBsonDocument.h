#pragma once

#include "UBsonStream.h"
#include "UBsonVariant.h"
#include "UExceptions.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class EBSONException : public Exception
{
public:
    using Exception::Exception;
};

// The element types of the encoding, by the byte that starts an element.
enum class TBsonType : unsigned char
{
    EndOfDocument = 0x00,
    Double = 0x01,
    String = 0x02,
    Document = 0x03,
    Array = 0x04,
    Binary = 0x05,
    Undefined = 0x06,
    ObjectId = 0x07,
    Boolean = 0x08,
    DateTime = 0x09,
    Null = 0x0A,
    Regex = 0x0B,
    DBPointer = 0x0C,
    JavaScript = 0x0D,
    Symbol = 0x0E,
    JavaScriptWithScope = 0x0F,
    Int32 = 0x10,
    Timestamp = 0x11,
    Int64 = 0x12,
    Decimal128 = 0x13,
    MaxKey = 0x7F,
    MinKey = 0xFF,
};

// The largest document MongoDB stores, 16 MiB: the limit until a server tells its own, and
// the most any one value may take whatever a server tells.
inline constexpr size_t MaxBsonDocumentSize = 16 * 1024 * 1024;

// The subtypes of binary data.
enum class TBsonBinarySubtype : unsigned char
{
    Generic = 0x00,
    Function = 0x01,
    OldBinary = 0x02,
    OldUuid = 0x03,
    Uuid = 0x04,
    Md5 = 0x05,
    Encrypted = 0x06,
};

// Marker texts that stand for BSON types without a value kind of their own. U+FFF1 and U+FFF2
// in UTF-8 frame the marker names.
inline constexpr std::string_view RegexMarker = "\xEF\xBF\xB1"
                                                "bsonRegEx"
                                                "\xEF\xBF\xB2";
inline constexpr std::string_view CodeMarker = "\xEF\xBF\xB1"
                                               "bsonJavaScriptCode"
                                               "\xEF\xBF\xB2";

// "ObjectID(\"<24 hexadecimal digits>\")".
std::string ObjectIdText(const unsigned char bytes[12]);

// The ordered key/value document. Keys keep the position of their first insertion; a load
// starts a new generation, so keys that the newest data lacks become invisible while their
// slots (and embedded document objects) stay for reuse.
class IBSONDocument : public IVariantObject
{
public:
    // The value of a current entry, or Null.
    virtual const TVariant &GetElement(std::string_view key) const = 0;
    virtual void SetElement(std::string_view key, const TVariant &value) = 0;
    // The value slot of the key, inserted when missing, made current and marked dirty: the
    // way to refill a document without building a variant first.
    virtual TVariant &PutElement(std::string_view key) = 0;
    // A [0..n-1, 0..1] array of any-value kind: key and value of each current entry.
    virtual std::shared_ptr<TVariantArray> ToPairArray() const = 0;
    virtual void ClearValues() = 0;

    virtual bool IsDirty() const = 0;
    // Reads one BSON document from the stream's current position.
    virtual void Load(TStream &stream) = 0;
    // Appends one BSON document at the stream's current position.
    virtual void Save(TStream &stream, bool clearDirty) = 0;
    // Never implemented: fails with EInvalidOperation "Not implemented".
    virtual int64_t GetSizeMax() const = 0;

    // Keys of the current entries in entry order (a convenience over ToPairArray).
    virtual std::vector<std::string> Keys() const = 0;
};

using PBSONDocument = std::shared_ptr<IBSONDocument>;

class TBSONDocument : public IBSONDocument
{
public:
    TBSONDocument() = default;

    const TVariant &GetElement(std::string_view key) const override;
    void SetElement(std::string_view key, const TVariant &value) override;
    TVariant &PutElement(std::string_view key) override;
    std::shared_ptr<TVariantArray> ToPairArray() const override;
    void ClearValues() override;

    bool IsDirty() const override { return m_dirty; }
    void Load(TStream &stream) override;
    void Save(TStream &stream, bool clearDirty) override;
    int64_t GetSizeMax() const override;

    std::vector<std::string> Keys() const override;

    // Saves as an embedded document at the given nesting depth (the depth guard of Save).
    void saveNested(TStream &stream, int depth);

    // How deep documents and arrays may nest in loaded or saved data: a bound that keeps
    // hostile input from exhausting the stack.
    static constexpr int MaxNestingDepth = 200;

private:
    struct TEntry
    {
        int32_t Generation = 0;
        std::string Key;
        TVariant Value;
    };

    // Finds the entry of the key (its number) or -1, remembering the insertion point.
    int lookup(std::string_view key) const;
    int insertAt(std::string_view key);
    TEntry &findOrInsert(std::string_view key);

    void loadAt(TStream &stream, int depth);
    void saveAt(TStream &stream, bool clearDirty, int depth);

    friend class TBsonLoader;

    bool m_dirty = false;
    std::vector<TEntry> m_entries;
    // Slot k holds the number of the entry that is k-th in key order.
    std::vector<int32_t> m_sortedIndex;
    int32_t m_loadGeneration = 0;
    mutable int m_lastFound = -1;
    mutable int m_lastInsertPosition = 0;
    mutable bool m_lastLookupFound = false;
};

PBSONDocument NewBSONDocument();

// An embedded document kept as its encoded bytes, saved as they stand: for values whose
// document is encoded straight from their text, without a document object per value. Reading it
// as a document (TVariant::DocumentValue) decodes a copy. An array is encoded as a document
// whose keys are its positions ("0", "1", ...), and saved as an array when Array is set.
class TRawBSONDocument : public IVariantObject
{
public:
    const TRawBSONDocument *AsRawDocument() const override { return this; }

    TMemoryStream Bytes;
    bool Array = false;
};

// Binary data (generic), or a string, whose bytes lie elsewhere and stay there, unchanged, for
// as long as the value is used: a large value of a row is neither copied into the row nor into
// the message that sends it. Saved as binary data of those bytes, or as a string of them.
class TBsonBytesReference : public IVariantObject
{
public:
    const TBsonBytesReference *AsBytesReference() const override { return this; }

    std::string_view Bytes;
    // A string (UTF-8, of a plain text: SavesAsPlainString) rather than binary data.
    bool Text = false;
};

// Bytes that a message leaves out and refers to where they lie: on the wire they follow the
// message's bytes before Position.
struct TBsonByteReference
{
    size_t Position = 0;
    std::string_view Bytes;
};

// The references of one message, in the order of their positions; the lengths the message
// frames (document, sequence, message) count their bytes.
class TBsonReferences
{
public:
    void Add(size_t position, std::string_view bytes)
    {
        m_items.push_back(TBsonByteReference{position, bytes});
        m_bytes += bytes.size();
    }
    // The bytes of the references at or after the position.
    size_t BytesFrom(size_t position) const
    {
        size_t bytes = 0;
        for (auto item = m_items.rbegin(); item != m_items.rend() && item->Position >= position;
             ++item)
            bytes += item->Bytes.size();
        return bytes;
    }
    // Drops the references at or after the position.
    void DropFrom(size_t position)
    {
        while (!m_items.empty() && m_items.back().Position >= position) {
            m_bytes -= m_items.back().Bytes.size();
            m_items.pop_back();
        }
    }
    void Clear()
    {
        m_items.clear();
        m_bytes = 0;
    }
    bool Empty() const { return m_items.empty(); }
    size_t Bytes() const { return m_bytes; }
    const std::vector<TBsonByteReference> &Items() const { return m_items; }

private:
    std::vector<TBsonByteReference> m_items;
    size_t m_bytes = 0;
};

// An element of a document to be saved: the value is read where it lies.
struct TBsonElementRef
{
    std::string_view Key;
    const TVariant *Value = nullptr;
};
// Saves the elements as one document, the bytes a document of those keys and values saves.
// With references, the bytes of TBsonBytesReference values are left out of the stream and
// added to the references at their place instead.
void SaveBSONDocument(TMemoryStream &stream, const std::vector<TBsonElementRef> &elements,
                      TBsonReferences *references = nullptr);

// A step of a document whose fields nest, encoded without a document object per level: open
// an embedded document under Key, save Value under Key, or close the innermost open document.
struct TBsonNestedStep
{
    enum class TKind : uint8_t
    {
        Open,
        Value,
        Close,
    };
    TKind Kind = TKind::Value;
    std::string_view Key;
    const TVariant *Value = nullptr;
};
// The deepest nesting of the steps' documents.
constexpr int MaxNestedSteps = 100;
// Saves the steps as one document. An embedded document that none of its values adds to (each
// one NULL) is left out, as a NULL value is. Opens and closes must pair, at most
// MaxNestedSteps deep.
void SaveBSONNestedDocument(TMemoryStream &stream, const std::vector<TBsonNestedStep> &steps);

// Empties a value for the next row the way ClearValues empties a document's: the value's memory
// is kept for reuse, a document object is emptied in place, encoded document bytes are let go.
// ClearBSONObjectValue is the part for document and object values.
void ClearBSONObjectValue(TVariant &value);
inline void ClearBSONValue(TVariant &value)
{
    // Most values are plain: nothing of theirs needs keeping.
    if (!value.IsObjectKind())
        value.Clear();
    else
        ClearBSONObjectValue(value);
}

// One element as a document saves it: the type, the key and the value, nothing for Null outside
// an array. For encoders that write the documents around such elements themselves.
void SaveBSONElement(TMemoryStream &stream, std::string_view key, const TVariant &value,
                     bool inArray);
// A string element as SaveBSONElement saves a string value (GUID and ObjectId shapes, code and
// regular expressions by their markers), without making the text a value first.
void SaveBSONStringElement(TMemoryStream &stream, std::string_view key, std::string_view text);

// Whether a string value is saved as a BSON string of exactly its bytes: texts in the shape of
// a GUID or an ObjectId, and the code and regular-expression markers, become other types. The
// first byte settles most texts without a call.
bool SavesAsPlainStringSlow(std::string_view text);
inline bool SavesAsPlainString(std::string_view text)
{
    if (text.empty())
        return true;
    const char first = text.front();
    return (first != '{' && first != 'O' && first != '\xEF') || SavesAsPlainStringSlow(text);
}

// An element of an encoded document, read where it lies.
struct TBsonElementView
{
    TBsonType Type = TBsonType::EndOfDocument;
    std::string_view Key;
    // The value's bytes as encoded: a string's with its length in front and its zero after.
    // Of binary data whose bytes a message refers to, its length and subtype only; of such a
    // string, its length only.
    std::string_view Value;
    // Those bytes, where they lie.
    std::string_view Referenced;
};
// The bytes of an element's value of the type from its first byte (rest runs to the end of
// its document): fixed sizes, or what the value's own length or terminators say;
// EBSONException for an unknown type or a value cut short.
size_t BsonElementValueSize(TBsonType type, std::string_view rest);
// The top-level elements of one encoded document, in order; EBSONException when the bytes do
// not frame a document.
std::vector<TBsonElementView> BsonElements(std::string_view document);
// The same for a document of a message that refers to the bytes of some binary values and
// strings (positions from the document's start, in order): their elements give them as
// Referenced.
std::vector<TBsonElementView> BsonElements(std::string_view document,
                                           std::span<const TBsonByteReference> references);

// Builds a document from key, value, key, value...; a value "[" opens an embedded document
// under its key that a key "]" closes.
PBSONDocument BuildBSONDocument(const std::vector<TVariant> &items);

// Convenience for literal command documents: every argument becomes one item.
struct TBsonItem
{
    TVariant Value;
    TBsonItem(const char *text) : Value(TVariant::FromString(text)) {}
    TBsonItem(std::string_view text) : Value(TVariant::FromString(text)) {}
    TBsonItem(const std::string &text) : Value(TVariant::FromString(text)) {}
    TBsonItem(int value) : Value(TVariant::FromInt32(value)) {}
    TBsonItem(int64_t value) : Value(TVariant::FromInt64(value)) {}
    TBsonItem(double value) : Value(TVariant::FromDouble(value)) {}
    TBsonItem(bool value) : Value(TVariant::FromBoolean(value)) {}
    TBsonItem(TVariant value) : Value(std::move(value)) {}
    TBsonItem(PBSONDocument document) : Value(TVariant::FromDocument(std::move(document))) {}
};
PBSONDocument BuildBSONDocument(std::initializer_list<TBsonItem> items);

// The document saved into a fresh byte string, and one loaded from bytes (the whole input must
// be one document: bytes left over fail with "More data than one BSON document").
std::string SaveBSONToBytes(IBSONDocument &document);
PBSONDocument LoadBSONFromBytes(std::string_view bytes);
