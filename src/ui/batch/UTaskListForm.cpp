/*
 * Lists this program's crontab tasks in a grid backed by TCronJobModel and runs New, Edit, Run Now
 * and Delete against m_crontab. Every change ends in Refresh: it reloads the crontab, resets the
 * model and selects the previous task again by name. The model reset and selection changes drive
 * updateButtons. New and Edit both go through openWizard, which opens a window-modal
 * TNewTaskWizard that deletes itself on close and refreshes the list when it finishes. The
 * constructor restores geometry and column widths, and done saves them, under formName.
 */
#include "UTaskListForm.h"

#include "UCronJobModel.h"
#include "UNewTaskWizard.h"
#include "UWindowState.h"
#include "ui_UTaskListForm.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTime>
#include <QTimer>

namespace {

// Settings name of the form, used by both the restore in the constructor and the save in done.
const char *const formName = "TTaskListForm";

} // namespace

TTaskListForm::TTaskListForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TTaskListForm>()),
      m_model(new TCronJobModel(this))
{
    m_ui->setupUi(this);
    m_ui->btnsDialog->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    m_ui->grdTasks->setModel(m_model);
    QHeaderView *columns = m_ui->grdTasks->horizontalHeader();
    // Default widths in pixels; RestoreColumns below replaces them when a stored state fits.
    columns->resizeSection(TCronJobModel::ColumnName, 160);
    columns->resizeSection(TCronJobModel::ColumnSchedule, 240);
    columns->resizeSection(TCronJobModel::ColumnNextRun, 160);
    columns->resizeSection(TCronJobModel::ColumnCommand, 320);
    // Rows just tall enough for one line of the grid's font plus 8 pixels.
    m_ui->grdTasks->verticalHeader()->setDefaultSectionSize(
        m_ui->grdTasks->fontMetrics().height() + 8);

    connect(m_ui->btnsDialog, &QDialogButtonBox::rejected, this, &TTaskListForm::reject);
    connect(m_ui->btnNew, &QPushButton::clicked, this, [this] { OpenNewTask(); });
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &TTaskListForm::editSelected);
    connect(m_ui->btnRunNow, &QPushButton::clicked, this, &TTaskListForm::runSelected);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TTaskListForm::deleteSelected);
    connect(m_ui->btnRefresh, &QPushButton::clicked, this, &TTaskListForm::Refresh);
    connect(m_ui->grdTasks, &QTableView::doubleClicked, this, &TTaskListForm::editSelected);
    connect(m_ui->grdTasks->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTaskListForm::updateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TTaskListForm::updateButtons);
    // With a widget context, Delete acts only while the grid has the focus.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, m_ui->grdTasks);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &TTaskListForm::deleteSelected);

    // Run on the default crontab only to fill the owner label.
    SetCrontab(m_crontab);
    updateButtons();
    TWindowStateStore windowState;
    windowState.RestoreGeometry(*this);
    windowState.RestoreColumns(formName, m_ui->grdTasks->objectName(), *columns);
}

TTaskListForm::~TTaskListForm() = default;

void TTaskListForm::SetCrontab(const TCrontab &crontab)
{
    m_crontab = crontab;
    m_ui->lblCrontab->setText(tr("&Tasks of this program in the crontab of %1:")
                                  .arg(QString::fromStdString(m_crontab.OwnerName())));
}

void TTaskListForm::SetUserDialogs(IUserDialogs *dialogs)
{
    m_messages = dialogs ? dialogs : &m_defaultDialogs;
}

void TTaskListForm::SetNewTaskProgram(const QString &programFile)
{
    m_newTaskProgram = programFile;
}

void TTaskListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The crontab is read again on every showing, not only the first.
    Refresh();
    if (!m_newTaskProgram.isEmpty()) {
        const QString program = m_newTaskProgram;
        // Cleared before the deferred call, so the preset program opens the wizard once only.
        m_newTaskProgram.clear();
        // Once the list is on the screen, so that the dialog opens over it.
        QTimer::singleShot(0, this, [this, program] { OpenNewTask(program); });
    }
}

void TTaskListForm::done(int result)
{
    TWindowStateStore windowState;
    windowState.SaveGeometry(*this);
    windowState.SaveColumns(formName, m_ui->grdTasks->objectName(),
                            *m_ui->grdTasks->horizontalHeader());
    QDialog::done(result);
}

