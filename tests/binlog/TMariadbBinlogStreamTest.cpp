/*
 * Tests TMariadbBinlogStream against a live server from the fixture, usually together with the
 * decoder. A test writes through the fixture's connection and opens a stream as the replication
 * user, either at a position or at a GTID state it read earlier. With StopAtEnd set, Next answers
 * false at the log's end. Transactions reduces what is read to one text per transaction whose rows
 * events touched t, so a read from a position and a read from a GTID state can be compared. Other
 * tests check that opening refuses wrong settings, missing grants and purged files, and that a
 * quiet log yields heartbeats; each returns early unless Ready.
 */
#include "BinlogServerFixture.h"

#include "UBinlogStream.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Adds a helper that reads a stream to its end, and a guard that changes a global server setting
// for one scope.
class TMariadbBinlogStreamTest : public TBinlogServerTest
{
protected:
    // The transactions from the stream's start to the log's end: each one's GTID and the ids
    // its rows inserted into the schema's table t.
    std::vector<std::string> Transactions(TMariadbBinlogStream &stream,
                                          const TBinlogPosition &start,
                                          const TBinlogGtidState &gtids)
    {
        TMariadbBinlogDecoder decoder;
        decoder.SetTables({{Schema(), "t"}});
        // The decoder must start where the stream opened, so that the GTIDs it reports follow on
        // from the given state; for a GTID open the caller passes an empty position.
        decoder.Start(start, gtids);
        std::vector<std::string> transactions;
        std::string ids;
        TBinlogEvent event;
        while (stream.Next(event)) {
            // Ids gather across a transaction's rows events and are written out with its GTID at
            // TransactionEnd. A transaction whose ids stay empty leaves nothing behind.
            switch (decoder.Take(event)) {
            case TBinlogEventKind::Rows:
                while (decoder.NextRow())
                    ids += " " + std::string(decoder.After().Value(0));
                break;
            case TBinlogEventKind::TransactionEnd:
                if (!ids.empty())
                    transactions.push_back(decoder.Gtid().Text() + ids);
                ids.clear();
                break;
            default:
                break;
            }
        }
        return transactions;
    }

    std::string ServerGtidPosition()
    {
        return Connection().QueryValue("SELECT @@global.gtid_binlog_pos");
    }

    // A server setting changed for the test and put back afterwards, whatever happens.
    struct TGlobalSetting
    {
        // The old value is read in the initializer, before the new one is set, so the destructor
        // can restore it. The value is quoted, which suits word values such as MIXED or NO_LOG.
        TGlobalSetting(TUniConnection &connection, const std::string &name,
                       const std::string &value)
            : Connection(connection), Name(name),
              Previous(connection.QueryValue("SELECT @@global." + name))
        {
            Connection.ExecSQL("SET GLOBAL " + Name + " = '" + value + "'");
        }
        ~TGlobalSetting()
        {
            // A failed restore is reported as a test failure rather than thrown, because a
            // destructor may run while another exception is unwinding.
            try {
                Connection.ExecSQL("SET GLOBAL " + Name + " = '" + Previous + "'");
            } catch (const Exception &error) {
                ADD_FAILURE() << "cannot put back " << Name << ": " << error.Message();
            }
        }
        TUniConnection &Connection;
        std::string Name;
        std::string Previous;
    };
};

} // namespace

