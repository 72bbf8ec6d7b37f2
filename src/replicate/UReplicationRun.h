#pragma once

#include "UMongoLease.h"
#include "UReplicatedTable.h"
#include "UReplicationApplier.h"
#include "UReplicationDecoder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TConvertOutputer;
class TConvertSession;
class TConvertSessionExecutor;
class TConvertStatus;
class TMongoConnection;
class TUniConnection;

// Where a replication run stands.
enum class TReplicationPhase
{
    // Not started yet.
    Idle,
    // Checking the session and the servers, claiming the targets, reading the checkpoint.
    Starting,
    // Copying the tables inside a consistent snapshot.
    Snapshot,
    // Applying the binary log's changes.
    Streaming,
    // Asked to stop: applying what it holds, storing the checkpoint.
    Stopping,
    // Ended (until=caughtup reached, or stopped at a checkpoint).
    Ended,
    // Ended without reaching its end: LastError says why.
    Failed,
};

// "idle", "starting", "snapshot", "streaming", "stopping", "ended", "failed".
std::string ReplicationPhaseText(TReplicationPhase phase);

// A copy of the run's state, for another thread (the window's live panel).
struct TReplicationStatus
{
    TReplicationPhase Phase = TReplicationPhase::Idle;
    // The place of the source's log up to which the target holds every change
    // ("binlog.000003:1234") and the GTID position there; empty before the first.
    std::string Position;
    std::string Gtids;
    // Seconds between the server time of the last change applied and now; 0 when the server
    // had nothing newer; below 0 while unknown.
    double LagSeconds = -1;
    // Row changes applied (acknowledged by the target) by this run, of every table.
    int64_t Inserts = 0;
    int64_t Updates = 0;
    int64_t Deletes = 0;
    // Events of the log read by this run.
    int64_t Events = 0;
    // The snapshot: the table being copied, its rows read so far and in all (-1: unknown).
    std::string SnapshotTable;
    int64_t SnapshotRows = 0;
    int64_t SnapshotTotal = -1;
    // SnapshotTotal is the server's estimate of the table's rows, not a count.
    bool SnapshotTotalEstimated = false;
    // Why the run failed or stopped short; empty otherwise.
    std::string LastError;
};

// How a run ended, for the caller's exit code.
enum class TReplicationOutcome
{
    // It reached its end (until=caughtup), or was stopped (Stop, a signal) at a checkpoint.
    Ended,
    // Refused before anything ran: the session, a table without a key, the source's settings
    // or the user's privileges, a checkpoint that does not fit the session.
    NotStarted,
    // It failed, or stopped at a change it cannot follow (a table dropped, a column changed).
    Failed,
    // The binary log the checkpoint needs is no longer on the server: resnapshot=1 starts over.
    LogPurged,
};

struct TReplicationSettings
{
    // Copy the tables anew, whatever checkpoint there is (resnapshot=1).
    bool Resnapshot = false;
    // End once the place the server's log had reached when the stream opened is applied
    // (until=caughtup); otherwise run until stopped.
    bool UntilCaughtUp = false;
    // The session's file, beside which the state file keeps the checkpoint; empty: the
    // checkpoint is kept in the target's collection tarvelox_replication only.
    std::string SessionFile;
    // What a table's new column does (the session's NewColumns).
    TNewColumns NewColumns = TNewColumns::Stop;
    // How often the log says how fast changes come and how far behind the target is.
    std::chrono::seconds ReportInterval{10};
    // How often, at most, a checkpoint is stored while changes flow (a stop, the end and a
    // statement that changed a table store one at once).
    std::chrono::milliseconds CheckpointInterval{1000};
    // Reconnections after the stream broke (a server restart, a stalled connection) before
    // the run gives up; each waits a little longer, up to 30 s.
    int Reconnections = 10;
};

// The session's NewColumns key (missing: Stop); fails with an Exception naming the key and
// the file for another text.
TNewColumns ReadNewColumns(const std::string &sessionFile);

// A replication run of a session whose Load Type is Replicate (one table, or tables into
// collections): it copies the tables inside a consistent snapshot of the source, through the
// ordinary run of the session (the same reading, field map and typing as an Upsert run, the
// rows loaded aside and put in each collection's place as a Replace does), notes the place of
// the source's binary log the snapshot saw, and from there applies every insert, update and
// delete of the tables to their documents, storing a checkpoint (in the state file and in the
// target's collection tarvelox_replication) only at transaction ends that the target has
// acknowledged. A run that finds a checkpoint continues from it. It claims its collections in
// tarvelox_leases from start to end.
//
// Threads: Run works on the calling thread, which owns both connections given (the snapshot
// reads and writes over them; the applier writes over the target's); while it streams, a reader
// thread reads the log over a connection of its own and a decoder thread decodes it (with a
// connection of its own for the tables' declarations), behind bounded queues. Stop and Status
// may be called from any thread; the callbacks run on Run's thread.
class TReplicationRun
{
public:
    // The session is loaded (its Load Type Replicate); source and target are logged on and
    // the session's options use them. The outputer receives the run's lines and the snapshot's
    // progress; all outlive the run.
    TReplicationRun(TConvertSession &session, TUniConnection &source, TMongoConnection &target,
                    TConvertOutputer &outputer, TReplicationSettings settings);
    ~TReplicationRun();
    TReplicationRun(const TReplicationRun &) = delete;
    TReplicationRun &operator=(const TReplicationRun &) = delete;

