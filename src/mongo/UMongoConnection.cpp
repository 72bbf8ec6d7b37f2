/*
 * Keeps the logon values of one MongoDB connection and turns them into a live wire. Connect builds
 * the wire options, opens the wire and, when both user and password are set, authenticates,
 * keeping derived keys in m_logonKeys for CopyLogon to pass on. RunCommand, GetServerInfo and
 * DropCollection need the wire Connect left, raising EMongoNotConnected without it; Disconnect
 * logs out and drops the wire.
 */
#include "UMongoConnection.h"

#include "UBsonJson.h"
#include "UMongoAuth.h"
#include "UMongoAuthCR.h"
#include "UMongoAuthScram.h"
#include "UMongoUtil.h"
#include "UMongoWire.h"

#include "UExceptions.h"
#include "ULog.h"

#include <algorithm>

TMongoConnection::TMongoConnection() : m_logonKeys(std::make_shared<TScramKeys>()) {}

TMongoConnection::~TMongoConnection() = default;

void TMongoConnection::Connect()
{
    // Dropping the old wire first means a failing Open leaves the connection disconnected, not
    // still on the previous server.
    m_wire.reset();
    const bool authenticate = !Username.empty() && !Password.empty();
    const std::string authDatabase = AuthDatabase.empty() ? Database : AuthDatabase;
    TMongoWireOptions options;
    options.Tls.Enabled = UseTLS;
    options.Tls.CAFile = CAFile;
    options.Tls.AllowInvalidCertificates = AllowInvalidCertificates;
    if (authenticate)
        options.SaslSupportedMechsUser = authDatabase + "." + Username;
    // The public time-outs are seconds and the wire takes milliseconds: the default reply time-out
    // of 300 becomes 300000.
    options.Timeouts.ConnectMilliseconds = ConnectTimeout * 1000;
    options.Timeouts.ReceiveMilliseconds = ReplyTimeout * 1000;
    // A send waits no longer than a reply would.
    options.Timeouts.SendMilliseconds =
        std::min(options.Timeouts.SendMilliseconds, options.Timeouts.ReceiveMilliseconds);
    m_wire = std::make_unique<TMongoWire>(Database);
    m_wire->Open(Host, Port, options);
    if (!authenticate)
        return;
    try {
        // Authentication runs under the connect time-out; the reply time-out is set back only once
        // it succeeds.
        m_wire->SetReplyTimeout(options.Timeouts.ConnectMilliseconds);
        Authenticate(*m_wire, Username, Password, AuthDatabase, m_logonKeys.get());
        m_wire->SetReplyTimeout(options.Timeouts.ReceiveMilliseconds);
    } catch (const std::exception &error) {
        // A failed logon drops the half-opened wire, so IsConnected then answers false, and the
        // error is raised again as a plain Exception with the same message.
        m_wire.reset();
        throw Exception(error.what());
    }
}

void TMongoConnection::CopyLogon(const TMongoConnection &logon)
{
    Host = logon.Host;
    Port = logon.Port;
    Database = logon.Database;
    Username = logon.Username;
    Password = logon.Password;
    AuthDatabase = logon.AuthDatabase;
    UseTLS = logon.UseTLS;
    CAFile = logon.CAFile;
    AllowInvalidCertificates = logon.AllowInvalidCertificates;
    ConnectTimeout = logon.ConnectTimeout;
    ReplyTimeout = logon.ReplyTimeout;
    // A copy of the keys rather than the shared pointer, so this connection's logon never writes
    // keys the other is reading.
    m_logonKeys = std::make_shared<TScramKeys>(*logon.m_logonKeys);
}

void TMongoConnection::Disconnect()
{
    if (!m_wire)
        return;
    if (!Username.empty() && !Password.empty())
        Logout(*m_wire);
    m_wire.reset();
}

bool TMongoConnection::IsConnected() const
{
    try {
        return m_wire && m_wire->Ping();
    } catch (...) {
        return false;
    }
}

std::string TMongoConnection::RunCommand(const std::string &jsonText)
{
    TLog::GetLogger("Global").Debug("RunCommand: " + jsonText);
    if (!m_wire)
        throw EMongoNotConnected("MongoWire: not connected");
    const PBSONDocument command = JsonToBson(jsonText);
    return BsonToJson(*m_wire->Command(command));
}

std::string TMongoConnection::GetServerInfo()
{
    return RunCommand("{ \"buildInfo\" : 1 }");
}

void TMongoConnection::DropCollection(const std::string &collection)
{
    if (!m_wire)
        throw EMongoNotConnected("MongoWire: not connected");
    ::DropCollection(*m_wire, collection);
}
