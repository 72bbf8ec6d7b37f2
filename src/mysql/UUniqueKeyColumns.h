#pragma once

#include <string>
#include <vector>

class TUniConnection;

// One column of a table's primary or unique key, with what the table says of the column.
struct TUniqueKeyColumn
{
    std::string Index;
    std::string Column;
    // The column's DATA_TYPE in lower case; empty when the column was not found (the table
    // changed between the two reads).
    std::string DataType;
    bool Nullable = true;
    // Only a prefix of the column is in the index.
    bool Prefix = false;
};

// The columns of the table's primary key first, then of its unique keys by name, each key's in
// their order. schema and table are SQL expressions (literals, or database()).
//
// The keys and the columns are read apart and matched here: the server answers a join of
// INFORMATION_SCHEMA.STATISTICS and COLUMNS by filling COLUMNS for every table it holds
// (26 ms with 300 tables, more with more), before each keyed read, where each read alone
// opens only the table named.
std::vector<TUniqueKeyColumn> ReadUniqueKeyColumns(TUniConnection *connection,
                                                   const std::string &schema,
                                                   const std::string &table);
