#pragma once

#include "UDataConvertController.h"

#include <QObject>

#include <functional>
#include <memory>

class TConvertSession;
class TConvertSessionExecutor;
class TItemRunRecorder;
class TProgressConvertOutputer;
class TQueuedRunDisplay;

// Runs a session on the wizard's worker and shows its progress on the convert page. The page
// stays usable while the run lasts; Stop ends it after the row being converted.
class TConvertSessionExecuteController : public TDataConvertController
{
public:
    // The executor and its outputer live as long as the controller: a second run from the
    // same page uses them again.
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;

    void InitUI() override;
    void SetSession(TConvertSession *session);
    // Starts the run when the source connection answers (or could be opened again); finished
    // comes on the window's thread with the executor's result once the run has ended. False:
    // the connection cannot be used, the reason was shown, nothing ran and finished never
    // comes.
    bool Execute(std::function<void(bool result)> finished);
    // Ends the running conversion after its current row.
    void Stop();
    bool IsRunning() const { return m_running; }

    TConvertSessionExecutor &Executor() const { return *m_executor; }
    // What each item of the last run came to; null where the page shows one item only.
    virtual const TItemRunRecorder *RunRecorder() const { return nullptr; }
    // Shows what the run reported so far.
    virtual void FlushDisplay();

protected:
    TConvertSession *Session() const { return m_session; }
    // Ends a run that still works on this controller and waits for its end: a subclass whose
    // members the run uses calls it in its own destructor.
    void StopAndWait();

private:
    bool ensureConnected();

    TConvertSession *m_session = nullptr;
    std::unique_ptr<TConvertSessionExecutor> m_executor;
    std::unique_ptr<TProgressConvertOutputer> m_outputer;
    std::unique_ptr<TQueuedRunDisplay> m_display;
    // Receives the run's end; gone with the controller.
    std::unique_ptr<QObject> m_receiver;
    std::function<void(bool result)> m_finished;
    bool m_running = false;
};
