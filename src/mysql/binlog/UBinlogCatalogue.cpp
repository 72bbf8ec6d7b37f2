/*
 * Answers a table's declared columns from information_schema.COLUMNS over the caller's connection.
 * Each (schema, table) answer is kept in m_tables, so a later question is served from there until
 * Forget erases it.
 */
#include "UBinlogCatalogue.h"

#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

std::vector<TBinlogDeclaredColumn> TBinlogCatalogue::Columns(const std::string &schema,
                                                             const std::string &table)
{
    const auto key = std::make_pair(schema, table);
    if (const auto known = m_tables.find(key); known != m_tables.end())
        return known->second;
    TUniQuery query(&m_connection);
    // The names go into the statement as hex literals read as utf8mb4, so they need no escaping.
    query.SQL = "select COLUMN_NAME, DATA_TYPE, NUMERIC_SCALE, CHARACTER_SET_NAME"
                " from information_schema.COLUMNS where TABLE_SCHEMA = _utf8mb4 X'" +
                HexText(schema) + "' and TABLE_NAME = _utf8mb4 X'" + HexText(table) +
                "' order by ORDINAL_POSITION";
    query.Open();
    std::vector<TBinlogDeclaredColumn> columns;
    for (; !query.Eof(); query.Next()) {
        TBinlogDeclaredColumn column;
        column.Name = std::string(query.Value(0));
        column.DataType = LowerCase(query.Value(1));
        if (!query.IsNull(2))
            column.Scale = TryStrToInt(std::string(query.Value(2))).value_or(-1);
        column.Charset = std::string(query.Value(3));
        columns.push_back(std::move(column));
    }
    query.Close();
    // An empty answer is kept too, so a missing table is not asked again until Forget.
    m_tables[key] = columns;
    return columns;
}

void TBinlogCatalogue::Forget(const std::string &schema, const std::string &table)
{
    m_tables.erase(std::make_pair(schema, table));
}
