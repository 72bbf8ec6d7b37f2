#include "UMainContext.h"

#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "ULog.h"
#include "UMongoObjectFactory.h"
#include "UMysqlDBLogonOption.h"
#include "USSHConnection.h"
#include "UUniConnection.h"

TMainContext::TMainContext(TDBObjectFactory &source, TMongoObjectFactory &target,
                           IUserDialogs &dialogs, TWindowStateStore &windowState)
    : Source(source), Target(target), Dialogs(dialogs), WindowState(windowState), HostKeys(dialogs)
{
    // The logon options carry the time-outs onto the connections at every connect.
    if (auto *mysql = dynamic_cast<TMysqlDBLogonOption *>(&Source.GetLogon().GetLogonOption()))
        mysql->ConnectTimeout = ConnectTimeoutSeconds;
    Source.GetLogon().GetTunnel().Timeout = ConnectTimeoutSeconds;
    Source.GetLogon().GetTunnel().HostKeyConfirmation = &HostKeys;
    Target.GetLogon().GetLogonOption().ConnectTimeout = ConnectTimeoutSeconds;
}

TMainContext::~TMainContext()
{
    HostKeys.Cancel();
    SourceWorker.Stop();
    TargetWorker.Stop();
    Source.GetLogon().GetTunnel().HostKeyConfirmation = nullptr;
}

void TMainContext::LogError(const QString &message) const
{
    TLog::GetLogger("Global").Error(message.toStdString());
}
