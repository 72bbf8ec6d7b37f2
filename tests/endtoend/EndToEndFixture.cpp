/*
 * Gives each end-to-end test a fresh MariaDB database, a Mongo database of the same name and a
 * temporary folder. SetUp creates them and TearDown drops them. Tests run the program's executable
 * as a child process with a session file, a log file and logon parameters, then check the Mongo
 * side through a Python pymongo script written to the folder, so that no code of the program
 * judges its own results. TMongoSink instead starts a Python sink that stores documents in a file
 * and reports its port. ColumnTypeCases and ColumnTypesTableSql build a table with one column per
 * MariaDB type.
 */
#include "EndToEndFixture.h"

#include "TestLogonOptions.h"
#include "TestSupport.h"
#include "UMongoLogonOption.h"
#include "UMysqlDBLogonOption.h"
#include "UUniConnection.h"
#include "UUniScript.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace {

// The independent reader: answers what arrived, without any code of this program.
const char *const MongoCheckScript = R"PYTHON(
import datetime
import hashlib
import json
import sys

import bson
import bson.decimal128
import pymongo

host, port, user, password, auth_database, database, command = sys.argv[1:8]
arguments = sys.argv[8:]
options = {}
if user:
    options = {"username": user, "password": password, "authSource": auth_database or "admin"}
client = pymongo.MongoClient(host, int(port), serverSelectionTimeoutMS=10000, **options)
db = client[database]


def type_and_text(value):
    if isinstance(value, bool):
        return "bool", "true" if value else "false"
    if isinstance(value, bson.int64.Int64):
        return "long", str(int(value))
    if isinstance(value, int):
        return "int", str(value)
    if isinstance(value, float):
        return "double", repr(value)
    if isinstance(value, str):
        return "string", json.dumps(value, ensure_ascii=False)
    if isinstance(value, datetime.datetime):
        return "date", value.isoformat(timespec="milliseconds")
    if isinstance(value, (dict, list)):
        kind = "object" if isinstance(value, dict) else "array"
        return kind, json.dumps(value, ensure_ascii=False, default=str)
    if isinstance(value, bson.objectid.ObjectId):
        return "objectId", str(value)
    if isinstance(value, bson.decimal128.Decimal128):
        return "decimal", str(value)
    if isinstance(value, bytes):
        # Subtype 0 comes as plain bytes, the others as Binary with their subtype.
        data = bytes(value)
        text = data.hex() if len(data) <= 64 else "%d bytes, sha256 %s" % (
            len(data), hashlib.sha256(data).hexdigest())
        return "binData", "%d:%s" % (getattr(value, "subtype", 0), text)
    return type(value).__name__, str(value)


if command == "drop":
    client.drop_database(database)
elif command == "count":
    print(db[arguments[0]].count_documents({}))
elif command == "names":
    for name in sorted(db.list_collection_names()):
        # The runs' claims on their targets: listed only while a claim is still held, which
        # no finished run leaves.
        if name == "tarvelox_leases" and db[name].count_documents({}) == 0:
            continue
        print(name)
elif command == "insert":
    db[arguments[0]].insert_one(json.loads(arguments[1]))
elif command in ("documents", "file"):
    if command == "documents":
        found = db[arguments[0]].find().sort(arguments[1], 1)
    else:
        with open(arguments[0], "rb") as stored:
            found = sorted(bson.decode_file_iter(stored), key=lambda document: document[arguments[1]])
    for index, document in enumerate(found):
        for key, value in document.items():
            kind, text = type_and_text(value)
            print(f"{index}\t{key}\t{kind}:{text}")
elif command == "uniqueindex":
    db[arguments[0]].create_index(arguments[1], unique=True)
elif command == "createuser":
    db.command("createUser", arguments[0], pwd=arguments[1], roles=[],
               mechanisms=arguments[2].split(","))
elif command == "dropuser":
    db.command("dropUser", arguments[0])
elif command == "indexes":
    for name, info in sorted(db[arguments[0]].index_information().items()):
        fields = ",".join("%s:%s" % (field, int(order)) for field, order in info["key"])
        print("%s\t%s%s" % (name, "unique " if info.get("unique") else "", fields))
