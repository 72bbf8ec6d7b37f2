#pragma once

#include "UObject.h"

#include <memory>
#include <string>

// What the factory needs of the source connection: its provider's name.
class IProviderConnection
{
public:
    virtual ~IProviderConnection() = default;
    virtual std::string ProviderName() const = 0;
};

// What the factory needs of the database reader it makes by name.
class IConnectionReader
{
public:
    virtual ~IConnectionReader() = default;
    virtual void SetConnection(IProviderConnection &connection) = 0;
};

inline constexpr const char *UniDBReaderClassName = "UUniDBReader.TUniDBReader";

// Makes the database readers of the source options for the one source connection.
class TDBConvertObjectFactory
{
public:
    // The source connection, not owned; set by the application object.
    IProviderConnection *Connection = nullptr;

    // A reader (a TUniDBReader of the database side) on Connection.
    std::unique_ptr<TObject> NewReader() const;
    // The normalised kind of the connection's provider ("Mysql").
    std::string ConnectionKind() const;
};
