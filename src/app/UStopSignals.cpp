#include "UStopSignals.h"

#include <atomic>

namespace {

// All a signal handler may touch.
std::atomic<int> stopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");

extern "C" void onStopSignal(int signal)
{
    stopSignal.store(signal);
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
        sigaction(Signals[i], &action, &m_previous[i]);
        if (m_previous[i].sa_handler == SIG_IGN)
            sigaction(Signals[i], &m_previous[i], nullptr);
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
