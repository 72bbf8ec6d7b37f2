/*
 * Supplies MySQL's part of table creation: the base creator's virtual steps ask it for quoting,
 * lower-case names, AUTO_INCREMENT, the table options and the DEFAULT clause of the column being
 * built. The DEFAULT clause reads the base creator's CurrentField, so it gives the right result
 * only while Build fills that field for each column in turn. Type names are compared by their base
 * word and expressions by a key without blanks or letter case, so a user's own spelling of a
 * current-time function is still recognised.
 */
#include "UMysqlTableCreator.h"

#include "UMysqlDBHelper.h"
#include "UStringUtils.h"

#include <algorithm>

namespace {

// The type's name without length, attributes or letter case: "DATETIME(3)" gives "datetime".
std::string baseType(const std::string &type)
{
    // Lower case first, then the cut at the first blank or parenthesis, so "INT UNSIGNED" and
    // "INT(11)" both give "int".
    std::string base = LowerCase(Trim(type));
    const size_t end = base.find_first_of("( ");
    return end == std::string::npos ? base : base.substr(0, end);
}

bool allDigits(std::string_view text)
{
    // An empty text counts as all digits, so callers that need at least one digit check for
    // emptiness themselves.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text without blanks, in upper case, and without one pair of enclosing parentheses.
std::string expressionKey(const std::string &text)
{
    std::string key;
    for (const char c : UpperCase(text))
        if (c != ' ' && c != '\t')
            key += c;
    // size() > 2 leaves "()" as it is; "( now( ) )" becomes "(NOW())" once the blanks go, then
    // "NOW()".
    if (key.size() > 2 && key.front() == '(' && key.back() == ')')
        key = key.substr(1, key.size() - 2);
    return key;
}

// NAME, NAME() or NAME(precision); with parenthesesRequired only the last two.
bool isCall(const std::string &key, std::string_view name, bool parenthesesRequired)
{
    // The key is already upper case, so the names match in upper case: "NOW(3)" and "NOW()" match,
    // bare "NOW" only without parenthesesRequired, and "NOW(x)" never, since only digits may stand
    // inside.
    if (!key.starts_with(name))
        return false;
    const std::string_view rest = std::string_view(key).substr(name.size());
    if (rest.empty())
        return !parenthesesRequired;
    // "()" passes, because an empty run of digits counts as all digits.
    return rest.size() >= 2 && rest.front() == '(' && rest.back() == ')' &&
           allDigits(rest.substr(1, rest.size() - 2));
}

bool isCurrentTimeExpression(const std::string &value)
{
    const std::string key = expressionKey(value);
    // NOW counts only with parentheses; the other three names count bare as well.
    return isCall(key, "CURRENT_TIMESTAMP", false) || isCall(key, "LOCALTIMESTAMP", false) ||
           isCall(key, "LOCALTIME", false) || isCall(key, "NOW", true);
}

bool isCurrentDateExpression(const std::string &value)
{
    const std::string key = expressionKey(value);
    return key == "CURRENT_DATE" || key == "CURRENT_DATE()" || key == "CURDATE()";
}

// The forms MySQL reads as a bit or boolean value without quotes: TRUE, FALSE, a number,
// b'0101' and 0x1F.
bool isBitOrBooleanLiteral(const std::string &value)
{
    // Lower-cased so that TRUE, True and 0X1F match like their lower-case forms.
    const std::string lower = LowerCase(value);
    if (lower == "true" || lower == "false" || (!lower.empty() && allDigits(lower)))
        return true;
    // size() > 3 asks for at least one digit between the quotes, so b'' is no literal.
    if (lower.size() > 3 && lower.starts_with("b'") && lower.back() == '\'')
        return std::all_of(lower.begin() + 2, lower.end() - 1,
                           [](char c) { return c == '0' || c == '1'; });
    // "0x" alone has no digits and fails size() > 2.
    if (lower.size() > 2 && lower.starts_with("0x"))
        return std::all_of(lower.begin() + 2, lower.end(),
                           [](char c) { return HexDigitValue(c) >= 0; });
    return false;
}

} // namespace

std::string QuoteMysqlIdentifier(std::string_view name)
{
    return "`" + ReplaceAll(name, "`", "``") + "`";
}

TMysqlTableCreator::TMysqlTableCreator()
{
    Initialize();
}

std::unique_ptr<TDBHelper> TMysqlTableCreator::CreateDialectHelper() const
{
    return std::make_unique<TMysqlDBHelper>();
}

std::string TMysqlTableCreator::GetDefaultClause() const
{
    const std::string &value = CurrentField.DefaultValue;
    const std::string type = baseType(CurrentField.DataType);
    // The expression enters the statement as the user typed it, so DEFAULT now(3) keeps its
    // precision.
    if ((type == "timestamp" || type == "datetime") && isCurrentTimeExpression(value))
        return " DEFAULT " + value + " ";
    // NOW() is no valid default of a date column on MySQL; the current date is.
    if (type == "date" && (isCurrentTimeExpression(value) || isCurrentDateExpression(value)))
        return " DEFAULT (CURRENT_DATE) ";
    // Example: a bit column with default b'1' gets DEFAULT b'1' unquoted; with default yes it
    // falls through to DEFAULT 'yes'.
    if ((type == "boolean" || type == "bool" || type == "bit") && isBitOrBooleanLiteral(value))
        return " DEFAULT " + value + " ";
    // Everything else becomes an escaped string literal, current-time expressions on other types
    // included: a varchar column with default now() gets DEFAULT 'now()'.
    return " DEFAULT '" + DialectHelper().EscapeLiteral(value) + "' ";
}

std::string TMysqlTableCreator::GetAutoIncrementClause() const
{
    return " AUTO_INCREMENT";
}

std::string TMysqlTableCreator::GetTableOptions() const
{
    return " default charset utf8mb4 COLLATE utf8mb4_general_ci";
}

void TMysqlTableCreator::FillDataTypes()
{
    // Initialize runs this before it reads DefaultFieldType, so the varchar(255) set here is what
    // FieldTypeModes lists even when the settings configure another default.
    DataTypes = {"bigint",       "binary(50)", "bit",       "blob",       "bool",
                 "boolean",      "char(255)",  "date",      "datetime",   "decimal(18, 2)",
                 "double",       "enum",       "float",     "int",        "longblob",
                 "longtext",     "mediumblob", "mediumint", "mediumtext", "numeric(18, 2)",
                 "real",         "set",        "smallint",  "text",       "time",
                 "timestamp",    "tinyblob",   "tinyint",   "tinytext",   "varbinary(50)",
                 "varchar(255)", "year"};
    DefaultFieldType = "varchar(255)";
}

void TMysqlTableCreator::FillNoKeyTypes()
{
    NoKeyTypes = {"binary", "blob",     "tinyblob",   "mediumblob", "longblob",
                  "text",   "tinytext", "mediumtext", "longtext",   "varbinary"};
}

std::string TMysqlTableCreator::NormalizeNameCase(const std::string &name) const
{
    return LowerCase(name);
}

std::string TMysqlTableCreator::QuoteName(const std::string &name) const
{
    // Backticks here, not the dialect helper's QuoteName that the base class would use.
    return QuoteMysqlIdentifier(name);
}
