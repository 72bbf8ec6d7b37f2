/*
 * Copies the loaded options onto the connection and connects it, whether they came from a session
 * file section or from parameters; the logon owns both the options and the connection. Any
 * std::exception from connecting is thrown again as an Exception that names the source ("ini" or
 * "cmd") and the database.
 */
#include "UMongoLogon.h"

#include "UExceptions.h"

TMongoLogon::TMongoLogon()
    : m_connection(std::make_unique<TMongoConnection>()),
      m_option(std::make_unique<TMongoLogonOption>())
{
}

TMongoLogon::~TMongoLogon() = default;

bool TMongoLogon::connect(const char *via)
{
    // Copying first means the connection uses the options just loaded, and any password reference
    // is resolved here on this thread.
    m_option->AssignTo(*m_connection);
    try {
        m_connection->Connect();
    } catch (const std::exception &error) {
        // The database named is the connection's, which the options have already set.
        throw Exception(std::string("Can not via ") + via + " login database " +
                        m_connection->Database + ". " + error.what());
    }
    return m_connection->IsConnected();
}

bool TMongoLogon::LogonFromIni(const std::string &fileName, const std::string &section)
{
    m_option->LoadFromIni(fileName, section);
    return connect("ini");
}

bool TMongoLogon::LogonFromParams(const TStringList &params)
{
    m_option->LoadFromParams(params);
    return connect("cmd");
}

void TMongoLogon::Disconnect()
{
    m_connection->Disconnect();
}

bool TMongoLogon::IsConnected() const
{
    return m_connection->IsConnected();
}

std::string TMongoLogon::GetConnectionName() const
{
    return m_option->GetConnectionName(*m_connection);
}
