/*
 * Builds and owns the source side of one database kind. The constructor makes the logon first,
 * then a dictionary and an SQL executor that both hold a pointer to the logon's connection. The
 * destructor frees them in the reverse order. The static creators form a class name from the kind
 * and a suffix and create that class through the RTTI registry, checking the object against the
 * named base class everywhere except for the table creator.
 */
#include "UDBObjectFactory.h"

#include "UDBDictionary.h"
#include "UDBHelper.h"
#include "UDBLogon.h"
#include "UDBLogonOption.h"
#include "URttiUtil.h"
#include "UUniConnection.h"
#include "UUniSqlExecutor.h"

TDBObjectFactory::TDBObjectFactory(const std::string &kind) : m_kind(kind)
{
    // The logon must exist first: the dictionary and executor below are bound to its connection.
    m_logon = CreateLogon(kind);
    m_dictionary = CreateDictionary(m_logon->GetConnection());
    m_executor = CreateSqlExecutor(m_logon->GetConnection());
}

TDBObjectFactory::~TDBObjectFactory()
{
    // The executor and dictionary go before the logon, because they keep a pointer to the
    // connection the logon holds.
    m_executor.reset();
    m_dictionary.reset();
    m_logon.reset();
}

std::string TDBObjectFactory::GetDBKind() const
{
    return m_kind;
}

TDBDictionary &TDBObjectFactory::GetDictionary()
{
    return *m_dictionary;
}

TDBLogon &TDBObjectFactory::GetLogon()
{
    return *m_logon;
}

TUniSqlExecutor &TDBObjectFactory::GetSqlExecutor()
{
    return *m_executor;
}

TUniConnection &TDBObjectFactory::GetConnection()
{
    return m_logon->GetConnection();
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TUniConnection &connection)
{
    // The dictionary class is chosen by the connection's provider name, not by the factory's kind.
    std::unique_ptr<TDBDictionary> dictionary = TRttiUtil::CreateObjectAs<TDBDictionary>(
        MakeClassName(connection.ProviderName(), "DBDictionary"), "TDBDictionary");
    dictionary->SetConnection(&connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TUniConnection &connection)
{
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(&connection);
    return executor;
}

std::unique_ptr<TUniConnection> TDBObjectFactory::CreateConnection(const std::string &kind)
{
    auto connection = std::make_unique<TUniConnection>();
    // The connection never shows a login prompt, and its provider comes from the kind name after
    // that name is normalized.
    connection->LoginPrompt = false;
    connection->SetProviderName(DBKindToProviderName(NormalizeKindName(kind)));
    return connection;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string &kind)
{
    return TRttiUtil::CreateObjectAs<TDBHelper>(MakeClassName(kind, "DBHelper"), "TDBHelper");
}

std::unique_ptr<IDBLogonForm> TDBObjectFactory::CreateLogonForm(const std::string &kind)
{
    return TRttiUtil::CreateObjectAs<IDBLogonForm>(MakeClassName(kind, "LogonForm"),
                                                   "TDBLogonForm");
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(const std::string &kind)
{
    return TRttiUtil::CreateObjectAs<TDBLogonOption>(MakeClassName(kind, "DBLogonOption"),
                                                     "TDBLogonOption");
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string &kind)
{
    return std::make_unique<TDBLogon>(kind);
}

std::unique_ptr<TObject> TDBObjectFactory::CreateTableCreator(const std::string &kind)
{
    return TRttiUtil::CreateObject(MakeClassName(kind, "TableCreator"));
}
