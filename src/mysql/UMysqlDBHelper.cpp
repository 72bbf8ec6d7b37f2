/*
 * Implements the MySQL dialect on top of the generic helper: identifiers are quoted with backticks
 * and literals escaped with backslashes, so that generated statements hold any text. Upserts use
 * "on duplicate key update", row limits use "limit" and date text is read with str_to_date. Before
 * a table is created, its column types can be adjusted so that many wide varchar columns fit into
 * a row.
 */
#include "UMysqlDBHelper.h"

#include "UStringUtils.h"

#include <optional>

std::string TMysqlDBHelper::QuoteName(const std::string &name) const
{
    // A backtick inside a name is doubled, so that the name stays one identifier whatever it
    // holds.
    return "`" + ReplaceAll(name, "`", "``") + "`";
}

// Backslashes are doubled before quotes are escaped; in the other order, the backslash added
// before each quote would be doubled again, leaving the quote bare. Example: it's becomes it\'s,
// and a\b becomes a\\b.
std::string TMysqlDBHelper::EscapeLiteral(const std::string &text) const
{
    return ReplaceAll(ReplaceAll(text, "\\", "\\\\"), "'", "\\'");
}

int TMysqlDBHelper::GetCommitCount() const
{
    return 50;
}

std::string TMysqlDBHelper::BuildUpsert(const std::string &schema, const std::string &table,
                                        const TStringList &columns, const TStringList &values,
                                        const std::string &keyColumn) const
{
    // The values are joined as given, so each must already be an SQL expression or a quoted
    // literal.
    std::string valueList;
    for (const std::string &value : values) {
        if (!valueList.empty())
            valueList += ",";
        valueList += value;
    }
    std::string updates;
    for (const std::string &column : columns) {
        // The key column is matched ignoring case and is never reassigned on a duplicate.
        if (SameText(column, keyColumn))
            continue;
        if (!updates.empty())
            updates += ",";
        updates += QuoteName(column) + "=values(" + QuoteName(column) + ")";
    }
    // When the key is the only column, the update clause still needs an assignment; key=key keeps
    // the statement valid and leaves a duplicate row as it was.
    if (updates.empty())
        updates = QuoteName(keyColumn) + "=" + QuoteName(keyColumn);
    return "insert into " + QualifiedName(schema, table) + " (" + ColumnList(columns) +
           ") values (" + valueList + ") on duplicate key update " + updates;
}

bool TMysqlDBHelper::NeedsStringToDateFunction() const
{
    return true;
}

std::string TMysqlDBHelper::GetStringToDateFunction(const std::string &) const
{
    return "str_to_date";
}

std::string TMysqlDBHelper::GetTestStatement() const
{
    return "select now()";
}

std::string TMysqlDBHelper::LimitStatement(const std::string &sql, int count) const
{
    return sql + " limit " + std::to_string(count);
}

std::string TMysqlDBHelper::GetClobTypeName() const
{
    return "TEXT";
}

bool TMysqlDBHelper::IsSingleSelect(TUniConnection *, const std::string &sql) const
{
    const std::string lower = LowerCase(sql);
    constexpr std::string_view word = "select";
    // The search resumes after the end of each match. Example: "select a from (select b from t)"
    // counts 2, so the answer is false.
    int count = 0;
    for (size_t found = lower.find(word); found != std::string::npos;
         found = lower.find(word, found + word.size()))
        ++count;
    return count <= 1;
}

namespace {

// The width n of a type text holding "varchar(n)"; nullopt for other types.
std::optional<int> varcharWidth(const std::string &type)
{
    const std::string lower = LowerCase(type);
    if (lower.find("varchar") == std::string::npos)
        return std::nullopt;
    const size_t open = lower.find("varchar(");
    // A type that holds "varchar" but no "varchar(" counts as a varchar of width 0, so it adds
    // nothing to the total and is never turned into text.
    if (open == std::string::npos)
        return 0;
    // The 8 skips the "varchar(" itself. Example: "varchar(300)" yields the text "300" and the
    // width 300. A width that is not a number reads as 0.
    const size_t start = open + 8;
    const size_t close = lower.find(')', start);
    if (close == std::string::npos)
        return 0;
    return StrToIntDef(lower.substr(start, close - start), 0);
}

} // namespace

void TMysqlDBHelper::AdjustColumnTypes(TStringList &columnTypes) const
{
    // The sum is kept in a long long so that many large widths cannot overflow an int.
    long long total = 0;
    for (int index = 0; index < columnTypes.Count(); ++index)
        if (const std::optional<int> width = varcharWidth(columnTypes.ValueFromIndex(index)))
            total += *width;
    // Example: 100 columns of varchar(255) add up to 25500, which is over 20000, so all of them
    // become text; a varchar(250) would stay as it is.
    if (total <= 20000)
        return;
    for (int index = 0; index < columnTypes.Count(); ++index) {
        const std::optional<int> width = varcharWidth(columnTypes.ValueFromIndex(index));
        if (width && *width > 250)
            columnTypes[index] = columnTypes.Names(index) + "=text";
    }
}
