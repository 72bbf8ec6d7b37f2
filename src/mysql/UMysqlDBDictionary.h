#pragma once

#include "UUniDBDictionary.h"

// The MySQL dictionary, answered from the information schema. Schema and table names are
// escaped into the statements, so a name with a quote works and cannot change the statement;
// an empty schema stands for the connection's database.
class TMysqlDBDictionary : public TUniDBDictionary
{
public:
    TStringList GetSchemas() override;
    // The connection's database.
    std::string GetDefaultSchema() override;
    // Base tables only; views come from GetViews.
    TStringList GetTables(const std::string &schema) override;
    // column=lower-cased COLUMN_TYPE, e.g. decimal(10,2) or int(11) unsigned.
    TStringList GetDBFieldTypes(const std::string &schema, const std::string &table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string &schema,
                                             const std::string &table) override;
    // Key columns of integer, DECIMAL, date and time, character and binary string types, whole
    // (no prefix index); FLOAT, DOUBLE, BIT, ENUM, SET and the rest are left out, since a
    // value read back as text need not compare equal to the stored one, or sorts otherwise.
    TStringList GetReadingKey(const std::string &schema, const std::string &table) override;
    TStringList GetIncrementalColumns(const std::string &schema,
                                      const std::string &table) override;
    // TABLE_ROWS of the information schema: exact for MyISAM, a statistics estimate for
    // InnoDB.
    std::map<std::string, int64_t> GetTableRowEstimates(const std::string &schema) override;
    // From the information schema's STATISTICS: the primary key first, then the other
    // indexes by name, each with its columns in their order.
    std::vector<TSourceIndex> GetIndexes(const std::string &schema,
                                         const std::string &table) override;
    // From the information schema's KEY_COLUMN_USAGE.
    std::vector<TForeignKey> GetForeignKeys(const std::string &schema,
                                            const std::string &table) override;

private:
    std::string literal(const std::string &text) const;
    std::string schemaLiteral(const std::string &schema) const;
};
