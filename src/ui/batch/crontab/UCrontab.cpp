/*
 * Runs the crontab program, adding "-u" when a user is set, to read and write that user's table,
 * and starts one job at once the way cron would. Load parses the output of "-l" into a TCronTable.
 * AddJob, ReplaceJob and DeleteJob each load the table, change it and save it whole. RunJobNow
 * builds cron's environment and then forks twice, so the shell runs in its own session and
 * possibly as another user. A close-on-exec pipe tells the parent whether the exec happened or
 * which step failed.
 */
#include "UCrontab.h"

#include "UStringUtils.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TAccount
{
    std::string Name;
    std::string Home;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

TAccount accountOf(const std::string &user)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    // An empty user name means the effective user of this process.
    const int error = user.empty()
                          ? getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)
                          : getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // found stays null both when no such user exists and on a lookup error; the error text is
    // added only in the second case.
    if (found == nullptr) {
        const std::string who = user.empty() ? "user " + std::to_string(geteuid()) : user;
        throw ECrontabError("Unknown user \"" + who + "\"" +
                            (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
    }
    return {entry.pw_name, entry.pw_dir, entry.pw_uid, entry.pw_gid};
}

// What a detached start reports back through its pipe when it fails.
struct TStartFailure
{
    int Step; // 0 fork, 1 user switch, 2 folder, 3 exec
    int Error;
};

[[noreturn]] void reportAndExit(int pipeEnd, int step)
{
    const TStartFailure failure{step, errno};
    // The child cannot do anything about a failed write. _exit skips atexit handlers and stdio
    // buffers copied from the parent.
    [[maybe_unused]] const ssize_t written = write(pipeEnd, &failure, sizeof failure);
    _exit(127);
}

std::vector<char *> pointersTo(const std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (const std::string &text : texts)
        pointers.push_back(const_cast<char *>(text.c_str()));
    // execve needs both lists to end with a null pointer.
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<gid_t> groupsOf(const TAccount &account)
{
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    // getgrouplist fails when the array is too small and then sets count to the size it needs, so
    // the second call fills an array that is large enough.
    if (getgrouplist(account.Name.c_str(), account.Gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        getgrouplist(account.Name.c_str(), account.Gid, groups.data(), &count);
    }
    groups.resize(static_cast<size_t>(count));
    return groups;
}

// The forked child: starts the grandchild in a new session and leaves. Only async-signal-safe
// calls from here on; a failure goes back through the pipe.
[[noreturn]] void runDetachedChild(int pipeEnd, const char *program, char *const *argv,
                                   char *const *envp, const char *folder,
                                   const TAccount &account, const std::vector<gid_t> *groups)
{
    // The new session has no controlling terminal, so the job does not hang on this program's
    // terminal.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0)
        reportAndExit(pipeEnd, 0);
    // The middle process exits at once. awaitStart reaps it, and the grandchild is passed to
    // another parent, which collects it later.
    if (grandchild > 0)
        _exit(0);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    // The signal mask is inherited across fork and exec, so it is cleared to give the job the
    // default mask.
    sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    // An ignored SIGPIPE would stay ignored after execve, so the default is set back.
    signal(SIGPIPE, SIG_DFL);
    const int devNull = open("/dev/null", O_RDWR);
    // If /dev/null cannot be opened, the job keeps the descriptors it inherited.
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    // Supplementary groups and the group are set before setuid, because once root rights are
    // dropped those calls would be refused.
    if (groups != nullptr && (setgroups(groups->size(), groups->data()) != 0 ||
                              setgid(account.Gid) != 0 || setuid(account.Uid) != 0))
        reportAndExit(pipeEnd, 1);
    if (chdir(folder) != 0)
        reportAndExit(pipeEnd, 2);
    // On success the close-on-exec pipe closes with nothing written, which awaitStart reads as a
    // successful start.
    execve(program, argv, envp);
    reportAndExit(pipeEnd, 3);
}

// Waits for the child and reads what the pipe says: nothing when the exec succeeded.
void awaitStart(pid_t child, int pipeEnd, const std::string &program, const std::string &folder,
                const TAccount &account)
{
    int status = 0;
    // Reaps the middle process, retrying when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    TStartFailure failure{};
    ssize_t count = 0;
    do {
        // Blocks until the grandchild or the middle process writes a failure, or until the last
        // write end closes through exec or exit.
        count = read(pipeEnd, &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    close(pipeEnd);
    // End of file, or a short read, means the exec succeeded.
    if (count != static_cast<ssize_t>(sizeof failure))
        return; // the pipe closed on a successful exec
    const std::string reason = std::strerror(failure.Error);
    switch (failure.Step) {
    case 1:
        throw ECrontabError("cannot switch to the user " + account.Name + ": " + reason);
    case 2:
        throw ECrontabError("cannot enter the folder " + folder + ": " + reason);
    case 3:
        throw ECrontabError(program + ": " + reason);
    default:
        throw ECrontabError("cannot start a process: " + reason);
    }
}

// Runs the program in a new session as a grandchild of this process, so that it outlives us
// and leaves no zombie behind. Everything the child needs is prepared before the fork: after
// it, only async-signal-safe calls are made. Throws ECrontabError when the start fails.
void startDetached(const std::string &program, const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, const std::string &folder,
                   const TAccount &account, bool switchUser)
{
    // Every allocation happens before the fork: between fork and exec only async-signal-safe calls
    // are made.
    const std::vector<char *> argv = pointersTo(arguments);
    const std::vector<char *> envp = pointersTo(environment);
    const std::vector<gid_t> groups = switchUser ? groupsOf(account) : std::vector<gid_t>();

    int pipeEnds[2];
    // O_CLOEXEC lets a successful execve close the grandchild's write end.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw ECrontabError(std::string("Cannot create a pipe: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw ECrontabError(std::string("Cannot start a process: ") + std::strerror(error));
    }
    if (child == 0) {
        close(pipeEnds[0]);
        runDetachedChild(pipeEnds[1], program.c_str(), argv.data(), envp.data(), folder.c_str(),
                         account, switchUser ? &groups : nullptr);
    }
    // The parent closes its own write end, otherwise the read in awaitStart would never see end of
    // file.
    close(pipeEnds[1]);
    awaitStart(child, pipeEnds[0], program, folder, account);
}

} // namespace

TCrontab::TCrontab(std::string user, std::string program)
    : m_user(std::move(user)), m_program(std::move(program))
{}

std::string TCrontab::OwnerName() const
{
    if (!m_user.empty())
        return m_user;
    try {
        return accountOf(m_user).Name;
    } catch (const ECrontabError &) {
        // Falls back to the numeric user id when the account cannot be looked up.
        return std::to_string(geteuid()); // a caption only: the number says as much
    }
}

TCrontab::TResult TCrontab::run(const std::vector<std::string> &arguments,
                                std::string_view input) const
{
    std::vector<std::string> fullArguments;
    // "-u user" comes before the arguments the caller passes.
    if (!m_user.empty())
        fullArguments = {"-u", m_user};
    fullArguments.insert(fullArguments.end(), arguments.begin(), arguments.end());
    QStringList argumentList;
    TResult result;
    // Command is a caption for messages only, not shell-quoted.
    result.Command = "\"" + m_program;
    for (const std::string &argument : fullArguments) {
        argumentList << QString::fromStdString(argument);
        result.Command += " " + argument;
    }
    result.Command += "\"";
    const std::string &command = result.Command;

    QProcess process;
    process.start(QString::fromStdString(m_program), argumentList);
    if (!process.waitForStarted(TimeoutMilliseconds))
        throw ECrontabError("Cannot run " + command + ": " + process.errorString().toStdString());
    if (!input.empty())
        process.write(input.data(), static_cast<qint64>(input.size()));
    // Closing the channel lets crontab see the end of its input, even when no input was written.
    process.closeWriteChannel();
    if (!process.waitForFinished(TimeoutMilliseconds)) {
        // Kills the process and waits for it after the timeout, so it is reaped before the
        // exception is thrown.
        process.kill();
        process.waitForFinished();
        throw ECrontabError(command + " did not finish within " +
                            std::to_string(TimeoutMilliseconds / 1000) + " s.");
    }
    if (process.exitStatus() != QProcess::NormalExit)
        throw ECrontabError(command + " crashed: " + process.errorString().toStdString());
    result.ExitCode = process.exitCode();
    result.Output = process.readAllStandardOutput().toStdString();
    // The error text is trimmed so that ReadText can compare its start.
    result.Errors = Trim(process.readAllStandardError().toStdString());
    return result;
}

std::string TCrontab::ReadText() const
{
    const TResult result = run({"-l"}, {});
    if (result.ExitCode == 0)
        return result.Output;
    // A user who never had a crontab has an empty one, which is no failure.
    if (result.ExitCode == 1 && StartsText("no crontab for ", result.Errors))
        return std::string();
    throw ECrontabError(result.Command + " failed with exit code " +
                        std::to_string(result.ExitCode) + ": " + result.Errors);
}

void TCrontab::WriteText(std::string_view text) const
{
    std::string input(text);
    // crontab refuses a table whose last line has no line break ("missing newline before
    // EOF"), so such a table gets exactly that one break.
    if (!input.empty() && input.back() != '\n')
        input += '\n';
    // The argument "-" makes crontab read the new table from standard input.
    const TResult result = run({"-"}, input);
    if (result.ExitCode == 0)
        return;
    throw ECrontabError(result.Command + " failed with exit code " +
                        std::to_string(result.ExitCode) + ": " + result.Errors);
}

TCronTable TCrontab::Load() const
{
    return TCronTable(ReadText());
}

void TCrontab::Save(const TCronTable &table) const
{
    WriteText(table.Text());
}

void TCrontab::AddJob(const TCronJob &job) const
{
    // An invalid job fails here before crontab is run at all; TCronTable::AddJob checks it again.
    ValidateCronJob(job);
    TCronTable table = Load();
    table.AddJob(job);
    Save(table);
}

void TCrontab::ReplaceJob(std::string_view name, const TCronJob &job) const
{
    ValidateCronJob(job);
    TCronTable table = Load();
    table.ReplaceJob(name, job);
    Save(table);
}

void TCrontab::DeleteJob(std::string_view name) const
{
    TCronTable table = Load();
    table.DeleteJob(name);
    Save(table);
}

void TCrontab::RunJobNow(std::string_view name) const
{
    const TCronTable table = Load();
    const std::optional<TCronJob> job = table.FindJob(name);
    if (!job)
        throw ECronJobError("The scheduled task \"" + std::string(name) +
                            "\" is no longer in the crontab.");
    // An empty m_user resolves to the effective user.
    const TAccount account = accountOf(m_user);
    // cron's own environment, then the crontab's settings, which may change all but LOGNAME.
    std::map<std::string, std::string> settings = {{"SHELL", "/bin/sh"},
                                                   {"PATH", "/usr/bin:/bin"},
                                                   {"HOME", account.Home},
                                                   {"LOGNAME", account.Name},
                                                   {"USER", account.Name}};
    // The map keeps one value per name, so the last setting above the job wins, as it would under
    // cron.
    for (const auto &[settingName, value] : table.EnvironmentOf(name))
        if (settingName != "LOGNAME")
            settings[settingName] = value;
    std::vector<std::string> environment;
    for (const auto &[settingName, value] : settings)
        environment.push_back(settingName + "=" + value);
    // SHELL may have been changed by a crontab setting, and the job runs with that shell.
    const std::string shell = settings["SHELL"];
    try {
        // The shell path is also passed as argv[0], and only the part of the command before the
        // first unescaped "%" reaches "-c".
        startDetached(shell, {shell, "-c", ShellTextOfCronCommand(job->Command)}, environment,
                      settings["HOME"], account, account.Uid != geteuid());
    } catch (const ECrontabError &error) {
        throw ECrontabError("Cannot start the scheduled task \"" + job->Name +
                            "\": " + error.Message());
    }
}
