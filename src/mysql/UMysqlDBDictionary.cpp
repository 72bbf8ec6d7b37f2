/*
 * Reads a MySQL or MariaDB catalogue from INFORMATION_SCHEMA over m_connection: schemas, column
 * types and defaults, indexes, foreign keys, row estimates, and the columns that can key or mark a
 * read. The schema and table names go into each statement through literal and schemaLiteral, so an
 * empty schema means the connection's current database. GetIndexes and GetForeignKeys get one row
 * per column and fold consecutive rows with the same name into one entry; this relies on their
 * ORDER BY keeping those rows together. GetReadingKey relies on the row order of
 * ReadUniqueKeyColumns in the same way. Defaults are normalised, since the two servers report them
 * differently.
 */
#include "UMysqlDBDictionary.h"

#include "UDBHelper.h"
#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"
#include "UUniqueKeyColumns.h"

#include <algorithm>
#include <iterator>

namespace {

// The text of a single-quoted literal as MariaDB writes it: quotes doubled, backslash escapes.
std::string unquoteLiteral(std::string_view literal)
{
    std::string text;
    // The loop runs from index 1 to size - 2, so the opening and closing quotes are dropped. A
    // doubled quote gives one quote and skips its twin, so 'it''s' gives it's.
    for (size_t position = 1; position + 1 < literal.size(); ++position) {
        const char c = literal[position];
        if (c == '\'' && literal[position + 1] == '\'') {
            text += c;
            ++position;
        } else if (c == '\\' && position + 2 < literal.size()) {
            const char escaped = literal[++position];
            switch (escaped) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'b':
                text += '\b';
                break;
            case '0':
                text += '\0';
                break;
            case 'Z':
                text += '\x1A';
                break;
            // Any other escaped character stands for itself, so a doubled backslash gives one
            // backslash and an escaped quote gives a quote.
            default:
                text += escaped;
            }
        } else {
            text += c;
        }
    }
    return text;
}

// The default a user would type. MySQL reports the value itself, and SQL NULL for none;
// MariaDB reports SQL: a quoted literal, NULL for none, current_timestamp() for an expression.
std::string columnDefault(const TUniQuery &query, int index, bool mariadb)
{
    // An SQL NULL in COLUMN_DEFAULT means no default on either server.
    if (query.IsNull(index))
        return std::string();
    const std::string_view text = query.Value(index);
    // MySQL's text is the value itself, so a string default spelled NULL stays those four letters.
    if (!mariadb)
        return std::string(text);
    // On MariaDB the bare word NULL means no default, while a string default 'NULL' arrives quoted
    // and is unquoted to NULL below.
    if (text == "NULL")
        return std::string();
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return unquoteLiteral(text);
    // Unquoted MariaDB text, such as a number or an expression like current_timestamp(), is
    // returned as written.
    return std::string(text);
}

} // namespace

// Wraps a name as a string literal, escaped by the helper, for comparing with INFORMATION_SCHEMA's
// name columns.
std::string TMysqlDBDictionary::literal(const std::string &text) const
{
    return "'" + Helper().EscapeLiteral(text) + "'";
}

// database() is returned unquoted so that the server evaluates it, rather than comparing with that
// text.
std::string TMysqlDBDictionary::schemaLiteral(const std::string &schema) const
{
    // No schema means the connection's database, as for the statements that read the table.
    return schema.empty() ? std::string("database()") : literal(schema);
}

TStringList TMysqlDBDictionary::GetSchemas()
{
    TUniQuery query(m_connection);
    query.SQL = "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA";
    query.Open();
    TStringList schemas;
    for (; !query.Eof(); query.Next())
        schemas.Add(std::string(query.Value(0)));
    return schemas;
}

std::string TMysqlDBDictionary::GetDefaultSchema()
{
    // Empty when no connection is set; otherwise the connection's Database, which may itself be
    // empty.
    return m_connection ? m_connection->Database : std::string();
}

