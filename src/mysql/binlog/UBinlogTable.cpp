/*
 * Decodes a binary log's table map event into a table's columns and gets them ready for reading
 * row values. ParseTableMap reads the table id and names, then each column's type and type
 * metadata, its nullability and the optional metadata fields (signedness, collations, names, ENUM
 * and SET members, primary key). ApplyDeclaration then compares the result with the catalogue's
 * declaration of the table and takes names and declared types from it. PrepareTextColumns, run
 * once collations are known, gives each text column of a character set other than UTF-8 or ASCII a
 * TBinlogTextConverter, which passes text through, maps latin1 through a table, or calls iconv.
 */
#include "UBinlogTable.h"

#include "UBinlogBytes.h"
#include "UStringUtils.h"
#include "UUtf8.h"

#include <mysql.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// The collation number that marks a column as holding bytes: charsetNameOf answers "binary" for it
// without asking the client library, and ParseTableMap turns text kinds of this collation into
// binary kinds.
constexpr uint32_t BinaryCollation = 63;

// enum_field_types as the log writes them.
enum : uint8_t
{
    TypeDecimal = 0,
    TypeTiny = 1,
    TypeShort = 2,
    TypeLong = 3,
    TypeFloat = 4,
    TypeDouble = 5,
    TypeNull = 6,
    TypeTimestamp = 7,
    TypeLongLong = 8,
    TypeInt24 = 9,
    TypeDate = 10,
    TypeTime = 11,
    TypeDateTime = 12,
    TypeYear = 13,
    TypeNewDate = 14,
    TypeVarchar = 15,
    TypeBit = 16,
    TypeTimestamp2 = 17,
    TypeDateTime2 = 18,
    TypeTime2 = 19,
    TypeJson = 245,
    TypeNewDecimal = 246,
    TypeEnum = 247,
    TypeSet = 248,
    TypeTinyBlob = 249,
    TypeMediumBlob = 250,
    TypeLongBlob = 251,
    TypeBlob = 252,
    TypeVarString = 253,
    TypeString = 254,
    TypeGeometry = 255,
};

// The optional metadata's field types (binlog_row_metadata).
enum : uint8_t
{
    MetaSignedness = 1,
    MetaDefaultCharset = 2,
    MetaColumnCharset = 3,
    MetaColumnName = 4,
    MetaSetValues = 5,
    MetaEnumValues = 6,
    MetaGeometryType = 7,
    MetaSimplePrimaryKey = 8,
    MetaPrimaryKeyWithPrefix = 9,
    MetaEnumAndSetDefaultCharset = 10,
    MetaEnumAndSetColumnCharset = 11,
};

// MySQL's latin1 is Windows code page 1252, with the five bytes that page leaves out taken as
// the C1 control characters of the same number.
constexpr char16_t Latin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Columns whose signedness the optional metadata gives, one bit each.
bool isNumeric(uint8_t type)
{
    // Decides by the logged type code, so the order of these columns matches the order of the bits
    // in the signedness field.
    switch (type) {
    case TypeTiny:
    case TypeShort:
    case TypeInt24:
    case TypeLong:
    case TypeLongLong:
    case TypeYear:
    case TypeFloat:
    case TypeDouble:
    case TypeNewDecimal:
    case TypeDecimal:
        return true;
    default:
        return false;
    }
}

bool isEnumOrSet(const TBinlogColumn &column)
{
    return column.Type == TypeEnum || column.Type == TypeSet;
}

// Columns whose collation the optional metadata gives (ENUM and SET have lists of their own).
bool isCharacter(const TBinlogColumn &column)
{
    // Checked after readTypeMetadata has put a CHAR's real type into Type, so a STRING column that
    // is really ENUM or SET is not counted here.
    switch (column.Type) {
    case TypeString:
    case TypeVarchar:
    case TypeVarString:
    case TypeTinyBlob:
    case TypeMediumBlob:
    case TypeLongBlob:
    case TypeBlob:
    case TypeGeometry:
        return true;
    default:
        return false;
    }
}

// Answers an empty string when the client library knows no such collation (or it has no name),
// which lets PrepareTextColumns fall back on the declared character set.
std::string charsetNameOf(uint32_t collation)
{
    if (collation == BinaryCollation)
        return "binary";
    const MARIADB_CHARSET_INFO *info = mariadb_get_charset_by_nr(collation);
    return info && info->csname ? std::string(info->csname) : std::string();
}

