#pragma once

#include "UKeyPartition.h"

#include <memory>
#include <string>

class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonOption;
class IDBLogonForm;
class TObject;
class TUniConnection;
class TUniSqlExecutor;

// The source side of one database kind: it owns the logon (with the one source connection), the
// data dictionary and the SQL executor on that connection, and makes the kind's objects by name.
class TDBObjectFactory
{
public:
    explicit TDBObjectFactory(const std::string &kind);
    virtual ~TDBObjectFactory();
    TDBObjectFactory(const TDBObjectFactory &) = delete;
    TDBObjectFactory &operator=(const TDBObjectFactory &) = delete;

    // The part of each keyed table a split run reads; a run that is not split reads it all.
    TKeyPartition Partition;

    virtual std::string GetDBKind() const;
    virtual TDBDictionary &GetDictionary();
    virtual TDBLogon &GetLogon();
    virtual TUniSqlExecutor &GetSqlExecutor();
    TUniConnection &GetConnection();

    static std::unique_ptr<TDBDictionary> CreateDictionary(TUniConnection &connection);
    static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TUniConnection &connection);
    static std::unique_ptr<TUniConnection> CreateConnection(const std::string &kind);
    static std::unique_ptr<TDBHelper> CreateDBHelper(const std::string &kind);
    static std::unique_ptr<IDBLogonForm> CreateLogonForm(const std::string &kind);
    static std::unique_ptr<TDBLogonOption> CreateLogonOption(const std::string &kind);
    static std::unique_ptr<TDBLogon> CreateLogon(const std::string &kind);
    // The table creator lives above this layer; its caller checks the class it expects.
    static std::unique_ptr<TObject> CreateTableCreator(const std::string &kind);

private:
    std::string m_kind;
    std::unique_ptr<TDBLogon> m_logon;
    std::unique_ptr<TDBDictionary> m_dictionary;
    std::unique_ptr<TUniSqlExecutor> m_executor;
};
