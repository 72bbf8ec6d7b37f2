/*
 * Tests TCronTable, which keeps crontab text unchanged except for the jobs it manages. A job is a
 * "# tarvelox-job: name" line directly followed by a cron entry. The tables in awkwardTables hold
 * content that users or other programs may have written. The tests require such tables to read
 * back byte for byte, and require adding, replacing and deleting jobs to leave every other line in
 * place. Further tests cover refused names and commands, quoting program paths for both the shell
 * and cron, how cron's "%" cuts a command, and which settings above a job form its environment.
 */
#include "UCronTable.h"

#include <gtest/gtest.h>

namespace {

// Builds a TCronJob from its fields in declaration order: name, schedule, command.
TCronJob job(const std::string &name, const TCronSchedule &schedule, const std::string &command)
{
    return TCronJob{name, schedule, command};
}

// Returns the ECronJobError message an action throws, or "(no error)". Other exception types pass
// through and fail the test.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ECronJobError &error) {
        return error.Message();
    }
    return "(no error)";
}

// Crontabs with everything a user or another program may have put there.
struct TAwkwardTable
{
    // Labels the failing table in test output.
    const char *Title;
    std::string Text;
    // The number of tagged jobs the table must yield.
    size_t OurJobs;
};

// These rows fix the tag rules. A tag counts only when the very next line is a cron entry, not a
// blank, setting or comment line. The tag needs the exact spelling with a blank after "#", and a
// tag on the last line is not a job. Carriage returns, tabs and non-UTF-8 bytes must all survive.
const TAwkwardTable awkwardTables[] = {
    {"empty", "", 0},
    {"comments, blank lines, settings, other entries",
     "# m h  dom mon dow   command\n\nSHELL=/bin/bash\nMAILTO=\"\"\n  PATH = /usr/bin:/bin \n"
     "*/5 * * * * /usr/bin/other --flag %Y\\%m\n@reboot /usr/bin/start-me\n\n\n",
     0},
    {"no line break at the end", "0 1 * * * /usr/bin/other", 0},
    {"a comment without line break at the end", "# last words", 0},
    {"carriage returns", "# written elsewhere\r\n0 1 * * * other\r\n\r\n", 0},
    {"tabs and indents", "  \t# indented\n\t5\t4 * *\t*\tcmd  with  blanks  \n", 0},
    {"bytes that are not UTF-8", "# caf\xe9 \xff\xfe\n0 2 * * * echo \x80\n", 0},
    {"a tag above a blank line is not ours", "# tarvelox-job: lost\n\n0 1 * * * /usr/bin/other\n",
     0},
    {"a tag above a setting is not ours", "# tarvelox-job: env\nFOO=bar\n", 0},
    {"a tag above a comment is not ours", "# tarvelox-job: c\n# 0 1 * * * x\n", 0},
    {"a tag on the last line", "0 1 * * * x\n# tarvelox-job: last", 0},
    {"a tag with another spelling", "#tarvelox-job: x\n0 1 * * * x\n", 0},
    {"our jobs among others",
     "A=1\n# tarvelox-job: nightly\n30 2 * * * '/home/u/my sessions/orders.sh'\n# after\n"
     "# tarvelox-job: often\n*/10  *  * * mon-fri /usr/bin/x \\% y\n",
     2},
    {"our job last without line break", "# tarvelox-job: z\n0 3 * * * /bin/true", 1},
};

} // namespace

TEST(TCronTable, ReadsAndWritesEveryTableByteForByte)
{
    // Text() must give back the input exactly, whatever the parser made of it.
    for (const TAwkwardTable &table : awkwardTables) {
        const TCronTable parsed(table.Text);
        EXPECT_EQ(parsed.Text(), table.Text) << table.Title;
        EXPECT_EQ(parsed.Jobs().size(), table.OurJobs) << table.Title;
    }
}

