#include "UConvertApp.h"

#include "UAccessPoints.h"
#include "UExceptionStat.h"
#include "UExceptions.h"
#include "ULogonBatchFileCreator.h"
#include "URttiUtil.h"
#include "USessionManager.h"
#include "USessionObjectFactory.h"

#include <cstdio>

TConvertApp::TConvertApp()
{
    if (TApp::s_instance)
        throw EAbort();
    TApp::s_instance = this;
    TAccessPoints::Application = this;
}

TConvertApp::~TConvertApp()
{
    m_sessionObjectFactory.reset();
    TAccessPoints::SessionObjectFactory = nullptr;
    // The factories of the final class are freed by its own destructor, which runs first.
    m_sessionManager.reset();
    m_batchFileCreator.reset();
}

void TConvertApp::Initialize()
{
    try {
        m_sessionObjectFactory = CreateSessionObjectFactory();
        CreateObjectFactories();
        TAccessPoints::SessionObjectFactory = m_sessionObjectFactory.get();
        TAccessPoints::UseFixedDateTimeText = UseFixedDateTimeText();
        // Both are made by name, as every kind-specific class is; a library that did not
        // register its class stops start-up here, not later at the first use.
        m_batchFileCreator = TRttiUtil::CreateObjectAs<TLogonBatchFileCreator>(
            LogonBatchFileCreatorClassName, "TLogonBatchFileCreator");
        m_batchFileCreator->SourceLogonOption = GetSourceLogonOption();
        m_batchFileCreator->DestLogonOption = GetDestLogonOption();
        m_sessionManager =
            TRttiUtil::CreateObjectAs<TSessionManager>(SessionManagerClassName, "TSessionManager");
        m_sessionManager->SetBatchFileCreator(m_batchFileCreator.get());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &error) {
        TExceptionStat::ShowError(error.what());
        TLog::GetLogger("Global").Error(error.what());
        if (HasCommandLine())
            std::fprintf(stderr, "tarvelox: %s\n", error.what());
        throw EAbort();
    }
}

void TConvertApp::TakeOwnership(std::unique_ptr<TConvertApp> app)
{
    s_owner = std::move(app);
}

void TConvertApp::FreeInstance()
{
    s_owner.reset();
}

int TConvertApp::Run()
{
    const int exitCode = TApp::Run();
    // Frees this object: nothing may touch a member after this line.
    FreeInstance();
    return exitCode;
}

TConvertApp &TConvertApp::AsConvertApp()
{
    auto *app = dynamic_cast<TConvertApp *>(TApp::Instance());
    if (!app)
        throw Exception("TConvertApp not create.");
    return *app;
}
