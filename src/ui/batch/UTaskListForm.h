#pragma once

#include "UCrontab.h"
#include "UUserDialogs.h"

#include <QDialog>

#include <memory>
#include <optional>

class TCronJobModel;
class TNewTaskWizard;

namespace Ui {
class TTaskListForm;
}

// The scheduled tasks of this program in the user's crontab: name, schedule in words, next run
// and command, with New, Edit, Run Now and Delete. The list is read when the form is shown and
// after every change; errors of the crontab command are shown, with the list left empty.
// Callers show it modally: TTaskListForm form(this); form.exec();
class TTaskListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTaskListForm(QWidget *parent = nullptr);
    ~TTaskListForm() override;

    // Whose crontab to list and change (default: the current user's, through "crontab").
    void SetCrontab(const TCrontab &crontab);
    const TCrontab &Crontab() const { return m_crontab; }
    // Not owned; default: message boxes and Qt's file dialog. The new-task dialog gets it too.
    void SetUserDialogs(IUserDialogs *dialogs);
    // The next time the form is shown, the new-task dialog opens over the list with this
    // program preset (the batch file of Create && Schedule Task); the list is refreshed after
    // it closes, whether a task was made or not.
    void SetNewTaskProgram(const QString &programFile);

    // Reads the crontab again and shows its tasks.
    void Refresh();
    // Opens the new-task dialog over the list (window-modal), preset with the program when
    // one is given.
    void OpenNewTask(const QString &programFile = {});

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void openWizard(TNewTaskWizard *wizard);
    void editSelected();
    void runSelected();
    void deleteSelected();
    void updateButtons();
    std::optional<TCronJob> selectedJob() const;
    void selectTask(const QString &name);
    void showError(const Exception &error);

    std::unique_ptr<Ui::TTaskListForm> m_ui;
    TCronJobModel *m_model; // owned by the form as its child
    TCrontab m_crontab;
    TQtUserDialogs m_defaultDialogs;
    IUserDialogs *m_messages = &m_defaultDialogs;
    QString m_newTaskProgram;
};
