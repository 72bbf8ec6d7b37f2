#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

class TConvertSession;
class TDestOptions;
class TOutputer;
class TSourceOptions;
class TSyncState;

// How far a run of one table read in key order that appends or upserts got, and a run that
// continues after it: the command line's resume=1 and the convert page's Resume share it. The
// key is that of the row up to which the destination answered for every row read; it is
// recorded as the run's batches are acknowledged (a few times a second at most) and once
// more at the run's end, and cleared when the run succeeds. A session saved to a file keeps
// it in the file's state file (TSyncState), so that a window and the command line agree;
// one never saved keeps it in this object, for the window's next run.
class TRunProgress
{
public:
    // sessionFile: empty to keep the progress in memory. part: as TSyncState's.
    explicit TRunProgress(const std::string &sessionFile = {}, const std::string &part = {});
    ~TRunProgress();
    TRunProgress(const TRunProgress &) = delete;
    TRunProgress &operator=(const TRunProgress &) = delete;

    // Where the progress is kept from now on (see the constructor).
    void SetSessionFile(const std::string &sessionFile, const std::string &part = {});

    // Before a run of the session: sets up recording how far it gets and, with resume,
    // continuing after where the last run of its table got. Says what it does through the
    // outputer, each line starting with ResumeName. Answers whether the run records its
    // progress. Fails (before anything runs) for a resumed Append without a column going
    // to _id.
    bool Prepare(TConvertSession &session, bool resume, TOutputer &outputer);
    // Prepare was asked to resume, and the last run of the table completed: there is nothing
    // to run.
    bool NothingToResume() const { return m_nothingToResume; }
    // After a run that Prepare set up: a run that succeeded leaves nothing to resume, one that
    // did not (failed, stopped) how far it got.
    void Finish(bool succeeded, TOutputer &outputer);
    // Whether a run of the session would continue after a key an earlier run recorded.
    bool CanResume(TConvertSession &session) const;

    // The parameter or button that asks for a resumed run, as the messages name it.
    std::string ResumeName = "resume=1";

    static constexpr std::chrono::milliseconds ProgressInterval{250};

private:
    struct TResumable
    {
        TSourceOptions *Source = nullptr;
        TDestOptions *Target = nullptr;
        std::string Table;
        std::string LoadType;
        bool Replace = false;
        bool Incremental = false;
        // A run of one table that appends or upserts into the target itself.
        bool Tracked = false;
    };

    static TResumable describe(TConvertSession &session);
    std::optional<std::string> progress(const std::string &table) const;
    void storeProgress(const std::string &table, const std::string &key);
    void clearProgress(const std::string &table);
    bool lastRunCompleted(const std::string &table) const;
    std::string placeName() const;
    // Writes the latest key the run's rows reached, if not yet written.
    void storeLatest(TOutputer &outputer);

    std::string m_sessionFile;
    std::string m_part;
    // The progress of a session without a file: the table, its key (none once completed).
    std::string m_memoryTable;
    std::optional<std::string> m_memoryKey;
    bool m_memoryCompleted = false;

    // The run under way: its source, table, latest key not yet written, when it was last
    // written, and whether writing it failed. The key comes on the run's thread.
    TSourceOptions *m_source = nullptr;
    std::string m_table;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_latestKey;
    std::chrono::steady_clock::time_point m_written;
    bool m_failed = false;
    bool m_nothingToResume = false;
};