// Any name beginning with utf8 counts, so both utf8mb3 and utf8mb4 are passed through as they are.
bool isUtf8OrAscii(const std::string &charset)
{
    return StartsText("utf8", charset) || SameText(charset, "ascii");
}

// The collation list of a DEFAULT_CHARSET field: a default, then (index, collation) pairs for
// the columns that differ. count columns take part.
std::vector<uint32_t> defaultCharsets(TBinlogBytes field, size_t count)
{
    // Every column starts with the default; each pair then overrides one column. With count 3,
    // default 33 and one pair (1, 8), the result is 33, 8, 33. A pair whose index is count or more
    // is read and dropped.
    std::vector<uint32_t> collations(count,
                                     static_cast<uint32_t>(field.Packed("default charset")));
    while (!field.AtEnd()) {
        const uint64_t index = field.Packed("charset column");
        const uint64_t collation = field.Packed("charset");
        if (index < count)
            collations[index] = static_cast<uint32_t>(collation);
    }
    return collations;
}

// One collation per column in order; extra entries are left unread, and columns the field does not
// reach get 0, which charsetNameOf turns into an empty name when the library has no collation 0.
std::vector<uint32_t> columnCharsets(TBinlogBytes field, size_t count)
{
    std::vector<uint32_t> collations;
    collations.reserve(count);
    while (!field.AtEnd() && collations.size() < count)
        collations.push_back(static_cast<uint32_t>(field.Packed("column charset")));
    collations.resize(count, 0);
    return collations;
}

// Each list is a member count followed by that many length-prefixed names; lists come in the order
// of the ENUM (or SET) columns, and the caller pairs them up.
std::vector<std::vector<std::string>> memberLists(TBinlogBytes field)
{
    std::vector<std::vector<std::string>> lists;
    while (!field.AtEnd()) {
        const uint64_t count = field.Packed("member count");
        std::vector<std::string> members;
        for (uint64_t member = 0; member < count; ++member) {
            const uint64_t length = field.Packed("member length");
            members.emplace_back(field.Bytes(length, "member"));
        }
        lists.push_back(std::move(members));
    }
    return lists;
}

