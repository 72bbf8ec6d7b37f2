/*
 * Tests the scheduled-task list form and its new-task dialog, working against a user's crontab.
 * TRecordedMessages implements IUserDialogs: it records every error and question, and it answers
 * with values the test sets beforehand. The small helpers find named child widgets, type into line
 * edits, pick a schedule kind and read the task grid through its model. The cron tests give a test
 * user a crontab and compare its full text after each action, so lines the form did not write must
 * come through unchanged. The other tests cover validation messages and focus, failures of the
 * crontab command, and the session summary shown for a command.
 */
#include "UBatchOptions.h"
#include "UCronJobModel.h"
#include "UNewTaskWizard.h"
#include "UStringUtils.h"
#include "UTaskListForm.h"

#include "CronTestSupport.h"
#include "ScreenshotSupport.h"
#include "TestServers.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Answers the dialogs' questions in place of a user and keeps what they were told.
class TRecordedMessages : public IUserDialogs
{
public:
    // ShowError and ShowMessage both append here, so a test sees errors and plain messages in one
    // list.
    QStringList Errors;
    QStringList Questions;
    // Confirm returns this value each time it is called. A test sets it to false to decline the
    // next question.
    bool Answer = true;
    // Both file choosers return this value as the user's pick, and it is empty until a test sets
    // it.
    QString FileToChoose;

    void ShowError(QWidget *, const QString &text, const QString &) override { Errors << text; }
    void ShowMessage(QWidget *, const QString &text) override { Errors << text; }
    bool Confirm(QWidget *, const QString &question) override
    {
        Questions << question;
        return Answer;
    }
    int Choose(QWidget *, const TChoice &choice) override
    {
        Questions << choice.Text;
        // The question text is recorded, and the choice's cancel index is returned, so every
        // multi-way question counts as cancelled.
        return choice.CancelIndex;
    }
    QString ChooseOpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return FileToChoose;
    }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return FileToChoose;
    }
    // Opening something externally always reports failure.
    bool OpenExternally(const QUrl &) override { return false; }
};

// Checks the condition up to 500 times with 20 ms event-processing waits in between, about ten
// seconds at most. The last check is returned, so a condition that turns true during the final
// wait still passes.
bool waitUntil(const std::function<bool()> &condition)
{
    for (int attempt = 0; attempt < 500 && !condition(); ++attempt)
        QTest::qWait(20);
    return condition();
}

// A missing child adds a non-fatal failure that names the widget and returns null.
template <typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The new-task dialog that the form has open, or null.
TNewTaskWizard *openWizard(QWidget *form)
{
    // Only a visible dialog counts, because findChildren also finds hidden ones, such as a dialog
    // that has closed but still exists.
    for (TNewTaskWizard *wizard : form->findChildren<TNewTaskWizard *>())
        if (wizard->isVisible())
            return wizard;
    return nullptr;
}

void setText(QWidget *dialog, const char *name, const QString &text)
{
    // The field is cleared and then typed into key by key, so it gets key events as if a user
    // typed. Empty text leaves the field empty.
    QLineEdit *edit = child<QLineEdit>(dialog, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void chooseSchedule(QWidget *dialog, const QString &kind)
{
    QComboBox *kinds = child<QComboBox>(dialog, "cbbSchedule");
    // An unknown kind gives index -1, which selects nothing.
    kinds->setCurrentIndex(kinds->findText(kind));
}

void setWeekDays(QWidget *dialog, const QStringList &checked)
{
    // Every day box is set, and it is checked only if its object name is in the list, so days
    // ticked before are cleared.
    for (const char *name : {"chkMonday", "chkTuesday", "chkWednesday", "chkThursday", "chkFriday",
                             "chkSaturday", "chkSunday"})
        child<QCheckBox>(dialog, name)->setChecked(checked.contains(name));
}

void click(QWidget *parent, const char *name)
{
    QTest::mouseClick(child<QPushButton>(parent, name), Qt::LeftButton);
}

void clickOk(QWidget *dialog)
{
    // Clicks the OK button of the dialog's button box, which is not a plain named push button.
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "btnsDialog")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
}

QString cell(QWidget *form, int row, int column)
{
    const QAbstractItemModel *model = child<QTableView>(form, "grdTasks")->model();
    // Reads the display text for the given row and column from the grid's model.
    return model->data(model->index(row, column)).toString();
}

int rowCount(QWidget *form)
{
    return child<QTableView>(form, "grdTasks")->model()->rowCount();
}

void selectRow(QWidget *form, int row)
{
    child<QTableView>(form, "grdTasks")->selectRow(row);
}

// Crontab text the form did not write: a comment header, an environment line, a job with an
// escaped percent sign, a tag line with no job after it, and an @reboot line. The form must list
// none of these and must keep each one exactly as written.
const std::string foreignLines = "# m h  dom mon dow   command\nMAILTO=\"\"\n\n"
                                 "*/5 * * * * /usr/bin/other --flag %Y\\%m\n"
                                 "# tarvelox-job: lost\n\n@reboot /usr/bin/start-me\n";

} // namespace

