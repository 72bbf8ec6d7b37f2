#pragma once

#include "MysqlTestSupport.h"
#include "UBinlogDecoder.h"
#include "UBinlogEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSourceTimeZone;

// One value of a decoded row image or of a row the reader read: its text, or "bytes:" and the
// bytes in hexadecimal for a column the reader offers as bytes, or "NULL".
std::string ShownValue(bool isNull, bool bytes, std::string_view text, std::string_view raw);

// A row change as the stream and the decoder gave it, its images' values shown as above.
struct TDecodedChange
{
    TBinlogRowChange Change = TBinlogRowChange::Insert;
    std::vector<std::string> Before;
    std::vector<std::string> After;
};

// A test on the binary-log MariaDB, on a schema of its own (made by the test user, who may do
// anything), reading the log as the replication user (who holds only the replication grant).
// A derived SetUp calls this one first and returns when it skipped or failed.
class TBinlogServerTest : public testing::Test
{
protected:
    void SetUp() override;

    bool Ready() const { return m_schema != nullptr; }
    const TTestServer &Server() const { return *m_server; }
    const TTestServer &ReplicationServer() const { return *m_replication; }
    TUniConnection &Connection() { return m_schema->Connection; }
    const std::string &Schema() const { return m_schema->Name; }
    void Exec(const std::string &sql) { Connection().ExecSQL(sql); }
    // The end of the server's log now (SHOW MASTER STATUS).
    TBinlogPosition EndPosition();
    // A logon of the replication user, for a stream.
    TUniConnection &ReplicationLogon() { return m_replicationLogon; }

    // Reads the log from the position to its end and decodes the row changes of the schema's
    // table, with the decoder's declarations from the test user's catalogue.
    std::vector<TDecodedChange> ReadChanges(const TBinlogPosition &from, const std::string &table,
                                            const TSourceTimeZone *zone = nullptr);

private:
    std::optional<TTestServer> m_server;
    std::optional<TTestServer> m_replication;
    std::unique_ptr<TTestSchema> m_schema;
    TUniConnection m_replicationLogon;
};