void TTaskListForm::Refresh()
{
    // SetJobs resets the model and drops the selection, so the selected task's name is kept to
    // select it again afterwards.
    const std::optional<TCronJob> job = selectedJob();
    const QString selected = job ? QString::fromStdString(job->Name) : QString();
    try {
        const std::vector<TCronJob> jobs = m_crontab.Load().Jobs();
        m_model->SetJobs(jobs, QDateTime::currentDateTime());
        // The one-task wording is picked by hand; otherwise %n takes the count, e.g. 3 gives "3
        // tasks, read at 14:05:09".
        m_ui->lblStatus->setText((jobs.size() == 1
                                      ? tr("1 task, read at %1.")
                                      : tr("%n tasks, read at %1.", nullptr, int(jobs.size())))
                                     .arg(QTime::currentTime().toString("HH:mm:ss")));
    } catch (const Exception &error) {
        // On failure the grid is emptied rather than left showing old tasks, and no row is
        // selected.
        m_model->SetJobs({}, QDateTime::currentDateTime());
        m_ui->lblStatus->setText(tr("The crontab could not be read."));
        showError(error);
        return;
    }
    selectTask(selected);
}

void TTaskListForm::OpenNewTask(const QString &programFile)
{
    // Made on the heap because it opens window-modally and outlives this call; openWizard makes it
    // delete itself on close.
    auto *wizard = new TNewTaskWizard(this);
    if (!programFile.isEmpty())
        wizard->SetProgramFile(programFile);
    openWizard(wizard);
}

void TTaskListForm::openWizard(TNewTaskWizard *wizard)
{
    wizard->SetCrontab(m_crontab);
    wizard->SetUserDialogs(m_messages);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    // The list is reloaded whatever the result. After Ok, the task is selected by the name Ok
    // wrote, which can differ from the name that was selected before.
    connect(wizard, &QDialog::finished, this, [this, wizard](int result) {
        Refresh();
        if (result == QDialog::Accepted)
            selectTask(QString::fromStdString(wizard->Job().Name));
    });
    // open() returns at once; the rest happens in the finished handler.
    wizard->open();
}

void TTaskListForm::editSelected()
{
    const std::optional<TCronJob> job = selectedJob();
    if (!job)
        return;
    auto *wizard = new TNewTaskWizard(this);
    // The wizard gets a copy; the crontab changes only when its Ok writes the task.
    wizard->SetJob(*job);
    openWizard(wizard);
}

void TTaskListForm::runSelected()
{
    const std::optional<TCronJob> job = selectedJob();
    if (!job)
        return;
    const QString name = QString::fromStdString(job->Name);
    try {
        // A failure is reported twice, in the status line and in a message box.
        m_crontab.RunJobNow(job->Name);
        m_ui->lblStatus->setText(
            tr("Started \"%1\" at %2.").arg(name, QTime::currentTime().toString("HH:mm:ss")));
    } catch (const Exception &error) {
        m_ui->lblStatus->setText(tr("\"%1\" did not start.").arg(name));
        showError(error);
    }
}

void TTaskListForm::deleteSelected()
{
    const std::optional<TCronJob> job = selectedJob();
    if (!job)
        return;
    const QString question =
        tr("Delete the scheduled task \"%1\"?").arg(QString::fromStdString(job->Name));
    // Nothing is deleted unless the user answers Yes.
    if (!m_messages->Confirm(this, question))
        return;
    try {
        m_crontab.DeleteJob(job->Name);
    } catch (const Exception &error) {
        showError(error);
    }
    // Refreshed even after a failed delete, so the list shows what the crontab holds.
    Refresh();
}

void TTaskListForm::updateButtons()
{
    const bool selected = selectedJob().has_value();
    m_ui->btnEdit->setEnabled(selected);
    m_ui->btnRunNow->setEnabled(selected);
    m_ui->btnDelete->setEnabled(selected);
}

std::optional<TCronJob> TTaskListForm::selectedJob() const
{
    // With several rows selected, only the first one counts.
    const QModelIndexList rows = m_ui->grdTasks->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_model->Job(rows.first().row());
}

void TTaskListForm::selectTask(const QString &name)
{
    // When the task is gone, e.g. after Delete, the first row is selected instead; an empty list
    // selects nothing.
    int row = m_model->RowOf(name);
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_ui->grdTasks->selectRow(row);
    // Called directly, because selecting a row that is already selected emits no selectionChanged.
    updateButtons();
}

void TTaskListForm::showError(const Exception &error)
{
    m_messages->ShowError(this, QString::fromStdString(error.Message()), windowTitle());
}
