/*
 * Tests a tunnel that forwards a port of this machine through an SSH server to a database or to a
 * plain TCP peer. configureTunnel fills each TSSHConnection, Open starts it, and clients then
 * connect to its LocalPort. Host keys are checked against a known-hosts file; an unknown key is
 * put to an IHostKeyConfirmation, which TAnswer answers and records. Later tests drive both ends
 * of the relay with raw loopback sockets. They use getrusage to measure the CPU time the process
 * spends while a reader stalls, so a relay that keeps retrying instead of waiting shows up as CPU
 * used.
 */
#include "MysqlTestSupport.h"
#include "TestSupport.h"
#include "UFileUtils.h"
#include "UMysqlDBClassInit.h"
#include "USSHConnection.h"
#include "USystemUtils.h"
#include "UUniDBReader.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The first port of a run of count ports that nothing listens on.
int freePortRange(int count)
{
    // The start depends on the process id so that test processes running side by side look in
    // different places. For example, pid 1234 gives 1234 % 500 = 234, so the search starts at
    // 30000 + 234 * 40 = 39360 and then steps by count.
    for (int base = 30000 + (getpid() % 500) * 40; base < 60000; base += count) {
        bool free = true;
        for (int port = base; free && port < base + count; ++port)
            free = !IsPortListening(port);
        if (free)
            return base;
    }
    // Reached only when every run from the start up to 60000 has a listening port.
    throw Exception("no free port range");
}

// Answers every host-key question with one fixed answer and keeps each question and key, so that
// tests can count how often the tunnel asked and what it showed.
class TAnswer : public IHostKeyConfirmation
{
public:
    explicit TAnswer(THostKeyAnswer answer) : m_answer(answer) {}
    THostKeyAnswer ConfirmHostKey(const std::string &message,
                                  const THostKeyDescription &key) override
    {
        Questions.push_back(message);
        Keys.push_back(key);
        return m_answer;
    }
    std::vector<std::string> Questions;
    std::vector<THostKeyDescription> Keys;

private:
    THostKeyAnswer m_answer;
};

// LocalPort is the first of 20 free ports, which leaves room for the tunnel's own upward search
// for a free port. The test user's password is set, so the tunnel logs on with a password unless a
// test changes that.
void configureTunnel(TSSHConnection &tunnel, const TTestServer &ssh, const TTestServer &mysql,
                     const std::string &knownHosts)
{
    tunnel.HostName = ssh.Host;
    tunnel.Port = ssh.Port;
    tunnel.UserName = ssh.User;
    tunnel.Password = ssh.Password;
    tunnel.DestPort = mysql.Port;
    tunnel.LocalPort = freePortRange(20);
    tunnel.KnownHostsFile = knownHosts;
}

// The copy already holds the server's key, so Open asks no question. The tunnel may write to the
// copy, and the server's own file stays untouched.
std::string knownHostsCopy(const TTestServer &ssh)
{
    const std::string fileName = MakeTempFolder("ssh") + "/known_hosts";
    WriteFile(fileName, ReadFile(ssh.KnownHosts));
    return fileName;
}

// Connects the test user to the test database through a port of this machine (the tunnel's
// local end, or the server's own).
void connectThroughPort(TUniConnection &connection, const TTestServer &mysql, int port)
{
    ConfigureTestConnection(connection, mysql, mysql.Database);
    connection.Server = "127.0.0.1";
    connection.Port = port;
    connection.Connect();
}

std::string queryThroughTunnel(const TTestServer &mysql, const TSSHConnection &tunnel,
                               const std::string &sql)
{
    TUniConnection connection;
    connectThroughPort(connection, mysql, tunnel.LocalPort);
    return connection.QueryValue(sql);
}

} // namespace

