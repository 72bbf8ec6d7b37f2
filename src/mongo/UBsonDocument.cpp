/*
 * Converts between variant values and BSON bytes. For writing, TBsonWriter puts element parts into
 * a stream, with direct paths for a plain TMemoryStream. saveValue picks a BSON type per variant
 * kind, and every document or array writes a zero length first and patches it after its
 * terminator. For reading, TBsonLoader reads one document element by element, counts bytes against
 * the declared length, keeps arrays on a stack and stores values into the TBSONDocument.
 * TBSONDocument keeps entries in insertion order with a sorted index for lookups. Its load
 * generation hides entries the latest load did not meet, so entry objects can be reused.
 */
#include "UBsonDocument.h"

#include "UStringUtils.h"
#include "UUtf8.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace {

// GetElement returns a reference, so absent and stale keys need a null value that lives on.
const TVariant &nullValue()
{
    static const TVariant value = TVariant::Null();
    return value;
}

// Offsets and bytes in the codec's messages.
std::string hex8(int64_t value)
{
    return HexNumber(static_cast<uint64_t>(value), 8);
}

std::string hex2(int value)
{
    // Masked to the low byte, so a negative int still gives two digits.
    return HexNumber(static_cast<uint64_t>(value & 0xFF), 2);
}

// The ObjectId text is this 10-character prefix, 24 hex digits and the two closing characters, 36
// in all; ObjectIdText writes it and objectIdTextBytes reads it.
constexpr std::string_view ObjectIdPrefix = "ObjectID(\"";

// The GUID text of 16 bytes in the platform GUID layout: the first three groups are stored
// little-endian, the last eight bytes in order.
std::string guidText(const unsigned char bytes[16])
{
    // Output byte i comes from stored byte order[i]: stored bytes 01 02 03 04 in the first group
    // show as 04030201.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text = "{";
    for (int i = 0; i < 16; ++i) {
        // Dashes before output bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        AppendHexNumber(text, bytes[order[i]], 2);
    }
    text += '}';
    return text;
}

int hexValue(char16_t character)
{
    // Units outside ASCII give -1, so they fail as hex digits without being narrowed to a wrong
    // byte.
    return character < 0x80 ? HexDigitValue(static_cast<char>(character)) : -1;
}

// The UTF-16 units of a text that has exactly count of them, without touching the heap; false
// for any other length.
template <size_t count> bool unitsOfLength(std::string_view text, char16_t (&units)[count])
{
    // One UTF-16 unit takes one to three UTF-8 bytes (a surrogate pair takes four bytes for two
    // units), so a byte length outside count to 3*count cannot match and is rejected before any
    // decoding.
    if (text.size() < count || text.size() > count * 3)
        return false;
    size_t used = 0;
    size_t position = 0;
    while (position < text.size()) {
        char16_t pair[2];
        const int needed = Utf16Units(NextCodePoint(text, position), pair);
        // Stops as soon as a code point would overflow the array; a shorter text fails at the
        // final count check.
        if (used + static_cast<size_t>(needed) > count)
            return false;
        for (int i = 0; i < needed; ++i)
            units[used++] = pair[i];
    }
    return used == count;
}

// A text in GUID shape: 38 characters, braces around, dashes at 10, 15, 20 and 25 (1-based).
bool hasGuidShape(std::string_view text, char16_t (&units)[38])
{
    // The brace is checked on the bytes first, so most texts are rejected before the UTF-16
    // conversion.
    if (text.empty() || text.front() != '{' || !unitsOfLength(text, units))
        return false;
    // Zero-based indexes 9, 14, 19 and 24 are the 1-based dash positions; index 37 is the closing
    // brace.
    return units[37] == u'}' && units[9] == u'-' && units[14] == u'-' && units[19] == u'-' &&
           units[24] == u'-';
}

void guidBytes(std::string_view text, const char16_t (&units)[38], unsigned char bytes[16])
{
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    int byteIndex = 0;
    // Walks units 1 to 36, two hex digits per byte and skipping dashes; the 32 digits fill the 16
    // bytes. Storing through order undoes the byte swapping of guidText, so text read from a UUID
    // is saved back as the same bytes.
    for (size_t i = 1; i < 37 && byteIndex < 16;) {
        if (units[i] == u'-') {
            ++i;
            continue;
        }
        const int high = hexValue(units[i]);
        const int low = hexValue(units[i + 1]);
        if (high < 0 || low < 0)
            throw EConvertError("'" + std::string(text) + "' is not a valid GUID value");
        // Any non-hex digit throws EConvertError with the whole text, after a GUID shape was
        // already found.
        bytes[order[byteIndex++]] = static_cast<unsigned char>(high * 16 + low);
        i += 2;
    }
}

// The digit value of a character of an ObjectId text: its low byte read as a hexadecimal
// digit without validation.
int objectIdDigit(char16_t character)
{
    const int low = character & 0xFF;
    // Units whose low byte is 0x30 to 0x3F give their low nibble: '0' to '9' give 0 to 9.
    if (low >= 0x30 && low <= 0x3F)
        return low & 15;
    // Letters map by offset: 'a' (0x61) and 'A' (0x41) both give 10, 'f' (0x66) gives 15.
    return (low + 9) % 16;
}

bool objectIdTextBytes(std::string_view text, unsigned char bytes[12])
{
    // Only texts that start with the ObjectId prefix bytes and have exactly 36 UTF-16 units are
    // taken.
    if (text.substr(0, ObjectIdPrefix.size()) != ObjectIdPrefix)
        return false;
    char16_t units[36];
    if (!unitsOfLength(text, units))
        return false;
    // Units 10 to 33 hold the 24 digits, two per byte.
    for (int i = 0; i < 12; ++i)
        bytes[i] = static_cast<unsigned char>(objectIdDigit(units[10 + 2 * i]) * 16 +
                                              objectIdDigit(units[11 + 2 * i]));
    return true;
}

std::string decimal(int64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return buffer;
}

bool sameIntegerText(std::string_view key, int value)
{
    // Compares against the printed form without allocating: with value 7, key "7" matches while
    // "07" and "8" do not.
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, "%d", value);
    return key == std::string_view(buffer, static_cast<size_t>(length));
}

// ----------------------------------------------------------------------------------------------
// Writing

// Its parts are forced inline: every field of every saved row goes through several of them,
// and a call each costs more than the write.
class TBsonWriter
{
public:
    // A plain memory stream (the batch message, the byte helpers) is written without a virtual
    // call per field part; any other stream, a subclass included, goes through its Write.
    explicit TBsonWriter(TStream &stream)
        : m_stream(stream),
          m_memory(typeid(stream) == typeid(TMemoryStream) ? static_cast<TMemoryStream *>(&stream)
                                                           : nullptr)
    {}

