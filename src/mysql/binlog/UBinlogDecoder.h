#pragma once

#include "UBinlogBytes.h"
#include "UBinlogEvent.h"
#include "UBinlogGtid.h"
#include "UBinlogRowImage.h"
#include "UBinlogTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TSourceTimeZone;

// What an event was, for whoever applies the log.
enum class TBinlogEventKind
{
    // Nothing to act on: an event of a table nobody asked for, the server's own bookkeeping.
    Skipped,
    FormatDescription,
    // The stream goes on in another file (Position() names it).
    Rotate,
    // The GTID position at the start of a file.
    GtidList,
    // The server's sign of life while its log has nothing new.
    Heartbeat,
    // A transaction begins (Gtid() is its id).
    TransactionStart,
    // A transaction was committed (or rolled back): Position() and GtidPosition() are a point to
    // continue from.
    TransactionEnd,
    // A statement other than BEGIN, COMMIT and ROLLBACK (DDL above all): Statement().
    Statement,
    // The statement that made the rows that follow (ANNOTATE_ROWS): Statement().Text.
    Annotation,
    // A table's description for the rows that follow: Table().
    TableMap,
    // Rows inserted, updated or deleted in Table(): NextRow() walks them one by one.
    Rows,
};

enum class TBinlogRowChange
{
    Insert,
    Update,
    Delete,
};

enum class TBinlogStatementKind
{
    Begin,
    Commit,
    Rollback,
    // INSERT, UPDATE, DELETE, REPLACE, LOAD DATA: a change logged as its statement.
    RowChange,
    // CREATE, ALTER, DROP, RENAME, TRUNCATE.
    Definition,
    Other,
};

struct TBinlogStatement
{
    TBinlogStatementKind Kind = TBinlogStatementKind::Other;
    // The statement's default schema (USE), empty when none.
    std::string Schema;
    std::string Text;
};

// A table whose changes are wanted.
struct TBinlogTableName
{
    std::string Schema;
    std::string Table;
};

// Reads the events of a binary log into what they mean: transactions with their GTIDs and their
// ends (the points a reader may continue from), statements, table maps, and row changes with
// their images. One dialect per server kind implements it, over the events its stream gives.
class IBinlogDecoder
{
public:
    virtual ~IBinlogDecoder() = default;

    // Where the stream was opened: its place and the GTID position up to it.
    virtual void Start(const TBinlogPosition &position, const TBinlogGtidState &gtids) = 0;
    // Reads one event (which must stay valid while its rows are walked).
    virtual TBinlogEventKind Take(const TBinlogEvent &event) = 0;

    // Where the stream stands after the event taken last.
    virtual const TBinlogPosition &Position() const = 0;
    // The transactions committed up to the event taken last.
    virtual const TBinlogGtidState &GtidPosition() const = 0;
    // Outside a transaction: Position() and GtidPosition() are a point to continue from.
    virtual bool AtTransactionBoundary() const = 0;
    // The transaction under way, or the one that ended last.
    virtual const TBinlogGtid &Gtid() const = 0;
    // When the event's statement began on the server (seconds since 1970, UTC).
    virtual uint32_t EventTimestamp() const = 0;

    virtual const TBinlogStatement &Statement() const = 0;
    virtual const TBinlogTable &Table() const = 0;
    virtual TBinlogRowChange Change() const = 0;
    // The next row of a Rows event; false after the last. The images are those of this row.
    virtual bool NextRow() = 0;
    // The row before the change (Update, Delete) and after it (Insert, Update).
    virtual TBinlogRowImage &Before() = 0;
    virtual TBinlogRowImage &After() = 0;
};

