#include "UConvertApp.h"

#include "UAccessPoints.h"
#include "UExceptionStat.h"
#include "UExceptions.h"
#include "URttiUtil.h"
#include "USessionObjectFactory.h"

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

std::unique_ptr<TObject> TConvertApp::CreateRegistered(const std::string &qualifiedName)
{
    if (!TRttiUtil::IsRegistered(qualifiedName)) {
        TLog::GetLogger("Global").Debug("TConvertApp: no class " + qualifiedName);
        return nullptr;
    }
    return TRttiUtil::CreateObject(qualifiedName);
}

void TConvertApp::Initialize()
{
    try {
        m_sessionObjectFactory = CreateSessionObjectFactory();
        CreateObjectFactories();
        TAccessPoints::SessionObjectFactory = m_sessionObjectFactory.get();
        TAccessPoints::UseFixedDateTimeText = UseFixedDateTimeText();
        m_batchFileCreator = CreateRegistered("ULogonBatchFileCreator.TLogonBatchFileCreator");
        m_sessionManager = CreateRegistered("USessionManager.TSessionManager");
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &error) {
        TExceptionStat::ShowError(error.what());
        TLog::GetLogger("Global").Error(error.what());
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
