#pragma once

#include "UMongoConnection.h"
#include "UMongoLogonOption.h"

#include <memory>
#include <string>

// Logs the one MongoDB connection on, from a section of a session file or from command-line
// parameters. The logon dialog of the window binds to the same options and connection.
class TMongoLogon : public TObject
{
public:
    TMongoLogon();
    ~TMongoLogon() override;

    TMongoLogonOption &GetLogonOption() { return *m_option; }
    TMongoConnection &Connection() { return *m_connection; }

    // Failures read "Can not via ini login database <database>. <reason>".
    bool LogonFromIni(const std::string &fileName, const std::string &section);
    // Failures read "Can not via cmd login database <database>. <reason>"; a parameter that
    // cannot be read fails as it is.
    bool LogonFromParams(const TStringList &params);
    void Disconnect();
    bool IsConnected() const;
    std::string GetConnectionName() const;

private:
    bool connect(const char *via);

    std::unique_ptr<TMongoConnection> m_connection;
    std::unique_ptr<TMongoLogonOption> m_option;
};
