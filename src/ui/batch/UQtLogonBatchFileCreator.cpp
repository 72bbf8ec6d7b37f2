/*
 * Builds a fresh logon batch-file dialog for each request, parented to the active window and
 * preset with the creator's message handler and both logon options.
 */
#include "UQtLogonBatchFileCreator.h"

#include "ULogonBatchFileCreateDlg.h"

#include <QApplication>

std::unique_ptr<IBatchFileCreateDialog> TQtLogonBatchFileCreator::CreateDialog()
{
    auto dialog = std::make_unique<TLogonBatchFileCreateDlg>(QApplication::activeWindow());
    dialog->SetUserDialogs(m_messages);
    dialog->Options().SourceLogonOption = SourceLogonOption;
    dialog->Options().DestLogonOption = DestLogonOption;
    return dialog;
}