TEST(TTaskListForm, CreatesEditsRunsAndDeletesTasksInTheUsersCrontab)
{
    TARVELOX_REQUIRE_SERVER(cron, CronTestServer, "cron");
    TCronTestUser user(cron.User);
    user.SetCrontabText(foreignLines);
    const std::string script = user.SharedFolder() + "/nightly sales.sh";
    // The script writes the user running it into a file "ran" next to itself. Run Now is checked
    // later by reading that file.
    WriteFile(script, "#!/bin/sh\nid -un > \"$(dirname \"$0\")/ran\"\n");
    chmod(script.c_str(), 0755);

    TRecordedMessages messages;
    TTaskListForm form;
    form.SetCrontab(TCrontab(cron.User));
    form.SetUserDialogs(&messages);
    form.resize(980, 360);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The form is shown by now, so the row count is taken after the crontab has been read.
    EXPECT_EQ(rowCount(&form), 0) << "foreign lines and a lone tag are no tasks of ours";
    // Edit is disabled while no row is selected.
    EXPECT_FALSE(child<QPushButton>(&form, "btnEdit")->isEnabled());

    // A weekly task, its program picked with Browse.
    click(&form, "btnNew");
    TNewTaskWizard *wizard = openWizard(&form);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->windowTitle(), "New Scheduled Task");
    setText(wizard, "edtName", "orders nightly");
    // The path is set before Browse so that the file chooser returns it.
    messages.FileToChoose = "/home/anna/Tarvelox/orders nightly.sh";
    click(wizard, "btnBrowse");
    // The chosen path comes back in single quotes, and the name typed earlier stays as it was.
    EXPECT_EQ(child<QLineEdit>(wizard, "edtProgram")->text(),
              "'/home/anna/Tarvelox/orders nightly.sh'");
    EXPECT_EQ(child<QLineEdit>(wizard, "edtName")->text(), "orders nightly");
    chooseSchedule(wizard, "Weekly");
    setWeekDays(wizard, {"chkMonday", "chkWednesday", "chkFriday"});
    child<QTimeEdit>(wizard, "tmeTime")->setTime(QTime(2, 30));
    EXPECT_FALSE(child<QLabel>(wizard, "lblNextRun")->text().isEmpty());
    wizard->resize(620, 240);
    SaveScreenshot(wizard, "NewTaskWizard");
    clickOk(wizard);
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join("\n").toStdString();
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_EQ(rowCount(&form), 1);
    // Column 1 describes the schedule in words.
    EXPECT_EQ(cell(&form, 0, 1), "Weekly on Mon, Wed, Fri at 02:30");

    // A task for a script, as Create && Schedule Task hands it over, on a cron expression.
    form.OpenNewTask(QString::fromStdString(script));
    wizard = openWizard(&form);
    ASSERT_NE(wizard, nullptr);
    // The name comes from the script's file name without its folder and without .sh.
    EXPECT_EQ(child<QLineEdit>(wizard, "edtName")->text(), "nightly sales");
    const QString quotedScript = "'" + QString::fromStdString(script) + "'";
    EXPECT_EQ(child<QLineEdit>(wizard, "edtProgram")->text(), quotedScript);
    chooseSchedule(wizard, "Cron expression");
    setText(wizard, "edtExpression", "*/15 8-18 * * mon-fri");
    clickOk(wizard);
    ASSERT_EQ(rowCount(&form), 2);
    EXPECT_EQ(cell(&form, 1, 0), "nightly sales");
    EXPECT_EQ(cell(&form, 1, 1), "Cron: */15 8-18 * * mon-fri");
    EXPECT_EQ(cell(&form, 1, 3), quotedScript);
    // The existing lines come first, and each task follows as a tag comment with its name and then
    // its line. Weekly Mon, Wed, Fri at 02:30 becomes "30 2 * * 1,3,5", and the cron expression is
    // written exactly as typed.
    EXPECT_EQ(user.CrontabText(), foreignLines +
                                      "# tarvelox-job: orders nightly\n"
                                      "30 2 * * 1,3,5 '/home/anna/Tarvelox/orders nightly.sh'\n"
                                      "# tarvelox-job: nightly sales\n"
                                      "*/15 8-18 * * mon-fri " +
                                      quotedScript.toStdString() + "\n");
    selectRow(&form, 0);
    SaveScreenshot(&form, "TaskListForm");

    // Edit: the dialog shows the task as written, and the change stays in its place.
    selectRow(&form, 0);
    // The dialog is filled by reading the task's stored crontab line back.
    click(&form, "btnEdit");
    wizard = openWizard(&form);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->windowTitle(), "Edit Scheduled Task");
    EXPECT_EQ(child<QComboBox>(wizard, "cbbSchedule")->currentText(), "Weekly");
    EXPECT_TRUE(child<QCheckBox>(wizard, "chkWednesday")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(wizard, "chkSunday")->isChecked());
    EXPECT_EQ(child<QTimeEdit>(wizard, "tmeTime")->time(), QTime(2, 30));
    setText(wizard, "edtName", "orders monthly");
    chooseSchedule(wizard, "Monthly");
    child<QSpinBox>(wizard, "spnMonthDay")->setValue(15);
    child<QTimeEdit>(wizard, "tmeTime")->setTime(QTime(3, 0));
    clickOk(wizard);
    // Still two rows, with row 0 changed: the edited task keeps its place.
    ASSERT_EQ(rowCount(&form), 2);
    EXPECT_EQ(cell(&form, 0, 0), "orders monthly");
    EXPECT_EQ(cell(&form, 0, 1), "Monthly on day 15 at 03:00");

    // Run now starts the script as the crontab's owner.
    selectRow(&form, 1);
    click(&form, "btnRunNow");
    const std::string marker = user.SharedFolder() + "/ran";
    // The script runs outside the test, so the test polls until the marker file has content.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(QString::fromStdString(marker)).size() > 0; }));
    // The marker holds the crontab owner's name, which shows the task ran as that user.
    EXPECT_EQ(ReadFile(marker), cron.User + "\n");
    EXPECT_TRUE(child<QLabel>(&form, "lblStatus")->text().startsWith("Started \"nightly sales\""));

    // Delete asks first; No keeps the task.
    selectRow(&form, 0);
    // Declining the question must leave the list and the crontab unchanged.
    messages.Answer = false;
    click(&form, "btnDelete");
    // Exactly one question was asked, and it names the task.
    EXPECT_EQ(messages.Questions, QStringList{"Delete the scheduled task \"orders monthly\"?"});
    EXPECT_EQ(rowCount(&form), 2);
    messages.Answer = true;
    // Now the answer is yes, so row 0 goes. The remaining task is deleted after it.
    click(&form, "btnDelete");
    ASSERT_EQ(rowCount(&form), 1);
    selectRow(&form, 0);
    click(&form, "btnDelete");
    EXPECT_EQ(rowCount(&form), 0);
    // With both tasks deleted, each tag and its line are gone and all the other lines are exactly
    // as before.
    EXPECT_EQ(user.CrontabText(), foreignLines);
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join("\n").toStdString();
}

