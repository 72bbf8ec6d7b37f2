/*
 * Gives each test a MariaDB database and a MongoDB database of the same name, both dropped at
 * set-up and at tear-down, and a folder of its own for session files, logs and outputs. Runs of
 * the program are spawned as child processes and reaped with wait4. Every check of the MongoDB
 * side goes through the embedded Python script, which is written into the folder and spawned with
 * the servers' addresses ahead of a command (drop, count, names, raw, differ) and that command's
 * arguments. TTableWriter runs its transaction loop on a thread and a connection of its own. The
 * test thread reads its stop flag, transaction count and failure text while it runs.
 */
#include "ReplicationFixture.h"

#include "EndToEndFixture.h"
#include "MysqlTestSupport.h"
#include "TestSupport.h"
#include "UFileUtils.h"
#include "UUniScript.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <sstream>

namespace {

// The independent reader: answers what arrived, and how it differs from the table, without
// any code of this program.
const char *const CheckScript = R"PYTHON(
import sys

import MySQLdb
import pymongo
from bson.codec_options import CodecOptions
from bson.raw_bson import RawBSONDocument

(memory_host, memory_port, ferret_host, ferret_port, ferret_user, ferret_password,
 ferret_auth, database, command) = sys.argv[1:10]
arguments = sys.argv[10:]


def client(server):
    if server == "ferret":
        return pymongo.MongoClient(ferret_host, int(ferret_port), username=ferret_user,
                                   password=ferret_password, authSource=ferret_auth,
                                   serverSelectionTimeoutMS=10000)
    return pymongo.MongoClient(memory_host, int(memory_port), serverSelectionTimeoutMS=10000)


if command == "drop":
    client("memory").drop_database(database)
    if ferret_host:
        client("ferret").drop_database(database)
elif command == "count":
    print(client(arguments[0])[database][arguments[1]].count_documents({}))
elif command == "names":
    for name in sorted(client("memory")[database].list_collection_names()):
        print(name)
elif command == "raw":
    # Each document as its top-level elements' bytes (type, key, value), by key: a server may
    # keep a replaced document's fields in the order they first had, which the bytes of each
    # field do not depend on.
    fixed = {0x01: 8, 0x07: 12, 0x08: 1, 0x09: 8, 0x0A: 0, 0x10: 4, 0x11: 8, 0x12: 8,
             0x13: 16, 0x06: 0, 0x7F: 0, 0xFF: 0}
    collection = client("memory")[database].get_collection(
        arguments[0], codec_options=CodecOptions(document_class=RawBSONDocument))
    for document in collection.find().sort("_id", 1):
        raw = document.raw
        position = 4
        elements = []
        while raw[position] != 0:
            start = position
            kind = raw[position]
            key_end = raw.index(b"\0", position + 1)
            position = key_end + 1
            if kind in fixed:
                position += fixed[kind]
            elif kind in (0x02, 0x0D, 0x0E):
                position += 4 + int.from_bytes(raw[position:position + 4], "little")
            elif kind in (0x03, 0x04):
                position += int.from_bytes(raw[position:position + 4], "little")
            elif kind == 0x05:
                position += 5 + int.from_bytes(raw[position:position + 4], "little")
            elif kind == 0x0B:
                position = raw.index(b"\0", raw.index(b"\0", position) + 1) + 1
            else:
                raise ValueError("BSON type %d" % kind)
            elements.append((raw[start + 1:key_end], raw[start:position].hex()))
        print(" ".join(element for _, element in sorted(elements)))
elif command == "differ":
    server, table, name, host, port, user, password = arguments[:7]
    connection = MySQLdb.connect(host=host, port=int(port), user=user, passwd=password,
                                 db=database, charset="utf8mb4")
    cursor = connection.cursor()
    cursor.execute("SELECT * FROM `%s`" % table)
    columns = [description[0] for description in cursor.description]
    rows = {row[0]: row for row in cursor.fetchall()}
    documents = {document["_id"]: document
                 for document in client(server)[database][name].find()}
    differences = []
    for key, row in sorted(rows.items()):
        document = documents.get(key)
        if document is None:
            differences.append("row %r has no document" % (key,))
            continue
        expected = {column: value for column, value in zip(columns[1:], row[1:])
                    if value is not None}
        got = {field: value for field, value in document.items() if field != "_id"}
        if expected != got:
            differences.append("row %r: table %r, document %r" % (key, expected, got))
    for key in sorted(set(documents) - set(rows)):
        differences.append("document %r has no row" % (key,))
    for line in differences[:5]:
        print(line)
    if len(differences) > 5:
        print("... %d differences in all" % len(differences))
)PYTHON";

} // namespace

