#pragma once

#include "UDBLogonOption.h"
#include "UUniConnection.h"

// The MySQL logon: account, server, port and default database.
class TMysqlDBLogonOption : public TDBLogonOption
{
public:
    std::string Username;
    std::string Server;
    std::string Database;
    // Decimal text; 3306 stands in for an empty or non-numeric text when connecting.
    std::string Port;
    // Seconds (0: the client library's own): connecting, and each read and write on the
    // connection ("mysql_connect_timeout", "mysql_read_timeout", "mysql_write_timeout";
    // "ConnectTimeout", "ReadTimeout", "WriteTimeout" in a session's section). A text that is
    // no whole number from 0 up fails the logon, naming it.
    int ConnectTimeout = TUniConnection::DefaultConnectTimeout;
    int ReadTimeout = TUniConnection::DefaultReadTimeout;
    int WriteTimeout = TUniConnection::DefaultWriteTimeout;
    // Raise the server's max_allowed_packet (a server-wide setting) after logon: only when asked
    // ("mysql_raise_max_allowed_packet=1", "RaiseMaxAllowedPacket=1"). Large rows read without
    // it: the client's own limit is at its maximum.
    bool RaiseMaxAllowedPacket = false;
    // The zone the source's DATETIME and DATE values were written in, an IANA name or
    // "+hh:mm" ("mysql_source_time_zone", "SourceTimeZone"); empty: they are taken as UTC. A
    // name the system does not know fails the logon, naming it.
    std::string SourceTimeZone;

    std::string GetDBType() const override;
    // Checks Username, Password, Server and Port in this order.
    bool Validate() override;
    void LoadFromParams(const TStringList &params) override;
    // " mysql_username="U" mysql_password="P" ... mysql_unicode="X"".
    std::string GetParamsText() const override;
    void ReadFromConnection(const TUniConnection &connection) override;
    void WriteToConnection(TUniConnection &connection) const override;
    void ReadFrom(const TUniConnection &connection, const TSSHConnection &tunnel) override;
    void AfterConnect(TUniConnection &connection) override;
    std::string GetConnectionName(const TUniConnection &connection) const override;

protected:
    // The parameters beyond the logon's own, only where they differ from the defaults.
    std::string optionalParameters() const;
    void ReadRegistryEntry(const std::string &key) override;
    void WriteRegistryEntry(const std::string &key) const override;
    void ReadIniSection(const TMyIniFile &ini, const std::string &section) override;
    void WriteIniSection(TMyIniFile &ini, const std::string &section) const override;
};

// Raises the server's max_allowed_packet to 500 MiB when it is lower, then reconnects so that
// the session sees the new value. Only a failing reconnect is raised. A server-wide change:
// made only for a logon that asks for it.
void EnsureMaxAllowedPacket(TUniConnection &connection);

// The zone's name as the system knows it (text trimmed; empty stays empty); fails with an
// EConvertError naming where the text came from ("mysql_source_time_zone", "[SourceDB]
// SourceTimeZone") for a zone it does not know.
std::string CheckedSourceTimeZone(const std::string &where, const std::string &text);

// The zone a run of a session reads the source's DATETIME and DATE values in, whichever way
// the logon came: the logon's own zone when it names one (the logon dialog's Source Time Zone,
// mysql_source_time_zone), else the session file's [SourceDB] SourceTimeZone. The zone belongs
// to the data, so a logon from parameters or from the window keeps the session's. Empty: the
// values are taken as UTC. Fails, naming the key, for a zone the system does not know.
std::string RunSourceTimeZone(const std::string &logonZone, const std::string &sessionFile);

// For the length of one run on the thread that owns the connection: the connection reads in
// the zone RunSourceTimeZone answers for its own zone and the session file, and has its own
// zone back afterwards (the window's connection serves other sessions too).
class TRunSourceTimeZone
{
public:
    TRunSourceTimeZone(TUniConnection &connection, const std::string &sessionFile);
    ~TRunSourceTimeZone();
    TRunSourceTimeZone(const TRunSourceTimeZone &) = delete;
    TRunSourceTimeZone &operator=(const TRunSourceTimeZone &) = delete;

    // The run reads in the session's zone, the logon naming none.
    bool FromSession() const { return m_fromSession; }
    const std::string &Zone() const { return m_connection.SourceTimeZone; }

private:
    TUniConnection &m_connection;
    std::string m_logonZone;
    bool m_fromSession = false;
};
