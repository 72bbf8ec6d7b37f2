#include "BinlogServerFixture.h"

#include "UBinlogSnapshot.h"
#include "UBinlogStream.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

namespace {

class TBinlogSnapshotTest : public TBinlogServerTest
{
protected:
    using TRows = std::map<std::string, std::string>;

    static TRows rowsOf(TUniConnection &connection, const std::string &table)
    {
        TRows rows;
        TUniQuery query(&connection);
        query.SQL = "select id, v from " + table;
        query.Open();
        for (; !query.Eof(); query.Next())
            rows[std::string(query.Value(0))] = std::string(query.Value(1));
        query.Close();
        return rows;
    }

    // Applies the log's changes of the table from the stream's start to its end to rows; answers
    // how many there were.
    int ApplyChanges(TMariadbBinlogStream &stream, const TBinlogSnapshotPoint &point, TRows &rows)
    {
        TMariadbBinlogDecoder decoder;
        decoder.SetTables({{Schema(), "t"}});
        decoder.Start(point.Position, point.Gtids);
        int changes = 0;
        TBinlogEvent event;
        while (stream.Next(event)) {
            if (decoder.Take(event) != TBinlogEventKind::Rows)
                continue;
            while (decoder.NextRow()) {
                ++changes;
                if (decoder.Change() != TBinlogRowChange::Insert)
                    rows.erase(std::string(decoder.Before().Value(0)));
                if (decoder.Change() != TBinlogRowChange::Delete)
                    rows[std::string(decoder.After().Value(0))] =
                        std::string(decoder.After().Value(1));
            }
        }
        return changes;
    }
};

} // namespace

// The snapshot's rows and the log from the snapshot's point on make the table exactly, while
// another session keeps inserting, updating and deleting throughout.
TEST_F(TBinlogSnapshotTest, SnapshotAndLogFromItsPointMakeTheTableUnderConcurrentWrites)
{
    if (!Ready())
        return;
    const std::string table = "`" + Schema() + "`.t";
    // A log file of the test's own, which the server's BINLOG_GTID_POS reads.
    Exec("FLUSH BINARY LOGS");
    Exec("create table t (id int primary key, v int not null)");
    Exec("insert into t select seq, seq from seq_1_to_200");

    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    std::string writerError;
    std::thread writer([&] {
        try {
            TUniConnection connection;
            ConfigureTestConnection(connection, Server(), Schema());
            connection.Connect();
            std::mt19937 random(20240611);
            while (!stop) {
                const int id = static_cast<int>(random() % 400) + 1;
                const std::string value = std::to_string(random() % 100000);
                switch (random() % 4) {
                case 0:
                    connection.ExecSQL("delete from t where id = " + std::to_string(id));
                    break;
                case 1:
                    connection.ExecSQL("update t set id = id + 1000, v = " + value +
                                       " where id = " + std::to_string(id));
                    break;
                case 2:
                    // Two rows in one transaction.
                    connection.ExecSQL("begin");
                    connection.ExecSQL("update t set v = " + value +
                                       " where id = " + std::to_string(id));
                    connection.ExecSQL("insert ignore into t values (" + std::to_string(id + 1) +
                                       ", " + value + ")");
                    connection.ExecSQL("commit");
                    break;
                default:
                    connection.ExecSQL("insert into t values (" + std::to_string(id) + ", " +
                                       value + ") on duplicate key update v = " + value);
                    break;
                }
                ++written;
            }
        } catch (const Exception &error) {
            writerError = error.Message();
        }
    });
    // Whatever fails below, the writer stops before the test ends.
    struct TJoin
    {
        std::atomic<bool> &Stop;
        std::thread &Thread;
        ~TJoin()
        {
            Stop = true;
            if (Thread.joinable())
                Thread.join();
        }
    } join{stop, writer};
    const auto waitForWrites = [&](int count) {
        const int target = written + count;
        while (written < target && writerError.empty())
            std::this_thread::yield();
    };

    waitForWrites(100);
    // The snapshot is read as the replication user: SELECT is the grant's part for it.
    TUniConnection reader;
    ConfigureTestConnection(reader, ReplicationServer(), Schema());
    reader.Connect();
    const TBinlogSnapshotPoint point = BeginConsistentSnapshot(reader);
    waitForWrites(50);
    TRows rows = rowsOf(reader, table);
    reader.ExecSQL("commit");
    waitForWrites(200);
    stop = true;
    writer.join();
    ASSERT_EQ(writerError, "");

    const TRows expected = rowsOf(Connection(), table);
    TRows byPosition = rows;
    TMariadbBinlogStream stream(ReplicationLogon());
    stream.StopAtEnd = true;
    stream.OpenAt(point.Position);
    // Some of the writes (deletes and updates of ids not there) change no row.
    EXPECT_GT(ApplyChanges(stream, point, byPosition), 50);
    EXPECT_EQ(byPosition, expected);

    TRows byGtid = rows;
    stream.OpenAtGtid(point.Gtids.Text());
    ApplyChanges(stream, point, byGtid);
    EXPECT_EQ(byGtid, expected);
}

// The server's BINLOG_GTID_POS reads its log with its max_allowed_packet and gives up (NULL) past
// a larger event: the GTID position is then read from the log as a replica reads it.
TEST_F(TBinlogSnapshotTest, ARowLargerThanTheServersPacketLimitDoesNotHideTheGtidPosition)
{
    if (!Ready())
        return;
    Exec("FLUSH BINARY LOGS");
    Exec("create table t (id int primary key, b longblob)");
    const std::string previous = Connection().QueryValue("SELECT @@global.max_allowed_packet");
    Exec("SET GLOBAL max_allowed_packet = 64 * 1024 * 1024");
    {
        TUniConnection writer;
        ConfigureTestConnection(writer, Server(), Schema());
        writer.Connect();
        writer.ExecSQL("insert into t values (1, repeat('x', 20 * 1024 * 1024))");
    }
    Exec("SET GLOBAL max_allowed_packet = " + previous);
    Exec("insert into t values (2, 'small')");
    const TBinlogPosition end = EndPosition();
    ASSERT_EQ(Connection().QueryValue("SELECT IFNULL(BINLOG_GTID_POS('" + end.File + "', " +
                                      std::to_string(end.Offset) + "), 'NULL')"),
              "NULL");

    TUniConnection reader;
    ConfigureTestConnection(reader, ReplicationServer(), Schema());
    reader.Connect();
    const TBinlogSnapshotPoint point = BeginConsistentSnapshot(reader);
    reader.ExecSQL("commit");
    EXPECT_EQ(point.Position, end);
    EXPECT_EQ(point.Gtids.Text(), Connection().QueryValue("SELECT @@global.gtid_binlog_pos"));
}
