/*
 * Binds this run's own connection and dictionary to the session's MongoDB destination options for
 * as long as the object lives. The constructor copies the logon, connects if asked, then points
 * the writer and both dictionary fields at its members, keeping the writer's earlier connection;
 * the destructor clears the dictionary fields, gives that connection back and logs off.
 */
#include "UMongoRunConnection.h"

#include "UDestSetOptions.h"
#include "ULog.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMongoWriter.h"

TMongoRunConnection::TMongoRunConnection(const TMongoConnection &logon, bool connect,
                                         TDestSetOptions &destSet)
{
    m_connection.CopyLogon(logon);
    // Connect runs before anything is bound, so when it throws no options point at this object.
    if (connect)
        m_connection.Connect();
    m_dictionary.SetConnection(&m_connection);
    m_dest = dynamic_cast<TMongoCollectionDestOptions *>(&destSet.DestOptions());
    if (m_dest && m_dest->Writer()) {
        // Kept so the destructor can hand the writer back the connection it had.
        m_destConnection = m_dest->Writer()->Connection();
        m_dest->Writer()->SetConnection(&m_connection);
        m_dest->Dictionary = &m_dictionary;
    }
    if (auto *set = dynamic_cast<TNItemDestSetOptions *>(&destSet)) {
        m_contain = dynamic_cast<TMongoCollectionsContainOptions *>(&set->Contain());
        if (m_contain)
            m_contain->Dictionary = &m_dictionary;
    }
}

TMongoRunConnection::~TMongoRunConnection()
{
    if (m_contain)
        m_contain->Dictionary = nullptr;
    if (m_dest && m_dest->Writer()) {
        m_dest->Writer()->SetConnection(m_destConnection);
        m_dest->Dictionary = nullptr;
    }
    // Options are unbound first, so a failing logoff leaves none pointing at a closed connection.
    try {
        m_connection.Disconnect();
    } catch (const std::exception &error) {
        // A connection that broke cannot log out; its socket closes all the same.
        TLog::GetLogger("Global").Debug(std::string("TMongoRunConnection: logout: ") +
                                        error.what());
    }
}