// MariaDB's binary log (version 4, MariaDB 10.5 and later): row events of version 1 as MariaDB
// writes them, MariaDB's GTID events, every column type it logs.
//
// Tables nobody asked for are passed over without decoding their rows. For the wanted ones a
// change that the server did not log as whole rows with their metadata is refused with
// EBinlogSetupError naming the setting of the session that wrote it: a statement
// (binlog_format must be ROW), rows without all their columns (binlog_row_image must be FULL), a
// table map without column names (binlog_row_metadata must be FULL). So are events this decoder
// does not read: MySQL's, compressed ones (log_bin_compress), XA transactions, incidents.
class TMariadbBinlogDecoder : public IBinlogDecoder
{
public:
    TMariadbBinlogDecoder();
    ~TMariadbBinlogDecoder() override;

    // The tables whose changes are wanted; none: every table.
    void SetTables(std::vector<TBinlogTableName> tables);
    // No table's rows are wanted: for a reader that follows only positions and transactions.
    void WantNoTables();
    // Where a table's declaration is found when the log does not tell a column's type (INET6,
    // UUID, FLOAT(M,D)); none: such columns read as the log's types say (BINARY(16), FLOAT).
    void SetCatalogue(IBinlogCatalogue *catalogue) { m_catalogue = catalogue; }
    // The zone the source's DATETIME and DATE values were written in (the reader's
    // SourceTimeZone); none: they are handed on as written.
    void SetSourceTimeZone(const TSourceTimeZone *zone) { m_zone = zone; }

    void Start(const TBinlogPosition &position, const TBinlogGtidState &gtids) override;
    TBinlogEventKind Take(const TBinlogEvent &event) override;

    const TBinlogPosition &Position() const override { return m_position; }
    const TBinlogGtidState &GtidPosition() const override { return m_gtids; }
    bool AtTransactionBoundary() const override { return !m_inTransaction; }
    const TBinlogGtid &Gtid() const override { return m_gtid; }
    uint32_t EventTimestamp() const override { return m_timestamp; }
    const TBinlogStatement &Statement() const override { return m_statement; }
    const TBinlogTable &Table() const override;
    TBinlogRowChange Change() const override { return m_change; }
    bool NextRow() override;
    TBinlogRowImage &Before() override { return m_before; }
    TBinlogRowImage &After() override { return m_after; }

    // How a statement's text begins: BEGIN, COMMIT, DDL, a row change.
    static TBinlogStatementKind StatementKind(std::string_view text);

private:
    struct TMappedTable
    {
        std::string Body;
        bool Wanted = false;
        TBinlogTable Table;
    };

    TBinlogEventKind takeFormatDescription(std::string_view body);
    TBinlogEventKind takeRotate(std::string_view body);
    TBinlogEventKind takeGtid(const TBinlogEvent &event);
    TBinlogEventKind takeGtidList(std::string_view body);
    TBinlogEventKind takeQuery(std::string_view body);
    TBinlogEventKind takeTableMap(std::string_view body);
    TBinlogEventKind takeRows(const TBinlogEvent &event);
    TBinlogEventKind endTransaction();
    bool wanted(const std::string &schema, const std::string &table) const;
    // The statement names a wanted table (any word of it, compared without case).
    bool mentionsWantedTable(const TBinlogStatement &statement) const;
    size_t postHeaderLength(TBinlogEventType type, size_t fallback) const;

    std::vector<TBinlogTableName> m_tables;
    bool m_noTables = false;
    IBinlogCatalogue *m_catalogue = nullptr;
    const TSourceTimeZone *m_zone = nullptr;

    TBinlogPosition m_position;
    TBinlogGtidState m_gtids;
    TBinlogGtid m_gtid;
    bool m_inTransaction = false;
    bool m_standalone = false;
    uint32_t m_timestamp = 0;
    // From the format description: each event type's post-header length.
    std::string m_postHeaderLengths;

    TBinlogStatement m_statement;
    std::unordered_map<uint64_t, std::unique_ptr<TMappedTable>> m_tablesById;
    const TMappedTable *m_table = nullptr;

    // The rows event being walked.
    TBinlogRowChange m_change = TBinlogRowChange::Insert;
    TBinlogBytes m_rows;
    std::string_view m_present;
    std::string_view m_presentAfter;
    TBinlogRowImage m_before;
    TBinlogRowImage m_after;
};
