#pragma once

#include "UMongoConnection.h"
#include "UMongoDictionary.h"

class TDestSetOptions;
class TMongoCollectionDestOptions;
class TMongoCollectionsContainOptions;

// A conversion's own MongoDB connection. The window's connection belongs to its target
// worker, which keeps using it for the object tree and the wizards' lists while a run writes;
// the run, on another thread, logs on again with the same logon and writes over a connection
// no other thread touches.
//
// Made on the thread that runs the conversion: it logs on (when the logon it copies was
// logged on) and binds the session's MongoDB options to itself (the writer, and so its pool's
// logon and the lease, and the dictionary their Prepare asks); going away it gives the options
// their earlier connection back and logs off. Nothing else may use the options meanwhile.
class TMongoRunConnection
{
public:
    // logon: a copy the caller took (CopyLogon) on the thread that owns the original; connect:
    // whether the original was logged on. Fails as Connect fails, with nothing bound.
    TMongoRunConnection(const TMongoConnection &logon, bool connect, TDestSetOptions &destSet);
    ~TMongoRunConnection();
    TMongoRunConnection(const TMongoRunConnection &) = delete;
    TMongoRunConnection &operator=(const TMongoRunConnection &) = delete;

    TMongoConnection &Connection() { return m_connection; }

private:
    TMongoConnection m_connection;
    TMongoDictionary m_dictionary;
    TMongoCollectionDestOptions *m_dest = nullptr;
    TMongoConnection *m_destConnection = nullptr;
    TMongoCollectionsContainOptions *m_contain = nullptr;
};
