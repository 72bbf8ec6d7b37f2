#pragma once

#include "TestServers.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

class TUniConnection;

// Starts a child process whose output goes to the file; the environment entries replace the
// inherited ones. The caller waits for it.
pid_t SpawnProcess(const std::vector<std::string> &arguments, const std::string &outputFile,
                   const std::vector<std::pair<std::string, std::string>> &environment = {});

// One stored document as the independent client reads it: field name -> "type:value", the type
// being the BSON type's alias ("int", "long", "double", "decimal", "string", "date", "bool",
// "object", "array", "objectId", "binData", ...) and the value its canonical text (strings and
// embedded values as JSON, dates as yyyy-mm-ddThh:mm:ss.zzz in UTC, doubles as Python writes
// them, decimals with every digit, binary data as "<subtype>:<hex>", above 64 bytes as
// "<subtype>:<count> bytes, sha256 <hex>").
using TStoredDocument = std::map<std::string, std::string>;

// A MongoDB peer that takes every insert and keeps the documents in a file
// (tests/support/mongo_sink.py): for values the test server cannot store. Logged on to without
// a user; stopped by its process id when destroyed.
class TMongoSink
{
public:
    explicit TMongoSink(const std::string &documentsFile);
    ~TMongoSink();
    TMongoSink(const TMongoSink &) = delete;
    TMongoSink &operator=(const TMongoSink &) = delete;

    // 0 when it did not start.
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// A column of the table of every column type MariaDB 10.11 has: its name and type, the SQL
// values of the table's rows 1 and 3 (row 2 is NULL in every column), and how its values
// arrive in MongoDB as the server's own text of them says ("int": a 64-bit integer of the
// same number; "double": a double of the same number; "decimal128": a Decimal128 of the same
// digits; "bool"; "bytes": binary data of the same bytes; "hex": a string of their upper-case
// hexadecimal digits; "date": a date of the same instant to the millisecond; "text": a string
// of the same characters; "json": the same document or array, null members of objects left
// out). An empty text and the zero date leave the field out.
struct TColumnTypeCase
{
    const char *Name;
    const char *Type;
    const char *First;
    const char *Third;
    const char *Arrives;
};
// Every case; withWideDecimal adds a DECIMAL(30,5), which FerretDB 1 cannot store.
std::vector<TColumnTypeCase> ColumnTypeCases(bool withWideDecimal);
// The statements that make the table of the cases: id INT PRIMARY KEY, parent_id INT (1, 1, 2
// for rows 1 to 3, with an index), then a column per case.
std::string ColumnTypesTableSql(const std::string &table,
                                const std::vector<TColumnTypeCase> &cases);

// Runs the real tarvelox binary as a child process against a MariaDB database and a MongoDB
// database that exist only for the current test; both carry the same unique name, so that the
// plain logon parameters, which the two sides share, name both. The child inherits this
// process's environment (HOME, XDG_CONFIG_HOME and the documents folder of the test run).
class TEndToEndTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements on the test's MariaDB database; fails the test on an error.
    void RunSql(const std::string &script);
    // Connects to the MariaDB server as the test user, without a default database.
    void ConnectToMysql(TUniConnection &connection) const;

    // Writes a session file into the test's folder and answers its full name.
    std::string WriteSession(const std::string &fileName, const std::string &text) const;
    // Adds "SourceDB" and "TargetDB" sections as the program's logon options save them.
    void AddLogonSections(const std::string &sessionFile, const std::string &mongoPassword) const;
    // mysql_... and mongo_... parameters for both sides.
    std::vector<std::string> PrefixedLogonParameters() const;
    // The same with a sink on the given port as the MongoDB side.
    std::vector<std::string> SinkLogonParameters(int port) const;

    // tarvelox session=<file> logfile=<log> <parameters>; answers the exit code.
    int RunSession(const std::string &sessionFile, const std::vector<std::string> &parameters);
    // The same with environment entries that replace the inherited ones.
    int RunSession(const std::string &sessionFile, const std::vector<std::string> &parameters,
                   const std::vector<std::pair<std::string, std::string>> &environment);
    // Runs a program (or an executable script) with the arguments; answers the exit code and
    // leaves what it printed in output.
    int RunProgram(const std::vector<std::string> &arguments, std::string &output);
    std::string LogFileName() const { return m_folder + "/run.log"; }
    std::string LogText() const;

    // Answers from the independent client (pymongo).
    long long Count(const std::string &collection);
    std::vector<std::string> CollectionNames();
    // The documents sorted by the given field.
    std::vector<TStoredDocument> Documents(const std::string &collection,
                                           const std::string &sortField = "_id");
    void InsertDocument(const std::string &collection, const std::string &json);
    // An ascending unique index of the collection on the field.
    void CreateUniqueIndex(const std::string &collection, const std::string &field);
    // A user of the test's MongoDB database with the given SCRAM mechanisms ("SCRAM-SHA-1",
    // "SCRAM-SHA-1,SCRAM-SHA-256"); the test drops it again.
    void CreateMongoUser(const std::string &name, const std::string &password,
                         const std::string &mechanisms);
    void DropMongoUser(const std::string &name);
    // What a sink kept, read as Documents reads a collection.
    std::vector<TStoredDocument> SinkDocuments(const std::string &documentsFile,
                                               const std::string &sortField = "_id");
    // The collection's indexes as pymongo lists them: name -> "unique " when unique, then the
    // keys as "field:order" joined by ",".
    std::map<std::string, std::string> Indexes(const std::string &collection);
    // Whether the test's MongoDB server is FerretDB 1, which stores no Decimal128 values.
    bool ServerIsFerretDB1();

    std::string m_database;
    std::string m_folder;
    TTestServer m_mysql;
    TTestServer m_mongo;
    bool m_ready = false;

private:
    std::string python(const std::vector<std::string> &arguments);
    static std::vector<TStoredDocument> parseDocuments(const std::string &text);
    int m_runs = 0;
};
