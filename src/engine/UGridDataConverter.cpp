/*
 * Drives one convert item row by row as a TIterativeConverter. Init takes the item's reader,
 * writer and bad-row file and picks whether each column's values pass as text, bytes or embedded
 * rows; StartConvert, HasNext, Next and ConvertOneRecord then move each row across, and
 * AfterConvertAll, EndConvert and Finish flush, end or abort the writer's work. A read failure
 * ends the item; a value or write failure rejects its row into the bad-row file; rows whose fate
 * the destination never told count as unknown. Settled rows' keys go back to a reader that tracks
 * them, and dry runs group rejection reasons.
 */
#include "UGridDataConverter.h"

#include "UAppSettings.h"
#include "UBadFileCreator.h"
#include "UConvertItem.h"
#include "UConvertMiscOptions.h"
#include "UDataReader.h"
#include "UDataWriter.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UStringUtils.h"

#include <algorithm>
#include <cctype>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

// The most write failures that are traced one by one in the debug log of an item.
constexpr int MaxTracedWriteErrors = 20;
// The most row failures of an item that reach the error log.
constexpr int MaxLoggedErrors = 5;

// A value found next to one of these characters is part of a larger token, so reasonKey keeps it
// as it is rather than replacing it.
bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
           c == '+';
}

// The reason of a rejected row as rows with other values share it: its first line, the value
// left out where it stands as a word of its own, every run of digits as "#".
std::string reasonKey(std::string_view message, std::string_view value)
{
    // Example: message "Value 12 out of range" with value "12" becomes "Value <value> out of
    // range"; "Size 12 at row 340" with value "x" becomes "Size # at row #".
    const std::string_view line = message.substr(0, message.find_first_of("\r\n"));
    // An empty value is never searched for: find would match it at every position without moving
    // on.
    value = TrimBlanks(value);
    std::string withoutValue;
    size_t position = 0;
    while (position < line.size()) {
        const size_t found = value.empty() ? std::string_view::npos : line.find(value, position);
        const bool alone =
            found != std::string_view::npos && (found == 0 || !isWordCharacter(line[found - 1])) &&
            (found + value.size() == line.size() || !isWordCharacter(line[found + value.size()]));
        if (found == std::string_view::npos) {
            withoutValue.append(line.substr(position));
            break;
        }
        withoutValue.append(line.substr(position, found - position));
        withoutValue.append(alone ? std::string_view("<value>") : value);
        // Continues after the match, so every occurrence of the value in the line is treated.
        position = found + value.size();
    }
    std::string key;
    // A run of digits becomes a single "#", so "row 7 of 9" and "row 12 of 345" give the same key.
    for (const char c : withoutValue) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            key += c;
        else if (key.empty() || key.back() != '#')
            key += '#';
    }
    return key;
}

} // namespace

// Embedded rows on their way from the reader to the writer, telling whether the reader failed
// while the writer read them: a failure of the source ends the item, one of the writer's
// typing fails the row alone.
class TReadNestedRows final : public TNestedRows
{
    // Whatever the rows raise marks the reading failed, and goes on.
    template <typename TRead> decltype(auto) read(TRead &&reading)
    {
        // Returns the rows' answer unchanged (decltype(auto) keeps references such as Shape's) and
        // rethrows the very exception after marking the shared flag, so the writer still sees the
        // reader's own error.
        try {
            return reading();
        } catch (...) {
            *m_failed = true;
            throw;
        }
    }

public:
    // The top level points its flag at its own member; each nested level is given the top level's
    // pointer instead, in NestedRows.
    TReadNestedRows() : m_failed(&m_ownFailure) {}

    // The column's rows of the next row.
    void Begin(TNestedRows &rows)
    {
        // Clearing through the pointer resets the flag that all nested levels share, so a failure
        // of an earlier row does not carry over.
        m_rows = &rows;
        *m_failed = false;
    }
    // Called before Begin, so that Begun tells whether the reader's NestedRows call itself failed.
    void Reset() { m_rows = nullptr; }
    bool Begun() const { return m_rows != nullptr; }
    bool ReadFailed() const { return *m_failed; }

