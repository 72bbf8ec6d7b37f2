/*
 * Runs one statement on a connection and exposes its result row by row through the MySQL C client
 * API. runStatement closes any previous result and, when asked, has the server count the rows
 * first. It then sends the SQL and takes either a streamed result (mysql_use_result) or a stored
 * one (mysql_store_result). describeFields maps each column to a TFieldType, and fetchRow reads
 * rows into views that the value accessors read. A streamed query registers itself as the
 * connection's active query, and Close drains or interrupts it before the connection can carry
 * another statement.
 */
#include "UUniQuery.h"

#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"

#include <mysql.h>

namespace {

// Columns in this character set hold raw bytes. isBinary uses it to tell BLOB from TEXT and BINARY
// from CHAR.
constexpr unsigned BinaryCharset = 63;
// The widest DECIMAL a double holds to the last digit.
constexpr unsigned DoubleDecimalDigits = 15;

bool isBinary(const MYSQL_FIELD &field)
{
    return field.charsetnr == BinaryCharset;
}

// The declared digits of a DECIMAL: its display length less the sign and the point.
unsigned decimalPrecision(const MYSQL_FIELD &field)
{
    // The display length of a DECIMAL counts a sign and a point. For a signed column of length 12
    // with 2 decimals: 12 - 1 - 1 = 10 digits.
    unsigned long digits = field.length;
    if ((field.flags & UNSIGNED_FLAG) == 0 && digits > 0)
        --digits;
    if (field.decimals > 0 && digits > 0)
        --digits;
    return static_cast<unsigned>(digits);
}

// MariaDB sends its JSON columns as texts whose format, in the extended metadata, is "json".
bool isJson(const MYSQL_FIELD &field)
{
    if (field.type == MYSQL_TYPE_JSON)
        return true;
    MARIADB_CONST_STRING format{nullptr, 0};
    // mariadb_field_attr returns 0 when the attribute exists. A null str is compared as an empty
    // text, so it is never read through.
    return mariadb_field_attr(&format, &field, MARIADB_FIELD_ATTR_FORMAT_NAME) == 0 &&
           std::string_view(format.str ? format.str : "", format.length) == "json";
}

unsigned characterWidth(const MYSQL_FIELD &field)
{
    // Bytes per character of the column's character set. An unknown set, or a width of zero, gives
    // 1, so the division in describeFields never divides by zero.
    const MARIADB_CHARSET_INFO *charset = mariadb_get_charset_by_nr(field.charsetnr);
    return charset && charset->char_maxlen > 0 ? charset->char_maxlen : 1;
}

TFieldType fieldTypeOf(const MYSQL_FIELD &field, bool unicode)
{
    const bool isUnsigned = (field.flags & UNSIGNED_FLAG) != 0;
    // JSON is tested before the switch, because MariaDB sends it under a text type that the switch
    // would map to a string or memo.
    if (isJson(field))
        return TFieldType::ftJSON;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
        return isUnsigned ? TFieldType::ftByte : TFieldType::ftShortint;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? TFieldType::ftWord : TFieldType::ftSmallint;
    // YEAR maps to a signed 16-bit type whatever its sign flag says.
    case MYSQL_TYPE_YEAR:
        return TFieldType::ftSmallint;
    case MYSQL_TYPE_INT24:
        return TFieldType::ftInteger;
    case MYSQL_TYPE_LONG:
        return isUnsigned ? TFieldType::ftLongWord : TFieldType::ftInteger;
    // BIGINT becomes ftLargeint whether or not it is unsigned.
    case MYSQL_TYPE_LONGLONG:
        return TFieldType::ftLargeint;
    case MYSQL_TYPE_FLOAT:
        return TFieldType::ftSingle;
    case MYSQL_TYPE_DOUBLE:
        return TFieldType::ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // DECIMAL(15,2) gives 15 digits, which is ftBCD. DECIMAL(16,2) gives 16, which is
        // ftFMTBcd.
        return decimalPrecision(field) <= DoubleDecimalDigits ? TFieldType::ftBCD
                                                               : TFieldType::ftFMTBcd;
    case MYSQL_TYPE_BIT:
        // Only BIT(1) is a boolean. Wider bit columns stay bit strings.
        return field.length == 1 ? TFieldType::ftBoolean : TFieldType::ftBit;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return TFieldType::ftDate;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return TFieldType::ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return TFieldType::ftDateTime;
    case MYSQL_TYPE_STRING:
        if (isBinary(field))
            return TFieldType::ftBytes;
        // ENUM and SET columns can arrive as MYSQL_TYPE_STRING with these flags. They become
        // variable-length strings, not blank-padded fixed chars.
        if (field.flags & (ENUM_FLAG | SET_FLAG))
            return unicode ? TFieldType::ftWideString : TFieldType::ftString;
        return unicode ? TFieldType::ftFixedWideChar : TFieldType::ftFixedChar;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        if (isBinary(field))
            return TFieldType::ftVarBytes;
        return unicode ? TFieldType::ftWideString : TFieldType::ftString;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        if (isBinary(field))
            return TFieldType::ftBlob;
        return unicode ? TFieldType::ftWideMemo : TFieldType::ftMemo;
    case MYSQL_TYPE_GEOMETRY:
        return TFieldType::ftBlob;
    case MYSQL_TYPE_NULL:
        // A column that is only NULL, such as "select null", gets a string type so it can still be
        // shown.
        return TFieldType::ftString;
    default:
        return TFieldType::ftUnknown;
    }
}

