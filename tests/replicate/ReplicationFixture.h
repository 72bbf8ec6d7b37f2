#pragma once

#include "TestServers.h"
#include "UUniConnection.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs the real tarvelox binary as a replication run between a database of its own on the
// binary-log MariaDB and a database of the same name on the in-memory MongoDB server (whose
// updates and deletes by _id do not slow with a collection's size), and checks what arrived
// with independent clients: pymongo, and MySQLdb for the table. The run logs on as the
// replication user, who holds only REPLICATION SLAVE, BINLOG MONITOR and SELECT; the test
// changes the tables as the test user. A derived SetUp calls this one first and returns when
// it is not Ready.
class TReplicationTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    bool Ready() const { return m_ready; }
    const std::string &Database() const { return m_database; }
    const std::string &Folder() const { return m_folder; }
    const TTestServer &Mysql() const { return m_mysql; }
    // A connection to the test's database as the test user.
    TUniConnection &Connection() { return m_connection; }
    void Exec(const std::string &sql) { m_connection.ExecSQL(sql); }
    // Runs a script of statements (delimited by ";") as the test user.
    void RunSql(const std::string &script);

    // A session file of one table into a collection (Replicate unless other keys say), in the
    // test's folder; answers its path.
    std::string TableSession(const std::string &name, const std::string &table,
                             const std::string &collection, const std::string &destFields,
                             const std::string &keys = "LoadType=Replicate\r\n");
    std::string WriteSession(const std::string &fileName, const std::string &text) const;
    // mysql_... (the replication user, unless another is given) and mongo_... parameters.
    std::vector<std::string> LogonParameters(const std::string &user = {},
                                             const std::string &password = {}) const;
    // The same with the MongoDB side on FerretDB, whose test user logs on.
    std::vector<std::string> FerretLogonParameters() const;

    // tarvelox session=<file> logfile=<test's log> <parameters>: the exit code (-1 when it
    // did not end by itself); usage, when given, receives the process's resource use.
    int RunReplication(const std::string &sessionFile,
                       const std::vector<std::string> &parameters, rusage *usage = nullptr);
    // Starts it without waiting; the caller waits (WaitFor) or signals it.
    pid_t StartReplication(const std::string &sessionFile,
                           const std::vector<std::string> &parameters);
    // Waits for the child; its exit code, or -signal when a signal ended it.
    static int WaitFor(pid_t child, rusage *usage = nullptr);
    std::string LogFileName() const { return m_folder + "/run.log"; }
    std::string LogText() const;
    // Waits (up to the seconds) until the log holds the text.
    bool WaitForLog(const std::string &text, int seconds = 60) const;

    // From pymongo: the collection's document count; its documents by _id, each as the raw
    // BSON bytes of its elements in hexadecimal, by field name; the differences between the table (read with MySQLdb as the test
    // user) and the collection, each row's id going to _id and each other column to the
    // field of its name (NULL: no field): empty when they agree, else the first ones.
    long long Count(const std::string &collection, const std::string &server = "memory");
    std::vector<std::string> RawDocuments(const std::string &collection);
    std::string TableDifferences(const std::string &table, const std::string &collection,
                                 const std::string &server = "memory");
    // The collections of the test's MongoDB database.
    std::vector<std::string> CollectionNames();

private:
    std::string python(const std::vector<std::string> &arguments);

    bool m_ready = false;
    std::string m_database;
    std::string m_folder;
    TTestServer m_mysql;
    TTestServer m_replication;
    TTestServer m_memory;
    std::optional<TTestServer> m_ferret;
    TUniConnection m_connection;
    int m_runs = 0;
};

// A thread that keeps changing a table of the test's database (id INT PRIMARY KEY, name
// VARCHAR, v INT) with inserts, updates (of values and of keys) and deletes in transactions of
// one to a few rows, as the seed draws them, until it is stopped.
class TTableWriter
{
public:
    TTableWriter(const TTestServer &server, const std::string &database, const std::string &table,
                 unsigned seed, int firstNewId);
    ~TTableWriter();
    TTableWriter(const TTableWriter &) = delete;
    TTableWriter &operator=(const TTableWriter &) = delete;

    void Start();
    void Stop();
    int Transactions() const { return m_transactions.load(); }
    // What went wrong in the thread, empty when nothing did.
    std::string Failure() const;

private:
    void run();

    TTestServer m_server;
    std::string m_database;
    std::string m_table;
    unsigned m_seed;
    int m_nextId;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_transactions = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::string m_failure;
};
