/*
 * Drives a conversion run for the convert page. Execute first checks the source logon on the
 * source worker and collects any logon errors. startRun then either hands a Replicate session to
 * the replication controller, or posts the executor to the source worker with its own MongoDB
 * connection. The run's end comes back on the window thread through the receiver, where endRun
 * records the incremental mark and progress before calling finished. A shared gate lets the
 * destructor block until the worker thread has left the run.
 */
#include "UConvertSessionExecuteController.h"

#include "ui_UOutputDlg.h"

#include "UConvertMiscOptions.h"
#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UDestSetOptions.h"
#include "UExceptionStat.h"
#include "UMongoRunConnection.h"
#include "UMysqlDBLogonOption.h"
#include "UProgressConvertOutputer.h"
#include "UReplicationRunController.h"
#include "URunDisplay.h"
#include "URunProgress.h"
#include "UServerWorker.h"
#include "UUIPackage.h"
#include "UUniConnection.h"
#include "UUserDialogs.h"
#include "UWizardEnvironment.h"

#include <QApplication>
#include <QStringList>

#include <memory>

// The outputer is handed to the executor once; the display it writes to is attached later, in
// InitUI.
TConvertSessionExecuteController::TConvertSessionExecuteController()
    : m_executor(std::make_unique<TConvertSessionExecutor>()),
      m_outputer(std::make_unique<TProgressConvertOutputer>()),
      m_receiver(std::make_unique<QObject>()), m_gate(std::make_shared<TRunGate>()),
      m_progress(std::make_unique<TRunProgress>())
{
    m_executor->SetOutputer(m_outputer.get());
    m_executor->SetGUIMode(true);
    m_progress->ResumeName = "Resume";
}

TConvertSessionExecuteController::~TConvertSessionExecuteController()
{
    StopAndWait();
}

void TConvertSessionExecuteController::StopAndWait()
{
    // With no run going this returns at once; during a replication run the gate was never closed,
    // so the wait below does not block.
    if (!m_running)
        return;
    // The run works on this controller's session and executor: it must end first.
    m_finished = nullptr;
    // The wait sleeps until the job's TOpen guard clears Running and notifies.
    m_executor->Stop();
    std::unique_lock<std::mutex> lock(m_gate->Mutex);
    m_gate->Ended.wait(lock, [this] { return !m_gate->Running; });
}

void TConvertSessionExecuteController::InitUI()
{
    const Ui::TOutputDlg &output = m_package->Controls();
    // FlushDisplay shows the run's queued output on the page through this display.
    m_display =
        std::make_unique<TQueuedRunDisplay>(output.pbConvert, output.lblMessage, output.memOutput,
                                            output.lblPercent, output.lblNotify);
    m_outputer->Setup(m_display.get(), m_display.get());
    // Until InitUI has run, m_replication is null and startRun always takes the ordinary path.
    m_replication = std::make_unique<TReplicationRunController>(Environment(), *m_outputer,
                                                                *m_display, *output.memOutput);
}

void TConvertSessionExecuteController::SetSession(TConvertSession *session)
{
    m_session = session;
    m_executor->SetSession(session);
}