    const std::shared_ptr<const TNestedShape> &Shape() override
    {
        return read(
            [this]() -> const std::shared_ptr<const TNestedShape> & { return m_rows->Shape(); });
    }
    bool NextRow() override
    {
        return read([this] { return m_rows->NextRow(); });
    }
    std::string_view Value(int column) override
    {
        return read([this, column] { return m_rows->Value(column); });
    }
    bool GivesBytes(int column) override
    {
        return read([this, column] { return m_rows->GivesBytes(column); });
    }
    std::string_view BytesValue(int column) override
    {
        return read([this, column] { return m_rows->BytesValue(column); });
    }
    // The level below is wrapped once and reused: each call points it at the rows the reader now
    // gives, and it shares this level's flag, so a failure at any depth marks the whole row's
    // reading failed.
    TNestedRows &NestedRows() override
    {
        TNestedRows &inner = read([this]() -> TNestedRows & { return m_rows->NestedRows(); });
        if (!m_nested) {
            m_nested = std::make_unique<TReadNestedRows>();
            m_nested->m_failed = m_failed;
        }
        m_nested->m_rows = &inner;
        return *m_nested;
    }

private:
    TNestedRows *m_rows = nullptr;
    // Shared with the levels below, whose reading fails the same row.
    bool m_ownFailure = false;
    // Never null: it points at m_ownFailure on the top level and at the top level's flag on every
    // level below.
    bool *m_failed;
    std::unique_ptr<TReadNestedRows> m_nested;
};

TGridDataConverter::TGridDataConverter() = default;

TGridDataConverter::~TGridDataConverter() = default;

// Clears everything an earlier run left, so the converter can be initialised again. Order matters
// below: the item is prepared before its reader and writer are taken, the writer gets its dry-run
// mode and error allowance before the reader opens, and the bad-row file starts only after the
// reader opened and the item reacted to it.
void TGridDataConverter::Init()
{
    m_reader = nullptr;
    m_writer = nullptr;
    m_badFile = nullptr;
    m_badFileStarted = false;
    m_taken = 0;
    m_dropped = 0;
    m_tracksSettled = false;
    m_settledUnknown = false;
    m_settledReported = 0;
    m_rowKeys.clear();
    m_workBegun = false;
    m_workEnded = false;
    m_badFileReported = false;
    m_rejectReasons.clear();
    m_indexReport.clear();
    TConvertItem *item = ConvertItem();
    if (!item)
        throw EInvalidOperation("The converter has no convert item");

    globalLog().Debug("TGridDataConverter.Init ConvertItem.Prepare");
    item->Prepare();
    globalLog().Debug("TGridDataConverter.Init DataReader");
    m_reader = item->Reader;
    globalLog().Debug("TGridDataConverter.Init DataWriter");
    m_writer = item->Writer;
    // The callback captures this converter; Finish removes it again.
    m_writer->StopRequested = [this] { return IsStopped(); };
    m_writer->SetDryRun(m_dryRun);
    m_keptRecords.clear();
    // Records are kept only in a dry run; 0 tells the writer to keep none.
    m_writer->KeepRecords(m_dryRun ? m_recordsToKeep : 0);
    globalLog().Debug("TGridDataConverter.Init BadFileCreator");
    m_badFile = item->BadFileCreator.get();
    m_badFile->KeepsNothing = m_dryRun;
    // Without misc options the allowance is 0, which for the writer means no limit.
    SetErrorsToAllow(item->MiscOptions ? item->MiscOptions->ErrorsToAllow : 0);
    m_writer->SetErrorsToAllow(ErrorsToAllow());
    Status().SourceDesc = m_reader->Description();
    Status().DestDesc = m_writer->Describe();
    globalLog().Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    globalLog().Debug("TGridDataConverter.Init DataReader.Open");
    m_reader->Open();
    globalLog().Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    item->AfterReaderOpen();
    globalLog().Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    m_badFile->StartCreate();
    m_badFileStarted = true;
    m_columnCount = m_reader->ColumnCount();
    // Binary values go as their bytes where both sides can: their digits are twice the size,
    // and the writer would only turn them back into bytes.
    const bool takesBytes = m_writer->TakesBytes();
    // A negative column count gives no slots, and the loop below then runs zero times.
    m_valueWays.assign(static_cast<size_t>(std::max(0, m_columnCount)), TValueWay::Text);
    m_nestedRows.resize(m_valueWays.size());
    for (int i = 0; i < m_columnCount; ++i) {
        const auto column = static_cast<size_t>(i);
        // Embedded rows take precedence over bytes. A column of embedded rows that the writer
        // cannot store fails Init before any row is read, rather than failing every row.
        if (m_reader->GivesNestedRows(i)) {
            if (!m_writer->TakesNestedRows())
                throw Exception("The column " + m_reader->ColumnName(i) +
                                " holds embedded rows, which " + m_writer->Describe() +
                                " cannot store");
            m_valueWays[column] = TValueWay::NestedRows;
            // The wrapper of a column is made once and kept on a later Init; columns of the other
            // ways keep an empty slot.
            if (!m_nestedRows[column])
                m_nestedRows[column] = std::make_unique<TReadNestedRows>();
        } else if (takesBytes && m_reader->GivesBytes(i)) {
            m_valueWays[column] = TValueWay::Bytes;
        }
    }
    m_badFile->NestedRowsWriter = m_writer;
}

