/*
 * Saves one wizard's session and answers whether the wizard may close. The pages are always copied
 * into the session's models first, then the session manager asks about saving or saves through its
 * dialog. Without a session, closing is allowed and Save throws.
 */
#include "UConvertSessionSaveLoadAgent.h"

#include "UConvertSession.h"
#include "UExceptions.h"
#include "ULog.h"
#include "USessionManager.h"

TConvertSessionSaveLoadAgent::TConvertSessionSaveLoadAgent(TSessionManager &manager,
                                                           ISessionFormMapper &formMapper)
    : m_manager(manager), m_formMapper(formMapper)
{
}

bool TConvertSessionSaveLoadAgent::CanClose()
{
    bool canClose = true;
    try {
        m_formMapper.SaveSessionOptions();
        // With no session, or when the manager's AskToSave answers false, the wizard closes
        // without saving.
        if (!m_session || !m_manager.AskToSave(*m_session))
            return true;
        if (!m_formMapper.IsValid()) {
            // An invalid page keeps the wizard open, but an exception anywhere leaves canClose
            // true, so the wizard still closes.
            canClose = false;
            return false;
        }
        m_manager.SaveWithDialog(*m_session);
    } catch (const std::exception &error) {
        // Closing must never be blocked by a failing save; the reason still reaches the log.
        TLog::GetLogger("Global").Debug(std::string("CanClose: ") + error.what());
    }
    return canClose;
}

bool TConvertSessionSaveLoadAgent::Save()
{
    if (!m_session)
        throw EInvalidOperation("TConvertSessionSaveLoadAgent: no session");
    if (!m_formMapper.IsValid())
        return false;
    m_formMapper.SaveSessionOptions();
    return m_manager.SaveWithDialog(*m_session);
}
