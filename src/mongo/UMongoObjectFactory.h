#pragma once

#include "UMongoDictionary.h"
#include "UMongoLogon.h"

#include <memory>

// The long-lived owner of the one MongoDB connection (through its logon) and its dictionary.
class TMongoObjectFactory : public TObject
{
public:
    TMongoObjectFactory();
    ~TMongoObjectFactory() override;

    TMongoConnection &GetConnection() { return m_logon->Connection(); }
    TMongoDictionary &GetDictionary() { return *m_dictionary; }
    TMongoLogon &GetLogon() { return *m_logon; }

    static std::unique_ptr<TMongoLogon> CreateLogon();
    static std::unique_ptr<TMongoDictionary> CreateDictionary(TMongoConnection &connection);

private:
    std::unique_ptr<TMongoLogon> m_logon;
    std::unique_ptr<TMongoDictionary> m_dictionary;
};
