#include "UBatchOptions.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UStringUtils.h"

#include <filesystem>

void TBatchOptions::SetSessionFile(const std::string &sessionFile)
{
    SessionFile = sessionFile;
    LogFile = LogFileFor(sessionFile);
    BatchFile = BatchFileFor(sessionFile);
}

std::string TBatchOptions::LogFileFor(const std::string &sessionFile)
{
    return ChangeFileExt(sessionFile, ".log");
}

std::string TBatchOptions::BatchFileFor(const std::string &sessionFile)
{
    return ChangeFileExt(sessionFile, std::string(".") + BatchFileExt);
}

bool TBatchOptions::Validate()
{
    ErrorMessage.clear();
    if (Trim(SessionFile).empty())
        ErrorMessage = "Please enter sessoin file name.";
    else if (Trim(LogFile).empty())
        ErrorMessage = "Please enter log file name.";
    else if (Trim(BatchFile).empty())
        ErrorMessage = "Please enter batch file name.";
    // A script for a session that is not there would only fail when it runs, unattended.
    else if (!FileExists(SessionFile))
        ErrorMessage = "Session file \"" + SessionFile + "\" does not exist.";
    return ErrorMessage.empty();
}

std::string TBatchOptions::GetExeName() const
{
    if (!ProgramFile.empty())
        return ExpandFileName(ProgramFile);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw EInOutError("Cannot find the running program: " + error.message());
    return program.string();
}

std::string TBatchOptions::ScriptText() const
{
    // exec hands the program's exit code to whoever started the script (cron, a shell).
    return "#!/bin/sh\nexec " + ShellQuote(GetExeName()) + " " + ParamName + "=" +
           ShellQuote(ExpandFileName(SessionFile)) +
           " logfile=" + ShellQuote(ExpandFileName(LogFile)) + "\n";
}

void TBatchOptions::CreateBatchFile()
{
    // The script runs a session whose file may hold the logons: only its owner runs it.
    WriteFileAtomically(ExpandFileName(BatchFile), ScriptText(), PrivateScriptPermissions);
}