elif command == "ferretdb1":
    version = str(db.command("buildInfo").get("ferretdbVersion", ""))
    print("yes" if version.startswith(("v0.", "v1.")) else "no")
)PYTHON";

// Runs a process to completion. It returns -1 when fork or waitpid fails or the child ends by a
// signal, and otherwise the exit code; that code is 127 when the program could not be executed.
int spawn(const std::vector<std::string> &arguments, const std::string &outputFile,
          const std::vector<std::pair<std::string, std::string>> &environment = {})
{
    const pid_t child = SpawnProcess(arguments, outputFile, environment);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Combines the process id with a per-process counter, such as tvx_e2e_4242_1, so tests in one run
// or in parallel processes do not share databases.
std::string uniqueDatabaseName()
{
    static int counter = 0;
    return "tvx_e2e_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Connects without choosing a database, so callers can create, drop or select one.
void connectTo(TUniConnection &connection, const TTestServer &server)
{
    connection.Server = server.Host;
    connection.Port = server.Port;
    connection.Username = server.User;
    connection.Password = server.Password;
    connection.SpecificOptions.SetValues("UseUnicode", "True");
    connection.Connect();
}

} // namespace

// Starts a child with its output redirected to outputFile, truncated first, and returns its pid,
// or -1 when fork fails; the caller must wait for it. execv does not search PATH, so arguments[0]
// must be a path. If the output file cannot be opened, the child keeps the parent's output.
pid_t SpawnProcess(const std::vector<std::string> &arguments, const std::string &outputFile,
                   const std::vector<std::pair<std::string, std::string>> &environment)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    // execv needs argv to end in a null pointer.
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A group of its own: a signal meant for it (or for a server the test stops) never
        // reaches the test.
        setpgid(0, 0);
        const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            close(output);
        }
        // The environment of this process (HOME, XDG_*) goes with the child.
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        // _exit skips the atexit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    return child;
}

// The database is dropped before it is created, in case a crashed earlier run left one of that
// name. The Mongo database is dropped too. m_ready is set only after all of this succeeds, so
// TearDown skips cleanup when SetUp stopped early.
void TEndToEndTest::SetUp()
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TARVELOX_REQUIRE_SERVER(mongo, MongoTestServer, "FerretDB");
    m_mysql = mysql;
    m_mongo = mongo;
    m_database = uniqueDatabaseName();
    m_folder = MakeTempFolder(m_database);
    TUniConnection connection;
    connectTo(connection, m_mysql);
    connection.ExecSQL("DROP DATABASE IF EXISTS `" + m_database + "`");
    connection.ExecSQL("CREATE DATABASE `" + m_database + "` CHARACTER SET utf8mb4");
    python({"drop"});
    m_ready = true;
}

void TEndToEndTest::TearDown()
{
    if (!m_ready)
        return;
    // A failed MariaDB drop is recorded rather than thrown, so the Mongo drop below still runs.
    try {
        TUniConnection connection;
        connectTo(connection, m_mysql);
        connection.ExecSQL("DROP DATABASE IF EXISTS `" + m_database + "`");
    } catch (const std::exception &error) {
        ADD_FAILURE() << "Cannot drop the MariaDB database " << m_database << ": " << error.what();
    }
    python({"drop"});
}

void TEndToEndTest::ConnectToMysql(TUniConnection &connection) const
{
    connectTo(connection, m_mysql);
}

// TUniScript runs a script of several statements in the test database. FAIL only returns from this
// function, so the caller goes on after a failure.
void TEndToEndTest::RunSql(const std::string &script)
{
    TUniConnection connection;
    connectTo(connection, m_mysql);
    connection.SetDatabase(m_database);
    TUniScript runner(&connection);
    runner.SQL = script;
    try {
        runner.Execute();
    } catch (const std::exception &error) {
        FAIL() << "SQL failed: " << error.what();
    }
}

