/*
 * Keeps collections in the target database in step with tables of the source server: it checks the
 * session's items, claims each target collection with a lease, then continues from a stored
 * checkpoint or copies the tables in a snapshot, and then applies the binary log's changes from
 * that point. The streaming runs as a pipeline: a reader thread fills an event queue, a decoder
 * thread turns events into change slabs, and the calling thread applies them and stores
 * checkpoints. The stop flag is read by all of them, the status is guarded by its own mutex, and
 * the executor pointer is guarded by another so that Stop can reach a running snapshot. Run must
 * be the entry point: it maps every failure to an outcome and releases the leases on every path.
 */
#include "UReplicationRun.h"

#include "UBinlogCatalogue.h"
#include "UBinlogSnapshot.h"
#include "UBinlogStream.h"
#include "UConvertItem.h"
#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UConvertStatus.h"
#include "UConvertTypeOptions.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMongoConnection.h"
#include "UMongoLease.h"
#include "UMongoReplace.h"
#include "UMongoWire.h"
#include "UMyIniFile.h"
#include "UOutputer.h"
#include "UReplicationApplier.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"
#include "USyncState.h"
#include "UTableSourceOptions.h"
#include "UUniConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Holds one checkpoint document per run, whose _id is the targets key (the sorted, comma-joined
// collection names); it is written by storeCheckpoint, read by loadCheckpoint and keptCheckpoint,
// and deleted by clearCheckpoint.
const char *const CheckpointCollection = "tarvelox_replication";

// The run cannot start as the session, the servers or its checkpoint stand.
class EReplicationRefused : public Exception
{
public:
    using Exception::Exception;
};

// The channel that say() mirrors each message to at debug level.
TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

// Wall-clock time since the epoch, used for the checkpoint's "updated" date and for the lag
// against event times; intervals are measured with the steady Clock instead, which has no relation
// to the epoch.
int64_t unixMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One decimal place, as in 2.36 giving "2.4"; 32 bytes hold any value that report passes.
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// The reader's thread: the stream's events into the queue, until the log's end (a stream that
// does not wait), a failure, or the run's stop.
void readLog(TMariadbBinlogStream &stream, TEventQueue &events, const std::atomic<bool> &stop)
{
    // Every way out except a refused Push calls Finish, so the decoder always learns of the end or
    // of the failure. A refused Push means the queue has stopped taking and nothing waits for a
    // Finish.
    try {
        TBinlogEvent event;
        while (!stop.load()) {
            if (!stream.Next(event)) {
                events.Finish(nullptr);
                return;
            }
            // The queue hands out a buffer that can be reused; the body is copied into it because
            // the same event object is filled again by the next Next.
            std::unique_ptr<TQueuedEvent> queued = events.Buffer();
            queued->Header = event.Header;
            queued->Body.assign(event.Body);
            if (!events.Push(std::move(queued)))
                return;
        }
        events.Finish(nullptr);
    } catch (...) {
        events.Finish(std::current_exception());
    }
}

// Gives the position text, with " (GTID ...)" added only when GTIDs are known.
std::string describeCheckpoint(const TReplicationCheckpoint &checkpoint)
{
    return checkpoint.Position.Text() +
           (checkpoint.Gtids.empty() ? std::string() : " (GTID " + checkpoint.Gtids + ")");
}

// Every command to the target goes through this check, so a dropped connection fails with
// EMongoNotConnected before any wire is used.
TMongoWire &wireOf(TMongoConnection &connection)
{
    TMongoWire *wire = connection.Wire();
    if (!wire || !wire->Socket().Connected())
        throw EMongoNotConnected("MongoWire: not connected");
    return *wire;
}

} // namespace

namespace {

// The checkpoint a document of tarvelox_replication keeps.
TReplicationCheckpoint checkpointOf(IBSONDocument &document)
{
    // A missing or non-array "checkpoint" element yields no lines, and FromLines decides what that
    // means; callers that catch Exception turn a parse failure into a refusal.
    const TVariant &stored = document.GetElement("checkpoint");
    TStringList lines;
    if (stored.IsArray() && stored.ArrayValue())
        for (const TVariant &line : stored.ArrayValue()->Items())
            lines.Add(line.AsText());
    return TReplicationCheckpoint::FromLines(lines);
}

} // namespace

// A value outside the listed phases falls through to "idle".
std::string ReplicationPhaseText(TReplicationPhase phase)
{
    switch (phase) {
    case TReplicationPhase::Idle:
        return "idle";
    case TReplicationPhase::Starting:
        return "starting";
    case TReplicationPhase::Snapshot:
        return "snapshot";
    case TReplicationPhase::Streaming:
        return "streaming";
    case TReplicationPhase::Stopping:
        return "stopping";
    case TReplicationPhase::Ended:
        return "ended";
    case TReplicationPhase::Failed:
        return "failed";
    }
    return "idle";
}

// The key is trimmed before parsing; any text that NewColumnsFromText does not accept stops the
// load with the value and the file named.
TNewColumns ReadNewColumns(const std::string &sessionFile)
{
    const std::string text =
        Trim(TMyIniFile(sessionFile).ReadString("Convert", "NewColumns", ""));
    const std::optional<TNewColumns> value = NewColumnsFromText(text);
    if (!value)
        throw Exception("The key NewColumns has the value \"" + text + "\" in " + sessionFile +
                        "; it must be Add, Ignore or Stop");
    return *value;
}

// Passes everything on to the run's outputer, and tells the run what the snapshot's items did:
// their progress, and each item's counts as the accounting line gives them.
class TReplicationRun::TSnapshotOutputer : public TConvertOutputer
{
public:
    // Takes the inner outputer's file name so that messages and files name the same target.
    TSnapshotOutputer(TReplicationRun &run, TConvertOutputer &inner) : m_run(run), m_inner(inner)
    {
        FileName = inner.FileName;
    }

