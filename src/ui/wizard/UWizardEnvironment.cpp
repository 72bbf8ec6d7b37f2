/*
 * Queues the wizard's steps and server work so that the GUI thread runs them one at a time, in the
 * order a straight program would. Ask and Then go through add: inside a running step it collects
 * the item, and otherwise it appends the item and calls runNext. runNext runs plain steps at once
 * and posts worker items, then stops until the worker's answer resumes it. runStep sets
 * m_collecting, m_change and m_depth around each step, so what a step asks for goes to the queue
 * front and belongs to the same change. Edit and dropChanges mark an area's shared TChange so
 * isDropped skips stale steps and answers, and Cancel uses TGate to stop or await the work.
 */
#include "UWizardEnvironment.h"

#include "UExceptions.h"
#include "UMongoConnection.h"
#include "UMongoObjectFactory.h"
#include "UServerWorker.h"
#include "UUserDialogs.h"

#include <QObject>

#include <utility>

// Only references are kept, so every object passed in must outlive the environment; m_receiver is
// made here and replaced only by Cancel, so Post never gets a null receiver.
TWizardEnvironment::TWizardEnvironment(IUserDialogs &dialogs, TServerWorker &sourceWorker,
                                       TServerWorker &targetWorker,
                                       TSessionManager &sessionManager,
                                       TConvertSessionObjectFactory &factory,
                                       TDBObjectFactory &source, TMongoObjectFactory &target,
                                       TWindowStateStore &windowState)
    : Dialogs(dialogs), SourceWorker(sourceWorker), TargetWorker(targetWorker),
      SessionManager(sessionManager), Factory(factory), Source(source), Target(target),
      WindowState(windowState), m_receiver(std::make_unique<QObject>())
{}

TWizardEnvironment::~TWizardEnvironment() = default;

void TWizardEnvironment::Ask(QWidget *page, TServerWorker &worker, Step work, Step then,
                             Failure failed)
{
    // The worker pointer is what makes runNext post this item instead of running it; add stamps it
    // with the change of the code running now.
    add(TItem{&worker, std::move(work), std::move(then), std::move(failed), page, nullptr});
}

void TWizardEnvironment::Then(Step step)
{
    // No worker and no page: runNext runs it on the spot when it reaches the front, and a failure
    // in it is shown with no parent window.
    add(TItem{nullptr, {}, std::move(step), {}, nullptr, nullptr});
}

void TWizardEnvironment::Edit(const void *area, QWidget *page, Step apply)
{
    // Applied at once in two cases: inside a step or nested edit (m_depth above zero), where it
    // joins the running change, or when nothing is queued or awaited. An edit typed while a worker
    // call runs takes the held path below.
    if (m_depth > 0 || !IsBusy()) {
        // Inside a step the change is the step's own; otherwise the user's edit starts one.
        const std::shared_ptr<TChange> change =
            m_depth > 0 ? m_change : std::make_shared<TChange>(TChange{area, false});
        // The outer change is put back after apply, so an Edit nested in a step leaves the step's
        // change in place; whatever apply asks for through Ask or Then is stamped with change by
        // add.
        const std::shared_ptr<TChange> outer = std::exchange(m_change, change);
        ++m_depth;
        // An exception from apply is shown on the page rather than passed on, so the depth and the
        // change below get restored.
        try {
            apply();
        } catch (...) {
            showError(page, std::current_exception());
        }
        --m_depth;
        m_change = outer;
        return;
    }
    // Held path: the area's earlier edits are marked dropped before this edit is queued with a
    // fresh, undropped TChange, so only the newest edit's steps survive.
    dropChanges(area);
    m_queue.push_back(TItem{
        nullptr, {}, std::move(apply), {}, page, std::make_shared<TChange>(TChange{area, false})});
    runNext();
}

void TWizardEnvironment::dropChanges(const void *area)
{
    // Items of one edit share the TChange pointer, so setting Dropped once marks every step of it,
    // including steps that edit's steps queue later.
    for (TItem &item : m_queue)
        if (item.Change && item.Change->Area == area)
            item.Change->Dropped = true;
    // The work under way is not stopped; only its answer is ignored when the callback finds
    // Dropped set.
    if (m_runningChange && m_runningChange->Area == area)
        m_runningChange->Dropped = true;
}

TWizardEnvironment::TTargetLogon TWizardEnvironment::CopyTargetLogon() const
{
    // The target worker logs on only when the main window asks it to, which it cannot while
    // a wizard (a modal window) is open: the logon stands still while it is copied.
    auto logon = std::make_shared<TMongoConnection>();
    logon->CopyLogon(Target.GetConnection());
    // Returned through a shared pointer to const, so source-worker work can hold the copy after
    // this call returns.
    return TTargetLogon{std::move(logon), TargetWorker.IsConnected()};
}

QString TWizardEnvironment::ErrorText(const std::exception_ptr &error)
{
    // An empty pointer gives an empty text.
    if (!error)
        return QString();
    try {
        // Rethrowing is how the stored object is reached: any std::exception gives its what()
        // text, anything else a translated fallback.
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return QString::fromStdString(caught.what());
    } catch (...) {
        return QObject::tr("Unknown error");
    }
}

