#pragma once

#include "UDBConvertObjectFactory.h"
#include "UExceptions.h"
#include "UObject.h"
#include "UStringList.h"

#include <cstdint>
#include <string>
#include <string_view>

struct st_mysql;
class TUniQuery;

// A failure reported by the MySQL server or by the client library; the message is theirs.
class EUniError : public Exception
{
public:
    EUniError(std::string message, unsigned errorCode)
        : Exception(std::move(message)), m_errorCode(errorCode)
    {}
    unsigned ErrorCode() const { return m_errorCode; }
    // The client lost its connection (the server went away or dropped it): the next statement
    // needs a new one.
    bool IsConnectionLost() const;

private:
    unsigned m_errorCode;
};

// One connection to a MySQL or MariaDB server through MariaDB Connector/C. The settings are
// plain fields and take effect at the next Connect. The connection talks utf8mb4 whatever the
// specific option "UseUnicode" says, so that every text reaching the program is whole UTF-8;
// the switch only chooses the type names of the character columns.
//
// The connection runs one statement at a time. A query whose result is still streaming is
// finished (its remaining rows are read and dropped; a long rest is first stopped on the server,
// see InterruptStreaming) before the next statement is sent.
class TUniConnection : public TObject, public IProviderConnection
{
public:
    TUniConnection();
    ~TUniConnection() override;
    TUniConnection(const TUniConnection &) = delete;
    TUniConnection &operator=(const TUniConnection &) = delete;

    // "MySQL": the provider the connection was made for.
    std::string ProviderName() const override { return m_providerName; }
    void SetProviderName(std::string name) { m_providerName = std::move(name); }
    bool LoginPrompt = false;
    std::string Server;
    int Port = 3306;
    std::string Username;
    std::string Password;
    std::string Database;
    // "UseUnicode" = a boolean text.
    TStringList SpecificOptions;
    // Seconds; a server that does not answer in time fails the call instead of hanging it.
    static constexpr unsigned DefaultConnectTimeout = 15;
    static constexpr unsigned DefaultReadTimeout = 600;
    static constexpr unsigned DefaultWriteTimeout = 600;
    unsigned ConnectTimeout = DefaultConnectTimeout;
    unsigned ReadTimeout = DefaultReadTimeout;
    unsigned WriteTimeout = DefaultWriteTimeout;

    // The zone the source's DATETIME and DATE values were written in (an IANA name or
    // "+hh:mm"), which makes them instants when read; empty: they are taken as UTC.
    std::string SourceTimeZone;

    // Fails with EUniError carrying the client's or server's message.
    void Connect();
    // Sets the session's time zone to UTC, once per connection: the server then sends
    // TIMESTAMP values as the UTC instants they hold, whatever its own or the user's zone.
    void UseUtcSession();
    // Asks the server, over a second connection of the same logon, to end the statement whose
    // rows this connection is streaming, so that a result closed early need not be read to its
    // end. Only by the statement's own query id (MariaDB): a statement that ended meanwhile is
    // never mistaken for a later one. False when the server could not be asked.
    bool InterruptStreaming() const;
    void Disconnect();
    // Takes the logon settings of source (server, account, database, options, timeouts, zone),
    // for a connection of its own beside source's: the count beside a read, embedded rows'
    // reads, replication's catalogue.
    void TakeLogonOf(const TUniConnection &source);
    bool Connected() const { return m_handle != nullptr; }
    bool UseUnicode() const;

    // Changes the default database, at once when connected.
    void SetDatabase(const std::string &database);
    // The database currently in use (the server's answer when connected).
    std::string CurrentDatabase();
    std::string ServerVersion() const;

    // Runs one statement and drops any result; answers the affected row count.
    int64_t ExecSQL(std::string_view sql);
    // The first column of the first row of a statement's result, or empty text.
    std::string QueryValue(std::string_view sql);

    // For the query and script classes of this layer.
    st_mysql *Handle() const { return m_handle; }
    // Fails with "Not connected" unless open.
    st_mysql *RequireHandle() const;
    // Finishes the streaming result of another query before a new statement is sent.
    void ReleaseActiveQuery();
    void SetActiveQuery(TUniQuery *query) { m_activeQuery = query; }
    void ClearActiveQuery(const TUniQuery *query);
    // Sends a statement; fails with EUniError. Results must be fetched by the caller.
    void SendStatement(std::string_view sql);
    // Reads and drops every further result of the last statement (stored procedures).
    void DiscardMoreResults();
    [[noreturn]] void RaiseError() const;

private:
    std::string m_providerName = "MySQL";
    st_mysql *m_handle = nullptr;
    bool m_utcSession = false;
    TUniQuery *m_activeQuery = nullptr;
};
