#pragma once

#include "UBsonDocument.h"
#include "UStringList.h"

#include <cstdint>
#include <vector>

// The values of the row being written, by column, refilled row after row: rows are encoded
// from them straight into the batch message, with no document in between. A row's fields
// follow the order in which its columns were first set since the order began, as a
// document's keys would. Fields with dots in their names nest ("address.city" is the field
// "city" of the embedded document "address"): the fields of one document stay together, in
// the order its first field was set, and the steps that open and close the documents are
// planned once per field order, so that a row is still encoded straight from its values.
class TMongoRowValues
{
public:
    // The fields of the columns, by column; the list outlives the row's use of it. Fields other
    // than before begin another order: a document's keys would be other keys.
    void SetFieldNames(const TStringList &names, bool sameFields);
    // Empties every value and begins the field order again.
    void Reset();
    // Empties the values of the fields so far for the next row; their order stays.
    void ClearForRow()
    {
        for (const uint32_t column : m_fieldOrder)
            ClearBSONValue(m_values[column]);
    }
    // The column's value in the current row, to be set: the column joins the row's fields in
    // the order columns are first set.
    [[gnu::always_inline]] TVariant &Put(size_t column)
    {
        if (!m_inFieldOrder[column]) {
            m_inFieldOrder[column] = 1;
            m_fieldOrder.push_back(static_cast<uint32_t>(column));
            addElement(static_cast<uint32_t>(column));
            m_planned = false;
        }
        return m_values[column];
    }
    const TVariant &Value(size_t column) const { return m_values[column]; }
    size_t ColumnCount() const { return m_values.size(); }
    // The row's values as one document, in the field order. With references, the bytes of
    // values that lie elsewhere (TBsonBytesReference) are referred to, not written, unless the
    // fields nest (those documents are rare and their values are written whole).
    void Encode(TMemoryStream &stream, TBsonReferences *references = nullptr) const;
    // The current row as a document (a copy of its values, made when asked for).
    const PBSONDocument &Document() const;

private:
    void addElement(uint32_t column);
    // The steps of the nested fields in the current field order.
    void plan() const;

    const TStringList *m_fieldNames = nullptr;
    std::vector<TVariant> m_values;
    // The columns in the order they were first set since the field order began.
    std::vector<uint32_t> m_fieldOrder;
    std::vector<uint8_t> m_inFieldOrder;
    // Key and value of each column of m_fieldOrder, in its order: what a row saves.
    std::vector<TBsonElementRef> m_elements;
    // Some field names have dots: rows are encoded by m_steps.
    bool m_nested = false;
    mutable bool m_planned = false;
    mutable std::vector<TBsonNestedStep> m_steps;
    // The copy Document gives.
    mutable PBSONDocument m_document = NewBSONDocument();
};
