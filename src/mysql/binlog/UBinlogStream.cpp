/*
 * Reads a MariaDB server's binary log as a replica would, over a connection of its own built from
 * the given logon's address, credentials and timeouts. Opening disconnects any earlier stream,
 * connects, checks that the server is MariaDB with row logging set up as required, and reads where
 * its log ends and which files it has. It then sets the replica session variables and starts a
 * dump through the connector's replication API. The first event is fetched at once, so that a
 * refusal fails Open. Next hands out that pending event, or fetches another, and parses its
 * header. It checks the event's CRC32 when the current file's format description says events carry
 * one. Failures become EBinlogError, EBinlogSetupError or EBinlogPurgedError.
 */
#include "UBinlogStream.h"

#include "UBinlogGtid.h"
#include "ULog.h"
#include "UStringUtils.h"
#include "UUniConnection.h"

#include <mysql.h>
#include <mysqld_error.h>
#include <zlib.h>
// After mysql.h, whose types it uses without including it.
#include <mariadb_rpl.h>

#include <random>

namespace {

// Used as the start offset when the dump is asked for by GTID, where the file name is left empty
// and the server finds the place itself.
constexpr uint32_t FirstEventOffset = 4;
// The CRC32 that ends each event when checksums are on.
constexpr size_t ChecksumBytes = 4;

// Little-endian: the bytes 01 02 with count 2 give 0x02, then 0x0200 | 0x01 = 0x0201.
uint32_t readLittle(const unsigned char *bytes, size_t count)
{
    uint32_t value = 0;
    for (size_t index = count; index > 0; --index)
        value = (value << 8) | bytes[index - 1];
    return value;
}

uint32_t randomReplicaId()
{
    std::random_device random;
    // From 2^31 up: far from the small ids servers are usually given.
    return 0x80000000u | (static_cast<uint32_t>(random()) & 0x7fffffffu);
}

std::string logonName(const TUniConnection &connection)
{
    return connection.Username + "@" + connection.Server + ":" + std::to_string(connection.Port);
}

} // namespace

// Every stream draws its own random replica id. The read timeout is not copied here; connect sets
// it from Heartbeat.
TMariadbBinlogStream::TMariadbBinlogStream(const TUniConnection &logon)
    : ReplicaServerId(randomReplicaId()), m_connection(std::make_unique<TUniConnection>())
{
    m_connection->Server = logon.Server;
    m_connection->Port = logon.Port;
    m_connection->Username = logon.Username;
    m_connection->Password = logon.Password;
    m_connection->ConnectTimeout = logon.ConnectTimeout;
    m_connection->WriteTimeout = logon.WriteTimeout;
}

TMariadbBinlogStream::~TMariadbBinlogStream()
{
    Close();
}

void TMariadbBinlogStream::OpenAt(const TBinlogPosition &position)
{
    if (position.File.empty())
        throw EBinlogError("No binary log file to start reading from");
    open(position, std::string());
}

void TMariadbBinlogStream::OpenAtGtid(const std::string &gtidPosition)
{
    // Checked here, so that only a well-formed list reaches the statement.
    const TBinlogGtidState state = TBinlogGtidState::Parse(gtidPosition);
    // The parsed list is written back as text, and that text, not the caller's, is what the SET at
    // the dump's start interpolates.
    open(TBinlogPosition(), state.Text());
}

// Finds where the server's log ends and tries a non-blocking dump from there, so that a missing
// replication privilege fails here. It always closes before returning.
TBinlogPosition TMariadbBinlogStream::Probe()
{
    Close();
    m_startText = "the log's end";
    // StopAtEnd is restored on both paths, so Probe leaves the caller's setting as it found it.
    const bool stopAtEnd = StopAtEnd;
    try {
        connect();
        checkServer();
        readServerLog();
        if (m_serverEnd.File.empty())
            throw EBinlogSetupError("The server " + logonName(*m_connection) +
                                        " names no binary log of its own (SHOW MASTER STATUS "
                                        "is empty): it must write one (start it with --log-bin)",
                                    "log_bin");
        m_startText = m_serverEnd.Text();
        // The server's answer to a dump from its end tells whether this user may read it.
        StopAtEnd = true;
        startDump(m_serverEnd, std::string());
        // Whatever event this fetches is dropped by the Close below; only an error from it
        // matters.
        m_pending = fetch();
    } catch (...) {
        StopAtEnd = stopAtEnd;
        Close();
        throw;
    }
    StopAtEnd = stopAtEnd;
    Close();
    return m_serverEnd;
}