TEST(TTaskListForm, NewTaskDialogNamesTheWrongFieldAndKeepsTheFocusThere)
{
    TRecordedMessages messages;
    TNewTaskWizard wizard;
    // Nothing may reach a real crontab here: a dialog that let bad input through would fail
    // on this missing command instead.
    wizard.SetCrontab(TCrontab("tarvelox-nobody", "/nonexistent/crontab"));
    wizard.SetUserDialogs(&messages);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));

    // Each case fills the fields, clicks OK, and expects exactly one error and the focus on the
    // field that caused it.
    struct Case
    {
        QString Name;
        QString Program;
        QString Kind;
        QString Expression; // or the days of a weekly schedule, comma-separated
        QString Message;
        const char *Field;
    };
    // In each case a single field is wrong: an empty name, an empty program, an unescaped %, no
    // weekday ticked, or an invalid cron expression.
    const Case cases[] = {
        {"", "/srv/run.sh", "Daily", "", "Please enter a task name.", "edtName"},
        {"job", "", "Daily", "", "Please enter the program to run.", "edtProgram"},
        {"job", "date +%F", "Daily", "",
         "The program to run has a \"%\" without a backslash before it; cron would cut the "
         "command there. Write \\% for a percent sign.",
         "edtProgram"},
        {"job", "/srv/run.sh", "Weekly", "", "Please choose at least one day of the week.",
         "chkMonday"},
        {"job", "/srv/run.sh", "Cron expression", "61 * * * *",
         "Invalid minute \"61\": 61 is outside 0-59.", "edtExpression"},
        {"job", "/srv/run.sh", "Cron expression", "0 0 * * Monday",
         "Invalid day of week \"Monday\": \"Monday\" is not a number or a name; use 0-7 (0 and "
         "7 are Sunday) or sun-sat.",
         "edtExpression"},
        {"job", "/srv/run.sh", "Cron expression", "0 0 * *",
         "A cron expression has five fields (minute, hour, day of month, month, day of week): "
         "\"0 0 * *\" has 4.",
         "edtExpression"},
    };
    for (const Case &item : cases) {
        // Clearing the list first means each case is checked for exactly one message of its own.
        messages.Errors.clear();
        setText(&wizard, "edtName", item.Name);
        setText(&wizard, "edtProgram", item.Program);
        chooseSchedule(&wizard, item.Kind);
        // For Weekly the Expression lists day box names. An empty one gives an empty list, which
        // unticks every day.
        if (item.Kind == "Weekly")
            setWeekDays(&wizard, item.Expression.split(',', Qt::SkipEmptyParts));
        else
            setText(&wizard, "edtExpression", item.Expression);
        clickOk(&wizard);
        EXPECT_EQ(messages.Errors, QStringList{item.Message}) << item.Message.toStdString();
        ASSERT_NE(wizard.focusWidget(), nullptr);
        EXPECT_EQ(wizard.focusWidget()->objectName(), item.Field) << item.Message.toStdString();
        // A rejected OK leaves the dialog open.
        EXPECT_TRUE(wizard.isVisible());
    }
    // The schedule's problem shows while it is typed, too.
    EXPECT_EQ(child<QLabel>(&wizard, "lblNextRun")->text(),
              "A cron expression has five fields (minute, hour, day of month, month, day of "
              "week): \"0 0 * *\" has 4.");
}

