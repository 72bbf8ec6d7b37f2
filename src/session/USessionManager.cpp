#include "USessionManager.h"

#include "USessionSaver.h"

TSessionManager::TSessionManager(ISessionDialogs &dialogs,
                                 ISessionBatchFileCreator *batchFileCreator)
    : m_dialogs(dialogs), m_batchFileCreator(batchFileCreator)
{
}

TSessionManager::TSessionManager(std::unique_ptr<ISessionDialogs> dialogs)
    : m_ownDialogs(std::move(dialogs)), m_dialogs(*m_ownDialogs), m_batchFileCreator(nullptr)
{}

bool TSessionManager::AskToSave(TTaskSession &session)
{
    TSessionSaver saver(session, m_dialogs, m_batchFileCreator);
    return saver.AskToSave();
}

bool TSessionManager::SaveWithDialog(TTaskSession &session)
{
    TSessionSaver saver(session, m_dialogs, m_batchFileCreator);
    return saver.SaveWithDialog();
}
