#include "UMongoWriterPool.h"

#include "UBadFileCreator.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoLease.h"
#include "UMongoWriter.h"
#include "UStringUtils.h"
#include "UTableStruct.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

// The writer counts the rows of a batch from 1; the item counts its own.
std::string rowNumbersOfTheItem(const std::string &text, const std::vector<int> &rowNumbers)
{
    static constexpr std::string_view Marker = "Write Data Error, at:  Row ";
    std::string result;
    size_t done = 0;
    for (size_t found = text.find(Marker); found != std::string::npos;
         found = text.find(Marker, done)) {
        const size_t digits = found + Marker.size();
        size_t end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        int local = 0;
        std::from_chars(text.data() + digits, text.data() + end, local);
        result.append(text, done, digits - done);
        if (local >= 1 && local <= static_cast<int>(rowNumbers.size()))
            result += std::to_string(rowNumbers[static_cast<size_t>(local - 1)]);
        else
            result.append(text, digits, end - digits);
        done = end;
    }
    result.append(text, done, std::string::npos);
    return result;
}

// A column whose first values all bypass the caches (a JSON column, whose source settles every
// value) is given up after so many: the leader would type all of its values twice. Only a
// column of no source type with as many JSON or shell values first and another kind of value
// later could then be typed by a writer's own first value.
constexpr int MaxLearningTries = 1000;

// Values that SetValue stores without the column caches whatever the column: JSON-looking
// texts and the shell's NumberInt, NumberLong and ISODate.
bool mayBypassKinds(std::string_view text)
{
    const char first = text.front();
    return first == '{' || first == '[' || first == 'N' || first == 'I';
}

int64_t nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The calling thread's time on a processor so far.
int64_t threadCpuNanoseconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The time the calling thread spent on a processor, and waiting for one: the rest of its
// wall-clock time it was blocked (a writer: mostly waiting for the server's reply). The
// kernel's scheduler statistics tell the two apart; without them the time waiting for a
// processor counts as blocked, which on a busy machine opens fewer writers, never more.
class TThreadClock
{
public:
    TThreadClock() : m_file(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~TThreadClock()
    {
        if (m_file >= 0)
            close(m_file);
    }
    TThreadClock(const TThreadClock &) = delete;
    TThreadClock &operator=(const TThreadClock &) = delete;

    // Nanoseconds on a processor plus those waiting for one, so far.
    int64_t Unblocked() const
    {
        int64_t running = 0;
        int64_t waiting = 0;
        if (read(running, waiting))
            return running + waiting;
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }
    // Nanoseconds runnable but waiting for a processor, so far (0 without the statistics).
    int64_t WaitingForProcessor() const
    {
        int64_t running = 0;
        int64_t waiting = 0;
        return read(running, waiting) ? waiting : 0;
    }

private:
    bool read(int64_t &running, int64_t &waiting) const
    {
        if (m_file < 0)
            return false;
        char text[128];
        const ssize_t length = pread(m_file, text, sizeof(text) - 1, 0);
        if (length <= 0)
            return false;
        const char *end = text + length;
        const auto first = std::from_chars(text, end, running);
        return first.ec == std::errc() && first.ptr < end &&
               std::from_chars(first.ptr + 1, end, waiting).ec == std::errc();
    }

    int m_file;
};

} // namespace

// The leader's batches as the converter's thread sends them: their time from the send to the
// reply read, and of it the time blocked (waiting for the server).
class TMongoWriterPool::TLeaderMeter : public TSendMeter
{
public:
    int64_t Batches = 0;
    int64_t Busy = 0;
    int64_t Blocked = 0;

    void BatchSending() override
    {
        m_start = nowNanoseconds();
        m_unblocked = m_clock.Unblocked();
    }
    void BatchAnswered() override
    {
        const int64_t elapsed = nowNanoseconds() - m_start;
        Busy += elapsed;
        Blocked += std::max<int64_t>(0, elapsed - (m_clock.Unblocked() - m_unblocked));
        ++Batches;
    }
    int64_t WaitingForProcessor() const { return m_clock.WaitingForProcessor(); }
    // The converter's thread's time on a processor or waiting for one, so far.
    int64_t Unblocked() const { return m_clock.Unblocked(); }
    // The converter's thread's time on a processor, so far.
    int64_t Running() const { return m_clock.Unblocked() - m_clock.WaitingForProcessor(); }

private:
    // Made on the converter's thread: the clock is that thread's.
    TThreadClock m_clock;
    int64_t m_start = 0;
    int64_t m_unblocked = 0;
};

void TMongoWriterPool::TRowSlab::Clear(size_t keep)
{
    Text.clear();
    if (Text.capacity() > keep)
        Text.release();
    ValueEnds.clear();
    ValueKinds.clear();
    RowEnds.clear();
    RowNumbers.clear();
}

void TMongoWriterPool::TRowSlab::AddValue(std::string_view text, TValueKind kind)
{
    Text.append(text);
    ValueEnds.push_back(static_cast<uint32_t>(Text.size()));
    ValueKinds.push_back(kind);
}

void TMongoWriterPool::TRowSlab::EndRow(int rowNumber)
{
    RowEnds.push_back(static_cast<uint32_t>(ValueEnds.size()));
    RowNumbers.push_back(rowNumber);
}

void TMongoWriterPool::TRowSlab::DropOpenRow()
{
    const uint32_t values = RowEnds.empty() ? 0 : RowEnds.back();
    ValueEnds.resize(values);
    ValueKinds.resize(values);
    Text.truncate(values == 0 ? 0 : ValueEnds[values - 1]);
}

std::string_view TMongoWriterPool::TRowSlab::Value(uint32_t index) const
{
    const uint32_t start = index == 0 ? 0 : ValueEnds[index - 1];
    return Text.view().substr(start, ValueEnds[index] - start);
}

std::string_view TMongoWriterPool::TRowSlab::ValueText(uint32_t index, std::string &text) const
{
    switch (ValueKinds[index]) {
    case TValueKind::Text:
        break;
    case TValueKind::Bytes:
        AssignHex(text, Value(index));
        return text;
    case TValueKind::NestedDocument:
        text = NestedRowsJson(Value(index), TNestedForm::Document);
        return text;
    case TValueKind::NestedArray:
        text = NestedRowsJson(Value(index), TNestedForm::Array);
        return text;
    }
    return Value(index);
}

void TMongoWriterPool::TRowSlab::SetIn(TMongoWriter &writer, int column, uint32_t index) const
{
    switch (ValueKinds[index]) {
    case TValueKind::Text:
        writer.SetValue(column, Value(index));
        return;
    case TValueKind::Bytes:
        writer.SetBytes(column, Value(index));
        return;
    case TValueKind::NestedDocument:
        writer.SetEncodedNestedRows(column, Value(index), TNestedForm::Document);
        return;
    case TValueKind::NestedArray:
        writer.SetEncodedNestedRows(column, Value(index), TNestedForm::Array);
        return;
    }
}

