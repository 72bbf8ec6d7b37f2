/*
 * Turns MariaDB binary log events into the reader's state. Each Take moves the log position, the
 * current GTID and the recorded GTID state, the current statement or the current rows event, and
 * answers what kind of event it was. Table maps are parsed once per table id and body and kept in
 * m_tablesById. A rows event points m_table at its map and m_rows at its row images, which NextRow
 * then decodes into m_before and m_after. SetTables or WantNoTables chooses whose rows are
 * decoded, and Start resets all state for a new position.
 */
#include "UBinlogDecoder.h"

#include "UBinlogStatementText.h"
#include "ULog.h"
#include "UStringUtils.h"

#include <algorithm>
#include <cctype>

namespace {

// GTID event flags.
constexpr uint8_t GtidStandalone = 0x01;
// A group commit id adds eight bytes after the flags, which takeGtid steps over.
constexpr uint8_t GtidGroupCommitId = 0x02;
// Either XA flag makes takeGtid fail.
constexpr uint8_t GtidPreparedXa = 0x40;
constexpr uint8_t GtidCompletedXa = 0x80;

// Answers the run of SQL word bytes starting at position. The result is empty when the byte there
// is not a word byte or position is at the end.
std::string_view wordAt(std::string_view text, size_t position)
{
    size_t end = position;
    while (end < text.size() && IsSqlWordByte(static_cast<unsigned char>(text[end])))
        ++end;
    return text.substr(position, end - position);
}

// Names the change in error messages. The final return covers a value outside the enum's three.
const char *rowsName(TBinlogRowChange change)
{
    switch (change) {
    case TBinlogRowChange::Insert:
        return "insert";
    case TBinlogRowChange::Update:
        return "update";
    case TBinlogRowChange::Delete:
        return "delete";
    }
    return "change";
}

} // namespace

TMariadbBinlogDecoder::TMariadbBinlogDecoder() = default;
TMariadbBinlogDecoder::~TMariadbBinlogDecoder() = default;

// Every cached table map is dropped, because each map's Wanted flag was decided under the old
// list.
void TMariadbBinlogDecoder::SetTables(std::vector<TBinlogTableName> tables)
{
    m_tables = std::move(tables);
    m_noTables = false;
    m_tablesById.clear();
}

// With this flag no table's rows are decoded. An empty list without it means every table.
void TMariadbBinlogDecoder::WantNoTables()
{
    m_tables.clear();
    m_noTables = true;
    m_tablesById.clear();
}

// Resumes at position with gtids as the recorded state. The current GTID, transaction, table, rows
// and cached table maps are all cleared, so nothing read before is matched against the new stream.
void TMariadbBinlogDecoder::Start(const TBinlogPosition &position, const TBinlogGtidState &gtids)
{
    m_position = position;
    m_gtids = gtids;
    m_gtid = TBinlogGtid();
    m_inTransaction = false;
    m_standalone = false;
    m_table = nullptr;
    m_tablesById.clear();
    m_rows = TBinlogBytes();
}

// Holds only after a table map or rows event has set m_table; before that it throws.
const TBinlogTable &TMariadbBinlogDecoder::Table() const
{
    if (!m_table)
        throw EInvalidOperation("No table map was read before these rows");
    return m_table->Table;
}

// Matches schema and table exactly, with case counting. m_noTables overrides the list, and an
// empty list accepts every table.
bool TMariadbBinlogDecoder::wanted(const std::string &schema, const std::string &table) const
{
    if (m_noTables)
        return false;
    if (m_tables.empty())
        return true;
    return std::any_of(m_tables.begin(), m_tables.end(), [&](const TBinlogTableName &name) {
        return name.Schema == schema && name.Table == table;
    });
}

// The format description's lengths are indexed by event type minus one, so a type numbered 2 reads
// byte 1. Type 0, a type past the array, or no format description yet gives the caller's fallback.
size_t TMariadbBinlogDecoder::postHeaderLength(TBinlogEventType type, size_t fallback) const
{
    const auto index = static_cast<size_t>(type);
    if (index == 0 || index > m_postHeaderLengths.size())
        return fallback;
    return static_cast<uint8_t>(m_postHeaderLengths[index - 1]);
}

