#include "UStopSignals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// All a signal handler may touch: the signal that came, and which of the signals this run
// handles (not those it was started to ignore).
std::atomic<int> stopSignal = 0;
std::atomic<bool> handled[std::size(TStopSignals::Signals)];
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");
static_assert(std::atomic<bool>::is_always_lock_free, "the signal flags must be lock-free");

extern "C" void onStopSignal(int signal)
{
    stopSignal.store(signal);
    // A second stop signal of any of the kinds ends the process at once (sigaction may be
    // called in a handler).
    struct sigaction ending = {};
    ending.sa_handler = SIG_DFL;
    sigemptyset(&ending.sa_mask);
    for (size_t i = 0; i < std::size(TStopSignals::Signals); ++i) {
        if (handled[i].load())
            sigaction(TStopSignals::Signals[i], &ending, nullptr);
    }
}

} // namespace

TStopSignals::TStopSignals()
{
    stopSignal.store(0);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (size_t i = 0; i < std::size(Signals); ++i) {
        handled[i].store(true);
        sigaction(Signals[i], &action, &m_previous[i]);
        if (m_previous[i].sa_handler == SIG_IGN) {
            sigaction(Signals[i], &m_previous[i], nullptr);
            handled[i].store(false);
        }
    }
}

TStopSignals::~TStopSignals()
{
    for (size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &m_previous[i], nullptr);
}

int TStopSignals::Received()
{
    return stopSignal.load();
}

TStopSignalWatcher::TStopSignalWatcher(std::function<void()> onSignal)
    : m_thread([onSignal = std::move(onSignal)](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any wakeUp;
          std::unique_lock lock(mutex);
          while (!stop.stop_requested()) {
              if (TStopSignals::Received() != 0) {
                  onSignal();
                  return;
              }
              // Nothing notifies the variable: the wait ends after its period, or at once
              // when the watcher is destroyed (the stop token's request wakes it).
              wakeUp.wait_for(lock, stop, std::chrono::milliseconds(20), [] { return false; });
          }
      })
{
}
