#include "UClassInit.h"

#include "UAppSettings.h"
#include "UEngineClasses.h"

void InitializeUnits()
{
    registerEngineClasses();
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
