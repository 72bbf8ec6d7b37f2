/*
 * Default prompts, each a direct call to Qt's static message box or file dialog helpers over the
 * caller's parent.
 */
#include "UUserMessages.h"

#include <QFileDialog>
#include <QMessageBox>

void TUserMessages::ShowError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

bool TUserMessages::Confirm(QWidget *parent, const QString &title, const QString &question)
{
    // No is the default button, so pressing Enter does not confirm.
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString TUserMessages::ChooseFile(QWidget *parent, const QString &title, const QString &start)
{
    // Qt answers an empty string when the user cancels.
    return QFileDialog::getOpenFileName(parent, title, start);
}