    // The status goes to the inner outputer before its Attach so that the inner can install its
    // own handlers first. The handlers read afterwards are captured by value and chained, so the
    // inner's reporting still runs and the run sees the same start and progress numbers next.
    void Attach() override
    {
        TConvertStatus *status = Status();
        m_inner.SetStatus(status);
        m_inner.Attach();
        const TConvertStatus::Event progress = status->OnProgress;
        status->OnProgress = [this, progress](TConvertStatus &current) {
            if (progress)
                progress(current);
            m_run.snapshotProgress(current);
        };
        const TConvertStatus::Event start = status->OnStart;
        status->OnStart = [this, start](TConvertStatus &current) {
            if (start)
                start(current);
            m_run.snapshotProgress(current);
        };
    }
    void Clear() override { m_inner.Clear(); }
    // Each item's accounting line starts with "Rows read: " (rfind at 0 tests the prefix). The
    // counts are appended in the order that the items finish, and stream() reads them by table
    // index.
    void Message(const std::string &text) override
    {
        m_inner.Message(text);
        // The executor's accounting line of an item, its counts final.
        if (text.rfind("Rows read: ", 0) == 0 && Status()) {
            const TConvertStatus &status = *Status();
            m_run.m_snapshotCounts.push_back(TSnapshotCounts{status.ReadCount, status.RowCount,
                                                             status.ErrorCount,
                                                             status.UnknownCount,
                                                             status.SkippedCount});
        }
    }
    void HandleError(TConvertStatus &status) override { m_inner.HandleError(status); }
    void HandleMessage(TConvertStatus &status) override { m_inner.HandleMessage(status); }
    void HandleStart(TConvertStatus &status) override { m_inner.HandleStart(status); }
    void HandleEnd(TConvertStatus &status) override { m_inner.HandleEnd(status); }
    void HandleProgress(TConvertStatus &status) override { m_inner.HandleProgress(status); }

private:
    TReplicationRun &m_run;
    TConvertOutputer &m_inner;
};

// Only references are kept, so the session, both connections and the outputer must outlive the
// run.
TReplicationRun::TReplicationRun(TConvertSession &session, TUniConnection &source,
                                 TMongoConnection &target, TConvertOutputer &outputer,
                                 TReplicationSettings settings)
    : m_session(session), m_source(source), m_target(target), m_outputer(outputer),
      m_settings(std::move(settings))
{}

// Gives up any lease still held when Run was never called or did not reach its own release; after
// Run the list is empty and this does nothing.
TReplicationRun::~TReplicationRun()
{
    releaseTargets();
}

// May be called from another thread. The flag is set first and the executor is then reached under
// its mutex; snapshot() checks the flag after registering its executor, so a Stop that lands
// before the registration is not lost.
void TReplicationRun::Stop()
{
    m_stop = true;
    const std::lock_guard lock(m_executorMutex);
    if (m_executor)
        m_executor->RequestStop();
}

// The event count is what earlier stream sessions decoded plus the live decoder's count; m_decoder
// is set and cleared under this same mutex, so the pointer read here is never that of a destroyed
// decoder.
TReplicationStatus TReplicationRun::Status() const
{
    const std::lock_guard lock(m_statusMutex);
    TReplicationStatus status = m_status;
    status.Events = m_eventsBefore + (m_decoder ? m_decoder->Events() : 0);
    return status;
}

// Status() takes and releases the lock before OnStatus runs, so the callback can call Status
// itself without blocking.
void TReplicationRun::publish()
{
    if (OnStatus)
        OnStatus(Status());
}

// The lock is released before publish, because publish takes it again through Status().
void TReplicationRun::setPhase(TReplicationPhase phase)
{
    {
        const std::lock_guard lock(m_statusMutex);
        m_status.Phase = phase;
    }
    publish();
}

void TReplicationRun::say(const std::string &text)
{
    m_outputer.Message(text);
    globalLog().Debug("TReplicationRun: " + text);
}

// Called from the executor's start and progress events through TSnapshotOutputer. A failure to
// name the current table is only logged, and the progress is still reported with an empty table
// name.
void TReplicationRun::snapshotProgress(TConvertStatus &status)
{
    std::string table;
    try {
        table = m_session.CurrentSourceOptions().GetTableName();
    } catch (const std::exception &error) {
        globalLog().Debug(std::string("TReplicationRun: the snapshot's table: ") + error.what());
    }
    {
        const std::lock_guard lock(m_statusMutex);
        m_status.SnapshotTable = table;
        m_status.SnapshotRows = status.ReadCount;
        m_status.SnapshotTotal = status.TotalRows;
        m_status.SnapshotTotalEstimated = status.TotalEstimated;
    }
    if (OnSnapshotProgress)
        OnSnapshotProgress(table, status.ReadCount, status.TotalRows);
}

// The catch order matters: the specific refusal and purge errors must be matched before the
// generic std::exception. A purged log gets LogPurged and a hint about resnapshot and log
// retention. A refusal gets NotStarted. Any other error gets Failed, and its text goes both to the
// outputer and to LastError.
TReplicationOutcome TReplicationRun::Run()
{
    TReplicationOutcome outcome = TReplicationOutcome::Failed;
    std::string failure;
    try {
        outcome = run();
    } catch (const EInOutError &) {
        // The log file itself: nothing can be said there any more.
        releaseTargets();
        // An EInOutError leaves uncaught, after the leases are released, because saying anything
        // more would write to the failed log.
        throw;
    } catch (const EReplicationRefused &error) {
        outcome = TReplicationOutcome::NotStarted;
        failure = error.what();
    } catch (const EBinlogPurgedError &error) {
        outcome = TReplicationOutcome::LogPurged;
        failure = std::string(error.what()) +
                  ". The changes since the checkpoint are gone from the server, so the "
                  "collections cannot be kept in step from there: run with resnapshot=1 to copy "
                  "the tables anew (keep the server's binary logs longer than the run may be "
                  "stopped: expire_logs_days, binlog_expire_logs_seconds)";
    } catch (const std::exception &error) {
        outcome = TReplicationOutcome::Failed;
        failure = error.what();
    }
    if (!failure.empty()) {
        say(failure);
        const std::lock_guard lock(m_statusMutex);
        m_status.LastError = failure;
    }
    // The leases are given up before the final phase is published, so a watcher that sees Ended or
    // Failed sees the collections free as well.
    releaseTargets();
    // Only an Ended outcome gives the Ended phase; NotStarted, LogPurged and Failed all show as
    // Failed.
    setPhase(outcome == TReplicationOutcome::Ended ? TReplicationPhase::Ended
                                                   : TReplicationPhase::Failed);
    return outcome;
}

