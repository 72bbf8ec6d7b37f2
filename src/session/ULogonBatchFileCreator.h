#pragma once

#include "UObject.h"
#include "USessionManager.h"

#include <functional>
#include <string>

class TLogonOption;

// Makes the batch file that starts the program on a session with the logons of both sides.
// The application makes one at start-up, through the class registry, and gives it its two
// logon options; the window gives it the dialog that asks for the file names.
class TLogonBatchFileCreator : public TObject, public ISessionBatchFileCreator
{
public:
    // Not owned.
    TLogonOption *SourceLogonOption = nullptr;
    TLogonOption *DestLogonOption = nullptr;
    // Shows the batch-file dialog for a session file (empty: all names start empty).
    std::function<void(const std::string &sessionFile)> ShowDialog;

    void ShowCreateDialog() { ShowCreateDialogFor(std::string()); }
    // Fails when no window gave its dialog: a run without a window never asks the user.
    void ShowCreateDialogFor(const std::string &sessionFile) override;
};

inline constexpr const char *LogonBatchFileCreatorClassName =
    "ULogonBatchFileCreator.TLogonBatchFileCreator";

// Registers the session manager and the batch-file creator under their qualified names.
void registerSessionClasses();
