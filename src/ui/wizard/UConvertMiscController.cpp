#include "UConvertMiscController.h"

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
        m_package->edtErrorsToAllow->setValue(m_options->ErrorsToAllow);
        showCreateIndexes();
        m_package->chkVerify->setChecked(m_options->Verify);
    }
    TFileNameEdit &logFile = *m_package->edtLogFile;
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
        m_package->edtLogFile->window(),
        QCoreApplication::translate(
            "TConvertMiscController",
            "Can not create log file \"%1\": %2, please select another file.")
            .arg(fileName, file.errorString()));
    m_package->edtLogFile->SetFileName(QString());
}

void TConvertMiscController::SaveOptions()
{
    m_options->ErrorsToAllow = m_package->edtErrorsToAllow->value();
    m_options->LogFile = m_package->edtLogFile->FileName().toStdString();
    if (m_options->HasSourceIndexes)
        m_options->CreateIndexes = m_package->chkCreateIndexes->isChecked();
    m_options->Verify = m_package->chkVerify->isChecked();
}

void TConvertMiscController::showCreateIndexes()
{
    // A query's rows come from no one table: there are no indexes to carry over, which the
    // page says in place of the tick.
    m_package->chkCreateIndexes->setVisible(m_options->HasSourceIndexes);
    m_package->lblNoIndexes->setVisible(!m_options->HasSourceIndexes);
    m_package->chkCreateIndexes->setChecked(m_options->HasSourceIndexes &&
                                            m_options->CreateIndexes);
}

void TConvertMiscController::LoadOptions()
{
    m_package->edtErrorsToAllow->setValue(m_options->ErrorsToAllow);
    m_package->edtLogFile->SetFileName(QString::fromStdString(m_options->LogFile));
    showCreateIndexes();
    m_package->chkVerify->setChecked(m_options->Verify);
}
