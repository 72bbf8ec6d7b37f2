/*
 * Edits one scheduled task in a dialog and either adds it to the crontab it was given or replaces
 * a job there. The kind picked in the combo box decides which fields are shown and which of them
 * scheduleOfFields turns into a TCronSchedule. Every field change refreshes the next-run label,
 * and a change of program refreshes the session label. SetJob records the edited job's name, so
 * accept replaces that job instead of adding one; m_job is set only after the crontab took the
 * job.
 */
#include "UNewTaskWizard.h"

#include "UCronJobModel.h"
#include "UWindowState.h"
#include "ui_UNewTaskWizard.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

const char *const formName = "TNewTaskWizard";

} // namespace

TNewTaskWizard::TNewTaskWizard(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TNewTaskWizard>())
{
    m_ui->setupUi(this);
    // Each combo item carries its kind as data, which currentKind and findData read back; the
    // order here is the order of the list.
    const TCronScheduleKind kinds[] = {TCronScheduleKind::Hourly, TCronScheduleKind::Daily,
                                       TCronScheduleKind::Weekly, TCronScheduleKind::Monthly,
                                       TCronScheduleKind::Expression};
    for (const TCronScheduleKind kind : kinds)
        m_ui->cbbSchedule->addItem(QString::fromStdString(ScheduleKindName(kind)),
                                   static_cast<int>(kind));
    // A new task runs at night by default, when a conversion disturbs nobody.
    m_ui->cbbSchedule->setCurrentIndex(
        m_ui->cbbSchedule->findData(static_cast<int>(TCronScheduleKind::Daily)));
    // With Daily chosen, the time field reads 02:00; Monday is ticked so that a switch to Weekly
    // starts with a day chosen.
    m_ui->tmeTime->setTime(QTime(2, 0));
    m_ui->chkMonday->setChecked(true);
    m_ui->btnsDialog->button(QDialogButtonBox::Ok)->setDefault(true);

    connect(m_ui->btnsDialog, &QDialogButtonBox::accepted, this, &TNewTaskWizard::accept);
    connect(m_ui->btnsDialog, &QDialogButtonBox::rejected, this, &TNewTaskWizard::reject);
    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &TNewTaskWizard::chooseProgram);
    // A change of kind also updates the visible rows and may seed an expression; the other fields
    // only update the next run.
    connect(m_ui->cbbSchedule, &QComboBox::currentIndexChanged, this,
            &TNewTaskWizard::showScheduleKind);
    connect(m_ui->spnMinute, &QSpinBox::valueChanged, this, &TNewTaskWizard::showNextRun);
    connect(m_ui->spnMonthDay, &QSpinBox::valueChanged, this, &TNewTaskWizard::showNextRun);
    connect(m_ui->tmeTime, &QTimeEdit::timeChanged, this, &TNewTaskWizard::showNextRun);
    connect(m_ui->edtExpression, &QLineEdit::textChanged, this, &TNewTaskWizard::showNextRun);
    connect(m_ui->edtProgram, &QLineEdit::textChanged, this, &TNewTaskWizard::showSession);
    for (QCheckBox *box : weekDayBoxes())
        connect(box, &QCheckBox::toggled, this, &TNewTaskWizard::showNextRun);

    // Called by hand because the setCurrentIndex above came before the connection and sent no
    // signal to it.
    showScheduleKind();
    showSession();
    TWindowStateStore().RestoreGeometry(*this);
}

// The delegated constructor has already built and connected every field, so SetProgramFile updates
// the labels through the signals.
TNewTaskWizard::TNewTaskWizard(const QString &programFile, QWidget *parent)
    : TNewTaskWizard(parent)
{
    SetProgramFile(programFile);
}

TNewTaskWizard::~TNewTaskWizard() = default;

void TNewTaskWizard::SetCrontab(const TCrontab &crontab)
{
    m_crontab = crontab;
}

void TNewTaskWizard::SetUserDialogs(IUserDialogs *dialogs)
{
    m_messages = dialogs ? dialogs : &m_defaultDialogs;
}

