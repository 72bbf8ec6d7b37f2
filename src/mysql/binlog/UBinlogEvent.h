#pragma once

#include "UExceptions.h"

#include <cstdint>
#include <string>
#include <string_view>

// The event type codes of the binary log that the stream and the decoder deal with (MariaDB's
// numbering; the MySQL-only codes are listed so that they can be refused by name).
enum class TBinlogEventType : uint8_t
{
    Unknown = 0,
    Query = 2,
    Stop = 3,
    Rotate = 4,
    Intvar = 5,
    Rand = 13,
    UserVar = 14,
    FormatDescription = 15,
    Xid = 16,
    TableMap = 19,
    WriteRowsV1 = 23,
    UpdateRowsV1 = 24,
    DeleteRowsV1 = 25,
    Incident = 26,
    Heartbeat = 27,
    Ignorable = 28,
    RowsQuery = 29,
    WriteRowsV2 = 30,
    UpdateRowsV2 = 31,
    DeleteRowsV2 = 32,
    MysqlGtid = 33,
    MysqlAnonymousGtid = 34,
    MysqlPreviousGtids = 35,
    XaPrepare = 38,
    MysqlPartialUpdateRows = 39,
    MysqlTransactionPayload = 40,
    MysqlHeartbeatV2 = 41,
    AnnotateRows = 160,
    BinlogCheckpoint = 161,
    Gtid = 162,
    GtidList = 163,
    StartEncryption = 164,
    QueryCompressed = 165,
    WriteRowsCompressedV1 = 166,
    UpdateRowsCompressedV1 = 167,
    DeleteRowsCompressedV1 = 168,
    WriteRowsCompressedV2 = 169,
    UpdateRowsCompressedV2 = 170,
    DeleteRowsCompressedV2 = 171,
};

// The fixed header every event starts with (19 bytes in binary log version 4).
struct TBinlogEventHeader
{
    static constexpr size_t Size = 19;

    // Seconds since 1970 (UTC) when the statement began on the server.
    uint32_t Timestamp = 0;
    uint8_t Type = 0;
    uint32_t ServerId = 0;
    // The whole event: header, body and checksum.
    uint32_t EventLength = 0;
    // Where the next event begins in the log file (0 in an artificial event).
    uint32_t NextPosition = 0;
    uint16_t Flags = 0;

    // LOG_EVENT_ARTIFICIAL_F: made up by the server for this stream (the first ROTATE), not
    // read from its log.
    bool Artificial() const { return (Flags & 0x0020) != 0; }
};

// One event as the stream hands it on: its header and its body (what follows the header, without
// the checksum). The body is a view into the stream's buffer and stays valid until the stream's
// next Next.
struct TBinlogEvent
{
    TBinlogEventHeader Header;
    std::string_view Body;

    TBinlogEventType Type() const { return static_cast<TBinlogEventType>(Header.Type); }
};

// A place in a server's binary log: a file and the offset of an event boundary in it.
struct TBinlogPosition
{
    std::string File;
    uint64_t Offset = 0;

    bool IsEmpty() const { return File.empty(); }
    // "binlog.000003:1234"
    std::string Text() const { return File + ":" + std::to_string(Offset); }
    bool operator==(const TBinlogPosition &) const = default;
};

// Orders two places of one server's log: by the number the file's name ends in
// ("binlog.000009" before "binlog.000010", however many digits), then by the offset. Below 0:
// a lies before b; 0: the same place.
int CompareBinlogPositions(const TBinlogPosition &a, const TBinlogPosition &b);

// A failure of the binary log: the server's refusal (with its error code and message), a
// connection that broke, or an event that cannot be read. The message is the whole text for the
// user; ServerCode is 0 when the server said nothing.
class EBinlogError : public Exception
{
public:
    explicit EBinlogError(std::string message, unsigned serverCode = 0,
                          std::string serverMessage = std::string())
        : Exception(std::move(message)), m_serverCode(serverCode),
          m_serverMessage(std::move(serverMessage))
    {}
    unsigned ServerCode() const { return m_serverCode; }
    const std::string &ServerMessage() const { return m_serverMessage; }

private:
    unsigned m_serverCode;
    std::string m_serverMessage;
};

// The server is set up so that its log cannot be followed (a setting, a missing privilege, a
// server kind): Setting names what is wrong ("binlog_format", "REPLICATION SLAVE"), and the
// message says what it must be.
class EBinlogSetupError : public EBinlogError
{
public:
    EBinlogSetupError(std::string message, std::string setting, unsigned serverCode = 0,
                      std::string serverMessage = std::string())
        : EBinlogError(std::move(message), serverCode, std::move(serverMessage)),
          m_setting(std::move(setting))
    {}
    const std::string &Setting() const { return m_setting; }

private:
    std::string m_setting;
};
