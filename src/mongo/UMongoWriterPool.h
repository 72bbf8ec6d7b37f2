#pragma once

#include "UAppendBuffer.h"
#include "UDataWriter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TMongoConnection;
class TMongoWriter;

// The rule that opens another writer, on the figures of one measuring window.
struct TWriterOpening
{
    // Long enough that a writer's thread put aside once by a busy machine does not decide, and
    // short enough to decide early in a run of a fraction of a second (JSON cells: 0.3 s).
    static constexpr int64_t WindowNanoseconds = 50'000'000;
    static constexpr int WindowHandOvers = 8;
    // Another writer can at most take away the reader's waits; below a quarter that gain is
    // within what a second writer costs a run on two busy cores (a thread, a connection, the
    // rows copied once more).
    static constexpr double WaitShare = 0.25;
    // Writers blocked more than half their time wait for the server: more connections would
    // only queue at it.
    static constexpr double BlockedShare = 0.5;
    // The writers waiting for a processor more than a quarter of their time on their slabs:
    // the machine's cores are busy (with the reader, the database server, other work), and
    // another writer's thread would wait as well, costing the copy of every row to it. (On two
    // busy cores the bench table's first window after the move had reading wait 37 % of it for
    // a writer that waited for a processor, and the second writer opened.)
    static constexpr double ProcessorWaitShare = 0.25;

    // The window's wall-clock time and the converter's waits for a busy writer in it.
    int64_t Elapsed = 0;
    int64_t Waited = 0;
    int HandOvers = 0;
    // The writers' time on their slabs in the window, and of it the time they were blocked.
    int64_t WritersBusy = 0;
    int64_t WritersBlocked = 0;
    // Of the writers' time on their slabs, the time they waited for a processor.
    int64_t WritersWaitedForProcessor = 0;
    double ProcessorWaitLimit = ProcessorWaitShare;

    bool WindowComplete() const
    {
        return Elapsed >= WindowNanoseconds && HandOvers >= WindowHandOvers;
    }
    bool WritersHoldBack() const { return Waited > WaitShare * static_cast<double>(Elapsed); }
    bool TargetSlow() const
    {
        return WritersBlocked > BlockedShare * static_cast<double>(WritersBusy);
    }
    bool CoresBusy() const
    {
        return WritersWaitedForProcessor > ProcessorWaitLimit * static_cast<double>(WritersBusy);
    }
    bool OpensWriter() const
    {
        return WindowComplete() && WritersHoldBack() && !TargetSlow() && !CoresBusy();
    }
};

// The rule that moves an automatic run's rows from the leader, which types and sends them on
// the converter's thread over the logon's connection, to the pool's writers, on the figures of
// one measuring window of the converter's thread.
struct TLeaderMove
{
    static constexpr int64_t WindowNanoseconds = TWriterOpening::WindowNanoseconds;
    static constexpr int WindowBatches = TWriterOpening::WindowHandOvers;
    // A writer on a thread of its own takes the leader's work off the converter's thread but
    // costs each row a copy into its slab; below this share of the thread's time the rows'
    // reading, not their writing, is what the run waits for, and the copy would cost more
    // than the work it moves.
    static constexpr double WorkShare = 0.5;
    // Blocked more than half of its work the leader waits for the server's replies: a target
    // that does not keep up gains nothing from more connections.
    static constexpr double BlockedShare = TWriterOpening::BlockedShare;
    // The converter's thread waiting for a processor more than a quarter of the window: the
    // machine's cores are busy with other work, and a writer's thread would wait as well,
    // costing the copy of every row for no gain.
    static constexpr double ProcessorWaitShare = 0.25;
    // The converter's thread blocked waiting for the source's rows more than a fifth of the
    // window: the source, not the writing, sets the pace. The writing's share of the thread
    // may still be large (a source that sends as fast as the thread takes rows, on cores the
    // source's server and the target share), but a writer's thread would only wait as well,
    // and cost the copy of every row.
    static constexpr double ReaderWaitShare = 0.2;

