#include "UConvertMiscController.h"

#include "ui_USimpleSummaryDlg.h"

#include "UConvertMiscOptions.h"
#include "UFileNameEdit.h"
#include "UFileUtils.h"
#include "UUIPackage.h"
#include "UUserDialogs.h"
#include "UWizardEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QSpinBox>

QString TConvertMiscController::DefaultLogFile()
{
    return QString::fromStdString(GetConfigFolder("Tarvelox")) +
           QDate::currentDate().toString("yyyyMMdd") + ".log";
}

void TConvertMiscController::InitUI()
{
    if (m_options) {
        controls().edtErrorsToAllow->setValue(m_options->ErrorsToAllow);
        showCreateIndexes();
        controls().chkVerify->setChecked(m_options->Verify);
    }
    TFileNameEdit &logFile = *controls().edtLogFile;
    // A log file is chosen, not typed, so that every name was checked when it was set.
    logFile.SetTypingAllowed(false);
    TWizardEnvironment &environment = Environment();
    logFile.Browse = [&environment, &logFile](const QString &current) {
        return environment.Dialogs.ChooseSaveFile(
            logFile.window(), QCoreApplication::translate("TConvertMiscController", "Log File"),
            QCoreApplication::translate("TConvertMiscController",
                                        "Log files (*.log);;All files (*)"),
            current, "log");
    };
    QObject::connect(&logFile, &TFileNameEdit::FileNameChanged, &logFile,
                     [this](const QString &fileName) { logFileChanged(fileName); });
    logFile.SetFileName(DefaultLogFile());
}

// The file is opened for appending, as a run writes it: an existing log (an earlier run's of
// the same day) keeps its lines, and a name that cannot be written is refused at once.
void TConvertMiscController::logFileChanged(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (file.open(QIODevice::Append))
        return;
    Environment().Dialogs.ShowMessage(
        controls().edtLogFile->window(),
        QCoreApplication::translate(
            "TConvertMiscController",
            "Can not create log file \"%1\": %2, please select another file.")
            .arg(fileName, file.errorString()));
    controls().edtLogFile->SetFileName(QString());
}

void TConvertMiscController::SaveOptions()
{
    m_options->ErrorsToAllow = controls().edtErrorsToAllow->value();
    m_options->LogFile = controls().edtLogFile->FileName().toStdString();
    if (m_options->HasSourceIndexes)
        m_options->CreateIndexes = controls().chkCreateIndexes->isChecked();
    m_options->Verify = controls().chkVerify->isChecked();
}

void TConvertMiscController::showCreateIndexes()
{
    // A query's rows come from no one table: there are no indexes to carry over, which the
    // page says in place of the tick.
    controls().chkCreateIndexes->setVisible(m_options->HasSourceIndexes);
    controls().lblNoIndexes->setVisible(!m_options->HasSourceIndexes);
    controls().chkCreateIndexes->setChecked(m_options->HasSourceIndexes &&
                                            m_options->CreateIndexes);
}

void TConvertMiscController::LoadOptions()
{
    controls().edtErrorsToAllow->setValue(m_options->ErrorsToAllow);
    controls().edtLogFile->SetFileName(QString::fromStdString(m_options->LogFile));
    showCreateIndexes();
    controls().chkVerify->setChecked(m_options->Verify);
}
