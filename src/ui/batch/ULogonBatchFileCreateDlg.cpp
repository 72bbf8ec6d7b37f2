/*
 * Runs the batch-file dialog. It shows the logons and file names from a TLogonBatchOptions; on OK
 * or Schedule Task it copies the edited names back, validates them and has the options write the
 * script. Messages and file choosers go through m_messages, which the task list form shares, so a
 * caller can replace every user dialog at once. m_dialogResult turns true only after a script was
 * created, and ShowDialog returns it once exec returns.
 */
#include "ULogonBatchFileCreateDlg.h"

#include "UFileUtils.h"
#include "ULog.h"
#include "UTaskListForm.h"
#include "UWindowState.h"
#include "ui_ULogonBatchFileCreateDlg.h"

#include <QPushButton>
#include <QUrl>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string fullName(const QLineEdit *edit)
{
    return ExpandFileName(edit->text().trimmed().toStdString());
}

} // namespace

// The task list form is created as a child of the dialog and given the default dialogs;
// SetUserDialogs hands it any later replacement.
TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TLogonBatchFileCreateDlg>()),
      m_taskListForm(new TTaskListForm(this))
{
    m_ui->setupUi(this);
    m_taskListForm->SetUserDialogs(m_messages);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::btnOKClick);
    connect(m_ui->btnScheduleTask, &QPushButton::clicked, this,
            &TLogonBatchFileCreateDlg::btnScheduleTaskClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnBrowseSessionFile, &QPushButton::clicked, this,
            &TLogonBatchFileCreateDlg::chooseSessionFile);
    connect(m_ui->btnBrowseLogFile, &QPushButton::clicked, this, [this] {
        chooseSaveFile(m_ui->edtLogFile, tr("Log File"), tr("Log files (*.log);;All files (*)"),
                       "log");
    });
    connect(m_ui->btnBrowseBatchFile, &QPushButton::clicked, this, [this] {
        chooseSaveFile(m_ui->edtBatchFile, tr("Batch File"),
                       tr("Shell scripts (*.sh);;All files (*)"), TBatchOptions::BatchFileExt);
    });
    // Restoring after setupUi lets the stored geometry override the form's own.
    TWindowStateStore().RestoreGeometry(*this);
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::SetUserDialogs(IUserDialogs *dialogs)
{
    // A null pointer falls back to the dialog's own default dialogs, so m_messages is never null.
    m_messages = dialogs ? dialogs : &m_defaultDialogs;
    m_taskListForm->SetUserDialogs(m_messages);
}

void TLogonBatchFileCreateDlg::SetSessionFile(const std::string &sessionFile)
{
    // The options take the session file and fill the log and batch names from it, which the fields
    // then show.
    m_options.SetSessionFile(sessionFile);
    showFileNames();
}

void TLogonBatchFileCreateDlg::showFileNames()
{
    m_ui->edtSessionFile->setText(fromStd(m_options.SessionFile));
    m_ui->edtLogFile->setText(fromStd(m_options.LogFile));
    m_ui->edtBatchFile->setText(fromStd(m_options.BatchFile));
}

void TLogonBatchFileCreateDlg::ShowLogons()
{
    const std::string sourceType = m_options.GetSourceTypeName();
    if (!sourceType.empty())
        m_ui->lblSourceDBType->setText(tr("%1 (Source DB)").arg(fromStd(sourceType)));
    const std::string destType = m_options.GetDestTypeName();
    if (!destType.empty())
        m_ui->lblDestDBType->setText(tr("%1 (Target DB)").arg(fromStd(destType)));
    // The parameter texts begin with the blank that separates them on a command line.
    m_ui->lblSourceDBOptionString->setText(fromStd(m_options.GetSourceParamsText()).trimmed());
    m_ui->lblDestDBOptionString->setText(fromStd(m_options.GetDestParamsText()).trimmed());
}

bool TLogonBatchFileCreateDlg::ShowDialog()
{
    // The logon labels are refreshed on every showing, since the options can be changed through
    // Options after construction.
    ShowLogons();
    exec();
    return m_dialogResult;
}

