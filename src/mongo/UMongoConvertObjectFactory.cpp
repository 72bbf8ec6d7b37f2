/*
 * Each writer made gets the factory's connection, null until SetConnection.
 */
#include "UMongoConvertObjectFactory.h"

#include "UMongoWriter.h"

std::unique_ptr<TMongoWriter> TMongoConvertObjectFactory::CreateWriter() const
{
    auto writer = std::make_unique<TMongoWriter>();
    writer->SetConnection(m_connection);
    return writer;
}
