#include "ULogonBatchFileCreator.h"

#include "UExceptions.h"
#include "URttiUtil.h"

void TLogonBatchFileCreator::ShowCreateDialogFor(const std::string &sessionFile)
{
    if (!ShowDialog)
        throw EInvalidOperation("The batch-file creator has no dialog: batch files are made "
                                "from the window");
    ShowDialog(sessionFile);
}

void registerSessionClasses()
{
    TRttiUtil::RegisterType<TSessionManager>(SessionManagerClassName);
    TRttiUtil::RegisterType<TLogonBatchFileCreator>(LogonBatchFileCreatorClassName);
}
