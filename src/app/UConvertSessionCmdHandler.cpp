#include "UConvertSessionCmdHandler.h"

#include "UConvertSession.h"
#include "UExceptions.h"
#include "UOutputer.h"
#include "URttiUtil.h"
#include "USessionExecutor.h"
#include "USessionObjectFactory.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace {

// The signal that asked the run to stop, 0 while none did: all a signal handler may touch.
std::atomic<int> stopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");

extern "C" void onStopSignal(int signal)
{
    stopSignal.store(signal);
}

constexpr int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// While it lives, SIGTERM, SIGINT and SIGHUP stop the run as the Stop button does; each
// handler is reset as it runs, so a second signal of the kind ends the process at once.
class TStopSignals
{
public:
    TStopSignals()
    {
        stopSignal.store(0);
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        for (size_t i = 0; i < std::size(StopSignals); ++i) {
            sigaction(StopSignals[i], &action, &m_previous[i]);
            // A signal the run was started to ignore (SIGHUP under nohup) stays ignored.
            if (m_previous[i].sa_handler == SIG_IGN)
                sigaction(StopSignals[i], &m_previous[i], nullptr);
        }
    }
    ~TStopSignals()
    {
        for (size_t i = 0; i < std::size(StopSignals); ++i)
            sigaction(StopSignals[i], &m_previous[i], nullptr);
    }
    TStopSignals(const TStopSignals &) = delete;
    TStopSignals &operator=(const TStopSignals &) = delete;

private:
    struct sigaction m_previous[std::size(StopSignals)] = {};
};

template <typename T>
std::unique_ptr<T> expect(std::unique_ptr<TObject> object, const char *expectedClassName)
{
    if (!object)
        throw Exception(TRttiUtil::CastErrorText(expectedClassName, "nil"));
    if (auto *typed = dynamic_cast<T *>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    throw Exception(TRttiUtil::CastErrorText(expectedClassName, object->ClassName()));
}

} // namespace

bool TConvertSessionCmdHandler::Run(const std::string &sessionFile, const std::string &logFile)
{
    m_started = false;
    std::unique_ptr<TConvertSession> session = m_factory.CreateSession(sessionFile);
    if (!session)
        throw Exception(TRttiUtil::CastErrorText("TConvertSession", "nil"));
    auto outputer = expect<TOutputer>(m_factory.CreateOutputer(sessionFile, logFile), "TOutputer");
    auto executor =
        expect<TSessionExecutor>(m_factory.CreateExecutor(sessionFile), "TSessionExecutor");
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    m_started = true;
    bool completed = false;
    {
        const TStopSignals signals;
        // A handler cannot reach the executor safely; this thread passes the signal on. The
        // row in hand and the batch on its way are finished, so a stop waits for at most one
        // batch's reply.
        std::jthread watcher([&executor](std::stop_token stop) {
            while (!stop.stop_requested()) {
                if (stopSignal.load() != 0) {
                    executor->RequestStop();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        completed = executor->Execute();
    }
    const int signal = stopSignal.load();
    if (signal != 0)
        outputer->Message("Stopped by signal " + std::to_string(signal));
    const bool succeeded = completed && signal == 0 && executor->AllItemsSucceeded();
    executor.reset();
    outputer.reset();
    session.reset();
    return succeeded;
}