void TMongoWriterPool::TRowSlab::TakeOpenRow(TRowSlab &from)
{
    const auto base = static_cast<uint32_t>(Text.size());
    Text.append(from.Text.view());
    for (const uint32_t end : from.ValueEnds)
        ValueEnds.push_back(base + end);
    ValueKinds.insert(ValueKinds.end(), from.ValueKinds.begin(), from.ValueKinds.end());
    from.Clear();
}

TMongoWriterPool::TMongoWriterPool(TMongoWriter &leader, int writers, bool automatic)
    : m_leader(leader), m_automatic(automatic)
{
    const int count = std::clamp(writers, 1, MaxWriters);
    m_active = automatic ? 1 : count;
    for (int i = 0; i < count; ++i) {
        auto writer = std::make_unique<TPoolWriter>();
        writer->Connection = std::make_unique<TMongoConnection>();
        writer->Writer = std::make_unique<TMongoWriter>();
        writer->Writer->SetConnection(writer->Connection.get());
        // A slab stays until its writer's Flush (writeSlab): large values go from there.
        writer->Writer->BytesStayUntilFlush = true;
        m_writers.push_back(std::move(writer));
    }
}

int TMongoWriterPool::AutomaticMost()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, std::min(AutomaticCap, MaxWriters));
}

TMongoWriterPool::~TMongoWriterPool()
{
    if (m_leader.SendMeter == m_leaderMeter.get())
        m_leader.SendMeter = nullptr;
    stopThreads();
    disconnectWriters();
}

void TMongoWriterPool::SetBytesInFlight(size_t bytes)
{
    m_bytesInFlightLimit = std::max<size_t>(bytes, 1);
}

size_t TMongoWriterPool::slabBytes() const
{
    // Every writer may have one slab filling and one on its way.
    return std::max<size_t>(m_bytesInFlightLimit / (2 * static_cast<size_t>(m_active)), 1);
}

TStringList TMongoWriterPool::FieldNames()
{
    return m_leader.FieldNames();
}

int64_t TMongoWriterPool::RowsLostAfterWork()
{
    return m_leader.RowsLostAfterWork();
}

bool TMongoWriterPool::RowsInDestinationAfterWork()
{
    return m_leader.RowsInDestinationAfterWork();
}

std::string TMongoWriterPool::Describe()
{
    return m_leader.Describe();
}

void TMongoWriterPool::InitBySourceTableStruct(TTableStruct *tableStruct)
{
    m_leader.InitBySourceTableStruct(tableStruct);
    const TStringList fields = m_leader.FieldNames();
    for (const auto &writer : m_writers) {
        writer->Writer->SetFieldNames(fields);
        writer->Writer->DecimalAs = m_leader.DecimalAs;
        writer->Writer->BinaryAs = m_leader.BinaryAs;
        writer->Writer->InitBySourceTableStruct(tableStruct);
    }
    // The source's column names for the texts of values that cannot be set; a source that
    // describes no columns (none of this program's) has its fields named after them.
    m_columnNames.clear();
    if (tableStruct) {
        const TStringList types = tableStruct->GetFieldTypeNames();
        for (int i = 0; i < types.Count(); ++i)
            m_columnNames.push_back(types.Names(i));
    } else {
        for (const std::string &field : fields)
            m_columnNames.push_back(field);
    }
    startItem();
}

void TMongoWriterPool::startItem()
{
    m_fields = m_leader.FieldNames();
    // The key is "_id", or the fields of an "_id" document ("_id.order", "_id.line") taken
    // together: the rows of one key, whole, go to one writer.
    m_idColumn = m_fields.IndexOf("_id");
    m_idParts.assign(static_cast<size_t>(m_fields.Count()), 0);
    for (int column = 0; column < m_fields.Count(); ++column) {
        if (column == m_idColumn || m_fields[column].rfind("_id.", 0) == 0) {
            m_idParts[static_cast<size_t>(column)] = 1;
            m_idColumn = std::max(m_idColumn, column);
        }
    }
    m_idHash = 0;
    m_rowNumber = 0;
    m_takenThrough = 0;
    m_settledLimit = INT_MAX;
    m_nextWriter = 0;
    m_taken = 0;
    m_settled = 0;
    m_bytesHeld = 0;
    m_rowWriter = nullptr;
    m_rowSlab = &m_row;
    m_row.Clear();
    m_failures.clear();
    m_report = TFailure();
    m_connectionLost = false;
    m_errors = 0;
    m_halt = false;
    m_claimLossTold = false;
    for (const auto &writer : m_writers)
        writer->Filling.Clear();
    refreshLearning();
}

void TMongoWriterPool::refreshLearning()
{
    m_learning.assign(static_cast<size_t>(m_fields.Count()), TLearning::Open);
    m_learningTries.assign(m_learning.size(), 0);
    m_learningOpen = false;
    for (int i = 0; i < m_fields.Count(); ++i) {
        if (!m_leader.NumberKindCacheValue(m_fields[i]).empty())
            m_learning[static_cast<size_t>(i)] = TLearning::Known;
        else if (m_leader.KindSettledBySource(i))
            // The leader would type a thousand of its values (JSON documents, mostly) to
            // find it never learns from them.
            m_learning[static_cast<size_t>(i)] = TLearning::Never;
        else
            m_learningOpen = true;
    }
    // Whatever the leader knows now (also from earlier runs) is news to the writers.
    ++m_kindsVersion;
}

void TMongoWriterPool::BeforeWork()
{
    stopThreads();
    m_leader.StopRequested = StopRequested;
    m_leader.BeforeWork();
    m_direct = !m_leader.IsBatch();
    m_onLeader = false;
    m_movedAtRow = 0;
    m_handedBackAtRow = 0;
    m_mayHandBack = false;
    m_poolReport = false;
    m_measuredWindows = 0;
    m_leaderMeter.reset();
    if (m_direct) {
        globalLog().Debug("TMongoWriterPool.BeforeWork: rows go one by one: one writer");
        return;
    }
    m_batchSize = m_leader.BatchSize();
    m_peakBytesInFlight = 0;
    if (m_automatic) {
        beginOnLeader();
        return;
    }
    // Every item starts anew: its rows may cost the writers more or less than the last one's.
    m_active = m_automatic ? 1 : static_cast<int>(m_writers.size());
    m_mayOpen = m_automatic && m_writers.size() > 1;
    connectWriters();
    startItem();
    startThreads();
    m_windowStart = 0;
    m_handOversMeasured = m_handOvers;
    globalLog().Debug("TMongoWriterPool.BeforeWork: " + std::to_string(m_active) +
                      (m_automatic ? " writer(s), at most " + std::to_string(m_writers.size())
                                   : std::string(" writers")) +
                      " into " + m_leader.LoadCollection());
}