TEST(TSSHConnection, PasswordLogonForwardsTheDatabase)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    EXPECT_EQ(tunnel.AuthenticationKind, "Password");
    tunnel.Open();
    EXPECT_TRUE(tunnel.Connected());
    EXPECT_EQ(queryThroughTunnel(mysql, tunnel, "select 6 * 7"), "42");
    // A second client gets a channel of its own while the first is gone.
    EXPECT_EQ(queryThroughTunnel(mysql, tunnel, "select database()"), mysql.Database);
    // The local end still listens after both clients have gone; only Close stops it.
    EXPECT_TRUE(AcceptsConnections(tunnel.LocalPort));
    tunnel.Close();
    EXPECT_FALSE(tunnel.Connected());
    EXPECT_FALSE(AcceptsConnections(tunnel.LocalPort));
}

TEST(TSSHConnection, PublicKeyLogon)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    tunnel.AuthenticationKind = "PublicKey";
    tunnel.PrivateKeyFile = ssh.KeyFile;
    // With the password cleared, only the private key can log the user on.
    tunnel.Password.clear();
    tunnel.Open();
    EXPECT_EQ(queryThroughTunnel(mysql, tunnel, "select 1"), "1");
}

TEST(TSSHConnection, WrongPasswordFailsWithTheLibrarysReason)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    tunnel.Password = "wrong";
    try {
        tunnel.Open();
        FAIL() << "opened";
    } catch (const ESSHError &error) {
        // The message must carry the user and a reason after the colon; the reason text itself is
        // not checked.
        EXPECT_NE(error.Message().find("SSH authentication of user " + ssh.User + " failed: "),
                  std::string::npos)
            << error.Message();
    }
    EXPECT_FALSE(tunnel.Connected());
}

TEST(TSSHConnection, RefusedPortFailsQuickly)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    // Nothing listens on this port, so the connection is refused.
    tunnel.Port = freePortRange(1);
    const auto start = std::chrono::steady_clock::now();
    try {
        tunnel.Open();
        FAIL() << "opened";
    } catch (const ESSHError &error) {
        // "onnect" matches both "Connect" and "connect", whichever way the reason is worded.
        EXPECT_NE(error.Message().find("onnect"), std::string::npos) << error.Message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(16));
}

// A port that takes the connection and then never says a word (a hung server, another
// service) ends the logon within the tunnel's time-out instead of waiting for ever.
TEST(TSSHConnection, SilentPortFailsWithinTheTimeOut)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    tunnel.Port = freePortRange(1);
    // The kernel completes the connection on a listening socket nobody reads from.
    const TLoopbackListener silent(tunnel.Port, 1);
    ASSERT_TRUE(silent.Listening());
    tunnel.Timeout = 2;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(tunnel.Open(), ESSHError);
    // The 12-second bound leaves room above the time-out set just before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
    EXPECT_FALSE(tunnel.Connected());
}

TEST(TSSHConnection, UnknownHostKeyFailsWithoutAnyoneToAsk)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    // The path lies in a fresh folder and the file is never created, and no HostKeyConfirmation is
    // set, so nobody can be asked.
    const std::string knownHosts = MakeTempFolder("ssh") + "/known_hosts";
    configureTunnel(tunnel, ssh, mysql, knownHosts);
    try {
        tunnel.Open();
        FAIL() << "opened";
    } catch (const ESSHError &error) {
        // A find result of 0 means the message starts with this text.
        EXPECT_EQ(error.Message().find("The authenticity of server " + ssh.Host +
                                       " can not be verified: its host key is unknown "
                                       "(ssh-ed25519, fingerprint "),
                  0u)
            << error.Message();
        EXPECT_NE(error.Message().find(", 256 bits)"), std::string::npos) << error.Message();
        // The fingerprint OpenSSH shows for the same key.
        const std::string command = "ssh-keygen -l -E sha256 -f '" + ssh.KnownHosts + "'";
        std::string listed;
        if (std::FILE *pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe))
                listed += buffer;
            ::pclose(pipe);
        }
        const size_t start = listed.find("SHA256:");
        ASSERT_NE(start, std::string::npos) << listed;
        // Takes the fingerprint from "SHA256:" up to the next space in the ssh-keygen listing.
        const std::string fingerprint = listed.substr(start, listed.find(' ', start) - start);
        EXPECT_NE(error.Message().find("fingerprint " + fingerprint + ","), std::string::npos)
            << error.Message() << " / " << listed;
    }
}

