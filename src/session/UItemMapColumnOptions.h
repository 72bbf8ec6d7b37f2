#pragma once

#include "UDataConvertModel.h"
#include "UItemMapItem.h"
#include "UStringList.h"

#include <string>

class TSourceSetOptions;
class TDestSetOptions;

// The source side of the N-to-N item list: which source items are listed.
class TItemMapSourceColumnOptions : public TDataConvertModel
{
public:
    // The item list of the item map (not owned; shared with the destination side).
    TItemMapItems *Items = nullptr;
    bool IncludeAllSourceItems = true;
    TSourceSetOptions *SourceSet = nullptr;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    // One selected item per name, in order, with empty destination names.
    void SetItems(const TStringList &names);
};

// Reads the chosen tables ("SelectedItems", else "SelectedTables", else "Tables") as the items.
class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions
{
public:
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
};

// The destination side of the N-to-N item list: the destination of each item and its fields.
class TItemMapDestColumnOptions : public TDataConvertModel
{
public:
    TItemMapItems *Items = nullptr;
    TSourceSetOptions *SourceSet = nullptr;
    TDestSetOptions *DestSet = nullptr;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;

    virtual void PrepareItemFields(const std::string &sourceItemName) = 0;
    virtual std::string GetDestItemName(const std::string &name) { return name; }
    virtual void AfterConvertItem() {}
    virtual std::string GetDestItem(int index) const = 0;
};
