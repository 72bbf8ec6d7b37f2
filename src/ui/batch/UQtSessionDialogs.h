#pragma once

#include "USessionManager.h"
#include "UUserDialogs.h"

// The session manager's questions as the window asks them: a Yes/No box and the save-session
// dialog, over the active window.
class TQtSessionDialogs : public ISessionDialogs
{
public:
    // Not owned; default: message boxes and Qt's file dialogs.
    void SetUserDialogs(IUserDialogs *dialogs);

    bool ConfirmYesNo(const std::string &text) override;
    bool ShowSaveSessionDialog(TSessionSaveRequest &request) override;

private:
    TQtUserDialogs m_defaultDialogs;
    IUserDialogs *m_messages = &m_defaultDialogs;
};