TEST(TSSHConnection, UnknownHostKeyIsAskedAndStoredWhenAccepted)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    const std::string knownHosts = MakeTempFolder("ssh") + "/known_hosts";
    {
        // A rejected key makes Open fail after exactly one question, whose text is checked below.
        TAnswer refuse(THostKeyAnswer::Reject);
        TSSHConnection tunnel;
        configureTunnel(tunnel, ssh, mysql, knownHosts);
        tunnel.HostKeyConfirmation = &refuse;
        EXPECT_THROW(tunnel.Open(), ESSHError);
        ASSERT_EQ(refuse.Questions.size(), 1u);
        const std::string &question = refuse.Questions[0];
        EXPECT_EQ(question.find("The authenticity of server can not be verified.\r\n"
                                "Fingerprint for the key received from server: "),
                  0u);
        EXPECT_NE(question.find(".\r\nKey length: 256 bits.\r\nAre you sure you want to "
                                "continue connecting?"),
                  std::string::npos)
            << question;
    }
    TAnswer accept(THostKeyAnswer::AcceptAndRemember);
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHosts);
    tunnel.HostKeyConfirmation = &accept;
    tunnel.Open();
    EXPECT_EQ(accept.Questions.size(), 1u);
    tunnel.Close();
    tunnel.Open();
    // The second Open finds the key stored by AcceptAndRemember in the file and asks nothing.
    EXPECT_EQ(accept.Questions.size(), 1u) << "the stored key is not asked about again";
    EXPECT_EQ(queryThroughTunnel(mysql, tunnel, "select 2"), "2");
}

TEST(TSSHConnection, RememberedHostKeysGoIntoAFileOnlyItsOwnerReads)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    // With the mask cleared, the mode of a new file comes from the tunnel's own choice alone and
    // not from the process mask; the old mask is put back at the end.
    const mode_t oldMask = ::umask(0);
    const std::string otherHost = "other.example ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBm4cD3Nc7mdC"
                                  "xUC1TT5Wu1hCQa3qKKvUz+xu03Z2Dvv";
    struct Case
    {
        const char *name;
        std::string before; // empty: no file
        unsigned modeBefore;
        unsigned expected;
    };
    // A missing file is created owner-only (0600); an existing file keeps whatever mode its owner
    // gave it. The second case has no final line break, so the tunnel must add one before its own
    // entry, as the check on otherHost + "\n" shows.
    const Case cases[] = {
        {"new file", "", 0, 0600},
        {"owner only, another host, no last line break", otherHost, 0600, 0600},
        {"mode chosen by its owner", otherHost + "\n", 0640, 0640},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const std::string knownHosts = MakeTempFolder("ssh") + "/known_hosts";
        if (!item.before.empty()) {
            WriteFile(knownHosts, item.before);
            ASSERT_EQ(::chmod(knownHosts.c_str(), item.modeBefore), 0);
        }
        TAnswer accept(THostKeyAnswer::AcceptAndRemember);
        TSSHConnection tunnel;
        configureTunnel(tunnel, ssh, mysql, knownHosts);
        tunnel.HostKeyConfirmation = &accept;
        tunnel.Open();
        tunnel.Close();
        struct stat status = {};
        ASSERT_EQ(::stat(knownHosts.c_str(), &status), 0);
        // Masking with 07777 drops the file-type bits and leaves only the permission bits.
        EXPECT_EQ(status.st_mode & 07777, item.expected);
        const std::string text = ReadFile(knownHosts);
        if (!item.before.empty()) {
            EXPECT_EQ(text.rfind(otherHost + "\n", 0), 0u) << text;
        }
        EXPECT_NE(text.find(" ssh-ed25519 "), std::string::npos) << text;
        // Every entry ends with a line break, so the next appended key starts on a line of its
        // own.
        EXPECT_EQ(text.back(), '\n');
        tunnel.Open();
        // The reopen reuses the same TAnswer, so a second question would raise the count to 2.
        EXPECT_EQ(accept.Questions.size(), 1u) << "the stored key is not asked about again";
    }
    ::umask(oldMask);
}

