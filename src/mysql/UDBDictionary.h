#pragma once

#include "UObject.h"
#include "USourceOptions.h"
#include "UStringList.h"
#include "UTableInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TDBHelper;
class TUniConnection;

// A declared foreign key: Columns of Schema.Table refer to ReferencedColumns of
// ReferencedSchema.ReferencedTable, pair by pair in key order.
struct TForeignKey
{
    std::string Name;
    std::string Schema;
    std::string Table;
    TStringList Columns;
    std::string ReferencedSchema;
    std::string ReferencedTable;
    TStringList ReferencedColumns;
};

// Catalogue questions about the source database: schemas, tables, views, column types and the
// full structure of a table. This class answers what the client layer's metadata can; each
// kind's dictionary answers the rest in its own way.
class TDBDictionary : public TObject
{
public:
    TDBDictionary();
    ~TDBDictionary() override;

    virtual void ReadIndexes(const std::string &schema, const std::string &table,
                             TTableInfo &tableInfo);
    virtual void ReadExtra(const std::string &schema, const std::string &table,
                           TTableInfo &tableInfo);
    virtual std::string NormalizeName(const std::string &name) const;
    virtual std::string GetConnectionName() const = 0;
    virtual TStringList GetSchemas() = 0;
    virtual std::string GetDefaultSchema() = 0;
    virtual TStringList GetTables(const std::string &schema) = 0;
    virtual TStringList GetViews(const std::string &schema) = 0;
    // column=type text
    virtual TStringList GetDBFieldTypes(const std::string &schema, const std::string &table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string &schema,
                                                     const std::string &table);
    virtual TStringList GetSingleColumnUniqueKeys(const std::string &schema,
                                                  const std::string &table);
    // The columns, in key order, by which the table's rows can be read in a stable order
    // range by range: its primary key, else its first unique key of non-null columns whose
    // types compare exactly on the server. Empty when it has none (or the kind cannot say).
    virtual TStringList GetReadingKey(const std::string &schema, const std::string &table);
    // The columns fit to read a table incrementally by (their values only grow): date-time
    // columns, and integer columns of a key; in table order. Empty when the kind cannot say.
    virtual TStringList GetIncrementalColumns(const std::string &schema, const std::string &table);
    // The table's unique and secondary indexes as the client layer's metadata lists them;
    // kinds that can tell the primary key and the columns' order in each index say so.
    virtual std::vector<TSourceIndex> GetIndexes(const std::string &schema,
                                                 const std::string &table);
    // The foreign keys declared on the table and those that refer to it, by table and name.
    // Empty where the kind cannot say.
    virtual std::vector<TForeignKey> GetForeignKeys(const std::string &schema,
                                                    const std::string &table);
    virtual std::string GetDropTableStatement(const std::string &schema,
                                              const std::string &table) const;
    // The number of rows of each base table of the schema as the server's statistics estimate
    // it, without counting (so it may be off). Empty where the kind keeps no such estimate.
    virtual std::map<std::string, int64_t> GetTableRowEstimates(const std::string &schema);

    // Binds the dictionary and creates the dialect helper of the connection's provider.
    void SetConnection(TUniConnection *connection);
    TUniConnection *Connection() const { return m_connection; }
    const TDBHelper &Helper() const;
    std::string GetProviderName() const;
    // False for file databases (Access, SQLite, DBF).
    bool IsServerDatabase() const;
    std::string GetSelectAllStatement(const std::string &schema, const std::string &table) const;

protected:
    TUniConnection *m_connection = nullptr;
    std::unique_ptr<TDBHelper> m_helper;
};
