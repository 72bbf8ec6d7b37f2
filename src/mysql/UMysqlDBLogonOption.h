#pragma once

#include "UDBLogonOption.h"

// The MySQL logon: account, server, port and default database.
class TMysqlDBLogonOption : public TDBLogonOption
{
public:
    std::string Username;
    std::string Server;
    std::string Database;
    // Decimal text; 3306 stands in for an empty or non-numeric text when connecting.
    std::string Port;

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
    void ReadRegistryEntry(const std::string &key) override;
    void WriteRegistryEntry(const std::string &key) const override;
    void ReadIniSection(const TMyIniFile &ini, const std::string &section) override;
    void WriteIniSection(TMyIniFile &ini, const std::string &section) const override;
};

// Raises the server's max_allowed_packet to 500 MiB when it is lower, then reconnects so that
// the session sees the new value. Only a failing reconnect is raised.
void EnsureMaxAllowedPacket(TUniConnection &connection);
