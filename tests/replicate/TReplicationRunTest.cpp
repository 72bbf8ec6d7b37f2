// Replication runs of the real program: a snapshot of the tables, then the binary log's
// changes, checked against the tables with independent clients (MySQLdb, pymongo), against an
// Upsert run of the same rows, and through kills, purged logs, changed tables and bad settings.
#include "EndToEndFixture.h"
#include "ReplicationFixture.h"
#include "TestSupport.h"

#include "UFileUtils.h"
#include "UStringUtils.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>

namespace {

// Exit codes these runs are expected to end with. WaitFor reports a killed run as the negative
// signal number instead.
constexpr int ExitSuccess = 0;
constexpr int ExitFailed = 1;
constexpr int ExitNotStarted = 2;
constexpr int ExitLogPurged = 4;

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Takes the parameters by value and returns them with the extras appended, so LogonParameters()
// can be extended in one expression.
std::vector<std::string> with(std::vector<std::string> parameters,
                              std::initializer_list<std::string> more)
{
    parameters.insert(parameters.end(), more);
    return parameters;
}

} // namespace

class TReplicationRunTest : public TReplicationTest
{
protected:
    // id INT PRIMARY KEY, name VARCHAR(40), v INT, with the rows 1 to count.
    void MakeTable(const std::string &table, int count)
    {
        // The rows come from MariaDB's seq_1_to_N sequence table. With count 3 they are (1, 'row
        // 1', 7), (2, 'row 2', 14) and (3, 'row 3', 21). A count of 0 leaves the table empty.
        Exec("CREATE TABLE `" + table +
             "` (id INT PRIMARY KEY, name VARCHAR(40), v INT) ENGINE=InnoDB");
        if (count > 0)
            Exec("INSERT INTO `" + table + "` SELECT seq, CONCAT('row ', seq), seq * 7 FROM "
                                           "seq_1_to_" +
                 std::to_string(count));
    }
};