bool TGridDataConverter::SkipConvert()
{
    // A reader that cannot count its rows answers -1 rather than 0, so its item is still
    // converted.
    return TDBExportSettings::NotCreateEmptyExportFile && m_reader->RowCount() == 0;
}

void TGridDataConverter::CalcTotalRows()
{
    // A reader that bounds its own read counts beside it: the total is shown once it arrives,
    // and the first row need not wait for it.
    m_readerBoundsRows = m_reader->BoundsItsRead();
    // A bounding reader gives only the total it knows so far; any other reader gives its full
    // count.
    Status().TotalRows = m_readerBoundsRows ? m_reader->RowCountSoFar() : m_reader->RowCount();
    Status().TotalEstimated = m_readerBoundsRows && m_reader->RowCountEstimated();
    globalLog().Debug("CalcTotalRows: " + std::to_string(Status().TotalRows) +
                      (Status().TotalEstimated ? " (estimated)" : ""));
}

int TGridDataConverter::ArrivedTotalRows()
{
    // -1 when the reader does not bound its read: its total was taken whole by CalcTotalRows and
    // nothing more arrives.
    return m_readerBoundsRows ? m_reader->RowCountSoFar() : -1;
}

bool TGridDataConverter::TotalBoundsRows()
{
    return !m_readerBoundsRows;
}

// BeforeWork runs only for the first item sharing a destination, and m_workBegun records that so
// Finish knows whether work must be aborted. Any failure is reported against the current row and
// rethrown as an Exception with the same message.
void TGridDataConverter::StartConvert()
{
    m_writeLogCapped = false;
    try {
        TIterativeConverter::StartConvert();
        if (!ConvertItem()->IsSharedNotFirst()) {
            globalLog().Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            m_workBegun = true;
            m_writer->BeforeWork();
        }
        m_tracksSettled = m_reader->TracksSettledRows();
        globalLog().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // A total still on its way: the reader stands on its first row already.
        if (!m_reader->RowCountUnknown() && Status().TotalRows > 0)
            m_reader->GotoIndex(1);
        globalLog().Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        recordReport(message);
        throw Exception(message);
    }
}

bool TGridDataConverter::HasNext()
{
    // With a limit of 100, the dry run ends once 100 rows were taken, however many the reader
    // still has.
    if (m_dryRun && m_rowLimit > 0 && m_taken >= m_rowLimit)
        return false;
    return m_reader->HasData();
}

void TGridDataConverter::Next()
{
    try {
        // A failure to move to the next row is a read error and ends the item.
        m_reader->Next();
    } catch (const std::exception &error) {
        readError(error);
    }
}

int TGridDataConverter::CurrentIndex()
{
    return m_reader->CurrentRow();
}

