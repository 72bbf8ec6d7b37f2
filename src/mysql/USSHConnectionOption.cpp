/*
 * Carries the SSH settings of a logon between the tunnel object, the registry and INI sections.
 * The option keeps the account password and the key passphrase apart, while the tunnel has one
 * secret field, so ReadFrom and AssignTo route that field by the logon kind. Loading reads the
 * encrypted flag and the encoding before the two secrets, because both secrets are decoded with
 * them. Saving always writes the encrypted flag as true and the UTF-8 encoding beside the secrets,
 * so the next load decodes them that way.
 */
#include "USSHConnectionOption.h"

#include "UFileUtils.h"
#include "ULogonOption.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "USSHConnection.h"
#include "USystemUtils.h"

void TSSHConnectionOption::ReadFrom(const TSSHConnection &tunnel)
{
    Host = tunnel.HostName;
    Port = tunnel.Port;
    UserName = tunnel.UserName;
    PrivateKeyFile = tunnel.PrivateKeyFile;
    // Only the field matching the tunnel's kind is overwritten and the other keeps its value, so a
    // public-key tunnel leaves Password as it was.
    if (tunnel.AuthenticationKind == "Password")
        Password = tunnel.Password;
    else
        Passphrase = tunnel.Password;
}

void TSSHConnectionOption::AssignTo(TSSHConnection &tunnel) const
{
    tunnel.HostName = Host;
    tunnel.Port = Port;
    tunnel.UserName = UserName;
    tunnel.PrivateKeyFile = PrivateKeyFile;
    // The tunnel has one secret field: the account's password, or the key's passphrase.
    tunnel.AuthenticationKind = PrivateKeyFile.empty() ? "Password" : "PublicKey";
    // Example: with PrivateKeyFile "id_rsa" the kind becomes "PublicKey" and the tunnel's secret
    // is the resolved Passphrase. The kind follows from the key file alone, not from what ReadFrom
    // saw.
    tunnel.Password = ResolvePassword(PrivateKeyFile.empty() ? Password : Passphrase);
}

void TSSHConnectionOption::LoadFromRegistry(const std::string &key)
{
    Host = ReadRegistryText(key, "SSHHost");
    Port = ReadRegistryInteger(key, "SSHPort", 22);
    UserName = ReadRegistryText(key, "SSHUserName");
    SavePassword = ReadRegistryBool(key, "SSHSavePassword", false);
    PasswordEncrypted = ReadRegistryBool(key, "SSHPasswordEncrypted", false);
    // The encoding is read first because both StoredPassword calls below take it together with
    // PasswordEncrypted.
    const TPasswordEncoding encoding =
        PasswordEncodingOf(ReadRegistryText(key, "SSHPasswordEncoding"));
    Password = StoredPassword(ReadRegistryText(key, "SSHPassword"), PasswordEncrypted, encoding);
    PrivateKeyFile = ReadRegistryText(key, "SSHPrivateKeyFile");
    Passphrase =
        StoredPassword(ReadRegistryText(key, "SSHPassphrase"), PasswordEncrypted, encoding);
}

void TSSHConnectionOption::SaveToRegistry(const std::string &key) const
{
    TRegistry::WriteString(key, "SSHHost", Host);
    WriteRegistryInteger(key, "SSHPort", Port);
    TRegistry::WriteString(key, "SSHUserName", UserName);
    WriteRegistryBool(key, "SSHSavePassword", SavePassword);
    WriteRegistryBool(key, "SSHPasswordEncrypted", true);
    TRegistry::WriteString(key, "SSHPasswordEncoding", PasswordEncodingUtf8);
    // Without SavePassword both secrets are stored as empty strings, so a later load yields empty
    // ones.
    TRegistry::WriteString(key, "SSHPassword", SavePassword ? PasswordToStore(Password) : "");
    TRegistry::WriteString(key, "SSHPrivateKeyFile", PrivateKeyFile);
    TRegistry::WriteString(key, "SSHPassphrase", SavePassword ? PasswordToStore(Passphrase) : "");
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
    // Nothing reaches the file until UpdateFile, which runs after every key of the section is set.
    ini.UpdateFile();
}

void TSSHConnectionOption::ReadIniSection(const TMyIniFile &ini, const std::string &section)
{
    Host = ini.ReadString(section, "SSHHost", "");
    Port = ini.ReadInteger(section, "SSHPort", 22);
    UserName = ini.ReadString(section, "SSHUserName", "");
    SavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    const TPasswordEncoding encoding =
        PasswordEncodingOf(ini.ReadString(section, "SSHPasswordEncoding", ""));
    Password =
        StoredPassword(ini.ReadString(section, "SSHPassword", ""), PasswordEncrypted, encoding);
    PrivateKeyFile = ini.ReadString(section, "SSHPrivateKeyFile", "");
    Passphrase =
        StoredPassword(ini.ReadString(section, "SSHPassphrase", ""), PasswordEncrypted, encoding);
}

void TSSHConnectionOption::WriteIniSection(TMyIniFile &ini, const std::string &section) const
{
    ini.WriteString(section, "SSHHost", Host);
    ini.WriteInteger(section, "SSHPort", Port);
    ini.WriteString(section, "SSHUserName", UserName);
    ini.WriteBool(section, "SSHSavePassword", SavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    ini.WriteString(section, "SSHPasswordEncoding", PasswordEncodingUtf8);
    ini.WriteString(section, "SSHPassword", PasswordToStore(Password));
    ini.WriteString(section, "SSHPrivateKeyFile", PrivateKeyFile);
    ini.WriteString(section, "SSHPassphrase", PasswordToStore(Passphrase));
}
