/*
 * Lists a schema's tables or views by opening a metadata query of kind Tables on the dictionary's
 * connection, restricted to the connection's database, the given schema passed through
 * NormalizeName, and one table type, then collecting the TABLE_NAME of each row it returns.
 */
#include "UUniDBDictionary.h"

#include "UDBLogonOption.h"
#include "UUniConnection.h"
#include "UUniMetaData.h"
#include "UUniQuery.h"

std::string TUniDBDictionary::GetConnectionName() const
{
    // Without a connection the name is empty text.
    return m_connection ? BuildConnectionName(*m_connection) : std::string();
}

TStringList TUniDBDictionary::GetTables(const std::string &schema)
{
    return getTableList(schema, "TABLE");
}

TStringList TUniDBDictionary::GetViews(const std::string &schema)
{
    return getTableList(schema, "VIEW");
}

std::unique_ptr<TUniQuery> TUniDBDictionary::NewQuery() const
{
    return std::make_unique<TUniQuery>(m_connection);
}

TStringList TUniDBDictionary::getTableList(const std::string &schema, const std::string &tableType)
{
    TUniMetaData metaData(m_connection);
    metaData.MetaDataKind = "Tables";
    metaData.Restrictions.SetValues("TABLE_CATALOG", m_connection->Database);
    metaData.Restrictions.SetValues("TABLE_SCHEMA", NormalizeName(schema));
    metaData.Restrictions.SetValues("TABLE_TYPE", tableType);
    metaData.Open();
    TStringList tables;
    // The metadata's query is walked forward from its first row to Eof; each row adds one name, in
    // the order the metadata gives them.
    for (TUniQuery &query = metaData.Query(); !query.Eof(); query.Next())
        tables.Add(std::string(query.ValueByName("TABLE_NAME")));
    return tables;
}
