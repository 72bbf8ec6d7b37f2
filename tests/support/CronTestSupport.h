#pragma once

#include <string>

// Holds the throwaway cron user for one test: test runs of other checkouts on this machine
// wait for it (a lock file), and the user's crontab is removed on entry and on exit, so every
// test starts from "no crontab".
class TCronTestUser
{
public:
    explicit TCronTestUser(std::string user);
    ~TCronTestUser();
    TCronTestUser(const TCronTestUser &) = delete;
    TCronTestUser &operator=(const TCronTestUser &) = delete;

    const std::string &User() const { return m_user; }
    // The crontab as "crontab -l" prints it, read without the code under test.
    std::string CrontabText() const;
    // Installs the text as the user's crontab, without the code under test.
    void SetCrontabText(const std::string &text) const;
    // A fresh folder that the cron user may write into (a job's command leaves its marks
    // there); removed with this object.
    const std::string &SharedFolder();

private:
    void removeCrontab() const;

    std::string m_user;
    int m_lockHandle = -1;
    std::string m_sharedFolder;
};
