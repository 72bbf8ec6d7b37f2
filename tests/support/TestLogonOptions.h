#pragma once

// For tests that link the MySQL and MongoDB sides: header only, so that the support library
// itself needs neither.

#include "TestServers.h"
#include "UMongoLogonOption.h"
#include "UMysqlDBLogonOption.h"

#include <string>

// The logon options as the logon dialogs fill them for the test servers' accounts, both on
// the given database.
inline void FillLogonOptions(const TTestServer &mysql, const TTestServer &mongo,
                             const std::string &database, TMysqlDBLogonOption &source,
                             TMongoLogonOption &target)
{
    source.Server = mysql.Host;
    source.Port = std::to_string(mysql.Port);
    source.Username = mysql.User;
    source.Password = mysql.Password;
    source.Database = database;
    source.UseUnicode = "True";
    target.Host = mongo.Host;
    target.Port = mongo.Port;
    target.Database = database;
    target.Username = mongo.User;
    target.Password = mongo.Password;
    target.AuthDatabase = mongo.AuthDatabase;
}
