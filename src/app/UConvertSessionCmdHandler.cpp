#include "UConvertSessionCmdHandler.h"

#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UDestOptions.h"
#include "UExceptions.h"
#include "UMongoCollectionDestOptions.h"
#include "UMyIniFile.h"
#include "UOutputer.h"
#include "URttiUtil.h"
#include "URunVerifier.h"
#include "USessionExecutor.h"
#include "USessionObjectFactory.h"
#include "UStopSignals.h"
#include "UStringUtils.h"
#include "USyncState.h"
#include "UTableSourceOptions.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

template <typename T>
std::unique_ptr<T> expect(std::unique_ptr<TObject> object, const char *expectedClassName)
{
    if (!object)
        throw Exception(TRttiUtil::CastErrorText(expectedClassName, "nil"));
    if (auto *typed = dynamic_cast<T *>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    throw Exception(TRttiUtil::CastErrorText(expectedClassName, object->ClassName()));
}

void storeMark(TTableSourceOptions &table, TSyncState &state, TOutputer &outputer)
{
    const std::string &column = table.IncrementalColumn;
    const std::optional<std::string> mark = table.IncrementalMark();
    if (!mark) {
        outputer.Message("Incremental column " + column + ": no row has a value, no mark stored");
        return;
    }
    state.StoreMark(column, *mark);
    outputer.Message("Incremental column " + column + ": mark stored " + *mark);
}

bool mapsColumnToId(const std::string &sessionFile)
{
    const TMyIniFile ini(sessionFile);
    for (const std::string &name :
         SplitDestFields(Trim(ini.ReadString("Convert", "DestFields", ""))))
        if (ReplaceAll(name, "/", "_") == "_id")
            return true;
    return false;
}

} // namespace

bool TConvertSessionCmdHandler::prepareResume(const std::string &sessionFile, int items,
                                              TTableSourceOptions *source,
                                              TMongoCollectionDestOptions *target,
                                              TSyncState &state, TOutputer &outputer)
{
    const std::string loadType = target ? LowerCase(target->LoadType) : std::string();
    const bool replace = loadType == "replace";
    const bool incremental = source && !source->IncrementalColumn.empty();
    // Appends and upserts into the target itself leave what they wrote when a run breaks off;
    // a Replace run loads aside and leaves the target as it was, and an incremental run
    // starts again from its mark, which its upserts take without harm.
    const bool tracked = source && target && items == 1 && !replace && !incremental;
    if (Resume && !tracked) {
        outputer.Message(std::string("resume=1: ") +
                         (replace ? "a Replace run starts again from the first row"
                          : incremental
                              ? "an incremental run starts again from its mark"
                              : "only a run of one table appending or upserting resumes; it "
                                "starts again from the first row"));
    }
    if (!tracked)
        return false;
    const std::string table = source->SchemaName() + "." + source->TableName();
    std::optional<std::string> key;
    m_nothingToResume = false;
    if (Resume && state.LastRunCompleted(table)) {
        // The last run may have been killed after its end: its rows are all there.
        outputer.Message("resume=1: the last run of " + table + " completed; nothing to resume");
        m_nothingToResume = true;
        return false;
    }
    if (Resume) {
        key = state.Progress(table);
        if (!key) {
            outputer.Message("resume=1: no progress of an earlier run of " + table + " in " +
                             state.FileName() + ", every row is read");
        } else {
            if (loadType != "upsert") {
                // The rows on their way when the run broke off may be stored or not: sent
                // again, those the server refuses for their _id being there are stored once.
                if (!mapsColumnToId(sessionFile))
                    throw Exception("resume=1: the session appends without a column going to "
                                    "_id, so the rows on their way when the last run broke "
                                    "off could be stored twice; map the key to _id, or run "
                                    "without resume=1");
                target->TakeStoredIds = true;
            }
            source->ResumeAfter = *key;
            const std::string upserted =
                loadType != "upsert" ? "; a row whose _id is already stored counts as written"
                                     : "";
            outputer.Message(key->empty()
                                 ? "resume=1: " + table +
                                       " starts again from the first row, no row of "
                                       "the last run having been acknowledged" +
                                       upserted
                                 : "resume=1: " + table + " continues after the key " + *key +
                                       " (hexadecimal values) that the last run's "
                                       "rows reached" +
                                       upserted);
        }
    }
    try {
        // Before any row goes out: a run killed before its first batch is acknowledged is
        // known to have begun, and a resumed run takes the rows it stored as written.
        if (!key)
            state.StoreProgress(table, std::string());
    } catch (const std::exception &error) {
        outputer.Message("The progress of the run cannot be recorded: " +
                         std::string(error.what()));
        return false;
    }
    m_progressTable = table;
    m_progressKey.reset();
    m_progressFailed = false;
    m_progressWritten = {};
    source->OnSettledKey = [this, &state, &outputer](const std::string &key) {
        m_progressKey = key;
        // A few writes a second at most: a key stored late only makes a resumed run send
        // again rows that are stored, which it takes as written.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_progressWritten >= ProgressInterval)
            storeProgress(state, outputer);
    };
    return true;
}