TEST_F(TMariadbBinlogStreamTest, OpensByPositionAndByGtidAtTheSameTransactions)
{
    if (!Ready())
        return;
    Exec("create table t (id int primary key, v varchar(10))");
    Exec("insert into t values (1, 'a')");
    // Position and GTID state are read together, between the first insert and the rest, so both
    // name the same point.
    const TBinlogPosition position = EndPosition();
    const TBinlogGtidState gtids = TBinlogGtidState::Parse(ServerGtidPosition());
    Exec("insert into t values (2, 'b'), (3, 'c')");
    Exec("begin");
    Exec("insert into t values (4, 'd')");
    Exec("insert into t values (5, 'e')");
    Exec("commit");

    TMariadbBinlogStream byPosition(ReplicationLogon());
    byPosition.StopAtEnd = true;
    byPosition.OpenAt(position);
    const std::vector<std::string> fromPosition = Transactions(byPosition, position, gtids);
    // Exactly two transactions: the autocommit insert of 2 and 3, and the begin…commit holding 4
    // and 5.
    ASSERT_EQ(fromPosition.size(), 2u);
    EXPECT_NE(fromPosition[0].find(" 2 3"), std::string::npos);
    EXPECT_NE(fromPosition[1].find(" 4 5"), std::string::npos);

    TMariadbBinlogStream byGtid(ReplicationLogon());
    byGtid.StopAtEnd = true;
    byGtid.OpenAtGtid(gtids.Text());
    // The GTID open has no start offset to give, so an empty position is passed; the texts compare
    // only GTIDs and ids.
    EXPECT_EQ(Transactions(byGtid, TBinlogPosition(), gtids), fromPosition);
    // Nothing is written after the open, so the state seen at open equals the current one.
    EXPECT_EQ(byGtid.ServerGtidAtOpen(), ServerGtidPosition());
}

TEST_F(TMariadbBinlogStreamTest, RefusesAServerThatDoesNotLogWholeRows)
{
    if (!Ready())
        return;
    struct TCase
    {
        const char *Setting;
        const char *Value;
        const char *Message;
    };
    const TCase cases[] = {
        {"binlog_format", "MIXED",
         "The server's binlog_format is MIXED: it must be ROW, since every change must be "
         "logged as the rows it changed"},
        {"binlog_row_image", "MINIMAL",
         "The server's binlog_row_image is MINIMAL: it must be FULL, since every change must be "
         "logged with whole rows"},
        {"binlog_row_metadata", "NO_LOG",
         "The server's binlog_row_metadata is NO_LOG: it must be FULL, since the log must name "
         "each table's columns, their signs and the key"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Setting);
        // Declared inside the loop, so each setting is put back before the next case changes
        // another.
        TGlobalSetting setting(Connection(), test.Setting, test.Value);
        TMariadbBinlogStream stream(ReplicationLogon());
        try {
            // Opening checks the server's settings, so the refusal comes before any event is read.
            stream.OpenAt(EndPosition());
            ADD_FAILURE() << "the stream opened";
        } catch (const EBinlogSetupError &error) {
            EXPECT_EQ(error.Setting(), test.Setting);
            EXPECT_EQ(error.Message(), test.Message);
        }
    }
}

// A session may log differently from the server's settings (binlog_format and
// binlog_row_image are per session), and binlog_row_metadata may change while a stream runs:
// the wanted table's events are refused, naming the setting.
TEST_F(TMariadbBinlogStreamTest, RefusesChangesOfASessionThatLoggedThemOtherwise)
{
    if (!Ready())
        return;
    Exec("create table t (id int primary key, v varchar(10))");
    Exec("insert into t values (1, 'a')");
    struct TCase
    {
        const char *Setting;
        std::function<void()> Write;
    };
    // Each Write changes t from a session that logs otherwise, then puts things back. In the
    // binlog_row_metadata case the global setting changes only around the update and is restored
    // when the lambda's guard ends.
    const TCase cases[] = {
        {"binlog_format",
         [this] {
             Exec("SET SESSION binlog_format = 'STATEMENT'");
             Exec("insert into t values (2, 'b')");
             Exec("SET SESSION binlog_format = 'ROW'");
         }},
        {"binlog_row_image",
         [this] {
             Exec("SET SESSION binlog_row_image = 'MINIMAL'");
             Exec("update t set v = 'c' where id = 1");
             Exec("SET SESSION binlog_row_image = 'FULL'");
         }},
        {"binlog_row_metadata",
         [this] {
             TGlobalSetting setting(Connection(), "binlog_row_metadata", "NO_LOG");
             Exec("update t set v = 'd' where id = 1");
         }},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Setting);
        // Each case reads from its own start, so events an earlier case got refused are not read
        // again.
        const TBinlogPosition start = EndPosition();
        test.Write();
        TMariadbBinlogStream stream(ReplicationLogon());
        stream.StopAtEnd = true;
        // The server's settings are right again by now, so the stream opens; only the decoder
        // meets the events written otherwise.
        stream.OpenAt(start);
        TMariadbBinlogDecoder decoder;
        decoder.SetTables({{Schema(), "t"}});
        // An empty GTID state is enough here, because only the refusal is looked at.
        decoder.Start(start, TBinlogGtidState());
        try {
            TBinlogEvent event;
            while (stream.Next(event))
                decoder.Take(event);
            ADD_FAILURE() << "the changes were taken";
        } catch (const EBinlogSetupError &error) {
            EXPECT_EQ(error.Setting(), test.Setting);
            EXPECT_NE(error.Message().find(std::string(test.Setting) + " must be"),
                      std::string::npos)
                << error.Message();
        }
    }
}

