#pragma once

#include <csignal>
#include <functional>
#include <iterator>
#include <thread>

// While it lives, SIGTERM, SIGINT and SIGHUP ask the command-line run to stop as the Stop
// button does, instead of ending the process: the handler only notes the signal, the run
// looks. Each handler is reset as it runs, so a second signal of the kind ends the process at
// once. A signal the process was started to ignore (SIGHUP under nohup) stays ignored.
class TStopSignals
{
public:
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals &) = delete;
    TStopSignals &operator=(const TStopSignals &) = delete;

    // The signal that asked the run to stop, 0 while none did.
    static int Received();

    // The signals that stop a run.
    static constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    struct sigaction m_previous[std::size(Signals)] = {};
};

// A handler cannot reach a run safely: while it lives, a thread of its own looks for a stop
// signal every 20 ms and, once one came, calls onSignal once (from that thread). Destroying it
// ends the thread at once, without waiting out its period, so a run's end is not delayed.
class TStopSignalWatcher
{
public:
    explicit TStopSignalWatcher(std::function<void()> onSignal);
    TStopSignalWatcher(const TStopSignalWatcher &) = delete;
    TStopSignalWatcher &operator=(const TStopSignalWatcher &) = delete;

private:
    std::jthread m_thread;
};
