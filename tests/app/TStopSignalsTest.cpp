// The stop signals of a command-line run, in a child process of their own: the first asks the
// run to stop and the process goes on; the next, of any of the kinds, ends it at once.
#include "UStopSignals.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

TEST(TStopSignals, TheFirstSignalAsksTheRunToStopAndASecondEndsTheProcess)
{
    const int pairs[][2] = {{SIGTERM, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGHUP}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(std::to_string(pair[0]) + " then " + std::to_string(pair[1]));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const TStopSignals signals;
            raise(pair[0]);
            if (TStopSignals::Received() != pair[0])
                _exit(10);
            raise(pair[1]);
            _exit(11); // the second signal should have ended the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), pair[1]);
    }
}

// The watcher passes a signal on once, from its own thread, and never without one.
TEST(TStopSignals, TheWatcherPassesASignalOnOnce)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const TStopSignals signals;
        std::atomic<int> calls = 0;
        {
            const TStopSignalWatcher quiet([&calls] { ++calls; });
        }
        if (calls != 0)
            _exit(10);
        {
            const TStopSignalWatcher watcher([&calls] { ++calls; });
            raise(SIGTERM);
            for (int wait = 0; wait < 500 && calls == 0; ++wait)
                usleep(10000);
        }
        _exit(calls == 1 ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
