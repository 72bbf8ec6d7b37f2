#pragma once

#include "UBsonDocument.h"
#include "UDateDigits.h"
#include "UJsonBsonEncoder.h"
#include "UMongoNestedRows.h"
#include "UMongoRowValues.h"
#include "UStringList.h"
#include "UStringUtils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDateFormatParser;
class TMongoConnection;
class TNestedRows;
class TTableStruct;
class TVariantArray;

// How DECIMAL and NUMERIC columns are stored (the session's "DecimalAs"): Auto keeps columns
// of up to 15 digits as doubles and makes wider ones Decimal128; Double and Decimal128 store
// every such column so. A value the chosen kind cannot hold to the last digit fails its row.
enum class TDecimalAs : uint8_t
{
    Auto,
    Double,
    Decimal128,
};
// How binary columns are stored (the session's "BinaryAs"): Auto makes BLOBs and BIT(n > 1)
// binary data and keeps BINARY and VARBINARY as upper-case hexadecimal text; Hex and Binary
// store every binary column so.
enum class TBinaryAs : uint8_t
{
    Auto,
    Hex,
    Binary,
};
// The session texts "auto", "double", "decimal128" and "auto", "hex", "binary" (any letter
// case); nothing for other texts.
std::optional<TDecimalAs> DecimalAsFromText(std::string_view text);
std::optional<TBinaryAs> BinaryAsFromText(std::string_view text);
std::string DecimalAsText(TDecimalAs value);
std::string BinaryAsText(TBinaryAs value);

// How a source column's texts become BSON values: embedded documents and arrays of JSON,
// integers, doubles, Decimal128, booleans, dates, binary data or strings. What the source says
// of a column settles it where it can (a character column stays text even where a value looks
// like a number); other columns are typed by their first value, which the caches keep for the
// rest of the column's values.
class TMongoColumnTyping
{
public:
    // The session's choices for DECIMAL and binary columns are read where they are kept (the
    // writer's, which callers may set at any time before a value), when a value needs them.
    TMongoColumnTyping(const TDecimalAs &decimalAs, const TBinaryAs &binaryAs);
    ~TMongoColumnTyping();
    TMongoColumnTyping(const TMongoColumnTyping &) = delete;
    TMongoColumnTyping &operator=(const TMongoColumnTyping &) = delete;

    // Values above this give their memory back once their row is encoded.
    static constexpr size_t LargeValueBytes = 1024 * 1024;

    // The server asked whether it stores Decimal128.
    void SetConnection(TMongoConnection *connection) { m_connection = connection; }
    // The typing of embedded rows' columns asks the writer's own typing about Decimal128, so
    // that the server is asked once per run.
    void ShareDecimalServerOf(TMongoColumnTyping &root) { m_decimalRoot = &root; }
    // The fields of the columns, by column; the list outlives the typing's use of it.
    void SetFieldNames(const TStringList &names);
    // The source's column types for the run (none: every column is typed by its values).
    void InitBySourceTableStruct(TTableStruct *tableStruct);
    // The same from the client layer's type names of the columns, in column order.
    void InitBySourceTypes(const TStringList &typeNames);
    // A run begins: the server is asked again about Decimal128.
    void BeginRun();

