#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Runs tests/mongo/mock_mongo_server.py with one scenario: a scripted peer for what no current
// server speaks (legacy opcodes, MONGODB-CR) and for raw framing.
class TMockMongoServer
{
public:
    explicit TMockMongoServer(const std::string &scenario);
    ~TMockMongoServer();
    TMockMongoServer(const TMockMongoServer &) = delete;
    TMockMongoServer &operator=(const TMockMongoServer &) = delete;

    int Port() const { return m_port; }
    // Waits for the script's end; the lines it printed after the port ("PASS" last when every
    // request came as the scenario expects).
    std::vector<std::string> Finish();

private:
    std::string readLine();

    pid_t m_pid = -1;
    int m_output = -1;
    int m_port = 0;
    std::string m_pending;
};