    // The window's wall-clock time and the leader's batches sent in it.
    int64_t Elapsed = 0;
    int Batches = 0;
    // The converter's thread's time in the leader's work (typing, encoding, sending), and of
    // it the time blocked, off the processor without wanting it, while batches were answered.
    int64_t LeaderBusy = 0;
    int64_t LeaderBlocked = 0;
    // The converter's thread's time runnable but waiting for a processor.
    int64_t WaitedForProcessor = 0;
    double ProcessorWaitLimit = ProcessorWaitShare;
    // The converter's thread's time blocked, off the processor without wanting it: waiting
    // for the server's replies (LeaderBlocked) or for the source's rows.
    int64_t ThreadBlocked = 0;

    bool WindowComplete() const
    {
        return Elapsed >= WindowNanoseconds && Batches >= WindowBatches;
    }
    bool CoresBusy() const
    {
        return WaitedForProcessor > ProcessorWaitLimit * static_cast<double>(Elapsed);
    }
    bool LeaderHoldsBack() const { return LeaderBusy > WorkShare * static_cast<double>(Elapsed); }
    bool TargetSlow() const
    {
        return LeaderBlocked > BlockedShare * static_cast<double>(LeaderBusy);
    }
    int64_t ReaderWait() const { return std::max<int64_t>(0, ThreadBlocked - LeaderBlocked); }
    bool ReaderHoldsBack() const
    {
        return static_cast<double>(ReaderWait()) > ReaderWaitShare * static_cast<double>(Elapsed);
    }
    bool Moves() const
    {
        return WindowComplete() && LeaderHoldsBack() && !TargetSlow() && !CoresBusy() &&
               !ReaderHoldsBack();
    }
};

// The rule that hands an automatic run's rows back from the pool's writers to the leader, on
// the figures of one measuring window after the move: the converter's thread could do the
// writing again and keep the window's pace.
struct THandBack
{
    static constexpr int64_t WindowNanoseconds = TWriterOpening::WindowNanoseconds;
    static constexpr int WindowHandOvers = TWriterOpening::WindowHandOvers;
    // The converter waiting for the writers more than this share of the window: the writers
    // hold reading back, which is TWriterOpening's case, not this rule's (a window's writing
    // counts only the slabs answered in it, so that where the writers set the pace the figures
    // below come close to one thread's time without reaching it).
    static constexpr double WaitShare = TWriterOpening::WaitShare;
    // The converter's own time on a processor and the writers' work within this share of the
    // window: one thread would keep the window's pace (the source, not the writing, sets it),
    // and without the copy of every row to a writer's thread it costs less. The writers' work
    // is their time on their slabs but for their waits for a processor: on a machine short of
    // cores a writer's thread waits for one, and the converter then waits for the writer,
    // though the converter's thread would have had the time to do the writing itself. The
    // margin covers the leader's sends, whose replies it waits for where a writer overlaps
    // them with the converter's reading.
    static constexpr double FitShare = 0.9;

    // The window's wall-clock time, its hand-overs and the converter's waits for a busy writer.
    int64_t Elapsed = 0;
    int HandOvers = 0;
    int64_t Waited = 0;
    // The converter's thread's time on a processor in the window.
    int64_t ConverterRunning = 0;
    // The writers' time on their slabs in the window, but for their waits for a processor.
    int64_t WritersWork = 0;

    bool WindowComplete() const
    {
        return Elapsed >= WindowNanoseconds && HandOvers >= WindowHandOvers;
    }
    bool WritersHoldBack() const { return Waited > WaitShare * static_cast<double>(Elapsed); }
    bool OneThreadKeepsPace() const
    {
        return static_cast<double>(ConverterRunning + WritersWork) <=
               FitShare * static_cast<double>(Elapsed);
    }
    bool HandsBack() const
    {
        return WindowComplete() && !WritersHoldBack() && OneThreadKeepsPace();
    }
};