// Reads the metadata of one column (its size depends on the type) and decides its kind as far as
// the type alone tells.
void readTypeMetadata(TBinlogColumn &column, TBinlogBytes &metadata)
{
    // Each case reads exactly the metadata bytes its type owns, since all columns share one
    // metadata block and a wrong count would shift every later column.
    switch (column.Type) {
    case TypeTiny:
        column.Kind = TBinlogColumnKind::Integer;
        column.Length = 1;
        break;
    case TypeShort:
        column.Kind = TBinlogColumnKind::Integer;
        column.Length = 2;
        break;
    case TypeInt24:
        column.Kind = TBinlogColumnKind::Integer;
        column.Length = 3;
        break;
    case TypeLong:
        column.Kind = TBinlogColumnKind::Integer;
        column.Length = 4;
        break;
    case TypeLongLong:
        column.Kind = TBinlogColumnKind::Integer;
        column.Length = 8;
        break;
    case TypeYear:
        column.Kind = TBinlogColumnKind::Year;
        break;
    case TypeFloat:
        column.Kind = TBinlogColumnKind::Float;
        column.Length = metadata.Byte("FLOAT metadata");
        column.Scale = TBinlogColumn::NoScale;
        break;
    case TypeDouble:
        column.Kind = TBinlogColumnKind::Double;
        column.Length = metadata.Byte("DOUBLE metadata");
        column.Scale = TBinlogColumn::NoScale;
        break;
    case TypeNewDecimal:
        column.Kind = TBinlogColumnKind::Decimal;
        column.Precision = metadata.Byte("DECIMAL precision");
        column.Scale = metadata.Byte("DECIMAL scale");
        break;
    // The first byte gives the bits beyond whole bytes, the second the whole bytes: 3 and 2 give
    // 19 bits in 3 bytes, while 1 and 0 give a single bit, read as a Boolean.
    case TypeBit: {
        const uint8_t bits = metadata.Byte("BIT metadata");
        const uint8_t bytes = metadata.Byte("BIT metadata");
        column.Bits = bytes * 8u + bits;
        column.Length = bytes + (bits > 0 ? 1u : 0u);
        column.Kind = column.Bits == 1 ? TBinlogColumnKind::Boolean : TBinlogColumnKind::Bit;
        break;
    }
    case TypeDate:
    case TypeNewDate:
        column.Kind = TBinlogColumnKind::Date;
        break;
    case TypeTime:
        column.Kind = TBinlogColumnKind::Time;
        break;
    case TypeTime2:
        column.Kind = TBinlogColumnKind::Time2;
        column.Scale = metadata.Byte("TIME metadata");
        break;
    case TypeDateTime:
        column.Kind = TBinlogColumnKind::DateTime;
        break;
    case TypeDateTime2:
        column.Kind = TBinlogColumnKind::DateTime2;
        column.Scale = metadata.Byte("DATETIME metadata");
        break;
    case TypeTimestamp:
        column.Kind = TBinlogColumnKind::Timestamp;
        break;
    case TypeTimestamp2:
        column.Kind = TBinlogColumnKind::Timestamp2;
        column.Scale = metadata.Byte("TIMESTAMP metadata");
        break;
    case TypeVarchar:
    case TypeVarString:
        column.Kind = TBinlogColumnKind::VarText;
        column.Length = static_cast<uint32_t>(metadata.Little(2, "VARCHAR metadata"));
        break;
    case TypeString: {
        // The real type in the first byte (CHAR, ENUM or SET), whose two spare bits carry the
        // high bits of a CHAR's length beyond 255 bytes.
        uint8_t realType = metadata.Byte("CHAR metadata");
        uint32_t length = metadata.Byte("CHAR metadata");
        // Spare bits that are not both set hold a length's high bits, inverted. For a first byte
        // of 0xee, 0x20 ^ 0x30 is 0x10, shifted to 0x100, so 256 is added to the length and the
        // type becomes 0xfe again.
        if ((realType & 0x30) != 0x30) {
            length |= static_cast<uint32_t>((realType & 0x30) ^ 0x30) << 4;
            realType |= 0x30;
        }
        column.Type = realType;
        column.Length = length;
        column.Kind = realType == TypeEnum  ? TBinlogColumnKind::Enum
                      : realType == TypeSet ? TBinlogColumnKind::Set
                                            : TBinlogColumnKind::FixedText;
        break;
    }
    case TypeEnum:
    case TypeSet:
        column.Kind = column.Type == TypeEnum ? TBinlogColumnKind::Enum : TBinlogColumnKind::Set;
        // Only the second byte is kept: metadata bytes f7 01 read little-endian as 0x01f7, and the
        // shift leaves a Length of 1.
        column.Length = metadata.Little(2, "ENUM metadata") >> 8;
        break;
    case TypeTinyBlob:
    case TypeMediumBlob:
    case TypeLongBlob:
    case TypeBlob:
        column.Kind = TBinlogColumnKind::Text;
        // For these types the one metadata byte is kept as Length, the same way GEOMETRY's is
        // below.
        column.Length = metadata.Byte("BLOB metadata");
        break;
    case TypeGeometry:
        column.Kind = TBinlogColumnKind::Geometry;
        column.Length = metadata.Byte("GEOMETRY metadata");
        break;
    case TypeNull:
        column.Kind = TBinlogColumnKind::Null;
        break;
    case TypeJson:
        throw EBinlogSetupError("The column " + column.Name +
                                    " holds MySQL's binary JSON, which is not read yet: only "
                                    "MariaDB's binary log can be followed",
                                "server");
    default:
        throw EBinlogError("The binary log holds a column of type " + std::to_string(column.Type) +
                           ", which is not read");
    }
    // Checked after the switch so that every time kind with a fraction is bounded by one rule,
    // whichever case set Scale.
    if ((column.Kind == TBinlogColumnKind::Time2 || column.Kind == TBinlogColumnKind::DateTime2 ||
         column.Kind == TBinlogColumnKind::Timestamp2) &&
        column.Scale > 6)
        throw EBinlogError("The binary log gives a time column " + std::to_string(column.Scale) +
                           " digits of fraction (6 at most)");
    // A DECIMAL with no digits, more than 65, or more digits after the point than in all is
    // refused here, before any row value is decoded with these numbers.
    if (column.Kind == TBinlogColumnKind::Decimal &&
        (column.Precision == 0 || column.Precision > 65 || column.Scale > column.Precision))
        throw EBinlogError("The binary log gives a DECIMAL column " +
                           std::to_string(column.Precision) + " digits, " +
                           std::to_string(column.Scale) + " after the point");
}

} // namespace

