#include "USystemUtils.h"

#include "UExceptions.h"

#include <QString>
#include <QSysInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TARVELOX_VERSION
#define TARVELOX_VERSION "0.1.0.0"
#endif

std::string GetAppVersionText()
{
    return std::string(TARVELOX_VERSION) + " (" +
           QSysInfo::currentCpuArchitecture().toStdString() + ")";
}

std::string RunConsoleCommand(std::string_view command, const std::string &folder)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw Exception(std::string("Cannot create pipe: ") + std::strerror(errno));
    const std::string commandText(command);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw Exception(std::string("Cannot run command: ") + std::strerror(errno));
    }
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        execl("/bin/sh", "sh", "-c", commandText.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[255];
    while (true) {
        const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return output;
}

namespace {

// 1 when the port could be bound, 0 when it is in use, -1 when the address is not usable here.
int tryBind(int port, in_addr_t address)
{
    const int socketHandle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketHandle < 0)
        return -1;
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    socketAddress.sin_addr.s_addr = address;
    const int result =
        bind(socketHandle, reinterpret_cast<sockaddr *>(&socketAddress), sizeof socketAddress);
    const int error = errno;
    close(socketHandle);
    if (result == 0)
        return 1;
    return error == EADDRINUSE ? 0 : -1;
}

} // namespace

bool IsPortListening(int port)
{
    return tryBind(port, htonl(INADDR_LOOPBACK)) == 0 || tryBind(port, htonl(INADDR_ANY)) == 0;
}

std::string GetOperatingSystemText()
{
    return QSysInfo::prettyProductName().toStdString() + " (" +
           QSysInfo::kernelType().toStdString() + " " +
           QSysInfo::kernelVersion().toStdString() + ")";
}

bool IsPasswordReference(std::string_view password)
{
    return password.substr(0, PasswordReferencePrefix.size()) == PasswordReferencePrefix;
}

std::string ResolvePassword(const std::string &password)
{
    if (!IsPasswordReference(password))
        return password;
    const std::string name = password.substr(PasswordReferencePrefix.size());
    if (name.empty())
        throw Exception("the password \"env:\" names no environment variable");
    const char *value = std::getenv(name.c_str());
    if (!value)
        throw Exception("environment variable " + name + " is not set");
    return value;
}