TStringList TMysqlDBDictionary::GetTables(const std::string &schema)
{
    return getTableList(schema, "BASE TABLE");
}

TStringList TMysqlDBDictionary::GetReadingKey(const std::string &schema, const std::string &table)
{
    // A chosen key may contain only these DATA_TYPE values. Float, double, text, blob and json are
    // absent, so an index with such a column is skipped.
    static const char *const ComparableTypes[] = {
        "tinyint",  "smallint",  "mediumint", "int",  "bigint",  "decimal", "year",     "date",
        "datetime", "timestamp", "time",      "char", "varchar", "binary",  "varbinary"};
    std::string index;
    TStringList columns;
    bool usable = false;
    // The rows of one index are taken to come consecutively. Each change of Index closes the
    // previous index, and that index is returned at once if none of its columns disqualified it.
    for (const TUniqueKeyColumn &keyColumn :
         ReadUniqueKeyColumns(m_connection, schemaLiteral(schema), literal(table))) {
        if (keyColumn.Index != index) {
            if (usable && !columns.IsEmpty())
                return columns;
            index = keyColumn.Index;
            columns.Clear();
            usable = true;
        }
        const bool comparable = std::find(std::begin(ComparableTypes), std::end(ComparableTypes),
                                          keyColumn.DataType) != std::end(ComparableTypes);
        // One nullable, prefix-indexed or unlisted column disqualifies the whole index. Its
        // columns are still gathered until the next index starts.
        if (!comparable || keyColumn.Nullable || keyColumn.Prefix)
            usable = false;
        columns.Add(keyColumn.Column);
    }
    // The last index is returned only if it is usable; with no usable unique index the result is
    // empty. For example, if PRIMARY (id bigint, score double) comes before u_code (code varchar
    // not null), the result is code.
    return usable ? columns : TStringList();
}

TStringList TMysqlDBDictionary::GetIncrementalColumns(const std::string &schema,
                                                      const std::string &table)
{
    // Offers every date, datetime or timestamp column, but an integer column only when COLUMN_KEY
    // marks it as keyed (PRI, UNI or MUL); an unindexed int counter is not offered. Columns come
    // in table order.
    TUniQuery query(m_connection);
    query.SQL = "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = " +
                schemaLiteral(schema) + " AND TABLE_NAME = " + literal(table) +
                " AND (DATA_TYPE IN ('date', 'datetime', 'timestamp') OR (DATA_TYPE IN "
                "('tinyint', 'smallint', 'mediumint', 'int', 'bigint') AND COLUMN_KEY <> ''))"
                " ORDER BY ORDINAL_POSITION";
    query.Open();
    TStringList columns;
    for (; !query.Eof(); query.Next())
        columns.Add(std::string(query.Value(0)));
    return columns;
}

std::map<std::string, int64_t> TMysqlDBDictionary::GetTableRowEstimates(const std::string &schema)
{
    // TABLE_ROWS is the server's statistic, only an estimate for InnoDB. A table whose value does
    // not parse as a whole number is left out of the map rather than given 0.
    TUniQuery query(m_connection);
    query.SQL = "SELECT TABLE_NAME, TABLE_ROWS FROM INFORMATION_SCHEMA.TABLES WHERE "
                "TABLE_SCHEMA=" +
                schemaLiteral(schema) + " and TABLE_TYPE='BASE TABLE'";
    query.Open();
    std::map<std::string, int64_t> rows;
    for (; !query.Eof(); query.Next())
        if (const std::optional<int64_t> count = TryStrToInt64(query.Value(1)))
            rows[std::string(query.Value(0))] = *count;
    return rows;
}

