/*
 * Manages a real cron user's crontab for tests by running the crontab command, never the code
 * under test. The constructor takes an exclusive flock on a per-user lock file before it touches
 * the crontab, so another process using the same user blocks until this object closes the
 * descriptor. The crontab is removed after locking and again on destruction.
 */
#include "CronTestSupport.h"

#include "TestSupport.h"
#include "USystemUtils.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TCronTestUser::TCronTestUser(std::string user) : m_user(std::move(user))
{
    const std::string lockFile = "/tmp/tarvelox-cron-test-" + m_user + ".lock";
    m_lockHandle = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock blocks until the other holder closes its descriptor; failing to open or lock throws
    // before any crontab is touched.
    if (m_lockHandle < 0 || flock(m_lockHandle, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock " + lockFile);
    removeCrontab();
}

TCronTestUser::~TCronTestUser()
{
    removeCrontab();
    if (!m_sharedFolder.empty()) {
        std::error_code error;
        fs::remove_all(m_sharedFolder, error);
    }
    close(m_lockHandle);
}

void TCronTestUser::removeCrontab() const
{
    // "no crontab for <user>" when there is none: nothing to remove then.
    RunConsoleCommand("crontab -u '" + m_user + "' -r", "/");
}

std::string TCronTestUser::CrontabText() const
{
    const std::string text = RunConsoleCommand("crontab -u '" + m_user + "' -l 2>/dev/null", "/");
    return text;
}

void TCronTestUser::SetCrontabText(const std::string &text) const
{
    const std::string file = MakeTempFolder("crontab") + "/table";
    WriteFile(file, text);
    // 0644 makes the table readable by every user whatever the umask.
    chmod(file.c_str(), 0644);
    const std::string output =
        RunConsoleCommand("crontab -u '" + m_user + "' '" + file + "'", "/");
    // crontab prints nothing when it accepts a table, so any output is taken as its refusal.
    if (!output.empty())
        throw std::runtime_error("crontab refused the test table: " + output);
}

const std::string &TCronTestUser::SharedFolder()
{
    if (m_sharedFolder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tarvelox-cron-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        // 01777 lets the cron user write its marks here; the sticky bit keeps users from deleting
        // each other's files.
        chmod(pattern.c_str(), 01777);
        m_sharedFolder = pattern;
    }
    return m_sharedFolder;
}