// Several writers filling one collection at once, each over a connection and a thread of its
// own, so that the server works on more than one batch at a time.
//
// Rows are dealt by a hash of their "_id" text where a column goes to "_id", or of the texts of
// all the columns that go to fields of an "_id" document (the rows of one
// key keep their order: one writer sends them, batch after batch), else batch by batch in
// turn. The converter's thread copies each row's texts into the batch of rows its writer
// fills next and hands full batches over; each writer's thread types and sends them while the
// next one fills. A batch is full at BatchSize rows or at its share of the bytes the pool may
// hold, and no row starts while the rows taken and not yet sent hold more than those bytes:
// wide rows cost the memory of fewer rows, and a row wider than a batch goes alone. What the
// writers report (rejected rows, rows of unknown outcome, a lost connection) reaches the converter
// through the next Write or Flush, as one writer's batch would. All writers share one error count:
// once it exceeds the allowance, or a writer lost its connection, no writer takes another row; a
// batch already on its way still gets its reply, so at most one batch per writer is sent past the
// allowance. Rows held back so are still pending after Flush and are counted as skipped.
//
// Automatic (the session names no number of writers): the run starts as one writer's does, the
// leader typing and sending the rows on the converter's thread over the logon's connection, no row
// copied, and moves to the pool's writers only when, over a window of at least
// TLeaderMove::WindowNanoseconds and WindowBatches of the leader's batches, the leader's work took
// more than TLeaderMove::WorkShare of the converter's thread while it was blocked waiting for the
// server's replies at most TLeaderMove::BlockedShare of that work, and the thread waited for a
// processor at most TLeaderMove::ProcessorWaitShare of the window. It moves right after a batch of
// the leader was answered and none of its rows is left in the leader, so that no row of a key can
// overtake an earlier one. The leader's typing is timed on one row in LeaderSampleRows (timing
// every value would cost more than a row of small values), as far as the row was on a processor,
// its batches' sends and replies every time. After the move the pool deals rows to one writer and
// opens the next (up to the most it was made with) when, over a window of at least
// TWriterOpening::WindowNanoseconds and WindowHandOvers hand-overs, the converter's thread spent
// more than TWriterOpening::WaitShare of its time waiting for a writer (the writers, not the
// reader, hold the run back) while the writers spent at most TWriterOpening::BlockedShare of their
// time blocked, off the processor without wanting it (waiting for the server's replies: a target
// that does not keep up gains nothing from more connections) and waited for a processor at most
// TWriterOpening::ProcessorWaitShare of it. The dealing changes only once every
// batch handed over is answered, so that the rows of one key keep their order though the key goes
// to another writer; a writer logs on when it opens. The pool hands the rows back to the leader
// when, over such a window, the converter's thread waited for the writers at most
// THandBack::WaitShare of it and its own time on a processor and the writers' work fit in
// THandBack::FitShare of it: the source, not the writing, sets the pace, and one thread keeps
// it without the copy of every row. It waits until every slab handed over is answered (the rows
// of a key keep their order) and the leader writes the rest of the item as one writer does:
// one move and one hand-back at most per item, so that a run whose measure is near a rule's
// edge does not pay the writers' logon and the emptying of their slabs over and over, and
// whatever the source does later, the rest is written at one writer's pace. Failures the
// writers reported and the converter was not told yet reach it through the leader's next
// Write or Flush. A pool that stopped taking rows (the allowance, a lost connection or claim)
// or holds rows of unknown outcome does not hand back.
//
// The writer the destination options own stays on the converter's thread: it makes a Replace
// load collection, renames it over the target at the end and is told every run's end, while
// the pool's writers append to the collection it loads. It also sees the first value of every
// column whose kind its values decide, and the pool's writers take its column kinds before
// each batch, so that every writer types every column as one writer would.
class TMongoWriterPool : public TDataWriter
{
public:
    // The session's "Writers" left out: the pool decides (see above).
    static constexpr int AutomaticWriters = 0;
    static constexpr int DefaultWriters = AutomaticWriters;
    // The most writers an automatic pool opens, however many cores: beyond it the converter's
    // thread is what every shape of table waits for.
    static constexpr int AutomaticCap = 4;
    static constexpr int MaxWriters = 16;
    // The texts of rows taken and not yet sent, over all writers: the filling slabs and the
    // slabs on their way. The writers' messages, and the texts they keep to report rejected
    // rows, hold about as much again.
    static constexpr size_t DefaultBytesInFlight = 8 * 1024 * 1024;
    // An automatic run on the leader times the leader's work on one row in so many.
    static constexpr int LeaderSampleRows = 64;
    // The writers an automatic run opens when it moves from the leader to the pool.
    static constexpr int WritersAtMove = 1;

