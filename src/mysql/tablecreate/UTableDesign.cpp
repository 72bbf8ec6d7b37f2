/*
 * Moves a table between the designer's editable rows and the TTableInfo name=value lists the
 * creator builds from, checks a design before it is built, and proposes columns for a new table.
 * TableInfoFromDesign writes each flag as "-1" or "0", and DesignFromTableInfo reads a flag back
 * as true only when it equals "-1", so the two must keep the same flag text. DesignSqlText and
 * CreateTableFromDesign give the creator a temporary structure through TBuildScope. That structure
 * is set before Build runs and cleared before they return.
 */
#include "UTableDesign.h"

#include "UDBDictionary.h"
#include "UStringUtils.h"
#include "UTableCreator.h"

#include <algorithm>
#include <cstdio>

namespace {

// True is written as "-1", the exact text DesignFromTableInfo compares each flag with; any other
// text reads back as false.
std::string flagText(bool value)
{
    return value ? "-1" : "0";
}

// A repeated name becomes name_001, name_002, ...; a name that already ends in such a counter
// continues from it.
std::string numberedName(const std::string &name, const TStringList &usedNames, int maxLength)
{
    std::string base = name;
    int counter = 1;
    // A run of digits after the last "_" is taken as the counter: "total_005" gives base "total"
    // and starts at 6, so the first candidate is "total_006". A name ending in "_", or with
    // letters after it as in "a_b", keeps its whole text as base and starts at 1, giving
    // "a_b_001".
    const size_t underscore = name.rfind('_');
    if (underscore != std::string::npos && underscore + 1 < name.size()) {
        const std::string tail = name.substr(underscore + 1);
        if (std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            base = name.substr(0, underscore);
            counter = StrToIntDef(tail, 0) + 1;
        }
    }
    // The base is cut to leave room for "_" and three digits; "%.3d" pads the counter with zeros
    // to at least three digits, as 7 to "007". The loop returns the first candidate not in
    // usedNames.
    base = Utf8Left(base, static_cast<size_t>(std::max(maxLength - 4, 0)));
    for (;; ++counter) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%.3d", counter);
        std::string candidate = base + "_" + digits;
        if (usedNames.IndexOf(candidate) < 0)
            return candidate;
    }
}

// Keeps the structure the creator points at alive while it builds, and lets go of it after.
class TBuildScope
{
public:
    // m_info is built from the design before the body runs, so the pointer handed to the creator
    // refers to a complete member that lives exactly as long as this scope.
    TBuildScope(TTableCreator &creator, const TTableDesign &design)
        : m_creator(creator), m_info(TableInfoFromDesign(design))
    {
        m_creator.SetTableInfo(&m_info);
    }
    // Clearing the pointer on return, and during stack unwinding, leaves the creator with no
    // pointer into the destroyed m_info.
    ~TBuildScope() { m_creator.SetTableInfo(nullptr); }
    TBuildScope(const TBuildScope &) = delete;
    TBuildScope &operator=(const TBuildScope &) = delete;

private:
    TTableCreator &m_creator;
    TTableInfo m_info;
};

TDesignProblem problem(std::string message, TDesignControl control, int row = -1)
{
    return {std::move(message), control, row};
}

std::optional<TDesignProblem> validateColumns(const TTableDesign &design,
                                              const TTableCreator &creator)
{
    const std::vector<TColumnDesign> &columns = design.Columns;
    // Each row runs its checks in order (empty name, the creator's name rule, empty type, key
    // type, repeat of an earlier name) and the first failure returns. Row is 0-based for focusing
    // the grid, while the message counts from 1: "ID" in the first row and "id" in the second give
    // "Duplicate column name "id" at row 1 and row 2" with Row 1.
    for (size_t index = 0; index < columns.size(); ++index) {
        const int row = static_cast<int>(index);
        const std::string rowText = std::to_string(index + 1);
        const std::string name = Trim(columns[index].Name);
        if (name.empty())
            return problem("Please input Field Name, Row: " + rowText, TDesignControl::FieldName,
                           row);
        // The name is trimmed before the creator sees it, so blanks around it never cause a
        // rejection.
        if (const std::string message = creator.CheckFieldName(name); !message.empty())
            return problem(message + " Row: " + rowText, TDesignControl::FieldName, row);
        const std::string type = Trim(columns[index].DataType);
        if (type.empty())
            return problem("Please select Data Type, Row: " + rowText, TDesignControl::DataType,
                           row);
        if (columns[index].PrimaryKey && creator.IsNoKeyType(type))
            return problem("can not set primary key to data type " + type,
                           TDesignControl::PrimaryKey, row);
        // MySQL compares column names without letter case.
        for (size_t earlier = 0; earlier < index; ++earlier)
            if (SameText(Trim(columns[earlier].Name), name))
                return problem("Duplicate column name \"" + name + "\" at row " +
                                   std::to_string(earlier + 1) + " and row " + rowText,
                               TDesignControl::FieldName, row);
    }
    return std::nullopt;
}

