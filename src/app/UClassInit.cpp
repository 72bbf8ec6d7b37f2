#include "UClassInit.h"

#include "UAppSettings.h"
#include "UEngineClasses.h"
#include "UMongoDestClasses.h"
#include "UMysqlDBClassInit.h"
#include "UTableCreateClasses.h"

void InitializeUnits()
{
    registerEngineClasses();
    registerMysqlClasses();
    registerMongoDestClasses();
    registerTableCreateClasses();
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
