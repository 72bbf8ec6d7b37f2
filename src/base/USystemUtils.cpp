/*
 * Process, host and environment helpers on a POSIX system with Qt's system info. RunConsoleCommand
 * runs a text through /bin/sh and returns its combined standard output and error. IsPortListening
 * probes a TCP port by trying to bind it. ProcessIdentity builds "boot id/pid namespace/pid/start
 * ticks", and ProcessMayBeAlive reads such a text back, so a stored identity stays tied to one run
 * of one process even after its PID is reused.
 */
#include "USystemUtils.h"

#include "UExceptions.h"

#include <QString>
#include <QSysInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    // O_CLOEXEC keeps the pipe from leaking into other children; dup2 copies lose that flag, so
    // the child's standard output and error survive the exec.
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
        // Exit code 127 for a folder that cannot be entered, the same code as a failed exec; the
        // caller only ever sees the output, never the status.
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        execl("/bin/sh", "sh", "-c", commandText.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent must drop its write end, or read never reaches end of file while the child runs.
    close(pipeEnds[1]);
    std::string output;
    char buffer[255];
    while (true) {
        // Reads until end of file or a real error; a read interrupted by a signal is retried.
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
    // Reaps the child so it does not stay a zombie; its exit status is not part of the result.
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
    // errno is saved before close, which may change it.
    const int error = errno;
    close(socketHandle);
    if (result == 0)
        return 1;
    return error == EADDRINUSE ? 0 : -1;
}

} // namespace

bool IsPortListening(int port)
{
    // A port counts as listening when either the loopback or the wildcard address reports it in
    // use; an address that is not usable here counts as free.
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
    // Compares a prefix of at most the prefix's length, so a shorter password never matches.
    return password.substr(0, PasswordReferencePrefix.size()) == PasswordReferencePrefix;
}

std::string ResolvePassword(const std::string &password)
{
    if (!IsPasswordReference(password))
        return password;
    // The rest after the prefix names an environment variable whose value becomes the password.
    const std::string name = password.substr(PasswordReferencePrefix.size());
    if (name.empty())
        throw Exception("the password \"env:\" names no environment variable");
    const char *value = std::getenv(name.c_str());
    if (!value)
        throw Exception("environment variable " + name + " is not set");
    return value;
}

std::string HostName()
{
    char name[256] = {};
    // One byte is kept back and the buffer starts zeroed, so a truncated name still ends in a NUL.
    if (gethostname(name, sizeof name - 1) != 0)
        return "unknown";
    return name;
}

namespace {

std::string firstLine(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Field 22 of /proc/<pid>/stat, the start time in clock ticks after boot; empty when the
// process is not there. The name in field 2 may hold spaces and parentheses: count from its
// closing parenthesis.
std::string processStartTime(const std::string &pid)
{
    const std::string stat = firstLine("/proc/" + pid + "/stat");
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::string();
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // Fields 3 to 22.
    for (int i = 3; i <= 22 && (fields >> field); ++i) {
        if (i == 22)
            return field;
    }
    return std::string();
}

std::string namespaceOfThisProcess()
{
    std::error_code error;
    const std::filesystem::path link =
        std::filesystem::read_symlink("/proc/self/ns/pid", error);
    return error ? std::string("unknown") : link.string();
}

} // namespace

std::string ProcessIdentity()
{
    const std::string pid = std::to_string(::getpid());
    return firstLine("/proc/sys/kernel/random/boot_id") + "/" + namespaceOfThisProcess() + "/" +
           pid + "/" + processStartTime(pid);
}

bool ProcessMayBeAlive(const std::string &identity)
{
    const std::string mine = ProcessIdentity();
    // The slash before the PID ends the scope, which is boot id and namespace; a different scope,
    // or an empty own start time, cannot be judged and is taken as alive.
    const size_t mineScope = mine.rfind('/', mine.rfind('/') - 1);
    const size_t theirScope = identity.rfind('/', identity.rfind('/') - 1);
    if (mineScope == std::string::npos || theirScope == std::string::npos ||
        mine.compare(0, mineScope, identity, 0, theirScope) != 0 || mine.ends_with("/"))
        return true;
    // /proc of another namespace than this process's shows other processes under the PIDs.
    const std::string ownPid = std::to_string(::getpid());
    // Checks that /proc reports this process under its own PID with the same start time, i.e.
    // /proc belongs to this namespace.
    if (mine.substr(mineScope + 1) != ownPid + "/" + processStartTime("self"))
        return true;
    const size_t pidEnd = identity.rfind('/');
    const std::string pid = identity.substr(theirScope + 1, pidEnd - theirScope - 1);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        return true;
    // A gone process gives an empty start time, and a reused PID gives another one; both differ
    // from the stored value.
    return processStartTime(pid) == identity.substr(pidEnd + 1);
}