// Whether the statement is one whose rows a derived table can count.
bool isCountable(std::string_view sql)
{
    // Only the first seven characters after the leading blanks are lower-cased. That is enough to
    // recognise select, with or an opening parenthesis, which are the statements that can be
    // wrapped as a derived table.
    const std::string start = LowerCase(TrimLeft(sql).substr(0, 7));
    return StartsText("select", start) || StartsText("with", start) || StartsText("(", start);
}

} // namespace

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftLongWord:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

std::string FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
        return "ftString";
    case TFieldType::ftWideString:
        return "ftWideString";
    case TFieldType::ftFixedChar:
        return "ftFixedChar";
    case TFieldType::ftFixedWideChar:
        return "ftFixedWideChar";
    case TFieldType::ftMemo:
        return "ftMemo";
    case TFieldType::ftWideMemo:
        return "ftWideMemo";
    case TFieldType::ftShortint:
        return "ftShortint";
    case TFieldType::ftByte:
        return "ftByte";
    case TFieldType::ftSmallint:
        return "ftSmallint";
    case TFieldType::ftWord:
        return "ftWord";
    case TFieldType::ftInteger:
        return "ftInteger";
    case TFieldType::ftLongWord:
        return "ftLongWord";
    case TFieldType::ftLargeint:
        return "ftLargeint";
    case TFieldType::ftSingle:
        return "ftSingle";
    case TFieldType::ftFloat:
        return "ftFloat";
    case TFieldType::ftBCD:
        return "ftBCD";
    case TFieldType::ftFMTBcd:
        return "ftFMTBcd";
    case TFieldType::ftBoolean:
        return "ftBoolean";
    case TFieldType::ftDate:
        return "ftDate";
    case TFieldType::ftTime:
        return "ftTime";
    case TFieldType::ftDateTime:
        return "ftDateTime";
    case TFieldType::ftBytes:
        return "ftBytes";
    case TFieldType::ftVarBytes:
        return "ftVarBytes";
    case TFieldType::ftBlob:
        return "ftBlob";
    case TFieldType::ftBit:
        return "ftBit";
    case TFieldType::ftJSON:
        return "ftJSON";
    case TFieldType::ftUnknown:
        break;
    }
    return "ftUnknown";
}

TUniQuery::TUniQuery(TUniConnection *connection) : m_connection(connection) {}

TUniQuery::~TUniQuery()
{
    Close();
}

void TUniQuery::SetConnection(TUniConnection *connection)
{
    Close();
    m_connection = connection;
}

bool TUniQuery::streams() const
{
    // The query streams when it is forward-only, or when its "FetchAll" option is set to False,
    // even if it is scrollable.
    return Unidirectional || SameText(Trim(SpecificOptions.Values("FetchAll")), "False");
}

void TUniQuery::Execute()
{
    runStatement(false);
}

void TUniQuery::Open()
{
    runStatement(true);
}

