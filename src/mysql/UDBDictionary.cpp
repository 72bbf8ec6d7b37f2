/*
 * Answers catalogue questions in a portable way by opening the client layer's metadata ("Columns",
 * "Indexes", "IndexColumns"), restricted to a schema and table that each pass through
 * NormalizeName first. SetConnection must come before any method that builds a statement, because
 * those quote names through Helper; the metadata readers use m_connection directly. GetTableInfo
 * fills in columns, types, nullability and defaults, then calls ReadIndexes and ReadExtra, so an
 * override adds to the same record. GetSingleColumnUniqueKeys and GetIndexes read the indexes back
 * out of a scratch TTableInfo that ReadIndexes fills. Questions that depend on the kind answer
 * empty here.
 */
#include "UDBDictionary.h"

#include "UDBHelper.h"
#include "ULog.h"
#include "URttiUtil.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniMetaData.h"

#include <algorithm>

namespace {

// A text that TryStrToBool cannot read counts as false. So an empty or unknown UNIQUE value means
// non-unique, and an empty or unknown NULLABLE value means not nullable.
bool readsAsTrue(std::string_view text)
{
    return TryStrToBool(text).value_or(false);
}

// A length wins over precision. DATA_TYPE "varchar" with DATA_LENGTH "40" gives "varchar(40)".
// With no length, "numeric" with precision "10" and scale "2" gives "numeric(10,2)", and with an
// empty scale "numeric(10)". With neither, the type comes back bare.
std::string typeText(const TUniQuery &query)
{
    std::string type = std::string(query.ValueByName("DATA_TYPE"));
    const std::string precision(query.ValueByName("DATA_PRECISION"));
    const std::string scale(query.ValueByName("DATA_SCALE"));
    const std::string length(query.ValueByName("DATA_LENGTH"));
    if (!length.empty())
        return type + "(" + length + ")";
    if (!precision.empty())
        return type + "(" + precision + (scale.empty() ? "" : "," + scale) + ")";
    return type;
}

} // namespace

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

// Every call drops the old helper. The new helper's class name is made from the provider name by
// MakeClassName. A null connection leaves no helper, so Helper and the statement builders then
// throw.
void TDBDictionary::SetConnection(TUniConnection *connection)
{
    m_connection = connection;
    m_helper.reset();
    if (connection)
        m_helper = TRttiUtil::CreateObjectAs<TDBHelper>(
            MakeClassName(connection->ProviderName(), "DBHelper"), "TDBHelper");
}

// Throws EInvalidOperation instead of dereferencing when no connection has been set.
const TDBHelper &TDBDictionary::Helper() const
{
    if (!m_helper)
        throw EInvalidOperation("The dictionary has no connection");
    return *m_helper;
}

std::string TDBDictionary::GetProviderName() const
{
    return m_connection ? m_connection->ProviderName() : std::string();
}

// Compares the lower-cased provider name against the three file kinds. With no connection the name
// is empty, which counts as a server database.
bool TDBDictionary::IsServerDatabase() const
{
    const std::string provider = LowerCase(GetProviderName());
    return provider != "access" && provider != "sqlite" && provider != "dbf";
}