    // What Store stored: the text itself as a string, or a value whose text may be read back
    // from it (Value), or neither. Doubles and dates are never given as Value: their texts
    // (a decimal's zeros, a date's layout) cannot be read back, and asking costs every value.
    struct TStored
    {
        const TVariant *Value = nullptr;
        bool Text = false;
        // The column's value is a 64-bit integer read from the text, which its digits may give
        // back (Value may then be left out: the integer is all there is to read back).
        bool IntegerOfText = false;
    };
    // Types the column's text and puts the value among the row's; the exceptions of a value
    // the column cannot hold fail the row. Inline for the values most rows hold, NULLs and
    // the numbers, dates and texts of columns whose kind is known, so that they cost no call
    // and one switch on the way the column's kinds chose (TStoreKind): every other value, and
    // every text these do not read, goes to storeAny. Inline by force: grown past the
    // compiler's measure, its call would cost more than it saves.
    [[gnu::always_inline]] TStored Store(int index, std::string_view text, TMongoRowValues &row)
    {
        const auto column = static_cast<size_t>(index);
        if (text.empty()) {
            row.Put(column).SetNull();
            return TStored();
        }
        if (text.size() > MaxBsonDocumentSize)
            return storeAny(index, text, row);
        const char first = text.front();
        // A number or a date starts with a digit or a minus, so none of the marked forms
        // (JSON, shell calls) that storeAny looks for first can be one of them.
        const bool numberStart = static_cast<unsigned char>(first - '0') <= 9 || first == '-';
        switch (m_storeKinds[column]) {
        case TStoreKind::Decimal:
            // DECIMAL of up to 15 digits: a double, as setDecimal stores it.
            if (m_decimalAs != TDecimalAs::Decimal128) {
                if (const std::optional<double> number = TryStrToFloat(text)) {
                    row.Put(column).SetDouble(*number);
                    return TStored();
                }
            }
            break;
        case TStoreKind::Text:
            // A text that cannot be one of the marked forms storeAny looks for (JSON, shell
            // calls: they begin with one of these four bytes) is the string itself, as
            // storeAny would store it: a fifth of a wide row's values.
            if (first != '{' && first != '[' && first != 'N' && first != 'I' &&
                text.size() < TextsReferredFrom) {
                TVariant &value = row.Put(column);
                value.SetString(text);
                return TStored{&value, true, false};
            }
            break;
        case TStoreKind::Date:
            if (numberStart) {
                if (const std::optional<int64_t> milliseconds =
                        ReadDateDigits(text, m_columnSlots[column]->DateLayout)) {
                    row.Put(column).SetDateMilliseconds(*milliseconds);
                    return TStored();
                }
            }
            break;
        case TStoreKind::Int64:
            if (numberStart) {
                if (const std::optional<int64_t> integer = TryStrToInt64(text)) {
                    row.Put(column).SetInt64(*integer);
                    return TStored{nullptr, false, true};
                }
            }
            break;
        case TStoreKind::Float:
            if (numberStart) {
                if (const std::optional<double> number = TryStrToFloat(text)) {
                    row.Put(column).SetDouble(*number);
                    return TStored();
                }
            }
            break;
        case TStoreKind::Unchosen:
            return storeAndChoose(index, text, row);
        case TStoreKind::Any:
            break;
        }
        return storeAny(index, text, row);
    }
    // Whether the column's values become binary data: StoreBytes then takes a value's bytes
    // in place of its hexadecimal digits.
    bool StoresBinaryData(int index) const;
    // Of a column that StoresBinaryData: what Store stores with the bytes' digits.
    // referred: the value refers to the column's copy (TBsonBytesReference), so that a message
    // can refer to the copy in turn until the column's next value or ReleaseLargeValues.
    TStored StoreBytes(int index, std::string_view bytes, TMongoRowValues &row,
                       bool referred = false);
    // The same without a copy: the value refers to the bytes, which must stay where they lie,
    // unchanged, for as long as the row's value or the message it went into is used.
    TStored StoreBytesWhereTheyLie(int index, std::string_view bytes, TMongoRowValues &row);
    // A text of at least so many bytes that a column stores as a string is stored as a
    // reference to the text (TBsonBytesReference) rather than a copy: for a writer whose texts
    // stay where they lie as StoreBytesWhereTheyLie's bytes do. SIZE_MAX: every text copied.
    size_t TextsReferredFrom = SIZE_MAX;
    // Embedded rows of a reader's column: every row's values typed as a table's own columns of
    // their source types are (DecimalAs and BinaryAs included) into a document, and the rows
    // each of them embeds likewise one level down; the column's value becomes the array of
    // the documents, or the one row's document, or nothing (a many-to-one row without one).
    // Fails the row past what a document can hold (no further row is read), or with a value
    // its field cannot hold, naming the field.
    TStored StoreNested(int index, TNestedRows &rows, TMongoRowValues &row);
    // Encodes as StoreNested does, without making them a value of a row: the bytes are the
    // column's until its next rows, for another writer to store (StoreEncodedNested).
    TNestedForm EncodeNested(int index, TNestedRows &rows, std::string_view &bytes);
    TStored StoreEncodedNested(int index, std::string_view bytes, TNestedForm form,
                               TMongoRowValues &row);
    // The column's last embedded rows (as far as they were read) as JSON, for the log and the
    // bad-row file.
    std::string NestedText(int index) const;
    // Once the row is encoded: binary values of megabytes give their memory back, which the
    // columns would keep for the next row otherwise. The row's binary values are then gone.
    void ReleaseLargeValues()
    {
        if (m_holdsLargeValues)
            releaseLargeValues();
    }

