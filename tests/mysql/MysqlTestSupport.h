#pragma once

#include "TestServers.h"
#include "TestSupport.h"
#include "UUniConnection.h"

#include <memory>
#include <unistd.h>

// Fills a connection with the test server's settings.
inline void ConfigureTestConnection(TUniConnection &connection, const TTestServer &server,
                                    const std::string &database = std::string())
{
    connection.Server = server.Host;
    connection.Port = server.Port;
    connection.Username = server.User;
    connection.Password = server.Password;
    connection.Database = database;
    connection.SpecificOptions.SetValues("UseUnicode", "True");
}

// A database of its own for one test, dropped afterwards, so that tests running side by side
// never see each other's tables.
class TTestSchema
{
public:
    explicit TTestSchema(const TTestServer &server)
    {
        static int counter = 0;
        Name = "tvx_mysql_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        ConfigureTestConnection(Connection, server);
        Connection.Connect();
        Connection.ExecSQL("drop database if exists `" + Name + "`");
        Connection.ExecSQL("create database `" + Name + "` character set utf8mb4");
        Connection.SetDatabase(Name);
    }
    ~TTestSchema()
    {
        try {
            if (!Connection.Connected())
                Connection.Connect();
            Connection.ExecSQL("drop database if exists `" + Name + "`");
        } catch (const Exception &) {
        }
    }
    TTestSchema(const TTestSchema &) = delete;
    TTestSchema &operator=(const TTestSchema &) = delete;

    std::string Name;
    TUniConnection Connection;
};