TEST(TSSHConnection, HostKeyAcceptedOnceIsNotStored)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    const std::string knownHosts = MakeTempFolder("ssh") + "/known_hosts";
    TAnswer once(THostKeyAnswer::AcceptOnce);
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHosts);
    tunnel.HostKeyConfirmation = &once;
    tunnel.Open();
    EXPECT_EQ(queryThroughTunnel(mysql, tunnel, "select 3"), "3");
    tunnel.Close();
    tunnel.Open();
    // Each Open asks again, so two Opens give two questions.
    EXPECT_EQ(once.Questions.size(), 2u) << "a key accepted once is asked about again";
    // Passes when the file was never written or is empty.
    EXPECT_FALSE(FileExists(knownHosts) && !ReadFile(knownHosts).empty());
    ASSERT_EQ(once.Keys.size(), 2u);
    EXPECT_EQ(once.Keys[0].Host, ssh.Host);
    EXPECT_EQ(once.Keys[0].Port, ssh.Port);
    EXPECT_EQ(once.Keys[0].Type, "ssh-ed25519");
    EXPECT_EQ(once.Keys[0].Bits, 256u);
    EXPECT_FALSE(once.Keys[0].Fingerprint.empty());
}

TEST(TSSHConnection, ChangedHostKeyIsRefused)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    const std::string knownHosts = MakeTempFolder("ssh") + "/known_hosts";
    // Stores a different ed25519 key under the "[host]:port" form for the server's own host and
    // port.
    WriteFile(knownHosts, "[" + ssh.Host + "]:" + std::to_string(ssh.Port) +
                              " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBm4cD3Nc7mdCxUC1TT5Wu1hC"
                              "Qa3qKKvUz+xu03Z2Dvv\n");
    TAnswer accept(THostKeyAnswer::AcceptAndRemember);
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHosts);
    tunnel.HostKeyConfirmation = &accept;
    try {
        tunnel.Open();
        FAIL() << "opened";
    } catch (const ESSHError &error) {
        EXPECT_NE(error.Message().find("has changed"), std::string::npos) << error.Message();
    }
    // A changed key is refused outright; it is never put to the confirmation.
    EXPECT_TRUE(accept.Questions.empty());
}

TEST(TSSHConnection, PortSearchSkipsTakenPortsAndRemembersTheChoice)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    const int start = tunnel.LocalPort;
    {
        // A listener on the first port makes the search move one port up.
        TLoopbackListener taken(start, 1);
        ASSERT_TRUE(taken.Listening());
        tunnel.Open();
        EXPECT_EQ(tunnel.LocalPort, start + 1);
        EXPECT_EQ(queryThroughTunnel(mysql, tunnel, "select 3"), "3");
        tunnel.Close();
    }
    // LocalPort keeps the port found by the search after Close.
    EXPECT_EQ(tunnel.LocalPort, start + 1);
    tunnel.ChooseLocalPort();
    EXPECT_EQ(tunnel.LocalPort, start + 1) << "the search starts at the last port chosen";
}