    // Runs until the end (until=caughtup), a Stop, or a failure; never throws (a failure of
    // the log file aside, which the outputer raises).
    TReplicationOutcome Run();
    // Ends the run at a transaction boundary after the last acknowledged batch, its checkpoint
    // stored; during the snapshot, after the row being copied (nothing is stored, the next
    // start takes the snapshot anew). Any thread.
    void Stop();
    bool StopRequested() const { return m_stop.load(); }
    // Any thread.
    TReplicationStatus Status() const;

    // The snapshot's progress: the table, its rows read so far and in all (-1: unknown).
    std::function<void(const std::string &table, int64_t rows, int64_t total)> OnSnapshotProgress;
    // The state changed (a phase, a batch applied, a report).
    std::function<void(const TReplicationStatus &status)> OnStatus;

private:
    class TSnapshotOutputer;
    struct TSnapshotCounts
    {
        int64_t Read = 0;
        int64_t Written = 0;
        int64_t Rejected = 0;
        int64_t Unknown = 0;
        int64_t Skipped = 0;
    };

    TReplicationOutcome run();
    // DecimalAs, BinaryAs, the batch sizes and the lease times the session gives every item.
    void readWriteSettings();
    // The checkpoint as far as it can be found without the session's tables: the state
    // file's, or for one table its collection's.
    std::optional<TReplicationCheckpoint> keptCheckpoint();
    // The session's tables as the run applies them, checked: a key to go by, _id sent by it.
    std::vector<TReplicatedTable> prepareTables();
    void claimTargets(const std::vector<TReplicatedTable> &tables);
    void releaseTargets();
    std::shared_ptr<TClaimWatch> claimOf(const std::string &collection) const;
    std::string targetsKey(const std::vector<TReplicatedTable> &tables) const;
    std::optional<TReplicationCheckpoint> loadCheckpoint(const std::vector<TReplicatedTable> &tables);
    void storeCheckpoint(const TReplicationCheckpoint &checkpoint);
    void clearCheckpoint(const std::vector<TReplicatedTable> &tables);
    // A checkpoint taken for other tables, fields or typing than the session's now refuses
    // the run (NotStarted), naming the difference.
    void checkCheckpointFits(const TReplicationCheckpoint &checkpoint,
                             const std::vector<TReplicatedTable> &tables) const;
    // Copies the tables inside a consistent snapshot; none when stopped.
    std::optional<TReplicationCheckpoint> snapshot(std::vector<TReplicatedTable> tables);
    TReplicationOutcome stream(TReplicationCheckpoint checkpoint);
    void report(TReplicationApplier &applier, const TBinlogPosition &position, bool force);
    void say(const std::string &text);
    void snapshotProgress(TConvertStatus &status);
    void setPhase(TReplicationPhase phase);
    void publish();
    uint32_t serverId();

    TConvertSession &m_session;
    TUniConnection &m_source;
    TMongoConnection &m_target;
    TConvertOutputer &m_outputer;
    TReplicationSettings m_settings;
    std::string m_targetsKey;
    TDecimalAs m_decimalAs = TDecimalAs::Auto;
    TBinaryAs m_binaryAs = TBinaryAs::Auto;
    int m_batchSize = 1000;
    int m_updateBatchSize = 0;
    TLeaseTimes m_leaseTimes;

    std::atomic<bool> m_stop = false;
    std::mutex m_executorMutex;
    TConvertSessionExecutor *m_executor = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<TMongoLease>>> m_leases;
    std::vector<TSnapshotCounts> m_snapshotCounts;
    std::vector<std::string> m_collections;

    mutable std::mutex m_statusMutex;
    TReplicationStatus m_status;
    // Events read by the streams of this run before the current one, and the current one's
    // decoder (under m_statusMutex).
    int64_t m_eventsBefore = 0;
    const TReplicationDecoder *m_decoder = nullptr;
    std::chrono::steady_clock::time_point m_lastReport;
    int64_t m_lastReportEvents = 0;
    int64_t m_lastReportChanges = 0;
    std::chrono::steady_clock::time_point m_lastStored;
};
