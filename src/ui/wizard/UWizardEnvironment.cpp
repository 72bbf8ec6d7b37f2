#include "UWizardEnvironment.h"

#include "UExceptions.h"
#include "UServerWorker.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QWidget>

TWizardEnvironment::TWizardEnvironment(IUserDialogs &dialogs, TServerWorker &worker,
                                       TSessionManager &sessionManager,
                                       TConvertSessionObjectFactory &factory,
                                       TDBObjectFactory &source, TMongoObjectFactory &target,
                                       TWindowStateStore &windowState)
    : Dialogs(dialogs), Worker(worker), SessionManager(sessionManager), Factory(factory),
      Source(source), Target(target), WindowState(windowState)
{}

void TWizardEnvironment::RunOnServer(QWidget *page, const std::function<void()> &work)
{
    TServerJobResult result;
    bool done = false;
    QEventLoop loop;
    ++m_busy;
    if (page)
        page->setCursor(Qt::BusyCursor);
    Worker.Post(&loop, work, [&](const TServerJobResult &finished) {
        result = finished;
        done = true;
        loop.quit();
    });
    // Input events are not lost: they are handled once the work has ended, so that nothing
    // the user does acts on a half-updated page.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (page)
        page->unsetCursor();
    --m_busy;
    if (result.Failed)
        throw Exception(result.Error.toStdString());
}
