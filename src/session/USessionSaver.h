#pragma once

#include <string>

class TTaskSession;
class ISessionDialogs;
class ISessionBatchFileCreator;

// The two save steps of the session manager for one session; made and freed per call.
class TSessionSaver
{
public:
    TSessionSaver(TTaskSession &session, ISessionDialogs &dialogs,
                  ISessionBatchFileCreator *batchFileCreator);

    bool AskToSave();
    bool SaveWithDialog();

    static std::string ConfirmationText(const TTaskSession &session);
    static std::string DialogCaption(const TTaskSession &session);

private:
    TTaskSession &m_session;
    ISessionDialogs &m_dialogs;
    ISessionBatchFileCreator *m_batchFileCreator;
};
