/*
 * Test helpers that check what the writer stored by reading it back with a separate pymongo
 * client. Each check builds a Python script that logs on to the test server, binds db to the test
 * database, appends the caller's body and runs it through the shell, returning what it printed.
 * connectTo and connect log a TMongoConnection on with the same server settings.
 */
#include "TMongoWriterTestSupport.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Wraps text in single quotes for the shell; each embedded quote ends the quoted run, adds an
// escaped quote and reopens it, e.g. it's becomes 'it'\''s'.
std::string shellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

std::string authDatabaseOf(const TTestServer &server)
{
    // An empty AuthDatabase falls back to the test database as authSource.
    return server.AuthDatabase.empty() ? server.Database : server.AuthDatabase;
}

std::string runPython(const TTestServer &server, const std::string &body)
{
    const std::string script = "import sys, json, datetime, pymongo\n"
                               "from bson.int64 import Int64\n"
                               "client = pymongo.MongoClient('" +
                               server.Host + "', " + std::to_string(server.Port) + ", username='" +
                               server.User + "', password='" + server.Password +
                               "', authSource='" + authDatabaseOf(server) +
                               "', serverSelectionTimeoutMS=10000)\n"
                               "db = client['" +
                               server.Database + "']\n" + body;
    // stderr is merged into the pipe so a Python traceback comes back in the returned text; if
    // popen fails the result is empty.
    const std::string command = TestPython() + " -c " + shellQuote(script) + " 2>&1";
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t count = 0;
        // Reads 4096-byte chunks until fread returns zero at end of output.
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        ::pclose(pipe);
    }
    return output;
}

std::string dumpCollection(const TTestServer &server, const std::string &collection,
                           const std::string &sortField, bool withId)
{
    // bool is tested before int because Python bools are ints, and Int64 before int because Int64
    // subclasses int; otherwise true would print as int32:1.
    return runPython(
        server, "def t(v):\n"
                "    if isinstance(v, bool): return 'bool:' + str(v).lower()\n"
                "    if isinstance(v, Int64): return 'int64:%d' % v\n"
                "    if isinstance(v, int): return 'int32:%d' % v\n"
                "    if isinstance(v, float): return 'double:%r' % v\n"
                "    if isinstance(v, datetime.datetime): return 'date:' + "
                "v.strftime('%Y-%m-%d %H:%M:%S')\n"
                "    if isinstance(v, str): return 'string:' + v\n"
                "    if isinstance(v, dict): return 'document:{' + ','.join(k + '=' + t(x) "
                "for k, x in v.items()) + '}'\n"
                "    if isinstance(v, list): return 'array:[' + ','.join(t(x) for x in v) + ']'\n"
                "    if v is None: return 'null'\n"
                "    return type(v).__name__\n"
                "for d in db['" +
                    collection + "'].find({}).sort('" + sortField +
                    "', 1):\n"
                    "    print(' '.join(k + '=' + t(v) for k, v in d.items() if " +
                    (withId ? "True" : "k != '_id'") + "))\n");
}

std::string countOf(const TTestServer &server, const std::string &collection)
{
    return runPython(server, "print(db['" + collection + "'].count_documents({}))\n");
}

std::string freshCollection(const TTestServer &server, const std::string &name)
{
    // The process id keeps concurrent test processes apart, and the drop clears documents left by
    // an earlier run with the same id.
    const std::string collection = name + "_" + std::to_string(::getpid());
    runPython(server, "db['" + collection + "'].drop()\n");
    return collection;
}

void connectTo(TMongoConnection &connection, const TTestServer &server)
{
    connection.Host = server.Host;
    connection.Port = server.Port;
    connection.Database = server.Database;
    connection.Username = server.User;
    connection.Password = server.Password;
    connection.AuthDatabase = server.AuthDatabase;
    connection.Connect();
}

std::unique_ptr<TMongoConnection> connect(const TTestServer &server)
{
    auto connection = std::make_unique<TMongoConnection>();
    connectTo(*connection, server);
    return connection;
}
