#pragma once

#include "UObject.h"
#include "UTcpSocket.h"

#include <memory>
#include <string>

class TMongoWire;
struct TScramKeys;

// One MongoDB connection: the logon values and the live wire. A connection is used by one
// thread at a time (the wire keeps no locks): other threads open connections of their own (a
// run from the window and the writers of a pool take another's logon with CopyLogon).
class TMongoConnection : public TObject
{
public:
    TMongoConnection();
    ~TMongoConnection() override;

    std::string Host;
    int Port = 27017;
    std::string Database;
    std::string Username;
    std::string Password;
    // Empty: authenticate against Database.
    std::string AuthDatabase;
    bool UseTLS = false;
    std::string CAFile;
    bool AllowInvalidCertificates = false;
    // Seconds. Connecting, and the whole logon (handshake and authentication), is bounded by
    // the connect time-out; every later reply by the reply time-out, from the request to the
    // reply's last byte.
    int ConnectTimeout = DefaultConnectTimeout;
    int ReplyTimeout = DefaultReplyTimeout;
    static constexpr int DefaultConnectTimeout = 20;
    static constexpr int DefaultReplyTimeout = 300;

    // Replaces any previous wire (without logging out), opens a new one and authenticates when
    // both user and password are given.
    void Connect();
    // Logs out first when user and password are set; a failing logout keeps the wire.
    void Disconnect();
    // Never raises.
    bool IsConnected() const;
    // Runs a command given as JSON text in the connection's database; answers the reply as JSON.
    std::string RunCommand(const std::string &jsonText);
    std::string GetServerInfo();
    // Drops the collection of exactly this name: the name goes into the command document as
    // it stands, whatever quotes or backslashes it holds.
    void DropCollection(const std::string &collection);

    // Nothing while disconnected.
    TMongoWire *Wire() const { return m_wire.get(); }
    // Takes the other's logon values (server, database, user, password, TLS, time-outs) and a
    // copy of the keys its logon derived, so that Connect logs on as the other did without
    // deriving them again while the user, the password and what the server says of them stay
    // the same. The copy is this connection's own: the two may then log on from two threads.
    void CopyLogon(const TMongoConnection &logon);

private:
    std::unique_ptr<TMongoWire> m_wire;
    std::shared_ptr<TScramKeys> m_logonKeys;
};
