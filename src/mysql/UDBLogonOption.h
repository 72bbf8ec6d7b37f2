#pragma once

#include "ULogonOption.h"
#include "USSHConnectionOption.h"

#include <memory>
#include <string>

class TUniConnection;
class TSSHConnection;

// user@server:port:database, leaving out what is not set and a trailing ":".
std::string BuildConnectionName(const TUniConnection &connection);

// Logon options of a relational source: the Unicode switch, the optional SSH tunnel and the
// hooks that move the settings into and out of a connection.
class TDBLogonOption : public TLogonOption
{
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    // A boolean text, handed to the connection unchanged.
    std::string UseUnicode;
    bool UseSSH = false;
    std::unique_ptr<TSSHConnectionOption> SSHOption;

    std::string GetListKey() const override;
    std::string GetTypeName() const override;
    // "DBType: %s, UseSSH: %s, UseUnicode: %s".
    std::string GetDescription() const override;

    virtual void ReadFromConnection(const TUniConnection &connection) = 0;
    virtual void WriteToConnection(TUniConnection &connection) const = 0;
    virtual std::string GetDBType() const = 0;
    virtual void ReadFrom(const TUniConnection &connection, const TSSHConnection &tunnel);
    virtual void AssignTo(TUniConnection &connection, TSSHConnection &tunnel) const;
    virtual void InitConnection(TUniConnection &connection);
    virtual void AfterConnect(TUniConnection &connection);
    virtual std::string GetConnectionName(const TUniConnection &connection) const;

protected:
    void ReadRegistryEntry(const std::string &key) override;
    void WriteRegistryEntry(const std::string &key) const override;
    void ReadIniSection(const TMyIniFile &ini, const std::string &section) override;
    void WriteIniSection(TMyIniFile &ini, const std::string &section) const override;
};
