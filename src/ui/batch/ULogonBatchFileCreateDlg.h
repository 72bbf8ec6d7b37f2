#pragma once

#include "ULogonBatchFileCreator.h"
#include "ULogonBatchOptions.h"
#include "UUserDialogs.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class TTaskListForm;

namespace Ui {
class TLogonBatchFileCreateDlg;
}

// The batch-file dialog: shows both logons (passwords as six asterisks) and the three file
// names. OK writes the logons into the session file and creates the script, reports its full
// name and opens it with the desktop's program for it; "Create && Schedule Task" does the
// same writing, then opens the scheduled tasks with a new task for the script. Input that
// fails a check, and a failure while writing, are shown and the dialog stays open.
class TLogonBatchFileCreateDlg : public QDialog, public IBatchFileCreateDialog
{
    Q_OBJECT

public:
    explicit TLogonBatchFileCreateDlg(QWidget *parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // Not owned; default: message boxes, Qt's file dialogs and the desktop's programs. The
    // task list gets it too.
    void SetUserDialogs(IUserDialogs *dialogs);
    TLogonBatchOptions &Options() { return m_options; }
    TTaskListForm &TaskListForm() const { return *m_taskListForm; }

    void SetSessionFile(const std::string &sessionFile) override;
    // Fills the two logon panels from the options, shows the dialog modally and answers
    // whether a script was created.
    bool ShowDialog() override;
    void ShowLogons();
    bool DialogResult() const { return m_dialogResult; }

    void done(int result) override;

    // The notice after OK: the script's path, and when no desktop program took it, how it is
    // used instead.
    static QString CreatedNotice(const QString &script, bool opened);

private:
    void btnOKClick();
    void btnScheduleTaskClick();
    // Copies the names into the options, checks them and writes; false, with the reason
    // shown, when nothing or not all was written.
    bool apply();
    void showFileNames();
    void chooseSessionFile();
    void chooseSaveFile(QLineEdit *edit, const QString &caption, const QString &filter,
                        const QString &suffix);

    std::unique_ptr<Ui::TLogonBatchFileCreateDlg> m_ui;
    TLogonBatchOptions m_options;
    TTaskListForm *m_taskListForm; // a child of the dialog, which frees it
    TQtUserDialogs m_defaultDialogs;
    IUserDialogs *m_messages = &m_defaultDialogs;
    bool m_dialogResult = false;
};
