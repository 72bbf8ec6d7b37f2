#pragma once

#include "UMongoRowValues.h"
#include "UStringList.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMemoryStream;
class TMongoColumnTyping;
class TNestedRows;
struct TNestedShape;
class TRawBSONDocument;
enum class TDecimalAs : uint8_t;
enum class TBinaryAs : uint8_t;

// How the embedded rows of a column are stored: not at all (a many-to-one row that refers to
// no row: the field is left out), as the one row's document, or as an array of documents.
enum class TNestedForm : uint8_t
{
    None,
    Document,
    Array,
};

// The value of embedded rows as text for the log and the bad-row file: the JSON of the array
// or document whose encoded bytes are given (as far as they were encoded); empty for none.
std::string NestedRowsJson(std::string_view bytes, TNestedForm form);

// Encodes the embedded rows of one parent into one BSON value: each row's values typed by a
// TMongoColumnTyping of the rows' own columns exactly as a table's own columns of the same
// source types are typed (DecimalAs and BinaryAs included), encoded as TMongoRowValues encodes
// a row (NULLs and empty texts left out), with the rows each row embeds in turn encoded the
// same way one level further down. It measures as it goes: once the value passes what a
// document can hold, no further row is read and the value is refused.
class TMongoNestedRowsEncoder
{
public:
    // decimalAs, binaryAs: the writer's choices, read when a value needs them; root: the
    // typing of the writer's own columns, which asks the server about Decimal128 for all.
    TMongoNestedRowsEncoder(const TDecimalAs &decimalAs, const TBinaryAs &binaryAs,
                            TMongoColumnTyping &root);
    ~TMongoNestedRowsEncoder();
    TMongoNestedRowsEncoder(const TMongoNestedRowsEncoder &) = delete;
    TMongoNestedRowsEncoder &operator=(const TMongoNestedRowsEncoder &) = delete;

    // Reads the parent's rows into bytes (emptied first): an array of the rows' documents for
    // rows of one-to-many, the row's document for many-to-one (None: it has no row). path:
    // the field the rows go to, for messages. Fails with EConvertError past what a document
    // can hold, or with a value its field cannot hold (naming the field), with the rows
    // encoded so far closed in bytes, for their text; an exception of the rows themselves
    // passes through unchanged, as the reader raised it.
    TNestedForm Encode(TNestedRows &rows, TMemoryStream &bytes, std::string_view path);
    // After Encode failed: what the bytes hold.
    TNestedForm FormSoFar() const { return m_formSoFar; }
    // Values of a megabyte and more give their memory back.
    void ReleaseLargeValues();

private:
    // Typing and field names for the rows' columns (and the nested field after them).
    void prepare(TNestedRows &rows);
    // Types the current row's values into m_row.
    void typeRow(TNestedRows &rows, std::string_view path);
    [[noreturn]] void refuseValue(std::string_view path, int column,
                                  const std::exception &error) const;

    const TDecimalAs &m_decimalAs;
    const TBinaryAs &m_binaryAs;
    TMongoColumnTyping &m_root;
    std::shared_ptr<const TNestedShape> m_shape;
    TStringList m_fields;
    std::unique_ptr<TMongoColumnTyping> m_typing;
    TMongoRowValues m_row;
    // Per column: the rows give its values as bytes too.
    std::vector<uint8_t> m_bytesColumns;
    // The rows each row embeds: their encoder and encoded value.
    std::unique_ptr<TMongoNestedRowsEncoder> m_nested;
    std::shared_ptr<TRawBSONDocument> m_nestedValue;
    std::string m_nestedPath;
    TNestedForm m_formSoFar = TNestedForm::None;
};
