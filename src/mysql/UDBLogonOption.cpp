/*
 * Holds the logon options shared by every kind: UseUnicode, kept as text, and UseSSH with its SSH
 * options. These are stored in registry keys and ini sections after the base TLogonOption's own
 * entries. They are copied into a connection and tunnel, or read back from them. The SSH settings
 * are loaded or saved only while UseSSH is set.
 */
#include "UDBLogonOption.h"

#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "USSHConnection.h"
#include "UStringUtils.h"
#include "UUniConnection.h"

TDBLogonOption::TDBLogonOption() : SSHOption(std::make_unique<TSSHConnectionOption>()) {}

TDBLogonOption::~TDBLogonOption() = default;

// The key ends in "PostgresList" for "PostgreSQL", "SqlServerList" for "SQL Server", and
// "<type>List" for any other type.
std::string TDBLogonOption::GetListKey() const
{
    std::string listName = GetDBType();
    if (listName == "PostgreSQL")
        listName = "Postgres";
    else if (listName == "SQL Server")
        listName = "SqlServer";
    return "Software\\Dravenly\\" + listName + "List";
}

std::string TDBLogonOption::GetTypeName() const
{
    return GetDBType();
}

std::string TDBLogonOption::GetDescription() const
{
    return "DBType: " + GetDBType() + ", UseSSH: " + (UseSSH ? "-1" : "0") +
           ", UseUnicode: " + UseUnicode;
}

// UseSSH is taken from whether the tunnel is connected right now, not from a stored setting.
void TDBLogonOption::ReadFrom(const TUniConnection &connection, const TSSHConnection &tunnel)
{
    UseSSH = tunnel.Connected();
    SSHOption->ReadFrom(tunnel);
    ReadFromConnection(connection);
}

void TDBLogonOption::AssignTo(TUniConnection &connection, TSSHConnection &tunnel) const
{
    SSHOption->AssignTo(tunnel);
    WriteToConnection(connection);
}

void TDBLogonOption::InitConnection(TUniConnection &) {}

void TDBLogonOption::AfterConnect(TUniConnection &) {}

// Each present part is followed by its separator, then one trailing colon is dropped. User "root",
// server "db", port 3306 and no database give "root@db:3306"; database "shop" gives
// "root@db:3306:shop". A port of 0 or less is left out.
std::string BuildConnectionName(const TUniConnection &connection)
{
    std::string name;
    if (!connection.Username.empty())
        name += connection.Username + "@";
    if (!connection.Server.empty())
        name += connection.Server + ":";
    if (connection.Port > 0)
        name += std::to_string(connection.Port) + ":";
    if (!connection.Database.empty())
        name += connection.Database;
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    return name;
}

std::string TDBLogonOption::GetConnectionName(const TUniConnection &connection) const
{
    return BuildConnectionName(connection);
}

void TDBLogonOption::ReadRegistryEntry(const std::string &key)
{
    TLogonOption::ReadRegistryEntry(key);
    // When the registry value exists, UseUnicode becomes "True" or "False"; when it is absent,
    // UseUnicode becomes "0".
    if (TRegistry::ValueExists(key, "UseUnicode"))
        UseUnicode = ReadRegistryBool(key, "UseUnicode", false) ? "True" : "False";
    else
        UseUnicode = "0";
    UseSSH = ReadRegistryBool(key, "UseSSH", false);
    if (UseSSH)
        SSHOption->LoadFromRegistry(key);
}

void TDBLogonOption::WriteRegistryEntry(const std::string &key) const
{
    TLogonOption::WriteRegistryEntry(key);
    // UseUnicode text that TryStrToBool cannot read is saved as false.
    WriteRegistryBool(key, "UseUnicode", TryStrToBool(UseUnicode).value_or(false));
    WriteRegistryBool(key, "UseSSH", UseSSH);
    if (UseSSH)
        SSHOption->SaveToRegistry(key);
}

void TDBLogonOption::ReadIniSection(const TMyIniFile &ini, const std::string &section)
{
    TLogonOption::ReadIniSection(ini, section);
    UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    if (UseSSH)
        SSHOption->ReadIniSection(ini, section);
}

void TDBLogonOption::WriteIniSection(TMyIniFile &ini, const std::string &section) const
{
    TLogonOption::WriteIniSection(ini, section);
    ini.WriteBool(section, "UseUnicode", TryStrToBool(UseUnicode).value_or(false));
    ini.WriteBool(section, "UseSSH", UseSSH);
    // Only the ini section records DBType; the registry entry does not.
    ini.WriteString(section, "DBType", GetDBType());
    if (UseSSH)
        SSHOption->WriteIniSection(ini, section);
}
