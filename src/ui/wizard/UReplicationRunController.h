#pragma once

#include "UReplicationRun.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QPlainTextEdit;
class QTimer;
class QWidget;
class TConvertSession;
class TProgressConvertOutputer;
class TQueuedRunDisplay;
class TReplicationPanel;
class TWizardEnvironment;

// The convert page's run of a session whose Load Type is Replicate. The run (TReplicationRun)
// works on the source worker, which owns the MySQL connection, and writes over a MongoDB
// connection of its own opened there, as a conversion does; it lasts until Stop, a failure, or
// the window closing. Its lines and the snapshot's progress reach the page through the
// conversion's outputer and display; the panel (TReplicationPanel, placed above the memo) is
// refreshed from the run's Status every half second by a timer of the window's thread, which
// takes a lock only for the copy. Stop asks the run to end at its next checkpoint; the panel
// says "stopping" until Run returns and then shows the state it ended in.
class TReplicationRunController : public QObject
{
    Q_OBJECT
public:
    // memo: the page's memo, above which the panel is placed (in the memo's layout).
    TReplicationRunController(TWizardEnvironment &environment, TProgressConvertOutputer &outputer,
                              TQueuedRunDisplay &display, QPlainTextEdit &memo);
    // Stops a run still under way and waits for the worker to leave it.
    ~TReplicationRunController() override;

    // The session's Load Type is Replicate.
    static bool Replicates(const TConvertSession &session);

    // Checks the session as the command line does (its text is shown and nothing runs when it
    // cannot replicate), shows the panel and starts the run on the source worker; finished
    // comes on the window's thread once Run has returned (true: it ended at a checkpoint).
    void Start(TConvertSession &session, QWidget *page, std::function<void(bool)> finished);
    void Stop();
    bool IsRunning() const { return m_running; }
    // Hides the panel (a run of another Load Type).
    void HidePanel();
    // How the last run ended.
    TReplicationOutcome LastOutcome() const { return m_outcome; }

    static constexpr int RefreshMilliseconds = 500;

private:
    // What the worker's thread and the window's share: the run while it lasts, its last
    // status once it has gone, and whether the run has left the worker.
    struct TShared
    {
        std::mutex Mutex;
        std::condition_variable Ended;
        TReplicationRun *Run = nullptr;
        TReplicationStatus Last;
        bool StopAsked = false;
        bool Running = false;
    };

    void refresh();
    void ended(bool failed, const QString &error);
    void stopAndWait();

    TWizardEnvironment &m_environment;
    TProgressConvertOutputer &m_outputer;
    TQueuedRunDisplay &m_display;
    TReplicationPanel *m_panel = nullptr;
    QTimer *m_timer = nullptr;
    std::shared_ptr<TShared> m_shared;
    std::shared_ptr<TReplicationOutcome> m_result;
    std::function<void(bool)> m_finished;
    TReplicationOutcome m_outcome = TReplicationOutcome::Ended;
    bool m_running = false;
    bool m_stopping = false;
};
