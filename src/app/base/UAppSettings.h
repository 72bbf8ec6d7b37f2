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

// The three settings read once from config.ini at start-up.
class TDBReadSettings
{
public:
    // Rows fetched per round trip by the database reader.
    static inline int ReadBuffer = 50;
};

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
// Reads the three settings from the file; a missing or unreadable file leaves the defaults.
void LoadConfigSettings(const std::string &configIniFile);