TReplicationOutcome TReplicationRun::run()
{
    setPhase(TReplicationPhase::Starting);
    readWriteSettings();
    std::vector<TReplicatedTable> tables;
    bool keptOnly = false;
    // A table dropped, renamed or changed since the last run: its checkpoint still knows it as
    // its rows were there, and the stream meets the change and says what became of it. Only a
    // new snapshot needs the tables as they are now.
    const auto continueFromCheckpoint = [&](const std::exception &error) {
        std::optional<TReplicationCheckpoint> kept;
        if (!m_settings.Resnapshot)
            kept = keptCheckpoint();
        if (!kept)
            return false;
        say(std::string("The session's tables as they stand now do not fit it (") +
            error.what() +
            "): the run continues from its checkpoint with what that keeps of them");
        tables = kept->Tables;
        m_decimalAs = kept->DecimalAs;
        m_binaryAs = kept->BinaryAs;
        keptOnly = true;
        return true;
    };
    try {
        // An EInOutError passes through untouched and a refusal is rethrown as it is. Any other
        // failure to read the tables becomes a refusal, so Run reports NotStarted rather than
        // Failed.
        tables = prepareTables();
    } catch (const EInOutError &) {
        throw;
    } catch (const EReplicationRefused &error) {
        if (!continueFromCheckpoint(error))
            throw;
    } catch (const std::exception &error) {
        if (!continueFromCheckpoint(error))
            throw EReplicationRefused(std::string("The session's tables cannot be read: ") +
                                      error.what());
    }
    // The server is checked before anything is copied: a snapshot whose changes could not be
    // followed afterwards would be wasted.
    {
        // The probe stream is scoped, so it is closed before the leases are taken; an
        // EBinlogSetupError here refuses the run.
        TMariadbBinlogStream probe(m_source);
        try {
            probe.Probe();
        } catch (const EBinlogSetupError &error) {
            throw EReplicationRefused(error.what());
        }
    }
    // The key must be set before claimTargets, loadCheckpoint, clearCheckpoint and
    // storeCheckpoint, which all address the checkpoint document by it.
    m_targetsKey = targetsKey(tables);
    claimTargets(tables);
    std::optional<TReplicationCheckpoint> checkpoint;
    if (m_settings.Resnapshot) {
        clearCheckpoint(tables);
        say("resnapshot=1: the tables are copied anew; the checkpoint of an earlier run is "
            "cleared");
    } else {
        checkpoint = loadCheckpoint(tables);
    }
    // When the tables came only from a kept checkpoint and loadCheckpoint finds none at the
    // targets key, a snapshot is impossible because the session's own tables could not be read.
    if (!checkpoint && keptOnly)
        throw EReplicationRefused("The session's tables cannot be read, and no checkpoint of "
                                  "them is kept: nothing can be copied");
    if (!checkpoint) {
        // An empty result means the run was stopped during the snapshot, which ends the run
        // without an error.
        checkpoint = snapshot(tables);
        if (!checkpoint)
            return TReplicationOutcome::Ended;
    }
    // A Stop that arrives after a completed snapshot ends the run before streaming; the checkpoint
    // is already stored, so the next start streams from it.
    if (m_stop)
        return TReplicationOutcome::Ended;
    return stream(std::move(*checkpoint));
}

// Each item is checked in turn; any failure is a refusal naming the cause. The checks are:
// replicate load type, no embeddings, a collection not shared with another item, a column
// description, a field per column, and a key whose columns all go to _id. Keyless tables are
// gathered so that one message names them all.
std::vector<TReplicatedTable> TReplicationRun::prepareTables()
{
    const TConvertTypeOptions &type = m_session.ConvertTypeOptions();
    if (type.ConvertType != "TableToMongoCollection" &&
        type.ConvertType != "TableSetToMongoCollectionSet")
        throw EReplicationRefused("A " + type.ConvertType +
                                  " session cannot replicate: only a table, or tables into "
                                  "collections, are kept in step from the binary log");
    std::vector<TReplicatedTable> tables;
    std::set<std::string> collections;
    std::string keyless;
    // ConfigureItem must come first: Source, Target and Item then return that item's options.
    for (int item = 0; item < m_session.ItemCount(); ++item) {
        m_session.ConfigureItem(item);
        auto *source = m_session.Source<TTableSourceOptions>();
        auto *dest = m_session.Target<TMongoCollectionDestOptions>();
        auto *convertItem = m_session.Item<TConvertItem>();
        if (!source || !dest || !convertItem)
            throw EReplicationRefused("The session's items are no tables into collections");
        if (!TMongoCollectionDestOptions::IsReplicate(dest->LoadType))
            throw EReplicationRefused("The session's Load Type is " + dest->LoadType +
                                      ", not Replicate");
        if (!source->Embeddings.IsEmpty())
            throw EReplicationRefused("The table " + source->GetTableName() +
                                      " embeds rows of other tables, whose changes are not "
                                      "followed: remove the embeddings to replicate it");
        convertItem->Prepare();
        TReplicatedTable table;
        table.Schema = source->SchemaName();
        // A table named without a schema is taken from the source connection's current database,
        // so checkpoints always store a full name.
        if (table.Schema.empty())
            table.Schema = m_source.CurrentDatabase();
        table.Table = source->TableName();
        table.Collection = dest->Collection;
        // insert().second is false for a collection already taken by an earlier item.
        if (!collections.insert(table.Collection).second)
            throw EReplicationRefused("Two tables of the session go into the collection " +
                                      table.Collection +
                                      ": a replicated collection follows one table");
        TTableStruct *tableStruct = source->TableStruct();
        if (!tableStruct)
            throw EReplicationRefused("The table " + table.QualifiedName() +
                                      " has no description of its columns");
        // Each entry is a column name with its type as the value, and the two lists are kept by
        // the same index.
        const TStringList types = tableStruct->GetFieldTypeNames();
        for (int column = 0; column < types.Count(); ++column) {
            table.Columns.Add(types.Names(column));
            table.FieldTypes.Add(types.ValueFromIndex(column));
        }
        table.Fields = dest->DestFieldNames;
        table.Declaration = tableStruct->DBFieldTypes;
        if (table.Fields.Count() != table.Columns.Count())
            throw EReplicationRefused("The field map of " + table.QualifiedName() + " names " +
                                      std::to_string(table.Fields.Count()) +
                                      " fields for its " + std::to_string(table.Columns.Count()) +
                                      " columns");
        const TStringList key = source->Catalogue().ReadingKey();
        if (key.IsEmpty()) {
            // The loop continues after a keyless table so that every such table is gathered into
            // the one refusal below.
            keyless += (keyless.empty() ? "" : ", ") + table.QualifiedName();
            continue;
        }
        const std::vector<int> ids = table.IdColumns();
        std::string idColumns;
        for (const int id : ids)
            idColumns += (idColumns.empty() ? "" : ", ") + table.Columns[id];
        // Every key column must be one of the columns mapped to _id; for example, with key (a, b)
        // and only a sent to _id, b fails and the refusal says "a" goes to _id. ColumnOf gives a
        // negative index for a column the table does not list.
        for (const std::string &column : key) {
            const int index = table.ColumnOf(column);
            if (index < 0 || std::find(ids.begin(), ids.end(), index) == ids.end())
                throw EReplicationRefused(
                    "The key of " + table.QualifiedName() + " (" + key.CommaText() +
                    ") must go to _id, since a change finds its document by its key; the "
                    "field map sends " +
                    (idColumns.empty() ? std::string("no column") : idColumns) + " to _id");
        }
        tables.push_back(std::move(table));
    }
    if (!keyless.empty())
        throw EReplicationRefused(
            "The table(s) " + keyless +
            " have no primary key or unique key of non-null columns: the run could not tell "
            "which document a change of their rows is for, so they cannot be replicated; give "
            "each such a key");
    if (tables.empty())
        throw EReplicationRefused("The session names no table to replicate");
    // The counts of an earlier snapshot are dropped, so the summary in stream() only counts this
    // run's accounting lines.
    m_snapshotCounts.clear();
    return tables;
}

