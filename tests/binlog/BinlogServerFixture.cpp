/*
 * Supports the binlog tests that need a live server. SetUp registers the MySQL classes and looks
 * up both the test server and the replication server. If either is missing, the test fails in CI
 * and is skipped elsewhere. Otherwise it builds the test schema and the replication logon. A test
 * first takes EndPosition, then writes rows, then calls ReadChanges from that position.
 * ReadChanges streams the log to its end, decodes the named table's row events and turns each
 * image into strings through ShownValue.
 */
#include "BinlogServerFixture.h"

#include "UBinlogCatalogue.h"
#include "UBinlogStream.h"
#include "UMysqlDBClassInit.h"
#include "UStringUtils.h"
#include "UUniQuery.h"

std::string ShownValue(bool isNull, bool bytes, std::string_view text, std::string_view raw)
{
    // NULL is checked first, so a NULL column shows as "NULL" even when the column is offered as
    // bytes.
    if (isNull)
        return "NULL";
    if (bytes)
        return "bytes:" + HexText(raw);
    return std::string(text);
}

void TBinlogServerTest::SetUp()
{
    registerMysqlClasses();
    m_server = BinlogMysqlTestServer();
    m_replication = BinlogReplicationTestServer();
    if (!m_server || !m_replication) {
        // FAIL() returns from SetUp, so in CI the skip below is never reached. In both cases
        // m_schema stays null and Ready() is false.
        if (RunningInCI())
            FAIL() << "MariaDB (binary log) test server is not running";
        GTEST_SKIP() << "MariaDB (binary log) test server is not running";
    }
    m_schema = std::make_unique<TTestSchema>(*m_server);
    ConfigureTestConnection(m_replicationLogon, *m_replication);
}

TBinlogPosition TBinlogServerTest::EndPosition()
{
    TUniQuery query(&Connection());
    query.SQL = "SHOW MASTER STATUS";
    query.Open();
    TBinlogPosition position;
    position.File = std::string(query.Value(0));
    // The second column of SHOW MASTER STATUS is the offset. std::stoull throws if the text is not
    // a number.
    position.Offset = std::stoull(std::string(query.Value(1)));
    query.Close();
    return position;
}

std::vector<TDecodedChange> TBinlogServerTest::ReadChanges(const TBinlogPosition &from,
                                                           const std::string &table,
                                                           const TSourceTimeZone *zone)
{
    TMariadbBinlogStream stream(ReplicationLogon());
    // Makes Next return false at the current end of the log instead of waiting for new events,
    // which lets the loop below finish.
    stream.StopAtEnd = true;
    stream.OpenAt(from);
    TBinlogCatalogue catalogue(Connection());
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{Schema(), table}});
    decoder.SetCatalogue(&catalogue);
    decoder.SetSourceTimeZone(zone);
    // Starts with an empty GTID state, so the read begins from the file position alone.
    decoder.Start(from, TBinlogGtidState());
    std::vector<TDecodedChange> changes;
    const auto shown = [](TBinlogRowImage &image) {
        std::vector<std::string> values;
        for (int column = 0; column < image.ColumnCount(); ++column)
            values.push_back(ShownValue(image.IsNull(column), image.GivesBytes(column),
                                        image.Value(column), image.BytesValue(column)));
        return values;
    };
    TBinlogEvent event;
    while (stream.Next(event)) {
        // Every event goes through Take, but only events it classifies as Rows are drained row by
        // row.
        if (decoder.Take(event) != TBinlogEventKind::Rows)
            continue;
        while (decoder.NextRow()) {
            TDecodedChange change;
            change.Change = decoder.Change();
            // An insert has no before image and a delete has no after image. An update fills both.
            if (change.Change != TBinlogRowChange::Insert)
                change.Before = shown(decoder.Before());
            if (change.Change != TBinlogRowChange::Delete)
                change.After = shown(decoder.After());
            changes.push_back(std::move(change));
        }
    }
    return changes;
}
