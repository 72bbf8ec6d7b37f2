#pragma once

#include <QString>

#include <functional>

class IUserDialogs;
class QWidget;
class TConvertSessionObjectFactory;
class TDBObjectFactory;
class TMongoObjectFactory;
class TServerWorker;
class TSessionManager;
class TWindowStateStore;

// What every part of a wizard works with: the user's dialogs, the worker that does the
// wizard's server work, the session manager that saves sessions, the factories of the session
// and of both sides, and the window-state store. The main window (or a test) makes one per
// wizard; nothing in it is owned.
class TWizardEnvironment
{
public:
    TWizardEnvironment(IUserDialogs &dialogs, TServerWorker &worker,
                       TSessionManager &sessionManager, TConvertSessionObjectFactory &factory,
                       TDBObjectFactory &source, TMongoObjectFactory &target,
                       TWindowStateStore &windowState);

    IUserDialogs &Dialogs;
    // Serves the source connection; the MongoDB connection is safe from it too (its requests
    // are locked), so one worker keeps every server call of a wizard in order.
    TServerWorker &Worker;
    TSessionManager &SessionManager;
    TConvertSessionObjectFactory &Factory;
    TDBObjectFactory &Source;
    TMongoObjectFactory &Target;
    TWindowStateStore &WindowState;
    // Opens the MongoDB query window modally on a query ("db.<collection>.find()"); empty
    // while the program has none, and then the convert page cannot show its collection.
    std::function<void(QWidget *parent, const QString &query)> ViewQuery;

    // Runs server work on the worker and waits for it: the window keeps painting, the user's
    // input waits until the work has ended, and the page shows a busy cursor. An error of the
    // work is raised here, with its message.
    void RunOnServer(QWidget *page, const std::function<void()> &work);
    // Server work is being waited for.
    bool IsBusy() const { return m_busy > 0; }

private:
    int m_busy = 0;
};
