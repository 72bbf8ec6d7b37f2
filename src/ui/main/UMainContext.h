#pragma once

#include "UHostKeyBridge.h"
#include "UServerWorker.h"

#include <functional>
#include <string>

class IPasswordKeyring;
class IUserDialogs;
class TBatchFileCreator;
class QWidget;
class TConvertSessionObjectFactory;
class TSessionManager;
class TDBObjectFactory;
class TMongoObjectFactory;
class TWindowStateStore;

// What the main window and its dialogs share: the factories of both sides (which own the one
// source and the one MongoDB connection), one worker per connection, the user's dialogs and the
// window-state store. Made before the first window and destroyed after the last one; its
// destruction answers open host-key questions with Reject and waits for both workers.
class TMainContext
{
public:
    TMainContext(TDBObjectFactory &source, TMongoObjectFactory &target, IUserDialogs &dialogs,
                 TWindowStateStore &windowState);
    ~TMainContext();
    TMainContext(const TMainContext &) = delete;
    TMainContext &operator=(const TMainContext &) = delete;

    // A server that does not answer a connect within this time fails the logon.
    static constexpr int ConnectTimeoutSeconds = 15;

    TDBObjectFactory &Source;
    TMongoObjectFactory &Target;
    IUserDialogs &Dialogs;
    TWindowStateStore &WindowState;
    // The source worker alone touches the source connection, the target worker alone the
    // MongoDB one; each publishes its connection's state (ConnectionState) after every job.
    TServerWorker SourceWorker{"SourceWorker"};
    TServerWorker TargetWorker{"TargetWorker"};
    THostKeyBridge HostKeys;
    // The machine's part of "Database Information" (system, language, decimal separator); the
    // window adds the servers' versions, each read on its connection's worker. Empty: the
    // versions alone.
    std::function<std::string()> SystemInfo;
    // The application's batch-file creator behind "Create Batch File"; not owned. Unset: the
    // command says it is missing.
    TBatchFileCreator *BatchFileCreator = nullptr;
    // What the convert wizards need besides: the session object factory, the session manager
    // that saves their sessions, and the modal MongoDB query window (the main window fills it
    // when empty; the wizards' "View" is off while it is). None is owned.
    TConvertSessionObjectFactory *SessionFactory = nullptr;
    TSessionManager *SessionManager = nullptr;
    std::function<void(QWidget *parent, const QString &query)> ShowModalQuery;
    // Where the logon forms keep the passwords of recent connections besides the settings
    // file; not owned. Unset (as in tests): the settings file alone.
    IPasswordKeyring *Keyring = nullptr;
    // Writes an error to the program's log (and with it the exception log of a window run).
    void LogError(const QString &message) const;
    // "MySQL": the source's provider, from its kind (the window never asks the connection).
    QString SourceProviderName() const;
};
