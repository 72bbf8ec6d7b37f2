#pragma once

#include "UBsonStream.h"
#include "UMongoColumnTyping.h"
#include "UMongoRowValues.h"
#include "UStringList.h"

#include <string_view>
#include <vector>

class TTableStruct;

// The _id a row's document gets, without the rest of the document: for deleting the document
// of a row that is gone. The columns that go to _id (the field "_id", or "_id.<name>" of a
// composite key) are typed exactly as TMongoWriter types them for the same fields, source
// types and DecimalAs/BinaryAs, and encoded as the writer's document would hold them; the
// other columns are never looked at.
class TMongoIdEncoder
{
public:
    TMongoIdEncoder();
    TMongoIdEncoder(const TMongoIdEncoder &) = delete;
    TMongoIdEncoder &operator=(const TMongoIdEncoder &) = delete;

    TDecimalAs DecimalAs = TDecimalAs::Auto;
    TBinaryAs BinaryAs = TBinaryAs::Auto;

    // The writer's field names, by column ("/" becomes "_", as the writer has it).
    void SetFieldNames(const TStringList &names);
    // The source's column types, as the writer was given them.
    void InitBySourceTableStruct(TTableStruct *tableStruct);
    // The server is asked whether it stores Decimal128, as the writer asks it.
    void SetConnection(TMongoConnection *connection) { m_typing.SetConnection(connection); }
    // The columns that go to _id, in column order; empty when none does.
    const std::vector<int> &IdColumns() const { return m_idColumns; }

    // A new row: its _id columns are set next, in column order, then IdElement gives the _id.
    void BeginRow() { m_row.ClearForRow(); }
    // The text of an _id column (empty: NULL); fails as the writer fails such a value.
    void SetValue(int column, std::string_view text);
    void SetBytes(int column, std::string_view bytes);
    // The row's _id element: its type byte, the key "_id" and the value, as the row's document
    // holds it. Valid until the next row. Fails with EInvalidOperation when the row has no
    // _id value (its key columns are NULL), which no document of the collection can have.
    std::string_view IdElement();

private:
    TStringList m_fieldNames;
    TMongoColumnTyping m_typing;
    TMongoRowValues m_row;
    std::vector<int> m_idColumns;
    TMemoryStream m_document;
    std::string m_digits;
};
