#pragma once

#include "UStringList.h"
#include "UTableInfo.h"

#include <optional>
#include <string>
#include <vector>

class TDBDictionary;
class TTableCreator;

// The entry of the designer's "Field Type " list that returns every column to its own type.
inline constexpr const char *AutoDetectFieldType = "Auto Detect";

// One row of the designer's columns grid. The length or size is part of the type text, as in
// varchar(255) or decimal(18, 2).
struct TColumnDesign
{
    std::string Name;
    std::string DataType;
    std::string DefaultValue;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    // The type the row was loaded with; "Auto Detect" brings it back.
    std::string DetectedType;
};

// One row of the designer's indexes grid.
struct TIndexDesign
{
    std::string Name;
    // Column names separated by ","; a column may carry a prefix length, as in title(20).
    std::string Columns;
    // "UNIQUE" or "NON_UNIQUE".
    std::string Kind = "NON_UNIQUE";
};

// What the table designer shows and edits.
struct TTableDesign
{
    std::string SchemaName;
    std::string TableName;
    std::vector<TColumnDesign> Columns;
    std::vector<TIndexDesign> Indexes;
};

// The control a validation message belongs to, so that the designer can focus it.
enum class TDesignControl
{
    TableName,
    ColumnsPage,
    FieldName,
    DataType,
    PrimaryKey,
    IndexName,
    IndexColumns,
};

struct TDesignProblem
{
    std::string Message;
    TDesignControl Control = TDesignControl::TableName;
    // The grid row (0-based) for the column and index controls; -1 otherwise.
    int Row = -1;
};

// The first reason the design cannot be created, checked in the designer's order (table name,
// columns row by row, indexes row by row); nothing when it can. Names are checked as typed,
// blanks around them aside.
std::optional<TDesignProblem> ValidateTableDesign(const TTableDesign &design,
                                                  const TTableCreator &creator);

// The table structure the creator builds from: names, types and defaults trimmed.
TTableInfo TableInfoFromDesign(const TTableDesign &design);

// The structure of an existing table, for "View Table Struct": the names as the table has
// them, types (DefaultFieldType for a column without one), defaults, flags and indexes.
TTableDesign DesignFromTableInfo(const TTableInfo &tableInfo, const TTableCreator &creator);
// Reads the table through the dictionary.
TTableDesign ReadTableDesign(TDBDictionary &dictionary, const std::string &schema,
                             const std::string &table, const TTableCreator &creator);

// Columns proposed for a new table (name=type lines): names made acceptable by the creator, a
// repeated name numbered _001, _002, ...; the other cells empty.
TTableDesign DesignFromSuggestedColumns(const TStringList &columnTypes,
                                        const TTableCreator &creator);
// The name=type lines "Create Table" proposes from a suggested type list or, when that is
// empty, from column names: an empty name becomes Field_<position>, a repeated one gets "_2",
// "_3", ...; each of the creator's DefaultFieldType.
TStringList SuggestedColumnTypes(const TStringList &columnTypes, const TStringList &columnNames,
                                 const TTableCreator &creator);

// "Field Type " changed: "Auto Detect" returns each row to its detected type, another entry
// becomes every row's type.
void ApplyFieldTypeMode(TTableDesign &design, const std::string &mode);

// The statements the design gives ("View SQL").
std::string DesignSqlText(TTableCreator &creator, const TTableDesign &design);
// Builds and runs the statements; the answer is that of the table statement.
bool CreateTableFromDesign(TTableCreator &creator, const TTableDesign &design);