    // An empty write returns before touching either stream.
    [[gnu::always_inline]] void write(const void *data, size_t count)
    {
        if (count == 0)
            return;
        if (m_memory) {
            m_memory->WriteBytes(data, count);
            return;
        }
        // A short write to a general stream throws EBSONException; the memory path has no such
        // check.
        if (m_stream.Write(data, count) != count)
            throw EBSONException("Failed to write data to stream");
    }
    [[gnu::always_inline]] void writeType(TBsonType type) { writeByte(static_cast<int>(type)); }
    [[gnu::always_inline]] void writeByte(int value)
    {
        // A single byte goes straight to the memory stream and skips write's count test.
        const auto byte = static_cast<char>(value);
        if (m_memory) {
            m_memory->WriteByte(byte);
            return;
        }
        write(&byte, 1);
    }
    [[gnu::always_inline]] void writeInt32(int32_t value)
    {
        char bytes[4];
        // BSON stores integers little-endian whatever the host order.
        StoreInt32LE(bytes, value);
        write(bytes, 4);
    }
    [[gnu::always_inline]] void writeInt64(int64_t value)
    {
        char bytes[8];
        StoreInt64LE(bytes, value);
        write(bytes, 8);
    }
    [[gnu::always_inline]] void writeDouble(double value)
    {
        // The double's bit pattern is copied with memcpy and written as a little-endian int64, the
        // layout of a BSON double.
        int64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        writeInt64(bits);
    }
    [[gnu::always_inline]] void writeCString(std::string_view text)
    {
        write(text.data(), text.size());
        writeByte(0);
    }
    [[gnu::always_inline]] void writeString(std::string_view text)
    {
        // Length, bytes and zero in one step where the memory has room: a string is the most
        // common element of a row.
        if (m_memory) {
            // A BSON string is an int32 length, the bytes and a zero, size + 5 bytes in all; "ab"
            // becomes 03 00 00 00 'a' 'b' 00. A null from Extend falls back to the part-by-part
            // writes below.
            if (char *room = m_memory->Extend(text.size() + 5)) {
                // The stored length counts the trailing zero but not the length field itself.
                StoreInt32LE(room, static_cast<int32_t>(text.size() + 1));
                CopyBytes(room + 4, text.data(), text.size());
                room[text.size() + 4] = 0;
                return;
            }
        }
        writeInt32(static_cast<int32_t>(text.size() + 1));
        writeCString(text);
    }
    // An element's type and its key.
    [[gnu::always_inline]] void writeHeader(TBsonType type, std::string_view key)
    {
        // A key is a C string in BSON: a zero byte inside would end it there and make the
        // rest of the document unreadable.
        // Keys are a few bytes: a loop costs less than the call to memchr or memcpy.
        for (const char byte : key) {
            if (byte == 0) [[unlikely]]
                throw EBSONException("BSON key contains a NUL character");
        }
        if (m_memory) {
            // Type byte, key and its zero: key size + 2 bytes.
            if (char *room = m_memory->Extend(key.size() + 2)) {
                room[0] = static_cast<char>(type);
                CopyBytes(room + 1, key.data(), key.size());
                room[key.size() + 1] = 0;
                return;
            }
        }
        writeType(type);
        writeCString(key);
    }
    // An element of eight bytes of value (Int64, Double, DateTime): type, key and value in
    // one step where the memory has room.
    [[gnu::always_inline]] void writeEightByteElement(TBsonType type, std::string_view key,
                                                      int64_t bits)
    {
        for (const char byte : key) {
            if (byte == 0) [[unlikely]]
                throw EBSONException("BSON key contains a NUL character");
        }
        if (m_memory) {
            // Type byte, key, zero and eight value bytes: key size + 10.
            if (char *room = m_memory->Extend(key.size() + 10)) {
                room[0] = static_cast<char>(type);
                CopyBytes(room + 1, key.data(), key.size());
                room[key.size() + 1] = 0;
                StoreInt64LE(room + key.size() + 2, bits);
                return;
            }
        }
        writeHeader(type, key);
        writeInt64(bits);
    }
    int64_t position()
    {
        // A memory stream answers without a virtual call.
        return m_memory ? static_cast<int64_t>(m_memory->CurrentPosition()) : m_stream.Position();
    }
    // Fills a length placeholder written at start with the bytes from there to the end,
    // those referred to included.
    void patchLength(int64_t start)
    {
        const int64_t end = position();
        const auto referenced = static_cast<int64_t>(
            m_references ? m_references->BytesFrom(static_cast<size_t>(start)) : 0);
        // Bytes recorded as references after start are not in the stream but count in the length.
        // With no references, an empty document starting at 0 ends at 5 and gets length 5.
        const auto length = static_cast<int32_t>(end - start + referenced);
        if (m_memory) {
            m_memory->PutInt32At(static_cast<size_t>(start), length);
            return;
        }
        // A general stream must allow seeking: the writer goes back to write the length and then
        // returns to the end.
        m_stream.Seek(start, TSeekOrigin::Beginning);
        writeInt32(length);
        m_stream.Seek(end, TSeekOrigin::Beginning);
    }
    // Bytes that lie elsewhere: referred to where the writer keeps references, else written.
    void writeOrRefer(std::string_view bytes)
    {
        // The reference is recorded at the position the bytes would occupy; empty byte runs are
        // never referred to.
        if (m_references && !bytes.empty()) {
            m_references->Add(static_cast<size_t>(position()), bytes);
            return;
        }
        write(bytes.data(), bytes.size());
    }
    void setReferences(TBsonReferences *references) { m_references = references; }

    TStream &stream() { return m_stream; }

private:
    TStream &m_stream;
    TMemoryStream *m_memory;
    TBsonReferences *m_references = nullptr;
};

// Round half to even, the platform's rounding of a date to whole milliseconds, without
// switching the rounding mode for every date: floor and the fraction below 2^52 are exact
// in any mode, and from 2^52 on every double is whole.
double roundHalfEven(double value)
{
    const double whole = std::floor(value);
    const double fraction = value - whole;
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 2.6 gives 3.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        return whole + 1;
    return whole;
}

int64_t dateToMilliseconds(TDateTime date, std::string_view key)
{
    // Before day 0 the whole days of a date-time count back while its time of day still counts
    // forward (-1.25 is 1899-12-29 06:00): such a value is made a plain count of days first.
    if (date < 0) {
        // Worked through: -1.25 truncates to -1, and -1 + (-1 + 1.25) gives -0.75, three quarters
        // of a day before day 0.
        const double days = std::trunc(date);
        date = days + (days - date);
    }
    // Days since the Unix epoch day times MillisecondsPerDay gives milliseconds since the epoch.
    const double milliseconds = (date - UnixDateDelta) * static_cast<double>(MillisecondsPerDay);
    const double rounded = roundHalfEven(milliseconds);
    // NaN, infinities and values outside the int64 range throw before the cast, which could not
    // represent them.
    if (!std::isfinite(rounded) || rounded >= 9.2233720368547758e18 ||
        rounded < -9.2233720368547758e18)
        throw EBSONException("Date value out of range \"" + std::string(key) + "\"");
    return static_cast<int64_t>(rounded);
}

void saveValue(TBsonWriter &writer, std::string_view key, const TVariant &value, bool inArray,
               int depth);

// The decimal digits of an array index, written backwards into the end of the buffer.
std::string_view indexText(size_t index, char (&buffer)[24])
{
    char *end = buffer + sizeof buffer;
    char *first = end;
    // Writes digits from the end: index 12 puts '2' then '1' and returns "12". The do-while gives
    // "0" for index 0, and 24 bytes hold any size_t.
    do {
        *--first = static_cast<char>('0' + index % 10);
        index /= 10;
    } while (index != 0);
    return std::string_view(first, static_cast<size_t>(end - first));
}

