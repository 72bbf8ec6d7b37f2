/*
 * Answers names by running listing commands on the bound connection and reading their replies back
 * from JSON text, or, for field names, by querying one document over the connection's wire. Every
 * method goes through connection(), which raises EInvalidOperation while no connection is set.
 */
#include "UMongoDictionary.h"

#include "UBsonJson.h"
#include "UMongoConnection.h"
#include "UMongoWire.h"

#include "ULog.h"

#include <algorithm>

namespace {

// The "name" of every document of an array value, in array order.
void addNames(const TVariant &value, TStringList &names)
{
    // A missing or null array adds nothing, and elements that are not documents are skipped.
    if (!value.IsArray() || !value.ArrayValue())
        return;
    for (const TVariant &element : value.ArrayValue()->Items()) {
        const std::shared_ptr<IBSONDocument> document = element.DocumentValue();
        if (document)
            names.Add(document->GetElement("name").AsText());
    }
}

} // namespace

TMongoConnection &TMongoDictionary::connection() const
{
    if (!m_connection)
        throw EInvalidOperation("TMongoDictionary: no connection");
    return *m_connection;
}

TStringList TMongoDictionary::GetDatabaseNames()
{
    TStringList names;
    // The reply arrives as JSON text and is parsed again to read its "databases" array.
    const PBSONDocument reply = JsonToBson(connection().RunCommand("{ listDatabases: 1 }"));
    addNames(reply->GetElement("databases"), names);
    return names;
}

std::string TMongoDictionary::GetDatabaseName() const
{
    return connection().Database;
}

TStringList TMongoDictionary::GetCollectionNames()
{
    TStringList names;
    const PBSONDocument reply = JsonToBson(connection().RunCommand("{ listCollections: 1 }"));
    // A reply without a cursor document yields an empty list rather than an error.
    const std::shared_ptr<IBSONDocument> cursor = reply->GetElement("cursor").DocumentValue();
    if (cursor)
        addNames(cursor->GetElement("firstBatch"), names);
    return names;
}

TStringList TMongoDictionary::GetFieldNames(const std::string &collection)
{
    TStringList names;
    TMongoWire *wire = connection().Wire();
    if (!wire)
        throw EMongoNotConnected("MongoWire: not connected");
    TMongoWireQuery query(*wire);
    // Only the first document is wanted, so the query asks for one.
    query.NumberToReturn = 1;
    query.Query(collection, nullptr, 0);
    try {
        const PBSONDocument first = std::make_shared<TBSONDocument>();
        if (query.Next(first)) {
            // The keys straight from the decoded document: a round trip through JSON text
            // would copy every value of a document that may be 16 MB, only to drop it.
            std::vector<std::string> keys = first->Keys();
            std::sort(keys.begin(), keys.end());
            // Sorting first lets unique drop a key the document holds twice: keys b, a, b give a,
            // b.
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            for (std::string &key : keys)
                names.Add(std::move(key));
        }
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Debug("TMongoDictionary.GetFieldNames(" + collection + ")" +
                                        error.what());
    }
    return names;
}
