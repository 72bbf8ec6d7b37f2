#pragma once

#include "UDBHelper.h"

// The MySQL dialect: backtick names, backslash escapes, "limit", str_to_date.
class TMysqlDBHelper : public TDBHelper
{
public:
    std::string QuoteName(const std::string &name) const override;
    std::string EscapeLiteral(const std::string &text) const override;
    int GetCommitCount() const override;
    // insert into <table> (<columns>) values (<values>) on duplicate key update, each column
    // but the key taking the inserted value.
    std::string BuildUpsert(const std::string &schema, const std::string &table,
                            const TStringList &columns, const TStringList &values,
                            const std::string &keyColumn) const override;
    bool NeedsStringToDateFunction() const override;
    std::string GetStringToDateFunction(const std::string &fieldType) const override;
    std::string GetTestStatement() const override;
    std::string LimitStatement(const std::string &sql, int count) const override;
    std::string GetClobTypeName() const override;
    // True when "select" occurs at most once in the statement, letter case ignored.
    bool IsSingleSelect(TUniConnection *connection, const std::string &sql) const override;
    // When the varchar widths add up to more than 20000, each varchar wider than 250 becomes
    // text, so that a created row stays under MySQL's row size limit.
    void AdjustColumnTypes(TStringList &columnTypes) const override;
};
