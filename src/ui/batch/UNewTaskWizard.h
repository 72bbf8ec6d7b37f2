#pragma once

#include "UCrontab.h"
#include "UUserDialogs.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QWidget;

namespace Ui {
class TNewTaskWizard;
}

// The new-task dialog: a name, the program to run and a schedule (hourly, daily, weekly,
// monthly or a cron expression). Ok checks the input (a message names what is wrong and the
// focus moves there, the dialog stays open) and writes the task into the crontab; an error of
// the crontab command is shown and the dialog stays open with its input. Given a task with
// SetJob, the same dialog edits that task in its place.
class TNewTaskWizard : public QDialog
{
    Q_OBJECT

public:
    explicit TNewTaskWizard(QWidget *parent = nullptr);
    // Preset with the program (a script made by Create Batch File): its path, quoted for the
    // shell as needed, is the program to run and its base name the task name.
    explicit TNewTaskWizard(const QString &programFile, QWidget *parent = nullptr);
    ~TNewTaskWizard() override;

    // Whose crontab to write (default: the current user's, through "crontab").
    void SetCrontab(const TCrontab &crontab);
    // Not owned; default: message boxes and Qt's file dialog.
    void SetUserDialogs(IUserDialogs *dialogs);
    void SetProgramFile(const QString &programFile);
    // Edit mode: the fields show the task, and Ok replaces it in the crontab.
    void SetJob(const TCronJob &job);
    // The task as written by Ok.
    const TCronJob &Job() const { return m_job; }

    void accept() override;
    void done(int result) override;

private:
    TCronScheduleKind currentKind() const;
    void showScheduleKind();
    void showNextRun();
    // The load type and incremental column of the session the program runs, when it names one.
    void showSession();
    TCronSchedule scheduleOfFields(TCronScheduleKind kind) const;
    void chooseProgram();
    // Shows the message, puts the focus on the field and answers false.
    bool refuse(const QString &message, QWidget *field);
    std::array<QCheckBox *, 7> weekDayBoxes() const; // index 0 is Sunday, as in cron

    std::unique_ptr<Ui::TNewTaskWizard> m_ui;
    TCrontab m_crontab;
    TQtUserDialogs m_defaultDialogs;
    IUserDialogs *m_messages = &m_defaultDialogs;
    std::optional<std::string> m_editedName;
    TCronJob m_job;
    TCronScheduleKind m_shownKind = TCronScheduleKind::Daily;
};