TBinlogEventKind TMariadbBinlogDecoder::Take(const TBinlogEvent &event)
{
    // The timestamp is kept for every event, skipped ones included.
    m_timestamp = event.Header.Timestamp;
    const TBinlogEventType type = event.Type();
    // The offset after the event, for every event read from a file (artificial ones, and the
    // format description repeated at the start of a stream, say 0).
    if (event.Header.NextPosition != 0 && type != TBinlogEventType::Heartbeat)
        m_position.Offset = event.Header.NextPosition;
    switch (type) {
    case TBinlogEventType::FormatDescription:
        return takeFormatDescription(event.Body);
    case TBinlogEventType::Rotate:
        return takeRotate(event.Body);
    case TBinlogEventType::Gtid:
        return takeGtid(event);
    case TBinlogEventType::GtidList:
        return takeGtidList(event.Body);
    case TBinlogEventType::Query:
        return takeQuery(event.Body);
    case TBinlogEventType::Xid:
        return endTransaction();
    case TBinlogEventType::TableMap:
        return takeTableMap(event.Body);
    case TBinlogEventType::WriteRowsV1:
    case TBinlogEventType::UpdateRowsV1:
    case TBinlogEventType::DeleteRowsV1:
    case TBinlogEventType::WriteRowsV2:
    case TBinlogEventType::UpdateRowsV2:
    case TBinlogEventType::DeleteRowsV2:
        return takeRows(event);
    case TBinlogEventType::AnnotateRows:
        // The annotation's body is the text of the statement whose rows follow. It is kept as an
        // Other statement with no schema.
        m_statement.Kind = TBinlogStatementKind::Other;
        m_statement.Schema.clear();
        m_statement.Text.assign(event.Body);
        return TBinlogEventKind::Annotation;
    case TBinlogEventType::Heartbeat:
        // The server's place in its log while it had nothing to send: where a reader outside
        // a transaction stands.
        if (!m_inTransaction && event.Header.NextPosition != 0) {
            m_position.File.assign(event.Body);
            m_position.Offset = event.Header.NextPosition;
        }
        return TBinlogEventKind::Heartbeat;
    case TBinlogEventType::QueryCompressed:
    case TBinlogEventType::WriteRowsCompressedV1:
    case TBinlogEventType::UpdateRowsCompressedV1:
    case TBinlogEventType::DeleteRowsCompressedV1:
    case TBinlogEventType::WriteRowsCompressedV2:
    case TBinlogEventType::UpdateRowsCompressedV2:
    case TBinlogEventType::DeleteRowsCompressedV2:
        throw EBinlogSetupError("The binary log holds compressed events (at " + m_position.Text() +
                                    "): log_bin_compress must be OFF, since they are not read",
                                "log_bin_compress");
    case TBinlogEventType::MysqlGtid:
    case TBinlogEventType::MysqlAnonymousGtid:
    case TBinlogEventType::MysqlPreviousGtids:
    case TBinlogEventType::MysqlPartialUpdateRows:
    case TBinlogEventType::MysqlTransactionPayload:
    case TBinlogEventType::MysqlHeartbeatV2:
        throw EBinlogSetupError(
            "The binary log holds MySQL's events (type " + std::to_string(event.Header.Type) +
                " at " + m_position.Text() + "): only MariaDB's binary log can be followed yet",
            "server");
    case TBinlogEventType::XaPrepare:
        throw EBinlogError("The binary log holds an XA transaction (at " + m_position.Text() +
                           "), which is not followed yet");
    case TBinlogEventType::Incident:
        throw EBinlogError("The server's binary log says that changes were lost (an incident "
                           "at " +
                           m_position.Text() + "): the copy cannot follow it exactly");
    case TBinlogEventType::StartEncryption:
        throw EBinlogError("The binary log is encrypted (at " + m_position.Text() +
                           "), and encrypted events are not read");
    // Any other type is skipped, and its NextPosition has already moved the offset above.
    default:
        return TBinlogEventKind::Skipped;
    }
}

