#include "UClassInit.h"

#include "UAppSettings.h"

void InitializeUnits()
{
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