// The oracle of every column type: an Upsert run of the table's rows as they end up. The
// replication's documents (its snapshot's, then those its stream inserted, updated and
// deleted) must be the same bytes.
TEST_F(TReplicationRunTest, EveryColumnTypeArrivesAsAnUpsertRunStoresIt)
{
    if (!Ready())
        return;
    const std::vector<TColumnTypeCase> cases = ColumnTypeCases(true);
    RunSql(ColumnTypesTableSql("types", cases));
    // Fields pair with columns by position: id goes to _id, parent_id to parent_id, then each
    // case's column to the field of its name.
    std::string fields = "_id|parent_id";
    std::string columns;
    for (const TColumnTypeCase &column : cases) {
        fields += std::string("|") + column.Name;
        // Comparing addresses leaves the separator off the last column.
        columns += std::string(column.Name) + (&column == &cases.back() ? "" : ", ");
    }
    const std::string session = TableSession("types", "types", "replicated", fields);
    // The first run snapshots the three rows and stops once it has caught up with the log.
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    ASSERT_EQ(Count("replicated"), 3);

    // Inserted: copies of rows 1 to 3 (one of NULLs); updated: row 1 to row 3's values, row 3
    // to NULLs, a key changed; deleted: the NULL row and a full one.
    std::string copyFromThree;
    std::string toNull;
    for (const TColumnTypeCase &column : cases) {
        copyFromThree += std::string(copyFromThree.empty() ? "" : ", ") + "a." + column.Name +
                         " = b." + column.Name;
        toNull += std::string(toNull.empty() ? "" : ", ") + column.Name + " = NULL";
    }
    // The changes count up as follows. Inserts give ids 4, 5 and 6 (3). Updates change row 1, row
    // 3, and key 6 to 9 (3). Deletes remove 2 and 4 (2). That makes the 8 the log must report and
    // leaves ids 1, 3, 5 and 9.
    RunSql("SET SESSION sql_mode = '';\n"
           "INSERT INTO types (id, parent_id, " +
           columns + ") SELECT id + 3, parent_id, " + columns +
           " FROM types;\n"
           "UPDATE types a JOIN types b ON b.id = 3 SET " +
           copyFromThree +
           " WHERE a.id = 1;\n"
           "UPDATE types SET " +
           toNull +
           " WHERE id = 3;\n"
           "UPDATE types SET id = 9 WHERE id = 6;\n"
           "DELETE FROM types WHERE id IN (2, 4);\n");
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    EXPECT_TRUE(contains(LogText(), "changes applied: 8 = inserts 3 + updates 3 + deletes 2"))
        << LogText();

    // The Upsert run reads the table as it now stands into a collection of its own, with the same
    // field list.
    const std::string oracle = TableSession("oracle", "types", "oracle", fields,
                                            "LoadType=Upsert\r\n");
    ASSERT_EQ(RunReplication(oracle, LogonParameters()), ExitSuccess) << LogText();
    const std::vector<std::string> expected = RawDocuments("oracle");
    // Four documents, for ids 1, 3, 5 and 9.
    ASSERT_EQ(expected.size(), 4u);
    const std::vector<std::string> replicated = RawDocuments("replicated");
    // Both lists are in _id order, so the documents are compared pair by pair by index.
    ASSERT_EQ(replicated.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(replicated[index], expected[index]) << "document " << index;
}

// A writer changes the table all the while: during the snapshot, between the runs and after.
TEST_F(TReplicationRunTest, ASnapshotUnderConcurrentWritesAndItsStreamEndEqualToTheTable)
{
    if (!Ready())
        return;
    // 50000 rows keep the snapshot going long enough for the writer to commit during it, which the
    // check below requires.
    MakeTable("busy", 50000);
    const std::string session = TableSession("busy", "busy", "busy", "_id|name|v");
    // Seed 11 fixes the writer's statements. Its new ids start at 50001, just past the rows
    // MakeTable made.
    TTableWriter writer(Mysql(), Database(), "busy", 11, 50001);
    writer.Start();
    // StartReplication does not clear the log as RunReplication does, so it is cleared here before
    // WaitForLog reads it.
    std::remove(LogFileName().c_str());
    const pid_t run = StartReplication(session, with(LogonParameters(), {"until=caughtup"}));
    // Transaction counts taken at the lines that open and close the snapshot show whether commits
    // fell inside the copy.
    ASSERT_TRUE(WaitForLog("Snapshot at the binary log's place")) << LogText();
    const int snapshotBegan = writer.Transactions();
    ASSERT_TRUE(WaitForLog("Total Convert Records")) << LogText();
    const int snapshotEnded = writer.Transactions();
    ASSERT_EQ(WaitFor(run), ExitSuccess) << LogText();
    // Half a second more of writes after the run ended gives the second run changes of its own to
    // stream.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The writer is stopped before the comparison so the table no longer changes under it.
    writer.Stop();
    ASSERT_EQ(writer.Failure(), "");
    EXPECT_GT(snapshotEnded, snapshotBegan) << "the writer wrote while the run copied";
    // The second run starts at the first run's checkpoint and streams everything since. It stops
    // once caught up, and then the collection must match the table.
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    EXPECT_TRUE(contains(LogText(), "continues from its checkpoint")) << LogText();
    EXPECT_EQ(TableDifferences("busy", "busy"), "");
}

// kill -9 anywhere, snapshot or stream, with one or two writers of the snapshot: the next
// start continues from the last checkpoint (or takes the snapshot anew), and the collection
// ends as the table is.
TEST_F(TReplicationRunTest, KilledAtSeededPointsAndStartedAgainItEndsEqualToTheTable)
{
    if (!Ready())
        return;
    // Every iteration below changes this one table and replicates it into a collection of its own.
    MakeTable("killed", 30000);
    constexpr int Seeds = 5;
    int duringSnapshot = 0;
    int duringStream = 0;
    for (const char *writers : {"writers=1", "writers=2"}) {
        for (int seed = 1; seed <= Seeds; ++seed) {
            SCOPED_TRACE(std::string(writers) + ", seed " + std::to_string(seed));
            // writers[8] is the digit of writers=1 or writers=2, so seed 3 with two writers uses
            // killed_2_3.
            const std::string collection =
                "killed_" + std::string(1, writers[8]) + "_" + std::to_string(seed);
            const std::string session = TableSession(collection, "killed", collection, "_id|name|v");
            // Seed and writer count fix the kill's delay at 100 to 2500 ms, spreading kills over
            // the snapshot and the stream.
            std::mt19937 random(static_cast<unsigned>(seed * 7 + writers[8]));
            const auto delay = std::chrono::milliseconds(
                std::uniform_int_distribution<int>(100, 2500)(random));
            // New ids begin at 1000000 times the seed plus 100000 times the writer count, e.g.
            // 2100000 for seed 2 with writers=1, well past the table's 30000 rows.
            TTableWriter writer(Mysql(), Database(), "killed", static_cast<unsigned>(seed),
                                1000000 * seed + 100000 * (writers[8] - '0'));
            writer.Start();
            std::remove(LogFileName().c_str());
            // With no until parameter the run would follow the log indefinitely, so only the kill
            // ends it.
            const pid_t run = StartReplication(session, with(LogonParameters(), {writers}));
            ASSERT_GT(run, 0);
            std::this_thread::sleep_for(delay);
            ::kill(run, SIGKILL);
            EXPECT_EQ(WaitFor(run), -SIGKILL);
            const std::string killedLog = LogText();
            // The kill counts as falling in the stream when the log already holds one of these
            // texts, and in the snapshot otherwise.
            if (contains(killedLog, "until=") || contains(killedLog, "Replication at") ||
                contains(killedLog, "Total Convert Records"))
                ++duringStream;
            else
                ++duringSnapshot;
            // Writes go on briefly after the kill so the restarted run has changes past its
            // checkpoint to apply.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            writer.Stop();
            ASSERT_EQ(writer.Failure(), "");
            // resume=1 picks up after the kill, and until=caughtup ends the run once it is level
            // with the log.
            ASSERT_EQ(RunReplication(session, with(LogonParameters(),
                                                   {writers, "resume=1", "until=caughtup"})),
                      ExitSuccess)
                << LogText();
            EXPECT_EQ(TableDifferences("killed", collection), "") << LogText();
        }
    }
    // What the snapshots that were killed loaded aside went when the next run claimed the
    // collection.
    for (const std::string &name : CollectionNames())
        EXPECT_FALSE(contains(name, "_tarvelox_load_")) << name;
    EXPECT_GT(duringSnapshot, 0) << "some kills fell into the snapshot";
    EXPECT_GT(duringStream, 0) << "some kills fell into the stream";
}

// The logs the checkpoint needs were purged while the run was stopped: it says so, naming the
// file, with an exit code of its own; resnapshot=1 starts over.
TEST_F(TReplicationRunTest, APurgedLogEndsWithItsOwnCodeAndResnapshotRecovers)
{
    if (!Ready())
        return;
    // The first run copies 100 rows and leaves its checkpoint in the session's .state file.
    MakeTable("purged", 100);
    const std::string session = TableSession("purged", "purged", "purged", "_id|name|v");
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    // The state file's File= line names the binary log the checkpoint needs.
    const std::string needed = ReadFile(session + ".state");
    Exec("DELETE FROM purged WHERE id <= 10");
    // Rotating first makes the needed file an older one, so purging up to the current file removes
    // it while the server keeps the current one.
    Exec("FLUSH BINARY LOGS");
    Exec("INSERT INTO purged VALUES (1000, 'after', 1)");
    const std::string current = Connection().QueryValue("SHOW MASTER STATUS");
    Exec("PURGE BINARY LOGS TO '" + current + "'");

    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitLogPurged)
        << LogText();
    const std::string log = LogText();
    // The name runs from after File= to the line's carriage return, e.g. binlog.000003 from
    // File=binlog.000003 followed by CRLF.
    const size_t fileStart = needed.find("File=") + 5;
    const std::string file = needed.substr(fileStart, needed.find('\r', fileStart) - fileStart);
    EXPECT_TRUE(contains(log, file)) << log;
    EXPECT_TRUE(contains(log, current)) << "the first log the server has: " << log;
    EXPECT_TRUE(contains(log, "run with resnapshot=1")) << log;
    // The ten deletes and the insert are never applied, so the snapshot's 100 documents remain.
    EXPECT_EQ(Count("purged"), 100) << "the collection stays as it was";

    // Copying anew gives 91 documents: rows 11 to 100 plus row 1000.
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup", "resnapshot=1"})),
              ExitSuccess)
        << LogText();
    EXPECT_TRUE(contains(LogText(), "resnapshot=1: the tables are copied anew")) << LogText();
    EXPECT_EQ(TableDifferences("purged", "purged"), "");
}

