/*
 * Builds the BSON _id element of one source row as the writer would encode it: SetFieldNames maps
 * column names to destination fields and prepares the typing, SetValue and SetBytes store a row's
 * values, and IdElement encodes the row and cuts out its _id element. SetFieldNames must come
 * before any value is stored.
 */
#include "UMongoIdEncoder.h"

#include "UDestFieldPaths.h"
#include "UExceptions.h"
#include "UMongoUpsertStatement.h"
#include "UStringUtils.h"

TMongoIdEncoder::TMongoIdEncoder() : m_typing(DecimalAs, BinaryAs) {}

void TMongoIdEncoder::SetFieldNames(const TStringList &names)
{
    m_fieldNames.Clear();
    m_idColumns.clear();
    for (int column = 0; column < names.Count(); ++column) {
        const std::string field = DestFieldOfName(names[column]);
        m_fieldNames.Add(field);
        if (GoesToId(field))
            m_idColumns.push_back(column);
    }
    m_row.SetFieldNames(m_fieldNames, false);
    m_typing.SetFieldNames(m_fieldNames);
    m_typing.BeginRun();
}

void TMongoIdEncoder::InitBySourceTableStruct(TTableStruct *tableStruct)
{
    m_typing.InitBySourceTableStruct(tableStruct);
}

void TMongoIdEncoder::SetValue(int column, std::string_view text)
{
    m_typing.Store(column, text, m_row);
}

void TMongoIdEncoder::SetBytes(int column, std::string_view bytes)
{
    // As the writer does: a column kept as digits gets the bytes' digits.
    if (!m_typing.StoresBinaryData(column)) {
        AssignHex(m_digits, bytes);
        m_typing.Store(column, m_digits, m_row);
        return;
    }
    m_typing.StoreBytes(column, bytes, m_row);
}

std::string_view TMongoIdEncoder::IdElement()
{
    m_document.Clear();
    m_row.Encode(m_document);
    m_typing.ReleaseLargeValues();
    const std::string_view id = UpsertStatement::IdElement(m_document.Bytes());
    // An absent _id and one whose type byte is Null both count as a row without key values.
    if (id.empty() || static_cast<TBsonType>(id.front()) == TBsonType::Null)
        throw EInvalidOperation("The row has no _id value: its key columns are NULL");
    return id;
}