TEST(TCronTable, AddingAndDeletingAJobKeepsEveryOtherLine)
{
    const TCronJob added = job("tarvelox nightly", TCronSchedule::Daily(2, 30), "/srv/run.sh");
    const std::string addedLines = "# tarvelox-job: tarvelox nightly\n30 2 * * * /srv/run.sh\n";
    // AddJob appends the tag line and the entry line at the end of the table. DeleteJob removes
    // exactly those two lines, but the newline added before them stays.
    for (const TAwkwardTable &table : awkwardTables) {
        TCronTable parsed(table.Text);
        parsed.AddJob(added);
        // A last line without a line break gets one: the job starts on a line of its own.
        const std::string before =
            table.Text.empty() || table.Text.ends_with('\n') ? table.Text : table.Text + "\n";
        EXPECT_EQ(parsed.Text(), before + addedLines) << table.Title;
        // Re-parsing the written text must find the new job last, equal in name, schedule and
        // command.
        const TCronTable reread(parsed.Text());
        ASSERT_EQ(reread.Jobs().size(), table.OurJobs + 1) << table.Title;
        EXPECT_EQ(reread.Jobs().back(), added) << table.Title;

        parsed.DeleteJob(added.Name);
        EXPECT_EQ(parsed.Text(), before) << table.Title;
    }
}

TEST(TCronTable, ReplacingAJobKeepsItsPlaceAndItsNeighbours)
{
    // The three blanks before "/b.sh" are not part of the command, as jobs[1] shows. Replacing "a"
    // rewrites its tag and entry in place. Deleting "b" removes its two lines and leaves the final
    // "# end" without a line break.
    const std::string text = "MAILTO=me\n# tarvelox-job: a\n0 1 * * * /a.sh\n# between\n"
                             "# tarvelox-job: b\n0 2 * * *   /b.sh\n# end";
    TCronTable table(text);
    const std::vector<TCronJob> jobs = table.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0], job("a", TCronSchedule::Daily(1, 0), "/a.sh"));
    EXPECT_EQ(jobs[1], job("b", TCronSchedule::Daily(2, 0), "/b.sh"));

    table.ReplaceJob("a", job("renamed", TCronSchedule::Hourly(5), "/c.sh"));
    EXPECT_EQ(table.Text(), "MAILTO=me\n# tarvelox-job: renamed\n5 * * * * /c.sh\n# between\n"
                            "# tarvelox-job: b\n0 2 * * *   /b.sh\n# end");
    table.DeleteJob("b");
    EXPECT_EQ(table.Text(),
              "MAILTO=me\n# tarvelox-job: renamed\n5 * * * * /c.sh\n# between\n# end");
}

TEST(TCronTable, RefusesTakenAndMissingNamesAndBadJobs)
{
    TCronTable table("# tarvelox-job: a\n0 1 * * * /a.sh\n# tarvelox-job: b\n0 2 * * * /b.sh\n");
    const std::string unchanged = table.Text();
    const TCronSchedule daily = TCronSchedule::Daily(1, 0);
    // Covers a name already in use, including renaming onto another job, and a name no longer
    // present. It also covers blank, multi-line or padded names, and empty, padded or multi-line
    // commands. A bare "%" is refused, and so is a schedule that fails validation.
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { table.AddJob(job("a", daily, "/x")); },
         "A scheduled task named \"a\" already exists."},
        {[&] { table.ReplaceJob("a", job("b", daily, "/x")); },
         "A scheduled task named \"b\" already exists."},
        {[&] { table.ReplaceJob("gone", job("gone", daily, "/x")); },
         "The scheduled task \"gone\" is no longer in the crontab."},
        {[&] { table.DeleteJob("gone"); },
         "The scheduled task \"gone\" is no longer in the crontab."},
        {[&] { table.AddJob(job(" ", daily, "/x")); }, "Please enter a task name."},
        {[&] { table.AddJob(job("two\nlines", daily, "/x")); },
         "The task name must be one line without control characters."},
        {[&] { table.AddJob(job(" c", daily, "/x")); },
         "The task name must not start or end with a blank."},
        {[&] { table.AddJob(job("c", daily, "")); }, "Please enter the program to run."},
        {[&] { table.AddJob(job("c", daily, " /x")); },
         "The program to run must not start with a blank."},
        {[&] { table.AddJob(job("c", daily, "/x\n0 * * * * /evil")); },
         "The program to run must be one line."},
        {[&] { table.AddJob(job("c", daily, "date +%F")); },
         "The program to run has a \"%\" without a backslash before it; cron would cut the "
         "command there. Write \\% for a percent sign."},
        {[&] { table.AddJob(job("c", TCronSchedule::FromExpression("61 * * * *"), "/x")); },
         "Invalid minute \"61\": 61 is outside 0-59."},
    };
    for (const auto &[action, message] : cases)
        EXPECT_EQ(messageOf(action), message);
    // Every refusal above must leave the table text untouched.
    EXPECT_EQ(table.Text(), unchanged);
}