void TLogonBatchFileCreateDlg::done(int result)
{
    // Every close, by accept or reject, passes here and stores the geometry.
    TWindowStateStore().SaveGeometry(*this);
    QDialog::done(result);
}

// The names go in as full paths, so that the script runs the same files from any folder.
bool TLogonBatchFileCreateDlg::apply()
{
    m_options.SessionFile = fullName(m_ui->edtSessionFile);
    m_options.LogFile = fullName(m_ui->edtLogFile);
    m_options.BatchFile = fullName(m_ui->edtBatchFile);
    m_options.PasswordsFromEnvironment = m_ui->chkPasswordsFromEnvironment->isChecked();
    // The fields show the expanded paths, so the user sees what the script will use even when a
    // check fails.
    showFileNames();
    // When a check fails, ErrorMessage holds the reason, and it is shown before the focus moves.
    if (!m_options.Validate()) {
        m_messages->ShowMessage(this, fromStd(m_options.ErrorMessage));
        // To the first file name that needs the user (a logon's check has no field here).
        if (m_options.SessionFile.empty() || !FileExists(m_options.SessionFile))
            m_ui->edtSessionFile->setFocus();
        else if (m_options.LogFile.empty())
            m_ui->edtLogFile->setFocus();
        else if (m_options.BatchFile.empty())
            m_ui->edtBatchFile->setFocus();
        return false;
    }
    try {
        m_options.CreateBatchFile();
    } catch (const std::exception &error) {
        // Whatever was written before the failure stays (the logon sections are complete
        // either way); the script is there whole or not at all.
        TLog::GetLogger("Global").Error(error.what());
        m_messages->ShowError(this, QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

QString TLogonBatchFileCreateDlg::CreatedNotice(const QString &script, bool opened)
{
    if (opened)
        return tr("File %1 Created.").arg(script);
    return tr("File %1 Created.\nNo program on this desktop opens it: run it from a terminal "
              "or schedule it as a task.")
        .arg(script);
}

void TLogonBatchFileCreateDlg::btnOKClick()
{
    if (!apply())
        return;
    const QString script = fromStd(m_options.BatchFile);
    m_dialogResult = true;
    // The script is made either way: that no desktop program shows it is no failure.
    const bool opened = m_messages->OpenExternally(QUrl::fromLocalFile(script));
    m_messages->ShowMessage(this, CreatedNotice(script, opened));
    // accept runs done, which stores the geometry and ends the exec in ShowDialog.
    accept();
}

void TLogonBatchFileCreateDlg::btnScheduleTaskClick()
{
    if (!apply())
        return;
    // The task list opens modally with a new task for the script; the dialog closes as created
    // whatever the user does in the task list.
    m_taskListForm->SetNewTaskProgram(fromStd(m_options.BatchFile));
    m_taskListForm->exec();
    m_dialogResult = true;
    accept();
}

void TLogonBatchFileCreateDlg::chooseSessionFile()
{
    const QString chosen = m_messages->ChooseOpenFile(
        this, tr("Session File"), tr("Sessions (*.uld *.ulq *.uls *.ula);;All files (*)"),
        m_ui->edtSessionFile->text());
    // Cancelling the chooser leaves every field as it was.
    if (chosen.isEmpty())
        return;
    // Names the user already gave stay; empty ones follow the session.
    const bool derive = m_ui->edtLogFile->text().isEmpty() && m_ui->edtBatchFile->text().isEmpty();
    // Otherwise only the field changes; apply copies it into the options later.
    if (derive)
        SetSessionFile(chosen.toStdString());
    else
        m_ui->edtSessionFile->setText(chosen);
}

void TLogonBatchFileCreateDlg::chooseSaveFile(QLineEdit *edit, const QString &caption,
                                              const QString &filter, const QString &suffix)
{
    // An empty answer keeps the name already in the field.
    const QString chosen = m_messages->ChooseSaveFile(this, caption, filter, edit->text(), suffix);
    if (!chosen.isEmpty())
        edit->setText(chosen);
}
