#pragma once

#include "UBinlogEvent.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TUniConnection;
struct st_mariadb_rpl;
struct st_mariadb_rpl_event;

// A server's binary log as a stream of events, read from a place onwards. One dialect per
// server kind implements it; the decoder and whatever applies the changes see only this.
class IBinlogStream
{
public:
    virtual ~IBinlogStream() = default;

    // Starts at an event boundary of a log file (a transaction's start, or where a checkpoint
    // stands).
    virtual void OpenAt(const TBinlogPosition &position) = 0;
    // Starts after the transactions a GTID position names ("0-1701-42,1-5-7"): the server finds
    // the file and offset itself.
    virtual void OpenAtGtid(const std::string &gtidPosition) = 0;
    // The next event; waits for the server when the log has no more yet (a heartbeat comes every
    // HeartbeatPeriod meanwhile). False only at the log's end of a stream that does not wait.
    // Fails with EBinlogError (the server's code and message) when the stream breaks.
    virtual bool Next(TBinlogEvent &event) = 0;
    virtual std::chrono::milliseconds HeartbeatPeriod() const = 0;
    virtual void Close() = 0;
};

// The binary log of a MariaDB server, read as a replica reads it (COM_BINLOG_DUMP through
// Connector/C's mariadb_rpl API), over a connection of its own made with a source connection's
// logon (its address, which may be an SSH tunnel's, its user and time-outs).
//
// Opening checks the server first and refuses, naming the setting and what it must be, a server
// whose log cannot be followed row by row: log_bin ON, binlog_format ROW, binlog_row_image FULL,
// binlog_row_metadata FULL, log_bin_compress OFF; a MySQL server (binary JSON, partial JSON
// updates and compressed transactions are not read yet); a user without BINLOG MONITOR or
// REPLICATION SLAVE. Events carry CRC32 checksums when the server writes them, and each is
// checked. The connection takes packets of up to 1 GiB, the largest event a server sends.
class TMariadbBinlogStream : public IBinlogStream
{
public:
    // Copies the logon (server, port, user, password, connect and write time-outs); the
    // connection itself is not used.
    explicit TMariadbBinlogStream(const TUniConnection &logon);
    ~TMariadbBinlogStream() override;
    TMariadbBinlogStream(const TMariadbBinlogStream &) = delete;
    TMariadbBinlogStream &operator=(const TMariadbBinlogStream &) = delete;

    // The id this reader gives the server as a replica: a server ends the stream of an older
    // reader with the same id, so two readers of one server need different ones. A random
    // number from 2^31 up by default; set before opening.
    uint32_t ReplicaServerId;
    // How often the server sends a heartbeat while its log has nothing new; set before opening.
    std::chrono::milliseconds Heartbeat{1000};
    // True: Next answers false at the end of the log instead of waiting for more.
    bool StopAtEnd = false;

    // Checks, as an open does, that the server's log can be followed by this logon (server
    // kind, settings, privileges: EBinlogSetupError names what is wrong), and answers where the
    // log ends now; nothing is left open. For a run that must know before it starts.
    TBinlogPosition Probe();

    void OpenAt(const TBinlogPosition &position) override;
    void OpenAtGtid(const std::string &gtidPosition) override;
    bool Next(TBinlogEvent &event) override;
    std::chrono::milliseconds HeartbeatPeriod() const override { return Heartbeat; }
    void Close() override;

    // What the server said when the stream opened: its version, its log's end (SHOW MASTER
    // STATUS) and GTID position (gtid_binlog_pos), and its log files from the oldest on.
    const std::string &ServerVersion() const { return m_serverVersion; }
    const TBinlogPosition &ServerEndAtOpen() const { return m_serverEnd; }
    const std::string &ServerGtidAtOpen() const { return m_serverGtid; }
    const std::vector<std::string> &ServerLogFiles() const { return m_logFiles; }

    // The server's answer to a stream that breaks, as EBinlogError; a log the server no longer
    // has as EBinlogPurgedError.
    [[noreturn]] void RaiseStreamError(const std::string &doing);

private:
    void open(const TBinlogPosition &position, const std::string &gtidPosition);
    void connect();
    void checkServer();
    void readServerLog();
    void startDump(const TBinlogPosition &position, const std::string &gtidPosition);
    // Fetches one event into m_event; false at the end of a stream that does not wait.
    bool fetch();
    // Checks the event's checksum (when the log has them) and fills event.
    void take(TBinlogEvent &event);

    std::unique_ptr<TUniConnection> m_connection;
    st_mariadb_rpl *m_rpl = nullptr;
    st_mariadb_rpl_event *m_event = nullptr;
    // An event fetched by the open (the server's answer that the stream began) and not yet
    // handed on.
    bool m_pending = false;
    // Whether the events now coming end with a CRC32 checksum: as the server was asked at the
    // open, then as each format description says for its file.
    bool m_checksums = false;
    // Where the stream was asked to start, for the messages.
    std::string m_startText;
    std::string m_serverVersion;
    TBinlogPosition m_serverEnd;
    std::string m_serverGtid;
    std::vector<std::string> m_logFiles;
};

// The log the stream asked for is no longer on the server (purged, or never there).
class EBinlogPurgedError : public EBinlogError
{
public:
    EBinlogPurgedError(std::string message, std::string firstAvailable, unsigned serverCode,
                       std::string serverMessage)
        : EBinlogError(std::move(message), serverCode, std::move(serverMessage)),
          m_firstAvailable(std::move(firstAvailable))
    {}
    // The oldest log file the server still has; empty when it has none.
    const std::string &FirstAvailable() const { return m_firstAvailable; }

private:
    std::string m_firstAvailable;
};
