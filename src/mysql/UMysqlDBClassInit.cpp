#include "UMysqlDBClassInit.h"

#include "UMysqlDBDictionary.h"
#include "UMysqlDBHelper.h"
#include "UMysqlDBLogonOption.h"
#include "URttiUtil.h"
#include "UUniProvider.h"

void registerMysqlClasses()
{
    TRttiUtil::RegisterType<TMySQLUniProvider>("MySQLUniProvider.TMySQLUniProvider");
    TRttiUtil::RegisterType<TMysqlDBLogonOption>("UMysqlDBLogonOption.TMysqlDBLogonOption");
    TRttiUtil::RegisterType<TMysqlDBHelper>("UMysqlDBHelper.TMysqlDBHelper");
    TRttiUtil::RegisterType<TMysqlDBDictionary>("UMysqlDBDictionary.TMysqlDBDictionary");
}