void TMongoWriterPool::beginOnLeader()
{
    // Every run starts anew: its rows may cost the leader more or less than the last one's.
    m_active = 1;
    m_mayOpen = false;
    for (const auto &writer : m_writers)
        writer->Opened = false;
    startItem();
    m_direct = true;
    m_onLeader = true;
    m_leaderMeter = std::make_unique<TLeaderMeter>();
    m_leader.SendMeter = m_leaderMeter.get();
    m_rowsToSample = LeaderSampleRows;
    m_sampling = false;
    m_leaderWindowStart = 0;
    m_leaderBatchesMeasured = 0;
    globalLog().Debug("TMongoWriterPool.BeforeWork: the leader writes, at most " +
                      std::to_string(m_writers.size()) + " writers into " +
                      m_leader.LoadCollection());
}

void TMongoWriterPool::endOnLeader()
{
    m_onLeader = false;
    m_sampling = false;
    if (m_leader.SendMeter == m_leaderMeter.get())
        m_leader.SendMeter = nullptr;
}

void TMongoWriterPool::writeOnLeader()
{
    TLeaderMeter &meter = *m_leaderMeter;
    if (BeforeSlab && m_leader.PendingCount() == 0) {
        const int64_t start = nowNanoseconds();
        BeforeSlab();
        m_slabHookWork += nowNanoseconds() - start;
    }
    if (m_sampling) {
        m_sampling = false;
        const int64_t batchesBefore = meter.Batches;
        const int64_t start = nowNanoseconds();
        m_leader.Write();
        const int64_t end = nowNanoseconds();
        // A row that sent a batch is no sample: the batch counts once, as every batch does.
        if (meter.Batches == batchesBefore) {
            // Only the row's time on a processor: a timed row put aside by a busy machine
            // would count as the leader's work of many rows.
            const int64_t span = end - m_rowStart;
            const int64_t onProcessor = threadCpuNanoseconds() - m_rowCpuStart;
            const int64_t work = m_rowWork + end - start;
            m_sampledWork +=
                span > onProcessor && span > 0 ? work * onProcessor / span : work;
            ++m_sampledRows;
        }
    } else {
        m_leader.Write();
    }
    if (meter.Batches != m_leaderBatchesMeasured)
        measureLeader();
}

void TMongoWriterPool::startLeaderWindow()
{
    m_leaderWindowStart = nowNanoseconds();
    m_leaderBatches = 0;
    m_sampledWork = 0;
    m_sampledRows = 0;
    m_windowRows = 0;
    m_slabHookWork = 0;
    m_windowSendBusy = m_leaderMeter->Busy;
    m_windowSendBlocked = m_leaderMeter->Blocked;
    m_windowProcessorWait = m_leaderMeter->WaitingForProcessor();
    m_windowUnblocked = m_leaderMeter->Unblocked();
}

void TMongoWriterPool::measureLeader()
{
    const TLeaderMeter &meter = *m_leaderMeter;
    m_leaderBatches += static_cast<int>(meter.Batches - m_leaderBatchesMeasured);
    m_leaderBatchesMeasured = meter.Batches;
    if (m_leaderWindowStart == 0) {
        // The window starts with the first batch: the logon and the query before it are the
        // run's, whatever its writers.
        startLeaderWindow();
        return;
    }
    if (m_leaderBatches < TLeaderMove::WindowBatches)
        return;
    TLeaderMove window;
    window.Elapsed = nowNanoseconds() - m_leaderWindowStart;
    window.Batches = m_leaderBatches;
    const int64_t typing =
        m_sampledRows > 0 ? m_sampledWork * m_windowRows / m_sampledRows : 0;
    window.LeaderBusy = typing + m_slabHookWork + (meter.Busy - m_windowSendBusy);
    window.LeaderBlocked = meter.Blocked - m_windowSendBlocked;
    if (!window.WindowComplete())
        return;
    window.WaitedForProcessor = meter.WaitingForProcessor() - m_windowProcessorWait;
    window.ProcessorWaitLimit = LeaderProcessorWaitShare;
    window.ThreadBlocked =
        std::max<int64_t>(0, window.Elapsed - (meter.Unblocked() - m_windowUnblocked));
    if (window.Moves() && m_leader.PendingCount() > 0)
        // A row that did not fit the batch sent waits in the leader for the next one: the
        // window goes on until a batch leaves the leader empty.
        return;
    ++m_measuredWindows;
    globalLog().Debug("TMongoWriterPool: the leader's window: " +
                      std::to_string(window.Elapsed / 1000) + " us, " +
                      std::to_string(window.Batches) + " batches, " +
                      std::to_string(typing / 1000) + " us typing, " +
                      std::to_string(window.LeaderBusy / 1000) + " us writing, " +
                      std::to_string(window.LeaderBlocked / 1000) + " us blocked, " +
                      std::to_string(window.WaitedForProcessor / 1000) +
                      " us waiting for a processor, " +
                      std::to_string(window.ReaderWait() / 1000) + " us waiting for rows");
    // A run past the error allowance takes no writer: the converter ends the item.
    if (window.Moves() && !m_halt && moveToPool(window))
        return;
    startLeaderWindow();
}

bool TMongoWriterPool::moveToPool(const TLeaderMove &window)
{
    const int opening = std::min(WritersAtMove, static_cast<int>(m_writers.size()));
    const int64_t start = nowNanoseconds();
    try {
        for (int i = 0; i < opening; ++i) {
            m_active = i + 1;
            connectWriter(i);
        }
    } catch (const std::exception &error) {
        // The leader carries the run on; the failure is the user's to see.
        disconnectWriters();
        for (const auto &writer : m_writers)
            writer->Opened = false;
        m_active = 1;
        TellRun(TLogLevel::Warn, std::string(error.what()) + "; the run goes on with " +
                                     std::to_string(m_active) +
                                     (m_active == 1 ? " writer" : " writers"));
        endOnLeader();
        return true;
    }
    endOnLeader();
    m_direct = false;
    m_movedAtRow = m_rowNumber;
    // Every row so far is the leader's and answered (none held back: the leader is empty),
    // so the pool's own count starts here and the rows' settling goes on from the leader's.
    m_takenThrough = m_rowNumber;
    m_taken = 0;
    m_settled = 0;
    m_bytesHeld = 0;
    m_nextWriter = 0;
    m_rowWriter = nullptr;
    m_rowSlab = &m_row;
    m_row.Clear();
    for (const auto &writer : m_writers)
        writer->Filling.Clear();
    // The kinds the leader learned from the rows so far go to every writer.
    refreshLearning();
    m_mayOpen = m_active < static_cast<int>(m_writers.size());
    m_mayHandBack = true;
    startThreads();
    m_windowStart = 0;
    m_handOversMeasured = m_handOvers;
    globalLog().Debug("TMongoWriterPool: moving to " + std::to_string(m_active) +
                      " writer(s) after row " + std::to_string(m_rowNumber) + ": " +
                      std::to_string((nowNanoseconds() - start) / 1000) + " us for the logon");
    const int64_t share = window.Elapsed > 0 ? window.LeaderBusy * 100 / window.Elapsed : 0;
    TellRun(TLogLevel::Info, "Writer " + std::to_string(m_active) + " of at most " +
                                 std::to_string(m_writers.size()) + " opened at row " +
                                 std::to_string(m_rowNumber) +
                                 ": writing took the converter " + std::to_string(share) +
                                 " % of the time");
    return true;
}

