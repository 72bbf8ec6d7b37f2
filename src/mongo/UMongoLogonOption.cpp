/*
 * Reads and writes the MongoDB logon settings from command-line parameters, a registry key and a
 * session file section, writes them back as parameter text, and copies them onto a connection.
 * Each source has its own defaults. Parameters leave Host empty when it is not given, while a
 * session file section falls back to "localhost" and "test". The registry methods in this file
 * neither read nor write the password or the timeouts. The parameter text and the section writer
 * leave optional settings out when they hold their defaults, so reading them back gives the same
 * values.
 */
#include "UMongoLogonOption.h"

#include "UMongoConnection.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "UStringUtils.h"
#include "USystemUtils.h"

namespace {

// A parameter value, trimmed; the prefixed name wins over the plain one.
std::string parameter(const TStringList &params, const char *prefixed, const char *plain,
                      bool &found)
{
    // The prefixed name is tried first, so "mongo_host" wins over "Host" when both are given.
    // `found` separates a present but empty value from an absent one.
    for (const char *name : {prefixed, plain}) {
        if (params.IndexOfName(name) >= 0) {
            found = true;
            return Trim(params.Values(name));
        }
    }
    found = false;
    return std::string();
}

// This overload is for callers that need not know whether the parameter was present.
std::string parameter(const TStringList &params, const char *prefixed, const char *plain)
{
    bool found = false;
    return parameter(params, prefixed, plain, found);
}

// A password keeps its blanks: they may belong to it.
std::string passwordParameter(const TStringList &params)
{
    // The same name order is used, but without Trim, so " pw " keeps both blanks.
    for (const char *name : {"mongo_password", "Password"}) {
        if (params.IndexOfName(name) >= 0)
            return params.Values(name);
    }
    return std::string();
}

bool parameterBool(const TStringList &params, const char *prefixed, const char *plain)
{
    // A missing value, or one that TryStrToBool cannot read, counts as false.
    return TryStrToBool(parameter(params, prefixed, plain)).value_or(false);
}

std::string quotedParameter(const char *name, const std::string &value)
{
    // For example, ("mongo_port", "27017") gives mongo_port="27017".
    return std::string(name) + "=\"" + value + "\"";
}

} // namespace

std::string TMongoLogonOption::GetListKey() const
{
    return "Software\\Dravenly\\MongoList";
}

bool TMongoLogonOption::Validate()
{
    // Host is the only field checked. ErrorMessage carries the text for the caller to show.
    if (Host.empty()) {
        ErrorMessage = "Please enter Host (hostname or ip).";
        return false;
    }
    return true;
}

std::string TMongoLogonOption::GetTypeName() const
{
    return "Mongo";
}

void TMongoLogonOption::LoadFromParams(const TStringList &params)
{
    // Every field is assigned, so a parameter that is absent resets its field instead of keeping
    // an earlier value.
    Host = parameter(params, "mongo_host", "Host");
    bool hasPort = false;
    const std::string port = parameter(params, "mongo_port", "Port", hasPort);
    // An absent or empty port gives 27017. Any other text goes to StrToInt as it is.
    Port = hasPort && !port.empty() ? StrToInt(port) : 27017;
    Database = parameter(params, "mongo_database", "Database");
    Username = parameter(params, "mongo_username", "Username");
    Password = passwordParameter(params);
    AuthDatabase = parameter(params, "mongo_auth_database", "AuthDatabase");
    UseTLS = parameterBool(params, "mongo_tls", "TLS");
    CAFile = parameter(params, "mongo_ca_file", "CAFile");
    AllowInvalidCertificates =
        parameterBool(params, "mongo_allow_invalid_certificates", "AllowInvalidCertificates");
    // LogonTimeoutSeconds gets a name to use in its messages, the raw text (possibly empty) and
    // the connection's default.
    ConnectTimeout = LogonTimeoutSeconds(
        "mongo_connect_timeout", parameter(params, "mongo_connect_timeout", "ConnectTimeout"),
        TMongoConnection::DefaultConnectTimeout);
    ReplyTimeout = LogonTimeoutSeconds("mongo_reply_timeout",
                                       parameter(params, "mongo_reply_timeout", "ReplyTimeout"),
                                       TMongoConnection::DefaultReplyTimeout);
}

std::string TMongoLogonOption::GetParamsText() const
{
    // Each item starts with a blank, so the text can be appended to a command line. The password
    // is written as stored, so an "env:NAME" reference stays a reference.
    std::string text = " " + quotedParameter("mongo_username", Username) + " " +
                       quotedParameter("mongo_password", Password) + " " +
                       quotedParameter("mongo_host", Host) + " " +
                       quotedParameter("mongo_database", Database) + " " +
                       quotedParameter("mongo_port", std::to_string(Port));
    // Optional settings appear only when they are not defaults. Reading the text back with
    // LoadFromParams gives the same values, for example an absent mongo_tls reads as false.
    if (!AuthDatabase.empty())
        text += " " + quotedParameter("mongo_auth_database", AuthDatabase);
    if (UseTLS)
        text += " " + quotedParameter("mongo_tls", "1");
    if (!CAFile.empty())
        text += " " + quotedParameter("mongo_ca_file", CAFile);
    if (AllowInvalidCertificates)
        text += " " + quotedParameter("mongo_allow_invalid_certificates", "1");
    if (ConnectTimeout != TMongoConnection::DefaultConnectTimeout)
        text += " " + quotedParameter("mongo_connect_timeout", std::to_string(ConnectTimeout));
    if (ReplyTimeout != TMongoConnection::DefaultReplyTimeout)
        text += " " + quotedParameter("mongo_reply_timeout", std::to_string(ReplyTimeout));
    return text;
}

