/*
 * Wraps one MySQL client handle. Connect makes a fresh handle with the configured timeouts and
 * utf8mb4 and opens it, and Disconnect closes it. Every statement goes through SendStatement,
 * which first closes any streaming query still open, because the connection carries one result at
 * a time. ExecSQL and QueryValue store the whole result and then drain any further result sets.
 * InterruptStreaming uses a second, short-lived connection to stop this connection's running
 * query. Client errors become EUniError with the library's error code.
 */
#include "UUniConnection.h"

#include "ULog.h"
#include "UStringUtils.h"
#include "UUniQuery.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>

namespace {

void setTimeout(MYSQL *handle, mysql_option option, unsigned seconds)
{
    if (seconds > 0)
        mysql_optionsv(handle, option, &seconds);
}

// A client handle with its timeouts (seconds; 0 keeps the library's) and the character set,
// not yet connected; nothing when out of memory.
MYSQL *newHandle(unsigned connectTimeout, unsigned readTimeout, unsigned writeTimeout)
{
    // mysql_init with a null argument allocates a new handle and returns null only when allocation
    // fails.
    MYSQL *handle = mysql_init(nullptr);
    if (!handle)
        return nullptr;
    setTimeout(handle, MYSQL_OPT_CONNECT_TIMEOUT, connectTimeout);
    setTimeout(handle, MYSQL_OPT_READ_TIMEOUT, readTimeout);
    setTimeout(handle, MYSQL_OPT_WRITE_TIMEOUT, writeTimeout);
    // The client's own packet limit at its maximum, so that large rows read whatever the
    // server's max_allowed_packet says; the server's setting is left alone.
    const unsigned long maxPacket = 1024UL * 1024UL * 1024UL;
    mysql_optionsv(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    // Text inside the program is UTF-8 whatever the switch says (it was the code page's text on
    // the original platform, which is UTF-8 here); utf8mb4 is the UTF-8 that loses nothing.
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    return handle;
}

} // namespace

TUniConnection::TUniConnection() = default;

TUniConnection::~TUniConnection()
{
    Disconnect();
}

bool TUniConnection::UseUnicode() const
{
    return TryStrToBool(SpecificOptions.Values("UseUnicode")).value_or(false);
}

void TUniConnection::Connect()
{
    // Any current handle and its query are closed first, so a failed reconnect leaves the object
    // disconnected.
    Disconnect();
    MYSQL *handle = newHandle(ConnectTimeout, ReadTimeout, WriteTimeout);
    if (!handle)
        throw EUniError("Out of memory while creating a MySQL connection", CR_OUT_OF_MEMORY);
    TLog::GetLogger("Global").Debug("TUniConnection.Connect: " + Username + "@" + Server + ":" +
                                    std::to_string(Port) + "/" + Database);
    // CLIENT_MULTI_RESULTS allows several result sets per statement, which DiscardMoreResults
    // later drains. An empty database is passed as null, so no default database is selected.
    if (!mysql_real_connect(handle, Server.c_str(), Username.c_str(), Password.c_str(),
                            Database.empty() ? nullptr : Database.c_str(),
                            static_cast<unsigned>(Port), nullptr, CLIENT_MULTI_RESULTS)) {
        // The message and code are copied out before mysql_close frees the handle that holds them.
        EUniError error(mysql_error(handle), mysql_errno(handle));
        mysql_close(handle);
        throw error;
    }
    m_handle = handle;
    // A new session starts in the server's time zone, so the flag is reset and UseUtcSession sets
    // UTC again.
    m_utcSession = false;
}

void TUniConnection::UseUtcSession()
{
    // The flag makes the SET run once per connection.
    if (m_utcSession)
        return;
    ExecSQL("SET time_zone = '+00:00'");
    m_utcSession = true;
}

bool TUniConnection::InterruptStreaming() const
{
    // When not connected, this returns false and does nothing. Otherwise it finds this
    // connection's current query id in the process list through a helper connection with no
    // default database and kills that query only; any failure is logged with the helper's error.
    if (!m_handle)
        return false;
    const unsigned long threadId = mysql_thread_id(m_handle);
    // A helper that cannot get through soon is not worth waiting for: reading the rest is the
    // way that always works.
    constexpr unsigned helperTimeout = 5;
    // Example: a ConnectTimeout of 0 gives min(0, 5) = 0, so the library's default connect timeout
    // is used, while read and write wait 5 seconds.
    MYSQL *helper =
        newHandle(std::min(ConnectTimeout, helperTimeout), helperTimeout, helperTimeout);
    if (!helper)
        return false;
    bool interrupted = false;
    std::string queryId;
    const auto run = [helper](const std::string &sql) {
        return mysql_real_query(helper, sql.data(), static_cast<unsigned long>(sql.size())) == 0;
    };
    if (mysql_real_connect(helper, Server.c_str(), Username.c_str(), Password.c_str(), nullptr,
                           static_cast<unsigned>(Port), nullptr, 0) &&
        run("select query_id from information_schema.processlist where id = " +
            std::to_string(threadId))) {
        if (MYSQL_RES *result = mysql_store_result(helper)) {
            MYSQL_ROW row = mysql_fetch_row(result);
            if (row && row[0])
                queryId = row[0];
            mysql_free_result(result);
        }
        // An empty id, from a missing row or a null value, means nothing is killed and false is
        // returned.
        interrupted = !queryId.empty() && run("kill query id " + queryId);
    }
    if (!interrupted)
        TLog::GetLogger("Global").Debug(std::string("TUniConnection.InterruptStreaming: ") +
                                        mysql_error(helper));
    mysql_close(helper);
    return interrupted;
}

void TUniConnection::Disconnect()
{
    if (!m_handle)
        return;
    // An open streaming query reads from this handle, so it is closed before the handle is.
    if (m_activeQuery)
        m_activeQuery->Close();
    m_activeQuery = nullptr;
    mysql_close(m_handle);
    m_handle = nullptr;
}

void TUniConnection::SetDatabase(const std::string &database)
{
    // The name is stored even when not connected, so the next Connect uses it; an empty name
    // changes only the stored value.
    Database = database;
    if (!m_handle || database.empty())
        return;
    // Any streaming result must be released before the server accepts another command.
    ReleaseActiveQuery();
    if (mysql_select_db(m_handle, database.c_str()) != 0)
        RaiseError();
}

std::string TUniConnection::CurrentDatabase()
{
    // When not connected, the configured name is returned; when connected, the server's answer is
    // returned, which is empty when no database is selected.
    if (!m_handle)
        return Database;
    return QueryValue("select database()");
}

std::string TUniConnection::ServerVersion() const
{
    return m_handle ? std::string(mysql_get_server_info(m_handle)) : std::string();
}

MYSQL *TUniConnection::RequireHandle() const
{
    if (!m_handle)
        throw EUniError("Not connected", CR_SERVER_GONE_ERROR);
    return m_handle;
}

void TUniConnection::ReleaseActiveQuery()
{
    // The pointer is cleared before Close, so a call back into this connection during Close does
    // not close the same query twice.
    if (m_activeQuery) {
        TUniQuery *query = m_activeQuery;
        m_activeQuery = nullptr;
        query->Close();
    }
}

void TUniConnection::ClearActiveQuery(const TUniQuery *query)
{
    // Only the active query is cleared, so a query that closes later cannot drop another query's
    // registration.
    if (m_activeQuery == query)
        m_activeQuery = nullptr;
}

void TUniConnection::SendStatement(std::string_view sql)
{
    MYSQL *handle = RequireHandle();
    ReleaseActiveQuery();
    TLog::GetLogger("Global").Debug("TUniConnection.SendStatement: " + std::string(sql));
    if (mysql_real_query(handle, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
        RaiseError();
}

void TUniConnection::DiscardMoreResults()
{
    // Each further result set is fetched and freed; leaving them unread would block the next
    // statement. An error while advancing is raised.
    if (!m_handle)
        return;
    while (mysql_more_results(m_handle)) {
        if (mysql_next_result(m_handle) != 0)
            RaiseError();
        if (MYSQL_RES *result = mysql_store_result(m_handle))
            mysql_free_result(result);
    }
}

void TUniConnection::RaiseError() const
{
    // Reads the main handle's last error, so it must be called before any other call on the handle
    // replaces that error.
    if (!m_handle)
        throw EUniError("Not connected", CR_SERVER_GONE_ERROR);
    throw EUniError(mysql_error(m_handle), mysql_errno(m_handle));
}

int64_t TUniConnection::ExecSQL(std::string_view sql)
{
    SendStatement(sql);
    int64_t affected = 0;
    // A statement that returns rows has them read and freed and reports 0. A null result with a
    // nonzero field count means reading the rows failed. Otherwise the affected-row count is
    // returned.
    if (MYSQL_RES *result = mysql_store_result(m_handle)) {
        mysql_free_result(result);
    } else if (mysql_field_count(m_handle) != 0) {
        RaiseError();
    } else {
        affected = static_cast<int64_t>(mysql_affected_rows(m_handle));
    }
    DiscardMoreResults();
    return affected;
}

std::string TUniConnection::QueryValue(std::string_view sql)
{
    SendStatement(sql);
    std::string value;
    MYSQL_RES *result = mysql_store_result(m_handle);
    if (!result) {
        if (mysql_field_count(m_handle) != 0)
            RaiseError();
        DiscardMoreResults();
        return value;
    }
    // The first column of the first row is copied using its reported length, so zero bytes inside
    // it are kept. No row, SQL NULL or a statement without a result set gives an empty string.
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        if (mysql_num_fields(result) > 0 && row[0])
            value.assign(row[0], lengths[0]);
    }
    mysql_free_result(result);
    DiscardMoreResults();
    return value;
}

bool EUniError::IsConnectionLost() const
{
    // Both codes mean the server can no longer be reached on this connection, as opposed to an
    // error in the statement.
    return m_errorCode == CR_SERVER_GONE_ERROR || m_errorCode == CR_SERVER_LOST;
}

void TUniConnection::TakeLogonOf(const TUniConnection &source)
{
    // Only logon and session settings are copied: the handle, the active query and the UTC flag
    // are not, so the copy must call Connect itself.
    SetProviderName(source.ProviderName());
    Server = source.Server;
    Port = source.Port;
    Username = source.Username;
    Password = source.Password;
    Database = source.Database;
    SpecificOptions.Assign(source.SpecificOptions);
    ConnectTimeout = source.ConnectTimeout;
    ReadTimeout = source.ReadTimeout;
    WriteTimeout = source.WriteTimeout;
    SourceTimeZone = source.SourceTimeZone;
}
