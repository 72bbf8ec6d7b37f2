/*
 * Reads the test servers' connection settings from environment variables and offers small
 * loopback-socket helpers. Each server getter builds a TTestServer from the variables that share
 * one prefix, and returns nothing when the host or port is unset; the replication variant keeps
 * the binlog server's address but swaps in its replication account. FreeLoopbackPort,
 * TLoopbackListener and AcceptsConnections each open an IPv4 TCP socket on 127.0.0.1. The first
 * asks the system for a port, the second keeps one listening, and the third only probes it with a
 * connect.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string environment(const std::string &name)
{
    const char *value = std::getenv(name.c_str());
    // An unset variable reads as empty, so callers treat unset and empty alike.
    return value ? std::string(value) : std::string();
}

std::optional<TTestServer> serverFromEnvironment(const std::string &prefix)
{
    TTestServer server;
    server.Host = environment(prefix + "_HOST");
    const std::string port = environment(prefix + "_PORT");
    // Host and port are the only required settings; a missing user or password stays empty, as for
    // the in-memory MongoDB server.
    if (server.Host.empty() || port.empty())
        return std::nullopt;
    server.Port = std::atoi(port.c_str());
    server.User = environment(prefix + "_USER");
    server.Password = environment(prefix + "_PASSWORD");
    server.Database = environment(prefix + "_DATABASE");
    server.AuthDatabase = environment(prefix + "_AUTH_DATABASE");
    server.Socket = environment(prefix + "_SOCKET");
    server.KeyFile = environment(prefix + "_KEY_FILE");
    server.KnownHosts = environment(prefix + "_KNOWN_HOSTS");
    return server;
}

} // namespace

std::optional<TTestServer> MysqlTestServer()
{
    return serverFromEnvironment("TARVELOX_MYSQL");
}

std::optional<TTestServer> MongoTestServer()
{
    return serverFromEnvironment("TARVELOX_MONGO");
}

std::optional<TTestServer> MemoryMongoTestServer()
{
    return serverFromEnvironment("TARVELOX_MONGO_MEMORY");
}

std::optional<TTestServer> BinlogMysqlTestServer()
{
    return serverFromEnvironment("TARVELOX_BINLOG_MYSQL");
}

std::optional<TTestServer> BinlogReplicationTestServer()
{
    std::optional<TTestServer> server = serverFromEnvironment("TARVELOX_BINLOG_MYSQL");
    if (!server)
        return server;
    server->User = environment("TARVELOX_BINLOG_MYSQL_REPLICATION_USER");
    server->Password = environment("TARVELOX_BINLOG_MYSQL_REPLICATION_PASSWORD");
    // Without a replication user the server counts as absent, so a test is not run with an empty
    // account.
    if (server->User.empty())
        return std::nullopt;
    return server;
}

std::optional<TTestServer> SshTestServer()
{
    return serverFromEnvironment("TARVELOX_SSH");
}

std::optional<TTestServer> CronTestServer()
{
    TTestServer server;
    server.User = environment("TARVELOX_CRON_USER");
    if (server.User.empty())
        return std::nullopt;
    return server;
}

std::string TestPython()
{
    const std::string python = environment("TARVELOX_PYTHON");
    return python.empty() ? "/usr/bin/python3" : python;
}

bool RunningInCI()
{
    return environment("CI") == "true";
}

std::string FerretdbBinary()
{
    // A TARVELOX_FERRETDB that is set but empty counts as unset.
    if (const char *configured = std::getenv("TARVELOX_FERRETDB"); configured && *configured)
        return configured;
    // Candidates are tried in order for execute permission; with HOME unset, both name the same
    // path.
    for (const std::string &candidate :
         {std::string("/root/go/bin/ferretdb"),
          std::string(std::getenv("HOME") ? std::getenv("HOME") : "/root") + "/go/bin/ferretdb"})
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return std::string();
}

int FreeLoopbackPort()
{
    // Binding port 0 lets the system pick a free port, which getsockname reads back. The socket is
    // closed at once, so the port is only known to have been free at that moment.
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(handle, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

TLoopbackListener::TLoopbackListener(int port, int backlog)
{
    m_handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // The port stays 0 unless socket, bind, listen and getsockname all succeed, and that is what
    // Listening() checks. When port 0 was asked for, getsockname reads back the port the system
    // chose.
    if (m_handle >= 0 && ::bind(m_handle, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        ::listen(m_handle, backlog) == 0 &&
        ::getsockname(m_handle, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

TLoopbackListener::~TLoopbackListener()
{
    Close();
}

void TLoopbackListener::Close()
{
    if (m_handle >= 0)
        ::close(m_handle);
    // Resetting to -1 turns a second Close, including the one in the destructor, into a no-op.
    m_handle = -1;
}

bool AcceptsConnections(int port)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A blocking connect that succeeds means something listens on the port; the socket is closed
    // either way.
    const bool connected =
        ::connect(handle, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(handle);
    return connected;
}