std::optional<TDesignProblem> validateIndexes(const TTableDesign &design,
                                              const TTableCreator &creator)
{
    const std::vector<TIndexDesign> &indexes = design.Indexes;
    // Same pattern as the columns: empty name, the creator's rule, a blank column list, then a
    // repeat of an earlier index name regardless of letter case, reported at the later row.
    for (size_t index = 0; index < indexes.size(); ++index) {
        const int row = static_cast<int>(index);
        const std::string rowText = std::to_string(index + 1);
        const std::string name = Trim(indexes[index].Name);
        if (name.empty())
            return problem("Please input Index Name, Row: " + rowText, TDesignControl::IndexName,
                           row);
        if (const std::string message = creator.CheckIndexName(name); !message.empty())
            return problem(message + " Row: " + rowText, TDesignControl::IndexName, row);
        if (Trim(indexes[index].Columns).empty())
            return problem("Please input Columns, Row: " + rowText, TDesignControl::IndexColumns,
                           row);
        for (size_t earlier = 0; earlier < index; ++earlier)
            if (SameText(Trim(indexes[earlier].Name), name))
                return problem("Duplicate index name \"" + name + "\" at row " +
                                   std::to_string(earlier + 1) + " and row " + rowText,
                               TDesignControl::IndexName, row);
    }
    return std::nullopt;
}

} // namespace

std::optional<TDesignProblem> ValidateTableDesign(const TTableDesign &design,
                                                  const TTableCreator &creator)
{
    const std::string tableName = Trim(design.TableName);
    if (tableName.empty())
        return problem("Please input Table Name", TDesignControl::TableName);
    if (const std::string message = creator.CheckTableName(tableName); !message.empty())
        return problem(message, TDesignControl::TableName);
    if (design.Columns.empty())
        return problem("No Field, Please add", TDesignControl::ColumnsPage);
    // Indexes are looked at only when every column row passed, so a bad index shows only once the
    // columns are right.
    if (std::optional<TDesignProblem> found = validateColumns(design, creator))
        return found;
    return validateIndexes(design, creator);
}

TTableInfo TableInfoFromDesign(const TTableDesign &design)
{
    TTableInfo info;
    info.SchemaName = Trim(design.SchemaName);
    info.TableName = Trim(design.TableName);
    // Every list is keyed by the trimmed name: a column "Id" with type " int " and NotNull set
    // gives Columns "Id", ColumnTypes "Id=int" and NotNull "Id=-1". An index's kind is copied
    // without trimming.
    for (const TColumnDesign &column : design.Columns) {
        const std::string name = Trim(column.Name);
        info.Columns.Add(name);
        info.ColumnTypes.Add(name + "=" + Trim(column.DataType));
        info.NotNull.Add(name + "=" + flagText(column.NotNull));
        info.PrimaryKey.Add(name + "=" + flagText(column.PrimaryKey));
        info.AutoIncrement.Add(name + "=" + flagText(column.AutoIncrement));
        info.Defaults.SetValues(name, Trim(column.DefaultValue));
    }
    for (const TIndexDesign &index : design.Indexes) {
        const std::string name = Trim(index.Name);
        info.IndexColumns.Add(name + "=" + Trim(index.Columns));
        info.IndexKinds.Add(name + "=" + index.Kind);
    }
    return info;
}