TBinlogEventKind TMariadbBinlogDecoder::takeFormatDescription(std::string_view body)
{
    TBinlogBytes bytes(body);
    // The log version is read only to step past it.
    bytes.Little(2, "binary log version");
    std::string_view version = bytes.Bytes(50, "server version");
    // The server version is a 50-byte NUL-padded field, so its text ends at the first NUL. A
    // version without "MariaDB" marks a MySQL log.
    version = version.substr(0, version.find('\0'));
    if (version.find("MariaDB") == std::string_view::npos)
        throw EBinlogSetupError("The binary log was written by MySQL " + std::string(version) +
                                    ": only MariaDB's binary log can be followed yet (MySQL's "
                                    "binary JSON, partial JSON updates and compressed "
                                    "transactions are not read)",
                                "server");
    bytes.Skip(4, "creation time");
    const uint8_t headerLength = bytes.Byte("header length");
    // Every event is read with a 19-byte common header, so any other size would misplace every
    // field.
    if (headerLength != TBinlogEventHeader::Size)
        throw EBinlogError("The binary log's events have headers of " +
                           std::to_string(headerLength) + " bytes (19 are read)");
    // The post-header lengths, and the checksum algorithm's byte after them.
    const std::string_view lengths = bytes.Rest();
    // An empty rest gives no lengths, and postHeaderLength then answers each caller's fallback.
    m_postHeaderLengths.assign(lengths.substr(0, lengths.empty() ? 0 : lengths.size() - 1));
    return TBinlogEventKind::FormatDescription;
}

TBinlogEventKind TMariadbBinlogDecoder::takeRotate(std::string_view body)
{
    TBinlogBytes bytes(body);
    // The body is an 8-byte offset into the next file, and the file name is everything after it.
    const uint64_t position = bytes.Little(8, "rotate position");
    m_position.File.assign(bytes.Rest());
    m_position.Offset = position;
    return TBinlogEventKind::Rotate;
}

TBinlogEventKind TMariadbBinlogDecoder::takeGtid(const TBinlogEvent &event)
{
    TBinlogBytes bytes(event.Body);
    // Sequence and domain come first in the body. The server id comes from the event header.
    m_gtid.Sequence = bytes.Little(8, "GTID sequence number");
    m_gtid.Domain = static_cast<uint32_t>(bytes.Little(4, "GTID domain"));
    m_gtid.ServerId = event.Header.ServerId;
    const uint8_t flags = bytes.Byte("GTID flags");
    if (flags & (GtidPreparedXa | GtidCompletedXa))
        throw EBinlogError("The binary log holds an XA transaction (GTID " + m_gtid.Text() +
                           " at " + m_position.Text() + "), which is not followed yet");
    if (flags & GtidGroupCommitId)
        bytes.Skip(8, "commit id");
    m_inTransaction = true;
    // A standalone GTID has no BEGIN after it, so takeQuery ends the transaction at its statement
    // and records the GTID there.
    m_standalone = (flags & GtidStandalone) != 0;
    return TBinlogEventKind::TransactionStart;
}

TBinlogEventKind TMariadbBinlogDecoder::takeGtidList(std::string_view body)
{
    TBinlogBytes bytes(body);
    // The top four bits are masked off, leaving 28 bits of entry count. Each entry then takes 16
    // bytes: domain 4, server 4 and sequence 8.
    const auto count = static_cast<uint32_t>(bytes.Little(4, "GTID count")) & 0x0fffffff;
    for (uint32_t index = 0; index < count; ++index) {
        TBinlogGtid gtid;
        gtid.Domain = static_cast<uint32_t>(bytes.Little(4, "GTID domain"));
        gtid.ServerId = static_cast<uint32_t>(bytes.Little(4, "GTID server"));
        gtid.Sequence = bytes.Little(8, "GTID sequence number");
        m_gtids.Record(gtid);
    }
    return TBinlogEventKind::GtidList;
}