TStringList TMysqlDBDictionary::GetDBFieldTypes(const std::string &schema,
                                                const std::string &table)
{
    TLog::GetLogger("Global").Info("TMysqlDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TUniQuery query(m_connection);
    // Each entry is name=COLUMN_TYPE lowercased, the full type with size and attributes, such as
    // price=decimal(10,2) or id=int(10) unsigned.
    query.SQL = "SELECT COLUMN_NAME, COLUMN_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                "TABLE_SCHEMA=" +
                schemaLiteral(schema) + " and TABLE_NAME =" + literal(table);
    query.Open();
    TStringList types;
    for (; !query.Eof(); query.Next())
        types.Add(std::string(query.Value(0)) + "=" + LowerCase(query.Value(1)));
    return types;
}

std::unique_ptr<TTableInfo> TMysqlDBDictionary::GetTableInfo(const std::string &schema,
                                                             const std::string &table)
{
    TLog::GetLogger("Global").Info("TMysqlDBDictionary.GetTableInfo: " + schema + "." + table);
    auto tableInfo = std::make_unique<TTableInfo>();
    tableInfo->SchemaName = schema;
    tableInfo->TableName = table;

    TUniQuery query(m_connection);
    query.SQL = "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, "
                "CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, EXTRA FROM "
                "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" +
                schemaLiteral(schema) + " and TABLE_NAME =" + literal(table);
    query.Open();
    // MariaDB is told apart by its version string, because the two servers write COLUMN_DEFAULT
    // differently (see columnDefault).
    const bool mariadb = m_connection->ServerVersion().find("MariaDB") != std::string::npos;
    for (; !query.Eof(); query.Next()) {
        const std::string column(query.Value(0));
        const std::string dataType = LowerCase(query.Value(1));
        std::string type = dataType;
        // The type is rebuilt from DATA_TYPE. Decimal and numeric get precision and scale, as in
        // decimal(10,2). Char, varchar, enum and varbinary get CHARACTER_MAXIMUM_LENGTH, so an
        // enum keeps a length rather than its members. Other types, binary among them, get no
        // size.
        if (dataType.find("decimal") != std::string::npos ||
            dataType.find("numeric") != std::string::npos)
            type += "(" + std::string(query.Value(5)) + "," + std::string(query.Value(6)) + ")";
        else if (dataType == "char" || dataType == "varchar" || dataType == "enum" ||
                 dataType == "varbinary")
            type += "(" + std::string(query.Value(4)) + ")";
        tableInfo->Columns.Add(column);
        tableInfo->ColumnTypes.Add(column + "=" + type);
        // Flags are written as -1 for true and 0 for false. NotNull follows IS_NULLABLE = NO, and
        // AutoIncrement needs EXTRA to equal auto_increment exactly.
        tableInfo->NotNull.Add(column + "=" + (query.Value(3) == "NO" ? "-1" : "0"));
        tableInfo->AutoIncrement.Add(column + "=" +
                                     (query.Value(7) == "auto_increment" ? "-1" : "0"));
        tableInfo->Defaults.SetValues(column, columnDefault(query, 2, mariadb));
    }

    // The same query object is opened again for the index rows. With no ORDER BY, each index's
    // columns are added in the order the server returns them.
    query.SQL = "SELECT INDEX_NAME,COLUMN_NAME,NON_UNIQUE  FROM INFORMATION_SCHEMA.STATISTICS  "
                "WHERE TABLE_SCHEMA = " +
                schemaLiteral(schema) + " and TABLE_NAME=" + literal(table);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const std::string indexName(query.Value(0));
        const std::string column(query.Value(1));
        // Primary-key columns are flagged on PrimaryKey only and never enter the index lists or
        // IndexKinds.
        if (indexName == "PRIMARY") {
            tableInfo->PrimaryKey.SetValues(column, "-1");
            continue;
        }
        tableInfo->AddIndexColumn(indexName, column);
        // NON_UNIQUE = 0 gives UNIQUE; any other value gives NON_UNIQUE.
        tableInfo->IndexKinds.SetValues(indexName,
                                        query.Value(2) == "0" ? "UNIQUE" : "NON_UNIQUE");
    }
    return tableInfo;
}