TEST(TCronTable, ProgramFilesAreQuotedForTheShellAndForCron)
{
    // A path with no special characters is kept as it is. Blanks or shell characters make it
    // single-quoted, with an embedded quote written as '\''. A "%" is escaped as \% without
    // quoting.
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/orders.sh", "/home/u/orders.sh"},
        {"/home/u/my sessions/orders.sh", "'/home/u/my sessions/orders.sh'"},
        {"/home/u/it's.sh", "'/home/u/it'\\''s.sh'"},
        {"/home/u/50%.sh", "/home/u/50\\%.sh"},
        {"/home/u/$HOME;rm.sh", "'/home/u/$HOME;rm.sh'"},
    };
    for (const auto &[file, command] : cases) {
        EXPECT_EQ(CronCommandForProgram(file), command);
        // Each generated command must also pass the same check that AddJob applies.
        EXPECT_NO_THROW(ValidateCronJobCommand(command)) << command;
    }
}

TEST(TCronTable, TheShellGetsTheCommandAsCronCutsIt)
{
    // \% becomes "%". The first unescaped "%" ends the command, so the rest is dropped. With two
    // backslashes before "%", the "%" still cuts the command and both backslashes stay. A
    // backslash before any other character stays as it is.
    const std::pair<const char *, const char *> cases[] = {
        {"/bin/true", "/bin/true"},
        {"date +\\%F > /tmp/x", "date +%F > /tmp/x"},
        {"mail -s hi joe%Joe,%%Where", "mail -s hi joe"},
        {"echo a\\\\%b", "echo a\\\\"},
        {"echo a\\b", "echo a\\b"},
    };
    for (const auto &[command, shellText] : cases)
        EXPECT_EQ(ShellTextOfCronCommand(command), shellText) << command;
}

TEST(TCronTable, EnvironmentOfAJobIsTheSettingsAboveIt)
{
    // Job "a" sees only SHELL, the one setting above it. Job "b" also gets the settings between
    // the two jobs, with names and values trimmed, single and double quotes removed, the value's
    // inner trailing blank kept and an empty value kept. "0 0 * * * x=y" is a cron entry, not a
    // setting, and LATER lies below "b" so it is left out.
    const TCronTable table("SHELL=/bin/bash\n# tarvelox-job: a\n0 1 * * * /a.sh\n"
                           " PATH = '/opt/bin:/usr/bin ' \nEMPTY=\n\"QUOTED NAME\"=x\n"
                           "0 0 * * * x=y\n# tarvelox-job: b\n0 2 * * * /b.sh\nLATER=1\n");
    using TSettings = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(table.EnvironmentOf("a"), (TSettings{{"SHELL", "/bin/bash"}}));
    EXPECT_EQ(table.EnvironmentOf("b"), (TSettings{{"SHELL", "/bin/bash"},
                                                   {"PATH", "/opt/bin:/usr/bin "},
                                                   {"EMPTY", ""},
                                                   {"QUOTED NAME", "x"}}));
}