bool TGridDataConverter::TotalUnknown()
{
    return m_reader->RowCountUnknown();
}

// Takes one row: each column goes to the writer in the way Init chose, then the record is written.
// A read failure drops the row and ends the item; a set failure rejects only this row and returns
// before Write; a write failure is routed by the writer's kind into batch failures, rows of
// unknown outcome or one rejected row.
void TGridDataConverter::ConvertOneRecord()
{
    // Counted before anything can fail, so that WrittenRows can subtract every kind of failure
    // from it.
    ++m_taken;
    // The key is queued before the write, so the queue stays in the order of m_taken.
    if (m_tracksSettled)
        keepRowKey();
    m_writer->BeginRecord();
    for (int i = 0; i < m_columnCount; ++i) {
        std::string_view value;
        const TValueWay way = m_valueWays[static_cast<size_t>(i)];
        if (way == TValueWay::NestedRows) [[unlikely]] {
            // False means setNestedRows already recorded the failure of the row.
            if (!setNestedRows(i))
                return;
            continue;
        }
        const bool bytes = way == TValueWay::Bytes;
        try {
            value = bytes ? m_reader->BytesValue(i) : m_reader->FilteredValue(i);
        } catch (const std::exception &error) {
            globalLog().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                              std::to_string(i) + ")");
            // A row the reader could not give is dropped: it counts as skipped, not as an error.
            ++m_dropped;
            readError(error);
            return;
        }
        try {
            if (bytes)
                m_writer->SetBytes(i, value);
            else
                m_writer->SetValue(i, value);
        } catch (const std::exception &error) {
            globalLog().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" +
                              std::to_string(i) + ")");
            // The log shows the value as the reader's text, as for every other column.
            setValueError(i, bytes ? m_reader->FilteredValue(i) : value, error);
            return;
        }
    }
    try {
        m_writer->Write();
        if (m_tracksSettled)
            reportSettledRows();
    } catch (const std::exception &error) {
        if (m_tracksSettled) {
            // Once some rows' fate is unknown, settled reporting stops for the rest of the item:
            // the flag is set first, so reportSettledRows then does nothing.
            if (m_writer->ConnectionLost() || m_writer->BatchUnknownCount() > 0)
                m_settledUnknown = true;
            reportSettledRows();
        }
        // Failures are traced while the item's error count of any kind is below 20; the first one
        // after that adds a single line saying so, and later ones add none.
        if (Status().ErrorCount < MaxTracedWriteErrors) {
            globalLog().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                              m_reader->PositionText() + ": " + error.what());
        } else if (!m_writeLogCapped) {
            m_writeLogCapped = true;
            globalLog().Debug(
                "TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        }
        // A batch writer reports its own rejected and unknown rows; a single-row writer is checked
        // for unknown outcome before the row is taken as rejected, and a broken connection then
        // ends the item.
        if (m_writer->IsBatch()) {
            batchWriteError(error);
        } else if (m_writer->BatchUnknownCount() > 0) {
            connectionLost(m_writer->BatchUnknownCount(), error);
        } else {
            writeError(error);
            if (m_writer->ConnectionLost())
                BreakItem(error.what());
        }
    }
}

// Pairs the row's number with the reader's key for it.
void TGridDataConverter::keepRowKey()
{
    try {
        m_rowKeys.emplace_back(m_taken, m_reader->RowKey());
    } catch (const std::exception &error) {
        // The row is read, its key is not: no progress is told past it.
        globalLog().Debug("TGridDataConverter: no key of row " + std::to_string(m_taken) + ": " +
                          error.what());
        // Init alone clears the flag, so nothing more is reported settled in this item.
        m_settledUnknown = true;
    }
}

// Example: queued keys of rows 1, 2 and 3, and the writer settled through row 2: rows 1 and 2
// leave the queue, the reader is told k2 (the key of row 2), and 2 becomes the mark. A writer
// answer of -1, or one not above the last mark, tells nothing.
void TGridDataConverter::reportSettledRows()
{
    if (m_settledUnknown)
        return;
    const int settled = m_writer->SettledRowNumber();
    if (settled <= m_settledReported)
        return;
    std::string key;
    while (!m_rowKeys.empty() && m_rowKeys.front().first <= settled) {
        key = std::move(m_rowKeys.front().second);
        m_rowKeys.pop_front();
    }
    m_settledReported = settled;
    // An empty key, or none popped, tells the reader nothing, though the mark still moves on.
    if (!key.empty())
        m_reader->RowsSettledThrough(key);
}