// m_ready becomes true only after every step below has run, so TearDown drops nothing for a test
// whose set-up stopped early or failed.
void TReplicationTest::SetUp()
{
    // Each line makes the named server available under the variable (mysql, replication, memory)
    // that is copied into the fixture below.
    TARVELOX_REQUIRE_SERVER(mysql, BinlogMysqlTestServer, "MariaDB (binary log)");
    TARVELOX_REQUIRE_SERVER(replication, BinlogReplicationTestServer, "MariaDB (binary log)");
    TARVELOX_REQUIRE_SERVER(memory, MemoryMongoTestServer, "MongoDB in memory");
    m_mysql = mysql;
    m_replication = replication;
    m_memory = memory;
    // FerretDB is optional: m_ferret may be empty, and each use of it in this fixture checks it
    // before reading its fields.
    m_ferret = MongoTestServer();
    static int counter = 0;
    // The process id plus a counter that grows with each SetUp in this process keep the names
    // apart: in process 4711 the first test gets tvx_repl_4711_1 and the next tvx_repl_4711_2, and
    // tests running at once in other processes get other names.
    m_database = "tvx_repl_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    m_folder = MakeTempFolder(m_database);
    ConfigureTestConnection(m_connection, m_mysql);
    m_connection.Connect();
    // Any database left under this name is dropped first. It is created with utf8mb4, the charset
    // the Python reader also connects with.
    m_connection.ExecSQL("DROP DATABASE IF EXISTS `" + m_database + "`");
    m_connection.ExecSQL("CREATE DATABASE `" + m_database + "` CHARACTER SET utf8mb4");
    m_connection.SetDatabase(m_database);
    // Clears the MongoDB database of the same name on the in-memory server and, when a FerretDB
    // host is configured, on FerretDB too.
    python({"drop"});
    m_ready = true;
}

void TReplicationTest::TearDown()
{
    if (!m_ready)
        return;
    try {
        // The test's own statements may have left the connection closed; reconnecting lets the
        // drop still run.
        if (!m_connection.Connected())
            m_connection.Connect();
        m_connection.ExecSQL("DROP DATABASE IF EXISTS `" + m_database + "`");
    } catch (const std::exception &error) {
        // A failed drop is recorded rather than thrown, so the MongoDB drop below still runs.
        ADD_FAILURE() << "Cannot drop the MariaDB database " << m_database << ": "
                      << error.what();
    }
    python({"drop"});
}

void TReplicationTest::RunSql(const std::string &script)
{
    TUniScript runner(&m_connection);
    runner.SQL = script;
    try {
        runner.Execute();
    } catch (const std::exception &error) {
        // FAIL() returns from this helper only; the calling test goes on, with the failure
        // recorded.
        FAIL() << "SQL failed: " << error.what();
    }
}

std::string TReplicationTest::WriteSession(const std::string &fileName,
                                           const std::string &text) const
{
    // Calling this again with the same file name uses the same path, which is how a test gives a
    // session new keys between runs.
    const std::string path = m_folder + "/" + fileName;
    WriteFile(path, text);
    return path;
}

std::string TReplicationTest::TableSession(const std::string &name, const std::string &table,
                                           const std::string &collection,
                                           const std::string &destFields,
                                           const std::string &keys)
{
    // The keys go last. For example, TableSession("busy", "busy", "busy", "_id|name|v") writes
    // busy.uld with SourceTable=busy, Collection=busy, DestFields=_id|name|v and
    // LoadType=Replicate, each line ending in CRLF.
    return WriteSession(name + ".uld",
                        "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
                        "DestType=MongoCollection\r\nSourceSchema=" +
                            m_database + "\r\nSourceTable=" + table +
                            "\r\nCollection=" + collection + "\r\nDestFields=" + destFields +
                            "\r\n" + keys);
}

std::vector<std::string> TReplicationTest::LogonParameters(const std::string &user,
                                                           const std::string &password) const
{
    // The order is relied on elsewhere: entries 0 to 4 are the mysql_ ones, which
    // FerretLogonParameters keeps, and tests cut values out of entries 0 to 3 by their prefix
    // lengths. The password argument is used only when a user is given.
    return {"mysql_server=" + m_replication.Host,
            "mysql_port=" + std::to_string(m_replication.Port),
            "mysql_username=" + (user.empty() ? m_replication.User : user),
            "mysql_password=" + (user.empty() ? m_replication.Password : password),
            "mysql_database=" + m_database,
            "mongo_host=" + m_memory.Host,
            "mongo_port=" + std::to_string(m_memory.Port),
            "mongo_database=" + m_database};
}

