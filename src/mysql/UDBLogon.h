#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <functional>
#include <memory>
#include <string>

class TDBLogonOption;
class TSSHConnection;
class TUniConnection;
class TUniProvider;

// What the logon needs of its dialog; the dialog of the user interface implements it and is
// created by name ("U<kind>LogonForm.T<kind>LogonForm").
class IDBLogonForm : public TObject
{
public:
    virtual void SetTunnel(TSSHConnection *tunnel) = 0;
    virtual void SetLogonOption(TDBLogonOption *option) = 0;
    virtual void SetConnection(TUniConnection *connection) = 0;
};

// The logon controller of one database kind: it owns the connection, the SSH tunnel, the logon
// options and (once asked for) the logon dialog, and connects from a session file section,
// from the command line or through the dialog.
class TDBLogon
{
public:
    explicit TDBLogon(const std::string &kind);
    ~TDBLogon();
    TDBLogon(const TDBLogon &) = delete;
    TDBLogon &operator=(const TDBLogon &) = delete;

    const std::string &Kind() const { return m_kind; }
    // Created on first use, so that a run without user interface needs no dialog class.
    IDBLogonForm &GetLogonForm();
    TDBLogonOption &GetLogonOption() { return *m_option; }
    TUniConnection &GetConnection() { return *m_connection; }
    TSSHConnection &GetTunnel() { return *m_tunnel; }

    // Fail with "Can not via ini login database <db>. [At SSH connect: ]<reason>".
    bool LogonFromIni(const std::string &fileName, const std::string &section);
    // Fails with "Can not via cmd login database <db>. <reason>"; never tunnels.
    bool LogonFromParams(const TStringList &params);
    // The connect sequence the dialog runs with the options it edited; raises the reason.
    void Connect();
    bool EnsureConnected();
    void Disconnect();
    bool IsConnected() const;
    void SetDatabase(const std::string &name);
    std::string GetConnectionName() const;

    // Shows an error to the user; without it the program's error display is used.
    std::function<void(const std::string &message)> OnShowError;

private:
    void openTunnel();

    std::string m_kind;
    std::unique_ptr<TUniProvider> m_provider;
    std::unique_ptr<TUniConnection> m_connection;
    std::unique_ptr<TSSHConnection> m_tunnel;
    std::unique_ptr<TDBLogonOption> m_option;
    std::unique_ptr<IDBLogonForm> m_form;
};

// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL", "Sqlite" ->
// "SQLite"; anything else unchanged.
std::string DBKindToProviderName(const std::string &kind);