void TConvertSessionExecuteController::Execute(std::function<void(bool result)> finished)
{
    TWizardEnvironment &environment = Environment();
    TDBLogon &logon = environment.Source.GetLogon();
    // The resume request is used up here, so it applies to this Execute only, even when the check
    // fails.
    const bool resume = m_resume;
    m_resume = false;
    // The logon reports a failed reopening through its handler, on the worker's thread: the
    // texts are kept and shown once the check has ended.
    auto errors = std::make_shared<QStringList>();
    auto usable = std::make_shared<bool>(false);
    auto mutex = std::make_shared<std::mutex>();
    // The logon's handler is swapped for one that only collects texts under the mutex; checked
    // puts the old handler back.
    const auto showError = logon.OnShowError;
    logon.OnShowError = [errors, mutex](const std::string &text) {
        std::lock_guard<std::mutex> lock(*mutex);
        errors->append(QString::fromStdString(text));
    };
    // Runs on the window thread after the check, whether it succeeded or failed: it restores the
    // handler, copies the texts under the lock, shows them joined by newlines, then starts the run
    // only if EnsureConnected returned true.
    const auto checked = [this, &environment, &logon, showError, errors, usable, mutex, finished,
                          resume] {
        logon.OnShowError = showError;
        QStringList texts;
        {
            std::lock_guard<std::mutex> lock(*mutex);
            texts = *errors;
        }
        if (!texts.isEmpty())
            environment.Dialogs.ShowError(Page(), texts.join('\n'));
        if (*usable)
            startRun(finished, resume);
        else if (finished)
            finished(false);
    };
    // On failure the error text joins the same list and checked runs with usable still false, so
    // finished gets false.
    environment.Ask(
        Page(), environment.SourceWorker, [&logon, usable] { *usable = logon.EnsureConnected(); },
        checked,
        [errors, mutex, checked](std::exception_ptr error) {
            {
                std::lock_guard<std::mutex> lock(*mutex);
                errors->append(TWizardEnvironment::ErrorText(error));
            }
            checked();
        });
}

void TConvertSessionExecuteController::startRun(std::function<void(bool result)> finished,
                                                bool resume)
{
    // A replication run lasts until it is stopped, with a panel of its own.
    if (m_replication && TReplicationRunController::Replicates(*m_session)) {
        // m_running covers the replication run too, so CanResume stays false meanwhile.
        m_running = true;
        m_replication->Start(*m_session, Page(), [this, finished](bool succeeded) {
            m_running = false;
            if (finished)
                finished(succeeded);
        });
        return;
    }
    // The replication panel is hidden for an ordinary run.
    if (m_replication)
        m_replication->HidePanel();
    m_outputer->FileName = m_session->MiscOptions().LogFile;
    m_outputer->Clear();
    m_outputer->Message(
        QCoreApplication::translate("TConvertSessionExecuteController", "Converting...")
            .toStdString());
    // A saved session keeps its progress in its state file, as the command line does; a
    // resumed run reads it where the run it continues left it.
    if (!resume)
        m_progress->SetSessionFile(m_session->FileName);
    // Both flags are reset, so those of an earlier run do not reach this run's endRun.
    m_tracked = false;
    m_incremental = false;
    try {
        m_tracked = m_progress->Prepare(*m_session, resume, *m_outputer);
        // An incremental session reads from its last successful run's mark on, the window's
        // or the command line's.
        if (!m_progress->NothingToResume())
            m_incremental = m_progress->PrepareIncremental(*m_session, false, *m_outputer);
    } catch (const std::exception &error) {
        // A setup error is printed, flushed and reported as false; the executor never starts.
        m_outputer->Message(error.what());
        FlushDisplay();
        if (finished)
            finished(false);
        return;
    }
    FlushDisplay();
    // Nothing left to resume counts as success without a run.
    if (m_progress->NothingToResume()) {
        if (finished)
            finished(true);
        return;
    }
    // A stop asked during an earlier run is cleared before this one starts.
    m_executor->ClearStop();
    // The verifier is a member, so it outlives the run that uses it.
    m_executor->SetVerifier(m_session->MiscOptions().Verify ? &m_verifier : nullptr);
    // The run's error dialog names the errors of this run only.
    TExceptionStat::Clear();
    m_finished = std::move(finished);
    m_running = true;
    {
        // Running is set under the gate's mutex before the job is posted, so a StopAndWait from
        // here on waits for the job.
        std::lock_guard<std::mutex> lock(m_gate->Mutex);
        m_gate->Running = true;
    }
    // The job captures raw pointers and copied values, never this.
    TConvertSessionExecutor *executor = m_executor.get();
    TProgressConvertOutputer *outputer = m_outputer.get();
    TDestSetOptions *destSet = &m_session->DestSetOptions();
    TUniConnection *source = &Environment().Source.GetConnection();
    const std::string sessionFile = m_session->FileName;
    // The run writes over a MongoDB connection of its own, made from the window's logon: the
    // window's connection stays its target worker's alone.
    TWizardEnvironment &environment = Environment();
    const TWizardEnvironment::TTargetLogon target = environment.CopyTargetLogon();
    // Shared because the job writes it on the worker while the completion reads it on the window
    // thread.
    auto result = std::make_shared<bool>(false);
    // The gate is opened on the worker's thread, whatever the run's end: a controller going
    // away waits for it, not for the window's events.
    std::shared_ptr<TRunGate> gate = m_gate;
    environment.SourceWorker.Post(
        m_receiver.get(),
        [executor, outputer, destSet, source, sessionFile, target, result, gate] {
            // TOpen's destructor opens the gate on every exit from the job, an exception from
            // Execute included.
            struct TOpen
            {
                TRunGate &Gate;
                ~TOpen()
                {
                    {
                        std::lock_guard<std::mutex> lock(Gate.Mutex);
                        Gate.Running = false;
                    }
                    Gate.Ended.notify_all();
                }
            } open{*gate};
            // The logon's Source Time Zone wins; without one the session's own [SourceDB]
            // SourceTimeZone holds, as on the command line.
            const TRunSourceTimeZone zone(*source, sessionFile);
            if (zone.FromSession())
                outputer->Message(
                    QCoreApplication::translate(
                        "TConvertSessionExecuteController",
                        "DATETIME and DATE values are read as written in the zone %1 (the "
                        "session's [SourceDB] SourceTimeZone; the logon names none)")
                        .arg(QString::fromStdString(zone.Zone()))
                        .toStdString());
            // The run's own MongoDB connection lives only as long as the job.
            const TMongoRunConnection connection(*target.Logon, target.Connected, *destSet);
            *result = executor->Execute();
        },
        [this, result](const TServerJobResult &job) {
            // A failed job prints its error and counts as unsuccessful, whatever result holds.
            m_running = false;
            if (job.Failed)
                m_outputer->Message(job.Error.toStdString());
            endRun(*result && !job.Failed);
        });
}

