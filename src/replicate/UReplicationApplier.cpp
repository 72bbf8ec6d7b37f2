/*
 * Applies the decoder's change slabs to the target collections and keeps track of how far the
 * target has acknowledged. Begin opens one TTableWriter per table: a row writer for upserts, an id
 * encoder and a delete batch for deletes. Apply walks the changes in order and queues each row
 * change in m_pending, where a hash index on its key marks any earlier change to the same key as
 * superseded. A commit only becomes pending. applyPending sends the surviving changes, flushes
 * every writer, counts the changes, and only then turns the pending commit into the acknowledged
 * one. Truncate, Reshape and the changes that end the stream call applyPending first, so that no
 * coalescing crosses them. End flushes and finishes the writers.
 */
#include "UReplicationApplier.h"

#include "UExceptions.h"
#include "UMongoConnection.h"
#include "UMongoDeleteBatch.h"
#include "UMongoIdEncoder.h"
#include "UMongoLease.h"
#include "UMongoWire.h"
#include "UMongoWriter.h"

#include <algorithm>
#include <functional>

namespace {

// A delete command's message stays well below a server's message limit.
constexpr size_t DeleteMessageBytes = 8 * 1024 * 1024;

} // namespace

// The state of one table's writers. The writer and the encoder are given Struct's address, so each
// TTableWriter lives behind a unique_ptr and keeps its place when m_writers changes. Statements is
// the delete cap per command; Written says whether anything was queued since the last flush.
struct TReplicationApplier::TTableWriter
{
    TMongoWriter Writer;
    TMongoIdEncoder Ids;
    TMongoDeleteBatch Deletes;
    TTableStruct Struct;
    std::vector<int> IdColumns;
    std::shared_ptr<TClaimWatch> Claim;
    int Statements = 1;
    bool Written = false;
};

// m_counts holds one entry per table, indexed like m_tables and the changes' Table.
TReplicationApplier::TReplicationApplier(TMongoConnection &connection,
                                         std::vector<TReplicatedTable> tables, TSettings settings)
    : m_connection(connection), m_tables(std::move(tables)), m_settings(std::move(settings)),
      m_counts(m_tables.size())
{}

TReplicationApplier::~TReplicationApplier() = default;

// Opens every writer anew; openWriter throws when the wire is down, which leaves the writers after
// the failing one null.
void TReplicationApplier::Begin()
{
    m_writers.clear();
    m_writers.resize(m_tables.size());
    for (size_t table = 0; table < m_tables.size(); ++table)
        openWriter(table);
}

void TReplicationApplier::openWriter(size_t table)
{
    TMongoWire *wire = m_connection.Wire();
    if (!wire || !wire->Socket().Connected())
        throw EMongoNotConnected("MongoWire: not connected");
    const TReplicatedTable &shape = m_tables[table];
    auto writer = std::make_unique<TTableWriter>();
    writer->Struct = shape.Struct();
    writer->IdColumns = shape.IdColumns();
    // Without a ClaimOf, Claim stays null, and the lost-claim checks in Truncate and sendDeletes
    // are skipped.
    writer->Claim = m_settings.ClaimOf ? m_settings.ClaimOf(shape.Collection) : nullptr;
    TMongoWriter &rows = writer->Writer;
    rows.CollectionName = shape.Collection;
    rows.LoadType = "Upsert";
    rows.DecimalAs = m_settings.DecimalAs;
    rows.BinaryAs = m_settings.BinaryAs;
    rows.SetBatchSize(m_settings.BatchSize);
    rows.UpdateBatchSize = m_settings.UpdateBatchSize;
    // The lease is not taken here, because the run already holds the collection's claim; the
    // writer only watches it.
    rows.TakesLease = false;
    rows.WatchClaim(writer->Claim);
    rows.SetConnection(&m_connection);
    rows.SetFieldNames(shape.Fields);
    rows.InitBySourceTableStruct(&writer->Struct);
    rows.BeforeWork();
    TMongoIdEncoder &ids = writer->Ids;
    ids.DecimalAs = m_settings.DecimalAs;
    ids.BinaryAs = m_settings.BinaryAs;
    ids.SetConnection(&m_connection);
    ids.SetFieldNames(shape.Fields);
    ids.InitBySourceTableStruct(&writer->Struct);
    writer->Deletes.Start(wire->DatabaseName(), shape.Collection);
    // As many deletes per command as rows per write (BatchSize), within what the server takes.
    int64_t statements = TMongoWriter::StatementsPerCommand(*wire, m_settings.UpdateBatchSize);
    // The cap is the smallest of the writer's per-command count, BatchSize and the server's
    // MaxWriteBatchSize. Example: 100000, BatchSize 1000 and a server limit of 500 give 500. A
    // BatchSize of 0 or less counts as 1.
    statements = std::min<int64_t>(statements, std::max(1, m_settings.BatchSize));
    if (wire->ServerInfo().MaxWriteBatchSize > 0)
        statements = std::min(statements, wire->ServerInfo().MaxWriteBatchSize);
    writer->Statements = static_cast<int>(statements);
    // For a Reshape this replaces the table's earlier writer, which the caller has already
    // finished.
    m_writers[table] = std::move(writer);
}