void TGridDataConverter::AfterConvertAll()
{
    // A writer that is not batched returns here at once, before the settled report, the stop check
    // and AfterConvertSome below.
    if (!m_writer->IsBatch())
        return;
    // A writer with batches on several connections reports their failures one at a time: it
    // is flushed until it reports none, or nothing it can name.
    for (;;) {
        try {
            m_writer->Flush();
            break;
        } catch (const std::exception &error) {
            batchWriteError(error);
        }
        // A failure that names no rejected or unknown rows and left the connection up ends the
        // loop; flushing again would repeat it.
        if (m_writer->BatchErrorCount() == 0 && m_writer->BatchUnknownCount() == 0 &&
            !m_writer->ConnectionLost())
            break;
    }
    if (m_tracksSettled) {
        if (m_writer->ConnectionLost() || m_writer->BatchUnknownCount() > 0)
            m_settledUnknown = true;
        reportSettledRows();
    }
    // Rows a writer still holds after its flush were held back because the error allowance
    // was exceeded while they waited: the item did not complete.
    if (m_writer->PendingCount() > 0)
        ShouldStop();
    // Counted also after a failed flush, so that the rejected rows are not reported as done.
    AfterConvertSome(true);
}

// Runs at most once per Init. A completed item ends the writer's work only when it is the last one
// sharing the destination, then creates the indexes; an item that did not complete moves the
// writer's pending rows into the dropped count and aborts, recording whether the rows written stay
// in the destination. A completed item that is not the last does nothing here.
void TGridDataConverter::endWork(bool completed)
{
    if (m_workEnded || !m_writer)
        return;
    m_workEnded = true;
    const bool lastItem = !ConvertItem()->IsSharedNotLast();
    if (completed && lastItem) {
        globalLog().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
        try {
            m_writer->AfterWork();
        } catch (...) {
            // Counts are settled before rethrowing: the lost rows, capped by the rows written (50
            // lost of 30 written counts 30), become unknown, and RowCount is taken again from the
            // larger unknown count.
            Status().RowsInDestination = m_writer->RowsInDestinationAfterWork();
            const int lost = static_cast<int>(
                std::min<int64_t>(m_writer->RowsLostAfterWork(), std::max(0, WrittenRows(false))));
            Status().UnknownCount += lost;
            Status().RowCount = std::max(0, WrittenRows(false));
            throw;
        }
        // Indexes are made only after AfterWork succeeded; a failure of CreateIndex passes to
        // EndConvert, which reports it.
        createIndexes();
    } else if (!completed) {
        // Rows still waiting in the writer are not sent by an item that did not complete.
        m_dropped += m_writer->PendingCount();
        Status().RowsInDestination = m_writer->AbortWork(lastItem);
    }
}

void TGridDataConverter::EndConvert()
{
    try {
        // Reports the bad-row file before the base class ends the item.
        endWork(Completed());
        globalLog().Debug("TGridDataConverter.EndConvert Done");
        reportBadFile();
        TIterativeConverter::EndConvert();
    } catch (const std::exception &error) {
        // A run whose work could not be completed (the new rows could not take the place of
        // the old ones) did not succeed.
        const std::string message = error.what();
        recordReport(message);
        throw Exception(message);
    }
}