TTableDesign DesignFromTableInfo(const TTableInfo &tableInfo, const TTableCreator &creator)
{
    TTableDesign design;
    design.SchemaName = tableInfo.SchemaName;
    design.TableName = tableInfo.TableName;
    for (const std::string &name : tableInfo.Columns) {
        TColumnDesign column;
        column.Name = name;
        // Types and flags are looked up by the column's name in each list; a missing flag reads as
        // false and a missing type falls back to DefaultFieldType. DetectedType takes the same
        // type, so "Auto Detect" later brings it back.
        column.DataType = tableInfo.ColumnTypes.Values(name);
        if (column.DataType.empty())
            column.DataType = creator.DefaultFieldType;
        column.DetectedType = column.DataType;
        column.DefaultValue = tableInfo.Defaults.Values(name);
        column.NotNull = tableInfo.NotNull.Values(name) == "-1";
        column.PrimaryKey = tableInfo.PrimaryKey.Values(name) == "-1";
        column.AutoIncrement = tableInfo.AutoIncrement.Values(name) == "-1";
        design.Columns.push_back(std::move(column));
    }
    for (int index = 0; index < tableInfo.IndexColumns.Count(); ++index) {
        TIndexDesign indexDesign;
        indexDesign.Name = tableInfo.IndexColumns.Names(index);
        indexDesign.Columns = tableInfo.IndexColumns.ValueFromIndex(index);
        // Only the kind text "UNIQUE" is carried over; any other kind leaves the row at its
        // default "NON_UNIQUE".
        if (tableInfo.IndexKinds.Values(indexDesign.Name) == "UNIQUE")
            indexDesign.Kind = "UNIQUE";
        design.Indexes.push_back(std::move(indexDesign));
    }
    return design;
}

TTableDesign ReadTableDesign(TDBDictionary &dictionary, const std::string &schema,
                             const std::string &table, const TTableCreator &creator)
{
    return DesignFromTableInfo(*dictionary.GetTableInfo(schema, table), creator);
}

TTableDesign DesignFromSuggestedColumns(const TStringList &columnTypes,
                                        const TTableCreator &creator)
{
    TTableDesign design;
    TStringList usedNames;
    for (int index = 0; index < columnTypes.Count(); ++index) {
        // Names are normalized before the repeat check, so two raw names that both normalize to
        // "total" become "total" and "total_001".
        std::string name = creator.NormalizeFieldName(columnTypes.Names(index));
        if (usedNames.IndexOf(name) >= 0)
            name = numberedName(name, usedNames, creator.MaxFieldNameLength());
        usedNames.Add(name);
        TColumnDesign column;
        column.Name = name;
        column.DataType = columnTypes.ValueFromIndex(index);
        if (column.DataType.empty())
            column.DataType = creator.DefaultFieldType;
        column.DetectedType = column.DataType;
        design.Columns.push_back(std::move(column));
    }
    return design;
}

TStringList SuggestedColumnTypes(const TStringList &columnTypes, const TStringList &columnNames,
                                 const TTableCreator &creator)
{
    // A non-empty type list is returned as given; its names are neither normalized nor made
    // unique.
    if (!columnTypes.IsEmpty())
        return columnTypes;
    TStringList usedNames;
    TStringList suggested;
    for (int index = 0; index < columnNames.Count(); ++index) {
        std::string name = columnNames[index];
        // The number is the 0-based position, so an empty first name becomes "Field_0". Names are
        // then made unique in order: "Name", "Name" gives "Name" and "Name_2".
        if (name.empty())
            name = "Field_" + std::to_string(index);
        name = MakeUniqueName(name, usedNames, creator.MaxFieldNameLength());
        usedNames.Add(name);
        suggested.Add(name + "=" + creator.DefaultFieldType);
    }
    return suggested;
}

void ApplyFieldTypeMode(TTableDesign &design, const std::string &mode)
{
    // The mode is compared with "Auto Detect" exactly, letter case included. DetectedType is never
    // changed here, so switching back restores every row.
    for (TColumnDesign &column : design.Columns)
        column.DataType = mode == AutoDetectFieldType ? column.DetectedType : mode;
}

std::string DesignSqlText(TTableCreator &creator, const TTableDesign &design)
{
    // The scope lives until the text is taken, so Build reads a structure that still exists;
    // GetSqlText then reads the lists Build filled.
    const TBuildScope scope(creator, design);
    creator.Build();
    return creator.GetSqlText();
}

bool CreateTableFromDesign(TTableCreator &creator, const TTableDesign &design)
{
    // The structure stays set through both the build and the execution, and is cleared when this
    // returns or an exception passes through.
    const TBuildScope scope(creator, design);
    return creator.BuildAndExecute();
}
