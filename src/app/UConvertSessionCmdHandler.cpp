#include "UConvertSessionCmdHandler.h"

#include "UConvertSession.h"
#include "UExceptions.h"
#include "UOutputer.h"
#include "URttiUtil.h"
#include "USessionExecutor.h"
#include "USessionObjectFactory.h"

#include <memory>

namespace {

template <typename T>
std::unique_ptr<T> expect(std::unique_ptr<TObject> object, const char *expectedClassName)
{
    if (!object)
        throw Exception(TRttiUtil::CastErrorText(expectedClassName, "nil"));
    if (auto *typed = dynamic_cast<T *>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    throw Exception(TRttiUtil::CastErrorText(expectedClassName, object->ClassName()));
}

} // namespace

bool TConvertSessionCmdHandler::Run(const std::string &sessionFile, const std::string &logFile)
{
    m_started = false;
    std::unique_ptr<TConvertSession> session = m_factory.CreateSession(sessionFile);
    if (!session)
        throw Exception(TRttiUtil::CastErrorText("TConvertSession", "nil"));
    auto outputer = expect<TOutputer>(m_factory.CreateOutputer(sessionFile, logFile), "TOutputer");
    auto executor =
        expect<TSessionExecutor>(m_factory.CreateExecutor(sessionFile), "TSessionExecutor");
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    m_started = true;
    const bool completed = executor->Execute();
    const bool succeeded = completed && executor->AllItemsSucceeded();
    executor.reset();
    outputer.reset();
    session.reset();
    return succeeded;
}
