#pragma once

#include "UColumnTexts.h"
#include "UDBConvertObjectFactory.h"
#include "UDBReader.h"
#include "UEmbeddedRows.h"
#include "UKeyRangePlan.h"

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDBHelper;
class TEmbeddedRows;
class TSideRowCount;
class TSourceTimeZone;
class TUniConnection;
class TUniScript;

// The MySQL source reader: streams the result forward-only and hands out each value as UTF-8
// text without allocating per value (hexadecimal binaries and date texts are written into
// buffers kept per column). A table with a key is read range by range, as its TKeyRangePlan
// says (a split run's part, an incremental mark, a resumed read's start included).
//
// Values, as TColumnTexts makes them: NULL and empty text are both empty; BINARY, VARBINARY,
// BLOB, GEOMETRY and BIT wider than 1 are upper-case hexadecimal of their bytes; numbers keep
// the server's text ("." decimal separator); BIT(1) is "True"/"False"; DATETIME and TIMESTAMP
// become yyyy-mm-ddThh:mm:ss with .fff when the value has a fraction (a finer one is cut, and
// said once per column at Close), DATE yyyy-mm-ddT00:00:00; the zero date (0000-00-00) is
// empty text, a date with only its month or day 0 the server's own text (counted, one log
// line per column at Close); CHAR, TIME, text, JSON, ENUM and SET columns pass through as the
// server sends them.
//
// The session reads in UTC, so TIMESTAMP values are the instants they hold. DATETIME and DATE
// values are wall-clock times: with the connection's SourceTimeZone they are moved from that
// zone to UTC, without one they are handed out as written.
//
// A table read by key is bounded by its largest key as the read began, so its rows are counted
// beside the read, on a connection of their own: RowCount waits for that count, RowCountSoFar
// gives it once it arrived (-1 before, and when it failed), and Close stops it. A whole table
// of EstimatedTotalFrom rows or more is not counted unless RowCount asks: RowCountSoFar gives
// the server's estimate of its rows, and RowCountEstimated says so.
class TUniDBReader : public TDBReader, public IConnectionReader
{
public:
    TUniDBReader();
    ~TUniDBReader() override;

    TUniQuery *DataSet() const override { return m_query.get(); }

    void Open() override;
    void Close() override;
    void OpenFirst(int rowCount) override;
    void GotoIndex(int index) override;
    bool HasData() override;
    void Next() override;
    std::string_view Value(int index) override;
    std::string_view FilteredValue(int index) override;
    // BLOB, BINARY, VARBINARY and BIT columns of the table's own: their bytes as the server
    // sent them.
    bool GivesBytes(int index) override;
    std::string_view BytesValue(int index) override;
    // The embedded columns after the table's own (one per embedding): their rows, one parent
    // at a time, read along the table's key.
    bool GivesNestedRows(int index) override;
    TNestedRows &NestedRows(int index) override;
    // The value as a person reads it in the source: DATE, DATETIME and TIMESTAMP as the
    // server's own text, not moved to UTC; every other value as Value gives it.
    std::string_view SourceText(int index);

    // RowKey packs the key columns' values; OnSettledKey is told them in hexadecimal,
    // separated by commas, as ResumeAfter takes them.
    bool TracksSettledRows() override;
    std::string RowKey() override;
    void RowsSettledThrough(const std::string &key) override;

    // Waits for a count taken beside the read (taken now when the read began with the
    // table's estimate); -1 when it failed.
    int RowCount() override;
    int RowCountSoFar() override;
    bool RowCountEstimated() override;
    bool BoundsItsRead() override;

    // From this many rows on, a keyed read of a whole table takes the server's estimate of
    // its rows as its progress total instead of counting them beside the read: the count is a
    // second full read of the table that competes with the read for the server's cores and
    // pages. A smaller table is counted: its count costs little, and the estimate of a small
    // or newly filled table is the least reliable.
    static constexpr int64_t EstimatedTotalFrom = 10000;

    virtual void CalcRecordCount();
    void SetConnection(IProviderConnection &connection) override;
    void SetConnection(TUniConnection *connection);

    // A failing statement of the script in Open, once logged; by default it goes to the
    // program's error display and the script goes on.
    std::function<void(const std::string &message)> OnUnhandledError;

    // Why a table without a key cannot embed rows.
    static std::string EmbeddingRefusal(const std::string &schema, const std::string &table);

private:
    // What Value and FilteredValue give. Not virtual: it is asked for every value of every
    // row.
    std::string_view valueOf(int index);
    void prepareZone();
    void newQuery();
    // A table with a key: the first key range, then each next one once a range is read.
    void openKeyed();
    void openKeyRange();
    void prepareColumns();
    void fillFieldNames();
    std::optional<int> countWithStatement(bool mayEndStream);
    std::optional<int> countWithStatement(bool mayEndStream, const std::string &statement);
    // Stops a count taken beside the read and forgets it; the reader's own connection must not
    // be streaming.
    void stopSideCount();

    TUniConnection *m_connection = nullptr;
    std::unique_ptr<TUniQuery> m_query;
    std::unique_ptr<TUniScript> m_script;
    std::unique_ptr<TDBHelper> m_helper;
    bool m_recordCountOption = true;
    // A count taken before the rows began to stream, for the statement it was taken for.
    std::optional<int> m_precount;
    std::string m_precountStatement;
    // The count of a read bounded by its key, on a connection of its own while the rows stream.
    std::unique_ptr<TSideRowCount> m_sideCount;
    // A large whole table's estimated rows, in place of that count; and what counts them when
    // RowCount asks for the exact figure after all.
    std::optional<int> m_estimate;
    std::string m_sideCountStatement;
    // The texts of the table's own columns.
    TColumnTexts m_texts;
    // The connection's source time zone, made when a statement opens; none without one.
    std::unique_ptr<TSourceTimeZone> m_zone;

    // Which rows each statement of a keyed read takes; rows read of its current range.
    TKeyRangePlan m_plan;
    int m_rowsInRange = 0;

    // One per embedding, and the column index of the first one (INT_MAX: none).
    std::vector<std::unique_ptr<TEmbeddedRows>> m_embedded;
    // The current row's key texts, which its embedded rows are matched to.
    std::vector<std::string_view> m_parentKey;
    int m_embeddedFrom = INT_MAX;
};