    // leader: the destination options' writer over the logged-on connection (not owned);
    // writers: the connections and threads that send rows (at least 1).
    // automatic: writers is the most; the pool starts with one and opens more as they are
    // needed.
    TMongoWriterPool(TMongoWriter &leader, int writers, bool automatic = false);
    // The writers of an automatic pool on this machine: min(cores, AutomaticCap).
    static int AutomaticMost();
    ~TMongoWriterPool() override;
    TMongoWriterPool(const TMongoWriterPool &) = delete;
    TMongoWriterPool &operator=(const TMongoWriterPool &) = delete;

    int WriterCount() const { return static_cast<int>(m_writers.size()); }
    bool Automatic() const { return m_automatic; }
    // The writers that sent rows of the current or last item.
    int WritersUsed() const { return m_active; }
    // Measuring windows that ended in the current or last run (the rules decided so often).
    int MeasuredWindows() const { return m_measuredWindows; }
    // The row of the item after which an automatic run moved from the leader to the pool's
    // writers; 0: it did not (in the current or last run).
    int MovedAtRow() const { return m_movedAtRow; }
    // The row of the item after which an automatic run that moved handed its rows back to the
    // leader; 0: it did not (in the current or last run).
    int HandedBackAtRow() const { return m_handedBackAtRow; }
    // Called on a writer's thread before it types each slab, and by an automatic run on the
    // leader before each of the leader's batches (tests slow a writer with it).
    std::function<void()> BeforeSlab;
    // The share of a window the converter's thread may wait for a processor and still move
    // (TLeaderMove; tests that must move on a machine busy with other work raise it).
    double LeaderProcessorWaitShare = TLeaderMove::ProcessorWaitShare;
    // The share of their time the writers may wait for a processor and another still open
    // (TWriterOpening; tests that must open one on a machine busy with other work raise it).
    double WriterProcessorWaitShare = TWriterOpening::ProcessorWaitShare;
    // At most so many bytes of row texts are held before a row starts (a row adds its own).
    void SetBytesInFlight(size_t bytes);
    size_t BytesInFlight() const { return m_bytesInFlightLimit; }
    // The most bytes of row texts held at once since BeforeWork.
    size_t PeakBytesInFlight() const { return m_peakBytesInFlight; }

    TStringList FieldNames() override;
    void BeforeWork() override;
    void AfterWork() override;
    bool AbortWork(bool lastItem) override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view text) override;
    bool TakesBytes() override { return true; }
    void SetBytes(int index, std::string_view bytes) override;
    // The leader types and encodes a row's embedded rows as it reads them (its typing decides
    // their kinds for every writer, and it measures them against what a document holds), and
    // the row's writer stores the encoded value.
    bool TakesNestedRows() override { return true; }
    void SetNestedRows(int index, TNestedRows &rows) override;
    std::string NestedRowsText(int index) override;
    void Write() override;
    bool IsBatch() override;
    std::string BatchErrorRows() override;
    std::string BatchErrorText() override;
    int BatchErrorCount() override;
    int BatchUnknownCount() override;
    std::string BatchUnknownRows() override;
    bool ConnectionLost() override;
    int PendingCount() override;
    void SetErrorsToAllow(int errorsToAllow) override { m_errorsToAllow = errorsToAllow; }
    void Flush() override;
    int SettledRowNumber() override;
    std::string Describe() override;
    void InitBySourceTableStruct(TTableStruct *tableStruct) override;
    bool CreateIndex(const TDestIndex &index) override;
    // The leader checks the rows alone (it sends no batches, so the pool gives way to it).
    void SetDryRun(bool dryRun) override;
    void KeepRecords(int count) override;
    std::vector<std::string> TakeKeptRecords() override;
    int64_t RowsLostAfterWork() override;
    bool RowsInDestinationAfterWork() override;

