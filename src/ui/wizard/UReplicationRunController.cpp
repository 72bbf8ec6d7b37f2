#include "UReplicationRunController.h"

#include "UConvertMiscOptions.h"
#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UDBObjectFactory.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoRunConnection.h"
#include "UMysqlDBLogonOption.h"
#include "UProgressConvertOutputer.h"
#include "UReplaceCheck.h"
#include "UReplicationPanel.h"
#include "URunDisplay.h"
#include "UServerWorker.h"
#include "USessionFileCheck.h"
#include "UUniConnection.h"
#include "UUserDialogs.h"
#include "UWindowTexts.h"
#include "UWizardEnvironment.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The context of the texts for translators.
struct TReplicationRunTexts
{
    Q_DECLARE_TR_FUNCTIONS(TReplicationRunController)
};

// The session as the pages hold it, checked as the command line checks a session file before
// it logs on: the same check, so that the window refuses what the command line refuses, with
// the same words. Fails with ESessionFileInvalid.
void checkSession(TConvertSession &session)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Exception("A temporary folder for the session's check cannot be made: " +
                        folder.errorString().toStdString());
    const std::string fileName = folder.filePath("session.ini").toStdString();
    session.SaveToFile(fileName);
    CheckSessionFile(fileName, session.ConvertTypeOptions().ConvertType);
}

} // namespace

TReplicationRunController::TReplicationRunController(TWizardEnvironment &environment,
                                                     TProgressConvertOutputer &outputer,
                                                     TQueuedRunDisplay &display,
                                                     QPlainTextEdit &memo)
    : m_environment(environment), m_outputer(outputer), m_display(display),
      m_shared(std::make_shared<TShared>())
{
    // Above the memo's caption, in the memo's own layout: the page's form stays as it is.
    QWidget *host = memo.parentWidget();
    m_panel = new TReplicationPanel(host);
    m_panel->hide();
    if (auto *layout = host ? qobject_cast<QBoxLayout *>(host->layout()) : nullptr) {
        const int memoAt = layout->indexOf(&memo);
        layout->insertWidget(memoAt > 0 ? memoAt - 1 : 0, m_panel);
    }
    m_panel->OnStop = [this] { Stop(); };
    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { refresh(); });
}

TReplicationRunController::~TReplicationRunController()
{
    stopAndWait();
}

void TReplicationRunController::stopAndWait()
{
    // The run works on the wizard's session and this controller's outputer: it must end
    // before they go. Stop ends it within a batch.
    std::unique_lock<std::mutex> lock(m_shared->Mutex);
    m_shared->StopAsked = true;
    if (m_shared->Run)
        m_shared->Run->Stop();
    m_shared->Ended.wait(lock, [this] { return !m_shared->Running; });
}

bool TReplicationRunController::Replicates(const TConvertSession &session)
{
    return TargetLoadType(session) == "Replicate";
}

void TReplicationRunController::HidePanel()
{
    m_panel->hide();
}