void TUniQuery::runStatement(bool requireResult)
{
    // Closing first drains or interrupts any previous streamed result, so the new statement can go
    // out on the connection.
    Close();
    if (!m_connection)
        throw EInvalidOperation("TUniQuery: no connection");
    m_connection->RequireHandle();
    TLog::GetLogger("Global").Debug("TUniQuery.Open: " + SQL);
    const bool stream = streams();
    // The count runs as its own statement before SQL is sent. While a streamed result is pending,
    // the connection cannot run another query.
    if (stream && QueryRecCount)
        countRows();
    m_connection->SendStatement(SQL);
    MYSQL *handle = m_connection->Handle();
    m_result = stream ? mysql_use_result(handle) : mysql_store_result(handle);
    // A null result with a nonzero field count means a result existed but could not be taken, so
    // the connection's error is raised. A zero count means the statement has no result.
    if (!m_result) {
        if (mysql_field_count(handle) != 0)
            m_connection->RaiseError();
        m_rowsAffected = static_cast<int64_t>(mysql_affected_rows(handle));
        m_connection->DiscardMoreResults();
        // By the time Open throws here, the statement has already run, so the effects of an UPDATE
        // or INSERT remain.
        if (requireResult)
            throw EUniError("Query does not return a result: " + SQL, 0);
        return;
    }
    m_streaming = stream;
    // A stored result has all its rows in memory, so further results are discarded at once. A
    // streamed one must wait until Close, because its rows come first.
    if (stream)
        m_connection->SetActiveQuery(this);
    else
        m_connection->DiscardMoreResults();
    describeFields(m_result);
    m_eof = false;
    m_recNo = 0;
    m_received = 0;
    // Open leaves the query on its first row. For an empty result, Eof is true at once and RecNo
    // stays 0.
    fetchRow();
}

void TUniQuery::countRows()
{
    // The old count and error are cleared, so RecordCount never reports the figures of an earlier
    // statement.
    m_serverCount.reset();
    m_countError.clear();
    if (!isCountable(SQL)) {
        m_countError = "The statement cannot be counted";
        return;
    }
    try {
        // For example, "select * from t" becomes "select count(*) from (select * from t) a".
        const std::string count = m_connection->QueryValue("select count(*) from (" + SQL + ") a");
        m_serverCount = TryStrToInt64(count);
        if (!m_serverCount)
            m_countError = "The row count is no number: " + count;
    } catch (const EUniError &error) {
        // A failed count is kept, not thrown, so the query still opens. RecordCount raises the
        // stored message later, and only if it is asked.
        m_countError = error.Message();
    }
}

bool TUniQuery::DescribeOnly()
{
    Close();
    if (!m_connection)
        throw EInvalidOperation("TUniQuery: no connection");
    m_connection->RequireHandle();
    m_connection->ReleaseActiveQuery();
    MYSQL_STMT *statement = mysql_stmt_init(m_connection->Handle());
    if (!statement)
        return false;
    bool described = false;
    // Only preparing is done, never executing. A statement without a result set has no metadata,
    // so it returns false.
    if (mysql_stmt_prepare(statement, SQL.data(), static_cast<unsigned long>(SQL.size())) == 0) {
        if (MYSQL_RES *metadata = mysql_stmt_result_metadata(statement)) {
            describeFields(metadata);
            mysql_free_result(metadata);
            described = true;
        }
    }
    // The prepared statement is closed on every path that allocated one.
    mysql_stmt_close(statement);
    return described;
}