void TConvertSessionExecuteController::endRun(bool succeeded)
{
    // The mark is stored as successful only when the run and every item succeeded; an error here
    // is printed and the progress step below still runs.
    if (m_incremental) {
        m_incremental = false;
        try {
            m_progress->FinishIncremental(succeeded && m_executor->AllItemsSucceeded(),
                                          *m_outputer);
        } catch (const std::exception &error) {
            m_outputer->Message("The mark of the run cannot be stored: " +
                                std::string(error.what()));
        }
    }
    // Each flag is cleared before its step, so a second endRun records nothing again.
    if (m_tracked) {
        m_tracked = false;
        try {
            m_progress->Finish(succeeded && m_executor->AllItemsSucceeded(), *m_outputer);
        } catch (const std::exception &error) {
            m_outputer->Message("The progress of the run cannot be recorded: " +
                                std::string(error.what()));
        }
    }
    FlushDisplay();
    // finished is moved out and cleared before the call, so each run's callback is called at most
    // once.
    const std::function<void(bool)> finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished(succeeded);
}

bool TConvertSessionExecuteController::CanResume() const
{
    // False with no session, or while any run, replication included, is going.
    return m_session && !m_running && m_progress->CanResume(*m_session);
}

void TConvertSessionExecuteController::Stop()
{
    // A running replication takes the stop; the executor is not told.
    if (m_replication && m_replication->IsRunning()) {
        m_replication->Stop();
        FlushDisplay();
        return;
    }
    m_executor->Stop();
    FlushDisplay();
    QGuiApplication::setApplicationDisplayName("TarveloxConvert Stop");
}

void TConvertSessionExecuteController::FlushDisplay()
{
    // Before InitUI there is no display, and flushing does nothing.
    if (m_display)
        m_display->Flush();
}
