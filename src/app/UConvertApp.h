#pragma once

#include "UApp.h"
#include "UObject.h"

#include <memory>

class TLogonBatchFileCreator;
class TLogonOption;
class TSessionManager;
class TSessionObjectFactory;

// The convert program: owns the session object factory, the session manager and the
// batch-file creator, and frees itself at the end of Run.
class TConvertApp : public TDataApp
{
public:
    // Stops with the silent abort when an application object already exists.
    TConvertApp();
    ~TConvertApp() override;

    int Run() override;
    virtual bool UseFixedDateTimeText() const { return false; }

    TSessionObjectFactory *SessionObjectFactory() const { return m_sessionObjectFactory.get(); }
    TSessionManager *SessionManager() const { return m_sessionManager.get(); }
    TLogonBatchFileCreator *BatchFileCreator() const { return m_batchFileCreator.get(); }

    // Fails with "TConvertApp not create." when there is none.
    static TConvertApp &AsConvertApp();
    // Frees the application object; the typed accessors fail afterwards.
    static void FreeInstance();

protected:
    // Builds the factories, the session manager and the batch-file creator (the part of
    // construction that needs the final class); any failure, a class that no library
    // registered among them, is shown (on standard error in a run with parameters) and
    // start-up stops with the silent abort.
    void Initialize();
    static void TakeOwnership(std::unique_ptr<TConvertApp> app);

    virtual void CreateObjectFactories() = 0;
    virtual void FreeObjectFactories() = 0;
    virtual std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual TLogonOption *GetSourceLogonOption() const = 0;
    virtual TLogonOption *GetDestLogonOption() const = 0;

private:
    static inline std::unique_ptr<TConvertApp> s_owner;

    std::unique_ptr<TSessionObjectFactory> m_sessionObjectFactory;
    std::unique_ptr<TSessionManager> m_sessionManager;
    std::unique_ptr<TLogonBatchFileCreator> m_batchFileCreator;
};
