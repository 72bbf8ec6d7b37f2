#include "ServerCommand.h"
#include "TestServers.h"

#include <string>

namespace {

// Nothing from the caller's ssh set-up (config file, agent, known hosts) takes part: the host
// key must be the one in the test server's known-hosts file.
std::string sshCommand(const TTestServer &server, const std::string &authentication)
{
    return "ssh -F /dev/null -o IdentityAgent=none -o StrictHostKeyChecking=yes"
           " -o UserKnownHostsFile=" +
           ShellQuote(server.KnownHosts) + " -o ConnectTimeout=10 " + authentication + " -p " +
           std::to_string(server.Port) + " " + ShellQuote(server.User + "@" + server.Host) +
           " echo logged-on-as '$USER'";
}

} // namespace

TEST(TSshServer, RunsACommandAfterKeyLogon)
{
    TARVELOX_REQUIRE_SERVER(server, SshTestServer, "sshd");
    const TCommandResult result = RunCommand(sshCommand(
        server,
        "-o BatchMode=yes -o IdentitiesOnly=yes -o PreferredAuthentications=publickey -i " +
            ShellQuote(server.KeyFile)));
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output, "logged-on-as " + server.User + "\n");
}

// The tunnel logs on with a password, so that path must work on its own.
TEST(TSshServer, RunsACommandAfterPasswordLogon)
{
    TARVELOX_REQUIRE_SERVER(server, SshTestServer, "sshd");
    const TCommandResult result =
        RunCommand("SSHPASS=" + ShellQuote(server.Password) + " sshpass -e " +
                   sshCommand(server, "-o PubkeyAuthentication=no"
                                      " -o PreferredAuthentications=password"));
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output, "logged-on-as " + server.User + "\n");
}