void saveArray(TBsonWriter &writer, std::string_view key, const TVariantArray &array, int depth)
{
    // Only one-dimensional arrays are saved.
    if (array.DimensionCount() != 1)
        throw EInvalidOperation("VarArray: multi-dimensional arrays not supported");
    // A byte array is saved as Generic binary (int32 count, subtype byte, the bytes), not as an
    // array of numbers.
    if (array.IsBytes()) {
        writer.writeHeader(TBsonType::Binary, key);
        writer.writeInt32(array.Count());
        writer.writeByte(static_cast<int>(TBsonBinarySubtype::Generic));
        writer.write(array.Bytes().data(), array.Bytes().size());
        return;
    }
    // Only real arrays count toward the nesting limit; binary is a leaf.
    if (depth >= TBSONDocument::MaxNestingDepth)
        throw EBSONException("BSON document nested too deeply at \"" + std::string(key) + "\"");
    writer.writeHeader(TBsonType::Array, key);
    // The length placeholder sits right after the header, and patchLength fills it once the
    // terminator is written.
    const int64_t start = writer.position();
    writer.writeInt32(0);
    char indexKey[24];
    const auto &items = array.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        // Items get keys "0", "1" and so on, and inArray makes null items write a Null element, so
        // indexes stay contiguous.
        saveValue(writer, indexText(i, indexKey), items[i], true, depth + 1);
    }
    writer.writeByte(0);
    writer.patchLength(start);
}

void saveString(TBsonWriter &writer, std::string_view key, std::string_view text)
{
    // Only texts that may carry a special form go through the checks, in order: GUID shape to UUID
    // binary, ObjectId text to 12-byte ObjectId, code marker to JavaScript, regex marker to Regex.
    // These are the forms the loader produces, so a value read and saved again keeps its BSON
    // type. Anything else is a String.
    if (!SavesAsPlainString(text)) {
        char16_t units[38];
        unsigned char bytes[16];
        if (hasGuidShape(text, units)) {
            guidBytes(text, units, bytes);
            writer.writeHeader(TBsonType::Binary, key);
            writer.writeInt32(16);
            writer.writeByte(static_cast<int>(TBsonBinarySubtype::Uuid));
            writer.write(bytes, 16);
            return;
        }
        if (objectIdTextBytes(text, bytes)) {
            writer.writeHeader(TBsonType::ObjectId, key);
            writer.write(bytes, 12);
            return;
        }
        if (text.substr(0, CodeMarker.size()) == CodeMarker) {
            writer.writeHeader(TBsonType::JavaScript, key);
            writer.writeString(text.substr(CodeMarker.size()));
            return;
        }
        if (text.substr(0, RegexMarker.size()) == RegexMarker) {
            std::string_view rest = text.substr(RegexMarker.size());
            // The loader writes marker, "/", pattern, "/", options: marker + "/a/b/i" gives
            // pattern "a/b" and options "i", and a text without a second slash is all pattern with
            // empty options.
            if (!rest.empty() && rest.front() == '/')
                rest.remove_prefix(1);
            // Options never hold a slash while a pattern may: split at the last one.
            const size_t slash = rest.rfind('/');
            const std::string_view pattern =
                slash == std::string_view::npos ? rest : rest.substr(0, slash);
            const std::string_view options =
                slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            writer.writeHeader(TBsonType::Regex, key);
            writer.writeCString(pattern);
            writer.writeCString(options);
            return;
        }
    }
    writer.writeHeader(TBsonType::String, key);
    writer.writeString(text);
}

// An embedded document: raw bytes as they are, a document object saved at the next depth.
void saveObject(TBsonWriter &writer, std::string_view key, const TVariant &value, int depth)
{
    // An empty object value writes no element at all, so the key is absent from the saved
    // document.
    if (!value.ObjectValue())
        return;
    if (const TBsonBytesReference *reference = value.ObjectValue()->AsBytesReference()) {
        // A text reference writes a String element whose length counts the referred bytes plus the
        // zero that follows the header here.
        if (reference->Text) {
            writer.writeHeader(TBsonType::String, key);
            writer.writeInt32(static_cast<int32_t>(reference->Bytes.size() + 1));
            writer.writeOrRefer(reference->Bytes);
            writer.writeByte(0);
            return;
        }
        // A byte reference writes Generic binary; the payload is referred to when the writer keeps
        // references.
        writer.writeHeader(TBsonType::Binary, key);
        writer.writeInt32(static_cast<int32_t>(reference->Bytes.size()));
        writer.writeByte(static_cast<int>(TBsonBinarySubtype::Generic));
        writer.writeOrRefer(reference->Bytes);
        return;
    }
    // An encoded document already holds its own length and terminator, so it is copied unchanged
    // under the header.
    if (const TRawBSONDocument *raw = value.RawDocumentValue()) {
        writer.writeHeader(raw->Array ? TBsonType::Array : TBsonType::Document, key);
        writer.write(raw->Bytes.Memory(), raw->Bytes.Size());
        return;
    }
    const PBSONDocument document = value.DocumentValue();
    if (!document)
        throw EBSONException("No supported interface found on object \"" + std::string(key) +
                             "\"");
    if (depth >= TBSONDocument::MaxNestingDepth)
        throw EBSONException("BSON document nested too deeply at \"" + std::string(key) + "\"");
    writer.writeHeader(TBsonType::Document, key);
    // A concrete document saves at depth + 1, so the nesting limit spans every level; other
    // implementations go through Save, which starts counting again at zero and leaves their dirty
    // flag as it is.
    if (auto *concrete = dynamic_cast<TBSONDocument *>(document.get()))
        concrete->saveNested(writer.stream(), depth + 1);
    else
        document->Save(writer.stream(), false);
}

void saveValue(TBsonWriter &writer, std::string_view key, const TVariant &value, bool inArray,
               int depth)
{
    const TVarType kind = value.Kind();
    // The array flag is tested before the switch because it is combined with the element kind
    // bits.
    if (kind & varArray) {
        if (!value.ArrayValue())
            throw EInvalidOperation("VarArray: multi-dimensional arrays not supported");
        saveArray(writer, key, *value.ArrayValue(), depth);
        return;
    }
    if (kind & varByRef)
        throw EInvalidOperation("VarByRef: not implemented");
    switch (kind) {
    case varNull:
        // Outside arrays a null writes nothing, so a null field is absent from the saved document.
        if (inArray) {
            writer.writeHeader(TBsonType::Null, key);
        }
        return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
        // Every integer kind of 32 bits or fewer is saved as Int32.
        writer.writeHeader(TBsonType::Int32, key);
        writer.writeInt32(static_cast<int32_t>(value.IntegerValue()));
        return;
    case varInt64:
        writer.writeHeader(TBsonType::Int64, key);
        writer.writeInt64(value.IntegerValue());
        return;
    case varSingle:
    case varDouble:
    // Currency is saved as Double.
    case varCurrency:
        writer.writeHeader(TBsonType::Double, key);
        writer.writeDouble(value.FloatValue());
        return;
    case varDate: {
        // Dates loaded from BSON keep their exact milliseconds; other dates are converted from
        // days.
        const int64_t milliseconds = value.HasDateMilliseconds()
                                         ? value.DateMilliseconds()
                                         : dateToMilliseconds(value.DateValue(), key);
        writer.writeHeader(TBsonType::DateTime, key);
        writer.writeInt64(milliseconds);
        return;
    }
    case varBoolean:
        writer.writeHeader(TBsonType::Boolean, key);
        writer.writeByte(value.BooleanValue() ? 1 : 0);
        return;
    case varDecimal:
        writer.writeHeader(TBsonType::Decimal128, key);
        // Low eight bytes first and then high, each little-endian: the Decimal128 layout.
        writer.writeInt64(static_cast<int64_t>(value.Decimal128Value().Low));
        writer.writeInt64(static_cast<int64_t>(value.Decimal128Value().High));
        return;
    case varOleStr:
        saveString(writer, key, value.StringValue());
        return;
    case varDispatch:
    case varUnknown:
        saveObject(writer, key, value, depth);
        return;
    default:
        // The message names the variant kind in four hex digits together with the key.
        throw EBSONException("Unsupported variant type " + HexNumber(kind, 4) + " \"" +
                             std::string(key) + "\"");
    }
}

