/*
 * Runs posted jobs one at a time on one thread and hands each result back to this object's thread.
 * Post files the receiver and Done under a new token, queues the work under m_mutex and wakes the
 * thread. runQueue runs the work, catches its exception into the result, reads the connection
 * state through the probe, then queues finish. finish looks the token up, emits JobFinished and
 * calls Done. IsBusy only tells whether a callback is still waiting.
 */
#include "UServerWorker.h"

#include "UExceptions.h"

#include <QMetaObject>

void TServerJobResult::RethrowError() const
{
    if (Thrown)
        std::rethrow_exception(Thrown);
}

// Rethrows into a local try to test the exception's class: EAbort or any class derived from it
// answers true.
bool TServerJobResult::Aborted() const
{
    if (!Thrown)
        return false;
    try {
        std::rethrow_exception(Thrown);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

TServerWorker::TServerWorker(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name))
{
    setObjectName(m_name);
}

TServerWorker::~TServerWorker()
{
    Stop();
}

quint64 TServerWorker::Post(QObject *receiver, Work work, Done done)
{
    const quint64 token = ++m_lastToken;
    // Read before the callback is added, so that only the move from idle to busy emits
    // BusyChanged(true).
    const bool wasBusy = IsBusy();
    m_callbacks.emplace(token, std::make_pair(QPointer<QObject>(receiver), std::move(done)));
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopped = m_stopping;
        if (!stopped) {
            m_queue.push_back(TJob{token, std::move(work)});
            // The thread starts on the first post and runs until Stop; later posts reuse it.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { runQueue(); });
        }
    }
    if (!wasBusy)
        emit BusyChanged(true);
    // After Stop the work never runs, but Done still gets a failed result, queued so that it
    // arrives after Post has answered its token.
    if (stopped) {
        const QString closing = QStringLiteral("The program is closing.");
        const TServerJobResult result{token, true, closing,
                                      std::make_exception_ptr(Exception(closing.toStdString()))};
        QMetaObject::invokeMethod(
            this, [this, result] { finish(result); }, Qt::QueuedConnection);
    } else {
        m_wake.notify_one();
    }
    return token;
}

void TServerWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void TServerWorker::runQueue()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Once stopping, the queue is empty (Stop clears it and Post no longer pushes), so an
            // empty queue here ends the thread.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        TServerJobResult result;
        result.Token = job.Token;
        try {
            job.Run();
        } catch (const std::exception &error) {
            result.Failed = true;
            result.Error = QString::fromUtf8(error.what());
            result.Thrown = std::current_exception();
        } catch (...) {
            result.Failed = true;
            result.Error = QStringLiteral("Unknown error");
            result.Thrown = std::current_exception();
        }
        // The job's captures (a promise among them) end on this thread, before Done runs.
        job.Run = nullptr;
        // Runs before the result is copied into the queued call, because a throwing probe can turn
        // a succeeded result into a failure.
        publishState(result);
        // Queued to this object's (the GUI) thread; dropped with the object if it is gone.
        QMetaObject::invokeMethod(
            this, [this, result] { finish(result); }, Qt::QueuedConnection);
    }
}

void TServerWorker::SetStateProbe(std::function<TConnectionState()> probe)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_probe = std::move(probe);
}

TConnectionState TServerWorker::ConnectionState() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_state;
}

void TServerWorker::publishState(TServerJobResult &result)
{
    std::function<TConnectionState()> probe;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock and called outside it, so a slow probe does not hold up Post.
        probe = m_probe;
    }
    if (!probe)
        return;
    TConnectionState state;
    try {
        state = probe();
    } catch (const std::exception &error) {
        // The state stays as last read; the job that left the connection unreadable fails.
        if (!result.Failed) {
            result.Failed = true;
            result.Error = QString::fromUtf8(error.what());
            result.Thrown = std::current_exception();
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (state == m_state)
            return;
        m_state = state;
        m_connected = state.Connected;
    }
    QMetaObject::invokeMethod(
        this, [this, state] { emit ConnectionStateChanged(state); }, Qt::QueuedConnection);
}

void TServerWorker::finish(const TServerJobResult &result)
{
    const auto found = m_callbacks.find(result.Token);
    if (found == m_callbacks.end())
        return;
    const QPointer<QObject> receiver = found->second.first;
    // Moved out and erased before Done runs: inside the last job's Done, IsBusy is already false.
    // A receiver destroyed meanwhile leaves a null QPointer, so Done is skipped while JobFinished
    // still goes out.
    const Done done = std::move(found->second.second);
    m_callbacks.erase(found);
    emit JobFinished(result.Token, result.Failed, result.Error);
    if (receiver && done)
        done(result);
    if (!IsBusy())
        emit BusyChanged(false);
}