TAppliedCounts TReplicationApplier::TotalCounts() const
{
    TAppliedCounts total;
    for (const TAppliedCounts &counts : m_counts) {
        total.Inserts += counts.Inserts;
        total.Updates += counts.Updates;
        total.Deletes += counts.Deletes;
    }
    return total;
}

TApplyOutcome TReplicationApplier::Apply(const std::vector<std::unique_ptr<TChangeSlab>> &slabs)
{
    TApplyOutcome outcome;
    for (const std::unique_ptr<TChangeSlab> &slab : slabs) {
        for (uint32_t index = 0; index < slab->Changes.size(); ++index) {
            const TChange &change = slab->Changes[index];
            switch (change.Kind) {
            case TChangeKind::Upsert:
            case TChangeKind::Delete:
                add(*slab, index);
                break;
            case TChangeKind::Commit:
                // A commit is only pending here; it becomes Acknowledged() only after applyPending
                // has sent everything before it.
                m_pendingCommit = slab->Commits[change.Point];
                // The definition flag stays set until a commit is acknowledged, so it is not lost
                // when a later plain commit of the same batch replaces m_pendingCommit.
                m_pendingDefinition = m_pendingDefinition || m_pendingCommit->AfterDefinition;
                m_pendingEventTime = change.EventTime != 0 ? change.EventTime : m_pendingEventTime;
                // A heartbeat counts as caught up only when nothing follows it; a later commit or
                // row clears that.
                m_pendingHeartbeat = false;
                break;
            case TChangeKind::Truncate: {
                // Rows queued before the truncate must reach the collection before it is emptied,
                // or they would survive it; this also keeps rows on either side of it from being
                // coalesced into one.
                applyPending();
                TTableWriter &writer = *m_writers[change.Table];
                if (writer.Claim && writer.Claim->Lost())
                    throw EMongoClaimLost(writer.Claim->Reason());
                TMongoWire *wire = m_connection.Wire();
                if (!wire)
                    throw EMongoNotConnected("MongoWire: not connected");
                TMongoDeleteBatch::DeleteAll(*wire, m_tables[change.Table].Collection);
                // The truncate's event time is taken as it stands, even when it is 0.
                m_pendingEventTime = change.EventTime;
                break;
            }
            case TChangeKind::Reshape:
                // Pending rows are written with the old shape's writer before it is finished and
                // replaced. The new shape comes from the slab, by the change's Point.
                applyPending();
                m_writers[change.Table]->Writer.AfterWork();
                m_tables[change.Table] = slab->Shapes[change.Point];
                openWriter(change.Table);
                break;
            case TChangeKind::Heartbeat:
                m_pendingHeartbeat = true;
                break;
            case TChangeKind::Stop:
                // Stop, End and Failed apply what came before them and return at once; any later
                // changes in the slabs are not looked at.
                applyPending();
                outcome.End = TApplyOutcome::TEnd::Stopped;
                outcome.Message = slab->Message;
                return outcome;
            case TChangeKind::End:
                applyPending();
                outcome.End = TApplyOutcome::TEnd::End;
                return outcome;
            case TChangeKind::Failed:
                applyPending();
                outcome.End = TApplyOutcome::TEnd::Failed;
                outcome.Failure = slab->Failure;
                outcome.StreamBroke = slab->StreamBroke;
                return outcome;
            }
        }
    }
    // The slabs ran out without an end, so everything they held is applied now, and the commit
    // they last carried is acknowledged on return.
    applyPending();
    return outcome;
}

