#pragma once

#include <string>

class TSessionObjectFactory;

// Loads a session file, runs it with the factory's executor and log-file outputer, and frees
// all three again.
class TConvertSessionCmdHandler
{
public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory &factory) : m_factory(factory) {}

    // True when every item converted whole. Failures to load the session or build the run
    // propagate; Started tells whether the executor had begun when they did. A stop signal
    // (see TStopSignals, which the caller keeps) stops the run as the Stop button does.
    bool Run(const std::string &sessionFile, const std::string &logFile);
    bool Started() const { return m_started; }

    // full=1: an incremental session reads its whole table this once (and stores the new mark
    // when it succeeds).
    bool FullRead = false;

private:
    TSessionObjectFactory &m_factory;
    bool m_started = false;
};