std::string TDBDictionary::GetSelectAllStatement(const std::string &schema,
                                                 const std::string &table) const
{
    return "select * from " + Helper().QualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableStatement(const std::string &schema,
                                                 const std::string &table) const
{
    return "drop table " + Helper().QualifiedName(schema, table);
}

std::map<std::string, int64_t> TDBDictionary::GetTableRowEstimates(const std::string &)
{
    return {};
}

// Returns the name unchanged. Every TABLE_SCHEMA and TABLE_NAME restriction in this class passes
// through it, so an override changes what all these lookups match.
std::string TDBDictionary::NormalizeName(const std::string &name) const
{
    return name;
}

void TDBDictionary::ReadExtra(const std::string &, const std::string &, TTableInfo &) {}

// Runs two passes over one metadata object. The first records each index name with "UNIQUE" or
// "NON_UNIQUE" in IndexKinds. The second hands each index and column pair to AddIndexColumn.
void TDBDictionary::ReadIndexes(const std::string &schema, const std::string &table,
                                TTableInfo &tableInfo)
{
    TUniMetaData metaData(m_connection);
    metaData.MetaDataKind = "Indexes";
    metaData.Restrictions.SetValues("TABLE_SCHEMA", NormalizeName(schema));
    metaData.Restrictions.SetValues("TABLE_NAME", NormalizeName(table));
    metaData.Open();
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        tableInfo.IndexKinds.SetValues(std::string(query.ValueByName("INDEX_NAME")),
                                       readsAsTrue(query.ValueByName("UNIQUE")) ? "UNIQUE"
                                                                                : "NON_UNIQUE");
    // The restrictions set above still apply; only the kind of metadata changes before the second
    // Open.
    metaData.MetaDataKind = "IndexColumns";
    metaData.Open();
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        tableInfo.AddIndexColumn(std::string(query.ValueByName("INDEX_NAME")),
                                 std::string(query.ValueByName("COLUMN_NAME")));
}

// Gives one "column=type" entry per metadata row, in the order the metadata lists them.
TStringList TDBDictionary::GetDBFieldTypes(const std::string &schema, const std::string &table)
{
    TLog::GetLogger("Global").Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TUniMetaData metaData(m_connection);
    metaData.MetaDataKind = "Columns";
    metaData.Restrictions.SetValues("TABLE_SCHEMA", NormalizeName(schema));
    metaData.Restrictions.SetValues("TABLE_NAME", NormalizeName(table));
    metaData.Open();
    TStringList types;
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        types.Add(std::string(query.ValueByName("COLUMN_NAME")) + "=" + typeText(query));
    return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string &schema,
                                                        const std::string &table)
{
    TLog::GetLogger("Global").Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
    auto tableInfo = std::make_unique<TTableInfo>();
    tableInfo->SchemaName = schema;
    tableInfo->TableName = table;
    TUniMetaData metaData(m_connection);
    metaData.MetaDataKind = "Columns";
    metaData.Restrictions.SetValues("TABLE_SCHEMA", NormalizeName(schema));
    metaData.Restrictions.SetValues("TABLE_NAME", NormalizeName(table));
    metaData.Open();
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next()) {
        const std::string column(query.ValueByName("COLUMN_NAME"));
        tableInfo->Columns.Add(column);
        tableInfo->ColumnTypes.Add(column + "=" + typeText(query));
        // A nullable column gets "0"; a column that is not nullable, or whose NULLABLE text cannot
        // be read, gets "-1".
        tableInfo->NotNull.Add(column + "=" +
                               (readsAsTrue(query.ValueByName("NULLABLE")) ? "0" : "-1"));
        tableInfo->Defaults.SetValues(column, query.ValueByName("DEFAULT_VALUE"));
    }
    // Indexes come from separate metadata queries with the caller's names. ReadExtra runs last, so
    // an override sees the columns and indexes already filled in.
    ReadIndexes(schema, table, *tableInfo);
    ReadExtra(schema, table, *tableInfo);
    return tableInfo;
}

TStringList TDBDictionary::GetReadingKey(const std::string &, const std::string &)
{
    return TStringList();
}

TStringList TDBDictionary::GetIncrementalColumns(const std::string &, const std::string &)
{
    return TStringList();
}

// Keeps only UNIQUE indexes whose comma-joined column list is non-empty and has no comma, so
// exactly one column. An index over "a,b" is skipped; one over "id" gives "id".
TStringList TDBDictionary::GetSingleColumnUniqueKeys(const std::string &schema,
                                                     const std::string &table)
{
    TTableInfo tableInfo;
    ReadIndexes(schema, table, tableInfo);
    TStringList keys;
    for (int index = 0; index < tableInfo.IndexKinds.Count(); ++index) {
        if (tableInfo.IndexKinds.ValueFromIndex(index) != "UNIQUE")
            continue;
        const std::string columns =
            tableInfo.IndexColumns.Values(tableInfo.IndexKinds.Names(index));
        if (!columns.empty() && columns.find(',') == std::string::npos)
            keys.Add(columns);
    }
    return keys;
}

std::vector<TForeignKey> TDBDictionary::GetForeignKeys(const std::string &schema,
                                                       const std::string &table)
{
    (void)schema;
    (void)table;
    return {};
}

// Each index's joined column text is split at commas, so "a,b" gives "a" then "b". The loop runs
// while start is at most the size. Because of that, an empty column text still adds one empty
// name, and a trailing comma adds an empty last one.
std::vector<TSourceIndex> TDBDictionary::GetIndexes(const std::string &schema,
                                                    const std::string &table)
{
    TTableInfo tableInfo;
    ReadIndexes(schema, table, tableInfo);
    std::vector<TSourceIndex> indexes;
    for (int index = 0; index < tableInfo.IndexKinds.Count(); ++index) {
        TSourceIndex sourceIndex;
        sourceIndex.Name = tableInfo.IndexKinds.Names(index);
        sourceIndex.Unique = tableInfo.IndexKinds.ValueFromIndex(index) == "UNIQUE";
        // Joined by TTableInfo::AddIndexColumn with plain commas.
        const std::string columns = tableInfo.IndexColumns.Values(sourceIndex.Name);
        for (size_t start = 0; start <= columns.size();) {
            const size_t end = std::min(columns.find(',', start), columns.size());
            sourceIndex.Columns.push_back(columns.substr(start, end - start));
            start = end + 1;
        }
        indexes.push_back(std::move(sourceIndex));
    }
    return indexes;
}
