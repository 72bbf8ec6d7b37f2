/*
 * Runs the save-session dialog and turns stored filters into the form Qt's file dialogs take. The
 * caller fills the dialog through the setters, shows it with ShowDialog and reads FileName and
 * MakeBatchFile back. Both confirming buttons first run checkFileName, and the dialog closes only
 * when that check passes. done clears both flags on any ending that is not an accept, and saves
 * the geometry that the constructor restores.
 */
#include "USessionSaveDlg.h"

#include "UFileUtils.h"
#include "USessionFileNameCheck.h"
#include "UStringList.h"
#include "UWindowState.h"
#include "ui_USessionSaveDlg.h"

#include <QPushButton>

TSessionSaveDlg::TSessionSaveDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TSessionSaveDlg>())
{
    m_ui->setupUi(this);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &TSessionSaveDlg::btnSaveClick);
    connect(m_ui->btnBatch, &QPushButton::clicked, this, &TSessionSaveDlg::btnBatchClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnBrowseSessionFile, &QPushButton::clicked, this, &TSessionSaveDlg::chooseFile);
    // Restored after setupUi so that a stored size overrides the layout's defaults.
    TWindowStateStore().RestoreGeometry(*this);
}

TSessionSaveDlg::~TSessionSaveDlg() = default;

void TSessionSaveDlg::SetUserDialogs(IUserDialogs *dialogs)
{
    m_messages = dialogs ? dialogs : &m_defaultDialogs;
}

void TSessionSaveDlg::SetFilter(const std::string &filter)
{
    m_filter = QtFileFilter(filter);
}

void TSessionSaveDlg::SetDefaultExt(const std::string &defaultExt)
{
    m_defaultExt = QString::fromStdString(defaultExt);
}

void TSessionSaveDlg::SetFileName(const QString &fileName)
{
    m_ui->edtSessionFile->setText(fileName);
}

QString TSessionSaveDlg::FileName() const
{
    return m_ui->edtSessionFile->text();
}

void TSessionSaveDlg::SetDescription(const QString &description)
{
    m_ui->lblSessionDesc->setText(description);
}

bool TSessionSaveDlg::ShowDialog()
{
    // The result of exec is not used: m_confirmed is set only by the two buttons and is cleared by
    // done on any other ending.
    exec();
    return m_confirmed;
}

void TSessionSaveDlg::done(int result)
{
    // Cancel, Esc and the window's close button all leave without a confirmation.
    if (result != QDialog::Accepted)
        m_confirmed = m_makeBatchFile = false;
    TWindowStateStore().SaveGeometry(*this);
    QDialog::done(result);
}

bool TSessionSaveDlg::checkFileName()
{
    const TSessionFileNameCheck check = CheckSessionFileName(
        FileName().toStdString(), m_defaultExt.toStdString(), GetDocumentsFolder());
    // The completed name is written back even when the check fails, so the user corrects the name
    // in the form in which it was checked.
    SetFileName(QString::fromStdString(check.FileName));
    if (!check.Passed) {
        m_messages->ShowMessage(this, QString::fromStdString(check.Message));
        m_ui->edtSessionFile->setFocus();
    }
    return check.Passed;
}

void TSessionSaveDlg::btnSaveClick()
{
    if (!checkFileName())
        return;
    m_confirmed = true;
    accept();
}

void TSessionSaveDlg::btnBatchClick()
{
    if (!checkFileName())
        return;
    // Set before accept; done clears it only on a result that is not Accepted, so here it
    // survives.
    m_makeBatchFile = true;
    m_confirmed = true;
    accept();
}

void TSessionSaveDlg::chooseFile()
{
    const QString chosen =
        m_messages->ChooseSaveFile(this, tr("Session File"), m_filter, FileName(), m_defaultExt);
    // An empty answer means the user cancelled, and the typed name stays.
    if (!chosen.isEmpty())
        SetFileName(chosen);
}

// Splits at "|" into name and pattern pairs. For example, "Sessions|*.ses;*.bak" becomes "Sessions
// (*.ses *.bak);;All files (*)", while a name that already holds parentheses is kept as it is. A
// trailing name with no patterns after it is dropped by the loop bound.
QString QtFileFilter(const std::string &storedFilter)
{
    TStringList parts;
    parts.Delimiter = '|';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(storedFilter);
    QStringList filters;
    for (int index = 0; index + 1 < parts.Count(); index += 2) {
        const QString name = QString::fromStdString(parts[index]).trimmed();
        const QString patterns = QString::fromStdString(parts[index + 1]).replace(';', ' ');
        // Qt reads the patterns from the parentheses of the name.
        filters << (name.contains('(') ? name : name + " (" + patterns + ")");
    }
    filters << TSessionSaveDlg::tr("All files (*)");
    return filters.join(";;");
}
