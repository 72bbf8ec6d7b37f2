#include "UConvertApp.h"

#include "UAccessPoints.h"
#include "UBatchFileCreator.h"
#include "UExceptionStat.h"
#include "UExceptions.h"
#include "URttiUtil.h"
#include "USessionManager.h"
#include "USessionObjectFactory.h"

namespace {

// The object as the class its caller expects, or the registry's cast error.
template <typename T>
std::unique_ptr<T> ownAs(std::unique_ptr<TObject> object, std::string_view expectedClassName)
{
    if (!object)
        return nullptr;
    auto *typed = dynamic_cast<T *>(object.get());
    if (!typed)
        throw Exception(TRttiUtil::CastErrorText(expectedClassName, object->ClassName()));
    object.release();
    return std::unique_ptr<T>(typed);
}

} // namespace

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
        m_batchFileCreator = ownAs<TLogonBatchFileCreator>(
            CreateRegistered("ULogonBatchFileCreator.TLogonBatchFileCreator"),
            "TLogonBatchFileCreator");
        if (m_batchFileCreator) {
            m_batchFileCreator->SourceLogonOption = GetSourceLogonOption();
            m_batchFileCreator->DestLogonOption = GetDestLogonOption();
        }
        m_sessionManager = ownAs<TSessionManager>(
            CreateRegistered("USessionManager.TSessionManager"), "TSessionManager");
        if (m_sessionManager)
            m_sessionManager->SetBatchFileCreator(m_batchFileCreator.get());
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
