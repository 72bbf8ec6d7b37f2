#pragma once

#include "UCronSchedule.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One scheduled job of this program.
struct TCronJob
{
    std::string Name;
    TCronSchedule Schedule;
    // The command part of the crontab line, as cron reads it: the shell runs it up to the
    // first "%" that has no backslash before it.
    std::string Command;

    bool operator==(const TCronJob &other) const = default;
};

// Throw ECronJobError with a message for the dialog when the name or the command cannot be
// written to a crontab line.
void ValidateCronJobName(std::string_view name);
void ValidateCronJobCommand(std::string_view command);
void ValidateCronJob(const TCronJob &job);

// The command line text that runs the program file: the path, quoted for the shell when it
// needs to be, with "%" escaped for cron.
std::string CronCommandForProgram(std::string_view programFile);

// What cron hands the shell for a command: the text up to the first unescaped "%", with "\%"
// turned into "%"; the rest (cron's standard input for the job) is left out.
std::string ShellTextOfCronCommand(std::string_view command);

// A user's crontab as text, with this program's jobs picked out. Each job is two lines:
//     # tarvelox-job: <name>
//     <minute> <hour> <day of month> <month> <day of week> <command>
// The tag line must come directly above the entry. Every other line (comments, blank lines,
// environment settings, other programs' entries, a tag without an entry under it) is kept
// byte for byte, line ends and a missing final line break included; an unchanged job keeps
// its original bytes too.
class TCronTable
{
public:
    static constexpr std::string_view JobTag = "# tarvelox-job: ";

    TCronTable() = default;
    explicit TCronTable(std::string_view text);

    std::string Text() const;
    std::vector<TCronJob> Jobs() const;
    std::optional<TCronJob> FindJob(std::string_view name) const;

    // Appends the job at the end of the table. Throws ECronJobError when the job is not valid
    // or its name is taken.
    void AddJob(const TCronJob &job);
    // Puts the job in the place of the job called `name`, which may be renamed.
    void ReplaceJob(std::string_view name, const TCronJob &job);
    void DeleteJob(std::string_view name);

    // The environment settings ("NAME=value" lines) above the job, in order: cron hands them
    // to the job's command.
    std::vector<std::pair<std::string, std::string>> EnvironmentOf(std::string_view name) const;

private:
    struct TItem
    {
        std::string Text; // the item's lines with their line ends
        std::optional<TCronJob> Job;
    };

    size_t indexOfJob(std::string_view name) const;

    std::vector<TItem> m_items;
};