TEST_F(TMariadbBinlogStreamTest, RefusesAUserWithoutTheReplicationGrant)
{
    if (!Ready())
        return;
    struct TCase
    {
        const char *Grant;
        const char *Missing;
    };
    const TCase cases[] = {
        {"BINLOG MONITOR, SELECT", "REPLICATION SLAVE"},
        {"REPLICATION SLAVE, SELECT", "BINLOG MONITOR"},
    };
    // The process id keeps this user apart from one left by another run on the same server.
    const std::string user = "tvx_nogrant_" + std::to_string(getpid());
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Grant);
        // Dropped first, so a user left from an earlier case or run cannot make CREATE USER fail.
        Exec("DROP USER IF EXISTS '" + user + "'@'%'");
        Exec("CREATE USER '" + user + "'@'%' IDENTIFIED BY 'pw'");
        Exec(std::string("GRANT ") + test.Grant + " ON *.* TO '" + user + "'@'%'");
        TUniConnection logon;
        ConfigureTestConnection(logon, Server());
        logon.Username = user;
        logon.Password = "pw";
        TMariadbBinlogStream stream(logon);
        try {
            stream.OpenAt(EndPosition());
            ADD_FAILURE() << "the stream opened";
        } catch (const EBinlogSetupError &error) {
            EXPECT_EQ(error.Setting(), test.Missing);
            // rfind at offset 0 checks that the message begins with this text; whatever follows
            // the colon is not checked.
            EXPECT_EQ(error.Message().rfind("The user " + user + " lacks the privilege " +
                                                test.Missing +
                                                ", which reading the binary log "
                                                "needs (grant REPLICATION SLAVE, BINLOG MONITOR, "
                                                "SELECT): ",
                                            0),
                      0u)
                << error.Message();
        }
    }
    Exec("DROP USER IF EXISTS '" + user + "'@'%'");
}

