#include "URunProgress.h"

#include "UConvertSession.h"
#include "UDestFieldPaths.h"
#include "UDestOptions.h"
#include "UExceptions.h"
#include "UIncrementalSource.h"
#include "UOutputer.h"
#include "USourceOptions.h"
#include "UStringUtils.h"
#include "USyncState.h"

TRunProgress::TRunProgress(const std::string &sessionFile, const std::string &part)
    : m_sessionFile(sessionFile), m_part(part)
{}

TRunProgress::~TRunProgress()
{
    // The source outlives a window's run; its hook must not call into this object later.
    if (m_source)
        m_source->OnSettledKey = nullptr;
}

void TRunProgress::SetSessionFile(const std::string &sessionFile, const std::string &part)
{
    m_sessionFile = sessionFile;
    m_part = part;
}

TRunProgress::TResumable TRunProgress::describe(TConvertSession &session)
{
    TResumable run;
    run.Source = &session.CurrentSourceOptions();
    run.Target = &session.CurrentDestOptions();
    run.Table = run.Source->ResumableTable();
    const std::optional<std::string> loadType = run.Target->GetLoadType();
    run.LoadType = loadType ? LowerCase(*loadType) : std::string();
    run.Replace = run.LoadType == "replace";
    run.Incremental = run.Source->ReadsIncrementally();
    // Appends and upserts into the target itself leave what they wrote when a run breaks
    // off; a Replace run loads aside and leaves the target as it was, and an incremental run
    // starts again from its mark, which its upserts take without harm.
    run.Tracked = !run.Table.empty() && loadType && session.ItemCount() == 1 && !run.Replace &&
                  !run.Incremental;
    return run;
}

namespace {

bool mapsColumnToId(const TDestOptions &target)
{
    for (const std::string &name : target.DestFieldNames)
        if (DestFieldOfName(name) == "_id")
            return true;
    return false;
}

} // namespace

std::optional<std::string> TRunProgress::progress(const std::string &table) const
{
    if (!m_sessionFile.empty())
        return TSyncState(m_sessionFile, m_part).Progress(table);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memoryTable == table ? m_memoryKey : std::nullopt;
}

void TRunProgress::storeProgress(const std::string &table, const std::string &key)
{
    if (!m_sessionFile.empty()) {
        TSyncState(m_sessionFile, m_part).StoreProgress(table, key);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryTable = table;
    m_memoryKey = key;
    m_memoryCompleted = false;
}

void TRunProgress::clearProgress(const std::string &table)
{
    if (!m_sessionFile.empty()) {
        TSyncState(m_sessionFile, m_part).ClearProgress(table);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryTable = table;
    m_memoryKey.reset();
    m_memoryCompleted = true;
}

bool TRunProgress::lastRunCompleted(const std::string &table) const
{
    if (!m_sessionFile.empty())
        return TSyncState(m_sessionFile, m_part).LastRunCompleted(table);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memoryTable == table && m_memoryCompleted;
}

std::string TRunProgress::placeName() const
{
    return m_sessionFile.empty() ? std::string("this window")
                                 : TSyncState::FileNameOf(m_sessionFile, m_part);
}

bool TRunProgress::Prepare(TConvertSession &session, bool resume, TOutputer &outputer)
{
    const TResumable run = describe(session);
    const std::string prefix = ResumeName + ": ";
    // A window runs one session many times: nothing of an earlier run stays.
    if (m_source)
        m_source->OnSettledKey = nullptr;
    m_source = nullptr;
    run.Source->ResumeAfter.clear();
    run.Source->OnSettledKey = nullptr;
    run.Target->TakeStoredIds = false;
    m_nothingToResume = false;
    if (resume && !run.Tracked) {
        outputer.Message(prefix + (run.Replace ? "a Replace run starts again from the first row"
                                   : run.Incremental
                                       ? "an incremental run starts again from its mark"
                                       : "only a run of one table appending or upserting "
                                         "resumes; it starts again from the first row"));
    }
    if (!run.Tracked)
        return false;
    const std::string &table = run.Table;
    std::optional<std::string> key;
    if (resume && lastRunCompleted(table)) {
        // The last run may have been killed after its end: its rows are all there.
        outputer.Message(prefix + "the last run of " + table + " completed; nothing to resume");
        m_nothingToResume = true;
        return false;
    }
    if (resume) {
        key = progress(table);
        if (!key) {
            outputer.Message(prefix + "no progress of an earlier run of " + table + " in " +
                             placeName() + ", every row is read");
        } else {
            if (run.LoadType != "upsert") {
                // The rows on their way when the run broke off may be stored or not: sent
                // again, those the server refuses for their _id being there are stored once.
                if (!mapsColumnToId(*run.Target))
                    throw Exception(prefix +
                                    "the session appends without a column going to "
                                    "_id, so the rows on their way when the last run broke "
                                    "off could be stored twice; map the key to _id, or run "
                                    "without " +
                                    ResumeName);
                run.Target->TakeStoredIds = true;
            }
            run.Source->ResumeAfter = *key;
            const std::string upserted =
                run.LoadType != "upsert" ? "; a row whose _id is already stored counts as written"
                                         : "";
            outputer.Message(key->empty() ? prefix + table +
                                                " starts again from the first row, no row of "
                                                "the last run having been acknowledged" +
                                                upserted
                                          : prefix + table + " continues after the key " + *key +
                                                " (hexadecimal values) that the last run's "
                                                "rows reached" +
                                                upserted);
        }
    }
    try {
        // Before any row goes out: a run killed before its first batch is acknowledged is
        // known to have begun, and a resumed run takes the rows it stored as written.
        if (!key)
            storeProgress(table, std::string());
    } catch (const std::exception &error) {
        outputer.Message("The progress of the run cannot be recorded: " +
                         std::string(error.what()));
        return false;
    }
    m_table = table;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_latestKey.reset();
    }
    m_failed = false;
    m_written = {};
    m_source = run.Source;
    m_source->OnSettledKey = [this, &outputer](const std::string &settled) {
        bool due = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_latestKey = settled;
            // A few writes a second at most: a key stored late only makes a resumed run send
            // again rows that are stored, which it takes as written.
            due = std::chrono::steady_clock::now() - m_written >= ProgressInterval;
        }
        if (due)
            storeLatest(outputer);
    };
    return true;
}

