#pragma once

#include "ULog.h"
#include "UStringList.h"

#include <memory>
#include <string>
#include <vector>

class TSessionObjectFactory;

// Exit codes of an unattended run.
enum TCmdLineExitCode : int
{
    // Every item converted whole; without a session: both logons succeeded.
    ExitSuccess = 0,
    // The session ran, but an item failed or converted only partly.
    ExitItemsFailed = 1,
    // The run could not start: logon, session file or log file.
    ExitNotStarted = 2,
    // verify=1: every item converted whole, but a check found the target differing from the
    // source (or could not be made).
    ExitVerifyDifferences = 3,
    // A replication run: the binary log its checkpoint needs is no longer on the server
    // (resnapshot=1 starts over).
    ExitLogPurged = 4,
};

// The unattended run: name=value parameters, a log file, and whatever Process makes of them.
class TCmdLineProcessor
{
public:
    TCmdLineProcessor();
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor &) = delete;
    TCmdLineProcessor &operator=(const TCmdLineProcessor &) = delete;

    void SetSessionObjectFactory(TSessionObjectFactory *factory)
    {
        m_sessionObjectFactory = factory;
    }

    // False without parameters; otherwise the answer of Process, or false when it failed (the
    // failure is logged on "cmdline"). A log file that cannot be written fails here.
    bool Execute(const std::vector<std::string> &parameters);
    virtual bool Process() { return false; }

    const TStringList &Params() const { return m_params; }
    const std::string &LogFile() const { return m_logFile; }
    const std::string &SessionFile() const { return m_sessionFile; }
    int ExitCode() const { return m_exitCode; }

    // The trimmed value of a parameter, looked up without regard to case.
    std::string ParamValue(const std::string &name) const;

protected:
    TSessionObjectFactory *SessionObjectFactory() const { return m_sessionObjectFactory; }
    TLogger &Logger() const { return *m_logger; }
    void SetSessionFile(std::string sessionFile) { m_sessionFile = std::move(sessionFile); }
    void SetExitCode(int exitCode) { m_exitCode = exitCode; }

private:
    // Fails with EInOutError when the log file cannot be opened for appending.
    void checkLogFile() const;

    TStringList m_params;
    std::string m_logFile;
    TSessionObjectFactory *m_sessionObjectFactory = nullptr;
    TLogger *m_logger = nullptr;
    std::unique_ptr<TFileLogAppender> m_logAppender;
    std::string m_sessionFile;
    int m_exitCode = ExitNotStarted;
};
