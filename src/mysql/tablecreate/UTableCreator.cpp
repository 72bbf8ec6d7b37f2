/*
 * Turns a table description into a CREATE TABLE statement and its CREATE INDEX statements, and
 * runs them through an SQL executor. A derived creator's constructor calls Initialize, which fills
 * the type lists and the character lists that name normalization and name checks share, and
 * creates the dialect helper. Build then reads the table info and sets CurrentField column by
 * column so that the dialect's clause methods can see it, leaving CreateTableSql and Statements
 * behind. Execute and GetSqlText only use what Build left, so Build must run first. Column and
 * index names are cut to the dialect's length and numbered when they repeat.
 */
#include "UTableCreator.h"

#include "UAppSettings.h"
#include "UDBHelper.h"
#include "UExceptions.h"
#include "USourceSubOptions.h"
#include "USqlExecutor.h"
#include "UStringUtils.h"
#include "UTableInfo.h"

#include <algorithm>
#include <vector>

namespace {

std::string removeAll(std::string text, const TStringList &entries)
{
    // Entries are removed in list order, each one everywhere in the text.
    for (const std::string &entry : entries)
        text = ReplaceAll(text, entry, "");
    return text;
}

// orders.order.id names the id of an order inside an orders array: the plural part and the
// prefix before a "-" repeat what the next part says, so they are dropped.
std::string applyDottedPathRule(std::string name)
{
    if (name.find('.') == std::string::npos)
        return name;
    // parts is split once from the name as given while name itself shrinks, and each change finds
    // its part by its first occurrence. Example: orders.order.id drops "orders." to give order.id,
    // which replaceSeparators later turns into order_id.
    const TStringList parts = SplitStoredList(name, '.');
    for (int index = 0; index + 1 < parts.Count(); ++index) {
        const std::string &part = parts[index];
        const std::string &next = parts[index + 1];
        if (part == next + "s") {
            const size_t at = name.find(part + ".");
            if (at != std::string::npos)
                name.erase(at, part.size() + 1);
            continue;
        }
        // Example: in line-item.itemcode the text after the dash, item, begins the next part, so
        // line-item becomes line and the name becomes line.itemcode.
        const size_t dash = part.find('-');
        if (dash != std::string::npos && next.starts_with(part.substr(dash + 1))) {
            const size_t at = name.find(part);
            if (at != std::string::npos)
                name.replace(at, part.size(), part.substr(0, dash));
        }
    }
    return name;
}

bool isFlagSet(const TStringList &flags, const std::string &name)
{
    // Flags are name=value entries; only the value -1 counts as set, so a missing name or any
    // other value gives false.
    return flags.Values(name) == "-1";
}

// An index column entry may carry a prefix length, as in title(20): the column is "title".
struct TIndexColumn
{
    std::string Name;
    std::string PrefixLength;
};

TIndexColumn parseIndexColumn(const std::string &entry)
{
    const std::string text = Trim(entry);
    // rfind takes the last parenthesis, so only a trailing (digits) is read as a prefix length;
    // open > 0 keeps the name from being empty.
    const size_t open = text.rfind('(');
    // Example: title (20) gives title and 20; f(x) and (20) stay whole as the name, with no prefix
    // length.
    if (open != std::string::npos && open > 0 && text.back() == ')') {
        const std::string digits = text.substr(open + 1, text.size() - open - 2);
        if (!digits.empty() &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {TrimRight(text.substr(0, open)), digits};
    }
    return {text, std::string()};
}

std::vector<TIndexColumn> parseIndexColumns(const std::string &columnsText)
{
    std::vector<TIndexColumn> columns;
    // Blank entries are dropped: "a, ,b" gives two columns.
    for (const std::string &entry : SplitStoredList(columnsText, ','))
        if (!Trim(entry).empty())
            columns.push_back(parseIndexColumn(entry));
    return columns;
}

} // namespace

std::string MakeUniqueName(const std::string &name, const TStringList &usedNames, int maxLength)
{
    // A free name is kept unchanged; the caller adds the result to usedNames itself.
    if (usedNames.IndexOf(name) < 0)
        return name;
    for (int number = 2;; ++number) {
        const std::string suffix = "_" + std::to_string(number);
        // The name is cut, in UTF-8 characters, to leave room for the suffix: with maxLength 8 and
        // quantity taken, the first try is quanti_2. When maxLength is no longer than the suffix,
        // room is 0 and the candidate is the suffix alone.
        const size_t room = maxLength > static_cast<int>(suffix.size())
                                ? static_cast<size_t>(maxLength) - suffix.size()
                                : 0;
        const std::string candidate = Utf8Left(name, room) + suffix;
        if (usedNames.IndexOf(candidate) < 0)
            return candidate;
    }
}

TTableCreator::TTableCreator() = default;

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize()
{
    // Called from the derived constructor's body, where the derived overrides of these virtual
    // methods are in effect; the fills come first because FillDataTypes sets the DefaultFieldType
    // read below.
    FillDataTypes();
    FillNoKeyTypes();
    m_quoteChars = {"\"", "[", "]"};
    m_removedChars = {"(", ")", "'", "#", "$"};
    m_underscoreChars = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
    m_wideChars = {"\xEF\xBC\x88", "\xEF\xBC\x89"}; // full-width "(" and ")"
    // Created after the fills and before FieldTypeModes, which asks it for the CLOB type name.
    m_dialectHelper = CreateDialectHelper();
    FieldTypeModes.Clear();
    FieldTypeModes.Add(LowerCase(DefaultFieldType));
    FieldTypeModes.Add(LowerCase(m_dialectHelper->GetClobTypeName()));
    // The configured type applies to columns without a type; the choices keep the built-in one.
    if (!TDBImportSettings::DefaultFieldType.empty())
        DefaultFieldType = TDBImportSettings::DefaultFieldType;
}

std::string TTableCreator::QuoteName(const std::string &name) const
{
    return m_dialectHelper->QuoteName(name);
}

std::string TTableCreator::GetQualifiedTableName() const
{
    // Without table info, or with a blank schema, the result is the quoted table name alone.
    const std::string schema = m_tableInfo ? Trim(m_tableInfo->SchemaName) : std::string();
    const std::string table = m_tableInfo ? Trim(m_tableInfo->TableName) : std::string();
    if (schema.empty())
        return QuoteName(table);
    return QuoteName(schema) + "." + QuoteName(table);
}

std::string TTableCreator::checkName(const std::string &name, const std::string &what,
                                     int maxLength) const
{
    // The length is counted in UTF-8 characters and reported before any character is looked for;
    // an empty result means the name passes.
    if (Utf8Length(name) > static_cast<size_t>(maxLength))
        return what + " length can not > " + std::to_string(maxLength) + ".";
    std::string found;
    // Every removed or separator entry found is listed, each followed by a blank; the quote
    // characters are not checked here.
    for (const TStringList *entries : {&m_removedChars, &m_underscoreChars})
        for (const std::string &entry : *entries)
            if (name.find(entry) != std::string::npos)
                found += entry + " ";
    if (found.empty())
        return std::string();
    return what + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string &name) const
{
    return checkName(name, "Table Name", MaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string &name) const
{
    return checkName(name, "Field Name", MaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string &name) const
{
    return checkName(name, "Index Name", MaxFieldNameLength());
}

std::string TTableCreator::removeQuotesAndBrackets(std::string name) const
{
    return removeAll(removeAll(std::move(name), m_quoteChars), m_removedChars);
}

std::string TTableCreator::replaceSeparators(std::string name) const
{
    // The longer entries first: "<br/>" holds "/", which would otherwise leave "<br_>".
    std::vector<std::string> entries(m_underscoreChars.begin(), m_underscoreChars.end());
    // stable_sort keeps the list's order among entries of equal length.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string &left, const std::string &right) {
                         return left.size() > right.size();
                     });
    for (const std::string &entry : entries)
        name = ReplaceAll(name, entry, "_");
    for (const std::string &entry : m_wideChars)
        name = ReplaceAll(name, entry, "_");
    return name;
}

std::string TTableCreator::cutName(const std::string &name, int maxLength) const
{
    return Utf8Left(name, static_cast<size_t>(maxLength));
}

std::string TTableCreator::NormalizeTableName(const std::string &name) const
{
    // Quotes and removed characters go before separators become underscores, so "(a b)" gives a_b
    // rather than _a_b_; the cut follows every replacement, so the limit applies to the final
    // text.
    std::string normalized = replaceSeparators(removeQuotesAndBrackets(Trim(name)));
    return NormalizeNameCase(cutName(normalized, MaxTableNameLength()));
}

std::string TTableCreator::NormalizeFieldName(const std::string &name) const
{
    // The dotted-path rule runs before separators are replaced, while the dots that split the path
    // are still there.
    std::string normalized =
        replaceSeparators(applyDottedPathRule(removeQuotesAndBrackets(Trim(name))));
    return NormalizeNameCase(cutName(normalized, MaxFieldNameLength()));
}

bool TTableCreator::IsNoKeyType(const std::string &type) const
{
    return NoKeyTypes.IndexOf(Trim(type)) >= 0;
}

void TTableCreator::Build()
{
    if (!m_tableInfo)
        throw EInvalidOperation("TTableCreator.Build: no table info");
    const TTableInfo &info = *m_tableInfo;
    const int maxFieldLength = MaxFieldNameLength();

    // The user's own not-null marks stay; the key columns must be not null as well.
    TStringList notNull = info.NotNull;
    // Keyed by the column names as given, like every list of the table info.
    for (int index = 0; index < info.PrimaryKey.Count(); ++index)
        if (info.PrimaryKey.ValueFromIndex(index) == "-1")
            notNull.SetValues(info.PrimaryKey.Names(index), "-1");
    // A UNIQUE index over a single column makes that column not null too; a prefix length such as
    // (20) is stripped first, so the flag lands on the column's own name.
    for (int index = 0; index < info.IndexKinds.Count(); ++index) {
        if (info.IndexKinds.ValueFromIndex(index) != "UNIQUE")
            continue;
        const std::string columns = info.IndexColumns.Values(info.IndexKinds.Names(index));
        if (!columns.empty() && columns.find(',') == std::string::npos)
            notNull.SetValues(parseIndexColumn(columns).Name, "-1");
    }

    FieldNames.Clear();
    // Each name is cut first and then numbered against the names before it, so two columns that
    // agree in their first maxFieldLength characters get distinct names, the second ending in _2.
    for (const std::string &column : info.Columns)
        FieldNames.Add(
            MakeUniqueName(cutName(column, maxFieldLength), FieldNames, maxFieldLength));

    CreateTableSql = "create table " + GetQualifiedTableName() + " (" + "\r\n";
    std::string primaryKeyList;
    bool typeDeclaresPrimaryKey = false;
    for (int index = 0; index < FieldNames.Count(); ++index) {
        // The lists are keyed by the column's name as given, before any cut or renumbering.
        const std::string &column = info.Columns[index];
        CurrentField.Name = FieldNames[index];
        CurrentField.DataType = Trim(info.ColumnTypes.Values(column));
        if (CurrentField.DataType.empty())
            CurrentField.DataType = DefaultFieldType;
        CurrentField.NotNull = isFlagSet(notNull, column);
        CurrentField.PrimaryKey = isFlagSet(info.PrimaryKey, column);
        CurrentField.AutoIncrement = isFlagSet(info.AutoIncrement, column);
        CurrentField.DefaultValue = Trim(info.Defaults.Values(column));

        // If any column's type text holds PRIMARY KEY, the table gets no separate key constraint
        // below.
        const std::string typeText = GetTypeText(CurrentField.DataType);
        if (UpperCase(typeText).find("PRIMARY KEY") != std::string::npos)
            typeDeclaresPrimaryKey = true;
        std::string columnText = QuoteName(CurrentField.Name) + " " + typeText;
        // GetDefaultClause reads CurrentField, so it must run after the fields above are set for
        // this column.
        if (!CurrentField.DefaultValue.empty())
            columnText += GetDefaultClause();
        if (CurrentField.NotNull)
            columnText += " not null ";
        if (CurrentField.AutoIncrement)
            columnText += GetAutoIncrementClause();
        // Key columns are collected in column order and written as one constraint after all
        // columns.
        if (CurrentField.PrimaryKey)
            primaryKeyList += QuoteName(CurrentField.Name) + ",";
        CreateTableSql += columnText + "," + "\r\n";
    }

    // A type text that declares the key itself leaves no room for a second one.
    if (!primaryKeyList.empty() && !typeDeclaresPrimaryKey) {
        // pop_back drops the comma after the last key column.
        primaryKeyList.pop_back();
        // Example: a table named order items-v2 gives pk_orderitems_v2, cut to the field name
        // length.
        const std::string constraintName = cutName(
            "pk_" + ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_"), maxFieldLength);
        CreateTableSql +=
            "CONSTRAINT " + QuoteName(constraintName) + " PRIMARY KEY(" + primaryKeyList + ")";
    } else {
        // With no constraint following, the comma after the last column is cut off.
        CreateTableSql = Trim(CreateTableSql);
        if (!CreateTableSql.empty() && CreateTableSql.back() == ',')
            CreateTableSql = TrimRight(CreateTableSql.substr(0, CreateTableSql.size() - 1));
    }
    // The dialect's table options follow the closing parenthesis; the MySQL creator adds its
    // character set and collation here.
    CreateTableSql += "\r\n)" + GetTableOptions();

    // Index statements are rebuilt from the same key flags, replacing those of any earlier Build.
    buildIndexStatements(info.PrimaryKey);
}

void TTableCreator::buildIndexStatements(const TStringList &primaryKey)
{
    const TTableInfo &info = *m_tableInfo;
    const int maxLength = MaxFieldNameLength();
    // Clearing both lists makes a repeated Build give the same statements instead of appending to
    // them.
    Statements.Clear();
    SkippedIndexes.clear();
    // The primary key's columns in the table's order, as the key lists them.
    std::vector<std::string> keyColumns;
    // keyColumns follows the table's column order, which an index must match to be skipped.
    for (const std::string &column : info.Columns) {
        if (isFlagSet(primaryKey, column))
            keyColumns.push_back(column);
    }
    TStringList usedNames;
    for (int index = 0; index < info.IndexColumns.Count(); ++index) {
        const std::string indexName = info.IndexColumns.Names(index);
        const std::vector<TIndexColumn> columns =
            parseIndexColumns(info.IndexColumns.ValueFromIndex(index));
        // Only an index of exactly the key's columns is the key's own; one that shares some of
        // them, in another order or beside other columns, serves other searches.
        if (!keyColumns.empty() &&
            std::equal(columns.begin(), columns.end(), keyColumns.begin(), keyColumns.end(),
                       [](const TIndexColumn &column, const std::string &keyColumn) {
                           // Names compare without letter case; a column with a prefix length
                           // never matches, since it indexes only part of the value.
                           return column.PrefixLength.empty() && SameText(column.Name, keyColumn);
                       })) {
            SkippedIndexes.push_back("index " + indexName +
                                     " is not created: the primary key indexes its columns");
            continue;
        }

        std::string name = indexName;
        const std::string &table = info.TableName;
        // When IndexNamesPerTable() is false, the table name is appended unless the index name
        // already ends with it, ignoring case: ix_date on orders becomes ix_date_orders, while
        // ix_orders stays as it is.
        if (!IndexNamesPerTable() && !(name.size() >= table.size() &&
                                       SameText(name.substr(name.size() - table.size()), table)))
            name += "_" + table;
        // Blanks go first, then the cut, then dots become underscores; the renumbering below cuts
        // again to fit its suffix.
        name = ReplaceAll(cutName(ReplaceAll(name, " ", ""), maxLength), ".", "_");
        // The next free number, so that one design always gives the same statements.
        name = MakeUniqueName(name, usedNames, maxLength);
        // Only this table's own index names are tracked, so the numbering starts over with each
        // Build.
        usedNames.Add(name);

        std::string columnList;
        for (const TIndexColumn &column : columns) {
            if (!columnList.empty())
                columnList += ",";
            columnList += QuoteName(column.Name);
            // A prefix length is written back after the quoted name, so title(20) keeps its (20).
            if (!column.PrefixLength.empty())
                columnList += "(" + column.PrefixLength + ")";
        }
        // The kind list is keyed by the index name as given, before its table suffix and
        // numbering.
        const bool unique = info.IndexKinds.Values(indexName) == "UNIQUE";
        Statements.Add(std::string("create ") + (unique ? "unique " : "") + "index " +
                       QuoteName(name) + " on " + GetQualifiedTableName() + " (" + columnList +
                       ")");
    }
}

bool TTableCreator::Execute()
{
    // Checked before BeforeExecute, so a missing executor runs neither hook.
    if (!m_sqlExecutor)
        throw EInvalidOperation("TTableCreator.Execute: no SQL executor");
    BeforeExecute();
    const bool created = m_sqlExecutor->Execute(CreateTableSql);
    // Index statements run only when the table was created, and their own results are not looked
    // at; AfterExecute runs either way.
    if (created)
        for (const std::string &statement : Statements)
            m_sqlExecutor->Execute(statement);
    AfterExecute();
    return created;
}

bool TTableCreator::BuildAndExecute()
{
    Build();
    return Execute();
}

std::string TTableCreator::GetSqlText() const
{
    std::string text = CreateTableSql + "\r\n";
    for (const std::string &statement : Statements)
        text += statement + "\r\n";
    // Skipped indexes follow as lines starting with --, so they read as SQL comments while showing
    // why an index is missing.
    for (const std::string &note : SkippedIndexes)
        text += "-- " + note + "\r\n";
    return text;
}