// Needs no server: it tests only the local port search, which looks at 20 ports from LocalPort.
TEST(TSSHConnection, NoFreePortAmongTwenty)
{
    const int start = freePortRange(20);
    std::vector<std::unique_ptr<TLoopbackListener>> blockers;
    for (int port = start; port < start + 20; ++port)
        blockers.push_back(std::make_unique<TLoopbackListener>(port, 1));
    TSSHConnection tunnel;
    tunnel.LocalPort = start;
    // The message is compared exactly as the tunnel words it.
    EXPECT_THROW_MESSAGE(tunnel.ChooseLocalPort(),
                         "Can not use SSH tunneling: bing listen port error.");
    // A failed search leaves LocalPort where it was.
    EXPECT_EQ(tunnel.LocalPort, start);
    blockers.pop_back();
    // With the last blocker gone, start + 19 is the only free port in the window.
    tunnel.ChooseLocalPort();
    EXPECT_EQ(tunnel.LocalPort, start + 19);
}

// A table read by key counts its rows on a second connection while the first streams them:
// through a tunnel both go through the tunnel's local end, each on a channel of its own.
TEST(TSSHConnection, AKeyedReadCountsItsRowsBesideTheReadThroughTheTunnel)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TTestSchema schema(mysql);
    schema.Connection.ExecSQL("create table counted (id int primary key, name varchar(40))");
    // seq_1_to_30000 is a MariaDB sequence table, so the rows are made on the server without a
    // loop.
    schema.Connection.ExecSQL(
        "insert into counted select seq, concat('name ', seq) from seq_1_to_30000");
    registerMysqlClasses();
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    tunnel.Open();
    TUniConnection connection;
    ConfigureTestConnection(connection, mysql, schema.Name);
    connection.Server = "127.0.0.1";
    connection.Port = tunnel.LocalPort;
    connection.Connect();
    TUniDBReader reader;
    reader.SetConnection(&connection);
    reader.SourceKind = "Table";
    reader.TableName = "counted";
    reader.Statement = "select `id`, `name` from `counted`";
    reader.KeySelect = reader.Statement;
    reader.KeyColumns = TStringList{"id"};
    // With ranges of 1000 keys, 30000 rows are read in many bounded pieces, and BoundsItsRead
    // confirms that the reader chose to split its read that way.
    reader.KeyRangeRows = 1000;
    reader.Open();
    EXPECT_TRUE(reader.BoundsItsRead());
    int rows = 0;
    for (; reader.HasData(); reader.Next())
        ++rows;
    EXPECT_EQ(rows, 30000);
    // The count from the second connection must match the rows streamed on the first.
    EXPECT_EQ(reader.RowCount(), 30000);
    reader.Close();
    connection.Disconnect();
    tunnel.Close();
}

TEST(TSSHConnection, StreamsALargeResultAtNearDirectSpeed)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TTestSchema schema(mysql);
    schema.Connection.ExecSQL("create table big (id int primary key, name varchar(40), "
                              "amount decimal(10,2), created datetime)");
    schema.Connection.ExecSQL("insert into big select seq, concat('name number ', seq), "
                              "seq / 7, '2024-01-02 03:04:05' + interval seq second "
                              "from seq_1_to_100000");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    tunnel.Open();

    // Times only the query and the fetch of every value, not the logon; the byte count makes sure
    // each value is really fetched.
    auto readAll = [&](const std::string &host, int port) {
        TUniConnection connection;
        ConfigureTestConnection(connection, mysql, schema.Name);
        connection.Server = host;
        connection.Port = port;
        connection.Connect();
        const auto start = std::chrono::steady_clock::now();
        TUniQuery query(&connection);
        query.SQL = "select * from big";
        query.Open();
        size_t rows = 0;
        size_t bytes = 0;
        for (; !query.Eof(); query.Next()) {
            ++rows;
            for (int index = 0; index < query.FieldCount(); ++index)
                bytes += query.Value(index).size();
        }
        EXPECT_EQ(rows, 100000u);
        EXPECT_GT(bytes, 0u);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double direct = 1e9;
    double tunnelled = 1e9;
    // The best of three rounds is kept for each path, which damps noise from other load on the
    // machine.
    for (int round = 0; round < 3; ++round) {
        direct = std::min(direct, readAll(mysql.Host, mysql.Port));
        tunnelled = std::min(tunnelled, readAll("127.0.0.1", tunnel.LocalPort));
    }
    std::printf("100,000 rows: direct %.3f s, tunnel %.3f s, ratio %.2f\n", direct, tunnelled,
                tunnelled / direct);
    RecordProperty("TunnelRatio", std::to_string(tunnelled / direct));
    // Generous against a busy machine; a polling relay is an order of magnitude slower.
    EXPECT_LT(tunnelled / direct, 5.0);
}