void TReplicationApplier::add(const TChangeSlab &slab, uint32_t index)
{
    const TChange &change = slab.Changes[index];
    // The entry is the change's place in m_pending. TPending points into the slab, which is why
    // Apply applies everything before it returns while the slabs still live.
    const auto entry = static_cast<uint32_t>(m_pending.size());
    m_pending.push_back(TPending{&slab, index, false});
    // The key bytes come from the slab, as the decoder wrote them, so only byte-equal keys are
    // taken for the same document.
    const int64_t earlier = claimKey(slab.Bytes(change.KeyStart, change.KeyLength), entry);
    // The last change of a document wins: the earlier one's effect is part of it.
    if (earlier >= 0)
        m_pending[static_cast<size_t>(earlier)].Superseded = true;
    // A change with no event time leaves the batch's last known time as it was.
    if (change.EventTime != 0)
        m_pendingEventTime = change.EventTime;
    m_pendingHeartbeat = false;
}

// Open addressing with linear probing over a table whose size is a power of two (1024 at first,
// then doubling), so the mask works as a modulo. Example: with 600 pending entries the table needs
// at least 1202 slots, so 1024 grows to 2048. Slots are never freed one at a time; applyPending
// clears them all.
int64_t TReplicationApplier::claimKey(std::string_view key, uint32_t entry)
{
    // Twice the entries at least, so that probes stay short; grown by rehashing.
    if (m_slots.size() < 2 * (m_pending.size() + 1)) {
        std::vector<uint32_t> slots(std::max<size_t>(1024, m_slots.size() * 2), 0);
        const size_t mask = slots.size() - 1;
        // Each occupied slot holds the latest entry of a distinct key, so the rehash only
        // reinserts them and never has to compare keys.
        for (uint32_t slot : m_slots) {
            if (slot == 0)
                continue;
            const TPending &held = m_pending[slot - 1];
            const TChange &change = held.Slab->Changes[held.Change];
            size_t position = std::hash<std::string_view>()(
                                  held.Slab->Bytes(change.KeyStart, change.KeyLength)) &
                              mask;
            while (slots[position] != 0)
                position = (position + 1) & mask;
            slots[position] = slot;
        }
        m_slots.swap(slots);
    }
    const size_t mask = m_slots.size() - 1;
    size_t position = std::hash<std::string_view>()(key) & mask;
    while (m_slots[position] != 0) {
        const uint32_t earlier = m_slots[position] - 1;
        const TPending &held = m_pending[earlier];
        const TChange &change = held.Slab->Changes[held.Change];
        if (held.Slab->Bytes(change.KeyStart, change.KeyLength) == key) {
            // The slot now points to the newer entry, so a third change to the key finds this one
            // and supersedes it in turn.
            m_slots[position] = entry + 1;
            return earlier;
        }
        position = (position + 1) & mask;
    }
    m_slots[position] = entry + 1;
    return -1;
}

void TReplicationApplier::applyPending()
{
    // At most one change per key survives, so the writes to different documents may reach the
    // server in any order, and upserts and deletes go through separate batches.
    for (const TPending &pending : m_pending) {
        const TChange &change = pending.Slab->Changes[pending.Change];
        if (pending.Superseded)
            continue;
        if (change.Kind == TChangeKind::Upsert)
            upsert(*pending.Slab, change);
        else
            remove(*pending.Slab, change);
    }
    // Only a writer that took something since the last flush is flushed. Flush sends its upserts,
    // and sendDeletes sends what is left of the deletes.
    for (const std::unique_ptr<TTableWriter> &writer : m_writers) {
        if (!writer->Written)
            continue;
        writer->Writer.Flush();
        sendDeletes(*writer);
        writer->Written = false;
    }
    // Every change is counted, superseded ones too, since their effect is part of the change that
    // replaced them; this is done only after all sends succeeded.
    for (const TPending &pending : m_pending)
        count(pending.Slab->Changes[pending.Change]);
    m_pending.clear();
    // The slots are zeroed in place, so the table keeps the size it grew to.
    if (!m_slots.empty())
        std::fill(m_slots.begin(), m_slots.end(), 0u);
    // This line is reached only when no send above threw. After a failure the earlier acknowledged
    // point stays, and the run restarts from there.
    if (m_pendingCommit) {
        m_acknowledged = std::move(m_pendingCommit);
        m_acknowledgedDefinition = m_pendingDefinition;
        m_pendingCommit.reset();
        m_pendingDefinition = false;
    }
    // The event time and the caught-up state take effect only together with what was sent.
    m_lastEventTime = m_pendingEventTime;
    m_caughtUp = m_pendingHeartbeat;
}

