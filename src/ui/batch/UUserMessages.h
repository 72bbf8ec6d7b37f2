#pragma once

#include <QString>

class QWidget;

// The questions and messages a dialog puts to the user, in one place so that tests can answer
// them instead of a person; the default shows Qt's message boxes and file dialog.
class TUserMessages
{
public:
    virtual ~TUserMessages() = default;

    virtual void ShowError(QWidget *parent, const QString &title, const QString &text);
    // True when the user answers Yes.
    virtual bool Confirm(QWidget *parent, const QString &title, const QString &question);
    // The chosen file, or empty when the user cancels.
    virtual QString ChooseFile(QWidget *parent, const QString &title, const QString &start);
};
