#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

class TConvertSession;
class TDestOptions;
class TIncrementalSource;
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
//
// The mark of an incremental session (a table with an IncrementalColumn) is kept the same
// way: a run reads the rows from the mark of the last successful run on, and a run that
// succeeds stores the mark its read began with, for the next run, the window's or the
// command line's.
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

    // Before a run of the session: when its source reads incrementally, the source reads
    // the rows from the mark of the last successful run on (none yet, or fullRead: every
    // row). Says which through the outputer, each line starting with "Incremental column ".
    // Answers whether the session reads incrementally.
    bool PrepareIncremental(TConvertSession &session, bool fullRead, TOutputer &outputer);
    // After a run that PrepareIncremental set up (not after a dry run): a run that succeeded
    // stores the mark its read began with, which the next run reads from; a failed or
    // stopped run stores nothing, so the next run reads its rows again. Says which. Fails,
    // with the reason, when the mark cannot be kept. The source reads whole again afterwards,
    // for whatever else reads it before the next run (the window's preview).
    void FinishIncremental(bool succeeded, TOutputer &outputer);

    // The parameter or button that asks for a resumed run, as the messages name it.
    std::string ResumeName = "resume=1";
    // The parameter that asks an incremental session to read every row, as the messages
    // name it.
    std::string FullReadName = "full=1";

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
    std::optional<std::string> mark(const std::string &column) const;
    void storeMark(const std::string &column, const std::string &value);

    std::string m_sessionFile;
    std::string m_part;
    // The progress of a session without a file: the table, its key (none once completed).
    std::string m_memoryTable;
    std::optional<std::string> m_memoryKey;
    bool m_memoryCompleted = false;
    // The mark of a session without a file: its column, its value (none before the first
    // successful run).
    std::string m_memoryMarkColumn;
    std::optional<std::string> m_memoryMark;
    // The incremental source of the run under way.
    TIncrementalSource *m_incremental = nullptr;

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
