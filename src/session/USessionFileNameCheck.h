#pragma once

#include <string>

// The outcome of checking the file name typed into the save-session dialog.
struct TSessionFileNameCheck
{
    bool Passed = false;
    // The name completed as far as the check got; the dialog shows it in place of the typed one.
    std::string FileName;
    // Why the check failed; empty when it passed.
    std::string Message;
};

// Completes and checks a session file name: a bare name (no folder) has its blanks replaced by
// "_" and goes into the folder "Tarvelox" of the documents folder (created when missing); a
// name without extension gets "." + defaultExt. The name passes when the file exists or can be
// created; the trial file is removed again, so that saving finds no stale file to back up.
TSessionFileNameCheck CheckSessionFileName(const std::string &typed, const std::string &defaultExt,
                                           const std::string &documentsFolder);