void TMariadbBinlogStream::open(const TBinlogPosition &position, const std::string &gtidPosition)
{
    // Reopening first drops the previous dump, its event and its connection.
    Close();
    m_startText =
        position.File.empty() ? "the GTID position '" + gtidPosition + "'" : position.Text();
    connect();
    checkServer();
    readServerLog();
    startDump(position, gtidPosition);
    // The server answers the request with the stream's first event, or with its refusal (a
    // missing privilege, a log it does not have): either is known before Open returns.
    m_pending = fetch();
}

void TMariadbBinlogStream::connect()
{
    // A stalled connection shows as silence where heartbeats should come: three periods of
    // it fail the read, so that the caller can start again from where it stands.
    const auto periods = Heartbeat.count() * 3;
    // A count of 2500 gives 7500 and a read timeout of (7500 + 999) / 1000 = 8. A count of 0 still
    // gives the floor of 1.
    m_connection->ReadTimeout =
        static_cast<unsigned>(std::max<int64_t>(1, (periods + 999) / 1000));
    try {
        m_connection->Connect();
    } catch (const EUniError &error) {
        throw EBinlogError("Cannot log on to read the binary log of " + logonName(*m_connection) +
                               ": " + error.Message(),
                           error.ErrorCode(), error.Message());
    }
}

void TMariadbBinlogStream::checkServer()
{
    m_serverVersion = m_connection->ServerVersion();
    // Any version text without "MariaDB" is refused before any setting is read.
    if (m_serverVersion.find("MariaDB") == std::string::npos)
        throw EBinlogSetupError(
            "The server " + logonName(*m_connection) + " is MySQL " + m_serverVersion +
                ": only MariaDB's binary log can be followed yet (MySQL's binary JSON, partial "
                "JSON updates and compressed transactions are not read)",
            "server");
    struct TRequiredSetting
    {
        const char *Name;
        const char *Value;
        const char *Why;
    };
    // A server without one of these variables fails the query, which is read as a version too old
    // to have it.
    static const TRequiredSetting required[] = {
        {"log_bin", "1", "the server must write a binary log (start it with --log-bin)"},
        {"binlog_format", "ROW", "every change must be logged as the rows it changed"},
        {"binlog_row_image", "FULL", "every change must be logged with whole rows"},
        {"binlog_row_metadata", "FULL",
         "the log must name each table's columns, their signs and the key"},
        {"log_bin_compress", "0", "compressed events are not read"},
    };
    for (const TRequiredSetting &setting : required) {
        std::string value;
        try {
            value = m_connection->QueryValue(std::string("SELECT @@global.") + setting.Name);
        } catch (const EUniError &error) {
            throw EBinlogSetupError("The server " + logonName(*m_connection) + " has no setting " +
                                        setting.Name + " (" + error.Message() +
                                        "): MariaDB 10.5 or later is needed, since " + setting.Why,
                                    setting.Name, error.ErrorCode(), error.Message());
        }
        if (SameText(value, setting.Value))
            continue;
        // The message shows 1 and 0 as ON and OFF, so a log_bin of 0 reads "is OFF: it must be
        // ON".
        const auto shown = [](std::string_view text) {
            return text == "1"   ? std::string("ON")
                   : text == "0" ? std::string("OFF")
                                 : std::string(text);
        };
        throw EBinlogSetupError("The server's " + std::string(setting.Name) + " is " +
                                    shown(value) + ": it must be " + shown(setting.Value) +
                                    ", since " + setting.Why,
                                setting.Name);
    }
    // Only a first guess for the dump's checksum announcement: take() sets it again from each
    // file's format description.
    m_checksums = SameText(m_connection->QueryValue("SELECT @@global.binlog_checksum"), "CRC32");
}