void TNewTaskWizard::SetProgramFile(const QString &programFile)
{
    // The field holds the cron command built for the program, not the bare path; showSession reads
    // it through textChanged.
    m_ui->edtProgram->setText(
        QString::fromStdString(CronCommandForProgram(programFile.toStdString())));
    // A name the user already typed is kept; otherwise the file name without its last extension is
    // used, so "nightly.sh" gives "nightly".
    if (m_ui->edtName->text().trimmed().isEmpty())
        m_ui->edtName->setText(QFileInfo(programFile).completeBaseName());
    // A replicating session's run lasts until it is stopped: a new task starts it once, when
    // the system starts, rather than a run per day that would find the first one's claim.
    if (!m_editedName && SessionReplicates(m_ui->edtProgram->text().toStdString())) {
        // Only for a new task; setting the expression before the kind stops showScheduleKind from
        // seeding over it.
        m_ui->edtExpression->setText(QStringLiteral("@reboot"));
        m_ui->cbbSchedule->setCurrentIndex(
            m_ui->cbbSchedule->findData(static_cast<int>(TCronScheduleKind::Expression)));
    }
}

void TNewTaskWizard::SetJob(const TCronJob &job)
{
    // Set first, so a later SetProgramFile leaves the schedule alone and accept replaces the job
    // under this name.
    m_editedName = job.Name;
    setWindowTitle(tr("Edit Scheduled Task"));
    m_ui->edtName->setText(QString::fromStdString(job.Name));
    m_ui->edtProgram->setText(QString::fromStdString(job.Command));
    const TCronSchedule &schedule = job.Schedule;
    m_ui->spnMinute->setValue(schedule.Minute);
    // The hourly minute box and the time field both take the job's minute, so switching kinds
    // keeps it.
    m_ui->tmeTime->setTime(QTime(schedule.Hour, schedule.Minute));
    m_ui->spnMonthDay->setValue(schedule.MonthDay);
    if (schedule.Kind == TCronScheduleKind::Weekly) {
        const std::array<QCheckBox *, 7> boxes = weekDayBoxes();
        for (size_t day = 0; day < boxes.size(); ++day)
            boxes[day]->setChecked(schedule.WeekDays[day]);
    }
    // The expression goes in before the kind is selected, so switching to Expression keeps it
    // instead of seeding from the previous kind.
    if (schedule.Kind == TCronScheduleKind::Expression)
        m_ui->edtExpression->setText(QString::fromStdString(schedule.Expression));
    m_ui->cbbSchedule->setCurrentIndex(
        m_ui->cbbSchedule->findData(static_cast<int>(schedule.Kind)));
    // Called again in case the kind was already selected, because setCurrentIndex then sends no
    // signal.
    showScheduleKind();
}

std::array<QCheckBox *, 7> TNewTaskWizard::weekDayBoxes() const
{
    // Sunday comes first: index 0 is Sunday both when reading the job's week days and when
    // building the bitset.
    return {m_ui->chkSunday,   m_ui->chkMonday, m_ui->chkTuesday, m_ui->chkWednesday,
            m_ui->chkThursday, m_ui->chkFriday, m_ui->chkSaturday};
}

TCronScheduleKind TNewTaskWizard::currentKind() const
{
    return static_cast<TCronScheduleKind>(m_ui->cbbSchedule->currentData().toInt());
}

TCronSchedule TNewTaskWizard::scheduleOfFields(TCronScheduleKind kind) const
{
    const QTime time = m_ui->tmeTime->time();
    switch (kind) {
    case TCronScheduleKind::Hourly:
        return TCronSchedule::Hourly(m_ui->spnMinute->value());
    case TCronScheduleKind::Daily:
        return TCronSchedule::Daily(time.hour(), time.minute());
    case TCronScheduleKind::Weekly: {
        std::bitset<7> days;
        const std::array<QCheckBox *, 7> boxes = weekDayBoxes();
        for (size_t day = 0; day < boxes.size(); ++day)
            days.set(day, boxes[day]->isChecked());
        return TCronSchedule::Weekly(days, time.hour(), time.minute());
    }
    case TCronScheduleKind::Monthly:
        return TCronSchedule::Monthly(m_ui->spnMonthDay->value(), time.hour(), time.minute());
    case TCronScheduleKind::Expression:
        break;
    }
    // The Expression kind, and any value the switch does not list, read the expression field.
    return TCronSchedule::FromExpression(m_ui->edtExpression->text().toStdString());
}

