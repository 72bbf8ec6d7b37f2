// TLS to FerretDB's TLS listener: a test instance of its own, with a certificate made for
// this run (CN localhost, names localhost and 127.0.0.1, signed by itself).

#include "UMongoInsertBatch.h"
#include "UMongoRowValues.h"
#include "UMongoWire.h"

#include "TestServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs a private TLS instance of the test server for this suite: a fresh self-signed certificate,
// one TLS port and one plain port, all in a temporary folder.
class TMongoWireTlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without a configured test server nothing is started; the tests then handle the missing
        // server themselves.
        if (!MongoTestServer())
            return;
        s_folder = MakeTempFolder("mongo-tls");
        const std::string certificate = s_folder + "/server.pem";
        const std::string key = s_folder + "/server.key";
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "
                                 "/CN=localhost -addext "
                                 "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '"
                                 + key + "' -out '" + certificate + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            // Set-up failures are stored rather than asserted, so each test reports the cause when
            // it checks s_problem.
            s_problem = "openssl could not make a certificate";
            return;
        }
        s_caFile = certificate;
        // s_port is the TLS port the tests use. The plain listener gets another free port only
        // because the server needs one.
        s_port = FreeLoopbackPort();
        const std::string plainAddress =
            "--listen-addr=127.0.0.1:" + std::to_string(FreeLoopbackPort());
        const std::string tlsAddress = "--listen-tls=127.0.0.1:" + std::to_string(s_port);
        const std::string found = FerretdbBinary();
        // When no binary path is configured, execvp looks up the bare name on PATH.
        const std::string binary = found.empty() ? std::string("ferretdb") : found;
        const std::string args[] = {
            "--handler=sqlite", "--sqlite-url=file:" + s_folder + "/", "--state-dir=" + s_folder,
            plainAddress, tlsAddress, "--listen-tls-cert-file=" + certificate,
            "--listen-tls-key-file=" + key, "--debug-addr=-", "--telemetry=disable",
            "--log-level=error"};
        s_pid = ::fork();
        // In the child, stdout and stderr go to one log file; exit code 126 means redirection
        // failed, 127 means exec failed.
        if (s_pid == 0) {
            const std::string log = s_folder + "/ferretdb.log";
            if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr))
                ::_exit(126);
            std::vector<char *> argv{const_cast<char *>(binary.c_str())};
            for (const std::string &arg : args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            ::execvp(binary.c_str(), argv.data());
            ::_exit(127);
        }
        // Waits up to 300 × 100 ms = 30 s for the TLS port to accept connections.
        for (int attempt = 0; attempt < 300 && !AcceptsConnections(s_port); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!AcceptsConnections(s_port))
            s_problem = "FerretDB did not open its TLS listener: " + ReadFile(s_folder
                                                                               + "/ferretdb.log");
    }

    // SIGTERM and waitpid stop and reap the child once per suite; resetting s_pid keeps a second
    // call from signalling a stale pid.
    static void TearDownTestSuite()
    {
        if (s_pid > 0) {
            ::kill(s_pid, SIGTERM);
            ::waitpid(s_pid, nullptr, 0);
            s_pid = -1;
        }
    }

    // Opens a fresh wire with the given TLS options and returns "(connected)", "(no ping)" or the
    // socket error text. Other exception types propagate.
    static std::string openError(const TTlsOptions &tls, const std::string &host)
    {
        TMongoWire wire("tls_test");
        TMongoWireOptions options;
        options.Tls = tls;
        try {
            wire.Open(host, s_port, options);
            return wire.Ping() ? "(connected)" : "(no ping)";
        } catch (const ETcpSocketError &error) {
            return error.Message();
        }
    }

    // Static so that set-up, tear-down and every test in the suite share one server process, port,
    // folder and certificate.
    static inline pid_t s_pid = -1;
    static inline int s_port = 0;
    static inline std::string s_folder;
    static inline std::string s_caFile;
    static inline std::string s_problem;
};

} // namespace

TEST_F(TMongoWireTlsTest, VerifiedWithTheCaFileRefusedWithoutItAcceptedWhenAllowed)
{
    // The TLS instance is started only where the test server runs (its binary is there).
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    (void)server;
    ASSERT_TRUE(s_problem.empty()) << s_problem;
    TTlsOptions tls;
    tls.Enabled = true;
    // With the certificate as CAFile, the chain verifies and both host names match its
    // subjectAltName.
    tls.CAFile = s_caFile;
    EXPECT_EQ(openError(tls, "127.0.0.1"), "(connected)");
    EXPECT_EQ(openError(tls, "localhost"), "(connected)");

    // Without a CA file the self-signed certificate is not trusted by the default store, so
    // verification fails.
    TTlsOptions systemStore;
    systemStore.Enabled = true;
    EXPECT_EQ(openError(systemStore, "127.0.0.1").rfind("TLS certificate verification failed: ", 0),
              0u);

    TTlsOptions allowed = systemStore;
    // AllowInvalidCertificates keeps TLS but skips the verification that failed just above.
    allowed.AllowInvalidCertificates = true;
    EXPECT_EQ(openError(allowed, "127.0.0.1"), "(connected)");
}