// What a statement that changes a table's definition does to the run.
TEST_F(TReplicationRunTest, ChangesOfATablesDefinitionFollowTheirRule)
{
    if (!Ready())
        return;
    struct TCase
    {
        const char *Name;
        const char *NewColumns;
        const char *Statements;
        int Exit;
        // Exit is the second run's expected code, and Says a text its log must hold.
        const char *Says;
        // The document of id 1 after the run, its fields as name=value, or what the collection
        // holds ("count N").
        const char *Then;
    };
    // Ignore and Add are the NewColumns values tried. Cases without one leave the key out of the
    // session.
    const TCase cases[] = {
        {"truncated", "", "TRUNCATE TABLE t; INSERT INTO t VALUES (7, 'seven', 49)", ExitSuccess,
         "Caught up", "count 1"},
        {"dropped", "", "DROP TABLE t", ExitFailed, "was dropped (DROP TABLE", "count 3"},
        {"renamed", "", "RENAME TABLE t TO t_old", ExitFailed, "was renamed (RENAME TABLE",
         "count 3"},
        {"altered_renamed", "", "ALTER TABLE t RENAME TO t_old", ExitFailed, "was renamed",
         "count 3"},
        {"added_stop", "", "ALTER TABLE t ADD COLUMN note VARCHAR(10); UPDATE t SET note = 'n'",
         ExitFailed, "has the new column(s) note", "name=row 1"},
        {"added_ignore", "Ignore",
         "ALTER TABLE t ADD COLUMN note VARCHAR(10); UPDATE t SET note = 'n', name = 'x'",
         ExitSuccess, "Caught up", "name=x"},
        {"added_add", "Add",
         "ALTER TABLE t ADD COLUMN note VARCHAR(10); UPDATE t SET note = 'n', name = 'x'",
         ExitSuccess, "Caught up", "name=x note=n"},
        {"mapped_dropped", "", "ALTER TABLE t DROP COLUMN v; UPDATE t SET name = 'x'",
         ExitFailed, "The column v of", "name=row 1"},
        {"retyped", "", "ALTER TABLE t MODIFY v VARCHAR(10); UPDATE t SET name = 'x'",
         ExitFailed, "changed its type from int(11) to varchar(10)", "name=row 1"},
        {"indexed", "", "CREATE INDEX by_name ON t (name); UPDATE t SET name = 'x'", ExitSuccess,
         "Caught up", "name=x"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh t of three rows. t_old, which the rename cases leave
        // behind, is dropped too.
        Exec("DROP TABLE IF EXISTS t, t_old");
        MakeTable("t", 3);
        const std::string newColumns =
            *c.NewColumns ? std::string("NewColumns=") + c.NewColumns + "\r\n" : std::string();
        const std::string session = TableSession(c.Name, "t", c.Name, "_id|name|v",
                                                 "LoadType=Replicate\r\n" + newColumns);
        // The first run snapshots rows 1 to 3 into a collection named after the case.
        ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})),
                  ExitSuccess)
            << LogText();
        RunSql(std::string(c.Statements) + ";\n");
        // The second run meets the definition change in the log. Where it stops, document 1 keeps
        // the snapshot's values, e.g. name=row 1.
        EXPECT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), c.Exit)
            << LogText();
        EXPECT_TRUE(contains(LogText(), c.Says)) << LogText();
        const std::string then = c.Then;
        // A starts-with test for count N. The number follows the six characters of "count ".
        if (then.rfind("count ", 0) == 0) {
            EXPECT_EQ(Count(c.Name), std::stoll(then.substr(6)));
            continue;
        }
        // RawDocuments lists documents in _id order, so the front one is id 1.
        const std::vector<std::string> documents = RawDocuments(c.Name);
        ASSERT_FALSE(documents.empty());
        // The fields of the document of id 1 (the first by _id), as the text shows them.
        std::string bytes;
        // Removing the spaces leaves one hex string, which is turned back into the document's
        // bytes.
        AssignHexBytes(bytes, ReplaceAll(documents.front(), " ", ""));
        // Each name=value must appear as the field name followed by a NUL byte, and the value's
        // bytes must be somewhere in the document: for name=x, name plus NUL and x.
        for (const std::string &field : TStringList::SplitAt(then, ' ')) {
            const std::string value = field.substr(field.find('=') + 1);
            EXPECT_TRUE(contains(bytes, field.substr(0, field.find('=')) + std::string(1, '\0')))
                << field;
            EXPECT_TRUE(contains(bytes, value)) << field;
        }
        if (std::string(c.Name) == "added_ignore") {
            // Ignore must keep the new column out of the document altogether.
            EXPECT_FALSE(contains(bytes, std::string("note") + '\0'));
        }
        if (std::string(c.Name) == "added_stop") {
            // Stopped at the new column, the run continues once the session says what to do
            // with it.
            WriteSession("added_stop.uld", ReadFile(session) + "NewColumns=Add\r\n");
            ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})),
                      ExitSuccess)
                << LogText();
            EXPECT_EQ(TableDifferences("t", "added_stop"), "") << LogText();
        }
    }
}

