#pragma once

#include "UMongoColumnTyping.h"
#include "UReplicationPipeline.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TClaimWatch;
class TMongoConnection;
class TMongoDeleteBatch;
class TMongoIdEncoder;
class TMongoWriter;

// Counts of the row changes a run applied (acknowledged by the target), by the kind of change
// the log holds; changes coalesced away count as applied.
struct TAppliedCounts
{
    int64_t Inserts = 0;
    int64_t Updates = 0;
    int64_t Deletes = 0;
    int64_t Total() const { return Inserts + Updates + Deletes; }
};

// How a batch of slabs ended the stream, if it did.
struct TApplyOutcome
{
    enum class TEnd
    {
        // The stream goes on.
        None,
        // The log's end or the place to reach.
        End,
        // A table dropped or renamed, a column changed: Message says why.
        Stopped,
        // The stream failed: Failure.
        Failed,
    };
    TEnd End = TEnd::None;
    std::string Message;
    std::exception_ptr Failure;
    // The failure is the stream's (the connection broke, the server went away): the run may
    // open it again at its checkpoint.
    bool StreamBroke = false;
};

// Applies the changes the decoder made to the collections, on the thread that owns the target's
// connection, in batches: within one batch the changes to one document (one _id) are coalesced,
// the last one winning, and the others go in the log's order; a row's document goes through a
// TMongoWriter of the table's fields and types (LoadType Upsert), exactly as the snapshot's and
// an Upsert run's rows do, and a deleted row's _id is typed the same way (TMongoIdEncoder) into
// unordered delete commands. Every update and delete command stays within what the server
// takes. A change the target refuses fails the run: the collection would no longer follow its
// table. The place after the last transaction whose changes are all acknowledged is the
// checkpoint the run may store.
class TReplicationApplier
{
public:
    struct TSettings
    {
        TDecimalAs DecimalAs = TDecimalAs::Auto;
        TBinaryAs BinaryAs = TBinaryAs::Auto;
        // Rows per write command (the session's BatchSize) and statements per update or delete
        // command (UpdateBatchSize; 0: the writer's choice for the server).
        int BatchSize = 1000;
        int UpdateBatchSize = 0;
        // The run's claim on each collection, by name: nothing is sent once it is lost.
        std::function<std::shared_ptr<TClaimWatch>(const std::string &collection)> ClaimOf;
    };

    TReplicationApplier(TMongoConnection &connection, std::vector<TReplicatedTable> tables,
                        TSettings settings);
    ~TReplicationApplier();
    TReplicationApplier(const TReplicationApplier &) = delete;
    TReplicationApplier &operator=(const TReplicationApplier &) = delete;

    // Readies a writer per table over the connection.
    void Begin();
    // Applies every change of the slabs, in order, up to the first that ends the stream; what
    // the slabs hold is applied and acknowledged when it returns (failures raise).
    TApplyOutcome Apply(const std::vector<std::unique_ptr<TChangeSlab>> &slabs);
    // Flushes what the writers hold and gives their work up (the claim is the run's).
    void End();

    // The tables as the changes applied so far left them (a column a table gained).
    const std::vector<TReplicatedTable> &Tables() const { return m_tables; }
    // The place after the last transaction whose changes the target acknowledged; none before
    // the first.
    const std::optional<TCommitPoint> &Acknowledged() const { return m_acknowledged; }
    // Whether that place follows a statement that changed a table's definition (to be stored
    // at once).
    bool AcknowledgedDefinition() const { return m_acknowledgedDefinition; }
    const TAppliedCounts &Counts(size_t table) const { return m_counts[table]; }
    TAppliedCounts TotalCounts() const;
    // When the statement of the last change applied began on the server (seconds since 1970),
    // 0 before any; and whether the server had nothing newer when it was applied.
    uint32_t LastEventTime() const { return m_lastEventTime; }
    bool CaughtUp() const { return m_caughtUp; }

private:
    struct TTableWriter;
    struct TPending
    {
        const TChangeSlab *Slab = nullptr;
        uint32_t Change = 0;
        bool Superseded = false;
    };

    void openWriter(size_t table);
    void add(const TChangeSlab &slab, uint32_t index);
    // Applies and acknowledges the changes taken so far.
    void applyPending();
    void upsert(const TChangeSlab &slab, const TChange &change);
    void remove(const TChangeSlab &slab, const TChange &change);
    void sendDeletes(TTableWriter &writer);
    void count(const TChange &change);
    // The pending entry whose key is the change's, or -1; remembers this one in its place.
    int64_t claimKey(std::string_view key, uint32_t entry);

    TMongoConnection &m_connection;
    std::vector<TReplicatedTable> m_tables;
    TSettings m_settings;
    std::vector<std::unique_ptr<TTableWriter>> m_writers;
    std::vector<TAppliedCounts> m_counts;

    std::vector<TPending> m_pending;
    // Open addressing over m_pending by key: entry + 1, 0 for a free slot.
    std::vector<uint32_t> m_slots;
    std::optional<TCommitPoint> m_pendingCommit;
    bool m_pendingDefinition = false;
    std::optional<TCommitPoint> m_acknowledged;
    bool m_acknowledgedDefinition = false;
    uint32_t m_pendingEventTime = 0;
    uint32_t m_lastEventTime = 0;
    bool m_pendingHeartbeat = false;
    bool m_caughtUp = false;
};