namespace {

// CPU seconds (user and system) of this process so far.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The microsecond parts are added before dividing, so a sum above one million still converts
    // right.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads a large result through the port, pausing as a writer waiting on a slow target does,
// and answers the process's CPU time a row while it read; every row must arrive.
double slowReadCpuPerRow(const TTestServer &mysql, int port)
{
    TUniConnection connection;
    connectThroughPort(connection, mysql, port);
    TUniQuery query(&connection);
    query.Unidirectional = true;
    // Each row is about 500 bytes, so 40000 rows are about 20 MB.
    query.SQL = "select seq, repeat('x', 500) from seq_1_to_40000";
    query.Open();
    const double start = processCpuSeconds();
    size_t rows = 0;
    for (; !query.Eof(); query.Next()) {
        if (query.Value(1).size() != 500u)
            ADD_FAILURE() << "row " << rows << " arrived cut";
        // A 1 ms pause every 20 rows gives 2000 pauses, at least 2 seconds in which the relay must
        // wait for the reader.
        if (++rows % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rows, 40000u);
    // CPU seconds are turned into microseconds and divided by the rows read.
    return (processCpuSeconds() - start) * 1e6 / static_cast<double>(rows);
}

} // namespace

// While the client reads slowly or not at all (a writer waiting on a slow target), the relay
// waits for it instead of trying again and again; every row still arrives.
TEST(TSSHConnection, ARelayWhoseClientIsSlowWaitsWithoutSpinning)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, mysql, knownHostsCopy(ssh));
    tunnel.Open();
    {
        TUniConnection connection;
        connectThroughPort(connection, mysql, tunnel.LocalPort);
        TUniQuery query(&connection);
        query.Unidirectional = true;
        // About 50 MB: far more than the sockets and the relay hold.
        query.SQL = "select seq, repeat('x', 500) from seq_1_to_100000";
        query.Open();
        size_t rows = 0;
        // Reads only 100 rows, so nearly all the result is still waiting on the way.
        for (; rows < 100 && !query.Eof(); query.Next())
            ++rows;
        // Let the buffers on the way fill up, then measure while nobody reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double idle = processCpuSeconds() - before;
        for (; !query.Eof(); query.Next())
            ++rows;
        EXPECT_EQ(rows, 100000u);
        std::printf("CPU while the client did not read for 2 s: %.3f s\n", idle);
        // Below 0.05 s of CPU over 2 s means the relay slept while its client was not reading.
        EXPECT_LT(idle, 0.05);
    }
    const double direct = slowReadCpuPerRow(mysql, mysql.Port);
    const double tunnelled = slowReadCpuPerRow(mysql, tunnel.LocalPort);
    std::printf("CPU a row, read slowly: direct %.1f us, through the tunnel %.1f us\n", direct,
                tunnelled);
    // Generous against a busy machine: a relay that polls in vain costs tens of microseconds.
    EXPECT_LT(tunnelled - direct, 6.0);
}