// Each setting that keeps the log from being followed, and a missing privilege, refuse the run
// before anything is copied, naming it.
TEST_F(TReplicationRunTest, BadSettingsAndAMissingPrivilegeAreRefusedByName)
{
    if (!Ready())
        return;
    // Five rows that a refused run must not copy: every refused case leaves the collection at 0.
    MakeTable("refused", 5);
    const std::string session = TableSession("refused", "refused", "refused", "_id|name|v");
    struct TSetting
    {
        const char *Name;
        const char *Value;
    };
    for (const TSetting &setting : {TSetting{"binlog_format", "MIXED"},
                                    TSetting{"binlog_row_image", "MINIMAL"},
                                    TSetting{"binlog_row_metadata", "NO_LOG"}}) {
        SCOPED_TRACE(setting.Name);
        // The global value is saved and put back right after the run, so the next setting and
        // later tests see the server as it was.
        const std::string previous = Connection().QueryValue(std::string("SELECT @@global.") +
                                                             setting.Name);
        Exec(std::string("SET GLOBAL ") + setting.Name + " = '" + setting.Value + "'");
        const int code = RunReplication(session, with(LogonParameters(), {"until=caughtup"}));
        Exec(std::string("SET GLOBAL ") + setting.Name + " = '" + previous + "'");
        EXPECT_EQ(code, ExitNotStarted) << LogText();
        // The message names both the setting and the value found, e.g. The server's binlog_format
        // is MIXED.
        EXPECT_TRUE(contains(LogText(), std::string("The server's ") + setting.Name + " is " +
                                            setting.Value))
            << LogText();
        EXPECT_EQ(Count("refused"), 0);
    }
    // A user named after the process holds SELECT and BINLOG MONITOR, but not REPLICATION SLAVE.
    const std::string user = "tvx_norepl_" + std::to_string(getpid());
    Exec("DROP USER IF EXISTS '" + user + "'@'%'");
    Exec("CREATE USER '" + user + "'@'%' IDENTIFIED BY 'pw'");
    Exec("GRANT SELECT, BINLOG MONITOR ON *.* TO '" + user + "'@'%'");
    const int code =
        RunReplication(session, with(LogonParameters(user, "pw"), {"until=caughtup"}));
    // The user is dropped before the checks, so it goes whatever they find.
    Exec("DROP USER '" + user + "'@'%'");
    EXPECT_EQ(code, ExitNotStarted) << LogText();
    EXPECT_TRUE(contains(LogText(), "REPLICATION SLAVE")) << LogText();
    EXPECT_EQ(Count("refused"), 0);
}