void TUniQuery::describeFields(MYSQL_RES *result)
{
    m_fields.clear();
    const bool unicode = m_connection->UseUnicode();
    const unsigned count = mysql_num_fields(result);
    MYSQL_FIELD *fields = mysql_fetch_fields(result);
    m_fields.reserve(count);
    for (unsigned index = 0; index < count; ++index) {
        const MYSQL_FIELD &source = fields[index];
        TUniField field;
        field.Name.assign(source.name, source.name_length);
        field.DataType = fieldTypeOf(source, unicode);
        field.MysqlType = static_cast<int>(source.type);
        field.Flags = source.flags;
        field.CharsetNumber = source.charsetnr;
        field.Decimals = source.decimals;
        field.Size = source.length;
        // A null schema, table or name pointer becomes an empty string. This is the case for
        // expressions.
        field.Schema.assign(source.db ? source.db : "", source.db ? source.db_length : 0);
        field.Table.assign(source.org_table ? source.org_table : "",
                           source.org_table ? source.org_table_length : 0);
        field.OriginalName.assign(source.org_name ? source.org_name : "",
                                  source.org_name ? source.org_name_length : 0);
        // The server reports character widths in bytes. VARCHAR(20) in utf8mb4 arrives with length
        // 80 and a width of 4, so Size becomes 20. Binary columns and memos keep their byte
        // length.
        if (!isBinary(source) &&
            (field.DataType == TFieldType::ftFixedChar ||
             field.DataType == TFieldType::ftFixedWideChar ||
             field.DataType == TFieldType::ftString || field.DataType == TFieldType::ftWideString))
            field.Size = source.length / characterWidth(source);
        m_fields.push_back(std::move(field));
    }
}

void TUniQuery::fetchRow()
{
    // Once the result is closed or at its end, nothing more is read, so repeated Next calls are
    // harmless.
    if (!m_result || m_eof)
        return;
    MYSQL_ROW row = mysql_fetch_row(m_result);
    if (!row) {
        m_row = nullptr;
        m_lengths = nullptr;
        m_eof = true;
        // A stored result already holds every row, so a null row only means the end. A streamed
        // one can also end because the connection failed, which the error number shows.
        if (m_streaming) {
            MYSQL *handle = m_connection->Handle();
            if (handle && mysql_errno(handle) != 0)
                m_connection->RaiseError();
        }
        return;
    }
    m_row = row;
    m_lengths = mysql_fetch_lengths(m_result);
    // m_received counts the rows actually read. A streamed query without a server count reports it
    // as its RecordCount.
    ++m_received;
    ++m_recNo;
}

void TUniQuery::Next()
{
    fetchRow();
}

void TUniQuery::Close()
{
    if (m_result) {
        // Freeing a streamed result reads its remaining rows, which keeps the connection usable.
        // A short rest is read; a long one (a part of a large table, a stopped run) is ended on
        // the server first, or the close would take as long as reading the whole table.
        if (m_streaming && !m_eof && m_connection) {
            // The loop stops at EarlyCloseRowsRead rows or at the end of the result, whichever
            // comes first.
            for (int row = 0; row < EarlyCloseRowsRead && mysql_fetch_row(m_result); ++row) {
            }
            MYSQL *handle = m_connection->Handle();
            // mysql_eof is false while rows remain unread. An error is excluded, because the
            // stream has then already stopped.
            if (handle && !mysql_eof(m_result) && mysql_errno(handle) == 0)
                m_connection->InterruptStreaming();
        }
        mysql_free_result(m_result);
        m_result = nullptr;
        // Errors from discarding further results are only logged, not thrown, because Close also
        // runs from the destructor.
        if (m_streaming && m_connection) {
            m_connection->ClearActiveQuery(this);
            try {
                m_connection->DiscardMoreResults();
            } catch (const EUniError &error) {
                TLog::GetLogger("Global").Debug("TUniQuery.Close: " + error.Message());
            }
        }
    }
    // The state is reset even when no result was open, so Close can be called any number of times.
    m_streaming = false;
    m_row = nullptr;
    m_lengths = nullptr;
    m_eof = true;
    m_recNo = 0;
    m_fields.clear();
}

int64_t TUniQuery::RecordCount() const
{
    if (!m_streaming && m_result)
        return static_cast<int64_t>(mysql_num_rows(m_result));
    if (QueryRecCount) {
        if (!m_serverCount)
            throw EUniError(m_countError, 0);
        return *m_serverCount;
    }
    // Streaming without a count: after Open and two Next calls on a long result, this gives 3.
    return m_received;
}

int TUniQuery::FindField(std::string_view name) const
{
    // Names are compared through SameText, and the first matching column wins when names repeat.
    for (size_t index = 0; index < m_fields.size(); ++index)
        if (SameText(m_fields[index].Name, name))
            return static_cast<int>(index);
    return -1;
}

std::string_view TUniQuery::ValueByName(std::string_view name) const
{
    const int index = FindField(name);
    if (index < 0)
        throw EInvalidOperation("Field '" + std::string(name) + "' not found");
    return Value(index);
}
