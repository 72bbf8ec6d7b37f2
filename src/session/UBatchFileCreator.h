#pragma once

#include "UObject.h"
#include "USessionManager.h"

#include <memory>
#include <string>

// A batch-file dialog as its creator sees it.
class IBatchFileCreateDialog
{
public:
    virtual ~IBatchFileCreateDialog() = default;
    // Puts the session file in and derives the log and batch file names from it.
    virtual void SetSessionFile(const std::string &sessionFile) = 0;
    // Shows the dialog modally; true when a batch file was created.
    virtual bool ShowDialog() = 0;
};

// Opens a fresh batch-file dialog per call. The dialog itself is the window's: the user
// interface supplies CreateDialog.
class TBatchFileCreator : public TObject, public ISessionBatchFileCreator
{
public:
    virtual std::unique_ptr<IBatchFileCreateDialog> CreateDialog() = 0;

    // With all three file names empty.
    void ShowCreateDialog();
    void ShowCreateDialogFor(const std::string &sessionFile) override;
};