TEST_F(TMongoWireTlsTest, CommandsTravelOverTls)
{
    // The TLS instance is started only where the test server runs (its binary is there).
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    (void)server;
    ASSERT_TRUE(s_problem.empty()) << s_problem;
    TMongoWire wire("tls_test");
    TMongoWireOptions options;
    options.Tls.Enabled = true;
    options.Tls.CAFile = s_caFile;
    wire.Open("127.0.0.1", s_port, options);
    EXPECT_TRUE(wire.Socket().UsesTls());
    EXPECT_TRUE(wire.UsesOpMsg());
    // A 100000-byte value makes the insert and its reply span many TLS records.
    wire.Insert("over_tls", BuildBSONDocument({"text", std::string(100000, 'x')}));
    const PBSONDocument found = wire.Get("over_tls", BuildBSONDocument({}));
    EXPECT_EQ(found->GetElement("text").StringValue().size(), 100000u);
}

// An insert whose message refers to large values where they lie goes through TLS piece by
// piece, as one message.
TEST_F(TMongoWireTlsTest, AnInsertReferringToValuesWhereTheyLieTravelsOverTls)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    (void)server;
    ASSERT_TRUE(s_problem.empty()) << s_problem;
    TMongoWire wire("tls_test");
    TMongoWireOptions options;
    options.Tls.Enabled = true;
    options.Tls.CAFile = s_caFile;
    wire.Open("127.0.0.1", s_port, options);
    const TStringList names{"_id", "v"};
    TMongoRowValues row;
    row.SetFieldNames(names, false);
    // One shared reference object is reused: each row points at it, and its Bytes are replaced
    // before the next row is encoded.
    const auto value = std::make_shared<TBsonBytesReference>();
    TMongoInsertBatch batch;
    batch.Start("tls_test", "referred_over_tls", false);
    std::vector<std::string> values;
    for (int index = 0; index < 3; ++index)
        values.push_back(std::string(100000 + static_cast<size_t>(index) * 70000,
                                     static_cast<char>('a' + index)));
    for (int index = 0; index < 3; ++index) {
        row.ClearForRow();
        row.Put(0).SetInt32(index);
        value->Bytes = values[static_cast<size_t>(index)];
        row.Put(1).SetObject(value);
        // The row encodes itself into the batch message and records where its large value lies in
        // batch.References(); each of the three rows must be Added.
        ASSERT_EQ(batch.AppendEncoded(
                      [&](TMemoryStream &message) { row.Encode(message, batch.References()); }),
                  TMongoInsertBatch::TAppendResult::Added);
    }
    // The referenced total is 100000 + 170000 + 240000 = 510000 bytes, the sum of the three
    // values.
    EXPECT_EQ(batch.ReferencedBytes(), 100000u + 170000u + 240000u);
    TWriteOutcome outcome;
    batch.Send(wire, outcome);
    EXPECT_TRUE(outcome.Ok) << outcome.CommandError;
    EXPECT_TRUE(outcome.WriteErrors.empty());
    for (int index = 0; index < 3; ++index) {
        const PBSONDocument found =
            wire.Get("referred_over_tls", BuildBSONDocument({"_id", index}));
        const TVariant &bytes = found->GetElement("v");
        // The value comes back as binary data held in an array value, and its bytes must equal the
        // string that was referred to.
        ASSERT_TRUE(bytes.IsArray() && bytes.ArrayValue());
        EXPECT_TRUE(bytes.ArrayValue()->Bytes() == values[static_cast<size_t>(index)]);
    }
}

// A port without TLS takes the handshake's first bytes as the start of a message and waits for
// the rest: the logon fails within the connect time-out, not the reply time-out.
TEST(TMongoWireTls, AHandshakeWithAPlainPortEndsWithinTheConnectTimeOut)
{
    TARVELOX_REQUIRE_SERVER(server, MongoTestServer, "FerretDB");
    TMongoWire wire(server.Database);
    TMongoWireOptions options;
    // The TLS client is aimed at the server's plain port. Allowing invalid certificates rules out
    // verification as the cause of the failure.
    options.Tls.Enabled = true;
    options.Tls.AllowInvalidCertificates = true;
    // A 1.5 s connect time-out against a 60 s receive time-out shows which one bounds the
    // handshake.
    options.Timeouts.ConnectMilliseconds = 1500;
    options.Timeouts.ReceiveMilliseconds = 60000;
    const auto start = std::chrono::steady_clock::now();
    try {
        wire.Open(server.Host, server.Port, options);
        ADD_FAILURE() << "a plain port completed a TLS handshake";
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find("TLS handshake failed"), std::string::npos)
            << error.what();
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At least 1 s shows the handshake did wait on the silent port; under 5 s shows that the 60 s
    // receive time-out did not apply.
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 5.0);
}
