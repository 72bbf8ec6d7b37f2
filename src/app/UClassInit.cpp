#include "UClassInit.h"

#include "UAppSettings.h"
#include "UEngineClasses.h"
#include "ULog.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoDestClasses.h"
#include "UMysqlDBClassInit.h"
#include "UTableCreateClasses.h"

void InitializeUnits()
{
    TLog::GetLogger("Global");
    registerSessionClasses();
    registerEngineClasses();
    registerMysqlClasses();
    registerMongoDestClasses();
    registerTableCreateClasses();
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
