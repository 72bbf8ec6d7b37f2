/*
 * Registers each MySQL-source class with TRttiUtil under a unit-qualified name string, so that
 * other code can create it by that name. The reader's name comes from the UniDBReaderClassName
 * constant rather than from a literal here.
 */
#include "UMysqlDBClassInit.h"

#include "UMysqlDBDictionary.h"
#include "UMysqlDBHelper.h"
#include "UMysqlDBLogonOption.h"
#include "UQuerySourceOptions.h"
#include "URttiUtil.h"
#include "USchemaChoiceOptions.h"
#include "UTableSourceOptions.h"
#include "UUniDBReader.h"
#include "UUniProvider.h"

void registerMysqlClasses()
{
    // A class can be found only by the exact string given here, so renaming one also means
    // changing every lookup of that name.
    TRttiUtil::RegisterType<TMySQLUniProvider>("MySQLUniProvider.TMySQLUniProvider");
    TRttiUtil::RegisterType<TMysqlDBLogonOption>("UMysqlDBLogonOption.TMysqlDBLogonOption");
    TRttiUtil::RegisterType<TMysqlDBHelper>("UMysqlDBHelper.TMysqlDBHelper");
    TRttiUtil::RegisterType<TMysqlDBDictionary>("UMysqlDBDictionary.TMysqlDBDictionary");
    TRttiUtil::RegisterType<TUniDBReader>(UniDBReaderClassName);
    // The source models, created by the session object factory for the source types.
    TRttiUtil::RegisterType<TTableSourceOptions>("UTableSourceOptions.TTableSourceOptions");
    TRttiUtil::RegisterType<TQuerySourceOptions>("UQuerySourceOptions.TQuerySourceOptions");
    TRttiUtil::RegisterType<TSchemaChoiceOptions>("USchemaChoiceOptions.TSchemaChoiceOptions");
}