namespace {

// Bounds a socket's reads and writes in time, so that a relay that hangs fails the test.
int withTimeOuts(int descriptor)
{
    // Reads and writes give up after 10 seconds, so a stuck relay shows up as a short read or
    // write rather than a hung test.
    timeval limit{10, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return descriptor;
}

// A plain TCP peer on loopback behind the tunnel, so that a test controls both ends of the
// relay: when each side reads, writes and closes.
class TLoopbackPeer
{
public:
    TLoopbackPeer()
    {
        // The address is zeroed, so the port is 0 and the kernel picks a free one, which
        // getsockname then reads back into Port.
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listener < 0 ||
            bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(m_listener, 4) != 0)
            throw Exception("can not listen on loopback");
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    ~TLoopbackPeer() { close(m_listener); }
    TLoopbackPeer(const TLoopbackPeer &) = delete;
    TLoopbackPeer &operator=(const TLoopbackPeer &) = delete;

    // The next connection the tunnel opens to the peer.
    int Accept() const { return withTimeOuts(accept(m_listener, nullptr, nullptr)); }

    int Port = 0;

private:
    int m_listener = -1;
};

int connectToLocalPort(int port)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is converted to network byte order.
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw Exception("can not connect to the tunnel");
    return withTimeOuts(descriptor);
}

// The byte at a position of a test stream: a pattern whose period is not a buffer size, so
// that a lost, doubled or reordered piece shows.
char streamByte(size_t position)
{
    // The period of 23 does not divide the 64 KiB pieces, so a piece that is shifted, lost or
    // doubled lands on the wrong letters; position 23 is 'a' again and 24 is 'b'.
    return static_cast<char>('a' + position % 23);
}

// Writes count bytes of the stream, or until the other side is gone; answers what was sent.
size_t sendStream(int descriptor, size_t count)
{
    std::vector<char> piece(64 * 1024);
    size_t sent = 0;
    while (sent < count) {
        const size_t length = std::min(piece.size(), count - sent);
        for (size_t index = 0; index < length; ++index)
            piece[index] = streamByte(sent + index);
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // which would kill the test process.
        const ssize_t written = send(descriptor, piece.data(), length, MSG_NOSIGNAL);
        // Zero, an error or a send time-out ends the stream early, and the caller sees a shorter
        // count.
        if (written <= 0)
            break;
        sent += static_cast<size_t>(written);
    }
    return sent;
}

// Reads the stream up to its end, a failure or limit bytes; counts the bytes that differ from
// the pattern in mismatches.
size_t receiveStream(int descriptor, size_t &mismatches,
                     size_t limit = std::numeric_limits<size_t>::max())
{
    std::vector<char> piece(64 * 1024);
    size_t received = 0;
    mismatches = 0;
    while (received < limit) {
        const ssize_t length =
            recv(descriptor, piece.data(), std::min(piece.size(), limit - received), 0);
        if (length <= 0)
            break;
        for (ssize_t index = 0; index < length; ++index)
            mismatches += piece[static_cast<size_t>(index)] != streamByte(received + index);
        received += static_cast<size_t>(length);
    }
    return received;
}

} // namespace

// Either end of a tunnelled connection may stop reading for a while: the relay then waits
// without burning CPU, and when the reader comes back every byte arrives, in order, before the
// end of the stream.
TEST(TSSHConnection, ARelayWaitsForAStalledReaderInEitherDirection)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TLoopbackPeer peer;
    TSSHConnection tunnel;
    // The ssh server is passed as the database only to fill the fields; DestPort is then pointed
    // at the loopback peer.
    configureTunnel(tunnel, ssh, ssh, knownHostsCopy(ssh));
    tunnel.DestPort = peer.Port;
    tunnel.Open();
    // 24 MiB is well beyond what the socket buffers and the relay can hold, so the sender blocks
    // while nobody reads.
    constexpr size_t streamLength = 24 * 1024 * 1024;
    for (const bool fromServer : {true, false}) {
        SCOPED_TRACE(fromServer ? "the server sends" : "the client sends");
        const int client = connectToLocalPort(tunnel.LocalPort);
        const int server = peer.Accept();
        ASSERT_GE(server, 0);
        const int sender = fromServer ? server : client;
        const int reader = fromServer ? client : server;
        size_t sent = 0;
        std::thread sending([&] {
            sent = sendStream(sender, streamLength);
            // Shutting down the write side sends the end of the stream, which ends receiveStream
            // with the full count.
            shutdown(sender, SHUT_WR);
        });
        // Let every buffer on the way fill up, then measure while nobody reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double idle = processCpuSeconds() - before;
        size_t mismatches = 0;
        const size_t received = receiveStream(reader, mismatches);
        sending.join();
        EXPECT_EQ(sent, streamLength);
        EXPECT_EQ(received, streamLength);
        EXPECT_EQ(mismatches, 0u);
        std::printf("CPU while nobody read for 2 s: %.3f s\n", idle);
        EXPECT_LT(idle, 0.05);
        close(client);
        close(server);
    }
    // An empty answer means the relay ran into no error during either transfer.
    EXPECT_EQ(tunnel.TakeRelayError(), "");
}