// ----------------------------------------------------------------------------------------------
// Reading

struct TOpenArray
{
    // The array's own key in the enclosing document or array, restored when the array closes.
    std::string Key;
    // Values are collected here and copied into a typed array when the terminator arrives.
    std::vector<TVariant> Values;
    // The index the next element's key must spell.
    int Counter = -1;
    // The loader's count just before the array's length field, so the bytes consumed at close
    // include that field.
    int64_t LengthFieldAt = 0;
    // The length the array declared, compared with the bytes consumed at close.
    int32_t Declared = 0;
    // The kind shared by every element so far, or varVariant once kinds differ.
    TVarType ElementKind = varVariant;
};

} // namespace

// The state of one document's load: the running count against the declared length and the
// stack of open arrays.
class TBsonLoader
{
public:
    TBsonLoader(TBSONDocument &document, TStream &stream, int depth)
        : m_document(document), m_stream(stream), m_depth(depth)
    {
        // The stream end is measured by seeking and the position restored. An end before the
        // position sets -1, which turns off the stream-end check in checkRoom.
        const int64_t position = stream.Position();
        m_streamEnd = stream.Seek(0, TSeekOrigin::End);
        stream.Seek(position, TSeekOrigin::Beginning);
        if (m_streamEnd < position)
            m_streamEnd = -1;
    }

    void run();

private:
    void read(void *buffer, size_t count)
    {
        if (count == 0)
            return;
        // Every read counts toward the declared length, so a corrupt length is caught at the first
        // byte too many.
        if (m_stream.Read(buffer, count) < count)
            throw EBSONException("Unexpected end of stream");
        m_count += static_cast<int64_t>(count);
        checkCount();
    }
    void checkCount()
    {
        if (m_count > m_declared)
            throw EBSONException("More BSON data than declared");
    }
    // Refuses a length that cannot fit before the declared end or the end of the stream,
    // before anything is allocated for it.
    void checkRoom(int64_t length)
    {
        // Example: declared 100 with 90 read, so a string claiming 20 bytes throws before resize
        // allocates it.
        if (length > m_declared - m_count)
            throw EBSONException("More BSON data than declared");
        if (m_streamEnd >= 0 && length > m_streamEnd - m_stream.Position())
            throw EBSONException("Unexpected end of stream");
    }
    unsigned char readByte()
    {
        unsigned char byte = 0;
        read(&byte, 1);
        return byte;
    }
    int32_t readInt32()
    {
        char bytes[4];
        read(bytes, 4);
        return LoadInt32LE(bytes);
    }
    int64_t readInt64()
    {
        char bytes[8];
        read(bytes, 8);
        return LoadInt64LE(bytes);
    }
    void readCString(std::string &target)
    {
        target.clear();
        // Read byte by byte, with each byte counted, so an unterminated key stops at the declared
        // length rather than at the end of the stream.
        for (;;) {
            const unsigned char byte = readByte();
            if (byte == 0)
                break;
            target += static_cast<char>(byte);
        }
    }
    void requireUtf8(const std::string &text, int64_t offset)
    {
        if (!IsValidUtf8(text))
            throw EBSONException("Invalid UTF-8 text at offset " + hex8(offset));
    }
    void readString(std::string &target, int64_t offset)
    {
        // The length counts the trailing zero: length 1 is the empty string, and anything below 1
        // is refused.
        const int32_t length = readInt32();
        if (length < 1)
            throw EBSONException("Invalid BSON string length at offset " + hex8(offset));
        // The room check covers the text and its zero before any allocation.
        checkRoom(length);
        target.resize(static_cast<size_t>(length - 1));
        read(target.data(), target.size());
        // The byte after the text must be zero, and the text must be valid UTF-8.
        if (readByte() != 0)
            throw EBSONException("BSON string incorrectly terminated at offset " + hex8(offset));
        requireUtf8(target, offset);
    }

    // What an element of the type makes, read into value; false for an embedded document that
    // was loaded into the document object its key already held (nothing is to be stored).
    bool readValue(TBsonType type, int64_t offset, TVariant &value);
    bool readDocument(int64_t offset, TVariant &value);
    void readRegex(TVariant &value, int64_t offset);
    void readCode(TVariant &value, int64_t offset);
    void readBinary(TVariant &value, int64_t offset);
    void store(TVariant &value, int64_t offset);
    void openArray(int64_t offset);
    void closeArray(int64_t offset);

    TBSONDocument &m_document;
    TStream &m_stream;
    int m_depth;
    int64_t m_count = 0;
    // Starts at 4 so that reading the length field itself (4 bytes) passes checkCount before the
    // real length replaces it.
    int64_t m_declared = 4;
    // -1 when the stream end is unknown or lies before the start.
    int64_t m_streamEnd = -1;
    // Open arrays, innermost last; arrays are read in this loop, not by a nested loader.
    std::vector<TOpenArray> m_arrays;
    // The key of the element being read; reused for every element to keep its buffer.
    std::string m_key;
    // Reused buffers for string and regex text, so reading a row does not allocate per element.
    std::string m_text;
    std::string m_secondText;
};

void TBsonLoader::run()
{
    m_declared = readInt32();
    // A declared length below 4 fails here, because the 4 bytes already read exceed it.
    checkCount();
    while (m_count < m_declared) {
        // Offsets in messages count from the start of this document.
        const int64_t offset = m_count;
        const auto type = static_cast<TBsonType>(readByte());
        // A zero type byte closes the innermost open array, or the document itself when no array
        // is open; the document must then end exactly at its declared length.
        if (type == TBsonType::EndOfDocument) {
            if (!m_arrays.empty()) {
                closeArray(offset);
                continue;
            }
            if (m_count != m_declared)
                throw EBSONException("Less BSON data than declared");
            return;
        }
        readCString(m_key);
        requireUtf8(m_key, offset);
        // An array pushes onto the stack and its elements continue in this loop, so arrays need no
        // recursion.
        if (type == TBsonType::Array) {
            openArray(offset);
            continue;
        }
        TVariant value = TVariant::Null();
        // readValue returns false only for a document loaded in place, whose entry already holds
        // it.
        if (readValue(type, offset, value))
            store(value, offset);
    }
    // The declared length was reached without a terminator.
    throw EBSONException("More BSON data than declared");
}