std::vector<std::string> TReplicationTest::FerretLogonParameters() const
{
    std::vector<std::string> parameters = LogonParameters();
    // Keeps the five mysql_ entries and drops the in-memory server's mongo_ ones.
    parameters.resize(5);
    // Without FerretDB only the MariaDB side is returned.
    if (!m_ferret)
        return parameters;
    for (const std::string &parameter :
         {"mongo_host=" + m_ferret->Host, "mongo_port=" + std::to_string(m_ferret->Port),
          "mongo_username=" + m_ferret->User, "mongo_password=" + m_ferret->Password,
          "mongo_auth_database=" + m_ferret->AuthDatabase, "mongo_database=" + m_database})
        parameters.push_back(parameter);
    return parameters;
}

pid_t TReplicationTest::StartReplication(const std::string &sessionFile,
                                         const std::vector<std::string> &parameters)
{
    // The executable, then the session and the log file, then the caller's parameters in their
    // order.
    std::vector<std::string> arguments{TARVELOX_EXECUTABLE, "session=" + sessionFile,
                                       "logfile=" + LogFileName()};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    // Each start gets a new output file: tarvelox-output-1.txt for the first run of the test, -2
    // for the second, and so on.
    return SpawnProcess(arguments,
                        m_folder + "/tarvelox-output-" + std::to_string(++m_runs) + ".txt");
}