std::string TEndToEndTest::WriteSession(const std::string &fileName, const std::string &text) const
{
    // Session files live in the test's temporary folder, and the full path is returned for the
    // session= argument.
    const std::string path = m_folder + "/" + fileName;
    WriteFile(path, text);
    return path;
}

void TEndToEndTest::AddLogonSections(const std::string &sessionFile,
                                     const std::string &mongoPassword) const
{
    // Both logon option sets are saved with their passwords into the SourceDB and TargetDB
    // sections. The Mongo password comes from the argument, which lets a test try other
    // credentials.
    TMysqlDBLogonOption source;
    TMongoLogonOption target;
    FillLogonOptions(m_mysql, m_mongo, m_database, source, target);
    source.SavePassword = true;
    source.SaveToIni(sessionFile, "SourceDB");
    target.Password = mongoPassword;
    target.SavePassword = true;
    target.SaveToIni(sessionFile, "TargetDB");
}

// Points the Mongo side at the local sink on the given port, with no credentials.
std::vector<std::string> TEndToEndTest::SinkLogonParameters(int port) const
{
    return {"mysql_server=" + m_mysql.Host,
            "mysql_port=" + std::to_string(m_mysql.Port),
            "mysql_username=" + m_mysql.User,
            "mysql_password=" + m_mysql.Password,
            "mysql_database=" + m_database,
            "mongo_host=127.0.0.1",
            "mongo_port=" + std::to_string(port),
            "mongo_database=" + m_database};
}