void TGridDataConverter::Finish()
{
    // The writer may outlive this converter.
    const struct TForgetStop
    {
        TDataWriter *Writer;
        ~TForgetStop()
        {
            if (Writer)
                Writer->StopRequested = nullptr;
        }
    } forgetStop{m_writer};
    // Kept records are taken whether or not the run succeeded.
    if (m_writer && m_dryRun && m_recordsToKeep > 0)
        m_keptRecords = m_writer->TakeKeptRecords();
    // Work is aborted only when it was begun here or by an earlier item sharing the destination,
    // and EndConvert did not end it; a failed abort is only logged, so the counts, bad-row file
    // and reader below are still handled.
    if (m_writer && (m_workBegun || ConvertItem()->IsSharedNotFirst()) && !m_workEnded) {
        try {
            endWork(false);
        } catch (const std::exception &error) {
            globalLog().Error(std::string("TGridDataConverter.Finish DataWriter.AbortWork: ") +
                              error.what());
        }
    }
    // After the abort, whose pending rows joined the dropped count.
    updateReadCounts();
    if (m_badFile && m_badFileStarted) {
        // Cleared before finishing, so that a second Finish does not finish the bad-row file
        // again.
        m_badFileStarted = false;
        reportBadFile();
        try {
            m_badFile->Finish();
        } catch (const std::exception &error) {
            recordReport(error.what());
        }
    }
    if (m_reader) {
        try {
            // A failure to close is only traced: the item's outcome is already recorded.
            m_reader->Close();
        } catch (const std::exception &error) {
            globalLog().Debug(std::string("TGridDataConverter.Finish DataReader.Close: ") +
                              error.what());
        }
    }
}

void TGridDataConverter::reportBadFile()
{
    // Reported at most once per Init, and only when the bad-row file received rows.
    if (m_badFileReported || !m_badFile->HasRows)
        return;
    m_badFileReported = true;
    recordReport("Please see the Bad File: " + m_badFile->FileName + ".");
}

// Example: 100 taken, 2 dropped, 5 errors, 3 unknown and 10 pending give 80. The argument is not
// used.
int TGridDataConverter::WrittenRows(bool)
{
    const int pending = m_writer ? m_writer->PendingCount() : 0;
    return m_taken - m_dropped - Status().ErrorCount - Status().UnknownCount - pending;
}

void TGridDataConverter::updateReadCounts()
{
    TConvertStatus &status = Status();
    status.RowCount = std::max(0, WrittenRows(false));
    // Rows the reader skipped and rows dropped after a read failure both count as skipped.
    status.SkippedCount = (m_reader ? m_reader->SkippedRows() : 0) + m_dropped;
    // Continuing the WrittenRows example with 4 rows the reader skipped: skipped 6, and read 6 +
    // 80 + 5 + 3 = 94; pending rows are not counted as read.
    status.ReadCount =
        status.SkippedCount + status.RowCount + status.ErrorCount + status.UnknownCount;
}

void TGridDataConverter::readError(const std::exception &error)
{
    // Every read failure ends the item, wherever it happened.
    recordError("Read Data Error, at: " + m_reader->PositionText(), error);
    BreakItem(error.what());
}

void TGridDataConverter::setValueError(int column, std::string_view value,
                                       const std::exception &error)
{
    // The view belongs to the reader: copy it before the reader is asked anything else.
    const std::string valueText = LoggedValueText(value);
    // A dry run groups the reason under the column and the value's own text.
    if (m_dryRun)
        countReason(column, value, error.what(), 1);
    // The row counts as one error, its line goes to the bad-row file, and the log shows its
    // position, column name and shortened value.
    ++Status().ErrorCount;
    const std::string text = "Set Value Error, at " + m_reader->PositionText() +
                             ", Col: " + std::to_string(column) + " [" +
                             m_reader->ColumnName(column) + "]" + ", Value: " + valueText;
    m_badFile->WriteRow();
    recordError(text, error);
}

// Reset before Begin lets the handler tell where a failure came from. Not begun means the reader
// could not give the rows; a set flag means they failed while the writer read them. Both are read
// errors that drop the row and end the item; anything else is the writer rejecting this row,
// logged with the rows' text as far as the writer read them.
bool TGridDataConverter::setNestedRows(int column)
{
    TReadNestedRows &rows = *m_nestedRows[static_cast<size_t>(column)];
    rows.Reset();
    try {
        rows.Begin(m_reader->NestedRows(column));
        m_writer->SetNestedRows(column, rows);
        return true;
    } catch (const std::exception &error) {
        globalLog().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetNestedRows(" +
                          std::to_string(column) + ")");
        if (!rows.Begun() || rows.ReadFailed()) {
            ++m_dropped;
            readError(error);
            return false;
        }
        setValueError(column, m_writer->NestedRowsText(column), error);
        return false;
    }
}

