#pragma once

#include "UObject.h"
#include "UStringList.h"
#include "UUniQuery.h"

#include <memory>
#include <string>

class TUniConnection;

// Catalogue answers by kind, read from the server's information schema:
//   "Tables": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
//   "Columns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION,
//              DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, DEFAULT_VALUE
//   "Indexes": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, UNIQUE
//   "IndexColumns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, COLUMN_NAME,
//                   COLUMN_POSITION, SORT_ORDER
// Restrictions are name=value pairs on TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
// and INDEX_NAME. A MySQL database is both catalogue and schema: TABLE_SCHEMA wins, else
// TABLE_CATALOG, else the connection's current database. TABLE_TYPE "TABLE" means base tables.
// The answer is a query positioned on its first row.
class TUniMetaData : public TObject
{
public:
    explicit TUniMetaData(TUniConnection *connection = nullptr);

    void SetConnection(TUniConnection *connection) { m_connection = connection; }
    std::string MetaDataKind;
    TStringList Restrictions;

    // Fails with EUniError for an unknown kind or a failing statement.
    void Open();
    void Close();
    TUniQuery &Query() { return m_query; }
    // The statement Open sends, for the kind and restrictions set.
    std::string BuildStatement() const;

private:
    TUniConnection *m_connection = nullptr;
    TUniQuery m_query;
};