    // The column caches as name=value lists would show them: the column's date format or
    // "not_date"; "int64", "float", "bool" or "not_number"; empty while the column has not
    // been typed by its values yet.
    std::string DateFormatCacheValue(std::string_view columnName) const;
    std::string NumberKindCacheValue(std::string_view columnName) const;
    // Gives another typing of the same fields the kinds this one's columns learned from their
    // first values, over whatever that one knew.
    void ShareColumnKinds(TMongoColumnTyping &other) const;
    // Whether the column's values never reach the caches: its source's type alone types them.
    bool KindSettledBySource(int index) const;

private:
    enum class TNumberKind : uint8_t
    {
        Int64,
        Float,
        Bool,
        NotNumber,
    };
    // What the source says a column holds; Unknown leaves it to the column's first value.
    enum class TSourceKind : uint8_t
    {
        Unknown,
        Text,
        Integer,
        Float,
        Boolean,
        // DECIMAL of up to 15 digits, and wider.
        Decimal,
        WideDecimal,
        Json,
        // BINARY and VARBINARY; BLOBs and BIT(n > 1). Both as hexadecimal digits.
        HexBinary,
        Bytes,
    };
    // What a column's first value that reached the caches said about the column. Shared by
    // every column whose name differs from it only in case.
    struct TColumnKind
    {
        bool Known = false;
        // Empty: not a date column.
        std::string DateFormat;
        TDateDigitsLayout DateLayout;
        TNumberKind NumberKind = TNumberKind::NotNumber;
    };

    // How Store stores a column's values without storeAny, chosen from the column's source
    // kind and the kind its first values gave, once: one switch a value in place of the tests
    // of both, whose outcome alternates from column to column (the processor mispredicted it
    // about once a value). Chosen again after anything that changes either kind.
    enum class TStoreKind : uint8_t
    {
        // Not chosen yet (or no longer): storeAny stores the value, then the way is chosen.
        Unchosen,
        // Every value through storeAny.
        Any,
        // DECIMAL of up to 15 digits, unless DecimalAs asks for Decimal128.
        Decimal,
        // A character column of texts.
        Text,
        // A column typed by its values (or the source's numbers) as dates, integers, doubles.
        Date,
        Int64,
        Float,
    };
    TStoreKind chooseStoreKind(int index) const;
    TStored storeAndChoose(int index, std::string_view text, TMongoRowValues &row);
    void forgetStoreKinds() { m_storeKinds.assign(m_storeKinds.size(), TStoreKind::Unchosen); }