TEST(TTaskListForm, CreateAndScheduleOpensTheNewTaskDialogOverTheList)
{
    TARVELOX_REQUIRE_SERVER(cron, CronTestServer, "cron");
    TCronTestUser user(cron.User);
    TRecordedMessages messages;
    TTaskListForm form;
    form.SetCrontab(TCrontab(cron.User));
    form.SetUserDialogs(&messages);
    // The program is set before the form is shown. The dialog then opens by itself, so the test
    // polls for it.
    form.SetNewTaskProgram("/home/anna/Tarvelox/orders.sh");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TNewTaskWizard *wizard = nullptr;
    // The assignment inside the lambda keeps the dialog that was found.
    ASSERT_TRUE(waitUntil([&] { return (wizard = openWizard(&form)) != nullptr; }));
    // The program appears as it was given, without added quotes.
    EXPECT_EQ(child<QLineEdit>(wizard, "edtProgram")->text(), "/home/anna/Tarvelox/orders.sh");
    EXPECT_EQ(child<QLineEdit>(wizard, "edtName")->text(), "orders");

    // Cancelled: no task, and the list is still there.
    wizard->reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(rowCount(&form), 0);
    EXPECT_EQ(user.CrontabText(), "");
    EXPECT_TRUE(messages.Errors.isEmpty());
}

