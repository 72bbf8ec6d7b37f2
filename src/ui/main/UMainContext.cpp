#include "UMainContext.h"

#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "ULog.h"
#include "UMongoObjectFactory.h"
#include "UMysqlDBLogonOption.h"
#include "URttiUtil.h"
#include "USSHConnection.h"
#include "UUniConnection.h"

#include <memory>

namespace {

// The fields a connection's name is built from, as the connection holds them: the name (which
// may read the logon options, as a connect does) is read again only after a job changed one.
struct TNameKey
{
    bool Connected = false;
    std::string Server;
    int Port = 0;
    std::string Username;
    std::string Database;

    bool operator==(const TNameKey &other) const = default;
};

std::function<TConnectionState()> sourceProbe(TDBObjectFactory &source)
{
    auto last = std::make_shared<std::pair<TNameKey, QString>>();
    return [&source, last] {
        const TUniConnection &connection = source.GetConnection();
        const TNameKey key{connection.Connected(), connection.Server, connection.Port,
                           connection.Username, connection.Database};
        if (!(key == last->first) || last->second.isEmpty())
            *last = {key, QString::fromStdString(source.GetLogon().GetConnectionName())};
        return TConnectionState{key.Connected, last->second, QString::fromStdString(key.Database)};
    };
}

std::function<TConnectionState()> targetProbe(TMongoObjectFactory &target)
{
    return [&target] {
        TMongoLogon &logon = target.GetLogon();
        const TMongoConnection &connection = logon.Connection();
        // Whether it has a wire, known without asking the server.
        return TConnectionState{connection.Wire() != nullptr,
                                QString::fromStdString(logon.GetConnectionName()),
                                QString::fromStdString(connection.Database)};
    };
}

} // namespace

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
    // Each connection is read by its own worker alone; the window learns its state from the
    // worker.
    SourceWorker.SetStateProbe(sourceProbe(Source));
    TargetWorker.SetStateProbe(targetProbe(Target));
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

QString TMainContext::SourceProviderName() const
{
    return QString::fromStdString(DBKindToProviderName(NormalizeKindName(Source.GetDBKind())));
}
