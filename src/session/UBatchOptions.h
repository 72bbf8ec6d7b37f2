#pragma once

#include "UObject.h"

#include <string>

// What one batch file is made of: a shell script that runs this program unattended on a
// session file and appends the run's progress to a log file.
class TBatchOptions : public TObject
{
public:
    // The command-line parameter that carries the session file.
    std::string ParamName = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    // The text of the last failed Validate.
    std::string ErrorMessage;
    // The program the script starts; empty means the running program.
    std::string ProgramFile;

    // Puts the session file in and derives the other two names from it: the session file with
    // its extension replaced by ".log" and by ".sh".
    void SetSessionFile(const std::string &sessionFile);

    virtual bool Validate();
    // Writes the script; a failure leaves any earlier script at that name as it was.
    virtual void CreateBatchFile();

    // The full file name of the program the script starts.
    std::string GetExeName() const;
    // The script: "#!/bin/sh", then one line that replaces the shell with the program,
    // started on the session with the log file. Every file name is an absolute path, quoted so
    // that the shell takes it literally, whatever characters it holds.
    std::string ScriptText() const;

    static std::string LogFileFor(const std::string &sessionFile);
    static std::string BatchFileFor(const std::string &sessionFile);
    static constexpr const char *BatchFileExt = "sh";
};
