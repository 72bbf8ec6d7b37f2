#include "UClassInit.h"

#include "UAppSettings.h"
#include "UEngineClasses.h"
#include "UMongoDestClasses.h"
#include "UMysqlDBClassInit.h"

void InitializeUnits()
{
    registerEngineClasses();
    registerMysqlClasses();
    registerMongoDestClasses();
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