void TNewTaskWizard::showScheduleKind()
{
    const TCronScheduleKind kind = currentKind();
    // Switching to an expression starts from the schedule chosen so far, in cron's words.
    if (kind == TCronScheduleKind::Expression && m_shownKind != kind &&
        m_ui->edtExpression->text().trimmed().isEmpty())
        m_ui->edtExpression->setText(
            QString::fromStdString(scheduleOfFields(m_shownKind).CronText()));
    // Remembered so the seed above happens only on the switch into Expression, using the kind
    // shown before.
    m_shownKind = kind;
    QFormLayout *form = m_ui->layTask;
    form->setRowVisible(m_ui->spnMinute, kind == TCronScheduleKind::Hourly);
    form->setRowVisible(m_ui->pnlWeekDays, kind == TCronScheduleKind::Weekly);
    form->setRowVisible(m_ui->spnMonthDay, kind == TCronScheduleKind::Monthly);
    form->setRowVisible(m_ui->tmeTime, kind == TCronScheduleKind::Daily ||
                                           kind == TCronScheduleKind::Weekly ||
                                           kind == TCronScheduleKind::Monthly);
    form->setRowVisible(m_ui->edtExpression, kind == TCronScheduleKind::Expression);
    form->setRowVisible(m_ui->lblExpressionHint, kind == TCronScheduleKind::Expression);
    showNextRun();
}

void TNewTaskWizard::showNextRun()
{
    const TCronSchedule schedule = scheduleOfFields(currentKind());
    try {
        // A schedule that fails its check shows the check's message in place of the next run, so
        // the label never keeps an old date.
        schedule.Validate();
        m_ui->lblNextRun->setText(NextRunText(schedule, QDateTime::currentDateTime()));
    } catch (const ECronJobError &error) {
        m_ui->lblNextRun->setText(QString::fromStdString(error.Message()));
    }
}

void TNewTaskWizard::showSession()
{
    const QString text = SessionWorkText(m_ui->edtProgram->text().toStdString());
    m_ui->lblSession->setText(text);
    // The session row stays hidden while the command names no session.
    m_ui->layTask->setRowVisible(m_ui->lblSession, !text.isEmpty());
}

void TNewTaskWizard::chooseProgram()
{
    const QFileInfo current(m_ui->edtProgram->text());
    // The chooser starts at the field's file when the field holds one, and otherwise in the home
    // folder.
    const QString start = current.isFile() ? current.absoluteFilePath() : QDir::homePath();
    const QString file =
        m_messages->ChooseOpenFile(this, tr("Choose the Program to Run"), QString(), start);
    if (!file.isEmpty())
        SetProgramFile(file);
}

// Always returns false. Shows the message under the window's title and moves the focus to the
// field to fix, with a line edit's text selected.
bool TNewTaskWizard::refuse(const QString &message, QWidget *field)
{
    m_messages->ShowError(this, message, windowTitle());
    field->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    return false;
}

void TNewTaskWizard::accept()
{
    // Checks run in the order name, command, schedule; the first failure is shown on its field and
    // the dialog stays open.
    TCronJob job;
    job.Name = m_ui->edtName->text().trimmed().toStdString();
    job.Command = m_ui->edtProgram->text().trimmed().toStdString();
    job.Schedule = scheduleOfFields(currentKind());
    try {
        ValidateCronJobName(job.Name);
    } catch (const ECronJobError &error) {
        refuse(QString::fromStdString(error.Message()), m_ui->edtName);
        return;
    }
    try {
        ValidateCronJobCommand(job.Command);
    } catch (const ECronJobError &error) {
        refuse(QString::fromStdString(error.Message()), m_ui->edtProgram);
        return;
    }
    try {
        job.Schedule.Validate();
    } catch (const ECronJobError &error) {
        QWidget *field = m_ui->cbbSchedule;
        // A weekly schedule's failure points at the Monday box, an expression's at its text, and
        // any other at the kind combo.
        if (job.Schedule.Kind == TCronScheduleKind::Weekly)
            field = m_ui->chkMonday;
        else if (job.Schedule.Kind == TCronScheduleKind::Expression)
            field = m_ui->edtExpression;
        refuse(QString::fromStdString(error.Message()), field);
        return;
    }
    try {
        if (m_editedName)
            m_crontab.ReplaceJob(*m_editedName, job);
        else
            m_crontab.AddJob(job);
    } catch (const ECronJobError &error) {
        // The input was fine, so the name is taken or the edited task is gone.
        refuse(QString::fromStdString(error.Message()), m_ui->edtName);
        return;
    } catch (const Exception &error) {
        m_messages->ShowError(this, QString::fromStdString(error.Message()), windowTitle());
        return;
    }
    // Only a job the crontab took is kept; QDialog::accept is called directly because calling
    // accept here would call this override again.
    m_job = job;
    QDialog::accept();
}

void TNewTaskWizard::done(int result)
{
    // Every close, accepted or not, stores the window geometry.
    TWindowStateStore().SaveGeometry(*this);
    QDialog::done(result);
}
