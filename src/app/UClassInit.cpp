#include "UClassInit.h"

#include "UAppSettings.h"
#include "UEngineClasses.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoDestClasses.h"
#include "UMysqlDBClassInit.h"

void InitializeUnits()
{
    registerSessionClasses();
    registerEngineClasses();
    registerMysqlClasses();
    registerMongoDestClasses();
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