void TMongoLogonOption::AssignTo(TMongoConnection &connection) const
{
    // The connection gets every field, but with the resolved password rather than the stored
    // reference.
    connection.Host = Host;
    connection.Port = Port;
    connection.Database = Database;
    connection.Username = Username;
    // A reference "env:NAME" is read only now, so that it is read where the logon runs.
    connection.Password = ResolvePassword(Password);
    connection.AuthDatabase = AuthDatabase;
    connection.UseTLS = UseTLS;
    connection.CAFile = CAFile;
    connection.AllowInvalidCertificates = AllowInvalidCertificates;
    connection.ConnectTimeout = ConnectTimeout;
    connection.ReplyTimeout = ReplyTimeout;
}

std::string TMongoLogonOption::GetConnectionName(const TMongoConnection &connection) const
{
    // The name is built from the connection, so it shows what was actually assigned. For example,
    // "app", "db1", 27017 and "sales" give "app@db1:27017:sales".
    return connection.Username + "@" + connection.Host + ":" + std::to_string(connection.Port) +
           ":" + connection.Database;
}

void TMongoLogonOption::ReadRegistryEntry(const std::string &key)
{
    // The base class reads first. No password or timeout is read here, so those fields keep their
    // current values.
    TLogonOption::ReadRegistryEntry(key);
    Host = ReadRegistryText(key, "Host");
    Port = ReadRegistryInteger(key, "Port", 27017);
    Database = ReadRegistryText(key, "Database");
    Username = ReadRegistryText(key, "Username");
    AuthDatabase = ReadRegistryText(key, "AuthDatabase");
    UseTLS = ReadRegistryBool(key, "TLS", false);
    CAFile = ReadRegistryText(key, "CAFile");
    AllowInvalidCertificates = ReadRegistryBool(key, "AllowInvalidCertificates", false);
}

void TMongoLogonOption::WriteRegistryEntry(const std::string &key) const
{
    // These use the same value names as ReadRegistryEntry, and the password and timeouts are left
    // out here too.
    TLogonOption::WriteRegistryEntry(key);
    TRegistry::WriteString(key, "Host", Host);
    WriteRegistryInteger(key, "Port", Port);
    TRegistry::WriteString(key, "Database", Database);
    TRegistry::WriteString(key, "Username", Username);
    TRegistry::WriteString(key, "AuthDatabase", AuthDatabase);
    WriteRegistryBool(key, "TLS", UseTLS);
    TRegistry::WriteString(key, "CAFile", CAFile);
    WriteRegistryBool(key, "AllowInvalidCertificates", AllowInvalidCertificates);
}

void TMongoLogonOption::ReadIniSection(const TMyIniFile &ini, const std::string &section)
{
    TLogonOption::ReadIniSection(ini, section);
    // These defaults differ from LoadFromParams, which leaves Host and Database empty when they
    // are missing.
    Host = ini.ReadString(section, "Host", "localhost");
    Port = ini.ReadInteger(section, "Port", 27017);
    Database = ini.ReadString(section, "Database", "test");
    Username = ini.ReadString(section, "Username", "");
    AuthDatabase = ini.ReadString(section, "AuthDatabase", "");
    UseTLS = ini.ReadBool(section, "TLS", false);
    CAFile = ini.ReadString(section, "CAFile", "");
    AllowInvalidCertificates = ini.ReadBool(section, "AllowInvalidCertificates", false);
    // The timeout is read as text, so a missing key passes an empty string and the default. The
    // label lets messages point to the section.
    ConnectTimeout = LogonTimeoutSeconds("[" + section + "] ConnectTimeout",
                                         ini.ReadString(section, "ConnectTimeout", ""),
                                         TMongoConnection::DefaultConnectTimeout);
    ReplyTimeout = LogonTimeoutSeconds("[" + section + "] ReplyTimeout",
                                       ini.ReadString(section, "ReplyTimeout", ""),
                                       TMongoConnection::DefaultReplyTimeout);
}

void TMongoLogonOption::WriteIniSection(TMyIniFile &ini, const std::string &section) const
{
    TLogonOption::WriteIniSection(ini, section);
    // Writing DBType records in the section which kind of logon it holds.
    ini.WriteString(section, "DBType", "Mongo");
    ini.WriteString(section, "Host", Host);
    ini.WriteInteger(section, "Port", Port);
    ini.WriteString(section, "Database", Database);
    ini.WriteString(section, "Username", Username);
    // Written only when set or already present, so a section stays as it always was for a
    // plain connection, and clearing a setting is saved too.
    if (!AuthDatabase.empty() || ini.ValueExists(section, "AuthDatabase"))
        ini.WriteString(section, "AuthDatabase", AuthDatabase);
    if (UseTLS || ini.ValueExists(section, "TLS"))
        ini.WriteBool(section, "TLS", UseTLS);
    if (!CAFile.empty() || ini.ValueExists(section, "CAFile"))
        ini.WriteString(section, "CAFile", CAFile);
    if (AllowInvalidCertificates || ini.ValueExists(section, "AllowInvalidCertificates"))
        ini.WriteBool(section, "AllowInvalidCertificates", AllowInvalidCertificates);
    // A default timeout with no existing key writes nothing. An existing key is always rewritten,
    // so a return to the default is saved too.
    if (ConnectTimeout != TMongoConnection::DefaultConnectTimeout ||
        ini.ValueExists(section, "ConnectTimeout"))
        ini.WriteInteger(section, "ConnectTimeout", ConnectTimeout);
    if (ReplyTimeout != TMongoConnection::DefaultReplyTimeout ||
        ini.ValueExists(section, "ReplyTimeout"))
        ini.WriteInteger(section, "ReplyTimeout", ReplyTimeout);
}