// Picks the cheapest way to reach UTF-8; the early returns leave no iconv handle, so the
// destructor has nothing to close and Convert hands the bytes back unchanged.
TBinlogTextConverter::TBinlogTextConverter(uint32_t collation, const std::string &charsetName)
    : m_name(charsetName)
{
    if (isUtf8OrAscii(charsetName))
        return;
    if (SameText(charsetName, "latin1")) {
        m_kind = TKind::Latin1;
        return;
    }
    // Prefers the encoding name the client library gives for the collation and falls back on the
    // character set's own name.
    const MARIADB_CHARSET_INFO *info = mariadb_get_charset_by_nr(collation);
    std::string encoding =
        info && info->encoding && *info->encoding ? info->encoding : charsetName;
    // The server stores these character sets big-endian, whatever the machine: the client
    // library's names of them ("UTF32") read in the machine's own order.
    static const std::pair<const char *, const char *> bigEndian[] = {
        {"utf32", "UTF-32BE"}, {"utf16", "UTF-16BE"}, {"ucs2", "UCS-2BE"}};
    // The match is by whole name, ignoring case, against either the library's character set name
    // or the given one; a name such as utf16le is not in the list and keeps the encoding found
    // above.
    for (const auto &[name, fixed] : bigEndian) {
        const std::string set = info && info->csname ? info->csname : charsetName;
        if (SameText(set, name) || SameText(charsetName, name))
            encoding = fixed;
    }
    // A failure here is reported at once, when the table is prepared, rather than when the first
    // value of the column is read.
    iconv_t handle = iconv_open("UTF-8", encoding.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1))
        throw EBinlogError("The character set " + charsetName + " (collation " +
                           std::to_string(collation) + ") cannot be converted to UTF-8");
    m_kind = TKind::Iconv;
    m_iconv = handle;
}

// Only an iconv converter owns a handle; the copy operations must not share it, as this closes it
// once per object.
TBinlogTextConverter::~TBinlogTextConverter()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

// The answer views either the input or buffer, so it stays valid only while both stay unchanged;
// one buffer per caller can be reused across values.
std::string_view TBinlogTextConverter::Convert(std::string_view bytes, std::string &buffer) const
{
    switch (m_kind) {
    case TKind::PassThrough:
        return bytes;
    case TKind::Latin1: {
        buffer.clear();
        // Bytes below 0x80 are copied as they are, 0x80 to 0x9f go through Latin1High, and bytes
        // from 0xa0 up are taken as the code point of the same number.
        for (const char byte : bytes) {
            const auto code = static_cast<unsigned char>(byte);
            if (code < 0x80)
                buffer.push_back(byte);
            else if (code < 0xa0)
                AppendUtf8(buffer, Latin1High[code - 0x80]);
            else
                AppendUtf8(buffer, code);
        }
        return buffer;
    }
    case TKind::Iconv: {
        // Four bytes of UTF-8 at most per input byte; the buffer keeps its memory.
        buffer.resize(bytes.size() * 4 + 4);
        auto handle = static_cast<iconv_t>(m_iconv);
        // Resets the converter's shift state, so a stateful encoding left mid-sequence by an
        // earlier failed value does not affect this one.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char *input = const_cast<char *>(bytes.data());
        size_t inputLeft = bytes.size();
        char *output = buffer.data();
        size_t outputLeft = buffer.size();
        // The offset in the message is how many input bytes were consumed before the failure.
        if (iconv(handle, &input, &inputLeft, &output, &outputLeft) == static_cast<size_t>(-1))
            throw EBinlogError("A value of the character set " + m_name +
                               " cannot be converted to UTF-8 (at byte " +
                               std::to_string(bytes.size() - inputLeft) + ")");
        // Shrinks buffer to the bytes actually written, which outputLeft counts down from the size
        // set above.
        buffer.resize(buffer.size() - outputLeft);
        return buffer;
    }
    }
    return bytes;
}

