/*
 * Turns a metadata kind and its restrictions into one select on the server's information schema,
 * then runs it through the query this object owns. BuildStatement works out the schema test, adds
 * the table, type and index filters, and returns the select for the kind. Open attaches the
 * connection, sets the statement and opens the query. The constructor makes the query scrollable,
 * so the whole catalogue answer is stored before the first row is read.
 */
#include "UUniMetaData.h"

#include "UMysqlDBHelper.h"
#include "UStringUtils.h"
#include "UUniConnection.h"

namespace {

std::string literal(const std::string &text)
{
    // The helper escapes the text before the quotes go around it, so a restriction value enters
    // the statement only as a string literal.
    return "'" + TMysqlDBHelper().EscapeLiteral(text) + "'";
}

} // namespace

TUniMetaData::TUniMetaData(TUniConnection *connection) : m_connection(connection)
{
    // A scrollable query stores its whole result. RecordCount then gives the full number of
    // catalogue rows, and the query never becomes the connection's active streaming query.
    m_query.Unidirectional = false;
}

std::string TUniMetaData::BuildStatement() const
{
    // The kind is trimmed and lower-cased, so "Tables", " TABLES" and "tables" all pick the same
    // branch.
    const std::string kind = LowerCase(Trim(MetaDataKind));
    std::string schema = Trim(Restrictions.Values("TABLE_SCHEMA"));
    if (schema.empty())
        schema = Trim(Restrictions.Values("TABLE_CATALOG"));
    const std::string schemaTest =
        schema.empty() ? std::string("= database()") : "= " + literal(schema);
    const std::string table = Trim(Restrictions.Values("TABLE_NAME"));
    const std::string index = Trim(Restrictions.Values("INDEX_NAME"));
    std::string where = " where TABLE_SCHEMA " + schemaTest;
    if (!table.empty())
        where += " and TABLE_NAME = " + literal(table);

    if (kind == "tables") {
        std::string type = Trim(Restrictions.Values("TABLE_TYPE"));
        if (SameText(type, "TABLE"))
            type = "BASE TABLE";
        if (!type.empty())
            where += " and TABLE_TYPE = " + literal(type);
        return "select TABLE_SCHEMA as TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE"
               " from INFORMATION_SCHEMA.TABLES" +
               where + " order by TABLE_NAME";
    }
    if (kind == "columns")
        return "select TABLE_SCHEMA as TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,"
               " ORDINAL_POSITION as COLUMN_POSITION, DATA_TYPE,"
               " CHARACTER_MAXIMUM_LENGTH as DATA_LENGTH, NUMERIC_PRECISION as DATA_PRECISION,"
               " NUMERIC_SCALE as DATA_SCALE,"
               " case when IS_NULLABLE = 'YES' then 1 else 0 end as NULLABLE,"
               " COLUMN_DEFAULT as DEFAULT_VALUE from INFORMATION_SCHEMA.COLUMNS" +
               where + " order by TABLE_NAME, ORDINAL_POSITION";
    // The index filter is added only after the tables and columns branches have returned, so
    // INDEX_NAME narrows only the two index kinds.
    if (!index.empty())
        where += " and INDEX_NAME = " + literal(index);
    // STATISTICS has one row per index column. Grouping folds these into one row per index, and
    // min(NON_UNIQUE) = 0 marks it unique. Ordering by INDEX_NAME <> 'PRIMARY' puts the primary
    // key first, because false sorts before true.
    if (kind == "indexes")
        return "select TABLE_SCHEMA as TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME,"
               " case when min(NON_UNIQUE) = 0 then 1 else 0 end as `UNIQUE`"
               " from INFORMATION_SCHEMA.STATISTICS" +
               where +
               " group by TABLE_SCHEMA, TABLE_NAME, INDEX_NAME"
               " order by TABLE_NAME, INDEX_NAME <> 'PRIMARY', INDEX_NAME";
    if (kind == "indexcolumns")
        return "select TABLE_SCHEMA as TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME,"
               " COLUMN_NAME, SEQ_IN_INDEX as COLUMN_POSITION,"
               " case when COLLATION = 'D' then 'DESC' else 'ASC' end as SORT_ORDER"
               " from INFORMATION_SCHEMA.STATISTICS" +
               where + " order by TABLE_NAME, INDEX_NAME <> 'PRIMARY', INDEX_NAME, SEQ_IN_INDEX";
    throw EUniError("Unknown metadata kind: " + MetaDataKind, 0);
}

void TUniMetaData::Open()
{
    // SetConnection closes any previous result first, so reopening with another kind starts clean.
    m_query.SetConnection(m_connection);
    m_query.SQL = BuildStatement();
    m_query.Open();
}

void TUniMetaData::Close()
{
    m_query.Close();
}
