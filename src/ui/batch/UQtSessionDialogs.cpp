/*
 * Answers the session manager's two questions with dialogs over the active window. The Yes/No
 * question goes through the user-dialog interface. The save-session dialog copies its file name
 * and batch-file choice back into the request only when the user confirms.
 */
#include "UQtSessionDialogs.h"

#include "USessionSaveDlg.h"

#include <QApplication>

void TQtSessionDialogs::SetUserDialogs(IUserDialogs *dialogs)
{
    // A null pointer falls back to the built-in message boxes, so m_messages is never null.
    m_messages = dialogs ? dialogs : &m_defaultDialogs;
}

bool TQtSessionDialogs::ConfirmYesNo(const std::string &text)
{
    TChoice choice;
    choice.Text = QString::fromStdString(text);
    // Choose answers the index of the pressed button, and Esc gives CancelIndex 1, so only Yes
    // (index 0) answers true.
    choice.Buttons = {"&Yes", "&No"};
    choice.DefaultIndex = 0;
    choice.CancelIndex = 1;
    return m_messages->Choose(QApplication::activeWindow(), choice) == 0;
}

bool TQtSessionDialogs::ShowSaveSessionDialog(TSessionSaveRequest &request)
{
    TSessionSaveDlg dialog(QApplication::activeWindow());
    dialog.SetUserDialogs(m_messages);
    dialog.SetFileName(QString::fromStdString(request.FileName));
    dialog.SetFilter(request.Filter);
    dialog.SetDefaultExt(request.DefaultExt);
    dialog.SetDescription(QString::fromStdString(request.Caption));
    // On cancel the request is left exactly as it came in.
    if (!dialog.ShowDialog())
        return false;
    request.FileName = dialog.FileName().toStdString();
    request.MakeBatchFile = dialog.MakeBatchFile();
    return true;
}