void TMongoWriterPool::connectWriters()
{
    for (const auto &writer : m_writers)
        writer->Opened = false;
    for (int i = 0; i < m_active; ++i) {
        try {
            connectWriter(i);
        } catch (...) {
            disconnectWriters();
            throw;
        }
    }
}

void TMongoWriterPool::connectWriter(int index)
{
    const TMongoConnection *logon = m_leader.Connection();
    if (!logon)
        throw EInvalidOperation("The MongoDB writers have no logon to copy");
    const int count = static_cast<int>(m_writers.size());
    TPoolWriter &writer = *m_writers[static_cast<size_t>(index)];
    TMongoConnection &connection = *writer.Connection;
    connection.CopyLogon(*logon);
    try {
        connection.Connect();
    } catch (const std::exception &error) {
        throw Exception("Writer " + std::to_string(index + 1) + " of " +
                        (m_automatic ? "at most " + std::to_string(count) + " (automatic)"
                                     : std::to_string(count) + " (the session's Writers)") +
                        " could not log on to MongoDB: " + error.what());
    }
    {
        TMongoWriter &mongoWriter = *writer.Writer;
        // The leader made the collection of this run (a Replace loads aside) and alone
        // replaces the target with it at the end.
        mongoWriter.CollectionName = m_leader.LoadCollection();
        // An upsert stays one; anything else appends to what the leader made.
        mongoWriter.LoadType = LowerCase(m_leader.LoadType) == "upsert" ? "Upsert" : "Append";
        mongoWriter.TakeStoredIds = m_leader.TakeStoredIds;
        mongoWriter.TakesLease = false;
        // The leader's claim: a writer sends no batch once it is lost.
        mongoWriter.WatchClaim(m_leader.ClaimWatch());
        mongoWriter.SetBatchSize(m_leader.BatchSize());
        mongoWriter.UpdateBatchSize = m_leader.UpdateBatchSize;
        mongoWriter.DecimalAs = m_leader.DecimalAs;
        mongoWriter.BinaryAs = m_leader.BinaryAs;
        mongoWriter.BeforeWork();
    }
    writer.Opened = true;
}

void TMongoWriterPool::disconnectWriters()
{
    for (const auto &writer : m_writers) {
        try {
            writer->Connection->Disconnect();
        } catch (const std::exception &error) {
            // A writer whose connection broke cannot log out; the socket closes all the same.
            globalLog().Debug(std::string("TMongoWriterPool: logout: ") + error.what());
        }
    }
}

void TMongoWriterPool::startThreads()
{
    m_slabKeepBytes = 2 * slabBytes();
    for (const auto &pointer : m_writers) {
        TPoolWriter &writer = *pointer;
        writer.State = TState::Idle;
        writer.ResultReady = false;
        writer.Quit = false;
        writer.KindsSeen = 0;
        writer.WorkBytes = 0;
        writer.Thread = std::thread([this, &writer] { runWriter(writer); });
    }
    m_threadsRunning = true;
}

void TMongoWriterPool::stopThreads()
{
    if (!m_threadsRunning)
        return;
    for (const auto &pointer : m_writers) {
        TPoolWriter &writer = *pointer;
        {
            const std::lock_guard<std::mutex> lock(writer.Mutex);
            writer.Quit = true;
        }
        writer.Changed.notify_all();
        if (writer.Thread.joinable())
            writer.Thread.join();
        writer.State = TState::Idle;
        writer.ResultReady = false;
        writer.Result = TSlabResult();
        writer.WorkBytes = 0;
    }
    m_bytesHeld = 0;
    m_threadsRunning = false;
}

void TMongoWriterPool::AfterWork()
{
    if (m_direct) {
        if (m_leaderMeter) {
            // An automatic run that stayed on the leader: one writer wrote its rows.
            endOnLeader();
            TellRun(TLogLevel::Info,
                    "Rows written by " + std::to_string(m_active) +
                        (m_active == 1 ? " writer" : " writers") + " (automatic, at most " +
                        std::to_string(m_writers.size()) + ")");
        }
        m_leader.AfterWork();
        return;
    }
    // The converter flushed; rows of a caller that did not are not lost silently.
    if (m_taken != m_settled)
        Flush();
    stopThreads();
    disconnectWriters();
    TellRun(TLogLevel::Info,
            "Rows written by " + std::to_string(m_active) +
                (m_active == 1 ? " writer" : " writers") +
                (m_automatic ? " (automatic, at most " + std::to_string(m_writers.size()) + ")"
                             : std::string(" (the session's Writers)")));
    if (m_connectionLost) {
        // Never reached through the converter, which ends such an item as failed.
        m_leader.AbortWork(true);
        throw Exception("A writer lost its connection: the rows of this run do not take the "
                        "place of the collection " +
                        m_leader.CollectionName);
    }
    m_leader.AfterWork();
}

bool TMongoWriterPool::AbortWork(bool lastItem)
{
    if (m_direct) {
        if (lastItem && m_leaderMeter)
            endOnLeader();
        // Failures of the writers not reported yet: the item ends without them, their rows
        // counted with the rows it dropped (PendingCount before this), as without a hand-back.
        m_failures.clear();
        m_settled = m_taken;
        return m_leader.AbortWork(lastItem);
    }
    for (const auto &writer : m_writers) {
        if (m_threadsRunning)
            waitFor(*writer);
        if (writer->Filling.RowCount() > 0)
            m_settledLimit = std::min(m_settledLimit, writer->Filling.RowNumbers.front() - 1);
        writer->Filling.Clear();
        // A writer that never opened for this item has nothing to end.
        if (writer->Opened)
            writer->Writer->AbortWork(lastItem);
    }
    m_settled = m_taken;
    m_bytesHeld = 0;
    m_rowWriter = nullptr;
    m_rowSlab = &m_row;
    m_failures.clear();
    if (lastItem) {
        stopThreads();
        disconnectWriters();
    }
    return m_leader.AbortWork(lastItem);
}

