#include "UConvertSessionCmdHandler.h"

#include "UConvertSession.h"
#include "UConvertSessionExecutor.h"
#include "UExceptions.h"
#include "UOutputer.h"
#include "URttiUtil.h"
#include "URunProgress.h"
#include "URunVerifier.h"
#include "USessionExecutor.h"
#include "USessionObjectFactory.h"
#include "UStopSignals.h"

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
    m_unverifiedItems = 0;
    std::unique_ptr<TConvertSession> session = m_factory.CreateSession(sessionFile);
    if (!session)
        throw Exception(TRttiUtil::CastErrorText("TConvertSession", "nil"));
    auto outputer = expect<TOutputer>(m_factory.CreateOutputer(sessionFile, logFile), "TOutputer");
    auto executor =
        expect<TSessionExecutor>(m_factory.CreateExecutor(sessionFile), "TSessionExecutor");
    executor->SetSession(session.get());
    // A dry run and a verified run need the convert executor; any other executor runs plainly.
    auto *convertExecutor = dynamic_cast<TConvertSessionExecutor *>(executor.get());
    if ((m_dryRun || Verify) && !convertExecutor)
        throw Exception(
            TRttiUtil::CastErrorText("TConvertSessionExecutor", executor->ClassName()));
    if (m_dryRun)
        convertExecutor->SetDryRun(true);
    TRunVerifier verifier;
    if (Verify)
        convertExecutor->SetVerifier(&verifier);
    executor->SetOutputer(outputer.get());
    TRunProgress progress(sessionFile, Part);
    // A dry run writes nothing: it neither records nor clears how far a run got.
    const bool tracked = !m_dryRun && progress.Prepare(*session, Resume, *outputer);
    if (progress.NothingToResume()) {
        m_started = true;
        return true;
    }
    // An incremental session: the table is read from the last successful run's mark on.
    const bool incremental = progress.PrepareIncremental(*session, FullRead, *outputer);
    m_started = true;
    bool completed = false;
    {
        // A handler cannot reach the executor safely; this thread passes the signal on. The
        // row in hand and the batch on its way are finished, so a stop waits for at most one
        // batch's reply.
        const TStopSignalWatcher watcher([&executor] { executor->RequestStop(); });
        completed = executor->Execute();
    }
    if (Verify)
        m_unverifiedItems = convertExecutor->UnverifiedItems().Count();
    const int signal = TStopSignals::Received();
    if (signal != 0)
        outputer->Message("Stopped by signal " + std::to_string(signal));
    const bool succeeded = completed && signal == 0 && executor->AllItemsSucceeded();
    // A dry run wrote nothing: the next run reads from the same mark.
    if (incremental && !m_dryRun)
        progress.FinishIncremental(succeeded, *outputer);
    if (tracked)
        progress.Finish(succeeded, *outputer);
    executor.reset();
    outputer.reset();
    session.reset();
    return succeeded;
}
