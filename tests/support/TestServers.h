#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Connection settings of the servers that scripts/test-servers starts, read from the
// environment it prints ("eval $(scripts/test-servers env)"):
//   TARVELOX_MYSQL_HOST, _PORT, _USER, _PASSWORD, _DATABASE, _SOCKET
//   TARVELOX_BINLOG_MYSQL_HOST, _PORT, _USER, _PASSWORD, _DATABASE, _SOCKET,
//   _REPLICATION_USER, _REPLICATION_PASSWORD (the MariaDB with the binary log on, and the user
//   that holds only REPLICATION SLAVE, BINLOG MONITOR and SELECT)
//   TARVELOX_MONGO_HOST, _PORT, _USER, _PASSWORD, _DATABASE, _AUTH_DATABASE
//   TARVELOX_MONGO_MEMORY_HOST, _PORT, _DATABASE (an in-memory MongoDB server without users,
//   for updates and deletes that must not slow with a collection's size)
//   TARVELOX_SSH_HOST, _PORT, _USER, _PASSWORD, _KEY_FILE, _KNOWN_HOSTS
//   TARVELOX_CRON_USER (a throwaway user whose crontab the tests may change; root may
//   edit it with "crontab -u")
//   TARVELOX_PYTHON (the interpreter that has pymongo, mockupdb and MySQLdb)
struct TTestServer
{
    std::string Host;
    int Port = 0;
    std::string User;
    std::string Password;
    std::string Database;
    std::string AuthDatabase; // MongoDB only
    std::string Socket;       // MariaDB only
    std::string KeyFile;      // SSH only: the test user's private key
    std::string KnownHosts;   // SSH only: a known-hosts file that lists the server's host key
};

std::optional<TTestServer> MysqlTestServer();
std::optional<TTestServer> MongoTestServer();
// The in-memory MongoDB server: no user, no password.
std::optional<TTestServer> MemoryMongoTestServer();
// The replication tests' MariaDB, as the test user (all privileges) and as the replication
// user (its grant only).
std::optional<TTestServer> BinlogMysqlTestServer();
std::optional<TTestServer> BinlogReplicationTestServer();
std::optional<TTestServer> SshTestServer();
// Only `User` is set: cron needs no address, the crontab command reaches it.
std::optional<TTestServer> CronTestServer();
std::string TestPython();
// The FerretDB binary, for tests that start servers of their own: TARVELOX_FERRETDB (which
// scripts/test-servers env prints), else where scripts/setup installs it; empty when none.
std::string FerretdbBinary();
// A loopback port that was free a moment ago.
int FreeLoopbackPort();
// Something listens on the loopback port.
bool AcceptsConnections(int port);

// A socket listening on a loopback port, the one asked for or (0) a free one, that accepts
// nothing by itself: the system completes connections to it and nobody says a word unless the
// test accepts them on Handle(). Closed with the object or by Close().
class TLoopbackListener
{
public:
    explicit TLoopbackListener(int port = 0, int backlog = 8);
    ~TLoopbackListener();
    TLoopbackListener(const TLoopbackListener &) = delete;
    TLoopbackListener &operator=(const TLoopbackListener &) = delete;

    bool Listening() const { return m_port != 0; }
    int Port() const { return m_port; }
    int Handle() const { return m_handle; }
    void Close();

private:
    int m_handle = -1;
    int m_port = 0;
};
// True when CI=true: a test whose server is missing must fail rather than skip.
bool RunningInCI();

// Binds `variable` to the server's settings, or ends the test: it fails under CI and is
// skipped elsewhere.
#define TARVELOX_REQUIRE_SERVER(variable, getter, serverName)                                   \
    const std::optional<TTestServer> variable##Optional = getter();                             \
    if (!variable##Optional) {                                                                  \
        if (RunningInCI())                                                                      \
            FAIL() << serverName << " test server is not running (scripts/test-servers start)"; \
        GTEST_SKIP() << serverName << " test server is not running";                           \
    }                                                                                           \
    const TTestServer &variable = *variable##Optional