// A side that closes in the middle of a transfer ends the other side's transfer (an end or an
// error within the time-out, never a hang), and the tunnel goes on serving new connections.
TEST(TSSHConnection, ACloseOnEitherSideMidTransferEndsTheOtherSide)
{
    TARVELOX_REQUIRE_SERVER(ssh, SshTestServer, "sshd");
    TLoopbackPeer peer;
    TSSHConnection tunnel;
    configureTunnel(tunnel, ssh, ssh, knownHostsCopy(ssh));
    tunnel.DestPort = peer.Port;
    tunnel.Open();
    constexpr size_t endless = std::numeric_limits<size_t>::max();
    // Covers all four cases: the server or the client closes, each while sending and while
    // reading.
    for (const bool serverCloses : {true, false}) {
        for (const bool closerSends : {true, false}) {
            SCOPED_TRACE(std::string(serverCloses ? "the server" : "the client") +
                         (closerSends ? " closes while sending" : " closes while reading"));
            const int client = connectToLocalPort(tunnel.LocalPort);
            const int server = peer.Accept();
            ASSERT_GE(server, 0);
            const int closer = serverCloses ? server : client;
            const int other = serverCloses ? client : server;
            const auto start = std::chrono::steady_clock::now();
            size_t mismatches = 0;
            if (closerSends) {
                // The other side reads what was sent before the close, all of it.
                std::thread reading(
                    [&] { EXPECT_EQ(receiveStream(other, mismatches), 3u * 1024 * 1024); });
                EXPECT_EQ(sendStream(closer, 3 * 1024 * 1024), 3u * 1024 * 1024);
                close(closer);
                reading.join();
                EXPECT_EQ(mismatches, 0u);
            } else {
                // The other side sends without end; the close must stop it.
                std::thread sending([&] { sendStream(other, endless); });
                // The closer reads 1 MiB and then closes; the endless sender can only end through
                // a send error or the 10-second time-out.
                EXPECT_EQ(receiveStream(closer, mismatches, 1024 * 1024), 1024u * 1024);
                close(closer);
                sending.join();
            }
            // Eight seconds is below the 10-second socket time-out, so the end must come from the
            // relay passing on the close, not from a time-out.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
            close(other);
        }
    }
    // Still serving: a fresh connection carries a stream from end to end.
    const int client = connectToLocalPort(tunnel.LocalPort);
    const int server = peer.Accept();
    ASSERT_GE(server, 0);
    // The server sends 1000 bytes and shuts down its write side, so the client must receive
    // exactly those 1000 bytes and then the end of the stream.
    EXPECT_EQ(sendStream(server, 1000), 1000u);
    shutdown(server, SHUT_WR);
    size_t mismatches = 0;
    EXPECT_EQ(receiveStream(client, mismatches), 1000u);
    EXPECT_EQ(mismatches, 0u);
    close(client);
    close(server);
}