void TMongoWriterPool::BeginRecord()
{
    if (m_direct) {
        if (m_onLeader) {
            ++m_windowRows;
            if (--m_rowsToSample == 0) {
                m_rowsToSample = LeaderSampleRows;
                m_sampling = true;
                m_rowWork = 0;
                m_rowStart = nowNanoseconds();
                m_rowCpuStart = threadCpuNanoseconds();
            }
        }
        ++m_rowNumber;
        m_leader.BeginRecord();
        return;
    }
    ++m_rowNumber;
    // The values of a row that failed before its Write are no row.
    m_rowSlab->DropOpenRow();
    m_row.Clear();
    makeRoom();
    m_rowWriter = m_idColumn < 0 ? m_writers[static_cast<size_t>(m_nextWriter)].get() : nullptr;
    m_idHash = 0;
    m_rowSlab = m_rowWriter ? &m_rowWriter->Filling : &m_row;
    m_rowBytes = 0;
}

void TMongoWriterPool::makeRoom()
{
    while (m_bytesHeld > m_bytesInFlightLimit) {
        // The slab sent first comes back first, as a rule.
        TPoolWriter *sent = nullptr;
        TPoolWriter *fullest = nullptr;
        for (const auto &writer : m_writers) {
            if (writer->WorkBytes > 0 && (!sent || writer->HandedOver < sent->HandedOver))
                sent = writer.get();
            if (writer->Filling.RowCount() > 0 &&
                (!fullest || writer->Filling.Text.size() > fullest->Filling.Text.size()))
                fullest = writer.get();
        }
        if (sent)
            waitFor(*sent);
        else if (fullest)
            handOver(*fullest);
        else
            break;
    }
}

void TMongoWriterPool::SetValue(int index, std::string_view text)
{
    if (m_direct) {
        if (m_sampling) {
            const int64_t start = nowNanoseconds();
            m_leader.SetValue(index, text);
            m_rowWork += nowNanoseconds() - start;
            return;
        }
        m_leader.SetValue(index, text);
        return;
    }
    takeValue(index, text, TValueKind::Text);
}

void TMongoWriterPool::SetBytes(int index, std::string_view bytes)
{
    if (m_direct) {
        if (m_sampling) {
            const int64_t start = nowNanoseconds();
            m_leader.SetBytes(index, bytes);
            m_rowWork += nowNanoseconds() - start;
            return;
        }
        m_leader.SetBytes(index, bytes);
        return;
    }
    takeValue(index, bytes, TValueKind::Bytes);
}

void TMongoWriterPool::SetNestedRows(int index, TNestedRows &rows)
{
    if (m_direct) {
        if (m_sampling) {
            const int64_t start = nowNanoseconds();
            m_leader.SetNestedRows(index, rows);
            m_rowWork += nowNanoseconds() - start;
            return;
        }
        m_leader.SetNestedRows(index, rows);
        return;
    }
    TNestedForm form = TNestedForm::None;
    const std::string_view bytes = m_leader.EncodeNestedRows(index, rows, form);
    // None travels as an empty value, which leaves the field out as a NULL does.
    takeValue(index, bytes,
              form == TNestedForm::Array ? TValueKind::NestedArray : TValueKind::NestedDocument);
}

std::string TMongoWriterPool::NestedRowsText(int index)
{
    // The leader encoded the rows a failing SetNestedRows tells of.
    return m_leader.NestedRowsText(index);
}

void TMongoWriterPool::takeValue(int index, std::string_view text, TValueKind kind)
{
    if (index < 0 || index >= static_cast<int>(m_learning.size()))
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    // The converter sets a row's values in the columns' order: with its _id the row's writer
    // is known, and what came before moves to that writer's slab once.
    if (static_cast<size_t>(index) < m_idParts.size() && m_idParts[static_cast<size_t>(index)]) {
        const size_t part = std::hash<std::string_view>{}(text);
        // One part alone deals by its own hash, as a plain "_id" does.
        m_idHash =
            m_idHash == 0
                ? part
                : m_idHash ^ (part + 0x9e3779b97f4a7c15ULL + (m_idHash << 6) + (m_idHash >> 2));
    }
    if (index == m_idColumn && !m_rowWriter) {
        m_rowWriter = m_writers[m_idHash % static_cast<size_t>(m_active)].get();
        m_rowWriter->Filling.TakeOpenRow(m_row);
        m_rowSlab = &m_rowWriter->Filling;
    }
    m_rowSlab->AddValue(text, kind);
    m_rowBytes += text.size();
}

void TMongoWriterPool::Write()
{
    m_poolReport = false;
    if (m_direct) {
        writeDirect();
        // Failures of the writers the rows were handed back from, one per Write as theirs.
        reportNext();
        return;
    }
    m_report = TFailure();
    if (!m_rowWriter) {
        // A row without its _id value: written by the writer whose turn it is.
        m_rowWriter = m_writers[static_cast<size_t>(m_nextWriter)].get();
        m_rowWriter->Filling.TakeOpenRow(m_row);
    }
    TPoolWriter &writer = *m_rowWriter;
    writer.Filling.EndRow(m_rowNumber);
    m_takenThrough = m_rowNumber;
    if (m_learningOpen)
        learnKinds(writer.Filling, writer.Filling.RowCount() - 1);
    m_rowWriter = nullptr;
    m_rowSlab = &m_row;
    ++m_taken;
    m_bytesHeld += m_rowBytes;
    m_peakBytesInFlight = std::max(m_peakBytesInFlight, m_bytesHeld);
    if (writer.Filling.RowCount() >= m_batchSize || writer.Filling.Text.size() >= slabBytes()) {
        handOver(writer);
        if (m_idColumn < 0)
            m_nextWriter = (m_nextWriter + 1) % m_active;
    }
    if (m_handOvers != m_handOversMeasured && (m_mayOpen || m_mayHandBack))
        measureWindow();
    takeReadyResults();
    reportNext();
}

void TMongoWriterPool::startWindow()
{
    m_windowStart = nowNanoseconds();
    m_waited = 0;
    m_windowHandOvers = 0;
    m_windowBusy = m_writersBusy.load(std::memory_order_relaxed);
    m_windowBlocked = m_writersBlocked.load(std::memory_order_relaxed);
    m_windowWritersWaited = m_writersWaitedForProcessor.load(std::memory_order_relaxed);
    m_windowConverterRunning = m_leaderMeter ? m_leaderMeter->Running() : 0;
}

