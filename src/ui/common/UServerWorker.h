#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// How a job ended; Token is the one Post answered.
struct TServerJobResult
{
    quint64 Token = 0;
    bool Failed = false;
    QString Error;
};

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

signals:
    void JobFinished(quint64 token, bool failed, const QString &error);
    void BusyChanged(bool busy);

private:
    struct TJob
    {
        quint64 Token = 0;
        Work Run;
    };

    void runQueue();
    void finish(const TServerJobResult &result);

    QString m_name;
    quint64 m_lastToken = 0;
    std::map<quint64, std::pair<QPointer<QObject>, Done>> m_callbacks;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TJob> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