// Kinds whose values are handed on as raw bytes rather than as text or numbers; Bit is one of them
// while a one-bit Boolean is not.
bool TBinlogColumn::GivesBytes() const
{
    switch (Kind) {
    case TBinlogColumnKind::FixedBinary:
    case TBinlogColumnKind::VarBinary:
    case TBinlogColumnKind::Blob:
    case TBinlogColumnKind::Geometry:
    case TBinlogColumnKind::Bit:
        return true;
    default:
        return false;
    }
}

// Indexed by the kind's position in TBinlogColumnKind, so names must follow the enum's order; both
// TIME kinds, both DATETIME kinds and both TIMESTAMP kinds print alike.
std::string TBinlogColumn::KindName() const
{
    static const char *const names[] = {
        "integer", "YEAR",   "DECIMAL", "FLOAT",     "DOUBLE",   "BIT(1)",    "BIT",
        "DATE",    "TIME",   "TIME",    "DATETIME",  "DATETIME", "TIMESTAMP", "TIMESTAMP",
        "CHAR",    "BINARY", "VARCHAR", "VARBINARY", "TEXT",     "BLOB",      "GEOMETRY",
        "ENUM",    "SET",    "INET6",   "UUID",      "INET4",    "NULL",
    };
    // Ties the table's length to Null being the last kind, so adding a kind without its name fails
    // to compile.
    static_assert(std::size(names) == static_cast<size_t>(TBinlogColumnKind::Null) + 1);
    return names[static_cast<size_t>(Kind)];
}

std::string TBinlogTable::QualifiedName() const
{
    return "`" + Schema + "`.`" + Name + "`";
}

