/*
 * Runs the steps that come before the application object exists. It first asks for the "Global"
 * logger, then registers the classes each library creates by name (the batch classes only in a
 * window build), and then loads the configuration file and the application settings.
 */
#include "UClassInit.h"

#include "UAppSettings.h"
#include "UEngineClasses.h"
#include "ULog.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoDestClasses.h"
#include "UMysqlDBClassInit.h"
#include "UTableCreateClasses.h"

#ifdef TARVELOX_WITH_GUI
#include "UBatchClassInit.h"
#endif

void InitializeUnits()
{
    TLog::GetLogger("Global");
    registerSessionClasses();
    registerEngineClasses();
    registerMysqlClasses();
    registerMongoDestClasses();
    registerTableCreateClasses();
#ifdef TARVELOX_WITH_GUI
    // The session manager and the batch-file creator show the window's dialogs.
    registerBatchClasses();
#endif
    LoadConfigSettings(GetConfigIniFile());
    TAppSettings::Load();
}