TEST_F(TMariadbBinlogStreamTest, APurgedLogIsNamedWithTheFirstTheServerHas)
{
    if (!Ready())
        return;
    Exec("create table t (id int primary key)");
    Exec("insert into t values (1)");
    Exec("FLUSH BINARY LOGS");
    // gone is the start of the file the first flush opened. It then receives insert 2 and is
    // closed by the second flush, and oldGtids is the state at its start.
    const TBinlogPosition gone{EndPosition().File, 4};
    const std::string oldGtids = Connection().QueryValue("SELECT @@global.gtid_binlog_pos");
    Exec("insert into t values (2)");
    Exec("FLUSH BINARY LOGS");
    const std::string first = EndPosition().File;
    // The server keeps a file until the engines have made its transactions durable (its binlog
    // checkpoint), which follows the flush a moment later.
    std::string oldest;
    // Retries every 50 ms, up to 200 attempts (about 10 s), until the first name SHOW BINARY LOGS
    // gives is first.
    for (int attempt = 0; attempt < 200 && oldest != first; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Exec("PURGE BINARY LOGS TO '" + first + "'");
        oldest = Connection().QueryValue("SHOW BINARY LOGS");
    }
    ASSERT_EQ(oldest, first);

    TMariadbBinlogStream stream(ReplicationLogon());
    try {
        // Opening at a purged file throws EBinlogPurgedError, which carries the oldest file the
        // server still has.
        stream.OpenAt(gone);
        ADD_FAILURE() << "the stream opened";
    } catch (const EBinlogPurgedError &error) {
        EXPECT_EQ(error.FirstAvailable(), first);
        EXPECT_EQ(error.Message().rfind("The server no longer has the binary log at " +
                                            gone.Text() + " (the first file it has is " + first +
                                            "): ",
                                        0),
                  0u)
            << error.Message();
        // The server's error code is kept on the error, alongside the text.
        EXPECT_EQ(error.ServerCode(), 1236u);
    }
    try {
        // A GTID state from before the purge fails the same way and names the same first file.
        stream.OpenAtGtid(oldGtids);
        ADD_FAILURE() << "the stream opened";
    } catch (const EBinlogPurgedError &error) {
        EXPECT_EQ(error.FirstAvailable(), first);
    }
}

TEST_F(TMariadbBinlogStreamTest, AQuietLogSendsHeartbeatsAtItsEnd)
{
    if (!Ready())
        return;
    const TBinlogPosition end = EndPosition();
    // StopAtEnd stays false, so Next waits at the log's end and the server's heartbeats arrive as
    // events.
    TMariadbBinlogStream stream(ReplicationLogon());
    stream.OpenAt(end);
    TMariadbBinlogDecoder decoder;
    decoder.Start(end, TBinlogGtidState());
    // The server announces the file and its format first; a stream whose read found nothing
    // for three heartbeat periods would fail instead.
    TBinlogEvent event;
    TBinlogEventKind kind = TBinlogEventKind::Skipped;
    // At most 10 events: the announcements come first, then a heartbeat must follow.
    for (int events = 0; events < 10 && kind != TBinlogEventKind::Heartbeat; ++events) {
        ASSERT_TRUE(stream.Next(event));
        kind = decoder.Take(event);
    }
    EXPECT_EQ(kind, TBinlogEventKind::Heartbeat);
    // A heartbeat leaves Position where the stream opened and the decoder at a boundary.
    EXPECT_EQ(decoder.Position(), end);
    EXPECT_TRUE(decoder.AtTransactionBoundary());
}

TEST_F(TMariadbBinlogStreamTest, ReadsARowLargerThanTheServersPacketLimit)
{
    if (!Ready())
        return;
    Exec("create table t (id int primary key, b longblob)");
    const std::string previous = Connection().QueryValue("SELECT @@global.max_allowed_packet");
    // A row of 40 MB: over the default packet limits of client and server (16 MB).
    Exec("SET GLOBAL max_allowed_packet = 64 * 1024 * 1024");
    const TBinlogPosition start = EndPosition();
    {
        TUniConnection writer;
        ConfigureTestConnection(writer, Server(), Schema());
        writer.Connect();
        writer.ExecSQL("insert into t values (1, repeat('x', 40 * 1024 * 1024))");
    }
    Exec("SET GLOBAL max_allowed_packet = " + previous);
    TMariadbBinlogStream stream(ReplicationLogon());
    stream.StopAtEnd = true;
    // The stream opens only after the limit is restored, so reading the 40 MB event cannot rest on
    // the raised server limit.
    stream.OpenAt(start);
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{Schema(), "t"}});
    decoder.Start(start, TBinlogGtidState());
    size_t length = 0;
    TBinlogEvent event;
    while (stream.Next(event)) {
        // length keeps the size of the bytes read for column 1, b, from the row read.
        if (decoder.Take(event) == TBinlogEventKind::Rows && decoder.NextRow())
            length = decoder.After().BytesValue(1).size();
    }
    EXPECT_EQ(length, 40u * 1024 * 1024);
}
