/*
 * Runs TCrontab against a real cron test server through the crontab command, using a test user
 * whose crontab TCronTestUser can set and read directly. The first test checks that foreign lines
 * survive adding, replacing and deleting jobs through the installed crontab. The second checks
 * that a failing crontab command produces an ECrontabError carrying its command line, exit code
 * and output. The third checks that RunJobNow starts a job with the crontab's settings, the user's
 * identity and home, and cron's "%" handling, and that it reports a job that cannot start.
 */
#include "UCrontab.h"

#include "CronTestSupport.h"
#include "TestServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Polls for a file that a detached process writes; a job normally starts within milliseconds.
bool waitForFile(const std::string &fileName)
{
    // Gives up after 200 attempts 50 ms apart, about ten seconds. The file must also be non-empty,
    // since it can exist before the job has written to it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        struct stat status
        {
        };
        if (stat(fileName.c_str(), &status) == 0 && status.st_size > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Returns the ECrontabError message an action throws, or "(no error)".
std::string crontabErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ECrontabError &error) {
        return error.Message();
    }
    return "(no error)";
}

} // namespace

TEST(TCrontab, KeepsEveryForeignLineThroughTheRealCrontab)
{
    TARVELOX_REQUIRE_SERVER(cron, CronTestServer, "cron");
    TCronTestUser user(cron.User);
    const TCrontab crontab(cron.User);
    // A user with no crontab reads as empty text, not as an error.
    EXPECT_EQ(crontab.ReadText(), "") << "no crontab yet is an empty one";

    const std::string foreign =
        "# m h  dom mon dow   command\n\nSHELL=/bin/bash\nMAILTO=\"\"\n  PATH = /usr/bin:/bin \n"
        "*/5 * * * * /usr/bin/other --flag %Y\\%m\n@reboot /usr/bin/start-me\n"
        "# tarvelox-job: lost\n\n\t5\t4 * *\t*\tcmd  with  blanks  \n# caf\xe9\n\n";
    user.SetCrontabText(foreign);
    EXPECT_EQ(crontab.ReadText(), foreign);

    // The day bits 0b0100010 set days 1 and 5, written as "1,5" in the expected line below.
    const TCronJob first{"orders nightly", TCronSchedule::Weekly(0b0100010, 2, 30),
                         "'/home/u/my sessions/orders.sh'"};
    const TCronJob second{"every quarter hour",
                          TCronSchedule::FromExpression("*/15 8-18 * * mon-fri"),
                          "/usr/bin/true \\% done"};
    crontab.AddJob(first);
    crontab.AddJob(second);
    // New jobs are appended after the foreign text, including after the stray tag that is not a
    // job.
    const std::string withJobs = foreign + "# tarvelox-job: orders nightly\n"
                                           "30 2 * * 1,5 '/home/u/my sessions/orders.sh'\n"
                                           "# tarvelox-job: every quarter hour\n"
                                           "*/15 8-18 * * mon-fri /usr/bin/true \\% done\n";
    EXPECT_EQ(user.CrontabText(), withJobs);
    EXPECT_EQ(crontab.Load().Jobs(), (std::vector<TCronJob>{first, second}));

    const TCronJob edited{"orders monthly", TCronSchedule::Monthly(1, 3, 0), "/srv/orders.sh"};
    crontab.ReplaceJob(first.Name, edited);
    EXPECT_EQ(crontab.Load().Jobs(), (std::vector<TCronJob>{edited, second}));

    crontab.DeleteJob(edited.Name);
    crontab.DeleteJob(second.Name);
    // Deleting both jobs must restore the foreign text exactly.
    EXPECT_EQ(user.CrontabText(), foreign);
}

TEST(TCrontab, FailuresOfTheCrontabCommandCarryItsMessage)
{
    TARVELOX_REQUIRE_SERVER(cron, CronTestServer, "cron");
    TCronTestUser user(cron.User);

    const TCrontab unknownUser("tarvelox-no-such-user");
    // The message quotes the command, its exit code and crontab's own error output.
    EXPECT_EQ(crontabErrorOf([&] { unknownUser.ReadText(); }),
              "\"crontab -u tarvelox-no-such-user -l\" failed with exit code 1: crontab:  user "
              "`tarvelox-no-such-user' unknown");

    const TCrontab missingProgram(cron.User, "/nonexistent/crontab");
    // When the program cannot be run at all, the message carries the execvp error instead of an
    // exit code.
    EXPECT_EQ(crontabErrorOf([&] { missingProgram.Load(); }),
              "Cannot run \"/nonexistent/crontab -u " + cron.User +
                  " -l\": execvp: No such file or directory");

    const TCrontab crontab(cron.User);
    const std::string refused = crontabErrorOf([&] { crontab.WriteText("not a cron line\n"); });
    EXPECT_TRUE(
        refused.starts_with("\"crontab -u " + cron.User + " -\" failed with exit code 1: "))
        << refused;
    EXPECT_NE(refused.find("errors in crontab file, can't install."), std::string::npos)
        << refused;
    // A refused table must leave the previous, empty crontab installed.
    EXPECT_EQ(crontab.ReadText(), "") << "a refused table changes nothing";

    // crontab refuses a last line without a line break; the table is installed with one.
    crontab.WriteText("0 1 * * * /usr/bin/other");
    // WriteText adds the missing line break, so crontab installs the table.
    EXPECT_EQ(user.CrontabText(), "0 1 * * * /usr/bin/other\n");
}

TEST(TCrontab, RunNowStartsTheJobAsCronWouldAndReportsAFailedStart)
{
    TARVELOX_REQUIRE_SERVER(cron, CronTestServer, "cron");
    TCronTestUser user(cron.User);
    const std::string folder = user.SharedFolder();
    const std::string marker = folder + "/ran";
    // Written by hand: the dialog refuses the unescaped "%" that starts cron's input part.
    user.SetCrontabText("GREETING = 'hello there'\n# tarvelox-job: marker\n"
                        "0 * * * * echo \"$GREETING $(id -un) $(pwd) $HOME\\%\" > " +
                        marker + "%ignored\n");
    const TCrontab crontab(cron.User);

    crontab.RunJobNow("marker");
    ASSERT_TRUE(waitForFile(marker));
    // The home directory as the system reports it for the cron user.
    const std::string home = getpwnam(cron.User.c_str())->pw_dir;
    EXPECT_EQ(ReadFile(marker), "hello there " + cron.User + " " + home + " " + home + "%\n");

    // Replacing the whole crontab leaves only a SHELL that does not exist. RunJobNow must then
    // report the shell's start failure as an error.
    user.SetCrontabText("SHELL=/nonexistent/shell\n");
    crontab.AddJob({"broken", TCronSchedule::Hourly(0), "/usr/bin/true"});
    EXPECT_EQ(crontabErrorOf([&] { crontab.RunJobNow("broken"); }),
              "Cannot start the scheduled task \"broken\": /nonexistent/shell: No such file or "
              "directory");
}
