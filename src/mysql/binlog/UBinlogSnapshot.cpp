/*
 * Starts a consistent-snapshot transaction and names the binary log point it saw. The file and
 * offset come from the server's binlog_snapshot_ status variables. The GTID position comes from
 * BINLOG_GTID_POS, or, when that answers no row or NULL, from replaying the file from its start
 * through a decoder that follows only positions and GTIDs. Connection errors are raised again as
 * EBinlogError, keeping the server's code and message.
 */
#include "UBinlogSnapshot.h"

#include "UBinlogDecoder.h"
#include "UBinlogStream.h"
#include "UStringUtils.h"
#include "UUniConnection.h"
#include "UUniQuery.h"

namespace {

// The GTID position at a transaction boundary of the log, read from the file's start: the list
// the file begins with and every transaction up to the boundary.
TBinlogGtidState gtidsUpTo(const TUniConnection &logon, const TBinlogPosition &position)
{
    TMariadbBinlogStream stream(logon);
    // The dump ends at the log's end instead of waiting for new events, so the loop below always
    // finishes.
    stream.StopAtEnd = true;
    // Reading from the file's first event lets the decoder start from the GTID list the file opens
    // with, beginning with an empty state.
    const TBinlogPosition start{position.File, 4};
    stream.OpenAt(start);
    TMariadbBinlogDecoder decoder;
    decoder.WantNoTables();
    decoder.Start(start, TBinlogGtidState());
    TBinlogEvent event;
    while (stream.Next(event)) {
        decoder.Take(event);
        // Events before the point only advance the GTID state. The first event at or past it
        // decides: landing exactly on the offset at a transaction boundary answers, anything else
        // stops the loop.
        if (decoder.Position().File != position.File ||
            decoder.Position().Offset < position.Offset)
            continue;
        if (decoder.Position().Offset == position.Offset && decoder.AtTransactionBoundary())
            return decoder.GtidPosition();
        break;
    }
    // When the stream runs out first, the decoder may still stand exactly at the point, as it does
    // when the point is the log's end.
    if (decoder.Position() == position)
        return decoder.GtidPosition();
    throw EBinlogError("The binary log has no transaction boundary at " + position.Text() +
                       ", where the snapshot stands");
}

} // namespace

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
        // Each row is a name and a value. An offset that does not parse as a number becomes 0.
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
        // The file name goes in as the hexadecimal of its bytes in a utf8mb4 literal, so no
        // character of the name needs quoting.
        gtid.SQL = "SELECT BINLOG_GTID_POS(_utf8mb4 X'" + HexText(point.Position.File) + "', " +
                   std::to_string(point.Position.Offset) + ")";
        gtid.Open();
        const bool named = !gtid.Eof() && !gtid.IsNull(0);
        if (named)
            point.Gtids = TBinlogGtidState::Parse(gtid.Value(0));
        gtid.Close();
        // This fallback opens a replication stream of its own, and its EBinlogError is not an
        // EUniError, so it passes through the catch below unchanged.
        if (!named)
            point.Gtids = gtidsUpTo(connection, point.Position);
    } catch (const EUniError &error) {
        throw EBinlogError("Cannot read the snapshot's binary log position: " + error.Message(),
                           error.ErrorCode(), error.Message());
    }
    return point;
}
