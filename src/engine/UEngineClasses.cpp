/*
 * Registers three engine classes with TRttiUtil under their class-name constants, so that lower
 * layers can create the convert item, the executor and the log outputer by name.
 */
#include "UEngineClasses.h"

#include "UConvertItem.h"
#include "UConvertSessionExecutor.h"
#include "ULogConvertOutputer.h"
#include "URttiUtil.h"
#include "USessionConvertItem.h"
#include "USessionObjectFactory.h"

void registerEngineClasses()
{
    TRttiUtil::RegisterType<TConvertItem>(ConvertItemClassName);
    TRttiUtil::RegisterType<TConvertSessionExecutor>(ConvertSessionExecutorClassName);
    TRttiUtil::RegisterType<TLogConvertOutputer>(LogConvertOutputerClassName);
}