void TReplicationApplier::upsert(const TChangeSlab &slab, const TChange &change)
{
    TTableWriter &writer = *m_writers[change.Table];
    TMongoWriter &rows = writer.Writer;
    rows.BeginRecord();
    // The decoder gives an upsert one value per writer column, in order. A null value goes to the
    // writer as an empty string_view through SetValue, and a raw byte value through SetBytes.
    for (uint32_t column = 0; column < change.ValueCount; ++column) {
        const TChangeValue &value = slab.Values[change.FirstValue + column];
        const auto index = static_cast<int>(column);
        if (value.Null)
            rows.SetValue(index, std::string_view());
        else if (value.Bytes)
            rows.SetBytes(index, slab.Bytes(value.Start, value.Length));
        else
            rows.SetValue(index, slab.Bytes(value.Start, value.Length));
    }
    rows.Write();
    writer.Written = true;
}

void TReplicationApplier::remove(const TChangeSlab &slab, const TChange &change)
{
    TTableWriter &writer = *m_writers[change.Table];
    TMongoIdEncoder &ids = writer.Ids;
    ids.BeginRow();
    // A delete carries only the id columns' values; value i belongs to writer column IdColumns[i],
    // which is the column index the encoder expects.
    for (uint32_t position = 0; position < change.ValueCount; ++position) {
        const TChangeValue &value = slab.Values[change.FirstValue + position];
        const int column = writer.IdColumns[position];
        if (value.Null)
            ids.SetValue(column, std::string_view());
        else if (value.Bytes)
            ids.SetBytes(column, slab.Bytes(value.Start, value.Length));
        else
            ids.SetValue(column, slab.Bytes(value.Start, value.Length));
    }
    writer.Deletes.AppendId(ids.IdElement());
    writer.Written = true;
    // The batch is sent once it holds the statement cap or exceeds 8 MiB, so one command never
    // grows without bound within a large transaction.
    if (writer.Deletes.Count() >= writer.Statements || writer.Deletes.Size() > DeleteMessageBytes)
        sendDeletes(writer);
}

void TReplicationApplier::sendDeletes(TTableWriter &writer)
{
    // An empty batch sends nothing, so the claim and the connection are checked only when there is
    // something to delete.
    if (writer.Deletes.Count() == 0)
        return;
    if (writer.Claim && writer.Claim->Lost())
        throw EMongoClaimLost(writer.Claim->Reason());
    TMongoWire *wire = m_connection.Wire();
    if (!wire || !wire->Socket().Connected())
        throw EMongoNotConnected("MongoWire: not connected");
    TWriteOutcome outcome;
    writer.Deletes.Send(*wire, outcome);
    // A failed command, the first write error and a write concern error each throw, so the pending
    // commit is never acknowledged past a refused delete.
    if (!outcome.Ok)
        throw EMongoCommandError(outcome.CommandError);
    if (!outcome.WriteErrors.empty())
        throw EMongoCommandError(CommandFailedText("delete", outcome.WriteErrors.front().Message));
    if (!outcome.WriteConcernError.empty())
        throw EMongoCommandError(CommandFailedText("delete", outcome.WriteConcernError));
}

void TReplicationApplier::count(const TChange &change)
{
    TAppliedCounts &counts = m_counts[change.Table];
    // OriginNone marks the delete half of an update that changed the key; it is not counted, so
    // that update counts once, through its upsert.
    switch (change.Origin) {
    case OriginInsert:
        ++counts.Inserts;
        break;
    case OriginUpdate:
        ++counts.Updates;
        break;
    case OriginDelete:
        ++counts.Deletes;
        break;
    default:
        break;
    }
}

// The pending changes are applied first, so their commit is acknowledged; then each opened writer
// is finished, and a null writer is skipped.
void TReplicationApplier::End()
{
    applyPending();
    for (const std::unique_ptr<TTableWriter> &writer : m_writers)
        if (writer)
            writer->Writer.AfterWork();
}