// SIGTERM ends a run that follows the log at a checkpoint, after the last batch, with the
// accounting line and exit code 0; the next start continues from there.
TEST_F(TReplicationRunTest, ASignalEndsTheRunAtACheckpointWithItsAccounting)
{
    if (!Ready())
        return;
    MakeTable("signalled", 50);
    const std::string session = TableSession("signalled", "signalled", "signalled", "_id|name|v");
    std::remove(LogFileName().c_str());
    // With no until parameter, the run copies the table and then follows the log until it is
    // signalled.
    const pid_t run = StartReplication(session, LogonParameters());
    // Once the snapshot is done, the three changes below must reach the collection through the
    // stream.
    ASSERT_TRUE(WaitForLog("Total Convert Records")) << LogText();
    Exec("INSERT INTO signalled VALUES (51, 'new', 1)");
    Exec("UPDATE signalled SET name = 'changed' WHERE id = 2");
    Exec("DELETE FROM signalled WHERE id = 3");
    // Polls for up to 30 seconds for the collection to catch up before the signal, so the
    // accounting covers all three changes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TableDifferences("signalled", "signalled") != "" &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(run, SIGTERM);
    EXPECT_EQ(WaitFor(run), ExitSuccess) << LogText();
    const std::string log = LogText();
    EXPECT_TRUE(contains(log, "Stopped by signal 15")) << log;
    // 50 rows from the snapshot, and one insert, one update and one delete from the stream.
    EXPECT_TRUE(contains(log, "Rows read: 50 = written 50 + rejected 0 + outcome unknown 0 + "
                              "skipped 0; changes applied: 3 = inserts 1 + updates 1 + deletes 1"))
        << log;
    EXPECT_TRUE(contains(log, "Stopped at the checkpoint")) << log;
    EXPECT_EQ(TableDifferences("signalled", "signalled"), "");
    // A change made while no run is going. The next run must apply just this one, showing it
    // started at the checkpoint the signal left.
    Exec("DELETE FROM signalled WHERE id = 4");
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    EXPECT_TRUE(contains(LogText(), "changes applied: 1 = inserts 0 + updates 0 + deletes 1"))
        << LogText();
    EXPECT_EQ(TableDifferences("signalled", "signalled"), "");
}

// Tables into collections: each table keeps its own collection in step; a table without a key
// is refused before anything runs, named.
TEST_F(TReplicationRunTest, TablesIntoCollectionsReplicateEachTableAndRefuseKeylessOnes)
{
    if (!Ready())
        return;
    // Two keyed tables of 10 and 20 rows, and two tables without a key.
    MakeTable("first", 10);
    MakeTable("second", 20);
    Exec("CREATE TABLE nokey (id INT, name VARCHAR(10), v INT)");
    Exec("CREATE TABLE nokey2 (id INT, name VARCHAR(10), v INT)");
    // Writes a TableSetToMongoCollectionSet session. SelectedItems lists the tables, and
    // CollectionMaps has a |-separated entry for each.
    const auto sessionOf = [this](const std::string &name, const std::string &tables,
                                  const std::string &maps) {
        return WriteSession(name + ".ula",
                            "[Convert]\r\nConvertType=TableSetToMongoCollectionSet\r\n"
                            "SourceType=TableSet\r\nDestType=MongoCollectionSet\r\n"
                            "SourceSchema=" +
                                Database() + "\r\nSelectedItems=" + tables +
                                "\r\nCollectionMaps=" + maps + "\r\nLoadType=Replicate\r\n");
    };
    const std::string refused =
        sessionOf("refused", "first,nokey,nokey2",
                  "-1;first;To Be Created|-1;nokey;To Be Created|-1;nokey2;To Be Created");
    // The run is refused naming both keyless tables together, and first, the keyed table in the
    // same session, gets no documents.
    EXPECT_EQ(RunReplication(refused, with(LogonParameters(), {"until=caughtup"})),
              ExitNotStarted);
    EXPECT_TRUE(contains(LogText(), "`" + Database() + "`.`nokey`, `" + Database() +
                                        "`.`nokey2` have no primary key"))
        << LogText();
    EXPECT_EQ(Count("first"), 0);

    // Only the keyed tables; the first run copies them.
    const std::string session =
        sessionOf("both", "first,second", "-1;first;To Be Created|-1;second;To Be Created");
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    // One update in first; in second, five deletes (16 to 20) and one insert.
    Exec("UPDATE first SET name = 'one' WHERE id = 1");
    Exec("DELETE FROM second WHERE id > 15");
    Exec("INSERT INTO second VALUES (100, 'hundred', 0)");
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    EXPECT_EQ(TableDifferences("first", "first"), "");
    EXPECT_EQ(TableDifferences("second", "second"), "");
    // On the second run, second's accounting shows no rows read, so its changes came from the
    // stream and not from another copy.
    EXPECT_TRUE(contains(LogText(), "into second: Rows read: 0")) << LogText();
}