void TMariadbBinlogStream::readServerLog()
{
    const std::string grant = " (grant REPLICATION SLAVE, BINLOG MONITOR, SELECT)";
    try {
        MYSQL *handle = m_connection->RequireHandle();
        m_connection->SendStatement("SHOW MASTER STATUS");
        // Columns 0 and 1 are the file and its end offset, with NULL giving "" and 0.
        if (MYSQL_RES *result = mysql_store_result(handle)) {
            if (MYSQL_ROW row = mysql_fetch_row(result)) {
                m_serverEnd.File = row[0] ? row[0] : "";
                m_serverEnd.Offset = row[1] ? std::stoull(row[1]) : 0;
            }
            mysql_free_result(result);
        }
        // The list is kept for RaiseStreamError, which names its first entry as the oldest file
        // still held.
        m_connection->SendStatement("SHOW BINARY LOGS");
        m_logFiles.clear();
        if (MYSQL_RES *result = mysql_store_result(handle)) {
            while (MYSQL_ROW row = mysql_fetch_row(result))
                m_logFiles.emplace_back(row[0] ? row[0] : "");
            mysql_free_result(result);
        }
        m_serverGtid = m_connection->QueryValue("SELECT @@global.gtid_binlog_pos");
    } catch (const EUniError &error) {
        // An access error while reading this state means the BINLOG MONITOR grant is missing. Any
        // other error is a plain EBinlogError.
        if (error.ErrorCode() == ER_SPECIFIC_ACCESS_DENIED_ERROR ||
            error.ErrorCode() == ER_ACCESS_DENIED_ERROR)
            throw EBinlogSetupError("The user " + m_connection->Username +
                                        " lacks the privilege BINLOG MONITOR, which reading the "
                                        "binary log needs" +
                                        grant + ": " + error.Message(),
                                    "BINLOG MONITOR", error.ErrorCode(), error.Message());
        throw EBinlogError("Cannot read the binary log's state from the server: " +
                               error.Message(),
                           error.ErrorCode(), error.Message());
    }
}

void TMariadbBinlogStream::startDump(const TBinlogPosition &position,
                                     const std::string &gtidPosition)
{
    // The dump is asked to carry checksums in the same form as the server's setting.
    const std::string checksum = m_checksums ? "CRC32" : "NONE";
    // The server takes the heartbeat period in nanoseconds.
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Heartbeat).count();
    try {
        // What a replica says of itself before asking for the log: it checks CRC32 checksums
        // (the server sends them as its files hold them), it understands GTIDs
        // (MARIA_SLAVE_CAPABILITY_GTID), and wants a heartbeat when the log is quiet.
        m_connection->ExecSQL("SET @master_binlog_checksum = '" + checksum + "'");
        m_connection->ExecSQL("SET @mariadb_slave_capability = 4");
        m_connection->ExecSQL("SET @master_heartbeat_period = " + std::to_string(nanoseconds));
        // Only a GTID start sends the GTID state, and strict mode makes a state the log does not
        // continue fail.
        if (!gtidPosition.empty()) {
            m_connection->ExecSQL("SET @slave_connect_state = '" + gtidPosition + "'");
            // A position the server's log does not continue fails instead of being skipped.
            m_connection->ExecSQL("SET @slave_gtid_strict_mode = 1");
            m_connection->ExecSQL("SET @slave_gtid_ignore_duplicates = 0");
        }
    } catch (const EUniError &error) {
        throw EBinlogError("Cannot prepare the binary log stream: " + error.Message(),
                           error.ErrorCode(), error.Message());
    }
    MYSQL *handle = m_connection->RequireHandle();
    m_rpl = mariadb_rpl_init(handle);
    if (!m_rpl)
        throw EBinlogError("Cannot start reading the binary log: " +
                           std::string(mysql_error(handle)));
    // By GTID, the file is empty and the offset is 4. By position, the caller's file and offset
    // are used as given.
    const std::string file = gtidPosition.empty() ? position.File : std::string();
    const unsigned long start =
        gtidPosition.empty() ? static_cast<unsigned long>(position.Offset) : FirstEventOffset;
    // The annotate events carry the statement text of each row change. NON_BLOCK makes the server
    // end the dump at the log's end, which fetch reports as false.
    unsigned int flags = MARIADB_RPL_BINLOG_SEND_ANNOTATE_ROWS;
    if (StopAtEnd)
        flags |= MARIADB_RPL_BINLOG_DUMP_NON_BLOCK;
    mariadb_rpl_optionsv(m_rpl, MARIADB_RPL_SERVER_ID, ReplicaServerId);
    mariadb_rpl_optionsv(m_rpl, MARIADB_RPL_FILENAME, file.c_str(), file.size());
    mariadb_rpl_optionsv(m_rpl, MARIADB_RPL_START, start);
    mariadb_rpl_optionsv(m_rpl, MARIADB_RPL_FLAGS, flags);
    TLog::GetLogger("Global").Debug("TMariadbBinlogStream.Open: " + m_startText + ", replica id " +
                                    std::to_string(ReplicaServerId));
    // RaiseStreamError always throws, so a failed open never leaves a half-started dump behind
    // unreported.
    if (mariadb_rpl_open(m_rpl) != 0)
        RaiseStreamError("start reading the binary log at " + m_startText);
}

