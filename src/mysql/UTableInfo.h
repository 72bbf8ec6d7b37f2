#pragma once

#include "UStringList.h"

#include <string>

// The structure of one table: columns with their types, nullability, defaults and keys, and
// its indexes. Flags are "-1" for true and "0" for false.
class TTableInfo
{
public:
    std::string SchemaName;
    std::string TableName;
    // Column names in the server's order.
    TStringList Columns;
    // column=type text
    TStringList ColumnTypes;
    TStringList NotNull;
    TStringList PrimaryKey;
    TStringList AutoIncrement;
    TStringList Defaults;
    // index name=its columns joined by ","
    TStringList IndexColumns;
    // index name="UNIQUE" or "NON_UNIQUE"
    TStringList IndexKinds;

    // Appends a column to an index's entry in IndexColumns.
    void AddIndexColumn(const std::string &indexName, const std::string &column);
};
