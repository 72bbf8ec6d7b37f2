#pragma once

#include "ULogonOption.h"
#include "UMongoConnection.h"

#include <string>

// The logon values of the MongoDB side, stored in the recent-connection list, in a section of a
// session file ("TargetDB") and on the command line.
class TMongoLogonOption : public TLogonOption
{
public:
    std::string Host;
    int Port = 27017;
    std::string Database;
    std::string Username;
    // The wire client's extra settings; a file or command line without them keeps the defaults:
    // authentication against Database, no TLS.
    std::string AuthDatabase;
    bool UseTLS = false;
    std::string CAFile;
    bool AllowInvalidCertificates = false;
    // Seconds (TMongoConnection tells what each bounds); 0 waits as long as the system lets.
    int ConnectTimeout = TMongoConnection::DefaultConnectTimeout;
    int ReplyTimeout = TMongoConnection::DefaultReplyTimeout;

    std::string GetListKey() const override;
    bool Validate() override;
    std::string GetTypeName() const override;
    // Reads mongo_host, mongo_port, mongo_database, mongo_username, mongo_password (which
    // GetParamsText writes) and the plain Host, Port, Database, Username, Password; a prefixed
    // name wins. A missing port means 27017; a port that is no integer fails with the integer
    // conversion error, and so does a time-out (mongo_connect_timeout, mongo_reply_timeout)
    // that is no whole number of seconds from 0 up.
    void LoadFromParams(const TStringList &params) override;
    std::string GetParamsText() const override;

    void AssignTo(TMongoConnection &connection) const;
    // user@host:port:database, always all parts.
    std::string GetConnectionName(const TMongoConnection &connection) const;

protected:
    void ReadRegistryEntry(const std::string &key) override;
    void WriteRegistryEntry(const std::string &key) const override;
    void ReadIniSection(const TMyIniFile &ini, const std::string &section) override;
    void WriteIniSection(TMyIniFile &ini, const std::string &section) const override;
};
