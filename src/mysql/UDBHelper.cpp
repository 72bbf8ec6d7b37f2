/*
 * Holds the portable dialect defaults: names left unquoted, single quotes doubled, ":name"
 * parameter markers, a commit count of 1000, and statements left without a limit clause.
 * QualifiedName and ColumnList build on QuoteName, so a kind that overrides QuoteName changes
 * both.
 */
#include "UDBHelper.h"

#include "UExceptions.h"
#include "UStringUtils.h"

std::string TDBHelper::QuoteName(const std::string &name) const
{
    return name;
}

std::string TDBHelper::EscapeLiteral(const std::string &text) const
{
    // For example, "it's" becomes "it''s".
    return ReplaceAll(text, "'", "''");
}

bool TDBHelper::UseTransactions() const
{
    return true;
}

int TDBHelper::GetCommitCount() const
{
    return 1000;
}

std::string TDBHelper::GetParamMarker(const std::string &name) const
{
    return ":" + name;
}

std::string TDBHelper::GetTextParamMarker(const std::string &name) const
{
    return ":" + name;
}

std::string TDBHelper::GetDateLiteralFormat() const
{
    return std::string();
}

// Throws only when the helper reports that it needs a string-to-date function but has not
// overridden this method. Otherwise it returns empty, meaning no function.
std::string TDBHelper::GetStringToDateFunction(const std::string &) const
{
    if (NeedsStringToDateFunction())
        throw Exception("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return std::string();
}

std::string TDBHelper::GetTestStatement() const
{
    return std::string();
}

std::string TDBHelper::LimitStatement(const std::string &sql, int) const
{
    return sql;
}

std::string TDBHelper::QuoteTableName(const std::string &name) const
{
    return QuoteName(name);
}

std::string TDBHelper::QuoteColumnName(const std::string &name) const
{
    return QuoteName(name);
}

std::string TDBHelper::GetBlobTypeName() const
{
    return "BLOB";
}

std::string TDBHelper::GetClobTypeName() const
{
    return "CLOB";
}

bool TDBHelper::IsSingleSelect(TUniConnection *, const std::string &) const
{
    return true;
}

void TDBHelper::AdjustColumnTypes(TStringList &) const {}

// Both parts are trimmed before quoting. A schema that is blank after trimming gives the quoted
// table alone, so (" ", " t ") gives "t" with the default QuoteName.
std::string TDBHelper::QualifiedName(const std::string &schema, const std::string &table) const
{
    const std::string quotedTable = QuoteName(Trim(table));
    const std::string trimmedSchema = Trim(schema);
    if (trimmedSchema.empty())
        return quotedTable;
    return QuoteName(trimmedSchema) + "." + quotedTable;
}

// An empty list gives an empty text.
std::string TDBHelper::ColumnList(const TStringList &names) const
{
    std::string list;
    for (const std::string &name : names) {
        if (!list.empty())
            list += ",";
        list += QuoteName(name);
    }
    return list;
}
