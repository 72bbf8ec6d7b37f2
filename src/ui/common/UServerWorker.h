#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// How a job ended; Token is the one Post answered. Error is the failure's message for a
// receiver that only shows it; Thrown is the exception itself, so that a receiver can tell
// failures apart by class (and read their codes) on the GUI thread as it would on the worker.
struct TServerJobResult
{
    quint64 Token = 0;
    bool Failed = false;
    QString Error;
    std::exception_ptr Thrown;

    // Throws the job's exception again, with its class; returns for a job that succeeded.
    void RethrowError() const;
    // The job ended with the silent abort, which nobody shows or logs.
    bool Aborted() const;
};

// What a worker tells of its connection: read on the worker's thread after every job, so that
// the window never asks the connection itself.
struct TConnectionState
{
    bool Connected = false;
    // The logon's name of the connection ("user@host:port:database").
    QString Name;
    // The database the connection works in now.
    QString Database;

    bool operator==(const TConnectionState &other) const = default;
};
Q_DECLARE_METATYPE(TConnectionState)

// Keeps server work off the GUI thread. One worker serves one server connection: its jobs run
// on its own thread one after another, in the order posted, so that the connection never serves
// two at once. Each result comes back to the GUI thread by a queued signal carrying the job's
// token; a receiver that wants only its latest job compares tokens.
class TServerWorker : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<void()>;
    using Done = std::function<void(const TServerJobResult &result)>;

    explicit TServerWorker(QString name, QObject *parent = nullptr);
    ~TServerWorker() override;
    TServerWorker(const TServerWorker &) = delete;
    TServerWorker &operator=(const TServerWorker &) = delete;

    const QString &Name() const { return m_name; }
    // Queues the work and answers its token. Done runs on the GUI thread when the work has
    // ended, unless the receiver is gone by then. An exception of the work is its error.
    quint64 Post(QObject *receiver, Work work, Done done);
    // A job is queued or running (as the GUI thread knows it).
    bool IsBusy() const { return !m_callbacks.empty(); }
    // Drops the queued jobs and waits for the running one, whose server time-outs bound the
    // wait. Later posts fail at once.
    void Stop();

    // How the worker reads its connection's state; it runs on the worker's thread after every
    // job. Set before the first post.
    void SetStateProbe(std::function<TConnectionState()> probe);
    // Any thread: the state as the worker last read it. It is up to date when a job's Done
    // runs.
    TConnectionState ConnectionState() const;
    bool IsConnected() const { return m_connected; }

signals:
    void JobFinished(quint64 token, bool failed, const QString &error);
    void BusyChanged(bool busy);
    // Queued after the job that changed the state and before that job's Done.
    void ConnectionStateChanged(const TConnectionState &state);

private:
    struct TJob
    {
        quint64 Token = 0;
        Work Run;
    };

    void runQueue();
    void publishState(TServerJobResult &result);
    void finish(const TServerJobResult &result);

    QString m_name;
    quint64 m_lastToken = 0;
    std::map<quint64, std::pair<QPointer<QObject>, Done>> m_callbacks;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TJob> m_queue;
    bool m_stopping = false;
    std::thread m_thread;

    std::function<TConnectionState()> m_probe;
    mutable std::mutex m_stateMutex;
    TConnectionState m_state;
    std::atomic<bool> m_connected{false};
};
