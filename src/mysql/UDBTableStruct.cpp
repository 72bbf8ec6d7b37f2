/*
 * Describes a table or query of the source connection. FillStruct takes the database types from
 * the factory's dictionary. It then runs the table's select-all statement to get each result
 * column's name, with a name=type entry for its client-layer type.
 */
#include "UDBTableStruct.h"

#include "UDBDictionary.h"
#include "UDBObjectFactory.h"
#include "ULog.h"
#include "URttiUtil.h"
#include "UUniQuery.h"

TDBTableStruct::TDBTableStruct(TDBObjectFactory *factory) : m_factory(factory)
{
    if (!factory)
        throw EInvalidOperation("TDBTableStruct: no source object factory");
    m_kind = factory->GetDBKind();
    const std::string parserName = MakeClassName(m_kind, "DateFormatParser");
    // The date parser is optional: when no class of that name is registered, it stays null.
    if (TRttiUtil::IsRegistered(parserName))
        m_dateParser = TRttiUtil::CreateObject(parserName);
}

TDBTableStruct::~TDBTableStruct() = default;

void TDBTableStruct::FillStruct(const std::string &schema, const std::string &table)
{
    TLogger &logger = TLog::GetLogger("Global");
    logger.Info("TDBTableStruct.FillStruct, DBType: " + m_kind);
    SchemaName = schema;
    TableName = table;
    DBFieldTypes = m_factory->GetDictionary().GetDBFieldTypes(schema, table);
    logger.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + schema + "." + table);
    const std::string statement =
        m_factory->GetDictionary().GetSelectAllStatement(schema, table) + " where 1=0";
    FetchFieldNamesAndTypes(statement);
    logger.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + statement);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string &statement)
{
    FieldNames.Clear();
    FieldTypes.Clear();
    TUniQuery query(&m_factory->GetConnection());
    query.QueryRecCount = false;
    query.Unidirectional = true;
    query.SQL = statement;
    // When the statement cannot be described without running it, it is opened, forward-only and
    // without a record count, so the fields still become known.
    if (!query.DescribeOnly())
        query.Open();
    for (const TUniField &field : query.Fields()) {
        FieldNames.Add(field.Name);
        FieldTypes.Add(field.Name + "=" + FieldTypeName(field.DataType));
    }
    query.Close();
}