// The state file wins whenever it has a checkpoint. Without one, only a one-item session can look
// in the collection, and it looks by the collection's name, which equals the targets key of a
// single table.
std::optional<TReplicationCheckpoint> TReplicationRun::keptCheckpoint()
{
    if (!m_settings.SessionFile.empty())
        if (const std::optional<TStringList> lines =
                TSyncState(m_settings.SessionFile).ReplicationCheckpoint())
            return TReplicationCheckpoint::FromLines(*lines);
    // Without a state file, a run of one table finds its checkpoint by its collection.
    auto *dest = m_session.Target<TMongoCollectionDestOptions>();
    if (m_session.ItemCount() != 1 || !dest || dest->Collection.empty())
        return std::nullopt;
    TMongoWireQuery query(wireOf(m_target));
    query.Query(CheckpointCollection, BuildBSONDocument({"_id", dest->Collection}), 0);
    const PBSONDocument document = NewBSONDocument();
    if (!query.Next(document))
        return std::nullopt;
    return checkpointOf(*document);
}

// The container's options are used when there are any, and the single destination's options are
// not read then. With neither, the members keep their earlier values.
void TReplicationRun::readWriteSettings()
{
    // Tables into collections keep them for every item in the container; one table in its
    // collection's options.
    if (auto *contain = m_session.TargetContain<TMongoCollectionsContainOptions>()) {
        m_decimalAs = contain->DecimalAs;
        m_binaryAs = contain->BinaryAs;
        m_batchSize = contain->BatchSize;
        m_updateBatchSize = contain->UpdateBatchSize;
        m_leaseTimes = contain->LeaseTimes;
        return;
    }
    if (auto *dest = m_session.Target<TMongoCollectionDestOptions>()) {
        m_decimalAs = dest->DecimalAs;
        m_binaryAs = dest->BinaryAs;
        m_batchSize = dest->BatchSize;
        m_updateBatchSize = dest->UpdateBatchSize;
        m_leaseTimes = dest->LeaseTimes;
    }
}

// Sorting makes the key independent of item order; for example, items into "orders" and "clients"
// give "clients,orders" either way.
std::string TReplicationRun::targetsKey(const std::vector<TReplicatedTable> &tables) const
{
    std::vector<std::string> names;
    for (const TReplicatedTable &table : tables)
        names.push_back(table.Collection);
    std::sort(names.begin(), names.end());
    std::string key;
    for (const std::string &name : names)
        key += (key.empty() ? "" : ",") + name;
    return key;
}

// Acquire is given the stop flag so that a Stop can end a wait for a collection that another run
// holds; a non-empty result is a message that is said to the user.
void TReplicationRun::claimTargets(const std::vector<TReplicatedTable> &tables)
{
    TMongoWire &wire = wireOf(m_target);
    for (const TReplicatedTable &table : tables) {
        auto lease = std::make_unique<TMongoLease>();
        const std::string takeOver = lease->Acquire(wire, table.Collection, "Replicate",
                                                     m_leaseTimes, [this] { return m_stop.load(); });
        if (!takeOver.empty())
            say(takeOver);
        // The lease is moved into m_leases before its heartbeat starts, so a throw later in this
        // loop still has releaseTargets give it up. The reference stays valid because only the
        // unique_ptr moves, not the object it owns.
        TMongoLease &held = *lease;
        m_leases.emplace_back(table.Collection, std::move(lease));
        held.StartHeartbeat(m_target);
        // What a snapshot that died left behind (its load collection) goes.
        TMongoReplace leftovers;
        leftovers.SetConnection(&m_target);
        leftovers.BeginRun(table.Collection);
        leftovers.RemoveLeftovers(held);
    }
}

void TReplicationRun::releaseTargets()
{
    // A failed Release abandons that lease, says how long it stays claimed, and moves on to the
    // next lease, so one failure never keeps the others claimed.
    for (auto &[collection, lease] : m_leases) {
        try {
            lease->Release(wireOf(m_target));
        } catch (const std::exception &error) {
            lease->Abandon();
            say("The claim of this run on the collection " + collection + " in " +
                TMongoLease::CollectionName +
                " could not be given up; it goes stale after LeaseStale seconds (" +
                error.what() + ").");
        }
    }
    // Clearing the list makes a second call, as from the destructor, do nothing.
    m_leases.clear();
}

// Gives nullptr for a collection this run has not claimed; both the snapshot's destination and the
// applier ask through this.
std::shared_ptr<TClaimWatch> TReplicationRun::claimOf(const std::string &collection) const
{
    for (const auto &[name, lease] : m_leases)
        if (name == collection)
            return lease->Watch();
    return nullptr;
}

