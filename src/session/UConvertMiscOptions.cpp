#include "UConvertMiscOptions.h"

#include "UMyIniFile.h"

void TConvertMiscOptions::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
    if (HasSourceIndexes)
        ini.WriteBool(section, "CreateIndexes", CreateIndexes);
    if (Verify)
        ini.WriteBool(section, "Verify", true);
    else
        ini.DeleteKey(section, "Verify");
    ini.UpdateFile();
}

void TConvertMiscOptions::LoadFromIni(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ModelIni::FullPath(fileName));
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", 50);
    LogFile = ini.ReadString(section, "LogFile", "");
    // A query session's file that asks for indexes (written by hand) is read as it is, so
    // that the run can say why it makes none.
    CreateIndexes = ini.ReadBool(section, "CreateIndexes", false);
    Verify = ini.ReadInteger(section, "Verify", 0) == 1;
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel &other) const
{
    const auto *options = dynamic_cast<const TConvertMiscOptions *>(&other);
    return options && ErrorsToAllow == options->ErrorsToAllow && LogFile == options->LogFile &&
           CreateIndexes == options->CreateIndexes && Verify == options->Verify;
}
