#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a column's logged values are, decided once per table map from the logged type, its
// metadata and (where the log does not say) the table's declaration.
enum class TBinlogColumnKind : uint8_t
{
    Integer, // TINYINT to BIGINT, Length bytes
    Year,
    Decimal,
    Float,
    Double,
    Boolean, // BIT(1)
    Bit,     // BIT(n), n > 1
    Date,
    Time,  // the old format
    Time2, // with fractional seconds
    DateTime,
    DateTime2,
    Timestamp,
    Timestamp2,
    FixedText,   // CHAR
    FixedBinary, // BINARY
    VarText,     // VARCHAR
    VarBinary,   // VARBINARY
    Text,        // TEXT types and MariaDB's JSON
    Blob,        // BLOB types
    Geometry,
    Enum,
    Set,
    Inet6,
    Uuid,
    Inet4,
    Null, // a column of the NULL type: never a value
};

// Turns a column's bytes in its character set into UTF-8, as the server does for a utf8mb4
// connection. UTF-8 and ASCII pass through untouched.
class TBinlogTextConverter
{
public:
    // Fails with EBinlogError when the character set is none the program can convert.
    TBinlogTextConverter(uint32_t collation, const std::string &charsetName);
    ~TBinlogTextConverter();
    TBinlogTextConverter(const TBinlogTextConverter &) = delete;
    TBinlogTextConverter &operator=(const TBinlogTextConverter &) = delete;

    bool PassesThrough() const { return m_kind == TKind::PassThrough; }
    // The text in UTF-8: the bytes themselves, or their conversion written into buffer (whose
    // memory is kept for the next value).
    std::string_view Convert(std::string_view bytes, std::string &buffer) const;

private:
    enum class TKind
    {
        PassThrough,
        Latin1,
        Iconv
    };
    TKind m_kind = TKind::PassThrough;
    std::string m_name;
    void *m_iconv = nullptr;
};

struct TBinlogColumn
{
    std::string Name;
    // The type code as logged (enum_field_types; for CHAR, ENUM and SET the real type).
    uint8_t Type = 0;
    TBinlogColumnKind Kind = TBinlogColumnKind::Null;
    bool Nullable = true;
    bool Unsigned = false;
    // Integer: bytes; CHAR, BINARY, VARCHAR, VARBINARY: the most bytes a value takes; TEXT,
    // BLOB, GEOMETRY: bytes of the length before each value; ENUM, SET, BIT: bytes of a value.
    uint32_t Length = 0;
    // DECIMAL: digits and those after the point; TIME2, DATETIME2, TIMESTAMP2: digits of the
    // fraction (Scale); FLOAT, DOUBLE: the declared digits after the point (FLOAT(7,3)), or
    // NoScale.
    uint8_t Precision = 0;
    uint8_t Scale = 0;
    static constexpr uint8_t NoScale = 0xff;
    // BIT: the declared width in bits.
    uint32_t Bits = 0;
    // Character columns: their collation (63 is binary); 0 when the log does not say.
    uint32_t Collation = 0;
    // ENUM and SET: the members in order, in UTF-8.
    std::vector<std::string> Members;
    // The type as declared, where the log cannot tell it ("inet6", "uuid", "inet4"); else
    // empty.
    std::string DeclaredType;
    // Text columns in a character set other than UTF-8 or ASCII.
    std::shared_ptr<const TBinlogTextConverter> Converter;

    // A column the flat conversion's reader offers as bytes (BINARY, VARBINARY, BLOB, GEOMETRY,
    // BIT wider than 1).
    bool GivesBytes() const;
    std::string KindName() const;
};

// A table as a TABLE_MAP event describes it, with what the optional metadata adds: column names,
// signedness, character sets, ENUM and SET members and the primary key.
struct TBinlogTable
{
    uint64_t Id = 0;
    std::string Schema;
    std::string Name;
    std::vector<TBinlogColumn> Columns;
    // The primary key's columns, in key order (indexes into Columns); empty without one.
    std::vector<int> PrimaryKey;
    // The log named the columns (binlog_row_metadata=FULL for the session that wrote it).
    bool HasColumnNames = false;

    // "`schema`.`table`"
    std::string QualifiedName() const;
};

// A column as the table declares it, for what the log does not say: INET6 and UUID are logged
// as BINARY(16), INET4 as BINARY(4), a FLOAT(M,D) as a FLOAT.
struct TBinlogDeclaredColumn
{
    std::string Name;
    // information_schema.COLUMNS.DATA_TYPE, lower case ("int", "inet6", "float").
    std::string DataType;
    // FLOAT and DOUBLE: the declared digits after the point; -1 when none are declared.
    int Scale = -1;
    // Character columns: the character set's name ("utf8mb4"); empty otherwise.
    std::string Charset;
};

// Where the decoder learns a table's declaration (the source's catalogue, or what a run read
// of it before).
class IBinlogCatalogue
{
public:
    virtual ~IBinlogCatalogue() = default;
    // The table's columns in their order; empty when there is no such table.
    virtual std::vector<TBinlogDeclaredColumn> Columns(const std::string &schema,
                                                       const std::string &table) = 0;
};

// Reads the body of a TABLE_MAP event (the 8 bytes of table id and flags first). Only the
// schema and table name when namesOnly, for a table nobody asked for.
TBinlogTable ParseTableMap(std::string_view body, bool namesOnly);
// Completes the table from its declaration: INET6 and UUID columns, declared FLOAT and
// DOUBLE digits, character sets the log names by a number the client library does not know.
// Fails with EBinlogError when the declaration no longer matches the logged columns.
void ApplyDeclaration(TBinlogTable &table, const std::vector<TBinlogDeclaredColumn> &declared);
// Makes the converters of the table's text columns (after ApplyDeclaration, which may name a
// character set the log gave only by number).
void PrepareTextColumns(TBinlogTable &table, const std::vector<TBinlogDeclaredColumn> &declared);