void TReplicationRunController::Start(TConvertSession &session, QWidget *page,
                                      std::function<void(bool)> finished)
{
    m_outputer.FileName = session.MiscOptions().LogFile;
    m_outputer.Clear();
    m_outputer.Message(TReplicationRunTexts::tr("Replicating...").toStdString());
    m_panel->ShowStatus(TReplicationStatus(), false);
    m_panel->SetStopAvailable(false);
    m_panel->show();
    try {
        checkSession(session);
    } catch (const ESessionFileInvalid &error) {
        const QString text = TReplicationRunTexts::tr("The session cannot replicate: %1")
                                 .arg(EngineText(error.Message()));
        m_outputer.Message(text.toStdString());
        m_display.Flush();
        TReplicationStatus refused;
        refused.Phase = TReplicationPhase::Failed;
        refused.LastError = error.Message();
        m_panel->ShowStatus(refused, false);
        m_outcome = TReplicationOutcome::NotStarted;
        m_environment.Dialogs.ShowError(page, text);
        if (finished)
            finished(false);
        return;
    }
    TReplicationSettings settings;
    settings.SessionFile = session.FileName;
    try {
        // NewColumns is kept in the session's file only; a session never saved stops at a
        // new column, as a file without the key does.
        if (!session.FileName.empty() && FileExists(session.FileName))
            settings.NewColumns = ReadNewColumns(session.FileName);
    } catch (const std::exception &error) {
        m_outputer.Message(error.what());
        m_display.Flush();
        m_outcome = TReplicationOutcome::NotStarted;
        if (finished)
            finished(false);
        return;
    }
    m_finished = std::move(finished);
    m_running = true;
    m_stopping = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->Mutex);
        m_shared->Run = nullptr;
        m_shared->Last = TReplicationStatus();
        m_shared->StopAsked = false;
        m_shared->Running = true;
    }
    m_panel->SetStopAvailable(true);
    m_timer->start();
    std::shared_ptr<TShared> shared = m_shared;
    auto result = std::make_shared<TReplicationOutcome>(TReplicationOutcome::Failed);
    TConvertSession *running = &session;
    TProgressConvertOutputer *outputer = &m_outputer;
    TUniConnection *source = &m_environment.Source.GetConnection();
    const TWizardEnvironment::TTargetLogon target = m_environment.CopyTargetLogon();
    m_environment.SourceWorker.Post(
        this,
        [shared, result, running, outputer, source, target, settings] {
            // The shared state says the run has gone whatever its end, so that a controller
            // going away waits for this thread rather than for the window's events.
            struct TGone
            {
                TShared &Shared;
                ~TGone()
                {
                    {
                        std::lock_guard<std::mutex> lock(Shared.Mutex);
                        Shared.Run = nullptr;
                        Shared.Running = false;
                    }
                    Shared.Ended.notify_all();
                }
            } gone{*shared};
            const TRunSourceTimeZone zone(*source, settings.SessionFile);
            if (zone.FromSession())
                outputer->Message(
                    TReplicationRunTexts::tr(
                        "DATETIME and DATE values are read as written in the zone %1 (the "
                        "session's [SourceDB] SourceTimeZone; the logon names none)")
                        .arg(QString::fromStdString(zone.Zone()))
                        .toStdString());
            TMongoRunConnection connection(*target.Logon, target.Connected,
                                           running->DestSetOptions());
            TReplicationRun run(*running, *source, connection.Connection(), *outputer, settings);
            {
                std::lock_guard<std::mutex> lock(shared->Mutex);
                shared->Run = &run;
                // Stop may have come before the run existed.
                if (shared->StopAsked)
                    run.Stop();
            }
            *result = run.Run();
            std::lock_guard<std::mutex> lock(shared->Mutex);
            shared->Last = run.Status();
            shared->Run = nullptr;
        },
        [this, result](const TServerJobResult &job) {
            m_outcome = job.Failed ? TReplicationOutcome::Failed : *result;
            ended(job.Failed, job.Error);
        });
}

void TReplicationRunController::Stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(m_shared->Mutex);
        m_shared->StopAsked = true;
        if (m_shared->Run)
            m_shared->Run->Stop();
    }
    m_panel->SetStopAvailable(false);
    refresh();
}

void TReplicationRunController::refresh()
{
    TReplicationStatus status;
    {
        std::lock_guard<std::mutex> lock(m_shared->Mutex);
        status = m_shared->Run ? m_shared->Run->Status() : m_shared->Last;
    }
    // Until Run returns, a run asked to stop is stopping, whatever it last reported.
    if (m_running && status.Phase == TReplicationPhase::Ended)
        status.Phase = TReplicationPhase::Stopping;
    m_panel->ShowStatus(status, m_running && m_stopping);
}

void TReplicationRunController::ended(bool failed, const QString &error)
{
    m_timer->stop();
    m_running = false;
    m_stopping = false;
    m_panel->SetStopAvailable(false);
    TReplicationStatus status;
    {
        std::lock_guard<std::mutex> lock(m_shared->Mutex);
        status = m_shared->Last;
    }
    if (failed) {
        // The run could not be made (a MongoDB logon that failed, a zone the system does not
        // know): its reason is the last error.
        status.Phase = TReplicationPhase::Failed;
        status.LastError = error.toStdString();
        m_outputer.Message(error.toStdString());
    }
    m_panel->ShowStatus(status, false);
    m_display.Flush();
    const std::function<void(bool)> finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished(!failed && m_outcome == TReplicationOutcome::Ended);
}