// Classifies a statement by its first word, ignoring case. For example, "  commit" gives Commit
// and "rollback to sp1" gives Other, because rolling back to a savepoint does not end the
// transaction.
TBinlogStatementKind TMariadbBinlogDecoder::StatementKind(std::string_view text)
{
    const size_t start = SkipSqlBlanks(text, 0);
    const std::string word = UpperCase(wordAt(text, start));
    if (word == "BEGIN")
        return TBinlogStatementKind::Begin;
    if (word == "COMMIT")
        return TBinlogStatementKind::Commit;
    if (word == "ROLLBACK") {
        const size_t next = SkipSqlBlanks(text, start + word.size());
        return SameText(wordAt(text, next), "TO") ? TBinlogStatementKind::Other
                                                  : TBinlogStatementKind::Rollback;
    }
    if (word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE" ||
        word == "LOAD")
        return TBinlogStatementKind::RowChange;
    if (word == "CREATE" || word == "ALTER" || word == "DROP" || word == "RENAME" ||
        word == "TRUNCATE")
        return TBinlogStatementKind::Definition;
    return TBinlogStatementKind::Other;
}

// This is a loose test that ignores schema and case: any bare word or backquoted name equal to a
// wanted table's name counts. For example, "insert into db.`Orders` values (1)" matches a wanted
// "orders", and so does the word orders inside a string literal.
bool TMariadbBinlogDecoder::mentionsWantedTable(const TBinlogStatement &statement) const
{
    if (m_noTables)
        return false;
    if (m_tables.empty())
        return true;
    const std::string_view text = statement.Text;
    for (size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        std::string_view word;
        if (byte == '`') {
            const size_t end = text.find('`', position + 1);
            word = text.substr(position + 1,
                               (end == std::string_view::npos ? text.size() : end) - position - 1);
            // An unclosed backquote takes the rest of the text as one name and ends the scan.
            position = end == std::string_view::npos ? text.size() : end + 1;
        } else if (IsSqlWordByte(byte)) {
            word = wordAt(text, position);
            position += word.size();
        } else {
            ++position;
            continue;
        }
        for (const TBinlogTableName &name : m_tables) {
            if (SameText(word, name.Table))
                return true;
        }
    }
    return false;
}

TBinlogEventKind TMariadbBinlogDecoder::takeQuery(std::string_view body)
{
    TBinlogBytes bytes(body);
    // 13 is the fixed Query post-header when the format description gives none: thread id 4, time
    // 4, schema length 1, error code 2 and status length 2. Any longer post-header's extra bytes
    // are skipped after these.
    const size_t postHeader = postHeaderLength(TBinlogEventType::Query, 13);
    bytes.Skip(8, "thread id and time");
    const uint8_t schemaLength = bytes.Byte("schema length");
    bytes.Skip(2, "error code");
    const auto statusLength = static_cast<size_t>(bytes.Little(2, "status length"));
    bytes.Skip(postHeader > 13 ? postHeader - 13 : 0, "query post-header");
    bytes.Skip(statusLength, "status variables");
    // The schema name is followed by one NUL byte, and the statement text fills the rest.
    m_statement.Schema.assign(bytes.Bytes(schemaLength, "schema"));
    bytes.Skip(1, "schema end");
    m_statement.Text.assign(bytes.Rest());
    m_statement.Kind = StatementKind(m_statement.Text);
    switch (m_statement.Kind) {
    case TBinlogStatementKind::Begin:
        // BEGIN only opens the transaction, and the caller sees it as skipped.
        m_inTransaction = true;
        return TBinlogEventKind::Skipped;
    case TBinlogStatementKind::Commit:
    case TBinlogStatementKind::Rollback:
        return endTransaction();
    case TBinlogStatementKind::RowChange:
        // A row-changing statement on a wanted table means statement-based logging, and its rows
        // are then not in the log. Such statements on other tables pass.
        if (mentionsWantedTable(m_statement))
            throw EBinlogSetupError(
                "The server logged a change as its statement, not as the rows it changed "
                "(binlog_format must be ROW for every session that writes the tables; at " +
                    m_position.Text() + "): " + Utf8Left(m_statement.Text, 200),
                "binlog_format");
        break;
    default:
        break;
    }
    if (m_standalone) {
        // A statement that is a transaction of its own (DDL) ends it: the reader stands after it
        // once it has acted on it.
        m_inTransaction = false;
        m_standalone = false;
        m_gtids.Record(m_gtid);
    }
    return TBinlogEventKind::Statement;
}

