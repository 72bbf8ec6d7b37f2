/*
 * Implements the two bounded hand-offs between a run's threads, each guarded by one mutex and one
 * condition variable. The event queue limits queued event bodies by bytes, and the change queue
 * limits the number of filled slabs. Every change of state calls notify_all, so one wait wakes
 * both producer and consumer. StopTaking makes a blocked Push return false, and Finish lets
 * TakeAll return false once the events are drained. Used events and slabs come back through
 * GiveBack and are reused by Buffer and Slab.
 */
#include "UReplicationPipeline.h"

namespace {

// Used buffers kept for reuse, and the largest whose memory is kept: a buffer that held a
// rare event of megabytes gives them back.
constexpr size_t KeptEvents = 256;
constexpr size_t KeptEventBytes = 1024 * 1024;

} // namespace

std::unique_ptr<TQueuedEvent> TEventQueue::Buffer()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            std::unique_ptr<TQueuedEvent> event = std::move(m_free.back());
            m_free.pop_back();
            return event;
        }
    }
    return std::make_unique<TQueuedEvent>();
}

bool TEventQueue::Push(std::unique_ptr<TQueuedEvent> event)
{
    std::unique_lock lock(m_mutex);
    const size_t size = event->Body.size();
    // An empty queue always accepts an event, so a 20 MiB body still goes alone; m_bytes then
    // stays above MaxBytes until TakeAll clears it.
    m_changed.wait(lock, [&] { return m_stopped || m_events.empty() || m_bytes + size <= MaxBytes; });
    if (m_stopped)
        return false;
    m_bytes += size;
    m_events.push_back(std::move(event));
    m_changed.notify_all();
    return true;
}

void TEventQueue::Finish(std::exception_ptr error)
{
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_failure = std::move(error);
    m_changed.notify_all();
}

bool TEventQueue::TakeAll(std::deque<std::unique_ptr<TQueuedEvent>> &events)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_finished || m_stopped || !m_events.empty(); });
    // Events still queued after Finish or StopTaking are handed out first; false comes only when
    // nothing is left.
    if (m_events.empty())
        return false;
    // Swapping hands the caller's deque, emptied by GiveBack, to the queue, so no deque is
    // allocated on either side.
    events.swap(m_events);
    // Every queued event leaves at once, so the byte count starts over, and the notify wakes a
    // waiting Push.
    m_bytes = 0;
    m_changed.notify_all();
    return true;
}

void TEventQueue::GiveBack(std::deque<std::unique_ptr<TQueuedEvent>> &events)
{
    const std::lock_guard lock(m_mutex);
    for (std::unique_ptr<TQueuedEvent> &event : events) {
        // Events beyond the 256 kept are destroyed by the clear below.
        if (m_free.size() >= KeptEvents)
            break;
        // Swapping with an empty string frees a body buffer above 1 MiB; smaller buffers keep
        // their memory.
        if (event->Body.capacity() > KeptEventBytes)
            std::string().swap(event->Body);
        m_free.push_back(std::move(event));
    }
    events.clear();
}

void TEventQueue::StopTaking()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
}

std::exception_ptr TEventQueue::Failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

TCommitPoint &TChangeSlab::AddCommit()
{
    if (CommitCount == Commits.size())
        Commits.emplace_back();
    TCommitPoint &point = Commits[CommitCount++];
    // The reused entry still holds an old Position and Gtids, which the caller must overwrite.
    point.AfterDefinition = false;
    return point;
}

void TChangeSlab::Clear()
{
    Text.clear();
    Changes.clear();
    Values.clear();
    CommitCount = 0;
    Shapes.clear();
    Message.clear();
    Failure = nullptr;
    StreamBroke = false;
}

void TChangeSlab::Trim()
{
    // Text above 8 MiB or Values above 131072 entries are freed, and the next fill grows them
    // again.
    if (Text.capacity() > 2 * FullBytes)
        std::string().swap(Text);
    if (Values.capacity() > 16 * FullChanges)
        std::vector<TChangeValue>().swap(Values);
}

std::unique_ptr<TChangeSlab> TChangeQueue::Slab()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            std::unique_ptr<TChangeSlab> slab = std::move(m_free.back());
            m_free.pop_back();
            return slab;
        }
    }
    return std::make_unique<TChangeSlab>();
}

bool TChangeQueue::Push(std::unique_ptr<TChangeSlab> slab)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopped || m_slabs.size() < MaxSlabs; });
    if (m_stopped)
        return false;
    m_slabs.push_back(std::move(slab));
    m_changed.notify_all();
    return true;
}

void TChangeQueue::TakeAll(std::vector<std::unique_ptr<TChangeSlab>> &slabs,
                           std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    // On timeout the predicate is false, nothing is moved and the caller gets no slabs.
    m_changed.wait_for(lock, wait, [&] { return !m_slabs.empty(); });
    while (!m_slabs.empty()) {
        slabs.push_back(std::move(m_slabs.front()));
        m_slabs.pop_front();
    }
    m_changed.notify_all();
}

bool TChangeQueue::HasSlabs() const
{
    const std::lock_guard lock(m_mutex);
    return !m_slabs.empty();
}

void TChangeQueue::GiveBack(std::unique_ptr<TChangeSlab> slab)
{
    slab->Clear();
    slab->Trim();
    const std::lock_guard lock(m_mutex);
    // As many as can be in flight, and the two being filled and applied.
    if (m_free.size() < MaxSlabs + 2)
        m_free.push_back(std::move(slab));
}

void TChangeQueue::StopTaking()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
}
