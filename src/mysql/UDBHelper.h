#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <string>
#include <string_view>

class TUniConnection;

// The answers that depend on the SQL dialect of a database kind. This class holds the portable
// defaults; each kind's helper is created by name ("U<kind>DBHelper.T<kind>DBHelper").
class TDBHelper : public TObject
{
public:
    virtual std::string QuoteName(const std::string &name) const;
    // The inside of a single-quoted literal; the caller adds the quotes.
    virtual std::string EscapeLiteral(const std::string &text) const;
    virtual bool UseTransactions() const;
    virtual int GetCommitCount() const;
    virtual std::string BuildUpsert(const std::string &schema, const std::string &table,
                                    const TStringList &columns, const TStringList &values,
                                    const std::string &keyColumn) const = 0;
    virtual std::string GetParamMarker(const std::string &name) const;
    virtual std::string GetTextParamMarker(const std::string &name) const;
    virtual std::string GetDateLiteralFormat() const;
    virtual bool NeedsStringToDateFunction() const = 0;
    // Fails with "Class: <class> Should implement GetStringToDateFunction" for a helper that
    // needs a string-to-date function but names none.
    virtual std::string GetStringToDateFunction(const std::string &fieldType) const;
    virtual std::string GetTestStatement() const;
    virtual std::string LimitStatement(const std::string &sql, int count) const;
    virtual std::string QuoteTableName(const std::string &name) const;
    virtual std::string QuoteColumnName(const std::string &name) const;
    virtual std::string GetBlobTypeName() const;
    virtual std::string GetClobTypeName() const;
    virtual bool IsSingleSelect(TUniConnection *connection, const std::string &sql) const;
    // name=type pairs of a table about to be created.
    virtual void AdjustColumnTypes(TStringList &columnTypes) const;

    // schema.table, each part trimmed and quoted; the table alone when the schema is blank.
    std::string QualifiedName(const std::string &schema, const std::string &table) const;
    // The names quoted and joined by "," without blanks.
    std::string ColumnList(const TStringList &names) const;
};
