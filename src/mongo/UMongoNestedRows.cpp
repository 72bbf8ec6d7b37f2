/*
 * Encodes the rows that one parent row embeds into a single BSON value, and turns such bytes back
 * into JSON text for messages. Encode empties the output and calls prepare again only when the
 * rows' shape object changes. For each row it types every column through its own
 * TMongoColumnTyping into m_row, has a child encoder encode the next level into the nested field,
 * and then encodes the row. Rows of a one-to-many shape are written as array elements keyed 0, 1,
 * 2 ... after a placeholder length that closeArray patches at the end, on failure too, so that
 * NestedRowsJson can show what was read.
 */
#include "UMongoNestedRows.h"

#include "UBsonDocument.h"
#include "UDataReader.h"
#include "UJsonWriter.h"
#include "UMongoColumnTyping.h"

#include <charconv>

namespace {

// The key of an array's element: its position in decimal digits, and the terminator.
void writeElementHeader(TMemoryStream &bytes, size_t position)
{
    // 24 characters hold any size_t in decimal; to_chars writes no terminator, so the key's length
    // comes from written.ptr.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, position);
    // Each element gets the document type byte, because every row is encoded as a document.
    bytes.WriteByte(static_cast<char>(TBsonType::Document));
    bytes.WriteCString(std::string_view(digits, static_cast<size_t>(written.ptr - digits)));
}

// Ends an array that was begun at start: its terminator, and its length patched.
void closeArray(TMemoryStream &bytes, size_t start)
{
    // The terminator is written before the size is measured so that the patched length counts it;
    // an empty array gives 4 length bytes plus 1 terminator, 5.
    bytes.WriteByte('\0');
    // A BSON length covers everything from its own first byte on, so it is measured from start.
    bytes.PutInt32At(start, static_cast<int32_t>(bytes.Size() - start));
}

} // namespace

std::string NestedRowsJson(std::string_view bytes, TNestedForm form)
{
    // Fewer than 5 bytes cannot be a BSON document or array (4 length bytes and a terminator), so
    // they give empty text too.
    if (form == TNestedForm::None || bytes.size() < 5)
        return std::string();
    // The value as the one field of a document: {"v": value}.
    std::string document(4, '\0');
    // The element's type byte tells the BSON reader whether bytes is an array or a document.
    document +=
        static_cast<char>(form == TNestedForm::Array ? TBsonType::Array : TBsonType::Document);
    document += "v";
    document += '\0';
    document += bytes;
    document += '\0';
    // The wrapper's size goes little-endian into the 4 bytes reserved first; the 5 bytes of an
    // empty array give 4 + 1 + 1 + 1 + 5 + 1 = 13.
    const auto size = static_cast<uint32_t>(document.size());
    for (size_t byte = 0; byte < 4; ++byte)
        document[byte] = static_cast<char>((size >> (8 * byte)) & 0xFF);
    const std::string json = BsonToJson(*LoadBSONFromBytes(document));
    // {"v":...}
    constexpr std::string_view prefix = "{\"v\":";
    // JSON that does not start with the expected prefix is returned whole rather than cut.
    if (json.size() < prefix.size() + 1 || json.compare(0, prefix.size(), prefix) != 0)
        return json;
    // Drops the prefix and the closing brace: {"v":[1,2]} gives [1,2].
    return json.substr(prefix.size(), json.size() - prefix.size() - 1);
}

TMongoNestedRowsEncoder::TMongoNestedRowsEncoder(const TDecimalAs &decimalAs,
                                                 const TBinaryAs &binaryAs,
                                                 TMongoColumnTyping &root)
    : m_decimalAs(decimalAs), m_binaryAs(binaryAs), m_root(root)
{}

TMongoNestedRowsEncoder::~TMongoNestedRowsEncoder() = default;

// Builds everything that depends on the shape: a typing for the rows' columns and, when rows nest
// further, one extra field named NestedField after them.
void TMongoNestedRowsEncoder::prepare(TNestedRows &rows)
{
    m_shape = rows.Shape();
    if (!m_shape)
        throw EInvalidOperation("The embedded rows do not say what they hold");
    const TNestedShape &shape = *m_shape;
    m_fields = shape.Fields;
    if (shape.Nested)
        m_fields.Add(shape.NestedField);
    m_typing = std::make_unique<TMongoColumnTyping>(m_decimalAs, m_binaryAs);
    // The child typing shares the root's Decimal128 answer from the server instead of asking on
    // its own.
    m_typing->ShareDecimalServerOf(m_root);
    m_typing->SetFieldNames(m_fields);
    m_typing->InitBySourceTypes(shape.TypeNames);
    m_row.SetFieldNames(m_fields, false);
    m_row.Reset();
    // The flags cover only the shape's own fields; the nested field after them is filled by
    // typeRow, never from the reader.
    m_bytesColumns.assign(static_cast<size_t>(shape.Fields.Count()), 0);
    for (int column = 0; column < shape.Fields.Count(); ++column)
        m_bytesColumns[static_cast<size_t>(column)] = rows.GivesBytes(column) ? 1 : 0;
    // The child encoder and its value holder are made once and kept across shape changes; the
    // child prepares itself on its first Encode.
    if (shape.Nested && !m_nested) {
        m_nested = std::make_unique<TMongoNestedRowsEncoder>(m_decimalAs, m_binaryAs, m_root);
        m_nestedValue = std::make_shared<TRawBSONDocument>();
    }
}

