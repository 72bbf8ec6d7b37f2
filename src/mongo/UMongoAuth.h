#pragma once

#include "UMongoWire.h"

#include <string>

struct TScramKeys;

// Logs the wire on. The mechanism comes from the server's list of the user's mechanisms when
// it gives one (SCRAM-SHA-256 before SCRAM-SHA-1); otherwise MONGODB-CR is tried and, when it
// fails in any way, SCRAM-SHA-1. The commands run in the authentication database (empty: the
// wire's database), which the wire keeps afterwards as it was. A SCRAM logon keeps its salted
// password in keys, when given, and takes it from there when it fits.
void Authenticate(TMongoWire &wire, const std::string &user, const std::string &password,
                  const std::string &authDatabase = std::string(), TScramKeys *keys = nullptr);