bool TBsonLoader::readValue(TBsonType type, int64_t offset, TVariant &value)
{
    switch (type) {
    case TBsonType::Double: {
        const int64_t bits = readInt64();
        double number = 0;
        std::memcpy(&number, &bits, 8);
        value.SetDouble(number);
        return true;
    }
    // Symbol is read as a plain string and saved again as String.
    case TBsonType::String:
    case TBsonType::Symbol:
        readString(m_text, offset);
        value.SetString(m_text);
        return true;
    case TBsonType::Document:
        return readDocument(offset, value);
    case TBsonType::Binary:
        readBinary(value, offset);
        return true;
    // Stored as its text form, which saveString turns back into an ObjectId.
    case TBsonType::ObjectId: {
        unsigned char bytes[12];
        read(bytes, 12);
        value.SetString(ObjectIdText(bytes));
        return true;
    }
    case TBsonType::Boolean: {
        const unsigned char byte = readByte();
        if (byte > 1)
            throw EBSONException("Invalid BSON boolean value " + hex2(byte) + " at offset " +
                                 hex8(offset));
        value.SetBoolean(byte != 0);
        return true;
    }
    case TBsonType::DateTime: {
        // Kept as the milliseconds they are: saved again, they are the same bytes.
        value.SetDateMilliseconds(readInt64());
        return true;
    }
    // The value stays null; at the top level the key holds null, and in an array it takes an
    // index.
    case TBsonType::Null:
        return true;
    case TBsonType::Regex:
        readRegex(value, offset);
        return true;
    case TBsonType::JavaScript:
        readCode(value, offset);
        return true;
    case TBsonType::JavaScriptWithScope:
        throw EInvalidOperation("Not Implemented");
    case TBsonType::Int32:
        value.SetInt32(readInt32());
        return true;
    // A Timestamp's eight bytes are kept as an Int64 value.
    case TBsonType::Timestamp:
    case TBsonType::Int64:
        value.SetInt64(readInt64());
        return true;
    // Low half first, as saveValue writes it.
    case TBsonType::Decimal128: {
        TDecimal128 decimal;
        decimal.Low = static_cast<uint64_t>(readInt64());
        decimal.High = static_cast<uint64_t>(readInt64());
        value.SetDecimal128(decimal);
        return true;
    }
    default:
        throw EBSONException("Unknown BSON element type " + hex2(static_cast<int>(type)) +
                             " at offset " + hex8(offset));
    }
}

bool TBsonLoader::readDocument(int64_t offset, TVariant &value)
{
    // Depth counts enclosing documents plus the arrays open in this one.
    if (m_depth + static_cast<int>(m_arrays.size()) >= TBSONDocument::MaxNestingDepth)
        throw EBSONException("BSON document nested too deeply at offset " + hex8(offset));
    // At the top level a key that holds a document already is loaded into that document
    // object, which the entry keeps: the load only makes it current again.
    PBSONDocument nested;
    // Only at the top level: inside arrays every document is new.
    if (m_arrays.empty()) {
        const int found = m_document.lookup(m_key);
        if (found >= 0)
            nested = m_document.m_entries[found].Value.DocumentValue();
    }
    const bool loadedInPlace = static_cast<bool>(nested);
    if (!nested)
        nested = NewBSONDocument();
    // The nested document reads from the same stream, and the bytes it consumed are added to this
    // count by the change in stream position.
    const int64_t before = m_stream.Position();
    if (auto *concrete = dynamic_cast<TBSONDocument *>(nested.get()))
        concrete->loadAt(m_stream, m_depth + static_cast<int>(m_arrays.size()) + 1);
    else
        nested->Load(m_stream);
    m_count += m_stream.Position() - before;
    checkCount();
    // findOrInsert marks the entry current in this load's generation; returning false keeps store
    // from replacing the object it holds.
    if (loadedInPlace) {
        m_document.findOrInsert(m_key);
        return false;
    }
    value.SetDocument(std::move(nested));
    return true;
}

void TBsonLoader::readRegex(TVariant &value, int64_t offset)
{
    readCString(m_text);
    requireUtf8(m_text, offset);
    readCString(m_secondText);
    requireUtf8(m_secondText, offset);
    std::string text;
    // Two more bytes for the slashes of marker + "/" + pattern + "/" + options, which saveString
    // splits again at the last slash.
    text.reserve(RegexMarker.size() + m_text.size() + m_secondText.size() + 2);
    text.append(RegexMarker).append("/").append(m_text).append("/").append(m_secondText);
    value.SetString(text);
}

void TBsonLoader::readCode(TVariant &value, int64_t offset)
{
    readString(m_text, offset);
    // The marker in front is what saveString recognises to write JavaScript again.
    std::string text(CodeMarker);
    text += m_text;
    value.SetString(text);
}

void TBsonLoader::readBinary(TVariant &value, int64_t offset)
{
    const int32_t length = readInt32();
    // The subtype is read before the length is checked, so both header fields are consumed either
    // way.
    const unsigned char subtype = readByte();
    if (length < 0)
        throw EBSONException("Invalid BSON binary length at offset " + hex8(offset));
    switch (static_cast<TBsonBinarySubtype>(subtype)) {
    case TBsonBinarySubtype::Generic:
    case TBsonBinarySubtype::OldBinary:
    // These three subtypes become a byte array and are saved again as Generic.
    case TBsonBinarySubtype::Encrypted: {
        checkRoom(length);
        auto array = TVariantArray::Create(varByte, length);
        // For subtype OldBinary the payload starts with its own length minus 4: a length of 10
        // must hold 6 there.
        read(array->Bytes().data(), static_cast<size_t>(length));
        // The old binary subtype repeats the payload length inside the payload.
        if (static_cast<TBsonBinarySubtype>(subtype) == TBsonBinarySubtype::OldBinary &&
            (length < 4 || LoadInt32LE(array->Bytes().data()) != length - 4))
            throw EBSONException("Invalid BSON binary length at offset " + hex8(offset));
        value.SetArray(std::move(array));
        return;
    }
    case TBsonBinarySubtype::OldUuid:
    case TBsonBinarySubtype::Uuid: {
        // Both UUID subtypes must be exactly 16 bytes.
        if (length != 16)
            throw EBSONException("Unexpected UUID length (" + decimal(length) + ") at offset " +
                                 hex8(offset));
        unsigned char bytes[16];
        read(bytes, 16);
        // Stored as GUID text, which saveString writes back with subtype Uuid.
        value.SetString(guidText(bytes));
        return;
    }
    case TBsonBinarySubtype::Function:
    case TBsonBinarySubtype::Md5:
        throw EInvalidOperation("Not Implemented");
    default:
        throw EBSONException("Unknown BSON binary type " + hex2(subtype) + " at offset " +
                             hex8(offset));
    }
}

void TBsonLoader::openArray(int64_t offset)
{
    if (m_depth + static_cast<int>(m_arrays.size()) >= TBSONDocument::MaxNestingDepth)
        throw EBSONException("BSON document nested too deeply at offset " + hex8(offset));
    TOpenArray array;
    array.Key = m_key;
    // Taken before the length is read, so an empty array, with its 4-byte length and 1-byte
    // terminator, consumes 5 at close and must declare 5.
    array.LengthFieldAt = m_count;
    array.Declared = readInt32();
    m_arrays.push_back(std::move(array));
    // The opening itself passes the append step once: it only starts the index counting.
    m_arrays.back().Counter = 0;
}

void TBsonLoader::store(TVariant &value, int64_t offset)
{
    if (m_arrays.empty()) {
        m_document.PutElement(m_key) = std::move(value);
        return;
    }
    TOpenArray &array = m_arrays.back();
    // Array keys must be "0", "1", ... in order; "01" or a skipped index throws.
    if (!sameIntegerText(m_key, array.Counter))
        throw EBSONException("Unexpected BSON array index key: \"" + m_key + "\"<>\"" +
                             decimal(array.Counter) + "\" at offset " + hex8(offset));
    // The first value sets the kind. Two Int32 values keep theirs, while an Int32 followed by a
    // String, or any nested array, gives varVariant.
    const TVarType kind = value.IsArray() ? varVariant : value.Kind();
    if (array.Values.empty())
        array.ElementKind = kind;
    else if (array.ElementKind != kind)
        array.ElementKind = varVariant;
    array.Values.push_back(std::move(value));
    ++array.Counter;
}

