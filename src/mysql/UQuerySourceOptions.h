#pragma once

#include "UDBSourceOptions.h"
#include "USourceSubOptions.h"

// The result of a SQL query as the source. The query goes to the server as written, without a
// limit; a final semicolon is left out.
class TQuerySourceOptions : public TDBSourceOptions
{
public:
    explicit TQuerySourceOptions(TDBObjectFactory *factory = nullptr);
    ~TQuerySourceOptions() override;

    std::unique_ptr<TSourceQueryOptions> QueryOptions;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    std::string Describe() const override;

    // The query, or its first 80 characters and " ..." when it is longer than 84.
    std::string GetItemName() const override;
    // A query has no table: empty.
    std::string GetTableName() const override;
    // A query has no items to switch between: nothing happens.
    void SetItem(const std::string &name) override;
    void ConfigureReader() override;
    void ApplySelectionToStruct() override;

    const std::string &Sql() const { return QueryOptions->Sql; }
    void SetSql(const std::string &sql) { QueryOptions->Sql = sql; }
};
