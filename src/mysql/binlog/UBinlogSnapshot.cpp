#include "UBinlogSnapshot.h"

#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

TBinlogSnapshotPoint BeginConsistentSnapshot(TUniConnection &connection)
{
    try {
        connection.ExecSQL("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        connection.ExecSQL("START TRANSACTION WITH CONSISTENT SNAPSHOT");
    } catch (const EUniError &error) {
        throw EBinlogError("Cannot start a consistent snapshot: " + error.Message(),
                           error.ErrorCode(), error.Message());
    }
    return SnapshotPoint(connection);
}

TBinlogSnapshotPoint SnapshotPoint(TUniConnection &connection)
{
    TBinlogSnapshotPoint point;
    try {
        TUniQuery status(&connection);
        status.SQL = "SHOW STATUS LIKE 'binlog_snapshot_%'";
        status.Open();
        for (; !status.Eof(); status.Next()) {
            if (SameText(status.Value(0), "binlog_snapshot_file"))
                point.Position.File = std::string(status.Value(1));
            else if (SameText(status.Value(0), "binlog_snapshot_position"))
                point.Position.Offset =
                    static_cast<uint64_t>(TryStrToInt64(status.Value(1)).value_or(0));
        }
        status.Close();
        if (point.Position.File.empty())
            throw EBinlogError("The server names no binary log position for the snapshot: it "
                               "writes no binary log (log_bin must be ON)");
        TUniQuery gtid(&connection);
        gtid.SQL = "SELECT BINLOG_GTID_POS(_utf8mb4 X'" + HexText(point.Position.File) + "', " +
                   std::to_string(point.Position.Offset) + ")";
        gtid.Open();
        if (gtid.Eof() || gtid.IsNull(0))
            throw EBinlogError("The server cannot name the GTID position of the snapshot at " +
                               point.Position.Text());
        point.Gtids = TBinlogGtidState::Parse(gtid.Value(0));
        gtid.Close();
    } catch (const EUniError &error) {
        throw EBinlogError("Cannot read the snapshot's binary log position: " + error.Message(),
                           error.ErrorCode(), error.Message());
    }
    return point;
}
