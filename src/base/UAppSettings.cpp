/*
 * Keeps the launch-dialog flag in the registry as a numeric boolean, and reads the export and
 * import settings from the INI file after resetting them to their defaults.
 */
#include "UAppSettings.h"

#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "UStringUtils.h"

namespace {

const char *const appKey = "Software\\Dravenly\\Tarvelox";

} // namespace

void TAppSettings::Load()
{
    // An empty or unreadable value reads as false: the start dialog shows.
    ShowLaunch = !TryStrToBool(TRegistry::ReadString(appKey, "NotShowLaunch")).value_or(false);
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
    // The defaults are set before the file check, so a later call with a missing file does not
    // keep values read from an earlier file.
    TDBExportSettings::NotCreateEmptyExportFile = false;
    TDBImportSettings::DefaultFieldType.clear();
    if (!FileExists(configIniFile))
        return;
    const TMyIniFile ini(configIniFile);
    TDBExportSettings::NotCreateEmptyExportFile =
        ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
    TDBImportSettings::DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
}
