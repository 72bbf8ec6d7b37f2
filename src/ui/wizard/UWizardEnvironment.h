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
//
// The user keeps typing while the wizard waits: an edit of the pages goes through Edit, which
// applies it at once when nothing is waited for, and otherwise holds it until what is waited
// for has run (the worker may be reading the very options the edit would write). A newer edit
// of the same area replaces the one held and drops what the older edit still waits for: its
// steps not run yet and the answer of its work under way, so that only the last choice is
// shown.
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
    // Told when the wizard starts and stops waiting for its steps: the pages' navigation
    // waits meanwhile, so that Next or Back never acts on a half-updated page.
    std::function<void(bool busy)> OnBusyChanged;

    // Runs the work on the worker; then runs on the GUI thread once it has ended. A failed
    // work calls failed instead (without one, its message is shown on the page).
    void Ask(QWidget *page, TServerWorker &worker, Step work, Step then, Failure failed = {});
    // Runs the step once every step queued before it (and all they asked for) has run; at
    // once when nothing is waited for.
    void Then(Step step);
    // A user's edit of an area (a controller, a grid: any object standing for it): applied at
    // once when nothing is waited for, or while a step runs (a step's own changes are no
    // user's); otherwise held until the steps waited for have run, replacing the area's edit
    // held before and dropping what the area's earlier edits still wait for. What the edit
    // asks for belongs to it. A failure is shown on the page.
    void Edit(const void *area, QWidget *page, Step apply);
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
    // The steps that one user's edit set going: dropped together when a newer edit of the
    // same area comes.
    struct TChange
    {
        const void *Area = nullptr;
        bool Dropped = false;
    };

    struct TItem
    {
        TServerWorker *Worker = nullptr;
        Step Work;
        Step Then;
        Failure Failed;
        QPointer<QWidget> Page;
        // The edit the step belongs to; none for the wizard's own steps.
        std::shared_ptr<TChange> Change;
    };

    void add(TItem item);
    void runNext();
    // Runs a step on the GUI thread; what it queues goes to the front of the queue.
    void runStep(TItem &item, const std::exception_ptr &error);
    // Marks what the area's edits still wait for as dropped.
    void dropChanges(const void *area);
    static bool isDropped(const TItem &item) { return item.Change && item.Change->Dropped; }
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
    // The edit the code running now belongs to, and how deep steps and edits are nested.
    std::shared_ptr<TChange> m_change;
    std::shared_ptr<TChange> m_runningChange;
    int m_depth = 0;
    bool m_running = false;
    bool m_busy = false;
    // Receives the workers' answers; gone with the environment, and so are they.
    std::unique_ptr<QObject> m_receiver;
};