bool TMariadbBinlogStream::Next(TBinlogEvent &event)
{
    if (!m_rpl)
        throw EBinlogError("The binary log stream is not open");
    // The event fetched by open is handed out first, without a second read.
    if (m_pending) {
        m_pending = false;
    } else if (!fetch()) {
        return false;
    }
    take(event);
    return true;
}

bool TMariadbBinlogStream::fetch()
{
    // The previous event's body is no longer anyone's (a view is valid until the next Next):
    // it is given back before the next one is read, so that a failed read leaves nothing
    // behind.
    if (m_event) {
        // Freeing here makes any Body view handed out earlier invalid.
        mariadb_free_rpl_event(m_event);
        m_event = nullptr;
    }
    m_event = mariadb_rpl_fetch(m_rpl, nullptr);
    if (m_event)
        return true;
    MYSQL *handle = m_connection->RequireHandle();
    // No error on either handle means the server ended a non-blocking dump at the log's end. That
    // gives false; any error throws.
    if (mysql_errno(handle) == 0 && mariadb_rpl_errno(m_rpl) == 0)
        return false;
    RaiseStreamError("read the binary log (started at " + m_startText + ")");
}

void TMariadbBinlogStream::take(TBinlogEvent &event)
{
    const unsigned char *data = m_event->raw_data + m_event->raw_data_ofs;
    // The event starts raw_data_ofs bytes into the connector's buffer, and its size must equal the
    // length its own header states.
    const size_t size = m_event->raw_data_size - m_event->raw_data_ofs;
    if (size < TBinlogEventHeader::Size || size != m_event->event_length)
        throw EBinlogError("The server sent a damaged binary log event (" + std::to_string(size) +
                           " bytes where its header says " +
                           std::to_string(m_event->event_length) + ")");
    TBinlogEventHeader &header = event.Header;
    // Header fields, little-endian, at byte offsets 0 (timestamp), 4 (type), 5 (server id), 9
    // (length), 13 (next position) and 17 (flags, 2 bytes).
    header.Timestamp = readLittle(data, 4);
    header.Type = data[4];
    header.ServerId = readLittle(data + 5, 4);
    header.EventLength = readLittle(data + 9, 4);
    header.NextPosition = readLittle(data + 13, 4);
    header.Flags = static_cast<uint16_t>(readLittle(data + 17, 2));
    const auto checksumMatches = [data, size]() {
        if (size < TBinlogEventHeader::Size + ChecksumBytes)
            return false;
        // The checksum covers every byte before the last four.
        const size_t covered = size - ChecksumBytes;
        const uLong computed = crc32(0L, data, static_cast<uInt>(covered));
        return static_cast<uint32_t>(computed) == readLittle(data + covered, ChecksumBytes);
    };
    size_t bodyEnd = size;
    if (header.Type == static_cast<uint8_t>(TBinlogEventType::FormatDescription)) {
        // Each file says in its format description whether its events carry checksums: the
        // algorithm's byte comes just before the description's own checksum.
        if (checksumMatches()) {
            // An algorithm byte of 1 turns checksums on for the rest of this file. When the
            // description's own checksum does not match, the file is read as having none, and its
            // whole tail stays in the body.
            m_checksums = data[size - ChecksumBytes - 1] == 1;
            bodyEnd = size - ChecksumBytes;
        } else {
            m_checksums = false;
        }
    } else if (m_checksums) {
        // With checksums on, any other event that fails the check ends the stream with an error
        // rather than being decoded.
        if (!checksumMatches())
            throw EBinlogError("A binary log event failed its checksum (type " +
                               std::to_string(header.Type) + ", ending at " +
                               std::to_string(header.NextPosition) +
                               "): the stream was damaged on its way");
        bodyEnd = size - ChecksumBytes;
    }
    // The body leaves out the header and any checksum. It is a view into m_event, valid until the
    // next fetch or Close frees it.
    event.Body = std::string_view(reinterpret_cast<const char *>(data) + TBinlogEventHeader::Size,
                                  bodyEnd - TBinlogEventHeader::Size);
}

