#include "UConvertSessionExecuteController.h"

#include "UConvertMiscOptions.h"
#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UExceptionStat.h"
#include "UProgressConvertOutputer.h"
#include "URunDisplay.h"
#include "UServerWorker.h"
#include "UUIPackage.h"
#include "UUserDialogs.h"
#include "UWizardEnvironment.h"

#include <QApplication>
#include <QEventLoop>
#include <QStringList>

#include <memory>

TConvertSessionExecuteController::TConvertSessionExecuteController()
    : m_executor(std::make_unique<TConvertSessionExecutor>()),
      m_outputer(std::make_unique<TProgressConvertOutputer>()),
      m_receiver(std::make_unique<QObject>())
{
    m_executor->SetOutputer(m_outputer.get());
    m_executor->SetGUIMode(true);
}

TConvertSessionExecuteController::~TConvertSessionExecuteController()
{
    StopAndWait();
}

void TConvertSessionExecuteController::StopAndWait()
{
    if (!m_running)
        return;
    // The run works on this controller's session and executor: it must end first.
    m_finished = nullptr;
    m_executor->Stop();
    QEventLoop loop;
    while (m_running)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

void TConvertSessionExecuteController::InitUI()
{
    auto &package = CastOrFail<TConvertExecuteUIPackage>(UIPackage(), "TPartUIPackage",
                                                         "TConvertExecuteUIPackage");
    TOutputUIPackage &output = package.Output();
    m_display =
        std::make_unique<TQueuedRunDisplay>(output.pbConvert, output.lblMessage, output.memOutput,
                                            output.lblPercent, output.lblNotify);
    m_outputer->Setup(m_display.get(), m_display.get());
}

void TConvertSessionExecuteController::SetSession(TConvertSession *session)
{
    m_session = session;
    m_executor->SetSession(session);
}

bool TConvertSessionExecuteController::ensureConnected()
{
    TWizardEnvironment &environment = Environment();
    TDBLogon &logon = environment.Source.GetLogon();
    QStringList errors;
    bool usable = false;
    // The logon reports a failed reopening through its handler, here on the worker's thread:
    // the texts are shown once the check has ended.
    const auto showError = logon.OnShowError;
    logon.OnShowError = [&errors](const std::string &text) {
        errors.append(QString::fromStdString(text));
    };
    try {
        environment.RunOnServer(Page(), [&logon, &usable] { usable = logon.EnsureConnected(); });
    } catch (const std::exception &error) {
        errors.append(QString::fromStdString(error.what()));
    }
    logon.OnShowError = showError;
    if (!errors.isEmpty())
        environment.Dialogs.ShowError(Page(), errors.join('\n'));
    return usable;
}

bool TConvertSessionExecuteController::Execute(std::function<void(bool result)> finished)
{
    if (!ensureConnected())
        return false;
    m_outputer->FileName = m_session->MiscOptions().LogFile;
    m_outputer->Clear();
    m_outputer->Message(
        QCoreApplication::translate("TConvertSessionExecuteController", "Converting...")
            .toStdString());
    FlushDisplay();
    m_executor->ClearStop();
    // The run's error dialog names the errors of this run only.
    TExceptionStat::Clear();
    m_finished = std::move(finished);
    m_running = true;
    TConvertSessionExecutor *executor = m_executor.get();
    auto result = std::make_shared<bool>(false);
    Environment().Worker.Post(
        m_receiver.get(), [executor, result] { *result = executor->Execute(); },
        [this, result](const TServerJobResult &job) {
            m_running = false;
            if (job.Failed)
                m_outputer->Message(job.Error.toStdString());
            FlushDisplay();
            const std::function<void(bool)> finished = std::move(m_finished);
            m_finished = nullptr;
            if (finished)
                finished(*result && !job.Failed);
        });
    return true;
}

void TConvertSessionExecuteController::Stop()
{
    m_executor->Stop();
    FlushDisplay();
    QGuiApplication::setApplicationDisplayName("TarveloxConvert Stop");
}

void TConvertSessionExecuteController::FlushDisplay()
{
    if (m_display)
        m_display->Flush();
}