// FerretDB (on SQLite) as the target of a small replication: the same documents arrive.
TEST_F(TReplicationRunTest, ASmallReplicationIntoFerretDBKeepsItInStep)
{
    if (!Ready())
        return;
    // The value is not used: FerretLogonParameters takes FerretDB from the fixture's own copy.
    TARVELOX_REQUIRE_SERVER(ferret, MongoTestServer, "FerretDB");
    (void)ferret;
    MakeTable("ferret", 20);
    const std::string session = TableSession("ferret", "ferret", "ferret", "_id|name|v");
    ASSERT_EQ(RunReplication(session, with(FerretLogonParameters(), {"until=caughtup"})),
              ExitSuccess)
        << LogText();
    Exec("INSERT INTO ferret VALUES (21, 'new', 1), (22, 'newer', 2)");
    // Rows 1 to 12 get v NULL, so those documents must lose their v field.
    Exec("UPDATE ferret SET v = NULL WHERE id <= 12");
    // A key change: document 13 must go and 40 must come. After the delete, ids 1 to 12, 20, 21,
    // 22 and 40 remain.
    Exec("UPDATE ferret SET id = 40 WHERE id = 13");
    Exec("DELETE FROM ferret WHERE id BETWEEN 14 AND 19");
    ASSERT_EQ(RunReplication(session, with(FerretLogonParameters(), {"until=caughtup"})),
              ExitSuccess)
        << LogText();
    // The third argument points the comparison at FerretDB.
    EXPECT_EQ(TableDifferences("ferret", "ferret", "ferret"), "");
}

// A transaction larger than the run holds at once streams through: a DELETE of a million rows
// in one transaction leaves the collection empty, the run's memory bounded. The peak resident
// set goes into the test's report.
TEST_F(TReplicationRunTest, AMillionRowDeleteInOneTransactionStreamsThroughInBoundedMemory)
{
    if (!Ready())
        return;
    constexpr int Rows = 1000000;
    MakeTable("million", Rows);
    const std::string session = TableSession("million", "million", "million", "_id|name|v");
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"})), ExitSuccess)
        << LogText();
    ASSERT_EQ(Count("million"), Rows);
    // One statement deletes a million rows in a single transaction in the log.
    Exec("DELETE FROM million");
    rusage usage{};
    ASSERT_EQ(RunReplication(session, with(LogonParameters(), {"until=caughtup"}), &usage),
              ExitSuccess)
        << LogText();
    // Linux reports ru_maxrss in kilobytes, so dividing by 1024 gives megabytes.
    const long peakMegabytes = usage.ru_maxrss / 1024;
    // RecordProperty puts the figure into the test's XML report.
    RecordProperty("PeakRssMB", static_cast<int>(peakMegabytes));
    std::cout << "peak RSS of the run that applied the delete: " << peakMegabytes << " MB\n";
    EXPECT_TRUE(contains(LogText(), "changes applied: 1000000 = inserts 0 + updates 0 + deletes "
                                    "1000000"))
        << LogText();
    EXPECT_EQ(Count("million"), 0);
    // Whole, the transaction's rows are some tens of megabytes in the log and several times
    // that as documents; the queues hold a few of their slabs at a time.
    EXPECT_LT(peakMegabytes, 200);
}

