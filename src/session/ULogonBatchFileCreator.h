#pragma once

#include "UBatchFileCreator.h"

#include <memory>
#include <string>

class TLogonOption;

// The batch-file creator of this program: its dialogs write the current logons of both sides
// into the session file. The application makes one at start-up, through the class registry,
// and gives it the two logon options; the window registers the class that shows the dialog.
class TLogonBatchFileCreator : public TBatchFileCreator
{
public:
    // Not owned; either may be unset.
    TLogonOption *SourceLogonOption = nullptr;
    TLogonOption *DestLogonOption = nullptr;

    // Fails here: a run without a window never asks the user.
    std::unique_ptr<IBatchFileCreateDialog> CreateDialog() override;
};

inline constexpr const char *LogonBatchFileCreatorClassName =
    "ULogonBatchFileCreator.TLogonBatchFileCreator";

// Registers the session manager and the batch-file creator under their qualified names, in the
// forms a run without a window uses; the window registers its own over them.
void registerSessionClasses();
