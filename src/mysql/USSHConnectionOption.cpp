#include "USSHConnectionOption.h"

#include "UFileUtils.h"
#include "ULogonOption.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "USSHConnection.h"

void TSSHConnectionOption::ReadFrom(const TSSHConnection &tunnel)
{
    Host = tunnel.HostName;
    Port = tunnel.Port;
    UserName = tunnel.UserName;
    Password = tunnel.Password;
}

void TSSHConnectionOption::AssignTo(TSSHConnection &tunnel) const
{
    tunnel.HostName = Host;
    tunnel.Port = Port;
    tunnel.UserName = UserName;
    tunnel.Password = Password;
}

void TSSHConnectionOption::LoadFromRegistry(const std::string &key)
{
    Host = ReadRegistryText(key, "SSHHost");
    Port = ReadRegistryInteger(key, "SSHPort", 22);
    UserName = ReadRegistryText(key, "SSHUserName");
    SavePassword = ReadRegistryBool(key, "SSHSavePassword", false);
    PasswordEncrypted = ReadRegistryBool(key, "SSHPasswordEncrypted", false);
    const std::string stored = ReadRegistryText(key, "SSHPassword");
    Password = PasswordEncrypted && !stored.empty() ? UnscramblePassword(stored) : stored;
}

void TSSHConnectionOption::SaveToRegistry(const std::string &key) const
{
    TRegistry::WriteString(key, "SSHHost", Host);
    WriteRegistryInteger(key, "SSHPort", Port);
    TRegistry::WriteString(key, "SSHUserName", UserName);
    WriteRegistryBool(key, "SSHSavePassword", SavePassword);
    WriteRegistryBool(key, "SSHPasswordEncrypted", true);
    TRegistry::WriteString(key, "SSHPassword",
                           SavePassword && !Password.empty() ? ScramblePassword(Password) : "");
}

void TSSHConnectionOption::LoadFromIni(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ExpandFileName(fileName));
    ReadIniSection(ini, section);
}

void TSSHConnectionOption::SaveToIni(const std::string &fileName, const std::string &section) const
{
    TMyIniFile ini(fileName);
    WriteIniSection(ini, section);
    ini.UpdateFile();
}

void TSSHConnectionOption::ReadIniSection(const TMyIniFile &ini, const std::string &section)
{
    Host = ini.ReadString(section, "SSHHost", "");
    Port = ini.ReadInteger(section, "SSHPort", 22);
    UserName = ini.ReadString(section, "SSHUserName", "");
    SavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    const std::string stored = ini.ReadString(section, "SSHPassword", "");
    Password = PasswordEncrypted && !stored.empty() ? UnscramblePassword(stored) : stored;
}

void TSSHConnectionOption::WriteIniSection(TMyIniFile &ini, const std::string &section) const
{
    ini.WriteString(section, "SSHHost", Host);
    ini.WriteInteger(section, "SSHPort", Port);
    ini.WriteString(section, "SSHUserName", UserName);
    ini.WriteBool(section, "SSHSavePassword", SavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    ini.WriteString(section, "SSHPassword", Password.empty() ? "" : ScramblePassword(Password));
}