std::optional<TReplicationCheckpoint>
TReplicationRun::loadCheckpoint(const std::vector<TReplicatedTable> &tables)
{
    std::optional<TReplicationCheckpoint> fromFile;
    std::optional<TReplicationCheckpoint> fromCollection;
    std::string fileName;
    if (!m_settings.SessionFile.empty()) {
        const TSyncState state(m_settings.SessionFile);
        fileName = state.FileName();
        // A checkpoint that cannot be parsed refuses the run, naming the file and the resnapshot
        // remedy, rather than taking a snapshot silently.
        if (const std::optional<TStringList> lines = state.ReplicationCheckpoint()) {
            try {
                fromFile = TReplicationCheckpoint::FromLines(*lines);
            } catch (const Exception &error) {
                throw EReplicationRefused(error.Message() + " (" + fileName +
                                          "): run with resnapshot=1 to copy the tables anew");
            }
        }
    }
    TMongoWire &wire = wireOf(m_target);
    {
        TMongoWireQuery query(wire);
        query.Query(CheckpointCollection, BuildBSONDocument({"_id", m_targetsKey}), 0);
        const PBSONDocument document = NewBSONDocument();
        if (query.Next(document)) {
            try {
                fromCollection = checkpointOf(*document);
            } catch (const Exception &error) {
                throw EReplicationRefused(error.Message() + " (" + CheckpointCollection +
                                          ", _id " + m_targetsKey +
                                          "): run with resnapshot=1 to copy the tables anew");
            }
        }
    }
    // Both are stored at each checkpoint, the file first: a run killed between the two leaves
    // the file one checkpoint ahead. Either is a place to continue from.
    std::optional<TReplicationCheckpoint> checkpoint;
    std::string where;
    // The file wins when the collection has none, when the two come from different servers (their
    // positions cannot be compared), or when its position is not behind. For example, on one
    // server a file at offset 1200 and a collection at 1000 choose the file, while a file at 900
    // chooses the collection.
    if (fromFile && (!fromCollection || fromFile->ServerId != fromCollection->ServerId ||
                     CompareBinlogPositions(fromFile->Position, fromCollection->Position) >= 0)) {
        checkpoint = std::move(fromFile);
        where = fileName;
    } else if (fromCollection) {
        checkpoint = std::move(fromCollection);
        where = std::string(CheckpointCollection) + " of the target database";
    }
    if (!checkpoint)
        return std::nullopt;
    // A checkpoint that no longer fits the session refuses the run instead of applying changes to
    // collections built another way.
    checkCheckpointFits(*checkpoint, tables);
    say("The replication continues from its checkpoint " + describeCheckpoint(*checkpoint) +
        " (" + where + ")");
    return checkpoint;
}

void TReplicationRun::checkCheckpointFits(const TReplicationCheckpoint &checkpoint,
                                          const std::vector<TReplicatedTable> &tables) const
{
    const std::string again = ": run with resnapshot=1 to copy the tables anew as the session "
                              "now says";
    const auto names = [](const std::vector<TReplicatedTable> &list) {
        std::string text;
        for (const TReplicatedTable &table : list)
            text += (text.empty() ? "" : ", ") + table.QualifiedName() + " -> " + table.Collection;
        return text;
    };
    // The tables must match one to one and in the same order, by schema, table and collection.
    bool sameTables = checkpoint.Tables.size() == tables.size();
    for (size_t index = 0; sameTables && index < tables.size(); ++index)
        sameTables = checkpoint.Tables[index].Schema == tables[index].Schema &&
                     checkpoint.Tables[index].Table == tables[index].Table &&
                     checkpoint.Tables[index].Collection == tables[index].Collection;
    if (!sameTables)
        throw EReplicationRefused("The checkpoint is of the tables " + names(checkpoint.Tables) +
                                  ", the session replicates " + names(tables) + again);
    if (checkpoint.DecimalAs != m_decimalAs || checkpoint.BinaryAs != m_binaryAs)
        throw EReplicationRefused("The collections were built with DecimalAs=" +
                                  DecimalAsText(checkpoint.DecimalAs) +
                                  " and BinaryAs=" + BinaryAsText(checkpoint.BinaryAs) +
                                  ", the session now says " + DecimalAsText(m_decimalAs) +
                                  " and " + BinaryAsText(m_binaryAs) + again);
    for (size_t index = 0; index < tables.size(); ++index) {
        const TReplicatedTable &kept = checkpoint.Tables[index];
        const TReplicatedTable &now = tables[index];
        // A column a table gained later (NewColumns=Add) follows the session's own.
        bool fits = kept.Columns.Count() >= now.Columns.Count();
        for (int column = 0; fits && column < now.Columns.Count(); ++column)
            fits = SameText(kept.Columns[column], now.Columns[column]) &&
                   kept.Fields[column] == now.Fields[column];
        if (!fits)
            throw EReplicationRefused("The session's field map of " + now.QualifiedName() +
                                      " is not the one its collection " + now.Collection +
                                      " was built with (" + kept.Columns.CommaText() + " to " +
                                      kept.Fields.CommaText() + ")" + again);
    }
}

void TReplicationRun::storeCheckpoint(const TReplicationCheckpoint &checkpoint)
{
    // The file is written before the collection, which is the order that the tie rule in
    // loadCheckpoint relies on.
    const TStringList lines = checkpoint.ToLines();
    if (!m_settings.SessionFile.empty())
        TSyncState(m_settings.SessionFile).StoreReplicationCheckpoint(lines);
    auto stored = TVariantArray::Create(varVariant, lines.Count());
    for (int index = 0; index < lines.Count(); ++index)
        stored->Items()[static_cast<size_t>(index)] = TVariant::FromString(lines[index]);
    auto collections = TVariantArray::Create(varVariant, static_cast<int>(checkpoint.Tables.size()));
    for (size_t index = 0; index < checkpoint.Tables.size(); ++index)
        collections->Items()[index] = TVariant::FromString(checkpoint.Tables[index].Collection);
    TVariant updated;
    updated.SetDateMilliseconds(unixMilliseconds());
    const PBSONDocument document = BuildBSONDocument(
        {"_id", m_targetsKey, "session", m_settings.SessionFile, "file",
         checkpoint.Position.File, "offset", static_cast<int64_t>(checkpoint.Position.Offset),
         "gtid", checkpoint.Gtids, "serverId", static_cast<int64_t>(checkpoint.ServerId),
         "collections", TVariant::FromArray(std::move(collections)), "updated", updated,
         "checkpoint", TVariant::FromArray(std::move(stored))});
    auto updates = TVariantArray::Create(varVariant, 1);
    // The whole document replaces the stored one, and upsert creates it at the first checkpoint.
    updates->Items()[0] = TVariant::FromDocument(BuildBSONDocument(
        {"q", BuildBSONDocument({"_id", m_targetsKey}), "u", document, "upsert", true}));
    const PBSONDocument reply = wireOf(m_target).Command(BuildBSONDocument(
        {"update", CheckpointCollection, "updates", TVariant::FromArray(std::move(updates))}));
    // A write error reported in the reply throws here, so m_lastStored and the status only advance
    // after the write succeeds.
    CheckWriteReply("update", *reply);
    m_lastStored = Clock::now();
    const std::lock_guard lock(m_statusMutex);
    m_status.Position = checkpoint.Position.Text();
    m_status.Gtids = checkpoint.Gtids;
}