std::string TGridDataConverter::valueLogLine(int column)
{
    // Values may be megabytes: only embedded rows, which have no text of the reader's, are made
    // one.
    if (column < static_cast<int>(m_valueWays.size()) &&
        m_valueWays[static_cast<size_t>(column)] == TValueWay::NestedRows)
        return ValueLogLine(column, m_writer->NestedRowsText(column));
    // A column past the ways Init chose falls to the reader's text as well.
    return ValueLogLine(column, m_reader->Value(column));
}

void TGridDataConverter::writeError(const std::exception &error)
{
    // The reason has no column (-1) and no value, so dry-run grouping keys it by message alone.
    if (m_dryRun)
        countReason(-1, std::string_view(), error.what(), 1);
    ++Status().ErrorCount;
    std::string text = "Write Data Error, at: " + m_reader->PositionText() + "\r\n";
    // Every column's value follows the position, each shortened by ValueLogLine.
    for (int i = 0; i < m_columnCount; ++i)
        text += valueLogLine(i);
    m_badFile->WriteRow();
    recordError(text, error);
}

void TGridDataConverter::batchWriteError(const std::exception &error)
{
    // Only rejected rows are grouped; a failure that names none adds no reason.
    if (m_dryRun && m_writer->BatchErrorCount() > 0)
        countReason(-1, std::string_view(), error.what(), m_writer->BatchErrorCount());
    // The batch's rejected rows count as errors, and their ready-made lines go to the bad-row file
    // as they are.
    Status().ErrorCount += m_writer->BatchErrorCount();
    const std::string rows = m_writer->BatchErrorRows();
    if (!rows.empty())
        m_badFile->AppendText(rows);
    const int unknown = m_writer->BatchUnknownCount();
    // Rows of unknown outcome go to the bad-row file too, and the connection-lost report then
    // takes the place of the usual one.
    if (unknown > 0) {
        m_badFile->AppendText(m_writer->BatchUnknownRows());
        connectionLost(unknown, error);
        return;
    }
    const std::string text = m_writer->BatchErrorText();
    // Each rejected row's text ends with the server's message; when one row was rejected,
    // the batch's error is that same message, and the log would show it twice.
    if (text.ends_with(error.what()))
        recordErrorText(text, error);
    else
        recordError(text, error);
    // The batch's errors were counted; a broken connection also ends the item.
    if (m_writer->ConnectionLost())
        BreakItem(error.what());
}

void TGridDataConverter::connectionLost(int unknownRows, const std::exception &error)
{
    Status().UnknownCount += unknownRows;
    // A batch writer's unknown rows were already appended with their own lines; a single-row
    // writer's current row is written here with the reason field.
    if (!m_writer->IsBatch())
        m_badFile->WriteRow("outcome unknown: " + std::string(error.what()));
    // One row gives "1 row was", three give "3 rows were".
    recordError("Outcome unknown: the connection to the destination broke while " +
                    (unknownRows == 1 ? std::string("1 row was")
                                      : std::to_string(unknownRows) + " rows were") +
                    " on their way; the server may or may not have stored them. " +
                    "They are in the bad-row file \"" + m_badFile->FileName +
                    "\", marked \"outcome unknown\". The item ends here.",
                error);
    BreakItem(error.what());
}

void TGridDataConverter::recordError(const std::string &text, const std::exception &error)
{
    recordErrorText(text + "\r\n" + error.what(), error);
}

// ErrorText always holds the latest failure, but the error log receives only the exception's
// message, and only while fewer than MaxLoggedErrors (5) were logged.
void TGridDataConverter::recordErrorText(const std::string &text, const std::exception &error)
{
    Status().ErrorText = text;
    Status().DoError();
    if (m_loggedErrors < MaxLoggedErrors) {
        globalLog().Error(error.what());
        ++m_loggedErrors;
    }
}

