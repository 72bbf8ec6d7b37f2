#pragma once

#include <string>

// Whether the start dialog opens at launch; kept as "NotShowLaunch" under
// "Software\Dravenly\Tarvelox" in the numeric boolean form ("-1" true, "0" false).
class TAppSettings
{
public:
    static inline bool ShowLaunch = true;
    static void Load();
    static void Save();
};

// The settings read once from config.ini at start-up. (The reader streams its rows as the
// server sends them, so a rows-per-fetch setting would have nothing to set.)
class TDBExportSettings
{
public:
    static inline bool NotCreateEmptyExportFile = false;
};

class TDBImportSettings
{
public:
    static inline std::string DefaultFieldType;
};

// The product's configuration file: GetConfigFolder("Tarvelox") + "config.ini".
std::string GetConfigIniFile();
// Reads the settings from the file; a missing or unreadable file leaves the defaults.
void LoadConfigSettings(const std::string &configIniFile);