void TMongoWriterPool::measureWindow()
{
    m_windowHandOvers += static_cast<int>(m_handOvers - m_handOversMeasured);
    m_handOversMeasured = m_handOvers;
    if (m_windowStart == 0) {
        // The window starts with the first batch: the logons and the query before it are the
        // run's, whatever its writers.
        startWindow();
        return;
    }
    if (m_windowHandOvers < TWriterOpening::WindowHandOvers)
        return;
    TWriterOpening window;
    window.Elapsed = nowNanoseconds() - m_windowStart;
    window.Waited = m_waited;
    window.HandOvers = m_windowHandOvers;
    window.WritersBusy = m_writersBusy.load(std::memory_order_relaxed) - m_windowBusy;
    window.WritersBlocked = m_writersBlocked.load(std::memory_order_relaxed) - m_windowBlocked;
    window.WritersWaitedForProcessor =
        m_writersWaitedForProcessor.load(std::memory_order_relaxed) - m_windowWritersWaited;
    window.ProcessorWaitLimit = WriterProcessorWaitShare;
    if (!window.WindowComplete())
        return;
    ++m_measuredWindows;
    if (m_mayHandBack && m_leaderMeter) {
        THandBack back;
        back.Elapsed = window.Elapsed;
        back.HandOvers = window.HandOvers;
        back.Waited = window.Waited;
        back.ConverterRunning = m_leaderMeter->Running() - m_windowConverterRunning;
        back.WritersWork = window.WritersBusy - window.WritersWaitedForProcessor;
        globalLog().Debug(
            "TMongoWriterPool: the writers' window: " + std::to_string(back.Elapsed / 1000) +
            " us, " + std::to_string(back.HandOvers) + " hand-overs, " +
            std::to_string(window.Waited / 1000) + " us waiting for the writers, " +
            std::to_string(back.ConverterRunning / 1000) + " us converting, " +
            std::to_string(back.WritersWork / 1000) + " us writing, " +
            std::to_string(window.WritersBlocked / 1000) + " us blocked");
        if (back.HandsBack() && !m_halt && handBack(back))
            return;
    }
    if (m_mayOpen && window.OpensWriter() && !m_halt)
        openWriter(window);
    startWindow();
}

bool TMongoWriterPool::handBack(const THandBack &window)
{
    // The leader's next rows may be of keys whose earlier rows are on a writer's connection:
    // every slab handed over is answered first, so that none of the key's rows can overtake
    // another.
    for (int i = 0; i < m_active; ++i) {
        TPoolWriter &writer = *m_writers[static_cast<size_t>(i)];
        if (writer.Filling.RowCount() > 0)
            handOver(writer);
    }
    for (int i = 0; i < m_active; ++i)
        waitFor(*m_writers[static_cast<size_t>(i)]);
    m_handOversMeasured = m_handOvers;
    // A pool that stopped taking rows, or rows that may be missing from the collection, end
    // the item where they are: the leader would write past them.
    m_mayHandBack = false;
    if (m_halt || m_connectionLost || m_settledLimit != INT_MAX)
        return false;
    stopThreads();
    disconnectWriters();
    for (const auto &writer : m_writers)
        writer->Opened = false;
    // The leader numbers its rows as the item does (its batches' failures name them), and
    // tells settled what it took and answered; the writers' rows before are answered.
    m_leader.ContinueAtRow(m_rowNumber);
    m_direct = true;
    m_mayOpen = false;
    m_handedBackAtRow = m_rowNumber;
    // A move after the hand-back could only repeat the measure that made the pool give way:
    // the rest of the item is the leader's, which writes as Writers=1 does, never slower.
    const int64_t work = window.ConverterRunning + window.WritersWork;
    const int64_t share = window.Elapsed > 0 ? work * 100 / window.Elapsed : 0;
    const int64_t waited = window.Elapsed > 0 ? window.Waited * 100 / window.Elapsed : 0;
    TellRun(TLogLevel::Info, "Rows back on the leader at row " + std::to_string(m_rowNumber) +
                                 ": converting and writing took " + std::to_string(share) +
                                 " % of the time, reading waited for the writers " +
                                 std::to_string(waited) + " %");
    return true;
}

void TMongoWriterPool::openWriter(const TWriterOpening &window)
{
    // The rows of a key go to another writer from now on: every batch handed over is
    // answered first, so that none of the key's rows can overtake another.
    for (int i = 0; i < m_active; ++i) {
        TPoolWriter &writer = *m_writers[static_cast<size_t>(i)];
        if (writer.Filling.RowCount() > 0)
            handOver(writer);
    }
    const int64_t start = nowNanoseconds();
    for (int i = 0; i < m_active; ++i)
        waitFor(*m_writers[static_cast<size_t>(i)]);
    m_handOversMeasured = m_handOvers;
    if (m_halt)
        return;
    const int64_t answered = nowNanoseconds();
    try {
        connectWriter(m_active);
    } catch (const std::exception &error) {
        // The writers open already carry the run on; the failure is the user's to see.
        TellRun(TLogLevel::Warn, std::string(error.what()) + "; the run goes on with " +
                                     std::to_string(m_active) +
                                     (m_active == 1 ? " writer" : " writers"));
        m_mayOpen = false;
        return;
    }
    ++m_active;
    m_mayOpen = m_active < static_cast<int>(m_writers.size());
    m_nextWriter = 0;
    m_slabKeepBytes = 2 * slabBytes();
    const int64_t loggedOn = nowNanoseconds();
    globalLog().Debug("TMongoWriterPool: opening writer " + std::to_string(m_active) + ": " +
                      std::to_string((answered - start) / 1000) + " us for the answers, " +
                      std::to_string((loggedOn - answered) / 1000) + " us for the logon");
    const int64_t share = window.Elapsed > 0 ? window.Waited * 100 / window.Elapsed : 0;
    TellRun(TLogLevel::Info, "Writer " + std::to_string(m_active) + " of at most " +
                                 std::to_string(m_writers.size()) + " opened at row " +
                                 std::to_string(m_takenThrough) +
                                 ": reading waited for the writers " + std::to_string(share) +
                                 " % of the time");
}

void TMongoWriterPool::learnKinds(const TRowSlab &slab, int row)
{
    const std::lock_guard<std::mutex> lock(m_kindsMutex);
    const uint32_t first = slab.FirstValue(row);
    const uint32_t values = slab.RowEnds[static_cast<size_t>(row)] - first;
    bool learned = false;
    m_learningOpen = false;
    m_leader.BeginRecord();
    for (uint32_t column = 0; column < m_learning.size(); ++column) {
        TLearning &learning = m_learning[column];
        if (learning != TLearning::Open)
            continue;
        if (column < values && slab.ValueKinds[first + column] != TValueKind::Text &&
            slab.ValueKinds[first + column] != TValueKind::Bytes) {
            // Embedded rows: the leader typed them already, with kinds of their own.
            learning = TLearning::Never;
            continue;
        }
        const std::string_view text =
            column < values ? slab.ValueText(first + column, m_learningDigits) : "";
        if (text.empty()) {
            m_learningOpen = true;
            continue;
        }
        try {
            m_leader.SetValue(static_cast<int>(column), text);
        } catch (const std::exception &) {
            // The writer that stores the row reports it; here only the kind counts.
        }
        if (!m_leader.NumberKindCacheValue(m_fields[static_cast<int>(column)]).empty()) {
            learning = TLearning::Known;
            learned = true;
        } else if (!mayBypassKinds(text) || ++m_learningTries[column] >= MaxLearningTries) {
            learning = TLearning::Never;
        } else {
            m_learningOpen = true;
        }
    }
    if (learned)
        ++m_kindsVersion;
}