void TGridDataConverter::recordReport(const std::string &message)
{
    // A failure on row 12 gives "On record index 12, <message>"; before a reader exists the index
    // is 0.
    const int index = m_reader ? m_reader->CurrentRow() : 0;
    Status().ErrorText = "On record index " + std::to_string(index) + ", " + message;
    Status().DoError();
    globalLog().Error(message);
}

// Example: message "Value 12 out of range" for value "12" in column 2 named Qty gives key "Col: 2
// [Qty]: Value <value> out of range"; a later row with value 40 adds its rows to the same reason.
// The first row keeps its shortened first message line and position as shown; without a column the
// key begins with ": ".
void TGridDataConverter::countReason(int column, std::string_view value, const char *message,
                                     int rows)
{
    // The value belongs to the reader: it is used up before the reader is asked for names.
    std::string key = reasonKey(message, value);
    std::string columnText;
    if (column >= 0)
        columnText = "Col: " + std::to_string(column) + " [" + m_reader->ColumnName(column) + "]";
    key = columnText + ": " + key;
    for (TRejectReason &reason : m_rejectReasons) {
        if (reason.Key == key) {
            reason.Rows += rows;
            return;
        }
    }
    const std::string_view text(message);
    std::string shown = columnText.empty() ? std::string() : columnText + ": ";
    shown += LoggedValueText(text.substr(0, text.find_first_of("\r\n")));
    m_rejectReasons.push_back(TRejectReason{key, shown, m_reader->PositionText(), rows});
}

void TGridDataConverter::tell(const std::string &text)
{
    // Logged, and kept as a line of the item's index report.
    globalLog().Info(text);
    m_indexReport.push_back(text);
}

// Maps each source index's columns to destination fields by name, ignoring case: column i of the
// reader corresponds to field i of FieldNames, among the first min(column count, field count)
// columns. Example: reader columns id, name and fields _id, name turn an index over (Name) into
// one over name, and one over (ID) into one over _id alone, which is skipped.
void TGridDataConverter::createIndexes()
{
    const std::vector<TSourceIndex> &indexes = ConvertItem()->SourceIndexes;
    // A dry run stores nothing, so no index is made.
    if (m_dryRun || indexes.empty())
        return;
    const TStringList fields = m_writer->FieldNames();
    const int mapped = std::min(m_columnCount, fields.Count());
    std::vector<std::string> columns;
    for (int i = 0; i < mapped; ++i)
        columns.push_back(LowerCase(m_reader->ColumnName(i)));
    for (const TSourceIndex &index : indexes) {
        if (!index.Unsupported.empty()) {
            tell("Index " + index.Name + " not created: " + index.Unsupported);
            continue;
        }
        // A primary index becomes a unique one.
        TDestIndex dest{index.Name, index.Primary || index.Unique, {}};
        std::string unmapped;
        for (const std::string &column : index.Columns) {
            const auto found = std::find(columns.begin(), columns.end(), LowerCase(column));
            if (found == columns.end()) {
                unmapped = column;
                break;
            }
            // Fields are taken in the source index's column order.
            dest.Fields.push_back(fields[static_cast<int>(found - columns.begin())]);
        }
        if (!unmapped.empty()) {
            tell("Index " + index.Name + " not created: its column " + unmapped +
                 " is not converted");
            continue;
        }
        // MongoDB keeps "_id" unique by itself and refuses a second index over it alone.
        if (dest.Fields.size() == 1 && dest.Fields.front() == "_id") {
            globalLog().Debug("Index " + index.Name + " is the index of _id");
            continue;
        }
        // A writer that made no destination ends the whole loop: the remaining indexes are not
        // tried.
        if (!m_writer->CreateIndex(dest)) {
            tell("Indexes not created: the rows made no collection to hold them");
            return;
        }
        std::string fieldList;
        for (const std::string &field : dest.Fields)
            fieldList += (fieldList.empty() ? "" : ", ") + field;
        tell("Index " + index.Name + " created on " + fieldList +
             (dest.Unique ? " (unique)" : ""));
    }
}