int TReplicationTest::WaitFor(pid_t child, rusage *usage)
{
    int status = 0;
    rusage used{};
    // A child id of zero or less, or a wait4 that does not reap that child, gives -1000. wait4
    // blocks until the child ends.
    if (child <= 0 || wait4(child, &status, 0, &used) != child)
        return -1000;
    if (usage)
        *usage = used;
    // A child ended by a signal gives the negative signal number, e.g. -9 for SIGKILL.
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    // A child that neither exited nor was signalled also gives -1000.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

int TReplicationTest::RunReplication(const std::string &sessionFile,
                                     const std::vector<std::string> &parameters, rusage *usage)
{
    // Every run shares run.log. Removing it first means LogText after the run shows only this
    // run's lines.
    std::remove(LogFileName().c_str());
    return WaitFor(StartReplication(sessionFile, parameters), usage);
}

std::string TReplicationTest::LogText() const
{
    // Empty while the program has not yet created its log.
    return FileExists(LogFileName()) ? ReadFile(LogFileName()) : std::string();
}

bool TReplicationTest::WaitForLog(const std::string &text, int seconds) const
{
    // Rereads the whole log on each pass and gives false once the time is up without the text.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (LogText().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string TReplicationTest::python(const std::vector<std::string> &arguments)
{
    // The script is written into the folder on each call, then run with the test's Python.
    const std::string script = m_folder + "/check_replication.py";
    WriteFile(script, CheckScript);
    // Fills the script's first eight arguments in their fixed places, with empty strings for the
    // five FerretDB values when there is none. The command follows as the ninth.
    std::vector<std::string> command{TestPython(),
                                     script,
                                     m_memory.Host,
                                     std::to_string(m_memory.Port),
                                     m_ferret ? m_ferret->Host : std::string(),
                                     m_ferret ? std::to_string(m_ferret->Port) : std::string(),
                                     m_ferret ? m_ferret->User : std::string(),
                                     m_ferret ? m_ferret->Password : std::string(),
                                     m_ferret ? m_ferret->AuthDatabase : std::string(),
                                     m_database};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string output = m_folder + "/python-output.txt";
    const pid_t child = SpawnProcess(command, output);
    const int code = WaitFor(child);
    const std::string text = ReadFile(output);
    // A non-fatal check: the output is returned even when the script failed, so callers' own
    // checks still run.
    EXPECT_EQ(code, 0) << "pymongo check failed: " << text;
    return text;
}

long long TReplicationTest::Count(const std::string &collection, const std::string &server)
{
    const std::string text = python({"count", server, collection});
    // Empty output gives -1. Otherwise stoll reads the number the script printed.
    return text.empty() ? -1 : std::stoll(text);
}

std::vector<std::string> TReplicationTest::RawDocuments(const std::string &collection)
{
    std::vector<std::string> documents;
    // One line per document in _id order, each line holding the document's elements in hex,
    // separated by spaces and sorted by field name.
    std::istringstream lines(python({"raw", collection}));
    for (std::string line; std::getline(lines, line);)
        documents.push_back(line);
    return documents;
}

std::string TReplicationTest::TableDifferences(const std::string &table,
                                               const std::string &collection,
                                               const std::string &server)
{
    // Reads the table as the test user. The result is empty when the table and the collection
    // agree, otherwise up to five difference lines plus a total.
    return python({"differ", server, table, collection, m_mysql.Host,
                   std::to_string(m_mysql.Port), m_mysql.User, m_mysql.Password});
}

std::vector<std::string> TReplicationTest::CollectionNames()
{
    std::vector<std::string> names;
    // Names come sorted, and only from the in-memory server.
    std::istringstream lines(python({"names"}));
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

// firstNewId is the first id the writer inserts. Every insert and key change takes the next one,
// so the writer never reuses an id.
TTableWriter::TTableWriter(const TTestServer &server, const std::string &database,
                           const std::string &table, unsigned seed, int firstNewId)
    : m_server(server), m_database(database), m_table(table), m_seed(seed), m_nextId(firstNewId)
{}

TTableWriter::~TTableWriter()
{
    // Joins the thread before it is destroyed; destroying a joinable std::thread would end the
    // process.
    Stop();
}

void TTableWriter::Start()
{
    // The flag is reset before the thread starts, so a writer stopped earlier can run again.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void TTableWriter::Stop()
{
    // The loop checks the flag only between transactions, so the transaction in progress still
    // commits before join returns.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::string TTableWriter::Failure() const
{
    // run writes m_failure from its own thread, so reading it takes the same lock.
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void TTableWriter::run()
{
    try {
        TUniConnection connection;
        // Runs on a connection of its own, so the test's connection stays free for the test
        // thread.
        ConfigureTestConnection(connection, m_server, m_database);
        connection.Connect();
        // The same seed gives the same sequence of statements, ids and values.
        std::mt19937 random(m_seed);
        const std::string table = "`" + m_table + "`";
        while (!m_stop) {
            // Each transaction holds one to three statements.
            const int statements = std::uniform_int_distribution<int>(1, 3)(random);
            connection.ExecSQL("START TRANSACTION");
            for (int statement = 0; statement < statements; ++statement) {
                // Of ten kinds, 0 to 3 insert, 4 to 6 update values, 7 changes a key and 8 to 9
                // delete.
                const int kind = std::uniform_int_distribution<int>(0, 9)(random);
                // Ids from the table's first rows up, so that changes meet rows that are there.
                const int id = std::uniform_int_distribution<int>(1, m_nextId)(random);
                // The value is shared by the name and v. On updates, a value divisible by 5 (for
                // example -15, 0 or 1000) sets name to NULL.
                const int value = std::uniform_int_distribution<int>(-1000, 1000)(random);
                if (kind < 4) {
                    // A new row takes the next id, e.g. 50001 for a writer built with firstNewId
                    // 50001, and its name reads 'new ' followed by the value.
                    connection.ExecSQL("INSERT INTO " + table + " VALUES (" +
                                       std::to_string(m_nextId++) + ", 'new " +
                                       std::to_string(value) + "', " + std::to_string(value) +
                                       ")");
                } else if (kind < 7) {
                    connection.ExecSQL("UPDATE " + table + " SET v = " + std::to_string(value) +
                                       ", name = " + (value % 5 == 0 ? std::string("NULL")
                                                                     : "'changed " +
                                                                           std::to_string(value) +
                                                                           "'") +
                                       " WHERE id = " + std::to_string(id));
                } else if (kind < 8) {
                    // A key that changes: the old document goes, the new one comes.
                    connection.ExecSQL("UPDATE IGNORE " + table + " SET id = " +
                                       std::to_string(m_nextId++) +
                                       " WHERE id = " + std::to_string(id));
                } else {
                    // An id with no row deletes nothing, and the transaction goes on.
                    connection.ExecSQL("DELETE FROM " + table + " WHERE id = " +
                                       std::to_string(id));
                }
            }
            connection.ExecSQL("COMMIT");
            // Counted only after COMMIT, so Transactions() tells how many committed.
            ++m_transactions;
        }
    } catch (const std::exception &error) {
        // The first exception ends the loop; its text is kept for Failure().
        const std::lock_guard lock(m_mutex);
        m_failure = error.what();
    }
}