void TBsonLoader::closeArray(int64_t offset)
{
    TOpenArray &array = m_arrays.back();
    // Consumed counts from the length field through the terminator just read, as the BSON array
    // length does.
    const int64_t consumed = m_count - array.LengthFieldAt;
    if (consumed > array.Declared)
        throw EBSONException("More BSON array data than declared at offset " + hex8(offset));
    // A declared length beyond the terminator would make the reader take the next bytes of the
    // enclosing document for the array's: refused as well.
    if (consumed < array.Declared)
        throw EBSONException("Less BSON array data than declared at offset " + hex8(offset));
    const auto count = static_cast<int>(array.Values.size());
    // The values become an array of the common kind, or of variants.
    auto built = TVariantArray::Create(array.ElementKind, count);
    for (int i = 0; i < count; ++i)
        built->Items()[static_cast<size_t>(i)] = std::move(array.Values[static_cast<size_t>(i)]);
    TVariant value;
    value.SetArray(std::move(built));
    // The array's key is made current again so it can be stored like any other element.
    m_key = std::move(array.Key);
    m_arrays.pop_back();
    if (m_arrays.empty()) {
        m_document.PutElement(m_key) = std::move(value);
        return;
    }
    // The array is an element of the enclosing array; its own key was checked when it opened.
    TOpenArray &outer = m_arrays.back();
    // The array's key is checked here against the enclosing array's next index.
    if (!sameIntegerText(m_key, outer.Counter))
        throw EBSONException("Unexpected BSON array index key: \"" + m_key + "\"<>\"" +
                             decimal(outer.Counter) + "\" at offset " + hex8(offset));
    // Either branch sets varVariant: an array that holds an array always has variant elements.
    if (outer.Values.empty())
        outer.ElementKind = varVariant;
    else if (outer.ElementKind != varVariant)
        outer.ElementKind = varVariant;
    outer.Values.push_back(std::move(value));
    ++outer.Counter;
}

// ----------------------------------------------------------------------------------------------

std::string ObjectIdText(const unsigned char bytes[12])
{
    std::string text(ObjectIdPrefix);
    // 24 lower-case hex digits of the 12 bytes.
    text += HexText(std::string_view(reinterpret_cast<const char *>(bytes), 12), THexCase::Lower);
    text += "\")";
    return text;
}