// The event body's layout is read in strict order; TBinlogBytes takes each step's label for its
// messages. With namesOnly, only the id and names are read and Columns stays empty.
TBinlogTable ParseTableMap(std::string_view body, bool namesOnly)
{
    TBinlogBytes bytes(body);
    TBinlogTable table;
    // The table id is six bytes, little-endian; row events refer to the table by it.
    table.Id = bytes.Little(6, "table id");
    bytes.Skip(2, "table map flags");
    const uint8_t schemaLength = bytes.Byte("schema name length");
    table.Schema = std::string(bytes.Bytes(schemaLength, "schema name"));
    // Each name is length-prefixed and followed by one more byte, which is skipped and not
    // checked.
    bytes.Skip(1, "schema name end");
    const uint8_t tableLength = bytes.Byte("table name length");
    table.Name = std::string(bytes.Bytes(tableLength, "table name"));
    bytes.Skip(1, "table name end");
    if (namesOnly)
        return table;

    const uint64_t count = bytes.Packed("column count");
    // A count above 4096 is refused before Columns is sized from it.
    if (count > 4096)
        throw EBinlogError("The table map of " + table.QualifiedName() + " names " +
                           std::to_string(count) + " columns");
    table.Columns.resize(count);
    const std::string_view types = bytes.Bytes(count, "column types");
    for (size_t index = 0; index < count; ++index) {
        table.Columns[index].Type = static_cast<uint8_t>(types[index]);
        // Columns are called "#1", "#2" and so on until a column name field, if any, replaces
        // every name.
        table.Columns[index].Name = "#" + std::to_string(index + 1);
    }
    // All columns' type metadata sits in one block of the given length; readTypeMetadata takes
    // from it in column order.
    TBinlogBytes metadata(bytes.Bytes(bytes.Packed("metadata length"), "column metadata"));
    for (TBinlogColumn &column : table.Columns)
        readTypeMetadata(column, metadata);
    // Nullability bits run from the lowest bit of each byte: column 9 is bit 1 of the second byte.
    const std::string_view nullable = bytes.Bytes((count + 7) / 8, "null bitmap");
    for (size_t index = 0; index < count; ++index)
        table.Columns[index].Nullable = (nullable[index / 8] >> (index % 8)) & 1;

    // Index lists for the optional metadata, whose fields each cover only one class of column, in
    // column order; built after readTypeMetadata so CHAR columns already carry their real type.
    std::vector<size_t> numeric;
    std::vector<size_t> character;
    std::vector<size_t> enumOrSet;
    std::vector<size_t> enums;
    std::vector<size_t> sets;
    for (size_t index = 0; index < count; ++index) {
        const TBinlogColumn &column = table.Columns[index];
        if (isNumeric(column.Type))
            numeric.push_back(index);
        if (isCharacter(column))
            character.push_back(index);
        if (isEnumOrSet(column))
            enumOrSet.push_back(index);
        if (column.Type == TypeEnum)
            enums.push_back(index);
        if (column.Type == TypeSet)
            sets.push_back(index);
    }
    // The optional metadata is type, packed length and body fields until the event ends; each body
    // is read as its own TBinlogBytes so an unknown type is skipped whole.
    while (!bytes.AtEnd()) {
        const uint8_t type = bytes.Byte("optional metadata type");
        TBinlogBytes field(
            bytes.Bytes(bytes.Packed("optional metadata length"), "optional metadata"));
        switch (type) {
        // Signedness bits run from the highest bit of each byte, one per numeric column: the tenth
        // numeric column is bit 6 of the second byte. Columns past the field's end keep their
        // value.
        case MetaSignedness:
            for (size_t position = 0; position < numeric.size(); ++position) {
                const std::string_view bits = field.Rest();
                if (position / 8 < bits.size())
                    table.Columns[numeric[position]].Unsigned =
                        (static_cast<uint8_t>(bits[position / 8]) >> (7 - position % 8)) & 1;
            }
            break;
        case MetaDefaultCharset:
        case MetaColumnCharset: {
            const std::vector<uint32_t> collations = type == MetaDefaultCharset
                                                         ? defaultCharsets(field, character.size())
                                                         : columnCharsets(field, character.size());
            // Both helpers answer exactly character.size() collations, so this indexing stays
            // within the vector.
            for (size_t position = 0; position < character.size(); ++position)
                table.Columns[character[position]].Collation = collations[position];
            break;
        }
        case MetaEnumAndSetDefaultCharset:
        case MetaEnumAndSetColumnCharset: {
            const std::vector<uint32_t> collations = type == MetaEnumAndSetDefaultCharset
                                                         ? defaultCharsets(field, enumOrSet.size())
                                                         : columnCharsets(field, enumOrSet.size());
            for (size_t position = 0; position < enumOrSet.size(); ++position)
                table.Columns[enumOrSet[position]].Collation = collations[position];
            break;
        }
        // One length-prefixed name per column, in column order; the flag lets ApplyDeclaration
        // compare names instead of adopting the catalogue's.
        case MetaColumnName:
            for (TBinlogColumn &column : table.Columns)
                column.Name =
                    std::string(field.Bytes(field.Packed("column name length"), "column name"));
            table.HasColumnNames = true;
            break;
        case MetaEnumValues:
        case MetaSetValues: {
            const std::vector<size_t> &owners = type == MetaEnumValues ? enums : sets;
            std::vector<std::vector<std::string>> lists = memberLists(field);
            // Lists are paired with ENUM (or SET) columns in order; extra lists, or columns left
            // without one, are ignored.
            for (size_t position = 0; position < owners.size() && position < lists.size();
                 ++position)
                table.Columns[owners[position]].Members = std::move(lists[position]);
            break;
        }
        case MetaSimplePrimaryKey:
            while (!field.AtEnd())
                table.PrimaryKey.push_back(static_cast<int>(field.Packed("key column")));
            break;
        // Same as the simple key but with a prefix length after each column index, which is read
        // and dropped.
        case MetaPrimaryKeyWithPrefix:
            while (!field.AtEnd()) {
                table.PrimaryKey.push_back(static_cast<int>(field.Packed("key column")));
                field.Packed("key prefix");
            }
            break;
        default:
            // Geometry types and fields of later servers say nothing a value needs.
            break;
        }
    }
    // Checked after every field is read, so either key field is validated against the column
    // count.
    for (const int key : table.PrimaryKey) {
        if (key < 0 || static_cast<size_t>(key) >= count)
            throw EBinlogError("The table map of " + table.QualifiedName() +
                               " names a key column that it does not have");
    }
    // Character columns of the binary character set hold bytes.
    for (TBinlogColumn &column : table.Columns) {
        // Collations come only from the optional metadata, so this must run after that loop; a
        // column with no collation field keeps its text kind.
        if (column.Collation != BinaryCollation)
            continue;
        if (column.Kind == TBinlogColumnKind::FixedText)
            column.Kind = TBinlogColumnKind::FixedBinary;
        else if (column.Kind == TBinlogColumnKind::VarText)
            column.Kind = TBinlogColumnKind::VarBinary;
        else if (column.Kind == TBinlogColumnKind::Text)
            column.Kind = TBinlogColumnKind::Blob;
    }
    return table;
}