void TConvertSessionCmdHandler::storeProgress(TSyncState &state, TOutputer &outputer)
{
    if (m_progressFailed || !m_progressKey)
        return;
    m_progressWritten = std::chrono::steady_clock::now();
    try {
        state.StoreProgress(m_progressTable, *m_progressKey);
        m_progressKey.reset();
    } catch (const std::exception &error) {
        // The progress last stored stays behind the rows written, which a resumed run sends
        // again, taking those already stored as written: safe, only slower. Said once, the
        // run goes on.
        m_progressFailed = true;
        outputer.Message("The progress of the run cannot be recorded: " +
                         std::string(error.what()));
    }
}

bool TConvertSessionCmdHandler::Run(const std::string &sessionFile, const std::string &logFile)
{
    m_started = false;
    m_unverifiedItems = 0;
    std::unique_ptr<TConvertSession> session = m_factory.CreateSession(sessionFile);
    if (!session)
        throw Exception(TRttiUtil::CastErrorText("TConvertSession", "nil"));
    auto outputer = expect<TOutputer>(m_factory.CreateOutputer(sessionFile, logFile), "TOutputer");
    auto executor =
        expect<TSessionExecutor>(m_factory.CreateExecutor(sessionFile), "TSessionExecutor");
    executor->SetSession(session.get());
    if (m_dryRun) {
        auto *convertExecutor = dynamic_cast<TConvertSessionExecutor *>(executor.get());
        if (!convertExecutor)
            throw Exception(
                TRttiUtil::CastErrorText("TConvertSessionExecutor", executor->ClassName()));
        convertExecutor->SetDryRun(true);
    }
    TRunVerifier verifier;
    auto *verifyingExecutor = dynamic_cast<TConvertSessionExecutor *>(executor.get());
    if (Verify) {
        if (!verifyingExecutor)
            throw Exception(
                TRttiUtil::CastErrorText("TConvertSessionExecutor", executor->ClassName()));
        verifyingExecutor->SetVerifier(&verifier);
    }
    executor->SetOutputer(outputer.get());
    TSyncState state(sessionFile, Part);
    auto *source = dynamic_cast<TTableSourceOptions *>(&session->CurrentSourceOptions());
    auto *target = dynamic_cast<TMongoCollectionDestOptions *>(&session->CurrentDestOptions());
    // A dry run writes nothing: it neither records nor clears how far a run got.
    const bool tracked = !m_dryRun && prepareResume(sessionFile, session->ItemCount(), source,
                                                    target, state, *outputer);
    if (m_nothingToResume) {
        m_started = true;
        return true;
    }
    // An incremental session: the table is read from the last successful run's mark on.
    TTableSourceOptions *table = source && !source->IncrementalColumn.empty() ? source : nullptr;
    if (table) {
        const std::string &column = table->IncrementalColumn;
        const std::optional<std::string> mark = state.Mark(column);
        table->IncrementalFrom = FullRead ? std::nullopt : mark;
        if (FullRead)
            outputer->Message("Incremental column " + column + ": full=1, every row is read" +
                              (mark ? " (the mark " + *mark + " is not used)" : ""));
        else if (mark)
            outputer->Message("Incremental column " + column + ": mark read " + *mark +
                              ", rows with " + column + " >= " + *mark + " are read");
        else
            outputer->Message("Incremental column " + column + ": no mark in " + state.FileName() +
                              ", every row is read");
    }
    m_started = true;
    bool completed = false;
    {
        // A handler cannot reach the executor safely; this thread passes the signal on. The
        // row in hand and the batch on its way are finished, so a stop waits for at most one
        // batch's reply.
        std::jthread watcher([&executor](std::stop_token stop) {
            while (!stop.stop_requested()) {
                if (TStopSignals::Received() != 0) {
                    executor->RequestStop();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        completed = executor->Execute();
    }
    if (Verify)
        m_unverifiedItems = verifyingExecutor->UnverifiedItems().Count();
    const int signal = TStopSignals::Received();
    if (signal != 0)
        outputer->Message("Stopped by signal " + std::to_string(signal));
    const bool succeeded = completed && signal == 0 && executor->AllItemsSucceeded();
    // Only a run that wrote every row moves the mark; a failed one leaves it where it was, so
    // the next run reads its rows again.
    if (table && succeeded && !m_dryRun)
        storeMark(*table, state, *outputer);
    // A run that completed leaves nothing to resume; one that did not, how far it got.
    if (tracked && succeeded)
        state.ClearProgress(m_progressTable);
    else if (tracked)
        storeProgress(state, *outputer);
    executor.reset();
    outputer.reset();
    session.reset();
    return succeeded;
}
