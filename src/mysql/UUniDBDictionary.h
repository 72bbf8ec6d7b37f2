#pragma once

#include "UDBDictionary.h"

class TUniQuery;

// The dictionary over our database layer: table and view lists from its metadata.
class TUniDBDictionary : public TDBDictionary
{
public:
    std::string GetConnectionName() const override;
    TStringList GetTables(const std::string &schema) override;
    TStringList GetViews(const std::string &schema) override;
    std::unique_ptr<TUniQuery> NewQuery() const;

protected:
    TStringList getTableList(const std::string &schema, const std::string &tableType);
};