void TMongoWriterPool::handOver(TPoolWriter &writer)
{
    waitFor(writer);
    {
        const std::lock_guard<std::mutex> lock(writer.Mutex);
        std::swap(writer.Filling, writer.Work);
        writer.WorkFirstRow = writer.Work.RowNumbers.empty() ? 0 : writer.Work.RowNumbers.front();
        writer.Filling.Clear();
        writer.State = TState::Busy;
    }
    writer.WorkBytes = writer.Work.Text.size();
    writer.HandedOver = ++m_handOvers;
    writer.Changed.notify_all();
}

void TMongoWriterPool::waitFor(TPoolWriter &writer)
{
    std::unique_lock<std::mutex> lock(writer.Mutex);
    if (writer.State == TState::Busy) {
        // The converter's thread waits for a writer: what the measuring window counts.
        const int64_t start = nowNanoseconds();
        writer.Changed.wait(lock, [&writer] { return writer.State != TState::Busy; });
        m_waited += nowNanoseconds() - start;
    }
    if (writer.State == TState::Done)
        takeResultLocked(writer);
}

void TMongoWriterPool::takeResultLocked(TPoolWriter &writer)
{
    TSlabResult &result = writer.Result;
    int written = result.Rows - result.HeldBack;
    bool unsettled = result.HeldBack > 0;
    for (const TFailure &failure : result.Failures)
        unsettled = unsettled || failure.Unknown > 0 || failure.ConnectionLost;
    // Rows of this slab may be missing from the collection: no progress is told past them.
    if (unsettled && writer.WorkFirstRow > 0)
        m_settledLimit = std::min(m_settledLimit, writer.WorkFirstRow - 1);
    writer.WorkFirstRow = 0;
    for (TFailure &failure : result.Failures) {
        written -= failure.Errors + failure.Unknown;
        m_failures.push_back(std::move(failure));
    }
    m_settled += written;
    m_leader.AddLoadedRows(written);
    m_bytesHeld -= std::min(m_bytesHeld, writer.WorkBytes);
    writer.WorkBytes = 0;
    result = TSlabResult();
    writer.State = TState::Idle;
    writer.ResultReady = false;
}

void TMongoWriterPool::takeReadyResults()
{
    for (const auto &writer : m_writers) {
        if (!writer->ResultReady.load(std::memory_order_acquire))
            continue;
        const std::lock_guard<std::mutex> lock(writer->Mutex);
        if (writer->State == TState::Done)
            takeResultLocked(*writer);
    }
}

void TMongoWriterPool::reportNext()
{
    if (m_failures.empty())
        return;
    m_report = std::move(m_failures.front());
    m_failures.pop_front();
    m_poolReport = true;
    m_settled += m_report.Errors + m_report.Unknown;
    if (m_report.ConnectionLost)
        m_connectionLost = true;
    std::rethrow_exception(m_report.Error);
}

void TMongoWriterPool::writeDirect()
{
    try {
        if (m_onLeader)
            writeOnLeader();
        else
            m_leader.Write();
    } catch (const std::exception &) {
        // The leader's rejected rows count against the allowance the writers share once the
        // run moves to them.
        if (m_automatic)
            countErrors(m_leader.BatchErrorCount(), false);
        throw;
    }
}

void TMongoWriterPool::Flush()
{
    m_poolReport = false;
    if (m_direct) {
        // The failures of the writers the rows were handed back from come first: theirs are
        // the earlier rows.
        reportNext();
        m_rowNumber = 0;
        m_leader.Flush();
        return;
    }
    m_report = TFailure();
    for (const auto &writer : m_writers) {
        // The values of a row that failed before its Write are no row.
        writer->Filling.DropOpenRow();
        if (writer->Filling.RowCount() > 0 && !m_halt)
            handOver(*writer);
    }
    for (const auto &writer : m_writers) {
        waitFor(*writer);
        // Held back: still pending, never sent.
        if (writer->Filling.RowCount() > 0)
            m_settledLimit = std::min(m_settledLimit, writer->Filling.RowNumbers.front() - 1);
        writer->Filling.Clear();
    }
    m_bytesHeld = 0;
    m_rowNumber = 0;
    m_nextWriter = 0;
    // The converter flushes again while failures are reported.
    reportNext();
}

int TMongoWriterPool::SettledRowNumber()
{
    if (m_direct)
        return std::min(m_leader.SettledRowNumber(), m_settledLimit);
    takeReadyResults();
    // Rows are taken in the order of their numbers: every row below the first one still
    // filling or on its way is settled, whichever writer had it.
    int lowest = m_takenThrough + 1;
    for (const auto &writer : m_writers) {
        if (writer->WorkFirstRow > 0)
            lowest = std::min(lowest, writer->WorkFirstRow);
        if (writer->Filling.RowCount() > 0)
            lowest = std::min(lowest, writer->Filling.RowNumbers.front());
    }
    return std::min(lowest - 1, m_settledLimit);
}

int TMongoWriterPool::PendingCount()
{
    // Rows of the writers' failures not reported yet are pending also after a hand-back.
    return (m_direct ? m_leader.PendingCount() : 0) + m_taken - m_settled;
}

bool TMongoWriterPool::IsBatch()
{
    return m_direct ? m_leader.IsBatch() : true;
}

std::string TMongoWriterPool::BatchErrorRows()
{
    return m_direct && !m_poolReport ? m_leader.BatchErrorRows() : m_report.ErrorRows;
}

std::string TMongoWriterPool::BatchErrorText()
{
    return m_direct && !m_poolReport ? m_leader.BatchErrorText() : m_report.ErrorText;
}

int TMongoWriterPool::BatchErrorCount()
{
    return m_direct && !m_poolReport ? m_leader.BatchErrorCount() : m_report.Errors;
}

int TMongoWriterPool::BatchUnknownCount()
{
    return m_direct && !m_poolReport ? m_leader.BatchUnknownCount() : m_report.Unknown;
}

std::string TMongoWriterPool::BatchUnknownRows()
{
    return m_direct && !m_poolReport ? m_leader.BatchUnknownRows() : m_report.UnknownRows;
}

bool TMongoWriterPool::ConnectionLost()
{
    return m_direct && !m_poolReport ? m_leader.ConnectionLost() : m_report.ConnectionLost;
}

