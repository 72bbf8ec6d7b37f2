#pragma once

#include "UTableCreator.h"

#include <string_view>

// A MySQL identifier in backticks, a backtick inside it doubled, so that any name stays one
// name in the statement.
std::string QuoteMysqlIdentifier(std::string_view name);

// The MySQL table creator: backtick names, lower-case names of at most 64 characters,
// AUTO_INCREMENT, and tables in four-byte UTF-8 so that every character can be stored.
class TMysqlTableCreator : public TTableCreator
{
public:
    TMysqlTableCreator();

    std::unique_ptr<TDBHelper> CreateDialectHelper() const override;
    // A typed date or time stays a quoted literal; only a current-time expression the user
    // typed becomes one in the statement (a date column takes the current date then).
    std::string GetDefaultClause() const override;
    std::string GetAutoIncrementClause() const override;
    std::string GetTableOptions() const override;
    void FillDataTypes() override;
    void FillNoKeyTypes() override;
    int MaxTableNameLength() const override { return 64; }
    int MaxFieldNameLength() const override { return 64; }
    std::string NormalizeNameCase(const std::string &name) const override;
    bool SupportsAutoIncrement() const override { return true; }
    std::string QuoteName(const std::string &name) const override;
};