private:
    // What a value of a slab holds.
    enum class TValueKind : uint8_t
    {
        Text,
        // The bytes of a binary value (SetBytes).
        Bytes,
        // Embedded rows as the leader encoded them: one document, or an array of them.
        NestedDocument,
        NestedArray,
    };
    // The texts of rows back to back, and where each value and row ends.
    struct TRowSlab
    {
        TAppendBuffer Text;
        std::vector<uint32_t> ValueEnds;
        std::vector<TValueKind> ValueKinds;
        // Per row: the end of its values in ValueEnds, and its number in the item.
        std::vector<uint32_t> RowEnds;
        std::vector<int> RowNumbers;

        int RowCount() const { return static_cast<int>(RowEnds.size()); }
        // Empties the slab; memory beyond keep bytes of text (left by a row wider than a
        // slab) goes back.
        void Clear(size_t keep = SIZE_MAX);
        void AddValue(std::string_view text, TValueKind kind);
        void EndRow(int rowNumber);
        // Drops the values added after the last ended row: a row that was never written.
        void DropOpenRow();
        // The values of a row: first and count in ValueEnds.
        uint32_t FirstValue(int row) const { return row == 0 ? 0 : RowEnds[row - 1]; }
        std::string_view Value(uint32_t index) const;
        // The value as the converter had it: its text, a binary value's digits or embedded
        // rows' JSON (in text).
        std::string_view ValueText(uint32_t index, std::string &text) const;
        // Sets the value in the writer as the converter gave it.
        void SetIn(TMongoWriter &writer, int column, uint32_t index) const;
        // Appends the values of the row not yet ended in from, and empties it.
        void TakeOpenRow(TRowSlab &from);
    };
    // One failure a writer reported: what one writer's failing Write or Flush tells the
    // converter.
    struct TFailure
    {
        int Errors = 0;
        std::string ErrorRows;
        std::string ErrorText;
        int Unknown = 0;
        std::string UnknownRows;
        bool ConnectionLost = false;
        // The run's claim is lost: the writer sent nothing more.
        bool ClaimLost = false;
        std::exception_ptr Error;
    };
    // What one writer made of one slab.
    struct TSlabResult
    {
        int Rows = 0;
        // Rows never offered: the pool had stopped taking rows.
        int HeldBack = 0;
        std::vector<TFailure> Failures;
    };
    enum class TState : uint8_t
    {
        Idle,
        Busy,
        Done,
    };
    struct TPoolWriter
    {
        std::unique_ptr<TMongoConnection> Connection;
        std::unique_ptr<TMongoWriter> Writer;
        // Filled by the converter's thread.
        TRowSlab Filling;
        // Typed and sent by the writer's thread while Busy.
        TRowSlab Work;
        // Bytes of Work's text, given back to the pool's count with its result, and when Work
        // was handed over.
        size_t WorkBytes = 0;
        uint64_t HandedOver = 0;
        // The item's number of Work's first row while Work is on its way (0: none).
        int WorkFirstRow = 0;
        TSlabResult Result;
        std::mutex Mutex;
        std::condition_variable Changed;
        TState State = TState::Idle;
        // Done, for a look without the lock on every row.
        std::atomic<bool> ResultReady = false;
        bool Quit = false;
        std::thread Thread;
        uint64_t KindsSeen = 0;
        // Logged on and started for the current item.
        bool Opened = false;
    };
    // A column's kind as the leader knows it.
    enum class TLearning : uint8_t
    {
        Open,
        Known,
        // Its values never reach the kind caches (the source settles them).
        Never,
    };

    // The leader's side of an automatic run that has not moved: what it measures.
    void beginOnLeader();
    void writeOnLeader();
    // Write of a run the leader writes (from the start, or since its rows were handed back).
    void writeDirect();
    void measureLeader();
    void startLeaderWindow();
    // Opens the writers the run moves to and deals the next rows to them; false (and a
    // warning) when they could not log on: the leader goes on.
    bool moveToPool(const TLeaderMove &window);
    void endOnLeader();

    void connectWriters();
    void connectWriter(int index);
    // After a hand-over: ends the measuring window when it is complete, and opens the next
    // writer when the rule says so.
    void measureWindow();
    void openWriter(const TWriterOpening &window);
    // Waits until every slab handed over is answered and gives the rows back to the leader;
    // false when the pool stopped taking rows or rows of unknown outcome keep it.
    bool handBack(const THandBack &window);
    void startWindow();
    void startThreads();
    void stopThreads();
    void disconnectWriters();
    void startItem();
    // Before a row starts: sends and waits until the rows held are within the bytes allowed.
    void makeRoom();
    size_t slabBytes() const;
    void takeValue(int index, std::string_view value, TValueKind kind);
    void learnKinds(const TRowSlab &slab, int row);
    void refreshLearning();
    // Hands the filled slab to its writer's thread, waiting for the slab before it.
    void handOver(TPoolWriter &writer);
    // Waits until the writer's thread is done with its slab; takes its result.
    void waitFor(TPoolWriter &writer);
    void takeResultLocked(TPoolWriter &writer);
    void takeReadyResults();
    // Raises the error of the first failure not reported yet, which the Batch* functions then
    // describe: one failure per Write or Flush, as one writer reports them.
    void reportNext();

    void runWriter(TPoolWriter &writer);
    void writeSlab(TPoolWriter &writer);
    void shareKinds(TPoolWriter &writer);
    TFailure setValueFailure(const TRowSlab &slab, int row, int column,
                             const std::exception &error) const;
    // After a failed Write or Flush: what the writer reported, row numbers of the item.
    TFailure batchFailure(TPoolWriter &writer, const TRowSlab &slab);
    void countErrors(int errors, bool fatal);
    void addFailure(TSlabResult &result, TFailure failure);

    TMongoWriter &m_leader;
    std::vector<std::unique_ptr<TPoolWriter>> m_writers;
    bool m_automatic = false;
    // An automatic pool may open another writer in this item (not after one failed to log on).
    bool m_mayOpen = false;
    // An automatic run that moved may hand its rows back to the leader (once per item).
    bool m_mayHandBack = false;
    // The writers rows are dealt to: the first so many.
    int m_active = 1;
    // The measuring window: its start, the converter's waits for a busy writer, its
    // hand-overs, and the writers' busy and blocked time when it started (nanoseconds).
    int64_t m_windowStart = 0;
    int64_t m_waited = 0;
    int m_windowHandOvers = 0;
    int m_measuredWindows = 0;
    int64_t m_windowBusy = 0;
    int64_t m_windowBlocked = 0;
    std::atomic<int64_t> m_writersBusy = 0;
    std::atomic<int64_t> m_writersBlocked = 0;
    // The writers' waits for a processor while on their slabs, and when the window started;
    // the converter's thread's time on a processor when the window started.
    std::atomic<int64_t> m_writersWaitedForProcessor = 0;
    int64_t m_windowWritersWaited = 0;
    int64_t m_windowConverterRunning = 0;
    // The pool gives way to the leader: for the whole run when it cannot send batches (a
    // server before the message format of batches, or BatchSize 1), while an automatic run
    // has not moved to the pool's writers (m_onLeader), and once they handed its rows back.
    bool m_direct = false;
    bool m_onLeader = false;
    int m_movedAtRow = 0;
    int m_handedBackAtRow = 0;
    // The failure the converter is told of comes from the pool's writers, also once the rows
    // went back to the leader.
    bool m_poolReport = false;
    // What an automatic run on the leader measures: the leader's batches (on the converter's
    // thread, made where the run begins), the rows left before the next timed one, whether
    // the current row is timed, and the window's start and figures (nanoseconds).
    class TLeaderMeter;
    std::unique_ptr<TLeaderMeter> m_leaderMeter;
    int m_rowsToSample = 0;
    bool m_sampling = false;
    int64_t m_leaderWindowStart = 0;
    int64_t m_sampledWork = 0;
    int m_sampledRows = 0;
    int m_windowRows = 0;
    // The timed row's start (wall-clock and the thread's processor time) and its time in the
    // leader so far.
    int64_t m_rowStart = 0;
    int64_t m_rowCpuStart = 0;
    int64_t m_rowWork = 0;
    int64_t m_slabHookWork = 0;
    int64_t m_windowSendBusy = 0;
    int64_t m_windowSendBlocked = 0;
    int64_t m_windowProcessorWait = 0;
    int64_t m_windowUnblocked = 0;
    int m_leaderBatches = 0;
    int64_t m_leaderBatchesMeasured = 0;
    bool m_threadsRunning = false;
    // The leader's fields as of the item's start.
    TStringList m_fields;
    // The last column of the key ("_id" or the fields of an "_id" document), which settles
    // the row's writer; per column, whether it is part of the key; the hash of the key's
    // parts set so far in the row.
    int m_idColumn = -1;
    std::vector<uint8_t> m_idParts;
    size_t m_idHash = 0;
    int m_nextWriter = 0;
    TRowSlab m_row;
    // Where the values of the current row go: without an _id column the writer of the row is
    // known before its first value, which then goes straight into that writer's slab; with
    // one the values before the _id are gathered in m_row and moved over once the _id is
    // known, and the rest go straight to the writer's slab.
    TRowSlab *m_rowSlab = &m_row;
    TPoolWriter *m_rowWriter = nullptr;
    // Bytes of row texts taken by Write and not yet given back by their writer.
    size_t m_bytesHeld = 0;
    size_t m_rowBytes = 0;
    uint64_t m_handOvers = 0;
    // The hand-overs the measuring window has counted.
    uint64_t m_handOversMeasured = 0;
    // A slab's text capacity kept for the next one; the writers' threads read it.
    size_t m_slabKeepBytes = SIZE_MAX;
    size_t m_bytesInFlightLimit = DefaultBytesInFlight;
    size_t m_peakBytesInFlight = 0;
    int m_rowNumber = 0;
    // The number of the last row Write took, and the highest row number SettledRowNumber may
    // answer once rows of unknown outcome or held back rows showed up.
    int m_takenThrough = 0;
    int m_settledLimit = INT_MAX;
    int m_batchSize = 0;
    int m_errorsToAllow = 0;
    std::vector<std::string> m_columnNames;

    // Rows taken by Write, and rows settled: written, or rejected or of unknown outcome and
    // reported so (held-back rows are not among them).
    int m_taken = 0;
    int m_settled = 0;
    // Failures taken from the writers but not yet reported, and the last one reported.
    std::deque<TFailure> m_failures;
    TFailure m_report;
    bool m_connectionLost = false;

    // The writers' shared error count and stop.
    std::atomic<int> m_errors = 0;
    std::atomic<bool> m_halt = false;
    // A writer reported the lost claim already.
    std::atomic<bool> m_claimLossTold = false;

    std::vector<TLearning> m_learning;
    // Per column: values the leader was given that left its kind open.
    std::vector<int> m_learningTries;
    // The digits of a binary value the leader learns from.
    std::string m_learningDigits;
    bool m_learningOpen = false;
    std::mutex m_kindsMutex;
    std::atomic<uint64_t> m_kindsVersion = 0;
};