// Records the current GTID only inside a transaction and only when its sequence is not 0. An Xid,
// COMMIT or ROLLBACK still ends the transaction either way and clears the standalone flag.
TBinlogEventKind TMariadbBinlogDecoder::endTransaction()
{
    if (m_inTransaction && m_gtid.Sequence != 0)
        m_gtids.Record(m_gtid);
    m_inTransaction = false;
    m_standalone = false;
    return TBinlogEventKind::TransactionEnd;
}

TBinlogEventKind TMariadbBinlogDecoder::takeTableMap(std::string_view body)
{
    TBinlogBytes idBytes(body);
    // The table id is the body's first 6 bytes, little-endian.
    const uint64_t id = idBytes.Little(6, "table id");
    // operator[] inserts an empty slot for a new id, which is filled below. A parse that throws
    // leaves the slot empty, and takeRows treats an empty slot as an unknown table.
    std::unique_ptr<TMappedTable> &mapped = m_tablesById[id];
    // A repeat map with an identical body reuses the parsed table without parsing again.
    if (mapped && mapped->Body == body) {
        m_table = mapped.get();
        return mapped->Wanted ? TBinlogEventKind::TableMap : TBinlogEventKind::Skipped;
    }
    // A server keeps its table ids while a table stays open; a map that differs is a table
    // changed or reopened, read anew. Maps of a long run's many tables are not kept for ever.
    if (m_tablesById.size() > 4096)
        m_tablesById.clear();
    auto table = std::make_unique<TMappedTable>();
    // The first parse supplies the schema and name for the wanted test. Only a wanted table is
    // parsed again with false, and that result replaces the first.
    const TBinlogTable names = ParseTableMap(body, true);
    table->Wanted = wanted(names.Schema, names.Name);
    if (!table->Wanted) {
        table->Table = names;
    } else {
        table->Table = ParseTableMap(body, false);
        TBinlogTable &parsed = table->Table;
        if (!parsed.HasColumnNames)
            throw EBinlogSetupError(
                "The server logged the table " + parsed.QualifiedName() +
                    " without naming its "
                    "columns (at " +
                    m_position.Text() +
                    "): binlog_row_metadata must be FULL for "
                    "every session that writes it, so that the log names each column and the key",
                "binlog_row_metadata");
        // The log does not tell INET6 and UUID from BINARY(16), INET4 from BINARY(4), nor a
        // FLOAT's declared digits, nor a character set the client library does not know: the
        // declaration does.
        const bool needsDeclaration = std::any_of(
            parsed.Columns.begin(), parsed.Columns.end(), [](const TBinlogColumn &column) {
                const bool binary16 =
                    column.Kind == TBinlogColumnKind::FixedBinary &&
                    (column.Length == 16 || column.Length == 4);
                const bool floating = column.Kind == TBinlogColumnKind::Float ||
                                      column.Kind == TBinlogColumnKind::Double;
                return binary16 || floating;
            });
        std::vector<TBinlogDeclaredColumn> declared;
        // Without a catalogue, or without such a column, the declaration is not read and
        // PrepareTextColumns gets an empty list.
        if (m_catalogue && needsDeclaration) {
            declared = m_catalogue->Columns(parsed.Schema, parsed.Name);
            ApplyDeclaration(parsed, declared);
        }
        PrepareTextColumns(parsed, declared);
    }
    // The body is kept so that an identical map can be recognised later.
    table->Body.assign(body);
    mapped = std::move(table);
    m_table = mapped.get();
    return mapped->Wanted ? TBinlogEventKind::TableMap : TBinlogEventKind::Skipped;
}

