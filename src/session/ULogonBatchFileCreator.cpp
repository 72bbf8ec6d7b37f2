/*
 * Gives the window-less batch-file creator a dialog factory that always throws, and registers the
 * session manager and this creator under their class names.
 */
#include "ULogonBatchFileCreator.h"

#include "UExceptions.h"
#include "URttiUtil.h"

std::unique_ptr<IBatchFileCreateDialog> TLogonBatchFileCreator::CreateDialog()
{
    throw EInvalidOperation("The batch-file creator has no dialog: batch files are made "
                            "from the window");
}

void registerSessionClasses()
{
    TRttiUtil::RegisterType<TSessionManager>(SessionManagerClassName);
    TRttiUtil::RegisterType<TLogonBatchFileCreator>(LogonBatchFileCreatorClassName);
}