TMongoSink::TMongoSink(const std::string &documentsFile)
{
    // The child's output goes into the pipe, and the parent reads the sink's first line from it to
    // learn the port.
    int output[2];
    if (pipe(output) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        const std::string script = std::string(TARVELOX_SOURCE_DIR) + "/tests/support/mongo_sink.py";
        const std::string python = TestPython();
        execl(python.c_str(), python.c_str(), script.c_str(), documentsFile.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    // Closing the write end here lets the read loop see end of file when the child exits without
    // printing anything.
    close(output[1]);
    std::string line;
    char character = 0;
    // Reads one byte at a time so it stops exactly at the first newline.
    while (read(output[0], &character, 1) == 1 && character != '\n')
        line += character;
    close(output[0]);
    // No output leaves port 0. A line that is not a number makes std::stoi throw.
    m_port = line.empty() ? 0 : std::stoi(line);
}

TMongoSink::~TMongoSink()
{
    // Nothing to stop when fork failed or no child was started.
    if (m_pid <= 0)
        return;
    // SIGTERM ends the sink, and waitpid reaps it so no zombie remains.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

std::vector<std::string> TEndToEndTest::PrefixedLogonParameters() const
{
    // Unlike SinkLogonParameters, this gives full credentials for the real Mongo server.
    return {"mysql_server=" + m_mysql.Host,
            "mysql_port=" + std::to_string(m_mysql.Port),
            "mysql_username=" + m_mysql.User,
            "mysql_password=" + m_mysql.Password,
            "mysql_database=" + m_database,
            "mongo_host=" + m_mongo.Host,
            "mongo_port=" + std::to_string(m_mongo.Port),
            "mongo_username=" + m_mongo.User,
            "mongo_password=" + m_mongo.Password,
            "mongo_database=" + m_database,
            "mongo_auth_database=" + m_mongo.AuthDatabase};
}

int TEndToEndTest::RunSession(const std::string &sessionFile,
                              const std::vector<std::string> &parameters)
{
    // Runs with no extra environment.
    return RunSession(sessionFile, parameters, {});
}

int TEndToEndTest::RunSession(const std::string &sessionFile,
                              const std::vector<std::string> &parameters,
                              const std::vector<std::pair<std::string, std::string>> &environment)
{
    // The old log is removed so LogText shows only this run. m_runs gives each run its own output
    // file.
    std::remove(LogFileName().c_str());
    std::vector<std::string> arguments{TARVELOX_EXECUTABLE, "session=" + sessionFile,
                                       "logfile=" + LogFileName()};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    return spawn(arguments, m_folder + "/tarvelox-output-" + std::to_string(++m_runs) + ".txt",
                 environment);
}

void TEndToEndTest::CreateMongoUser(const std::string &name, const std::string &password,
                                    const std::string &mechanisms)
{
    python({"createuser", name, password, mechanisms});
}

void TEndToEndTest::CreateUniqueIndex(const std::string &collection, const std::string &field)
{
    python({"uniqueindex", collection, field});
}

void TEndToEndTest::DropMongoUser(const std::string &name)
{
    python({"dropuser", name});
}

// Runs any program and returns its exit code, with stdout and stderr together in output.
int TEndToEndTest::RunProgram(const std::vector<std::string> &arguments, std::string &output)
{
    const std::string outputFile =
        m_folder + "/program-output-" + std::to_string(++m_runs) + ".txt";
    const int code = spawn(arguments, outputFile);
    output = ReadFile(outputFile);
    return code;
}

std::string TEndToEndTest::LogText() const
{
    return ReadFile(LogFileName());
}

std::string TEndToEndTest::python(const std::vector<std::string> &arguments)
{
    // The script and its output file are rewritten on each call, so output is read before the next
    // call. A non-zero exit is recorded as a failure, but the text is still returned.
    const std::string script = m_folder + "/check_mongo.py";
    WriteFile(script, MongoCheckScript);
    std::vector<std::string> command{
        TestPython(), script,           m_mongo.Host,         std::to_string(m_mongo.Port),
        m_mongo.User, m_mongo.Password, m_mongo.AuthDatabase, m_database};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string output = m_folder + "/python-output.txt";
    const int code = spawn(command, output);
    const std::string text = ReadFile(output);
    EXPECT_EQ(code, 0) << "pymongo check failed: " << text;
    return text;
}

long long TEndToEndTest::Count(const std::string &collection)
{
    const std::string text = python({"count", collection});
    // Returns -1 when the script printed nothing, for example when it failed.
    return text.empty() ? -1 : std::stoll(text);
}

std::vector<std::string> TEndToEndTest::CollectionNames()
{
    std::vector<std::string> names;
    std::istringstream lines(python({"names"}));
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

std::vector<TStoredDocument> TEndToEndTest::Documents(const std::string &collection,
                                                      const std::string &sortField)
{
    // The script sorts documents by sortField, which fixes their indexes.
    return parseDocuments(python({"documents", collection, sortField}));
}

std::vector<TStoredDocument> TEndToEndTest::SinkDocuments(const std::string &documentsFile,
                                                          const std::string &sortField)
{
    // Reads the BSON file the sink wrote, sorted the same way.
    return parseDocuments(python({"file", documentsFile, sortField}));
}

// Maps each index name to its text, such as "unique a:1".
std::map<std::string, std::string> TEndToEndTest::Indexes(const std::string &collection)
{
    std::map<std::string, std::string> indexes;
    std::istringstream lines(python({"indexes", collection}));
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            indexes[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return indexes;
}

bool TEndToEndTest::ServerIsFerretDB1()
{
    // The script prints exactly "yes" or "no", so only "yes\n" counts.
    return python({"ferretdb1"}) == "yes\n";
}

// Each line reads "index<TAB>key<TAB>kind:text", and the value keeps its kind prefix, such as
// "int:5". Lines without two tabs are skipped. Text after the second tab is kept whole even if it
// holds more tabs. The vector grows to index+1, so "2\tx\tint:5" alone gives three documents, and
// only the last one holds x.
std::vector<TStoredDocument> TEndToEndTest::parseDocuments(const std::string &text)
{
    std::vector<TStoredDocument> documents;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find('\t');
        const size_t second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const size_t index = std::stoul(line.substr(0, first));
        if (documents.size() <= index)
            documents.resize(index + 1);
        documents[index][line.substr(first + 1, second - first - 1)] = line.substr(second + 1);
    }
    return documents;
}

void TEndToEndTest::InsertDocument(const std::string &collection, const std::string &json)
{
    python({"insert", collection, json});
}

// Each row gives a column name, a MariaDB type, the SQL literal for row 1, the literal for row 3,
// and a kind label. The wide decimal column is added last only when asked for.
std::vector<TColumnTypeCase> ColumnTypeCases(bool withWideDecimal)
{
    std::vector<TColumnTypeCase> cases{
        {"c_tinyint", "TINYINT", "-5", "127", "int"},
        {"c_tinyint_u", "TINYINT UNSIGNED", "255", "0", "int"},
        {"c_bool", "TINYINT(1)", "1", "0", "int"},
        {"c_smallint", "SMALLINT", "300", "-32768", "int"},
        {"c_smallint_u", "SMALLINT UNSIGNED", "65535", "7", "int"},
        {"c_mediumint", "MEDIUMINT", "-70000", "8388607", "int"},
        {"c_mediumint_u", "MEDIUMINT UNSIGNED", "16777215", "1", "int"},
        {"c_int", "INT", "2147483647", "-2147483648", "int"},
        {"c_int_u", "INT UNSIGNED", "4294967295", "0", "int"},
        {"c_bigint", "BIGINT", "9007199254740993", "-9223372036854775808", "int"},
        {"c_bigint_u", "BIGINT UNSIGNED", "9223372036854775807", "12345", "int"},
        {"c_decimal", "DECIMAL(10,2)", "1234.50", "-0.01", "double"},
        {"c_numeric", "NUMERIC(15,5)", "1234567890.12345", "-0.00001", "double"},
        {"c_float", "FLOAT", "1.5", "-32500000000", "double"},
        {"c_double", "DOUBLE", "2.25", "1e300", "double"},
        {"c_bit1", "BIT(1)", "b'1'", "b'0'", "bool"},
        {"c_bit8", "BIT(8)", "b'00001010'", "b'11111111'", "bytes"},
        {"c_bit64", "BIT(64)",
         "b'1000000000000000000000000000000000000000000000000000000000000001'", "b'0'", "bytes"},
        {"c_date", "DATE", "'2024-02-29'", "'1000-01-01'", "date"},
        {"c_datetime", "DATETIME", "'2024-03-01 12:34:56'", "'9999-12-31 23:59:59'", "date"},
        {"c_datetime3", "DATETIME(3)", "'1999-12-31 23:59:59.789'", "'2000-01-01 00:00:00.001'",
         "date"},
        {"c_datetime6", "DATETIME(6)", "'2024-01-01 00:00:00.999500'",
         "'2024-01-01 00:00:00.000001'", "date"},
        {"c_timestamp", "TIMESTAMP NULL", "'2024-03-02 01:02:03'", "'2000-01-01 00:00:00'",
         "date"},
        {"c_timestamp6", "TIMESTAMP(6) NULL", "'2024-03-02 01:02:03.123456'",
         "'2030-06-15 10:20:30.999999'", "date"},
        {"c_zero_date", "DATETIME", "'0000-00-00 00:00:00'", "'2024-00-10 00:00:00'", "date"},
        {"c_time", "TIME", "'12:34:56'", "'-838:59:59'", "text"},
        {"c_time3", "TIME(3)", "'12:34:56.789'", "'00:00:00.000'", "text"},
        {"c_year", "YEAR", "2024", "1901", "int"},
        {"c_char", "CHAR(5)", "'ab'", "''", "text"},
        {"c_char10", "CHAR(10)", "'x'", "' y'", "text"},
        {"c_char_latin1", "CHAR(4) CHARACTER SET latin1", "'\xC3\xA9'", "'ab'", "text"},
        {"c_char_ascii", "CHAR(4) CHARACTER SET ascii", "'a'", "'b c'", "text"},
        {"c_char_utf8mb3", "CHAR(4) CHARACTER SET utf8mb3", "'\xC3\xBC'", "'x'", "text"},
        {"c_char_ucs2", "CHAR(4) CHARACTER SET ucs2", "'\xCE\xA9'", "'ab'", "text"},
        {"c_char_utf16", "CHAR(4) CHARACTER SET utf16", "'\xF0\x9F\x98\x80'", "'x'", "text"},
        {"c_char_utf32", "CHAR(4) CHARACTER SET utf32", "'\xE6\x97\xA5\xE6\x9C\xAC'", "'x'",
         "text"},
        {"c_char_cp1251", "CHAR(4) CHARACTER SET cp1251", "'\xD0\x96\xD0\xB6'", "'x'", "text"},
        {"c_varchar", "VARCHAR(50)", "'Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC'", "'trailing  '",
         "text"},
        {"c_binary", "BINARY(4)", "'ab'", "0x00FF", "hex"},
        {"c_varbinary", "VARBINARY(8)", "0x0AFF", "''", "hex"},
        {"c_tinyblob", "TINYBLOB", "0xFF00", "'x'", "bytes"},
        {"c_blob", "BLOB", "'blob text'", "0x00", "bytes"},
        {"c_mediumblob", "MEDIUMBLOB", "0x010203", "'m'", "bytes"},
        {"c_longblob", "LONGBLOB", "'long'", "0x00FF", "bytes"},
        {"c_tinytext", "TINYTEXT", "'tiny'", "''", "text"},
        {"c_text", "TEXT", "'line one\\nline \"two\" \\\\ end'", "'x'", "text"},
        {"c_mediumtext", "MEDIUMTEXT", "'medium'", "' m '", "text"},
        {"c_longtext", "LONGTEXT", "'long'", "'00123'", "text"},
        {"c_enum", "ENUM('small', 'large')", "'large'", "'small'", "text"},
        {"c_set", "SET('red', 'green')", "'red,green'", "''", "text"},
        {"c_json_object", "JSON",
         "'{\"city\": \"Z\xC3\xBCrich\", \"n\": 1, \"tags\": [\"a\"], \"none\": null}'", "'{}'",
         "json"},
        {"c_json_array", "JSON", "'[1, \"two\", null, {\"x\": null, \"y\": 2.5}]'", "'[]'",
         "json"},
        {"c_geometry", "GEOMETRY", "ST_GeomFromText('LINESTRING(0 0, 1 1)')",
         "ST_GeomFromText('POINT(1 2)')", "bytes"},
        {"c_point", "POINT", "POINT(1, 2)", "POINT(-1.5, 3)", "bytes"},
        {"c_inet4", "INET4", "'1.2.3.4'", "'0.0.0.0'", "text"},
        {"c_inet6", "INET6", "'::1'", "'2001:db8::ff00:42:8329'", "text"},
        {"c_uuid", "UUID", "'123e4567-e89b-12d3-a456-426655440000'",
         "'00000000-0000-0000-0000-000000000000'", "text"},
    };
    if (withWideDecimal)
        cases.push_back({"c_decimal_wide", "DECIMAL(30,5)", "12345678901234567890.12345",
                         "-0.00001", "decimal128"});
    return cases;
}

// Row 1 holds the first values and row 3 the third values, under parent 2. Row 2 sets only id and
// parent_id, so every typed column is NULL. With one c_int case the create statement reads "CREATE
// TABLE t (id INT PRIMARY KEY, parent_id INT, c_int INT, KEY (parent_id))". Values are inserted by
// position, and one loop builds columns and values in the same order.
std::string ColumnTypesTableSql(const std::string &table,
                                const std::vector<TColumnTypeCase> &cases)
{
    std::string columns;
    std::string first;
    std::string third;
    for (const TColumnTypeCase &column : cases) {
        columns += std::string(", ") + column.Name + " " + column.Type;
        first += std::string(", ") + column.First;
        third += std::string(", ") + column.Third;
    }
    // The zero dates need a mode that lets them in.
    return "SET SESSION sql_mode = '';\nCREATE TABLE " + table +
           " (id INT PRIMARY KEY, parent_id INT" + columns + ", KEY (parent_id));\nINSERT INTO " +
           table + " VALUES (1, 1" + first + ");\nINSERT INTO " + table +
           " (id, parent_id) VALUES (2, 1);\nINSERT INTO " + table + " VALUES (3, 2" + third +
           ");\n";
}
