#pragma once

#include "UDataConvertController.h"
#include "URunVerifier.h"
#include "UTypedArea.h"
#include "UUIPackage.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TConvertSession;
class TConvertSessionExecutor;
class TItemRunRecorder;
class TProgressConvertOutputer;
class TQueuedRunDisplay;
class TReplicationRunController;
class TRunProgress;

// Runs a session on the source worker and shows its progress on the convert page. The run
// reads the MySQL connection, which that worker owns, and writes over a MongoDB connection of
// its own (TMongoRunConnection), opened for the run on its thread and closed at its end. The
// page stays usable while the run lasts; Stop ends it after the row being converted.
class TConvertSessionExecuteController
    : public TTypedArea<TDataConvertController, TConvertExecuteUIPackage>
{
public:
    // The executor and its outputer live as long as the controller: a second run from the
    // same page uses them again.
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;

    void InitUI() override;
    void SetSession(TConvertSession *session);
    // Asks the source worker whether its connection answers (or could be opened again), then
    // starts the run there; finished comes on the window's thread with the executor's result
    // once the run has ended. A connection that cannot be used is shown, nothing runs, and
    // finished comes with false.
    void Execute(std::function<void(bool result)> finished);
    // Ends the running conversion after its current row.
    void Stop();
    bool IsRunning() const { return m_running; }
    // The next Execute continues after the last row the server answered for in the session's
    // last run, as the command line's resume=1 does (TRunProgress).
    void ResumeNextRun() { m_resume = true; }
    // Whether the last run (of one keyed table appending or upserting) failed or was stopped
    // after rows were written, so that a run could continue after them.
    bool CanResume() const;

    TConvertSessionExecutor &Executor() const { return *m_executor; }
    // What each item of the last run came to; null where the page shows one item only.
    virtual const TItemRunRecorder *RunRecorder() const { return nullptr; }
    // Shows what the run reported so far.
    virtual void FlushDisplay();

protected:
    TConvertSession *Session() const { return m_session; }
    // Ends a run that still works on this controller and blocks until the worker's thread
    // has left it (Stop ends a run within a second): a subclass whose members the run uses
    // calls it in its own destructor. No events are handled meanwhile.
    void StopAndWait();

private:
    // The end of a run as the worker's thread knows it.
    struct TRunGate
    {
        std::mutex Mutex;
        std::condition_variable Ended;
        bool Running = false;
    };

    void startRun(std::function<void(bool result)> finished, bool resume);
    // Ends the run on the window's thread: records how far it got (and the mark of an
    // incremental run that succeeded), then tells finished.
    void endRun(bool succeeded);

    TConvertSession *m_session = nullptr;
    std::unique_ptr<TConvertSessionExecutor> m_executor;
    // The summary page's Verify: used by the run's thread while it runs.
    TRunVerifier m_verifier;
    std::unique_ptr<TProgressConvertOutputer> m_outputer;
    std::unique_ptr<TQueuedRunDisplay> m_display;
    // Receives the run's end; gone with the controller.
    std::unique_ptr<QObject> m_receiver;
    std::function<void(bool result)> m_finished;
    std::shared_ptr<TRunGate> m_gate;
    // How far the session's runs got, and the mark of its last successful incremental run: in
    // its state file once it is saved, else here.
    std::unique_ptr<TRunProgress> m_progress;
    bool m_tracked = false;
    // The run reads from the mark of the session's last successful run on.
    bool m_incremental = false;
    bool m_resume = false;
    bool m_running = false;
    // Runs a session whose Load Type is Replicate, with its panel on the page; declared last,
    // so that it goes (waiting for its run) while what the run uses is still here.
    std::unique_ptr<TReplicationRunController> m_replication;
};
