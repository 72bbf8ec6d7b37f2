#pragma once

#include <chrono>
#include <optional>
#include <string>

class TMongoCollectionDestOptions;
class TOutputer;
class TSessionObjectFactory;
class TSyncState;
class TTableSourceOptions;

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
    // Sets up recording how far the run gets (and, with Resume, continuing after where the
    // last one got); answers whether the run records it.
    bool prepareResume(const std::string &sessionFile, int items, TTableSourceOptions *source,
                       TMongoCollectionDestOptions *target, TSyncState &state,
                       TOutputer &outputer);
    // Writes the latest key the run's rows reached, if not yet written.
    void storeProgress(TSyncState &state, TOutputer &outputer);

    static constexpr std::chrono::milliseconds ProgressInterval{250};

    TSessionObjectFactory &m_factory;
    bool m_started = false;
    // How far the run's rows reached: the table, its latest key not yet written, when the
    // state file was last written, and whether writing it failed.
    std::string m_progressTable;
    std::optional<std::string> m_progressKey;
    std::chrono::steady_clock::time_point m_progressWritten;
    bool m_progressFailed = false;
    bool m_dryRun = false;
    bool m_nothingToResume = false;
    int m_unverifiedItems = 0;
};