void TWizardEnvironment::Cancel()
{
    // Under the lock, Cancelled and the work's own start check cannot interleave: either the work
    // sees Cancelled and never runs, or Cancel waits until TClose clears Running.
    if (m_gate) {
        TGate &gate = *m_gate;
        std::unique_lock<std::mutex> lock(gate.Mutex);
        gate.Cancelled = true;
        // Blocks the GUI thread until the work's TClose clears Running and notifies.
        gate.Ended.wait(lock, [&gate] { return !gate.Running; });
    }
    m_gate.reset();
    // A new receiver: the answer of the work just ended is not heard.
    m_receiver = std::make_unique<QObject>();
    m_queue.clear();
    m_runningChange.reset();
    // Cleared by hand, since the callback that would clear it is no longer heard.
    m_running = false;
    updateBusy();
}

void TWizardEnvironment::add(TItem item)
{
    item.Change = m_change;
    // While a step runs, new items wait in its collection and runStep moves them to the queue
    // front afterwards; runNext is not re-entered from inside the step.
    if (m_collecting) {
        m_collecting->push_back(std::move(item));
        return;
    }
    m_queue.push_back(std::move(item));
    runNext();
}

void TWizardEnvironment::runNext()
{
    // Plain steps run back to back; the loop stops at the first worker item, whose answer resumes
    // it later.
    while (!m_running && !m_queue.empty()) {
        TItem item = std::move(m_queue.front());
        m_queue.pop_front();
        // A newer edit of the same area has taken the place of the one this step serves.
        if (isDropped(item))
            continue;
        // A Then item runs here with no error; what it queues goes to the front and is picked up
        // by the next turn of the loop.
        if (!item.Worker) {
            runStep(item, nullptr);
            continue;
        }
        // Set before the post so IsBusy holds and Edit holds user edits until the callback clears
        // it.
        m_running = true;
        updateBusy();
        if (item.Page)
            item.Page->setCursor(Qt::BusyCursor);
        // Moved into shared storage because the callback needs the item after this function
        // returns.
        auto pending = std::make_shared<TItem>(std::move(item));
        m_runningChange = pending->Change;
        TServerWorker &worker = *pending->Worker;
        auto gate = std::make_shared<TGate>();
        m_gate = gate;
        // The work is wrapped so the worker thread checks the gate first: a cancelled work never
        // starts, and Running tells Cancel whether it must wait.
        Step work = [gate, work = std::move(pending->Work)] {
            {
                std::lock_guard<std::mutex> lock(gate->Mutex);
                if (gate->Cancelled)
                    return;
                gate->Running = true;
            }
            // Running is cleared in a destructor so it is cleared even when work throws, which
            // Cancel's wait depends on.
            struct TClose
            {
                TGate &Gate;
                ~TClose()
                {
                    {
                        std::lock_guard<std::mutex> lock(Gate.Mutex);
                        Gate.Running = false;
                    }
                    // Notified after the lock is released, waking Cancel's wait.
                    Gate.Ended.notify_all();
                }
            } close{*gate};
            work();
        };
        worker.Post(m_receiver.get(), std::move(work),
                    [this, pending](const TServerJobResult &result) {
                        m_running = false;
                        m_gate.reset();
                        m_runningChange.reset();
                        if (pending->Page)
                            pending->Page->unsetCursor();
                        // The answer for an older choice is not shown: a newer edit asks again.
                        if (isDropped(*pending)) {
                            runNext();
                            return;
                        }
                        // The exception itself, so that a continuation catches an abort or a
                        // server error by its class.
                        const std::exception_ptr error =
                            !result.Failed ? nullptr
                            : result.Thrown
                                ? result.Thrown
                                : std::make_exception_ptr(Exception(result.Error.toStdString()));
                        // A success gives a null pointer and runStep calls Then; a failure with
                        // Error text "x" and nothing thrown arrives as Exception("x").
                        runStep(*pending, error);
                        // Carries on with what the step queued, which now sits in front of the
                        // older items.
                        runNext();
                    });
        return;
    }
    updateBusy();
}

void TWizardEnvironment::runStep(TItem &item, const std::exception_ptr &error)
{
    // The window takes input while a step runs: a step may show a modal box or dialog, which
    // must answer the user; nothing else reaches the window meanwhile.
    if (m_busy) {
        m_busy = false;
        if (OnBusyChanged)
            OnBusyChanged(false);
    }
    // Collects what the step queues so it can be inserted as one block ahead of the items queued
    // earlier; the outer collection pointer is saved and restored around the step.
    std::vector<TItem> added;
    std::vector<TItem> *outer = m_collecting;
    m_collecting = &added;
    const std::shared_ptr<TChange> outerChange = std::exchange(m_change, item.Change);
    ++m_depth;
    try {
        if (error) {
            // A failure goes to the item's own handler, or is shown on its page when there is
            // none; a success runs Then if set.
            if (item.Failed)
                item.Failed(error);
            else
                showError(item.Page, error);
        } else if (item.Then) {
            item.Then();
        }
    } catch (...) {
        showError(item.Page, std::current_exception());
    }
    --m_depth;
    m_change = outerChange;
    m_collecting = outer;
    // Pushed to the front in reverse so they keep their order: items A and B added during the step
    // end up as A, B, then the older queue.
    for (auto entry = added.rbegin(); entry != added.rend(); ++entry)
        m_queue.push_front(std::move(*entry));
}

void TWizardEnvironment::showError(QWidget *page, const std::exception_ptr &error)
{
    // A page already destroyed (the QPointer is null) or no page shows the error with no parent
    // window.
    Dialogs.ShowError(page ? page->window() : nullptr, ErrorText(error));
}

void TWizardEnvironment::updateBusy()
{
    const bool busy = IsBusy();
    // OnBusyChanged is called only when the state flips.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (OnBusyChanged)
        OnBusyChanged(busy);
}
