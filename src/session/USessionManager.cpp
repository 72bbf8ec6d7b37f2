/*
 * Passes each save request to a fresh TSessionSaver built over the session, the manager's dialogs
 * and its batch-file creator, and returns the saver's answer.
 */
#include "USessionManager.h"

#include "UExceptions.h"
#include "USessionSaver.h"

TSessionManager::TSessionManager(ISessionDialogs &dialogs,
                                 ISessionBatchFileCreator *batchFileCreator)
    : m_dialogs(&dialogs), m_batchFileCreator(batchFileCreator)
{
}

ISessionDialogs &TSessionManager::Dialogs() const
{
    // Null for a default-built manager, or for one given an empty owned pointer.
    if (!m_dialogs)
        throw EInvalidOperation("The session manager has no dialogs: sessions are saved from "
                                "the window");
    return *m_dialogs;
}

// m_ownDialogs is declared before m_dialogs, so it is filled before get() reads it.
TSessionManager::TSessionManager(std::unique_ptr<ISessionDialogs> dialogs)
    : m_ownDialogs(std::move(dialogs)), m_dialogs(m_ownDialogs.get())
{
}

bool TSessionManager::AskToSave(TTaskSession &session)
{
    TSessionSaver saver(session, Dialogs(), m_batchFileCreator);
    return saver.AskToSave();
}

bool TSessionManager::SaveWithDialog(TTaskSession &session)
{
    TSessionSaver saver(session, Dialogs(), m_batchFileCreator);
    return saver.SaveWithDialog();
}
