#pragma once

#include <string>

class TMyIniFile;
class TSSHConnection;

// The SSH part of a relational logon: where the tunnel goes and as whom.
class TSSHConnectionOption
{
public:
    std::string Host;
    int Port = 22;
    std::string UserName;
    bool SavePassword = false;
    std::string Password;
    bool PasswordEncrypted = false;
    // A public-key logon: the private key file and its passphrase (empty for a key without
    // one). Without a key file the tunnel logs on with Password.
    std::string PrivateKeyFile;
    std::string Passphrase;

    void ReadFrom(const TSSHConnection &tunnel);
    void AssignTo(TSSHConnection &tunnel) const;
    void LoadFromRegistry(const std::string &key);
    void SaveToRegistry(const std::string &key) const;
    void LoadFromIni(const std::string &fileName, const std::string &section);
    void SaveToIni(const std::string &fileName, const std::string &section) const;
    void ReadIniSection(const TMyIniFile &ini, const std::string &section);
    void WriteIniSection(TMyIniFile &ini, const std::string &section) const;
};
