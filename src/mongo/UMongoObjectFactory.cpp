/*
 * Builds the logon first and then a dictionary pointed at the logon's connection; the destructor
 * drops the dictionary before the logon, because the dictionary refers to that connection.
 */
#include "UMongoObjectFactory.h"

TMongoObjectFactory::TMongoObjectFactory()
    : m_logon(CreateLogon()), m_dictionary(CreateDictionary(m_logon->Connection()))
{
}

TMongoObjectFactory::~TMongoObjectFactory()
{
    m_dictionary.reset();
    m_logon.reset();
}

std::unique_ptr<TMongoLogon> TMongoObjectFactory::CreateLogon()
{
    return std::make_unique<TMongoLogon>();
}

std::unique_ptr<TMongoDictionary> TMongoObjectFactory::CreateDictionary(
    TMongoConnection &connection)
{
    auto dictionary = std::make_unique<TMongoDictionary>();
    dictionary->SetConnection(&connection);
    return dictionary;
}
