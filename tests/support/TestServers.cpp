#include "TestServers.h"

#include <cstdlib>

namespace {

std::string environment(const std::string &name)
{
    const char *value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

std::optional<TTestServer> serverFromEnvironment(const std::string &prefix)
{
    TTestServer server;
    server.Host = environment(prefix + "_HOST");
    const std::string port = environment(prefix + "_PORT");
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
