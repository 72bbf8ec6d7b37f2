#pragma once

#include "UMongoConnection.h"

#include "TestServers.h"

#include <memory>
#include <string>

// Helpers of the writer tests against the test server; documents are read back with pymongo,
// a client that shares no code with this program.

std::string authDatabaseOf(const TTestServer &server);
// Runs a pymongo script with "db" bound to the test database; returns what it printed.
std::string runPython(const TTestServer &server, const std::string &body);
// Each document of the collection on one line, fields in stored order (without _id unless
// asked for), each as name=kind:value; sorted by the given field.
std::string dumpCollection(const TTestServer &server, const std::string &collection,
                           const std::string &sortField, bool withId = false);
// The number of documents, followed by a line break.
std::string countOf(const TTestServer &server, const std::string &collection);
// A collection name of this test process alone, dropped beforehand.
std::string freshCollection(const TTestServer &server, const std::string &name);
std::unique_ptr<TMongoConnection> connect(const TTestServer &server);
// Logs the connection on to the test server.
void connectTo(TMongoConnection &connection, const TTestServer &server);
