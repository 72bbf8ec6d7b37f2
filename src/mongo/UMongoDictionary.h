#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <string>

class TMongoConnection;

// Database, collection and field names of the MongoDB side, for the wizards and dialogs.
class TMongoDictionary : public TObject
{
public:
    void SetConnection(TMongoConnection *connection) { m_connection = connection; }
    TMongoConnection *Connection() const { return m_connection; }

    TStringList GetDatabaseNames();
    std::string GetDatabaseName() const;
    // Only the first batch of the listing is read.
    TStringList GetCollectionNames();
    // The top-level keys of the collection's first document, sorted; empty for an empty
    // collection. Failures after the query was answered are logged and end the list there.
    TStringList GetFieldNames(const std::string &collection);

private:
    TMongoConnection &connection() const;

    TMongoConnection *m_connection = nullptr;
};
