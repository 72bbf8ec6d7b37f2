#pragma once

#include "UBinlogEvent.h"
#include "UBinlogGtid.h"

class TUniConnection;

// The point of the binary log a consistent snapshot saw: the file and offset after the last
// transaction it holds, and the GTID position there. A copy read inside the snapshot and a
// stream opened at this point together hold every change exactly once.
struct TBinlogSnapshotPoint
{
    TBinlogPosition Position;
    TBinlogGtidState Gtids;
};

// Starts a transaction with a consistent snapshot (REPEATABLE READ) on the connection and
// answers the point it saw, without locking anything: MariaDB names the snapshot's place in its
// log (binlog_snapshot_file and _position) while other sessions go on writing. Every read on the
// connection until its COMMIT sees the rows as of that point. The connection's user needs the
// replication grant (REPLICATION SLAVE, BINLOG MONITOR, SELECT): the server's BINLOG_GTID_POS
// gives up on a log that holds an event larger than its max_allowed_packet, and the GTID
// position is then read from the log itself, from the file's start to the point. Fails with
// EBinlogError when the server writes no binary log or the point cannot be named.
TBinlogSnapshotPoint BeginConsistentSnapshot(TUniConnection &connection);
// The point of the snapshot the connection's transaction holds.
TBinlogSnapshotPoint SnapshotPoint(TUniConnection &connection);