void TRunProgress::storeLatest(TOutputer &outputer)
{
    std::optional<std::string> key;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failed || !m_latestKey)
            return;
        m_written = std::chrono::steady_clock::now();
        key = std::move(m_latestKey);
        m_latestKey.reset();
    }
    try {
        storeProgress(m_table, *key);
    } catch (const std::exception &error) {
        // The progress last stored stays behind the rows written, which a resumed run sends
        // again, taking those already stored as written: safe, only slower. Said once, the
        // run goes on.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = true;
        }
        outputer.Message("The progress of the run cannot be recorded: " +
                         std::string(error.what()));
    }
}

void TRunProgress::Finish(bool succeeded, TOutputer &outputer)
{
    if (m_source)
        m_source->OnSettledKey = nullptr;
    m_source = nullptr;
    // A run that completed leaves nothing to resume; one that did not, how far it got.
    if (succeeded)
        clearProgress(m_table);
    else
        storeLatest(outputer);
}

bool TRunProgress::CanResume(TConvertSession &session) const
{
    const TResumable run = describe(session);
    if (!run.Tracked || lastRunCompleted(run.Table))
        return false;
    const std::optional<std::string> key = progress(run.Table);
    return key && !key->empty() && (run.LoadType == "upsert" || mapsColumnToId(*run.Target));
}

std::optional<std::string> TRunProgress::mark(const std::string &column) const
{
    if (!m_sessionFile.empty())
        return TSyncState(m_sessionFile, m_part).Mark(column);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Another column's mark does not count, as in the state file.
    return SameText(m_memoryMarkColumn, column) ? m_memoryMark : std::nullopt;
}

void TRunProgress::storeMark(const std::string &column, const std::string &value)
{
    if (!m_sessionFile.empty()) {
        TSyncState(m_sessionFile, m_part).StoreMark(column, value);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryMarkColumn = column;
    m_memoryMark = value;
}

bool TRunProgress::PrepareIncremental(TConvertSession &session, bool fullRead, TOutputer &outputer)
{
    m_incremental = session.Source<TIncrementalSource>();
    if (m_incremental && m_incremental->IncrementalColumnName().empty())
        m_incremental = nullptr;
    if (!m_incremental)
        return false;
    const std::string column = m_incremental->IncrementalColumnName();
    const std::string prefix = "Incremental column " + column + ": ";
    const std::optional<std::string> last = mark(column);
    m_incremental->SetIncrementalFrom(fullRead ? std::nullopt : last);
    if (fullRead)
        outputer.Message(prefix + FullReadName + ", every row is read" +
                         (last ? " (the mark " + *last + " is not used)" : ""));
    else if (last)
        outputer.Message(prefix + "mark read " + *last + ", rows with " + column + " >= " + *last +
                         " are read");
    else
        outputer.Message(prefix + "no mark in " + placeName() + ", every row is read");
    return true;
}

void TRunProgress::FinishIncremental(bool succeeded, TOutputer &outputer)
{
    TIncrementalSource *source = m_incremental;
    m_incremental = nullptr;
    if (!source)
        return;
    struct TReadWhole
    {
        TIncrementalSource &Source;
        ~TReadWhole() { Source.SetIncrementalFrom(std::nullopt); }
    } readWhole{*source};
    const std::string column = source->IncrementalColumnName();
    const std::string prefix = "Incremental column " + column + ": ";
    // Only a run that wrote every row moves the mark; a failed one leaves it where it was,
    // so the next run reads its rows again.
    if (!succeeded) {
        outputer.Message(prefix + "the run did not complete, its mark is not kept");
        return;
    }
    const std::optional<std::string> next = source->IncrementalMark();
    if (!next) {
        outputer.Message(prefix + "no row has a value, no mark stored");
        return;
    }
    storeMark(column, *next);
    outputer.Message(prefix + "mark stored " + *next);
}
