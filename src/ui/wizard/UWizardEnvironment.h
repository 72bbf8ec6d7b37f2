#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IUserDialogs;
class QObject;
class TConvertSessionObjectFactory;
class TDBObjectFactory;
class TMongoConnection;
class TMongoObjectFactory;
class TServerWorker;
class TSessionManager;
class TWindowStateStore;

// What every part of a wizard works with: the user's dialogs, the workers of both connections,
// the session manager that saves sessions, the factories of the session and of both sides, and
// the window-state store. The main window (or a test) makes one per wizard; nothing in it is
// owned but the steps it waits for.
//
// Server work is asked for, never waited for: Ask posts the work to the worker that owns the
// connection and the wizard goes on in the continuation, on the GUI thread. Steps run in the
// order a straight program would run them: what a continuation asks for comes before the
// steps that were queued behind it, so "Ask, then Then" reads as "do, then go on".
class TWizardEnvironment
{
public:
    using Step = std::function<void()>;
    using Failure = std::function<void(std::exception_ptr error)>;

    TWizardEnvironment(IUserDialogs &dialogs, TServerWorker &sourceWorker,
                       TServerWorker &targetWorker, TSessionManager &sessionManager,
                       TConvertSessionObjectFactory &factory, TDBObjectFactory &source,
                       TMongoObjectFactory &target, TWindowStateStore &windowState);
    ~TWizardEnvironment();
    TWizardEnvironment(const TWizardEnvironment &) = delete;
    TWizardEnvironment &operator=(const TWizardEnvironment &) = delete;

    IUserDialogs &Dialogs;
    // Owns the MySQL connection: every source call of the wizard goes to it.
    TServerWorker &SourceWorker;
    // Owns the MongoDB connection (the main window's target worker): collection lists,
    // collection checks and the destination's reads go to it.
    TServerWorker &TargetWorker;
    TSessionManager &SessionManager;
    TConvertSessionObjectFactory &Factory;
    TDBObjectFactory &Source;
    TMongoObjectFactory &Target;
    TWindowStateStore &WindowState;
    // Opens the MongoDB query window modally on a query ("db.<collection>.find()"); empty
    // while the program has none, and then the convert page cannot show its collection.
    std::function<void(QWidget *parent, const QString &query)> ViewQuery;
    // Told when the wizard starts and stops waiting for its steps: the window takes no input
    // meanwhile, so that nothing the user does acts on a half-updated page.
    std::function<void(bool busy)> OnBusyChanged;

    // Runs the work on the worker; then runs on the GUI thread once it has ended. A failed
    // work calls failed instead (without one, its message is shown on the page).
    void Ask(QWidget *page, TServerWorker &worker, Step work, Step then, Failure failed = {});
    // Runs the step once every step queued before it (and all they asked for) has run; at
    // once when nothing is waited for.
    void Then(Step step);
    // Drops the steps not run yet and the answer of the work under way, and blocks until that
    // work has left the worker's thread (its server time-outs bound the wait): a wizard going
    // away calls it, since the work and its steps reach into the wizard.
    void Cancel();
    // Steps are queued or server work is being waited for.
    bool IsBusy() const { return m_running || !m_queue.empty(); }
    // The message of an error that crossed from a worker.
    static QString ErrorText(const std::exception_ptr &error);

    // The window's MongoDB logon, for source-worker work that reaches the target over a
    // connection of its own (TMongoRunConnection) rather than the target worker's: a copy
    // taken on the GUI thread, and whether the window is logged on.
    struct TTargetLogon
    {
        std::shared_ptr<const TMongoConnection> Logon;
        bool Connected = false;
    };
    TTargetLogon CopyTargetLogon() const;

private:
    struct TItem
    {
        TServerWorker *Worker = nullptr;
        Step Work;
        Step Then;
        Failure Failed;
        QPointer<QWidget> Page;
    };

    void add(TItem item);
    void runNext();
    // Runs a step on the GUI thread; what it queues goes to the front of the queue.
    void runStep(TItem &item, const std::exception_ptr &error);
    void showError(QWidget *page, const std::exception_ptr &error);
    void updateBusy();

    // How far the worker is with an asked work: a cancelled work that has not started never
    // starts, one under way is waited for.
    struct TGate
    {
        std::mutex Mutex;
        std::condition_variable Ended;
        bool Running = false;
        bool Cancelled = false;
    };

    std::deque<TItem> m_queue;
    std::shared_ptr<TGate> m_gate;
    std::vector<TItem> *m_collecting = nullptr;
    bool m_running = false;
    bool m_busy = false;
    // Receives the workers' answers; gone with the environment, and so are they.
    std::unique_ptr<QObject> m_receiver;
};
