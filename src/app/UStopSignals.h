#pragma once

#include <csignal>
#include <iterator>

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
