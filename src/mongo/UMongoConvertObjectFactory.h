#pragma once

#include "UObject.h"

#include <memory>
#include <string>

class TMongoConnection;
class TMongoWriter;

// Makes the writers of the destination options, bound to the one MongoDB connection.
class TMongoConvertObjectFactory : public TObject
{
public:
    // The command line's "writers": 0 leaves each session its own "Writers".
    int Writers = 0;
    int WritersFor(int sessionWriters) const { return Writers > 0 ? Writers : sessionWriters; }
    // The command line's split part ("K/N"; empty when the run is not split): the parts of a
    // split run fill one collection at once, so each claims the target for its own part.
    std::string LeasePart;

    void SetConnection(TMongoConnection *connection) { m_connection = connection; }
    TMongoConnection *Connection() const { return m_connection; }
    std::unique_ptr<TMongoWriter> CreateWriter() const;

private:
    TMongoConnection *m_connection = nullptr;
};