    static TSourceKind sourceKindOf(std::string_view typeName);
    TSourceKind sourceKind(int index) const
    {
        return static_cast<size_t>(index) < m_sourceKinds.size() ? m_sourceKinds[index]
                                                                 : TSourceKind::Unknown;
    }
    TColumnKind &columnKind(int index)
    {
        TColumnKind *const slot = m_columnSlots[static_cast<size_t>(index)];
        return slot ? *slot : findColumnKind(index);
    }
    TColumnKind &findColumnKind(int index);
    void learnColumn(TColumnKind &kind, std::string_view text, TSourceKind sourceKind);
    // Made when a value first needs it: its expressions take milliseconds to compile, and
    // most columns, and the writers of a pool, which take their kinds from the leader, never
    // ask.
    TDateFormatParser &dateParser();
    void setCachedValue(TVariant &value, TColumnKind &kind, std::string_view text);
    // A JSON object, array or (JSON columns) scalar; false when the text is no JSON of the
    // kind, with the reader's error raised instead when required.
    bool setJson(int index, std::string_view text, bool required, TMongoRowValues &row);
    bool setJsonMember(int index, std::string_view text, bool arrayOnly, bool required,
                       TMongoRowValues &row);
    // Store's way for every value: the marked forms, the caches, the source's kinds.
    TStored storeAny(int index, std::string_view text, TMongoRowValues &row);
    void setNumberText(TVariant &value, std::string_view text);
    void setDecimal(TVariant &value, std::string_view text, bool wide);
    void setDecimal128(TVariant &value, std::string_view text);
    void setBinary(TVariant &value, int index, std::string_view hexText);
    // The column's reused array of bytes, as value.
    std::string &binaryBytes(TVariant &value, int index);
    // Fails the row with a value no document can hold, before anything copies it. Inline: every
    // value is measured, and the call cost more than the comparison.
    static void refuseLargerThanADocument(size_t bytes)
    {
        if (bytes > MaxBsonDocumentSize) [[unlikely]]
            refuseValueOfSize(bytes);
    }
    [[noreturn]] static void refuseValueOfSize(size_t bytes);
    void releaseLargeValues();
    // Fails the row when the server cannot store Decimal128 values; asked once per run.
    void requireDecimal128Server(std::string_view text);

    const TDecimalAs &m_decimalAs;
    const TBinaryAs &m_binaryAs;
    TMongoConnection *m_connection = nullptr;
    const TStringList *m_fieldNames = nullptr;
    std::unique_ptr<TDateFormatParser> m_dateParser;
    // Keyed by the lower-case column name; never cleared while the typing lives.
    std::unordered_map<std::string, TColumnKind> m_columnKinds;
    // Column index to its entry of m_columnKinds, found once per field list.
    std::vector<TColumnKind *> m_columnSlots;
    // Column index to the source's kind of the column, for the current run.
    std::vector<TSourceKind> m_sourceKinds;
    // Column index to the way Store stores its values.
    std::vector<TStoreKind> m_storeKinds;
    std::string m_jsonText;
    TJsonBsonEncoder m_jsonEncoder;
    // Column index to the encoded document of its JSON object texts, refilled row after row.
    std::vector<std::shared_ptr<TRawBSONDocument>> m_jsonDocuments;
    // Column index to the bytes of its binary values, refilled row after row.
    std::vector<std::shared_ptr<TVariantArray>> m_binaryValues;
    // Column index to its reference to the bytes of its binary value or its text, refilled row
    // after row.
    std::vector<std::shared_ptr<TBsonBytesReference>> m_binaryReferences;
    // Column index to its embedded rows: their encoder and their encoded value.
    struct TNestedColumn
    {
        std::unique_ptr<TMongoNestedRowsEncoder> Encoder;
        std::shared_ptr<TRawBSONDocument> Value;
        TNestedForm Form = TNestedForm::None;
    };
    std::vector<TNestedColumn> m_nestedColumns;
    // Some of m_binaryValues or m_nestedColumns hold more than LargeValueBytes.
    bool m_holdsLargeValues = false;
    TMongoColumnTyping *m_decimalRoot = nullptr;
    // Whether the server of this run can store Decimal128, once asked: empty when it can,
    // else why not.
    bool m_decimalServerKnown = false;
    std::string m_decimalRefusal;
};
