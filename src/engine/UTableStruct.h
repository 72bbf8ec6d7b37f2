#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <string>

// The columns of one source with their types, as the source options hand them to the writer.
class TTableStruct : public TObject
{
public:
    std::string SchemaName;
    std::string TableName;
    // Result column names in order.
    TStringList FieldNames;
    // column=name of the client layer's data type ("ftInteger", ...)
    TStringList FieldTypes;
    // column=database type text ("decimal(10,2)", ...)
    TStringList DBFieldTypes;
    // The chosen column names; empty means all of FieldNames.
    TStringList SelectedFields;

    virtual void Clear();
    void SetSelectedFields(const TStringList &names);
    // Selected column=type name, in selection order.
    TStringList GetFieldTypeNames() const;
};
