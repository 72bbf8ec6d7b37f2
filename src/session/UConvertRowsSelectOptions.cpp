/*
 * Saves, loads and compares a session's row selection (LoadRowsType, LoadRows, SkipRows) as keys
 * of one ini section; on loading, missing keys give an empty type and zero counts.
 */
#include "UConvertRowsSelectOptions.h"

#include "UMyIniFile.h"

void TConvertRowsSelectOptions::SaveToIni(const std::string &fileName,
                                          const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, "LoadRowsType", LoadRowsType);
    ini.WriteInteger(section, "LoadRows", LoadRows);
    ini.WriteInteger(section, "SkipRows", SkipRows);
    ini.UpdateFile();
}

void TConvertRowsSelectOptions::LoadFromIni(const std::string &fileName,
                                            const std::string &section)
{
    // Loading resolves the name through ModelIni::FullPath, while saving opens it as given.
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
    LoadRows = ini.ReadInteger(section, "LoadRows", 0);
    SkipRows = ini.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel &other) const
{
    // A model of another type gives a null pointer here, so SameAs is false rather than failing.
    const auto *options = dynamic_cast<const TConvertRowsSelectOptions *>(&other);
    return options && LoadRowsType == options->LoadRowsType && LoadRows == options->LoadRows &&
           SkipRows == options->SkipRows;
}
