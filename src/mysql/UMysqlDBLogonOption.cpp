/*
 * Holds a MySQL logon: account, server, port, database, timeouts, the packet-size flag and the
 * source time zone. The logon is loaded from command-line parameters (a "mysql_" name wins over
 * the plain one), ini sections, the registry or a live connection. It is written back as
 * shell-quoted parameter text, to ini and registry, or onto a TUniConnection. Timeouts and zones
 * are checked as they are loaded, and a failure names the key it came from. TRunSourceTimeZone
 * swaps a connection's zone for one run and restores it on destruction. EnsureMaxAllowedPacket
 * runs after connecting when asked.
 */
#include "UMysqlDBLogonOption.h"

#include "UFileUtils.h"
#include "ULog.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "USSHConnection.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"
#include "USystemUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

namespace {

// Used when the port parameter is not an integer, and when connecting with a Port text that does
// not parse.
constexpr int DefaultPort = 3306;
// 500 * 1024 * 1024 bytes.
constexpr int64_t WantedMaxAllowedPacket = 524288000;

// The prefixed parameter, or the plain one when the prefixed value is empty; trimmed.
std::string parameter(const TStringList &params, const std::string &name)
{
    // An absent or blank "mysql_" value falls back to the plain name.
    std::string value = Trim(params.Values("mysql_" + name));
    if (value.empty())
        value = Trim(params.Values(name));
    return value;
}

// The same for a password, which keeps its blanks: they may belong to it.
std::string passwordParameter(const TStringList &params)
{
    std::string value = params.Values("mysql_password");
    if (value.empty())
        value = params.Values("password");
    return value;
}

bool flag(const std::string &text)
{
    // Text that is not a boolean counts as false.
    return TryStrToBool(Trim(text)).value_or(false);
}

const char *const SessionLogonSection = "SourceDB";

// The command line is run by /bin/sh, which still expands "$", "`" and "\" inside double
// quotes; escaping them keeps a password such as pa$$word intact.
std::string quotedParameter(const std::string &name, const std::string &value)
{
    // Example: the value pa$"x becomes mysql_password="pa\$\"x".
    std::string text = "mysql_" + name + "=\"";
    for (char c : value) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

} // namespace

std::string TMysqlDBLogonOption::GetDBType() const
{
    return "Mysql";
}

bool TMysqlDBLogonOption::Validate()
{
    // Cleared first so that an earlier failure does not linger; only the first missing field is
    // reported.
    ErrorMessage.clear();
    if (Username.empty())
        ErrorMessage = "Please enter Username.";
    else if (Password.empty())
        ErrorMessage = "Please enter Password.";
    else if (Server.empty())
        ErrorMessage = "Please enter Server (hostname or ip).";
    else if (Port.empty())
        ErrorMessage = "Please enter Port.";
    return ErrorMessage.empty();
}

void TMysqlDBLogonOption::LoadFromParams(const TStringList &params)
{
    Username = parameter(params, "username");
    Password = passwordParameter(params);
    Server = parameter(params, "server");
    Database = parameter(params, "database");
    const std::string port = parameter(params, "port");
    // Example: "3307" is kept as text, while "" or "abc" becomes "3306".
    Port = TryStrToInt(port) ? port : std::to_string(DefaultPort);
    UseUnicode = LowerCase(parameter(params, "unicode"));
    // The parameter's name is passed along so that a bad value fails the logon naming it.
    ConnectTimeout =
        LogonTimeoutSeconds("mysql_connect_timeout", parameter(params, "connect_timeout"),
                            TUniConnection::DefaultConnectTimeout);
    ReadTimeout = LogonTimeoutSeconds("mysql_read_timeout", parameter(params, "read_timeout"),
                                      TUniConnection::DefaultReadTimeout);
    WriteTimeout = LogonTimeoutSeconds("mysql_write_timeout", parameter(params, "write_timeout"),
                                       TUniConnection::DefaultWriteTimeout);
    RaiseMaxAllowedPacket = flag(parameter(params, "raise_max_allowed_packet"));
    // The zone is checked and stored under the name the system gives it, so a zone it does not
    // know fails here rather than at the first read.
    SourceTimeZone =
        CheckedSourceTimeZone("mysql_source_time_zone", parameter(params, "source_time_zone"));
}

std::string TMysqlDBLogonOption::GetParamsText() const
{
    // Each value is shell-quoted, and the leading space lets the text be appended to a command
    // line. Timeouts, the flag and the zone follow only when they differ from their defaults.
    return " " + quotedParameter("username", Username) + " " +
           quotedParameter("password", Password) + " " + quotedParameter("server", Server) + " " +
           quotedParameter("database", Database) + " " + quotedParameter("port", Port) + " " +
           quotedParameter("unicode", UseUnicode) + optionalParameters();
}

std::string TMysqlDBLogonOption::optionalParameters() const
{
    std::string text;
    // A timeout left at its default adds nothing, so a default logon yields the same text as
    // before these parameters existed.
    if (ConnectTimeout != TUniConnection::DefaultConnectTimeout)
        text += " " + quotedParameter("connect_timeout", std::to_string(ConnectTimeout));
    if (ReadTimeout != TUniConnection::DefaultReadTimeout)
        text += " " + quotedParameter("read_timeout", std::to_string(ReadTimeout));
    if (WriteTimeout != TUniConnection::DefaultWriteTimeout)
        text += " " + quotedParameter("write_timeout", std::to_string(WriteTimeout));
    if (RaiseMaxAllowedPacket)
        text += " " + quotedParameter("raise_max_allowed_packet", "1");
    if (!SourceTimeZone.empty())
        text += " " + quotedParameter("source_time_zone", SourceTimeZone);
    return text;
}

void TMysqlDBLogonOption::ReadFromConnection(const TUniConnection &connection)
{
    Server = connection.Server;
    Port = std::to_string(connection.Port);
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    // The unicode setting lives in the connection's specific options rather than in a field of its
    // own.
    UseUnicode = connection.SpecificOptions.Values("UseUnicode");
    SourceTimeZone = connection.SourceTimeZone;
}

void TMysqlDBLogonOption::WriteToConnection(TUniConnection &connection) const
{
    connection.Server = Server;
    connection.Port = StrToIntDef(Port, DefaultPort);
    connection.Username = Username;
    // A reference "env:NAME" is read only now, so that it is read where the logon runs.
    connection.Password = ResolvePassword(Password);
    connection.Database = Database;
    connection.SpecificOptions.SetValues("UseUnicode", UseUnicode);
    connection.ConnectTimeout = static_cast<unsigned>(ConnectTimeout);
    connection.ReadTimeout = static_cast<unsigned>(ReadTimeout);
    connection.WriteTimeout = static_cast<unsigned>(WriteTimeout);
    connection.SourceTimeZone = SourceTimeZone;
}

void TMysqlDBLogonOption::ReadFrom(const TUniConnection &connection, const TSSHConnection &tunnel)
{
    // The base class reads first; while tunnelling, the port is then replaced with the tunnel's
    // destination port.
    TDBLogonOption::ReadFrom(connection, tunnel);
    // While tunnelling, the connection points at the local end of the forward.
    if (tunnel.Connected())
        Port = std::to_string(tunnel.DestPort);
}

void TMysqlDBLogonOption::AfterConnect(TUniConnection &connection)
{
    // Only a logon that asked changes the server-wide setting.
    if (RaiseMaxAllowedPacket)
        EnsureMaxAllowedPacket(connection);
}

std::string TMysqlDBLogonOption::GetConnectionName(const TUniConnection &connection) const
{
    // Over SSH the name shows the SSH host rather than Server. Example: "SSH root@gate:3306:shop".
    if (UseSSH)
        return "SSH " + Username + "@" + SSHOption->Host + ":" + Port + ":" + Database;
    return TDBLogonOption::GetConnectionName(connection);
}

void TMysqlDBLogonOption::ReadRegistryEntry(const std::string &key)
{
    TDBLogonOption::ReadRegistryEntry(key);
    Server = ReadRegistryText(key, "Server");
    // Timeouts, the packet flag and the zone are not among these registry values, so timeouts and
    // the flag keep whatever they held before.
    Port = std::to_string(ReadRegistryInteger(key, "Port", 0));
    Username = ReadRegistryText(key, "Username");
    Database = ReadRegistryText(key, "Database");
    SourceTimeZone = ReadRegistryText(key, "SourceTimeZone");
}

void TMysqlDBLogonOption::WriteRegistryEntry(const std::string &key) const
{
    TDBLogonOption::WriteRegistryEntry(key);
    TRegistry::WriteString(key, "Server", Server);
    WriteRegistryInteger(key, "Port", StrToInt(Port));
    TRegistry::WriteString(key, "Username", Username);
    TRegistry::WriteString(key, "Database", Database);
    TRegistry::WriteString(key, "SourceTimeZone", SourceTimeZone);
}

void TMysqlDBLogonOption::ReadIniSection(const TMyIniFile &ini, const std::string &section)
{
    TDBLogonOption::ReadIniSection(ini, section);
    Server = ini.ReadString(section, "Server", "");
    // An absent Port reads as "3306".
    Port = ini.ReadString(section, "Port", "3306");
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
    // The key is named with its section, e.g. "[SourceDB] ConnectTimeout", for a failure message.
    ConnectTimeout = LogonTimeoutSeconds("[" + section + "] ConnectTimeout",
                                         ini.ReadString(section, "ConnectTimeout", ""),
                                         TUniConnection::DefaultConnectTimeout);
    ReadTimeout = LogonTimeoutSeconds("[" + section + "] ReadTimeout",
                                      ini.ReadString(section, "ReadTimeout", ""),
                                      TUniConnection::DefaultReadTimeout);
    WriteTimeout = LogonTimeoutSeconds("[" + section + "] WriteTimeout",
                                       ini.ReadString(section, "WriteTimeout", ""),
                                       TUniConnection::DefaultWriteTimeout);
    RaiseMaxAllowedPacket = flag(ini.ReadString(section, "RaiseMaxAllowedPacket", ""));
    SourceTimeZone = CheckedSourceTimeZone("[" + section + "] SourceTimeZone",
                                           ini.ReadString(section, "SourceTimeZone", ""));
}

void TMysqlDBLogonOption::WriteIniSection(TMyIniFile &ini, const std::string &section) const
{
    TDBLogonOption::WriteIniSection(ini, section);
    ini.WriteString(section, "Server", Server);
    ini.WriteString(section, "Port", Port);
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
    // Written only when set or already present, so a section stays as it always was.
    const auto writeIfSet = [&ini, &section](const char *key, int value, int defaultValue) {
        if (value != defaultValue || ini.ValueExists(section, key))
            ini.WriteInteger(section, key, value);
    };
    writeIfSet("ConnectTimeout", ConnectTimeout, TUniConnection::DefaultConnectTimeout);
    writeIfSet("ReadTimeout", ReadTimeout, TUniConnection::DefaultReadTimeout);
    writeIfSet("WriteTimeout", WriteTimeout, TUniConnection::DefaultWriteTimeout);
    // The flag is written only when set or already present, in the same way as the timeouts.
    if (RaiseMaxAllowedPacket || ini.ValueExists(section, "RaiseMaxAllowedPacket"))
        ini.WriteBool(section, "RaiseMaxAllowedPacket", RaiseMaxAllowedPacket);
    if (!SourceTimeZone.empty() || ini.ValueExists(section, "SourceTimeZone"))
        ini.WriteString(section, "SourceTimeZone", SourceTimeZone);
}

std::string CheckedSourceTimeZone(const std::string &where, const std::string &text)
{
    // Blank text means no zone and is not checked.
    const std::string zone = Trim(text);
    if (zone.empty())
        return zone;
    try {
        return TSourceTimeZone(zone).Name();
    } catch (const EConvertError &error) {
        // The error is raised again with where the text came from in front, e.g.
        // "mysql_source_time_zone: " followed by the original message.
        throw EConvertError(where + ": " + error.Message());
    }
}

std::string RunSourceTimeZone(const std::string &logonZone, const std::string &sessionFile)
{
    const std::string zone = Trim(logonZone);
    // The logon's own zone wins. Without it, and without a session file that exists, the answer is
    // empty and the values are taken as UTC.
    if (!zone.empty() || sessionFile.empty() || !FileExists(sessionFile))
        return zone;
    const TMyIniFile ini(sessionFile);
    return CheckedSourceTimeZone(std::string("[") + SessionLogonSection + "] SourceTimeZone",
                                 ini.ReadString(SessionLogonSection, "SourceTimeZone", ""));
}

TRunSourceTimeZone::TRunSourceTimeZone(TUniConnection &connection, const std::string &sessionFile)
    : m_connection(connection), m_logonZone(connection.SourceTimeZone)
{
    const std::string zone = RunSourceTimeZone(m_logonZone, sessionFile);
    // True only when the logon named no zone and the session file supplied one.
    m_fromSession = Trim(m_logonZone).empty() && !zone.empty();
    m_connection.SourceTimeZone = zone;
}

TRunSourceTimeZone::~TRunSourceTimeZone()
{
    // Restores the zone the connection had before the run; copying is deleted, so this happens
    // once per run.
    m_connection.SourceTimeZone = m_logonZone;
}

void EnsureMaxAllowedPacket(TUniConnection &connection)
{
    // On a closed connection nothing is changed and no reconnect happens.
    if (!connection.Connected())
        return;
    TLogger &logger = TLog::GetLogger("Global");
    try {
        int64_t value = 0;
        try {
            TUniQuery query(&connection);
            query.Unidirectional = false;
            // The pattern can match more than one variable; only the first row's second column,
            // the value, is read. No row, or a value that is not a number, counts as 0, so the
            // raise is tried.
            query.SQL = "SHOW VARIABLES LIKE '%max_allowed_packet%'";
            query.Open();
            if (!query.Eof() && query.FieldCount() > 1)
                value = TryStrToInt64(query.Value(1)).value_or(0);
        } catch (const Exception &) {
            value = 0;
        }
        if (value < WantedMaxAllowedPacket) {
            // A failing "set global" is logged at debug level with the value that was read, and is
            // not raised.
            try {
                connection.ExecSQL("set global max_allowed_packet = " +
                                   std::to_string(WantedMaxAllowedPacket));
                logger.Debug("set max_allowed_packet to " +
                             std::to_string(WantedMaxAllowedPacket));
            } catch (const Exception &error) {
                logger.Debug("max_allowed_packet system value: " + std::to_string(value));
                logger.Debug("max_allowed_packet set exception: " + error.Message());
            }
        }
    } catch (const std::exception &) {
        // The packet size is a convenience; the logon itself has succeeded.
    }
    // This sits outside the try, so only a failing reconnect is raised. It runs for every
    // connected connection, whether or not the value was changed, so that the session sees the
    // current global value.
    connection.Disconnect();
    connection.Connect();
}