int TBSONDocument::lookup(std::string_view key) const
{
    // The cache is used only after a successful lookup; it is mutable, so const lookups update it.
    if (m_lastLookupFound && m_lastFound >= 0 &&
        m_lastFound < static_cast<int>(m_entries.size())) {
        if (m_entries[static_cast<size_t>(m_lastFound)].Key == key)
            return m_lastFound;
        // Rows fill and loads read keys in entry order: the next entry is the likely one,
        // found without the binary search's string comparisons.
        const int next = m_lastFound + 1;
        if (next < static_cast<int>(m_entries.size()) &&
            m_entries[static_cast<size_t>(next)].Key == key) {
            m_lastFound = next;
            return next;
        }
    }
    // Binary search over entry numbers sorted by byte-wise key comparison.
    int low = 0;
    int high = static_cast<int>(m_sortedIndex.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int entry = m_sortedIndex[static_cast<size_t>(middle)];
        const int comparison = m_entries[static_cast<size_t>(entry)].Key.compare(key);
        if (comparison == 0) {
            m_lastFound = entry;
            m_lastLookupFound = true;
            return entry;
        }
        if (comparison < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    m_lastLookupFound = false;
    // low is where the missing key belongs in the sorted index. insertAt uses it, so an insertion
    // must follow the failed lookup of the same key with no lookup between. With keys "a" and "c",
    // looking up "b" leaves 1.
    m_lastInsertPosition = low;
    return -1;
}

int TBSONDocument::insertAt(std::string_view key)
{
    // Small documents (a JSON column's objects, one per row) start small; large ones double.
    if (m_entries.size() == m_entries.capacity()) {
        // Capacity grows 8, 16, 32 and so on, and the sorted index is reserved to match.
        m_entries.reserve(m_entries.empty() ? 8 : m_entries.capacity() * 2);
        m_sortedIndex.reserve(m_entries.capacity());
    }
    const auto number = static_cast<int32_t>(m_entries.size());
    m_entries.emplace_back();
    m_entries.back().Key.assign(key);
    // Placed at the position the failed lookup left, which keeps the index sorted.
    m_sortedIndex.insert(m_sortedIndex.begin() + m_lastInsertPosition, number);
    // The new entry becomes the cached hit, so the next key in order finds its neighbour without a
    // search.
    m_lastFound = number;
    m_lastLookupFound = true;
    return number;
}

TBSONDocument::TEntry &TBSONDocument::findOrInsert(std::string_view key)
{
    int number = lookup(key);
    if (number < 0)
        number = insertAt(key);
    TEntry &entry = m_entries[static_cast<size_t>(number)];
    // Marks the entry as met in the current generation, which makes it visible to GetElement,
    // Keys, ToPairArray and Save.
    entry.Generation = m_loadGeneration;
    return entry;
}

const TVariant &TBSONDocument::GetElement(std::string_view key) const
{
    const int number = lookup(key);
    if (number < 0)
        return nullValue();
    const TEntry &entry = m_entries[static_cast<size_t>(number)];
    // An entry from an older generation reads as null although it still holds a value.
    return entry.Generation == m_loadGeneration ? entry.Value : nullValue();
}

void TBSONDocument::SetElement(std::string_view key, const TVariant &value)
{
    PutElement(key) = value;
}

TVariant &TBSONDocument::PutElement(std::string_view key)
{
    TEntry &entry = findOrInsert(key);
    // Any put marks the document dirty; a load clears the flag afterwards. The reference lasts
    // until the next insertion can move the entries.
    m_dirty = true;
    return entry.Value;
}

std::shared_ptr<TVariantArray> TBSONDocument::ToPairArray() const
{
    // Current entries are counted first, so the array is sized once with a row of key and value
    // for each.
    int count = 0;
    for (const TEntry &entry : m_entries)
        if (entry.Generation == m_loadGeneration)
            ++count;
    auto pairs = std::make_shared<TVariantArray>(
        varVariant, std::vector<TArrayBound>{TArrayBound{0, count}, TArrayBound{0, 2}});
    size_t row = 0;
    for (const TEntry &entry : m_entries) {
        if (entry.Generation != m_loadGeneration)
            continue;
        pairs->Items()[row * 2].SetString(entry.Key);
        pairs->Items()[row * 2 + 1] = entry.Value;
        ++row;
    }
    return pairs;
}

std::vector<std::string> TBSONDocument::Keys() const
{
    // Keys of the current generation in insertion order, not sorted.
    std::vector<std::string> keys;
    for (const TEntry &entry : m_entries)
        if (entry.Generation == m_loadGeneration)
            keys.push_back(entry.Key);
    return keys;
}

// Encoded documents and other values are cleared whole. A document object is emptied in place, so
// its entries and buffers are reused on the next fill.
void ClearBSONObjectValue(TVariant &value)
{
    // Encoded documents are refilled whole; reading one as a document would decode it.
    if (value.RawDocumentValue())
        value.Clear();
    else if (const PBSONDocument document = value.DocumentValue())
        document->ClearValues();
    else
        value.Clear();
}

void TBSONDocument::ClearValues()
{
    // Keys and entries stay; only their values are cleared.
    m_dirty = false;
    for (TEntry &entry : m_entries)
        ClearBSONValue(entry.Value);
    m_lastLookupFound = false;
}

void TBSONDocument::Load(TStream &stream)
{
    loadAt(stream, 0);
}

void TBSONDocument::loadAt(TStream &stream, int depth)
{
    // Entries this load does not meet become stale without being freed, and their objects can be
    // reused when later loads meet their keys.
    ++m_loadGeneration;
    TBsonLoader loader(*this, stream, depth);
    loader.run();
    // Loading marks entries dirty through PutElement, so the flag is reset afterwards.
    m_dirty = false;
}

void TBSONDocument::Save(TStream &stream, bool clearDirty)
{
    saveAt(stream, clearDirty, 0);
}

void TBSONDocument::saveNested(TStream &stream, int depth)
{
    saveAt(stream, false, depth);
}

void TBSONDocument::saveAt(TStream &stream, bool clearDirty, int depth)
{
    TBsonWriter writer(stream);
    // Placeholder, the current entries, terminator, then the length patch.
    const int64_t start = writer.position();
    writer.writeInt32(0);
    for (const TEntry &entry : m_entries) {
        if (entry.Generation != m_loadGeneration)
            continue;
        // inArray is false, so null values are left out.
        saveValue(writer, entry.Key, entry.Value, false, depth);
    }
    writer.writeByte(0);
    writer.patchLength(start);
    // Nested saves pass false, so only the outer call decides about the flag.
    if (clearDirty)
        m_dirty = false;
}

int64_t TBSONDocument::GetSizeMax() const
{
    throw EInvalidOperation("Not implemented");
}

bool SavesAsPlainStringSlow(std::string_view text)
{
    if (text.empty())
        return true;
    // Only a first byte of '{', 'O' or 0xEF can start a special form. Both markers are compared
    // only for texts beginning with 0xEF, so a marker must start with that byte to be recognised.
    switch (text.front()) {
    case '{': {
        char16_t units[38];
        return !hasGuidShape(text, units);
    }
    case 'O': {
        unsigned char bytes[12];
        return !objectIdTextBytes(text, bytes);
    }
    case '\xEF':
        return text.substr(0, CodeMarker.size()) != CodeMarker &&
               text.substr(0, RegexMarker.size()) != RegexMarker;
    default:
        return true;
    }
}

size_t BsonElementValueSize(TBsonType type, std::string_view rest)
{
    // extra adds the bytes the declared length does not count. A string's length covers bytes and
    // zero but not its 4-byte field (+4), a document's covers itself (+0), and binary adds its
    // field and subtype (+5). String "ab" declares 3 and takes 7 bytes.
    const auto length = [rest](size_t extra) {
        if (rest.size() < 4)
            throw EBSONException("BSON element value cut short");
        const int32_t declared = LoadInt32LE(rest.data());
        if (declared < 0)
            throw EBSONException("Invalid BSON length " + std::to_string(declared));
        return static_cast<size_t>(declared) + extra;
    };
    const auto cString = [rest](size_t from) {
        const size_t end = rest.find('\0', from);
        if (end == std::string_view::npos)
            throw EBSONException("BSON cstring not terminated");
        return end + 1;
    };
    switch (type) {
    case TBsonType::Double:
    case TBsonType::DateTime:
    case TBsonType::Timestamp:
    case TBsonType::Int64:
        return 8;
    case TBsonType::Int32:
        return 4;
    case TBsonType::Decimal128:
        return 16;
    case TBsonType::ObjectId:
        return 12;
    case TBsonType::Boolean:
        return 1;
    case TBsonType::Null:
    case TBsonType::Undefined:
    case TBsonType::MaxKey:
    case TBsonType::MinKey:
        return 0;
    case TBsonType::String:
    case TBsonType::JavaScript:
    case TBsonType::Symbol:
        return length(4);
    case TBsonType::Document:
    case TBsonType::Array:
    case TBsonType::JavaScriptWithScope:
        return length(0);
    case TBsonType::Binary:
        return length(5);
    case TBsonType::Regex:
        // A regex is two C strings: pattern, then options.
        return cString(cString(0));
    case TBsonType::DBPointer:
        // A DBPointer is a string followed by a 12-byte ObjectId.
        return length(4) + 12;
    // A zero type is no element and falls through to the throw.
    case TBsonType::EndOfDocument:
        break;
    }
    throw EBSONException("Unknown BSON element type " +
                         hex2(static_cast<int>(static_cast<unsigned char>(type))));
}

std::vector<TBsonElementView> BsonElements(std::string_view document)
{
    return BsonElements(document, {});
}

std::vector<TBsonElementView> BsonElements(std::string_view document,
                                           std::span<const TBsonByteReference> references)
{
    // Referred bytes count in the declared length, as patchLength added them.
    size_t referenced = 0;
    for (const TBsonByteReference &reference : references)
        referenced += reference.Bytes.size();
    // The length field must equal the bytes here plus the referred ones, and the last byte must be
    // the terminator.
    if (document.size() < 5 ||
        LoadInt32LE(document.data()) != static_cast<int64_t>(document.size() + referenced) ||
        document.back() != '\0')
        throw EBSONException("Bytes that frame no BSON document");
    std::vector<TBsonElementView> elements;
    size_t position = 4;
    // end is the terminator's index; elements must end before it.
    const size_t end = document.size() - 1;
    auto reference = references.begin();
    while (position < end) {
        TBsonElementView element;
        element.Type = static_cast<TBsonType>(document[position++]);
        const size_t keyEnd = document.find('\0', position);
        // A key may not run into the document's terminator.
        if (keyEnd == std::string_view::npos || keyEnd >= end)
            throw EBSONException("BSON key not terminated");
        element.Key = document.substr(position, keyEnd - position);
        position = keyEnd + 1;
        // Binary data whose bytes lie elsewhere: its length and subtype are here.
        constexpr size_t BinaryPrefix = 5;
        // References are matched in order. One is taken only where it sits right after a binary's
        // 5-byte prefix whose length equals the referred size, and the element value then holds
        // just that prefix.
        if (reference != references.end() && element.Type == TBsonType::Binary &&
            reference->Position == position + BinaryPrefix && end - position >= BinaryPrefix &&
            LoadInt32LE(document.data() + position) ==
                static_cast<int64_t>(reference->Bytes.size())) {
            element.Value = document.substr(position, BinaryPrefix);
            element.Referenced = reference->Bytes;
            ++reference;
            position += BinaryPrefix;
            elements.push_back(element);
            continue;
        }
        // A string whose bytes lie elsewhere: its length is here, and its zero after them.
        if (reference != references.end() && element.Type == TBsonType::String &&
            reference->Position == position + 4 && end - position >= 5 &&
            LoadInt32LE(document.data() + position) ==
                static_cast<int64_t>(reference->Bytes.size() + 1) &&
            document[position + 4] == '\0') {
            // The length counts the referred bytes plus the zero, which follows the length field
            // directly because the bytes are elsewhere.
            element.Value = document.substr(position, 4);
            element.Referenced = reference->Bytes;
            ++reference;
            position += 5;
            elements.push_back(element);
            continue;
        }
        // Other elements are sized from their type and bytes and must end before the terminator.
        const size_t size =
            BsonElementValueSize(element.Type, document.substr(position, end - position));
        if (size > end - position)
            throw EBSONException("BSON element beyond its document");
        element.Value = document.substr(position, size);
        position += size;
        elements.push_back(element);
    }
    // References left unmatched mean they do not belong to this document.
    if (reference != references.end())
        throw EBSONException("Bytes that frame no BSON document");
    return elements;
}

void SaveBSONElement(TMemoryStream &stream, std::string_view key, const TVariant &value,
                     bool inArray)
{
    // Writes one element without a document frame; inArray decides whether a null writes anything.
    TBsonWriter writer(stream);
    saveValue(writer, key, value, inArray, 0);
}

namespace {

// The kinds most values of a row have, written as saveValue writes them; false for every
// other value, which saveValue then writes. Inline in the row's loop: the call to saveValue,
// which keeps the registers its other kinds need, costs as much as writing such a value.
[[gnu::always_inline]] inline bool saveScalar(TBsonWriter &writer, std::string_view key,
                                              const TVariant &value)
{
    // Integer kinds other than Int64, booleans and the rest return false and go to saveValue.
    switch (value.Kind()) {
    case varNull:
        // Left out of documents, as saveValue does outside arrays.
        return true;
    case varInt64:
        writer.writeEightByteElement(TBsonType::Int64, key, value.IntegerValue());
        return true;
    case varDouble: {
        const double number = value.FloatValue();
        int64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        writer.writeEightByteElement(TBsonType::Double, key, bits);
        return true;
    }
    case varDate:
        // Dates without stored milliseconds need saveValue's conversion.
        if (!value.HasDateMilliseconds())
            return false;
        writer.writeEightByteElement(TBsonType::DateTime, key, value.DateMilliseconds());
        return true;
    case varOleStr:
        // Texts that may carry a special form go through saveString in saveValue.
        if (!SavesAsPlainString(value.StringValue()))
            return false;
        writer.writeHeader(TBsonType::String, key);
        writer.writeString(value.StringValue());
        return true;
    default:
        return false;
    }
}

} // namespace

void SaveBSONDocument(TMemoryStream &stream, const std::vector<TBsonElementRef> &elements,
                      TBsonReferences *references)
{
    TBsonWriter writer(stream);
    // Set before anything is written. Nested documents saved through saveNested get a writer of
    // their own without references, so only elements written by this writer, arrays included, can
    // refer to bytes.
    writer.setReferences(references);
    const int64_t start = writer.position();
    writer.writeInt32(0);
    for (const TBsonElementRef &element : elements) {
        if (!saveScalar(writer, element.Key, *element.Value))
            saveValue(writer, element.Key, *element.Value, false, 0);
    }
    writer.writeByte(0);
    // The length includes any referred bytes.
    writer.patchLength(start);
}

void SaveBSONNestedDocument(TMemoryStream &stream, const std::vector<TBsonNestedStep> &steps)
{
    TBsonWriter writer(stream);
    // Where each open document's element begins (its type byte) and its length goes.
    struct TOpen
    {
        int64_t Element;
        int64_t Length;
    };
    // One slot per open level; the depth check below keeps the index inside the array.
    std::array<TOpen, MaxNestedSteps> open;
    int depth = 0;
    const int64_t start = writer.position();
    writer.writeInt32(0);
    for (const TBsonNestedStep &step : steps) {
        switch (step.Kind) {
        case TBsonNestedStep::TKind::Value:
            // Values are saved at the current nesting depth, so the nesting limit still applies.
            saveValue(writer, step.Key, *step.Value, false, depth);
            break;
        case TBsonNestedStep::TKind::Open:
            if (depth >= MaxNestedSteps)
                throw EBSONException("BSON document nested too deeply at \"" +
                                     std::string(step.Key) + "\"");
            // Both positions are kept: the element's start, so an empty document can be removed,
            // and its length field, to patch.
            open[static_cast<size_t>(depth)].Element = writer.position();
            writer.writeHeader(TBsonType::Document, step.Key);
            open[static_cast<size_t>(depth)].Length = writer.position();
            writer.writeInt32(0);
            ++depth;
            break;
        case TBsonNestedStep::TKind::Close: {
            if (depth == 0)
                throw EBSONException("BSON document steps close more than they open");
            const TOpen &opened = open[static_cast<size_t>(--depth)];
            // Nothing was written since the length placeholder, for example an Open whose values
            // were all null, so the stream is cut back to the element's type byte and the document
            // leaves no trace.
            if (writer.position() == opened.Length + 4) {
                stream.SetSize(static_cast<size_t>(opened.Element));
                stream.SetPosition(opened.Element);
                break;
            }
            // Otherwise the terminator closes it and its length is patched.
            writer.writeByte(0);
            writer.patchLength(opened.Length);
            break;
        }
        }
    }
    // Unbalanced steps throw instead of leaving a document without its ends.
    if (depth != 0)
        throw EBSONException("BSON document steps open more than they close");
    writer.writeByte(0);
    writer.patchLength(start);
}

void SaveBSONStringElement(TMemoryStream &stream, std::string_view key, std::string_view text)
{
    TBsonWriter writer(stream);
    saveString(writer, key, text);
}

PBSONDocument NewBSONDocument()
{
    return std::make_shared<TBSONDocument>();
}

PBSONDocument BuildBSONDocument(const std::vector<TVariant> &items)
{
    const PBSONDocument result = NewBSONDocument();
    std::vector<PBSONDocument> open;
    open.reserve(8);
    open.push_back(result);
    size_t index = 0;
    while (index < items.size()) {
        const std::string key = items[index].AsText();
        // "]" closes the innermost open document; a surplus "]" at the top level is skipped.
        if (key == "]") {
            if (open.size() > 1)
                open.pop_back();
            ++index;
            continue;
        }
        // "[" is valid only as a value, after its key.
        if (key == "[")
            throw Exception("BSON builder: embedded document needs key at index " +
                            decimal(static_cast<int64_t>(index)));
        if (index + 1 >= items.size())
            throw Exception("BSON builder: last key is missing value");
        const TVariant &value = items[index + 1];
        // A "[" value opens a nested document under the key, and later pairs go into it until "]".
        // Items a, [, b, 1, ], c, 2 build a holding b: 1, then c: 2.
        if (value.IsString() && value.StringValue() == "[") {
            const PBSONDocument nested = NewBSONDocument();
            open.back()->SetElement(key, TVariant::FromDocument(nested));
            open.push_back(nested);
        } else {
            open.back()->SetElement(key, value);
        }
        index += 2;
    }
    return result;
}

PBSONDocument BuildBSONDocument(std::initializer_list<TBsonItem> items)
{
    // The values are copied into a vector for the overload above.
    std::vector<TVariant> values;
    values.reserve(items.size());
    for (const TBsonItem &item : items)
        values.push_back(item.Value);
    return BuildBSONDocument(values);
}

std::string SaveBSONToBytes(IBSONDocument &document)
{
    TMemoryStream stream;
    // Saved with clearDirty false, so the document's dirty flag is left as it was.
    document.Save(stream, false);
    return std::string(stream.Bytes());
}

PBSONDocument LoadBSONFromBytes(std::string_view bytes)
{
    TMemoryStream stream(bytes);
    const PBSONDocument document = NewBSONDocument();
    document->Load(stream);
    // Bytes left after the first document are refused.
    if (static_cast<size_t>(stream.Position()) != bytes.size())
        throw EBSONException("More data than one BSON document");
    return document;
}
