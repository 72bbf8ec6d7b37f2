/*
 * Item-map column models of the N-to-N list. The source side saves only IncludeAllSourceItems, and
 * it fills the item list it shares with the destination side through SetItems. The table variant
 * loads that list from the chosen tables instead. The destination side keeps nothing in the file.
 */
#include "UItemMapColumnOptions.h"

#include "UMyIniFile.h"

void TItemMapSourceColumnOptions::SaveToIni(const std::string &fileName,
                                            const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteBool(section, "IncludeAllSourceItems", IncludeAllSourceItems);
    ini.UpdateFile();
}

void TItemMapSourceColumnOptions::LoadFromIni(const std::string &fileName,
                                              const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    // A missing key reads as true.
    IncludeAllSourceItems = ini.ReadBool(section, "IncludeAllSourceItems", true);
}

bool TItemMapSourceColumnOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TItemMapSourceColumnOptions *>(&other);
    return options && IncludeAllSourceItems == options->IncludeAllSourceItems;
}

void TItemMapSourceColumnOptions::SetItems(const TStringList &names)
{
    // With no list attached there is nothing to fill.
    if (!Items)
        return;
    Items->clear();
    for (const std::string &name : names)
        Items->push_back(TItemMapItem{true, name, std::string()});
}

void TTableItemMapSourceColumnOptions::LoadFromIni(const std::string &fileName,
                                                   const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    TStringList names;
    // The first key with any entries wins: an empty "SelectedItems" with "a,b" in "SelectedTables"
    // gives a and b.
    for (const char *key : {"SelectedItems", "SelectedTables", "Tables"}) {
        names.SetCommaText(ini.ReadString(section, key, ""));
        if (!names.IsEmpty())
            break;
    }
    SetItems(names);
}

void TItemMapDestColumnOptions::SaveToIni(const std::string &, const std::string &) {}

void TItemMapDestColumnOptions::LoadFromIni(const std::string &, const std::string &) {}

bool TItemMapDestColumnOptions::SameAs(const TDataConvertModel &other) const
{
    // Any object of this class counts as equal, as the class saves nothing to compare.
    return dynamic_cast<const TItemMapDestColumnOptions *>(&other) != nullptr;
}
