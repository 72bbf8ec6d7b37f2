#pragma once

#include <deque>
#include <string>
#include <utility>

#include "UIterativeConverter.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TReadNestedRows;

// The converter of this program: rows of the item's reader become records of its writer,
// column by column; rejected rows go to the bad-row file.
class TGridDataConverter : public TIterativeConverter
{
public:
    // Rows rejected for one reason: the reason as the first of them gave it, where that row
    // was, and how many rows gave it (with other values or sizes).
    struct TRejectReason
    {
        std::string Key;
        std::string Text;
        std::string FirstRow;
        int Rows = 0;

        // "Would be rejected: 2 rows: <reason> (first at Row 5)", as runs and previews say it.
        std::string Line() const
        {
            return "Would be rejected: " + std::to_string(Rows) +
                   (Rows == 1 ? " row: " : " rows: ") + Text + " (first at" + FirstRow + ")";
        }
    };

    // A dry run: every row is read and handed to the writer, which types and checks it as
    // always but stores nothing; no bad-row file is kept and rejected rows are counted by
    // reason.
    void SetDryRun(bool dryRun) { m_dryRun = dryRun; }
    bool DryRun() const { return m_dryRun; }
    // The current item's rejected rows by reason, in the order the reasons first came; kept
    // in dry runs only.
    const std::vector<TRejectReason> &RejectReasons() const { return m_rejectReasons; }
    // A preview: a dry run (see SetDryRun) that reads at most rows rows of the item and keeps
    // the first records of them that pass, as the writer would store them. 0 rows reads all.
    void SetPreview(int rows, int records)
    {
        m_rowLimit = rows;
        m_recordsToKeep = records;
    }
    // The records the current item kept for a preview, once it ended.
    const std::vector<std::string> &KeptRecords() const { return m_keptRecords; }
    // Rows offered to the writer (or failed on the way to it) in the current item.
    int TakenRows() const { return m_taken; }
    // What became of the source's indexes in the current item: one line per index made or
    // left out, for the run's output.
    const std::vector<std::string> &IndexReport() const { return m_indexReport; }

    TGridDataConverter();
    ~TGridDataConverter() override;

    int ColumnCount() const { return m_columnCount; }
    TDataReader *Reader() const { return m_reader; }
    TDataWriter *Writer() const { return m_writer; }

protected:
    void Init() override;
    bool SkipConvert() override;
    void CalcTotalRows() override;
    int ArrivedTotalRows() override;
    bool TotalBoundsRows() override;
    void StartConvert() override;
    bool HasNext() override;
    void Next() override;
    int CurrentIndex() override;
    bool TotalUnknown() override;
    void ConvertOneRecord() override;
    void AfterConvertAll() override;
    void EndConvert() override;
    void Finish() override;
    int WrittenRows(bool batched) override;

private:
    // Reading failed: the item ends as failed (the source cannot be trusted to go on).
    void readError(const std::exception &error);
    void setValueError(int column, std::string_view value, const std::exception &error);
    // Hands the writer the column's embedded rows; false when the row failed (its error is
    // recorded).
    bool setNestedRows(int column);
    // The log line of a value of a rejected row: embedded rows as the writer read them.
    std::string valueLogLine(int column);
    void writeError(const std::exception &error);
    void batchWriteError(const std::exception &error);
    // The connection to the destination broke while rows were on their way: say so once and
    // end the item.
    void connectionLost(int unknownRows, const std::exception &error);
    // Read and skipped rows as they stand.
    void updateReadCounts();
    // Ends the writer's work for this item, as completed or not, once.
    void endWork(bool completed);
    // The source's indexes on the destination's fields, once the rows are in their place.
    void createIndexes();
    // A line of the index report.
    void tell(const std::string &text);
    // "Please see the Bad File: ..." once per item that wrote rows there.
    void reportBadFile();
    // A failed row: the error text goes to the status and, for the first few, to the log.
    void recordError(const std::string &text, const std::exception &error);
    // The text already carries the error's message.
    void recordErrorText(const std::string &text, const std::exception &error);
    // A failure of the item as a whole, reported with the current record.
    void recordReport(const std::string &message);
    // Counts rows rejected for the error's reason (dry runs). The value, when the reason
    // names it, and any numbers do not tell reasons apart.
    // column: -1 for a reason of the whole row.
    void countReason(int column, std::string_view value, const char *message, int rows);

    // A reader that tracks its settled rows: the key of each row taken and not yet settled,
    // and telling the reader how far the writer has settled them.
    void keepRowKey();
    void reportSettledRows();

    int m_columnCount = 0;
    // The reader ends by itself at the rows its source held as the read began, and counts
    // them beside the read.
    bool m_readerBoundsRows = false;
    // Per column: how its values go to the writer.
    enum class TValueWay : uint8_t
    {
        Text,
        // SetBytes.
        Bytes,
        // SetNestedRows, through the column's m_nestedRows.
        NestedRows,
    };
    std::vector<TValueWay> m_valueWays;
    std::vector<std::unique_ptr<TReadNestedRows>> m_nestedRows;
    TDataReader *m_reader = nullptr;
    TDataWriter *m_writer = nullptr;
    TBadFileCreator *m_badFile = nullptr;
    bool m_badFileStarted = false;
    bool m_writeLogCapped = false;
    // Rows offered to the writer (or failed on the way to it) in this item.
    int m_taken = 0;
    // Rows taken that neither reached the writer nor were refused by it.
    int m_dropped = 0;
    bool m_workBegun = false;
    bool m_workEnded = false;
    bool m_badFileReported = false;
    bool m_tracksSettled = false;
    // Once the destination's connection broke, how far it holds the rows is no longer known.
    bool m_settledUnknown = false;
    int m_settledReported = 0;
    std::deque<std::pair<int, std::string>> m_rowKeys;
    bool m_dryRun = false;
    std::vector<TRejectReason> m_rejectReasons;
    int m_rowLimit = 0;
    int m_recordsToKeep = 0;
    std::vector<std::string> m_keptRecords;
    std::vector<std::string> m_indexReport;
};
