/*
 * Runs the mock server script as a child Python process whose stdout is a pipe, and reads the port
 * it prints first. The constructor forks and execs the script. readLine buffers pipe reads in
 * m_pending and hands out one line at a time, with marker texts for a timeout and for end of
 * output. Finish collects the result lines until PASS, FAIL or end, then reaps the child. The
 * destructor stops a child that Finish has not reaped and closes the pipe.
 */
#include "MockMongoServer.h"

#include "TestServers.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

TMockMongoServer::TMockMongoServer(const std::string &scenario)
{
    const std::string script = std::string(TARVELOX_SOURCE_DIR) + "/tests/mongo/mock_mongo_server.py";
    const std::string python = TestPython();
    int pipes[2];
    if (::pipe(pipes) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    // The child sends stdout into the pipe and closes both original ends. Exit code 127 signals
    // that exec failed, and "-u" keeps Python from holding the port line in a buffer.
    if (m_pid == 0) {
        ::dup2(pipes[1], STDOUT_FILENO);
        ::close(pipes[0]);
        ::close(pipes[1]);
        ::execl(python.c_str(), python.c_str(), "-u", script.c_str(), scenario.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipes[1]);
    m_output = pipes[0];
    const std::string portLine = readLine();
    // atoi gives 0 for text such as "(end of output)", so a child that never printed a port makes
    // the constructor throw with that text.
    m_port = std::atoi(portLine.c_str());
    if (m_port <= 0)
        throw std::runtime_error("mock server did not start: " + portLine);
}

TMockMongoServer::~TMockMongoServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        ::close(m_output);
}

std::string TMockMongoServer::readLine()
{
    for (;;) {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        pollfd waiting{m_output, POLLIN, 0};
        // poll waits at most 30000 ms; both a timeout and an error give the marker text instead of
        // blocking.
        if (::poll(&waiting, 1, 30000) <= 0)
            return "(no output within 30 s)";
        char buffer[4096];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        // At end of file, a trailing line without a newline is still returned; only an empty rest
        // becomes the marker.
        if (count <= 0) {
            std::string rest = m_pending;
            m_pending.clear();
            return rest.empty() ? "(end of output)" : rest;
        }
        m_pending.append(buffer, static_cast<size_t>(count));
    }
}

std::vector<std::string> TMockMongoServer::Finish()
{
    std::vector<std::string> lines;
    for (;;) {
        const std::string line = readLine();
        // The marker texts end the loop without being recorded.
        if (line == "(end of output)" || line == "(no output within 30 s)")
            break;
        lines.push_back(line);
        // A PASS line, or one starting with FAIL, is recorded and ends the collection.
        if (line == "PASS" || line.rfind("FAIL", 0) == 0)
            break;
    }
    if (m_pid > 0) {
        ::waitpid(m_pid, nullptr, 0);
        // Resetting m_pid keeps the destructor from signalling or waiting on a child that is
        // already reaped.
        m_pid = -1;
    }
    return lines;
}
