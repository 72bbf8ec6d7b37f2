#pragma once

#include "ULogonBatchFileCreator.h"
#include "UUserDialogs.h"

// The batch-file creator of the window: each call opens a fresh TLogonBatchFileCreateDlg over
// the active window, with the creator's two logon options.
class TQtLogonBatchFileCreator : public TLogonBatchFileCreator
{
public:
    // Not owned; default: message boxes, Qt's file dialogs and the desktop's programs.
    void SetUserDialogs(IUserDialogs *dialogs) { m_messages = dialogs; }

    std::unique_ptr<IBatchFileCreateDialog> CreateDialog() override;

private:
    IUserDialogs *m_messages = nullptr;
};