std::vector<TSourceIndex> TMysqlDBDictionary::GetIndexes(const std::string &schema,
                                                         const std::string &table)
{
    TUniQuery query(m_connection);
    // PRIMARY sorts first, because its <> test is false and false sorts first. Then come the other
    // names, and each index's columns by SEQ_IN_INDEX, so an index's rows are consecutive and in
    // key order.
    query.SQL = "SELECT INDEX_NAME, COLUMN_NAME, NON_UNIQUE, INDEX_TYPE FROM "
                "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA=" +
                schemaLiteral(schema) + " and TABLE_NAME=" + literal(table) +
                " ORDER BY INDEX_NAME <> 'PRIMARY', INDEX_NAME, SEQ_IN_INDEX";
    query.Open();
    std::vector<TSourceIndex> indexes;
    for (; !query.Eof(); query.Next()) {
        const std::string name(query.Value(0));
        // A new entry starts at each change of name, and Unique and the type check come from that
        // index's first row.
        if (indexes.empty() || indexes.back().Name != name) {
            TSourceIndex index;
            index.Name = name;
            index.Primary = name == "PRIMARY";
            index.Unique = query.Value(2) == "0";
            const std::string type(query.Value(3));
            if (type == "FULLTEXT" || type == "SPATIAL")
                index.Unsupported = "a " + type + " index has no counterpart in a collection";
            indexes.push_back(std::move(index));
        }
        TSourceIndex &index = indexes.back();
        // A NULL COLUMN_NAME is an expression part. It marks the index unsupported, replacing any
        // FULLTEXT or SPATIAL reason, and adds no column, so an index on (a, (b + 1)) keeps
        // Columns {a}.
        if (query.IsNull(1))
            index.Unsupported = "it indexes an expression, not a column";
        else
            index.Columns.emplace_back(query.Value(1));
    }
    return indexes;
}

std::vector<TForeignKey> TMysqlDBDictionary::GetForeignKeys(const std::string &schema,
                                                            const std::string &table)
{
    const std::string schemaText = schemaLiteral(schema);
    const std::string tableText = literal(table);
    TUniQuery query(m_connection);
    // Fetches both the keys the table owns and the keys of other tables that reference it. A
    // self-referencing key meets both tests but still yields one row per column.
    query.SQL = "SELECT CONSTRAINT_NAME, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, "
                "REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME FROM "
                "INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE REFERENCED_TABLE_NAME IS NOT NULL "
                "and ((TABLE_SCHEMA=" +
                schemaText + " and TABLE_NAME=" + tableText +
                ") or (REFERENCED_TABLE_SCHEMA=" + schemaText +
                " and REFERENCED_TABLE_NAME=" + tableText +
                ")) ORDER BY TABLE_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION";
    query.Open();
    std::vector<TForeignKey> keys;
    for (; !query.Eof(); query.Next()) {
        const std::string name(query.Value(0));
        const std::string owner(query.Value(1));
        const std::string owningTable(query.Value(2));
        // A key is identified by its name together with its owning schema and table, because keys
        // from different referencing tables may share a name. The ORDER BY keeps one key's columns
        // consecutive, in ORDINAL_POSITION order.
        if (keys.empty() || keys.back().Name != name || keys.back().Schema != owner ||
            keys.back().Table != owningTable) {
            TForeignKey key;
            key.Name = name;
            key.Schema = owner;
            key.Table = owningTable;
            key.ReferencedSchema = std::string(query.Value(4));
            key.ReferencedTable = std::string(query.Value(5));
            keys.push_back(std::move(key));
        }
        // Columns and ReferencedColumns grow in step, so position i of one pairs with position i
        // of the other.
        keys.back().Columns.Add(std::string(query.Value(3)));
        keys.back().ReferencedColumns.Add(std::string(query.Value(6)));
    }
    return keys;
}