void TMongoWriterPool::runWriter(TPoolWriter &writer)
{
    const TThreadClock clock;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(writer.Mutex);
            writer.Changed.wait(lock,
                                [&writer] { return writer.State == TState::Busy || writer.Quit; });
            if (writer.State != TState::Busy)
                return;
        }
        const int64_t start = nowNanoseconds();
        const int64_t unblockedBefore = clock.Unblocked();
        const int64_t waitedBefore = clock.WaitingForProcessor();
        try {
            if (BeforeSlab)
                BeforeSlab();
            writeSlab(writer);
            // A slab that carried a row wider than slabs are gives its memory back now, not
            // when the writer's next slab comes.
            writer.Work.Clear(m_slabKeepBytes);
        } catch (...) {
            // Nothing the writer reported row by row (memory ran out): none of the rows can be
            // told written, and no writer takes another.
            TSlabResult &result = writer.Result;
            result.HeldBack = result.Rows;
            result.Failures.clear();
            TFailure failure;
            failure.ConnectionLost = true;
            failure.Error = std::current_exception();
            result.Failures.push_back(std::move(failure));
            countErrors(0, true);
        }
        const int64_t busy = nowNanoseconds() - start;
        m_writersBusy.fetch_add(busy, std::memory_order_relaxed);
        m_writersBlocked.fetch_add(
            std::max<int64_t>(0, busy - (clock.Unblocked() - unblockedBefore)),
            std::memory_order_relaxed);
        m_writersWaitedForProcessor.fetch_add(clock.WaitingForProcessor() - waitedBefore,
                                              std::memory_order_relaxed);
        {
            const std::lock_guard<std::mutex> lock(writer.Mutex);
            writer.State = TState::Done;
            writer.ResultReady.store(true, std::memory_order_release);
        }
        writer.Changed.notify_all();
    }
}

void TMongoWriterPool::shareKinds(TPoolWriter &writer)
{
    const uint64_t version = m_kindsVersion.load(std::memory_order_acquire);
    if (version == writer.KindsSeen)
        return;
    const std::lock_guard<std::mutex> lock(m_kindsMutex);
    m_leader.ShareColumnKinds(*writer.Writer);
    writer.KindsSeen = version;
}

void TMongoWriterPool::writeSlab(TPoolWriter &writer)
{
    TSlabResult &result = writer.Result;
    result = TSlabResult();
    const TRowSlab &slab = writer.Work;
    result.Rows = slab.RowCount();
    shareKinds(writer);
    TMongoWriter &mongoWriter = *writer.Writer;
    // Rows the writer holds back, never sent, once the claim is lost.
    const int heldBefore = mongoWriter.PendingCount();
    int row = 0;
    for (; row < result.Rows; ++row) {
        if (m_halt.load(std::memory_order_relaxed))
            break;
        mongoWriter.BeginRecord();
        const uint32_t first = slab.FirstValue(row);
        const uint32_t values = slab.RowEnds[static_cast<size_t>(row)] - first;
        bool set = true;
        for (uint32_t column = 0; column < values && set; ++column) {
            try {
                slab.SetIn(mongoWriter, static_cast<int>(column), first + column);
            } catch (const std::exception &error) {
                result.Failures.push_back(
                    setValueFailure(slab, row, static_cast<int>(column), error));
                countErrors(1, false);
                set = false;
            }
        }
        if (!set)
            continue;
        try {
            mongoWriter.Write();
        } catch (const std::exception &) {
            TFailure failure = batchFailure(writer, slab);
            const bool lost = failure.ConnectionLost;
            addFailure(result, std::move(failure));
            if (lost) {
                ++row;
                break;
            }
        }
    }
    // The rest of the batch goes (also when the pool stopped taking rows, as one writer sends
    // the batch it has when the allowance is exceeded), and the writer's row count starts
    // again with the next slab.
    try {
        mongoWriter.Flush();
    } catch (const std::exception &) {
        addFailure(result, batchFailure(writer, slab));
    }
    result.HeldBack = result.Rows - row + (mongoWriter.PendingCount() - heldBefore);
}

void TMongoWriterPool::addFailure(TSlabResult &result, TFailure failure)
{
    // Every writer finds the lost claim: the run is told once.
    const bool claimLost = failure.ClaimLost;
    if (claimLost && m_claimLossTold.exchange(true))
        return;
    result.Failures.push_back(std::move(failure));
}

TMongoWriterPool::TFailure TMongoWriterPool::setValueFailure(const TRowSlab &slab, int row,
                                                             int column,
                                                             const std::exception &error) const
{
    // The texts the converter makes of a value that cannot be set, with the item's row number.
    TFailure failure;
    failure.Errors = 1;
    failure.Error = std::current_exception();
    const uint32_t first = slab.FirstValue(row);
    const uint32_t values = slab.RowEnds[static_cast<size_t>(row)] - first;
    std::string digits;
    for (uint32_t index = 0; index < values; ++index) {
        if (index > 0)
            failure.ErrorRows += ',';
        TBadFileCreator::AppendQuoted(failure.ErrorRows, slab.ValueText(first + index, digits));
    }
    const std::string columnName = static_cast<size_t>(column) < m_columnNames.size()
                                       ? m_columnNames[static_cast<size_t>(column)]
                                       : std::string();
    failure.ErrorText =
        "Set Value Error, at  Row " + std::to_string(slab.RowNumbers[static_cast<size_t>(row)]) +
        ", Col: " + std::to_string(column) + " [" + columnName + "]" +
        ", Value: " + std::string(slab.ValueText(first + static_cast<uint32_t>(column), digits)) +
        "\r\n" + error.what();
    return failure;
}

TMongoWriterPool::TFailure TMongoWriterPool::batchFailure(TPoolWriter &writer,
                                                          const TRowSlab &slab)
{
    TMongoWriter &mongoWriter = *writer.Writer;
    TFailure failure;
    failure.Error = std::current_exception();
    failure.Errors = mongoWriter.BatchErrorCount();
    failure.ErrorRows = mongoWriter.BatchErrorRows();
    failure.ErrorText = rowNumbersOfTheItem(mongoWriter.BatchErrorText(), slab.RowNumbers);
    failure.Unknown = mongoWriter.BatchUnknownCount();
    failure.UnknownRows = mongoWriter.BatchUnknownRows();
    // A failure that names no row leaves the writer's state unknown: it takes no more rows.
    failure.ConnectionLost =
        mongoWriter.ConnectionLost() || (failure.Errors == 0 && failure.Unknown == 0);
    // Only the failure's kind is looked at: it is reported as it is, with its exception.
    try {
        std::rethrow_exception(failure.Error);
    } catch (const EMongoClaimLost &) {
        failure.ClaimLost = true;
    } catch (...) {
        failure.ClaimLost = false;
    }
    countErrors(failure.Errors, failure.ConnectionLost);
    return failure;
}

void TMongoWriterPool::countErrors(int errors, bool fatal)
{
    const int total = m_errors.fetch_add(errors) + errors;
    if (fatal || (m_errorsToAllow > 0 && total > m_errorsToAllow))
        m_halt = true;
}

void TMongoWriterPool::SetDryRun(bool dryRun)
{
    m_leader.SetDryRun(dryRun);
}

void TMongoWriterPool::KeepRecords(int count)
{
    m_leader.KeepRecords(count);
}

std::vector<std::string> TMongoWriterPool::TakeKeptRecords()
{
    return m_leader.TakeKeptRecords();
}

bool TMongoWriterPool::CreateIndex(const TDestIndex &index)
{
    return m_leader.CreateIndex(index);
}