TNestedForm TMongoNestedRowsEncoder::Encode(TNestedRows &rows, TMemoryStream &bytes,
                                            std::string_view path)
{
    bytes.Clear();
    m_formSoFar = TNestedForm::None;
    // Shapes are compared by pointer, so the same shared shape object keeps the typing built for
    // it.
    if (rows.Shape() != m_shape)
        prepare(rows);
    const bool many = m_shape->Many;
    const size_t start = bytes.Size();
    // Placeholder for the array's length, patched by closeArray.
    if (many)
        bytes.WriteInt32(0);
    size_t position = 0;
    try {
        while (rows.NextRow()) {
            // Typing comes before the element header, so a value its field refuses leaves no key
            // without a value in bytes.
            typeRow(rows, path);
            if (many)
                writeElementHeader(bytes, position);
            m_row.Encode(bytes);
            ++position;
            if (!many)
                m_formSoFar = TNestedForm::Document;
            m_typing->ReleaseLargeValues();
            // A document holds MaxBsonDocumentSize at most: rows past that are not read, the
            // row fails.
            if (bytes.Size() > MaxBsonDocumentSize)
                throw EConvertError("the embedded rows of " + std::string(path) + " read so far" +
                                    " take " + std::to_string(bytes.Size()) +
                                    " bytes, larger than a document can be (" +
                                    std::to_string(MaxBsonDocumentSize) + " bytes)");
            // The reader gives a many-to-one row at most one row; a second is none of its.
            if (!many)
                break;
        }
    } catch (...) {
        // The rows so far stay readable for the row's text.
        if (many) {
            // Closing here leaves a complete array of the rows encoded so far, which FormSoFar
            // reports as Array; for a single row, m_formSoFar is Document only once that row's
            // bytes were written.
            closeArray(bytes, start);
            m_formSoFar = TNestedForm::Array;
        }
        throw;
    }
    if (many) {
        closeArray(bytes, start);
        return TNestedForm::Array;
    }
    // A many-to-one row that refers to no row reads nothing and gives None, so the field is left
    // out.
    return position == 0 ? TNestedForm::None : TNestedForm::Document;
}

void TMongoNestedRowsEncoder::typeRow(TNestedRows &rows, std::string_view path)
{
    m_row.ClearForRow();
    const int columns = m_shape->Fields.Count();
    for (int column = 0; column < columns; ++column) {
        // The reader's failures are the reader's: only the typing's get the field's name.
        const bool bytes =
            m_bytesColumns[static_cast<size_t>(column)] != 0 && m_typing->StoresBinaryData(column);
        // Bytes are read only when the reader offers them and the typing stores binary data for
        // that column; otherwise the text form is used.
        const std::string_view value = bytes ? rows.BytesValue(column) : rows.Value(column);
        try {
            if (bytes)
                m_typing->StoreBytes(column, value, m_row);
            else
                m_typing->Store(column, value, m_row);
        } catch (const std::exception &error) {
            // refuseValue never returns: it throws EConvertError naming the path and the field,
            // such as "Embedded field orders.items.price: ...".
            refuseValue(path, column, error);
        }
    }
    if (!m_nested)
        return;
    // Read after the row's own values: the rows below move the reader past them.
    m_nestedPath.assign(path);
    m_nestedPath += '.';
    m_nestedPath += m_shape->NestedField;
    // The child writes into m_nestedValue->Bytes, which is reused for every row; the path grows
    // one field per level, such as orders.items.
    const TNestedForm form =
        m_nested->Encode(rows.NestedRows(), m_nestedValue->Bytes, m_nestedPath);
    // Index columns is the nested field's slot, the one right after the shape's own Fields.
    TVariant &value = m_row.Put(static_cast<size_t>(columns));
    if (form == TNestedForm::None) {
        value.SetNull();
        return;
    }
    m_nestedValue->Array = form == TNestedForm::Array;
    value.SetObject(m_nestedValue);
}

void TMongoNestedRowsEncoder::refuseValue(std::string_view path, int column,
                                          const std::exception &error) const
{
    throw EConvertError("Embedded field " + std::string(path) + "." + m_shape->Fields[column] +
                        ": " + error.what());
}

// Walks down every level; the nested value's buffer is released only past LargeValueBytes, so
// smaller buffers stay for reuse.
void TMongoNestedRowsEncoder::ReleaseLargeValues()
{
    if (m_typing)
        m_typing->ReleaseLargeValues();
    if (m_nested)
        m_nested->ReleaseLargeValues();
    if (m_nestedValue && m_nestedValue->Bytes.Size() > TMongoColumnTyping::LargeValueBytes)
        m_nestedValue->Bytes.Release();
}