void TReplicationRun::clearCheckpoint(const std::vector<TReplicatedTable> &tables)
{
    (void)tables;
    // Both stores are cleared: the state file's checkpoint and the collection's document at the
    // targets key; limit 1 deletes at most that one document.
    if (!m_settings.SessionFile.empty())
        TSyncState(m_settings.SessionFile).ClearReplicationCheckpoint();
    auto deletes = TVariantArray::Create(varVariant, 1);
    deletes->Items()[0] = TVariant::FromDocument(
        BuildBSONDocument({"q", BuildBSONDocument({"_id", m_targetsKey}), "limit", 1}));
    const PBSONDocument reply = wireOf(m_target).Command(BuildBSONDocument(
        {"delete", CheckpointCollection, "deletes", TVariant::FromArray(std::move(deletes))}));
    CheckWriteReply("delete", *reply);
}

uint32_t TReplicationRun::serverId()
{
    const std::string text = Trim(m_source.QueryValue("SELECT @@server_id"));
    const std::optional<int64_t> id = TryStrToInt64(text);
    // Anything that is not a number from 0 to 0xffffffff is refused; for example, "4294967296"
    // fails, being one past the largest 32-bit value.
    if (!id || *id < 0 || *id > 0xffffffffLL)
        throw Exception("The source's server_id is no number: " + text);
    return static_cast<uint32_t>(*id);
}

std::optional<TReplicationCheckpoint>
TReplicationRun::snapshot(std::vector<TReplicatedTable> tables)
{
    setPhase(TReplicationPhase::Snapshot);
    // The server id is read before the snapshot's transaction starts; it is stored with the
    // checkpoint so that stream() can tell whether the source server has changed.
    const uint32_t server = serverId();
    // The snapshot point is the binary log place that matches what the open transaction reads, so
    // applying changes from there leaves out nothing and repeats nothing of the copied rows.
    const TBinlogSnapshotPoint point = BeginConsistentSnapshot(m_source);
    const std::string gtids = point.Gtids.Text();
    say("Snapshot at the binary log's place " + point.Position.Text() +
        (gtids.empty() ? std::string() : " (GTID " + gtids + ")") +
        ": the tables are copied as they were there, then their changes from there on are "
        "applied");
    auto *dest = m_session.Target<TMongoCollectionDestOptions>();
    if (!dest)
        throw EInvalidOperation("The session's destination is no collection");
    // While the executor runs, the destination uses this run's leases instead of claiming its
    // collections again; the hook is removed on every path below.
    dest->HeldClaimOf = [this](const std::string &collection) { return claimOf(collection); };
    bool completed = false;
    bool stopped = false;
    try {
        TConvertSessionExecutor executor;
        executor.SetSession(&m_session);
        TSnapshotOutputer outputer(*this, m_outputer);
        executor.SetOutputer(&outputer);
        {
            const std::lock_guard lock(m_executorMutex);
            // The executor is registered under the mutex that Stop uses; checking m_stop right
            // after catches a Stop that came before the registration.
            m_executor = &executor;
        }
        if (m_stop)
            executor.RequestStop();
        // A snapshot is complete only when the execution succeeded and so did every item.
        completed = executor.Execute() && executor.AllItemsSucceeded();
        // The flag is read while the executor is still registered, so a Stop during the execution
        // counts as a stop and not as a failure.
        stopped = m_stop.load();
        {
            const std::lock_guard lock(m_executorMutex);
            m_executor = nullptr;
        }
    } catch (...) {
        {
            const std::lock_guard lock(m_executorMutex);
            m_executor = nullptr;
        }
        dest->HeldClaimOf = nullptr;
        // On a throw the transaction is rolled back before the error is passed on, and the
        // executor pointer and the claim hook are cleared first.
        m_source.ExecSQL("ROLLBACK");
        throw;
    }
    dest->HeldClaimOf = nullptr;
    // The snapshot's transaction read only; it ends either way.
    m_source.ExecSQL("COMMIT");
    if (stopped) {
        say("Stopped during the snapshot: the collections stay as they were; the next start "
            "takes the snapshot anew");
        return std::nullopt;
    }
    if (!completed)
        throw Exception("The snapshot did not complete (see above): the collections that did "
                        "not complete stay as they were, and the next start takes the snapshot "
                        "anew");
    TReplicationCheckpoint checkpoint;
    checkpoint.Position = point.Position;
    checkpoint.Gtids = gtids;
    checkpoint.ServerId = server;
    checkpoint.DecimalAs = m_decimalAs;
    checkpoint.BinaryAs = m_binaryAs;
    checkpoint.Tables = std::move(tables);
    // The checkpoint is stored at the snapshot point before streaming starts, so a run that dies
    // now resumes from there without copying again.
    storeCheckpoint(checkpoint);
    return checkpoint;
}

void TReplicationRun::report(TReplicationApplier &applier, const TBinlogPosition &position,
                             bool force)
{
    const auto now = Clock::now();
    const TAppliedCounts counts = applier.TotalCounts();
    // The lag is 0 once caught up; otherwise it is the wall clock minus the last event's time in
    // seconds, floored at 0, and -1 (shown as unknown) when no event time is known yet. For
    // example, 1000.5 s now against an event at 998 gives 2.5.
    double lag = -1;
    if (applier.CaughtUp())
        lag = 0;
    else if (applier.LastEventTime() != 0)
        lag = std::max(0.0, static_cast<double>(unixMilliseconds()) / 1000.0 -
                                static_cast<double>(applier.LastEventTime()));
    {
        const std::lock_guard lock(m_statusMutex);
        m_status.Inserts = counts.Inserts;
        m_status.Updates = counts.Updates;
        m_status.Deletes = counts.Deletes;
        m_status.LagSeconds = lag;
    }
    publish();
    // The status is published on every call, but the line is written only once per ReportInterval
    // unless forced.
    if (!force && now - m_lastReport < m_settings.ReportInterval)
        return;
    const TReplicationStatus status = Status();
    // The elapsed time is floored at 1 ms so that an immediate forced report cannot divide by
    // zero; for example, 5000 events over 10 s give 500 events/s.
    const double seconds =
        std::max(0.001, std::chrono::duration<double>(now - m_lastReport).count());
    const auto rate =
        static_cast<int64_t>(static_cast<double>(status.Events - m_lastReportEvents) / seconds);
    const int64_t applied = status.Inserts + status.Updates + status.Deletes;
    const auto changeRate =
        static_cast<int64_t>(static_cast<double>(applied - m_lastReportChanges) / seconds);
    m_lastReport = now;
    m_lastReportEvents = status.Events;
    m_lastReportChanges = applied;
    say("Replication at " + (position.IsEmpty() ? status.Position : position.Text()) + ": " +
        std::to_string(rate) + " events/s, " + std::to_string(changeRate) +
        " changes/s, lag " +
        (lag < 0 ? std::string("unknown") : secondsText(lag) + " s") + "; applied " +
        std::to_string(status.Inserts + status.Updates + status.Deletes) + " = inserts " +
        std::to_string(status.Inserts) + " + updates " + std::to_string(status.Updates) +
        " + deletes " + std::to_string(status.Deletes));
}

