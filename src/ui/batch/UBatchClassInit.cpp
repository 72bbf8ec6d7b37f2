/*
 * Registers both batch classes by name; the factory gives each session manager its own Qt session
 * dialogs.
 */
#include "UBatchClassInit.h"

#include "UQtLogonBatchFileCreator.h"
#include "UQtSessionDialogs.h"
#include "URttiUtil.h"

void registerBatchClasses()
{
    TRttiUtil::RegisterType<TQtLogonBatchFileCreator>(LogonBatchFileCreatorClassName);
    TRttiUtil::RegisterType(SessionManagerClassName, [] {
        return std::make_unique<TSessionManager>(std::make_unique<TQtSessionDialogs>());
    });
}