TEST(TTaskListForm, ShowsTheErrorsOfTheCrontabCommand)
{
    TARVELOX_REQUIRE_SERVER(cron, CronTestServer, "cron");
    TCronTestUser user(cron.User);
    user.SetCrontabText("# tarvelox-job: kept\n0 1 * * * /bin/true\n");
    // There are two kinds of failure. With an unknown user, crontab -l exits with code 1 and its
    // error text goes into the message. With a missing program nothing runs at all, and the
    // message gives the execvp error.
    const std::pair<TCrontab, QString> cases[] = {
        {TCrontab("tarvelox-no-such-user"),
         "\"crontab -u tarvelox-no-such-user -l\" failed with exit code 1: crontab:  user "
         "`tarvelox-no-such-user' unknown"},
        {TCrontab(cron.User, "/nonexistent/crontab"),
         QString::fromStdString("Cannot run \"/nonexistent/crontab -u " + cron.User +
                                " -l\": execvp: No such file or directory")},
    };
    for (const auto &[crontab, message] : cases) {
        TRecordedMessages messages;
        TTaskListForm form;
        form.SetCrontab(crontab);
        form.SetUserDialogs(&messages);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Each failure is reported exactly once when the form is shown, and the list stays empty.
        EXPECT_EQ(messages.Errors, QStringList{message});
        EXPECT_EQ(rowCount(&form), 0);
        EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), "The crontab could not be read.");
    }

    // A task that cannot start says why.
    user.SetCrontabText("SHELL=/nonexistent/shell\n# tarvelox-job: broken\n0 1 * * * /bin/true\n");
    // SHELL names a missing program. The tag and the job line are still valid, so the task is
    // listed but cannot start.
    TRecordedMessages messages;
    TTaskListForm form;
    form.SetCrontab(TCrontab(cron.User));
    form.SetUserDialogs(&messages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(rowCount(&form), 1);
    selectRow(&form, 0);
    click(&form, "btnRunNow");
    // The error names the task and gives the shell's failure.
    EXPECT_EQ(messages.Errors,
              QStringList{"Cannot start the scheduled task \"broken\": /nonexistent/shell: No "
                          "such file or directory"});
    EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), "\"broken\" did not start.");
}

TEST(TTaskListForm, TasksSayWhatTheirSessionDoes)
{
    const std::string folder = MakeTempFolder("task-sessions");
    const std::string sync = folder + "/nightly sync.uld";
    // The sync session sets Upsert and an incremental column. The copy session sets only its
    // convert type, which the list shows as Append.
    WriteFile(sync, "[Convert]\r\nConvertType=TableToMongoCollection\r\nLoadType=Upsert\r\n"
                    "IncrementalColumn=updated_at\r\n");
    const std::string copy = folder + "/copy.uld";
    WriteFile(copy, "[Convert]\r\nConvertType=TableToMongoCollection\r\n");
    // The script Create Batch File writes: it passes the session and the log file, nothing that
    // could make the session's sync job another kind of run.
    TBatchOptions batch;
    batch.ProgramFile = "/opt/tarvelox/bin/tarvelox";
    batch.SetSessionFile(sync);
    // CreateBatchFile writes the script to batch.BatchFile.
    batch.CreateBatchFile();
    const std::string script = ReadFile(batch.BatchFile);
    // Everything after the script's first line is split into shell words. The log file sits next
    // to the session, with the same name and a .log ending.
    EXPECT_EQ(ShellWords(script.substr(script.find('\n') + 1)),
              (std::vector<std::string>{"exec", batch.ProgramFile, "session=" + sync,
                                        "logfile=" + folder + "/nightly sync.log"}));

    struct TCase
    {
        std::string Command;
        QString Shown;
    };
    // The cases are: a command through the batch script, a direct program call with a quoted
    // session, a session file that does not exist, and an unrelated command, which shows nothing.
    const TCase cases[] = {
        {CronCommandForProgram(batch.BatchFile),
         "Load Type: Upsert, Incremental Column: updated_at"},
        {"/opt/tarvelox/bin/tarvelox session=" + ShellQuote(copy) + " logfile=/tmp/copy.log",
         "Load Type: Append"},
        {"tarvelox session=" + folder + "/gone.uld",
         QString::fromStdString("Session file not found: " + folder + "/gone.uld")},
        {"/bin/date >> /tmp/dates", ""},
    };
    std::vector<TCronJob> jobs;
    for (const TCase &task : cases)
        jobs.push_back(TCronJob{"task", TCronSchedule(), task.Command});
    TCronJobModel model;
    model.SetJobs(jobs, QDateTime::currentDateTime());
    EXPECT_EQ(model.headerData(TCronJobModel::ColumnSession, Qt::Horizontal).toString(),
              "Session");
    TNewTaskWizard wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // The same command is checked in the model's Session column and in the dialog's session label.
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const TCase &task = cases[row];
        SCOPED_TRACE(task.Command);
        EXPECT_EQ(model.data(model.index(row, TCronJobModel::ColumnSession)).toString(),
                  task.Shown);
        child<QLineEdit>(&wizard, "edtProgram")->setText(QString::fromStdString(task.Command));
        EXPECT_EQ(child<QLabel>(&wizard, "lblSession")->text(), task.Shown);
        // The label and its caption are hidden whenever there is nothing to show.
        EXPECT_EQ(child<QLabel>(&wizard, "lblSession")->isVisible(), !task.Shown.isEmpty());
        EXPECT_EQ(child<QLabel>(&wizard, "lblSessionCaption")->isVisible(), !task.Shown.isEmpty());
    }
}