// Declared columns pair with logged ones by position. An empty declaration means the table is
// missing from the catalogue; a different count, or different names when the log has names, means
// the table changed after the rows were logged.
void ApplyDeclaration(TBinlogTable &table, const std::vector<TBinlogDeclaredColumn> &declared)
{
    const auto changed = [&table](const std::string &what) {
        return EBinlogError("The table " + table.QualifiedName() +
                            " is declared differently from the rows the binary log holds for "
                            "it (" +
                            what + "): it was changed after they were written");
    };
    if (declared.empty())
        throw EBinlogError("The table " + table.QualifiedName() +
                           " of the binary log's rows is not in the source's catalogue");
    if (declared.size() != table.Columns.size())
        throw changed(std::to_string(table.Columns.size()) + " columns logged, " +
                      std::to_string(declared.size()) + " declared");
    for (size_t index = 0; index < declared.size(); ++index) {
        TBinlogColumn &column = table.Columns[index];
        const TBinlogDeclaredColumn &declaration = declared[index];
        // When the log carries no names, the catalogue's names are adopted instead of compared.
        if (table.HasColumnNames && column.Name != declaration.Name)
            throw changed("column " + std::to_string(index + 1) + " is " + column.Name +
                          " in the log, " + declaration.Name + " in the catalogue");
        if (!table.HasColumnNames)
            column.Name = declaration.Name;
        const std::string type = LowerCase(declaration.DataType);
        // These declared types are logged as fixed binary of a set length (16 bytes here, 4 for
        // inet4); the kind is only changed when the logged column agrees, otherwise the table is
        // taken as changed.
        if (type == "inet6" || type == "uuid") {
            if (column.Kind != TBinlogColumnKind::FixedBinary || column.Length != 16)
                throw changed("the column " + column.Name + " is declared " + type +
                              " but logged as " + column.KindName());
            column.Kind = type == "inet6" ? TBinlogColumnKind::Inet6 : TBinlogColumnKind::Uuid;
            column.DeclaredType = type;
        }
        if (type == "inet4") {
            if (column.Kind != TBinlogColumnKind::FixedBinary || column.Length != 4)
                throw changed("the column " + column.Name + " is declared " + type +
                              " but logged as " + column.KindName());
            column.Kind = TBinlogColumnKind::Inet4;
            column.DeclaredType = type;
        }
        // Declared digits after the point print a FLOAT or DOUBLE with exactly that many
        // (a server counts 31 and more as none).
        if ((column.Kind == TBinlogColumnKind::Float ||
             column.Kind == TBinlogColumnKind::Double) &&
            declaration.Scale >= 0 && declaration.Scale < 31)
            column.Scale = static_cast<uint8_t>(declaration.Scale);
    }
}

// Runs after ParseTableMap's collations and ApplyDeclaration's kinds; binary columns have already
// left the text kinds and so are skipped.
void PrepareTextColumns(TBinlogTable &table, const std::vector<TBinlogDeclaredColumn> &declared)
{
    for (size_t index = 0; index < table.Columns.size(); ++index) {
        TBinlogColumn &column = table.Columns[index];
        const bool text =
            column.Kind == TBinlogColumnKind::FixedText ||
            column.Kind == TBinlogColumnKind::VarText || column.Kind == TBinlogColumnKind::Text ||
            column.Kind == TBinlogColumnKind::Enum || column.Kind == TBinlogColumnKind::Set;
        if (!text)
            continue;
        // The logged collation wins; the declared character set is used only when the collation
        // has no known name.
        std::string charset = charsetNameOf(column.Collation);
        if (charset.empty() && index < declared.size())
            charset = declared[index].Charset;
        // Without a word on its character set, a column is taken as UTF-8, the connection's.
        if (charset.empty() || isUtf8OrAscii(charset) || SameText(charset, "binary"))
            continue;
        // ENUM and SET members are converted once here, so later comparisons and lookups work in
        // UTF-8; the converter is shared by the column's copies.
        auto converter = std::make_shared<TBinlogTextConverter>(column.Collation, charset);
        std::string buffer;
        for (std::string &member : column.Members)
            member = std::string(converter->Convert(member, buffer));
        column.Converter = std::move(converter);
    }
}
