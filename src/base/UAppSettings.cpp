#include "UAppSettings.h"

#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "UStringUtils.h"

namespace {

const char *const appKey = "Software\\Dravenly\\Tarvelox";

// The registry's boolean text: "-1"/"true" read as true, anything unreadable as false.
bool readBooleanText(const std::string &text)
{
    if (SameText(Trim(text), "true"))
        return true;
    const std::optional<int> number = TryStrToInt(text);
    return number.has_value() && *number != 0;
}

} // namespace

void TAppSettings::Load()
{
    ShowLaunch = !readBooleanText(TRegistry::ReadString(appKey, "NotShowLaunch"));
}

void TAppSettings::Save()
{
    TRegistry::WriteString(appKey, "NotShowLaunch", ShowLaunch ? "0" : "-1");
}

std::string GetConfigIniFile()
{
    return GetConfigFolder("Tarvelox") + "config.ini";
}

void LoadConfigSettings(const std::string &configIniFile)
{
    TDBExportSettings::NotCreateEmptyExportFile = false;
    TDBImportSettings::DefaultFieldType.clear();
    if (!FileExists(configIniFile))
        return;
    const TMyIniFile ini(configIniFile);
    TDBExportSettings::NotCreateEmptyExportFile =
        ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
    TDBImportSettings::DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
}
