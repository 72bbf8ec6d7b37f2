#include "UBatchFileCreator.h"

// The dialog's answer is not needed: what it created it has already reported to the user.
void TBatchFileCreator::ShowCreateDialog()
{
    CreateDialog()->ShowDialog();
}

void TBatchFileCreator::ShowCreateDialogFor(const std::string &sessionFile)
{
    const std::unique_ptr<IBatchFileCreateDialog> dialog = CreateDialog();
    dialog->SetSessionFile(sessionFile);
    dialog->ShowDialog();
}
