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
    // Run checks every row and writes nothing (see TConvertSessionExecutor::SetDryRun).
    void SetDryRun(bool dryRun) { m_dryRun = dryRun; }

    // full=1: an incremental session reads its whole table this once (and stores the new mark
    // when it succeeds).
    bool FullRead = false;
    // resume=1: a run of one keyed table continues after the last row the destination held
    // when the session's last run broke off.
    bool Resume = false;
    // The part of a split run ("K/N"; empty for a whole run): its progress and mark are kept
    // apart from the other parts'.
    std::string Part;
    // verify=1: each item that converted completely is checked against its source; in a dry
    // run the destination is checked as it stands.
    bool Verify = false;
    // After Run: items whose check found a difference or could not be made.
    int UnverifiedItems() const { return m_unverifiedItems; }

private:
    TSessionObjectFactory &m_factory;
    bool m_started = false;
    bool m_dryRun = false;
    int m_unverifiedItems = 0;
};
