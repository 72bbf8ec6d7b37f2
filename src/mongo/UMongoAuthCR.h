#pragma once

#include "UMongoWire.h"

#include <string>

// The password digest both MongoDB mechanisms of the legacy servers use: lowercase hexadecimal
// MD5 of user + ":mongo:" + password.
std::string HashedPassword(const std::string &user, const std::string &password);

// MONGODB-CR against the wire's database.
void AuthenticateCR(TMongoWire &wire, const std::string &user, const std::string &password);
// {"logout": 1}; fails with EMongoException "MongoWire: logout failed" unless "ok" is 1.
void Logout(TMongoWire &wire);

std::string AuthenticationFailedText(const std::string &user);
