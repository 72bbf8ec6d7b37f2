/*
 * Logs a wire on by choosing a mechanism and then running it inside the authentication database.
 * TDatabaseSwitch swaps the wire's database for the logon and puts the saved name back when it
 * goes out of scope, so the wire ends up as it was even when a mechanism throws. The choice
 * depends on the server info the wire holds, which a handshake naming the user refreshes.
 */
#include "UMongoAuth.h"

#include "UMongoAuthCR.h"
#include "UMongoAuthScram.h"
#include "ULog.h"

#include <algorithm>

namespace {

// Keeps the wire's database while the logon runs in another.
class TDatabaseSwitch
{
public:
    TDatabaseSwitch(TMongoWire &wire, const std::string &database)
        : m_wire(wire), m_saved(wire.DatabaseName())
    {
        // An empty authentication database leaves the wire's own database in use.
        if (!database.empty())
            m_wire.SetDatabaseName(database);
    }
    ~TDatabaseSwitch() { m_wire.SetDatabaseName(m_saved); }

private:
    TMongoWire &m_wire;
    std::string m_saved;
};

bool listed(const std::vector<std::string> &mechanisms, const char *name)
{
    return std::find(mechanisms.begin(), mechanisms.end(), name) != mechanisms.end();
}

} // namespace

void Authenticate(TMongoWire &wire, const std::string &user, const std::string &password,
                  const std::string &authDatabase, TScramKeys *keys)
{
    TDatabaseSwitch databaseSwitch(wire, authDatabase);
    TLogger &log = TLog::GetLogger("Global");
    // Servers that speak OP_MSG tell which mechanisms the user has when asked by name.
    const std::string mechanismsUser = wire.DatabaseName() + "." + user;
    // The handshake is repeated only when the stored info does not already answer for this user.
    // If it fails, the error is logged and the choice falls through to MONGODB-CR.
    if (wire.UsesOpMsg() && (!wire.ServerInfo().HasSaslSupportedMechs
                             || wire.ServerInfo().SaslSupportedMechsUser != mechanismsUser)) {
        try {
            wire.Handshake(mechanismsUser);
        } catch (const EMongoException &error) {
            log.Debug("Authenticate: " + error.Message());
        }
    }
    const TMongoServerInfo &info = wire.ServerInfo();
    if (info.HasSaslSupportedMechs && info.SaslSupportedMechsUser == mechanismsUser) {
        if (listed(info.SaslSupportedMechs, "SCRAM-SHA-256")) {
            log.Debug("Authenticate: SCRAM-SHA-256 as " + user);
            AuthenticateScramSha256(wire, user, password, keys);
            return;
        }
        if (listed(info.SaslSupportedMechs, "SCRAM-SHA-1")) {
            log.Debug("Authenticate: SCRAM-SHA-1 as " + user);
            AuthenticateScramSha1(wire, user, password, keys);
            return;
        }
    }
    // Any exception from MONGODB-CR, a refused logon included, leads on to a SCRAM-SHA-1 attempt.
    // Only that attempt's failure reaches the caller.
    try {
        log.Debug("Authenticate: MONGODB-CR as " + user);
        AuthenticateCR(wire, user, password);
        return;
    } catch (const std::exception &error) {
        log.Debug(std::string("Authenticate: MONGODB-CR failed: ") + error.what());
    }
    log.Debug("Authenticate: SCRAM-SHA-1 as " + user);
    AuthenticateScramSha1(wire, user, password, keys);
}
