#include "UMongoRowValues.h"

void TMongoRowValues::SetFieldNames(const TStringList &names, bool sameFields)
{
    m_fieldNames = &names;
    const auto count = static_cast<size_t>(names.Count());
    if (count != m_values.size() || !sameFields) {
        m_values.assign(count, TVariant());
        m_fieldOrder.clear();
        m_inFieldOrder.assign(count, 0);
    }
    // The keys are the new list's.
    m_elements.clear();
    for (const uint32_t column : m_fieldOrder)
        addElement(column);
}

void TMongoRowValues::Reset()
{
    m_document = NewBSONDocument();
    for (TVariant &value : m_values)
        value.Clear();
    m_fieldOrder.clear();
    m_inFieldOrder.assign(m_values.size(), 0);
    m_elements.clear();
}

void TMongoRowValues::addElement(uint32_t column)
{
    m_elements.push_back(
        TBsonElementRef{(*m_fieldNames)[static_cast<int>(column)], &m_values[column]});
}

void TMongoRowValues::Encode(TMemoryStream &stream) const
{
    SaveBSONDocument(stream, m_elements);
}

const PBSONDocument &TMongoRowValues::Document() const
{
    // The document has had exactly the keys of m_fieldOrder, in that order, since it was made:
    // each is overwritten, none added out of order.
    for (const uint32_t column : m_fieldOrder)
        m_document->PutElement((*m_fieldNames)[static_cast<int>(column)]) = m_values[column];
    return m_document;
}