TReplicationOutcome TReplicationRun::stream(TReplicationCheckpoint checkpoint)
{
    setPhase(TReplicationPhase::Streaming);
    std::unique_ptr<TSourceTimeZone> zone;
    if (!Trim(m_source.SourceTimeZone).empty())
        zone = std::make_unique<TSourceTimeZone>(Trim(m_source.SourceTimeZone));
    // Positions from another server's log mean nothing here, so a different server id can only
    // continue by GTID, and without GTIDs the run is refused.
    const uint32_t server = serverId();
    bool byGtid = false;
    if (checkpoint.ServerId != server) {
        if (checkpoint.Gtids.empty())
            throw EReplicationRefused(
                "The checkpoint " + describeCheckpoint(checkpoint) + " is of the server with id " +
                std::to_string(checkpoint.ServerId) + ", the source is the server with id " +
                std::to_string(server) +
                ", and it names no GTID position to find the place in this server's log by: run "
                "with resnapshot=1 to copy the tables anew");
        byGtid = true;
        say("The checkpoint is of the server with id " + std::to_string(checkpoint.ServerId) +
            "; the source is the server with id " + std::to_string(server) +
            ": the stream continues after the GTID position " + checkpoint.Gtids);
    }
    // From here on, every stored checkpoint belongs to the current source server.
    checkpoint.ServerId = server;
    m_collections.clear();
    for (const TReplicatedTable &table : checkpoint.Tables)
        m_collections.push_back(table.Collection);

    TReplicationApplier::TSettings settings;
    settings.DecimalAs = m_decimalAs;
    settings.BinaryAs = m_binaryAs;
    settings.BatchSize = m_batchSize;
    settings.UpdateBatchSize = m_updateBatchSize;
    // The applier writes to the collections under this run's leases, found through claimOf.
    settings.ClaimOf = [this](const std::string &collection) { return claimOf(collection); };
    auto applier = std::make_unique<TReplicationApplier>(m_target, checkpoint.Tables, settings);
    applier->Begin();
    m_lastReport = Clock::now();
    m_lastReportEvents = m_eventsBefore;
    m_lastReportChanges = 0;
    m_lastStored = Clock::now();

    std::optional<TBinlogPosition> target;
    int reconnections = 0;
    // "from" is where each stream opens and "stored" is the last point written as a checkpoint;
    // the two start equal at the checkpoint.
    TCommitPoint from{checkpoint.Position, checkpoint.Gtids, false};
    TCommitPoint stored = from;
    // Stores the applier's acknowledged point only when it has moved. Unless forced or a table
    // definition was acknowledged, the point is stored at most once per CheckpointInterval. The
    // tables are taken from the applier because they may have gained columns.
    const auto storeAcknowledged = [&](bool force) {
        const std::optional<TCommitPoint> &acknowledged = applier->Acknowledged();
        if (!acknowledged || acknowledged->Position == stored.Position)
            return;
        if (!force && !applier->AcknowledgedDefinition() &&
            Clock::now() - m_lastStored < m_settings.CheckpointInterval)
            return;
        checkpoint.Position = acknowledged->Position;
        checkpoint.Gtids = acknowledged->Gtids;
        checkpoint.Tables = applier->Tables();
        storeCheckpoint(checkpoint);
        stored = *acknowledged;
    };
    TApplyOutcome outcome;
    for (;;) {
        outcome = TApplyOutcome();
        // Each pass opens a fresh stream; reconnections go round this loop with "from" moved to
        // the acknowledged point.
        TMariadbBinlogStream stream(m_source);
        stream.StopAtEnd = m_settings.UntilCaughtUp;
        try {
            if (byGtid)
                stream.OpenAtGtid(from.Gtids);
            else
                stream.OpenAt(from.Position);
        } catch (const EBinlogPurgedError &) {
            throw;
        } catch (const EBinlogSetupError &) {
            throw;
        } catch (const EBinlogError &error) {
            if (m_stop || ++reconnections > m_settings.Reconnections)
                throw;
            // The wait doubles per attempt and is capped at 30 s: attempts 1 to 6 wait 1, 2, 4, 8,
            // 16 and then 30 s (32 capped).
            const auto wait =
                std::chrono::seconds(std::min(30, 1 << std::min(reconnections - 1, 5)));
            say("The binary log could not be opened at " + from.Position.Text() + " (" +
                error.what() + "): trying again in " + std::to_string(wait.count()) + " s");
            // The sleep goes in 100 ms steps, so a Stop ends the wait within that time.
            for (auto until = Clock::now() + wait; Clock::now() < until && !m_stop;)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (m_stop)
                break;
            continue;
        }
        // The end point is fixed only at the first open, so a reconnection still ends at the same
        // place under until=caughtup.
        if (m_settings.UntilCaughtUp && !target) {
            target = stream.ServerEndAtOpen();
            say("until=caughtup: the run ends once the changes up to " + target->Text() +
                " (the log's end as the stream opened) are applied");
        }
        // A second connection, logged on as the source and in a UTC session, serves the catalogue
        // and the column declarations that the decoder consults.
        TUniConnection catalogueConnection;
        catalogueConnection.TakeLogonOf(m_source);
        catalogueConnection.Connect();
        catalogueConnection.UseUtcSession();
        TBinlogCatalogue catalogue(catalogueConnection);
        TSourceDeclarations declarations(catalogueConnection);
        TReplicationDecoder decoder(applier->Tables(), m_settings.NewColumns, declarations);
        decoder.SetCatalogue(&catalogue);
        decoder.SetSourceTimeZone(zone.get());
        // When opened by GTID the decoder starts with an empty position and the GTID set alone.
        decoder.Start(byGtid ? TBinlogPosition() : from.Position, from.Gtids);
        if (target)
            decoder.StopAt(*target);

        // These locals are shared with the two threads below, so both threads must be joined
        // before the locals go out of scope.
        TEventQueue events;
        TChangeQueue changes;
        std::atomic<bool> readerStop = false;
        std::thread reader([&] { readLog(stream, events, readerStop); });
        std::thread decoding([&] { decoder.Run(events, changes); });
        {
            const std::lock_guard lock(m_statusMutex);
            m_decoder = &decoder;
        }

        std::exception_ptr applyFailure;
        std::vector<std::unique_ptr<TChangeSlab>> slabs;
        try {
            while (outcome.End == TApplyOutcome::TEnd::None && !m_stop) {
                // The 200 ms wait bounds how long a Stop, the checkpoint interval and the report
                // interval go unchecked when no changes arrive.
                changes.TakeAll(slabs, std::chrono::milliseconds(200));
                if (!slabs.empty()) {
                    outcome = applier->Apply(slabs);
                    // Applied slabs go back to the change queue for reuse by the decoder.
                    for (std::unique_ptr<TChangeSlab> &slab : slabs)
                        changes.GiveBack(std::move(slab));
                    slabs.clear();
                    // A successful apply after a reconnection resets the retry count, so the
                    // backoff starts again at 1 s the next time the stream breaks.
                    if (reconnections > 0 && applier->Acknowledged())
                        reconnections = 0;
                }
                storeAcknowledged(outcome.End != TApplyOutcome::TEnd::None);
                const std::optional<TCommitPoint> &acknowledged = applier->Acknowledged();
                report(*applier, acknowledged ? acknowledged->Position : from.Position, false);
            }
        } catch (...) {
            applyFailure = std::current_exception();
        }
        // Both queues stop taking first so that threads blocked on them wake; then the reader's
        // flag is set and both threads are joined.
        changes.StopTaking();
        events.StopTaking();
        readerStop = true;
        decoding.join();
        reader.join();
        {
            const std::lock_guard lock(m_statusMutex);
            // The decoder's count moves into the running total and the pointer is cleared in one
            // locked step, so Status never counts the events twice or reads a decoder that is
            // gone.
            m_eventsBefore += decoder.Events();
            m_decoder = nullptr;
        }
        // An EInOutError passes as it is; any other apply failure names the checkpoint the next
        // start will use: the last stored one, or the opening point if none was stored.
        if (applyFailure) {
            try {
                std::rethrow_exception(applyFailure);
            } catch (const EInOutError &) {
                throw;
            } catch (const std::exception &error) {
                throw Exception("The changes could not be applied to the collections (" +
                                std::string(error.what()) +
                                "): the next start continues from the checkpoint " +
                                (stored.Position.IsEmpty() ? from.Position : stored.Position)
                                    .Text());
            }
        }
        if (outcome.End == TApplyOutcome::TEnd::Failed) {
            try {
                std::rethrow_exception(outcome.Failure);
            } catch (const EBinlogPurgedError &) {
                throw;
            } catch (const EBinlogSetupError &) {
                throw;
            } catch (const EBinlogError &error) {
                // The stream broke (a server restart, a stalled connection): it opens again at
                // the last place the target holds everything before.
                storeAcknowledged(true);
                if (!outcome.StreamBroke || m_stop ||
                    ++reconnections > m_settings.Reconnections)
                    throw;
                if (const std::optional<TCommitPoint> &acknowledged = applier->Acknowledged())
                    from = *acknowledged;
                const auto wait =
                    std::chrono::seconds(std::min(30, 1 << std::min(reconnections - 1, 5)));
                say("The binary log's stream broke (" + std::string(error.what()) +
                    "): it opens again at " + from.Position.Text() + " in " +
                    std::to_string(wait.count()) + " s");
                for (auto until = Clock::now() + wait; Clock::now() < until && !m_stop;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (m_stop)
                    break;
                continue;
            }
        }
        // Any other end (caught up, stopped, or a failure outcome that was not rethrown above)
        // leaves the loop.
        break;
    }

    if (m_stop)
        setPhase(TReplicationPhase::Stopping);
    // The applier is ended before the last forced store, so that the final checkpoint covers
    // everything it acknowledged.
    applier->End();
    storeAcknowledged(true);
    const std::optional<TCommitPoint> &acknowledged = applier->Acknowledged();
    report(*applier, acknowledged ? acknowledged->Position : from.Position, true);
    for (size_t index = 0; index < checkpoint.Tables.size(); ++index) {
        // A table without a captured accounting line, as when this run took no snapshot, shows
        // zero snapshot counts.
        const TSnapshotCounts snapshot =
            index < m_snapshotCounts.size() ? m_snapshotCounts[index] : TSnapshotCounts();
        const TAppliedCounts &counts = applier->Counts(index);
        say(checkpoint.Tables[index].QualifiedName() + " into " +
            checkpoint.Tables[index].Collection + ": Rows read: " + std::to_string(snapshot.Read) +
            " = written " + std::to_string(snapshot.Written) + " + rejected " +
            std::to_string(snapshot.Rejected) + " + outcome unknown " +
            std::to_string(snapshot.Unknown) + " + skipped " + std::to_string(snapshot.Skipped) +
            "; changes applied: " + std::to_string(counts.Total()) + " = inserts " +
            std::to_string(counts.Inserts) + " + updates " + std::to_string(counts.Updates) +
            " + deletes " + std::to_string(counts.Deletes));
    }
    // A Stopped end throws with the checkpoint that stays, so Run reports Failed.
    if (outcome.End == TApplyOutcome::TEnd::Stopped)
        throw Exception(outcome.Message + " (the checkpoint stays at " +
                        describeCheckpoint(checkpoint) + ")");
    // End is reached under until=caughtup; any other way here is the user's Stop, and both return
    // Ended.
    if (outcome.End == TApplyOutcome::TEnd::End)
        say("Caught up: every change up to " + describeCheckpoint(checkpoint) +
            " is applied; the run ends (until=caughtup)");
    else
        say("Stopped at the checkpoint " + describeCheckpoint(checkpoint) +
            ": the next start continues from there");
    return TReplicationOutcome::Ended;
}