void TMariadbBinlogStream::RaiseStreamError(const std::string &doing)
{
    // The connection's error is preferred, and the replication handle's is used only when the
    // connection reports none.
    MYSQL *handle = m_connection->Handle();
    unsigned code = handle ? mysql_errno(handle) : 0;
    std::string message = handle ? mysql_error(handle) : std::string();
    if (code == 0 && m_rpl && mariadb_rpl_errno(m_rpl) != 0) {
        code = mariadb_rpl_errno(m_rpl);
        message = mariadb_rpl_error(m_rpl);
    }
    if (message.empty())
        message = "the server ended the stream";
    // An access error at this stage means the REPLICATION SLAVE grant is missing, since BINLOG
    // MONITOR was already needed to get this far.
    if (code == ER_SPECIFIC_ACCESS_DENIED_ERROR || code == ER_ACCESS_DENIED_ERROR)
        throw EBinlogSetupError("The user " + m_connection->Username +
                                    " lacks the privilege REPLICATION SLAVE, which reading the "
                                    "binary log needs (grant REPLICATION SLAVE, BINLOG MONITOR, "
                                    "SELECT): " +
                                    message,
                                "REPLICATION SLAVE", code, message);
    if (code == ER_MASTER_FATAL_ERROR_READING_BINLOG) {
        // The server no longer has what the stream asked for: its oldest log says how far
        // back it reaches.
        const std::string first = m_logFiles.empty() ? std::string() : m_logFiles.front();
        const std::string lowercase = LowerCase(message);
        // A fatal read error counts as purged only when its lowercased message holds one of these
        // phrases. Any other such error is a plain EBinlogError.
        if (lowercase.find("could not find") != std::string::npos ||
            lowercase.find("purged") != std::string::npos ||
            lowercase.find("is missing the gtid") != std::string::npos ||
            lowercase.find("could not find gtid state") != std::string::npos)
            throw EBinlogPurgedError("The server no longer has the binary log at " + m_startText +
                                         (first.empty()
                                              ? std::string(" (it has no binary log files)")
                                              : " (the first file it has is " + first + ")") +
                                         ": " + message,
                                     first, code, message);
    }
    throw EBinlogError("Cannot " + doing + ": " + message, code, message);
}

// Each part is released only when held, then cleared, so Close can run again, as open, Probe and
// the destructor do.
void TMariadbBinlogStream::Close()
{
    m_pending = false;
    if (m_event) {
        mariadb_free_rpl_event(m_event);
        m_event = nullptr;
    }
    if (m_rpl) {
        mariadb_rpl_close(m_rpl);
        m_rpl = nullptr;
    }
    m_connection->Disconnect();
}
