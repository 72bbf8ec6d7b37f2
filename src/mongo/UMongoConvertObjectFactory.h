#pragma once

#include "UObject.h"

#include <memory>

class TMongoConnection;
class TMongoWriter;

// Makes the writers of the destination options, bound to the one MongoDB connection.
class TMongoConvertObjectFactory : public TObject
{
public:
    void SetConnection(TMongoConnection *connection) { m_connection = connection; }
    TMongoConnection *Connection() const { return m_connection; }
    std::unique_ptr<TMongoWriter> CreateWriter() const;

private:
    TMongoConnection *m_connection = nullptr;
};