// The stream's connection breaks under the run (the server ended it): the run opens it again at
// its checkpoint and goes on, the changes before and after the break all applied.
TEST_F(TReplicationRunTest, AStreamThatBreaksIsOpenedAgainAtTheCheckpoint)
{
    if (!Ready())
        return;
    MakeTable("broken", 10);
    const std::string session = TableSession("broken", "broken", "broken", "_id|name|v");
    std::remove(LogFileName().c_str());
    // With no until parameter, the run follows the log until it is signalled.
    const pid_t run = StartReplication(session, LogonParameters());
    ASSERT_TRUE(WaitForLog("Total Convert Records")) << LogText();
    // Polls for up to 60 seconds for the collection to equal the table, and returns the last
    // differences, empty when they agree.
    const auto waitEqual = [this] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (TableDifferences("broken", "broken") != "" &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return TableDifferences("broken", "broken");
    };
    Exec("UPDATE broken SET name = 'before' WHERE id = 1");
    EXPECT_EQ(waitEqual(), "");
    // Finds the server's binlog dump threads of the replication user. The user name is
    // LogonParameters()[2] after the 15 characters of mysql_username=, and GROUP_CONCAT joins the
    // thread ids with commas.
    const std::string dumps =
        Connection().QueryValue("SELECT GROUP_CONCAT(ID) FROM information_schema.PROCESSLIST "
                                "WHERE COMMAND LIKE 'Binlog Dump%' AND USER = '" +
                                LogonParameters()[2].substr(15) + "'");
    ASSERT_FALSE(dumps.empty());
    for (const std::string &id : TStringList::SplitAt(dumps, ','))
        Exec("KILL CONNECTION " + id);
    // Changes made after the break reach the collection only if the run opens the stream again.
    Exec("UPDATE broken SET name = 'after' WHERE id = 2");
    Exec("DELETE FROM broken WHERE id = 3");
    EXPECT_EQ(waitEqual(), "");
    ::kill(run, SIGTERM);
    EXPECT_EQ(WaitFor(run), ExitSuccess) << LogText();
    EXPECT_TRUE(contains(LogText(), "The binary log's stream broke")) << LogText();
    EXPECT_TRUE(contains(LogText(), "it opens again at")) << LogText();
}

namespace {

// What the Deployment of docs/kubernetes-replicate.yaml runs: its ConfigMap's session, the
// container's arguments and its environment's plain values.
struct TDeploymentManifest
{
    std::string Session;
    std::vector<std::string> Arguments;
    std::map<std::string, std::string> Environment;
    // Strategy is the type given under strategy:, and Replicas is the replicas: count.
    std::string Strategy;
    int Replicas = 0;
};

// Reads the manifest by lines, indentation and marker comments rather than as YAML. The session is
// the block under orders.uld: |. The arguments are the - items between the two
// tarvelox-replicate-command markers. Each value: line is recorded under the name from the last -
// name: line.
TDeploymentManifest readDeployment(const std::string &fileName)
{
    std::ifstream file(fileName);
    TDeploymentManifest manifest;
    std::string line;
    bool inArguments = false;
    bool inSession = false;
    bool inStrategy = false;
    std::string name;
    // Keeps what follows the first colon, without leading spaces or surrounding double quotes:
    // replicas: 1 gives 1.
    const auto valueOf = [](std::string text) {
        text = text.substr(text.find(':') + 1);
        text = text.substr(text.find_first_not_of(' '));
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        return text;
    };
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(' ');
        const std::string text = start == std::string::npos ? "" : line.substr(start);
        // Blank lines (start is npos) stay in the session as empty lines. Every kept line gets
        // CRLF, like the session files written here.
        if (inSession) {
            // A line indented by fewer than four spaces ends the block, and it still goes through
            // the checks below.
            if (start != std::string::npos && start < 4)
                inSession = false;
            else
                manifest.Session += text + "\r\n";
        }
        // The marker line itself stays out of the session, because inSession is set only after the
        // check above.
        if (text == "orders.uld: |")
            inSession = true;
        else if (text == "# tarvelox-replicate-command-begin")
            inArguments = true;
        else if (text == "# tarvelox-replicate-command-end")
            inArguments = false;
        else if (inArguments && text.rfind("- ", 0) == 0)
            manifest.Arguments.push_back(text.substr(2));
        else if (text.rfind("replicas:", 0) == 0)
            manifest.Replicas = std::stoi(valueOf(text));
        else if (text == "strategy:")
            inStrategy = true;
        else if (text.rfind("type:", 0) == 0 && inStrategy) {
            manifest.Strategy = valueOf(text);
            inStrategy = false;
        }
        else if (text.rfind("- name: ", 0) == 0)
            name = text.substr(8);
        else if (text.rfind("value: ", 0) == 0 && !name.empty())
            manifest.Environment[name] = valueOf(text);
    }
    return manifest;
}

} // namespace

