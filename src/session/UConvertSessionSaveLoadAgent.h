#pragma once

#include <string>

class TConvertSession;
class TSessionManager;

// The wizard's pages as the save agent sees them.
class ISessionFormMapper
{
public:
    virtual ~ISessionFormMapper() = default;
    // Copies the pages into the session's models.
    virtual void SaveSessionOptions() = 0;
    // Copies the session's models into the pages.
    virtual void LoadSessionOptions() = 0;
    virtual bool IsValid() = 0;
};

// Saving and the question on closing for one wizard's session (the wizard loads a session
// itself, on its worker).
class TConvertSessionSaveLoadAgent
{
public:
    TConvertSessionSaveLoadAgent(TSessionManager &manager, ISessionFormMapper &formMapper);

    void SetSession(TConvertSession *session) { m_session = session; }
    TConvertSession *Session() const { return m_session; }

    // Whether the wizard may close; errors on the way are swallowed.
    bool CanClose();
    // Whether the session's file exists after saving; false when a page is not valid.
    bool Save();

private:
    TSessionManager &m_manager;
    ISessionFormMapper &m_formMapper;
    TConvertSession *m_session = nullptr;
};
