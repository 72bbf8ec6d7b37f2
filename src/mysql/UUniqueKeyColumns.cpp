/*
 * Reads a table's primary and unique key columns from INFORMATION_SCHEMA in two queries.
 * STATISTICS lists each key's columns in order, and COLUMNS then fills in the data type and
 * nullability of every listed column, matched by name.
 */
#include "UUniqueKeyColumns.h"

#include "UStringUtils.h"
#include "UUniQuery.h"

std::vector<TUniqueKeyColumn> ReadUniqueKeyColumns(TUniConnection *connection,
                                                   const std::string &schema,
                                                   const std::string &table)
{
    const std::string where = " WHERE TABLE_SCHEMA = " + schema + " AND TABLE_NAME = " + table;
    std::vector<TUniqueKeyColumn> keyColumns;
    TUniQuery query(connection);
    // "INDEX_NAME <> 'PRIMARY'" is 0 for the primary key and 1 for every other key, so the primary
    // key's rows sort first. Unique keys follow by name, and each key's columns follow by
    // position.
    query.SQL = "SELECT INDEX_NAME, COLUMN_NAME, SUB_PART FROM INFORMATION_SCHEMA.STATISTICS" +
                where +
                " AND NON_UNIQUE = 0 ORDER BY INDEX_NAME <> 'PRIMARY', INDEX_NAME, SEQ_IN_INDEX";
    query.Open();
    for (; !query.Eof(); query.Next()) {
        TUniqueKeyColumn keyColumn;
        keyColumn.Index = std::string(query.Value(0));
        keyColumn.Column = std::string(query.Value(1));
        // SUB_PART is null unless only a prefix of the column is indexed.
        keyColumn.Prefix = !query.IsNull(2);
        keyColumns.push_back(std::move(keyColumn));
    }
    query.Close();
    // With no key, the COLUMNS query is not run.
    if (keyColumns.empty())
        return keyColumns;

    query.SQL =
        "SELECT COLUMN_NAME, DATA_TYPE, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS" + where;
    query.Open();
    for (; !query.Eof(); query.Next()) {
        // Column names compare without regard to case, as the server compares them.
        for (TUniqueKeyColumn &keyColumn : keyColumns) {
            // A column that belongs to several keys appears in several entries, and each of those
            // entries gets the type and nullability.
            if (!SameText(keyColumn.Column, query.Value(0)))
                continue;
            keyColumn.DataType = LowerCase(query.Value(1));
            keyColumn.Nullable = query.Value(2) != "NO";
        }
    }
    return keyColumns;
}