TBinlogEventKind TMariadbBinlogDecoder::takeRows(const TBinlogEvent &event)
{
    const TBinlogEventType type = event.Type();
    const bool version2 = type == TBinlogEventType::WriteRowsV2 ||
                          type == TBinlogEventType::UpdateRowsV2 ||
                          type == TBinlogEventType::DeleteRowsV2;
    m_change = type == TBinlogEventType::WriteRowsV1 || type == TBinlogEventType::WriteRowsV2
                   ? TBinlogRowChange::Insert
               : type == TBinlogEventType::UpdateRowsV1 || type == TBinlogEventType::UpdateRowsV2
                   ? TBinlogRowChange::Update
                   : TBinlogRowChange::Delete;
    TBinlogBytes bytes(event.Body);
    const uint64_t id = bytes.Little(6, "table id");
    bytes.Skip(2, "rows flags");
    // The extra data's length field counts its own 2 bytes, so a length of 2 means none. A length
    // of 10 skips 8 more bytes.
    if (version2) {
        const auto extra = static_cast<size_t>(bytes.Little(2, "extra data length"));
        bytes.Skip(extra >= 2 ? extra - 2 : 0, "extra data");
    }
    const auto found = m_tablesById.find(id);
    // A null slot, left by a map whose parse threw, also counts as undescribed.
    if (found == m_tablesById.end() || !found->second)
        throw EBinlogError("The binary log has rows of a table it did not describe (table id " +
                           std::to_string(id) + " at " + m_position.Text() + ")");
    m_table = found->second.get();
    // m_rows is emptied before the wanted test, so NextRow answers false for a skipped rows event.
    m_rows = TBinlogBytes();
    if (!m_table->Wanted)
        return TBinlogEventKind::Skipped;
    const TBinlogTable &table = m_table->Table;
    const uint64_t count = bytes.Packed("column count");
    if (count != table.Columns.size())
        throw EBinlogError("The binary log's rows of " + table.QualifiedName() + " have " +
                           std::to_string(count) + " columns where its table map has " +
                           std::to_string(table.Columns.size()) + " (at " + m_position.Text() +
                           ")");
    // The bitmap has one bit per column, least significant bit first. For example, 10 columns need
    // 2 bytes, and column 9 is bit 1 of byte 1.
    const size_t bitmapBytes = (count + 7) / 8;
    m_present = bytes.Bytes(bitmapBytes, "columns bitmap");
    // Only updates carry a second bitmap, for the after image. For inserts and deletes the loop
    // below checks the same bitmap twice.
    m_presentAfter = m_change == TBinlogRowChange::Update
                         ? bytes.Bytes(bitmapBytes, "columns bitmap after")
                         : m_present;
    for (const std::string_view bitmap : {m_present, m_presentAfter}) {
        for (size_t column = 0; column < count; ++column) {
            if ((static_cast<uint8_t>(bitmap[column / 8]) >> (column % 8)) & 1)
                continue;
            throw EBinlogSetupError(
                "The server logged a row " + std::string(rowsName(m_change)) + " of " +
                    table.QualifiedName() + " without all its columns (" +
                    table.Columns[column].Name + " is missing; at " + m_position.Text() +
                    "): binlog_row_image must be FULL for every session that writes it",
                "binlog_row_image");
        }
    }
    // The rest of the body holds the row images back to back.
    m_rows = TBinlogBytes(bytes.Rest());
    return TBinlogEventKind::Rows;
}

// Each call decodes the next row and advances m_rows past it, so rows are read in log order. An
// update holds its before image and then its after image, and both are decoded in one call.
bool TMariadbBinlogDecoder::NextRow()
{
    if (m_rows.AtEnd())
        return false;
    const TBinlogTable &table = m_table->Table;
    switch (m_change) {
    case TBinlogRowChange::Insert:
        m_after.Decode(table, m_present, m_rows, m_zone);
        break;
    case TBinlogRowChange::Delete:
        m_before.Decode(table, m_present, m_rows, m_zone);
        break;
    case TBinlogRowChange::Update:
        m_before.Decode(table, m_present, m_rows, m_zone);
        m_after.Decode(table, m_presentAfter, m_rows, m_zone);
        break;
    }
    return true;
}
