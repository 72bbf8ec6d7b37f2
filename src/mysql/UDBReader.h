#pragma once

#include "UDataReader.h"
#include "UStringList.h"

#include <string>

class TUniQuery;

// The reader of a database source: a table or a query, read forward as texts.
class TDBReader : public TDataReader
{
public:
    // "Table" or "Query".
    std::string SourceKind;
    std::string Statement;
    std::string SchemaName;
    std::string TableName;
    // Rows the statement returns; -1 when it could not be counted, 0 after Close.
    int RecordCount = 0;
    // The result's column names in order.
    TStringList FieldNames;

    // The query holding the open result; may be null.
    virtual TUniQuery *DataSet() const = 0;

    int RowCount() override;
    int ColumnCount() override;
    std::string ColumnName(int index) override;
    // "From Table: schema.table", or "From Query: " + the statement (long ones shortened to
    // their first 40 and last 20 characters).
    std::string Description() override;
    // <documents>/Tarvelox/<lower-cased table>_bad.csv
    std::string BadFileName() override;
};
