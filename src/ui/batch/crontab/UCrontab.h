#pragma once

#include "UCronTable.h"

#include <string>
#include <string_view>

// The crontab command failed or could not run; the message carries its command line and
// what it wrote to standard error.
class ECrontabError : public Exception
{
public:
    using Exception::Exception;
};

// One user's crontab, read and written through the system's crontab command. A cheap value:
// every operation runs the command again, so each change starts from the table as it is now
// and keeps what other programs wrote in the meantime.
class TCrontab
{
public:
    // `user` empty: the user running the program (the command then runs without "-u", which
    // only root may give). `program`: the crontab command, found on the PATH.
    explicit TCrontab(std::string user = {}, std::string program = "crontab");

    const std::string &User() const { return m_user; }
    // The user whose crontab this is, for captions: `User` or the current login name.
    std::string OwnerName() const;

    // The table as "crontab -l" prints it; empty when the user has no crontab yet.
    std::string ReadText() const;
    // Installs the text as the user's crontab ("crontab -").
    void WriteText(std::string_view text) const;

    TCronTable Load() const;
    void Save(const TCronTable &table) const;
    void AddJob(const TCronJob &job) const;
    void ReplaceJob(std::string_view name, const TCronJob &job) const;
    void DeleteJob(std::string_view name) const;

    // Starts the job's command now as cron would: through the crontab's SHELL (/bin/sh by
    // default) with "-c", as the crontab's owner, in the owner's home folder, with cron's
    // environment and the crontab's settings above the job. The command runs detached and
    // its output is dropped; throws ECrontabError when it cannot be started.
    void RunJobNow(std::string_view name) const;

    // How long one crontab command may take.
    static constexpr int TimeoutMilliseconds = 30000;

private:
    struct TResult
    {
        std::string Command; // for messages: the command line in quotation marks
        int ExitCode = 0;
        std::string Output;
        std::string Errors;
    };
    TResult run(const std::vector<std::string> &arguments, std::string_view input) const;

    std::string m_user;
    std::string m_program;
};
