#pragma once

#include "UBinlogEvent.h"
#include "UReplicatedTable.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The two queues of a replication run's threads: events from the reader to the decoder, and
// decoded changes from the decoder to the applier. Both are bounded by bytes, so that a
// transaction of any size streams through in flat memory, and both give their buffers back for
// reuse, so that the steady run allocates nothing per event or row.

// One event as the reader copied it out of the stream's buffer.
struct TQueuedEvent
{
    TBinlogEventHeader Header;
    std::string Body;

    TBinlogEvent View() const { return TBinlogEvent{Header, Body}; }
};

// Events from the reader to the decoder, at most MaxBytes of bodies at once (an event larger
// than that goes alone). The reader ends it with Finish: the log's end (a stream that does not
// wait) or the stream's failure.
class TEventQueue
{
public:
    static constexpr size_t MaxBytes = 16 * 1024 * 1024;

    // A buffer to copy the next event into (a used one when there is one).
    std::unique_ptr<TQueuedEvent> Buffer();
    // Waits while the queue is full; false when the consumer has stopped taking events.
    bool Push(std::unique_ptr<TQueuedEvent> event);
    // No more events come: the log ended (error empty) or the stream failed.
    void Finish(std::exception_ptr error);
    // Waits until events are there or the queue is finished, and takes all of them; false
    // once it is finished and empty (Failure then tells why, empty for the log's end).
    bool TakeAll(std::deque<std::unique_ptr<TQueuedEvent>> &events);
    // Gives used events back for their buffers.
    void GiveBack(std::deque<std::unique_ptr<TQueuedEvent>> &events);
    // The consumer takes no more events: a waiting Push returns false.
    void StopTaking();
    std::exception_ptr Failure() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TQueuedEvent>> m_events;
    std::vector<std::unique_ptr<TQueuedEvent>> m_free;
    size_t m_bytes = 0;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

// What the decoder hands the applier, in the log's order.
enum class TChangeKind : uint8_t
{
    // A row's document in place of the document of its _id: its values are every writer
    // column's.
    Upsert,
    // The document of an _id goes: its values are the _id columns' (TReplicatedTable::IdColumns).
    Delete,
    // A transaction ended: the place after it (Commits[Point]) is a checkpoint once every
    // change before it is acknowledged.
    Commit,
    // The table was emptied (TRUNCATE): every document of its collection goes.
    Truncate,
    // The table has columns from here on as Shapes[Point] says (a new column the session adds).
    Reshape,
    // The server said it has nothing new: whatever came before is all there is (lag 0).
    Heartbeat,
    // The run stops here, before this point, for the reason in Slab.Message (a table dropped or
    // renamed, a column changed): nothing after it is applied.
    Stop,
    // The log's end, or the place the run was to reach (until=caughtup), is reached.
    End,
    // The stream failed (Slab.Failure): the run continues from its last checkpoint, or ends.
    Failed,
};

struct TChangeValue
{
    uint32_t Start = 0;
    uint32_t Length = 0;
    bool Null = true;
    // The value's bytes, for SetBytes (else its text, for SetValue).
    bool Bytes = false;
};

struct TChange
{
    TChangeKind Kind = TChangeKind::Upsert;
    // The row change of the log it comes from, for the counts (an update may be a delete and an
    // upsert when its key changed).
    uint8_t Origin = 0;
    uint16_t Table = 0;
    // The key that tells its document: the _id columns' values, in Text.
    uint32_t KeyStart = 0;
    uint32_t KeyLength = 0;
    uint32_t FirstValue = 0;
    uint32_t ValueCount = 0;
    // Commit, Reshape: Commits or Shapes index.
    uint32_t Point = 0;
    // When the event's statement began on the server (seconds since 1970, UTC).
    uint32_t EventTime = 0;
};

// The origins of TChange::Origin.
constexpr uint8_t OriginInsert = 0;
constexpr uint8_t OriginUpdate = 1;
constexpr uint8_t OriginDelete = 2;
// Half of an update whose key changed: counted with its other half.
constexpr uint8_t OriginNone = 3;

struct TCommitPoint
{
    TBinlogPosition Position;
    std::string Gtids;
    // A point right after a statement that changed a table's definition: stored at once.
    bool AfterDefinition = false;
};

// Changes in the log's order with their values, filled by the decoder and applied by the
// applier; reused once applied.
struct TChangeSlab
{
    static constexpr size_t FullBytes = 4 * 1024 * 1024;
    static constexpr size_t FullChanges = 8192;

    std::string Text;
    std::vector<TChange> Changes;
    std::vector<TChangeValue> Values;
    // Commits[0 .. CommitCount): the entries beyond keep their memory for reuse.
    std::vector<TCommitPoint> Commits;
    size_t CommitCount = 0;
    std::vector<TReplicatedTable> Shapes;
    std::string Message;
    std::exception_ptr Failure;
    // The failure is the reader's: the stream broke.
    bool StreamBroke = false;

    bool Full() const { return Text.size() >= FullBytes || Changes.size() >= FullChanges; }
    bool IsEmpty() const { return Changes.empty(); }
    std::string_view Bytes(uint32_t start, uint32_t length) const
    {
        return std::string_view(Text).substr(start, length);
    }
    TCommitPoint &AddCommit();
    void Clear();
    // Its memory beyond what a slab of average rows needs goes (after a huge row).
    void Trim();
};

// Slabs from the decoder to the applier: at most MaxSlabs filled ones wait.
class TChangeQueue
{
public:
    static constexpr size_t MaxSlabs = 4;

    // An empty slab to fill (a used one when there is one).
    std::unique_ptr<TChangeSlab> Slab();
    // Waits while MaxSlabs wait; false when the applier has stopped taking slabs.
    bool Push(std::unique_ptr<TChangeSlab> slab);
    // Waits up to the time for slabs, then takes those there (none after the wait).
    void TakeAll(std::vector<std::unique_ptr<TChangeSlab>> &slabs,
                 std::chrono::milliseconds wait);
    // Whether slabs wait to be taken.
    bool HasSlabs() const;
    void GiveBack(std::unique_ptr<TChangeSlab> slab);
    // The applier takes no more slabs: a waiting Push returns false.
    void StopTaking();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TChangeSlab>> m_slabs;
    std::vector<std::unique_ptr<TChangeSlab>> m_free;
    bool m_stopped = false;
};
