/*
 * Runs the logon of one database kind. The constructor creates the provider by class name, the
 * connection and logon options through the factory, and an SSH tunnel. The options then write
 * their settings into the connection before each connect. Three paths share the sequence AssignTo,
 * open or close the tunnel, Connect, AfterConnect: the ini section, the command-line parameters
 * and the dialog's Connect. Only the ini and dialog paths may tunnel. openTunnel points the
 * connection at the tunnel's local end, so it must follow AssignTo.
 */
#include "UDBLogon.h"

#include "UDBHelper.h"
#include "UDBLogonOption.h"
#include "UDBObjectFactory.h"
#include "UExceptionStat.h"
#include "ULog.h"
#include "URttiUtil.h"
#include "USSHConnection.h"
#include "UUniConnection.h"
#include "UUniProvider.h"
#include "UUniQuery.h"

namespace {

// Maps the normalized kind to the word in the provider's class name, so "Postgres" gives
// "PostgreSQLUniProvider.TPostgreSQLUniProvider". An unknown kind is used as normalized. Note that
// "MsSql" gives "SQLServer" here, unlike DBKindToProviderName.
std::string providerWord(const std::string &kind)
{
    const std::string normalized = NormalizeKindName(kind);
    if (normalized == "Postgres")
        return "PostgreSQL";
    if (normalized == "Mysql")
        return "MySQL";
    if (normalized == "MsSql")
        return "SQLServer";
    if (normalized == "Sqlite")
        return "SQLite";
    if (normalized == "Dbf")
        return "DBF";
    return normalized;
}

// Uses the program's own Exception message where there is one, and what() for any other standard
// exception.
std::string messageOf(const std::exception &error)
{
    if (const auto *exception = dynamic_cast<const Exception *>(&error))
        return exception->Message();
    return error.what();
}

} // namespace

// Compares the kind exactly as given, without normalizing, so a differently cased kind comes back
// unchanged.
std::string DBKindToProviderName(const std::string &kind)
{
    if (kind == "MsSql")
        return "SQL Server";
    if (kind == "Mysql")
        return "MySQL";
    if (kind == "Postgres")
        return "PostgreSQL";
    if (kind == "Sqlite")
        return "SQLite";
    return kind;
}

TDBLogon::TDBLogon(const std::string &kind) : m_kind(kind)
{
    const std::string word = providerWord(kind);
    m_provider = TRttiUtil::CreateObjectAs<TUniProvider>(
        word + "UniProvider.T" + word + "UniProvider", "TUniProvider");
    m_connection = TDBObjectFactory::CreateConnection(kind);
    m_tunnel = std::make_unique<TSSHConnection>();
    m_option = TDBObjectFactory::CreateLogonOption(kind);
    // InitConnection runs once, on the new connection, before any options are loaded.
    m_option->InitConnection(*m_connection);
}

TDBLogon::~TDBLogon()
{
    // The server is told goodbye while the tunnel still carries the connection.
    m_connection->Disconnect();
    m_form.reset();
    m_option.reset();
    m_tunnel->Close();
    m_tunnel.reset();
    m_provider.reset();
    m_connection.reset();
}

// The form is created once and given the tunnel and options only then. The connection is handed to
// it again on every call.
IDBLogonForm &TDBLogon::GetLogonForm()
{
    if (!m_form) {
        m_form = TDBObjectFactory::CreateLogonForm(m_kind);
        m_form->SetTunnel(m_tunnel.get());
        m_form->SetLogonOption(m_option.get());
    }
    m_form->SetConnection(m_connection.get());
    return *m_form;
}

void TDBLogon::openTunnel()
{
    m_tunnel->DestPort = m_connection->Port;
    m_tunnel->Open();
    m_connection->Server = "127.0.0.1";
    m_connection->Port = m_tunnel->LocalPort;
}

void TDBLogon::Connect()
{
    // AssignTo runs first, so the server and port come from the options before the tunnel
    // redirects them. Without SSH, any earlier tunnel is closed. Failures propagate unwrapped.
    m_option->AssignTo(*m_connection, *m_tunnel);
    if (m_option->UseSSH)
        openTunnel();
    else
        m_tunnel->Close();
    m_connection->Connect();
    m_option->AfterConnect(*m_connection);
}

bool TDBLogon::LogonFromIni(const std::string &fileName, const std::string &section)
{
    m_option->LoadFromIni(fileName, section);
    m_option->AssignTo(*m_connection, *m_tunnel);
    // The prefix is built after AssignTo, so it names the database taken from the ini section.
    const std::string prefix = "Can not via ini login database " + m_connection->Database + ". ";
    if (m_option->UseSSH) {
        try {
            openTunnel();
        } catch (const std::exception &error) {
            throw Exception(prefix + "At SSH connect: " + messageOf(error));
        }
    } else {
        m_tunnel->Close();
    }
    try {
        m_connection->Connect();
    } catch (const std::exception &error) {
        std::string message = messageOf(error);
        // The tunnel's own reason (a channel the SSH server refused) explains a lost handshake.
        const std::string tunnelError = m_tunnel->TakeRelayError();
        if (!tunnelError.empty())
            message += " (" + tunnelError + ")";
        throw Exception(prefix + message);
    }
    m_option->AfterConnect(*m_connection);
    return m_connection->Connected();
}

bool TDBLogon::LogonFromParams(const TStringList &params)
{
    m_option->LoadFromParams(params);
    // This path never tunnels; an SSH setting left from elsewhere would misname the connection.
    m_option->UseSSH = false;
    m_option->AssignTo(*m_connection, *m_tunnel);
    m_tunnel->Close();
    try {
        m_connection->Connect();
    } catch (const std::exception &error) {
        throw Exception("Can not via cmd login database " + m_connection->Database + ". " +
                        messageOf(error));
    }
    m_option->AfterConnect(*m_connection);
    return m_connection->Connected();
}

// With a test statement, the connection counts as usable only if running that statement succeeds;
// any exception means unusable. Without one, the Connected flag decides. A failed reconnect is
// logged and shown, not thrown, and the result is the Connected state afterwards.
bool TDBLogon::EnsureConnected()
{
    const std::unique_ptr<TDBHelper> helper =
        TDBObjectFactory::CreateDBHelper(m_connection->ProviderName());
    const std::string statement = helper->GetTestStatement();
    bool usable = false;
    if (!statement.empty()) {
        try {
            TUniQuery query(m_connection.get());
            query.SQL = statement;
            query.Open();
            usable = true;
        } catch (const std::exception &) {
            usable = false;
        }
    } else {
        usable = m_connection->Connected();
    }
    if (usable)
        return true;
    try {
        m_connection->Connect();
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Error(messageOf(error));
        if (OnShowError)
            OnShowError(messageOf(error));
        else
            TExceptionStat::ShowError(messageOf(error));
    }
    return m_connection->Connected();
}

void TDBLogon::Disconnect()
{
    m_connection->Disconnect();
    m_tunnel->Close();
}

bool TDBLogon::IsConnected() const
{
    return m_connection->Connected();
}

// Only a connection whose provider is "MySQL" switches database; for any other provider the call
// does nothing.
void TDBLogon::SetDatabase(const std::string &name)
{
    if (m_connection->ProviderName() == "MySQL")
        m_connection->SetDatabase(name);
}

std::string TDBLogon::GetConnectionName() const
{
    return m_option->GetConnectionName(*m_connection);
}
