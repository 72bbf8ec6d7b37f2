/*
 * Holds one source's column names, types and selection; GetFieldTypeNames pairs the selected
 * columns, or every column when none is selected, with their FieldTypes entries.
 */
#include "UTableStruct.h"

void TTableStruct::Clear()
{
    SchemaName.clear();
    TableName.clear();
    FieldNames.Clear();
    FieldTypes.Clear();
    DBFieldTypes.Clear();
    SelectedFields.Clear();
}

void TTableStruct::SetSelectedFields(const TStringList &names)
{
    SelectedFields.Assign(names);
}

TStringList TTableStruct::GetFieldTypeNames() const
{
    const TStringList &names = SelectedFields.IsEmpty() ? FieldNames : SelectedFields;
    TStringList typeNames;
    for (const std::string &name : names)
        typeNames.Add(name + "=" + FieldTypes.Values(name));
    return typeNames;
}