// The Deployment's command line as written: its pod copies the table, follows its changes, and
// a pod that replaces it (its emptyDir, the state file with it, gone) continues from the
// checkpoint the target database keeps.
TEST_F(TReplicationRunTest, TheDeploymentsPodContinuesFromTheCheckpointInTheTargetDatabase)
{
    if (!Ready())
        return;
    TARVELOX_REQUIRE_SERVER(ferret, MongoTestServer, "FerretDB");
    const TDeploymentManifest manifest =
        readDeployment(TARVELOX_SOURCE_DIR "/docs/kubernetes-replicate.yaml");
    EXPECT_EQ(manifest.Replicas, 1);
    EXPECT_EQ(manifest.Strategy, "Recreate");
    ASSERT_FALSE(manifest.Arguments.empty());
    ASSERT_FALSE(manifest.Session.empty());
    // The session's SourceTimeZone moves the dates, which the comparison with the table does
    // not: they stay NULL here.
    RunSql("CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer VARCHAR(20), total "
           "DECIMAL(9, 2), placed DATETIME);\n"
           "INSERT INTO orders SELECT seq, CONCAT('customer ', seq % 9), seq * 1.25, NULL "
           "FROM seq_1_to_50;\n");
    // The session's schema shop becomes the test's database.
    const std::string sessionText = std::regex_replace(
        manifest.Session, std::regex("SourceSchema=shop"), "SourceSchema=" + Database());
    std::map<std::string, std::string> environment = manifest.Environment;
    const std::vector<std::string> logon = LogonParameters();
    // The MariaDB values are cut from the logon parameters by prefix length: mysql_server= is 13
    // characters, mysql_port= 11, and mysql_username= and mysql_password= 15 each.
    environment["MYSQL_HOST"] = logon[0].substr(13);
    environment["MYSQL_PORT"] = logon[1].substr(11);
    environment["MYSQL_USER"] = logon[2].substr(15);
    environment["MYSQL_PASSWORD"] = logon[3].substr(15);
    environment["MYSQL_DATABASE"] = Database();
    // The pods' MongoDB side is the FerretDB server.
    environment["MONGO_HOST"] = ferret.Host;
    environment["MONGO_PORT"] = std::to_string(ferret.Port);
    environment["MONGO_USER"] = ferret.User;
    environment["MONGO_PASSWORD"] = ferret.Password;
    environment["MONGO_DATABASE"] = Database();
    environment["MONGO_AUTH_DATABASE"] = ferret.AuthDatabase;
    const std::vector<std::pair<std::string, std::string>> variables(environment.begin(),
                                                                     environment.end());
    // Each pod starts with the session copied into an empty folder of its own.
    const auto startPod = [&](const std::string &pod) {
        const std::string folder = Folder() + "/" + pod;
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/orders.uld", sessionText);
        std::vector<std::string> arguments{TARVELOX_EXECUTABLE};
        // Each manifest argument is copied by value. Its session and logfile are pointed into the
        // pod's folder, and each $(NAME) is filled from the environment; any $( left over is
        // reported.
        for (std::string argument : manifest.Arguments) {
            if (argument.rfind("session=", 0) == 0)
                argument = "session=" + folder + "/orders.uld";
            if (argument.rfind("logfile=", 0) == 0)
                argument = "logfile=" + folder + "/log.txt";
            for (const auto &[name, value] : environment)
                argument = std::regex_replace(argument, std::regex("\\$\\(" + name + "\\)"), value);
            EXPECT_EQ(argument.find("$("), std::string::npos) << argument;
            arguments.push_back(argument);
        }
        return SpawnProcess(arguments, folder + "/output.txt", variables);
    };
    const auto waitEqual = [this] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string differences;
        // Compares against FerretDB, where the pods write.
        while ((differences = TableDifferences("orders", "orders", "ferret")) != "" &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return differences;
    };
    const auto podLog = [this](const std::string &pod) {
        const std::string file = Folder() + "/" + pod + "/log.txt";
        return FileExists(file) ? ReadFile(file) : std::string();
    };

    // pod1 finds no checkpoint, so it takes the snapshot and then follows the log.
    const pid_t first = startPod("pod1");
    ASSERT_GT(first, 0);
    Exec("UPDATE orders SET customer = 'renamed' WHERE id = 1");
    Exec("DELETE FROM orders WHERE id = 2");
    EXPECT_EQ(waitEqual(), "") << podLog("pod1");
    ::kill(first, SIGKILL);
    EXPECT_EQ(WaitFor(first), -SIGKILL);

    // Changes made while no pod runs must come through pod2's stream.
    Exec("INSERT INTO orders VALUES (100, 'new', 9.5, NULL)");
    Exec("UPDATE orders SET total = 0 WHERE id <= 10");
    const pid_t second = startPod("pod2");
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitEqual(), "") << podLog("pod2");
    ::kill(second, SIGTERM);
    EXPECT_EQ(WaitFor(second), ExitSuccess) << podLog("pod2");
    // pod2 must continue from the checkpoint kept in the target database, without a snapshot.
    EXPECT_TRUE(contains(podLog("pod2"), "continues from its checkpoint")) << podLog("pod2");
    EXPECT_TRUE(contains(podLog("pod2"), "tarvelox_replication of the target database"))
        << podLog("pod2");
    EXPECT_FALSE(contains(podLog("pod2"), "Snapshot at")) << podLog("pod2");
}
