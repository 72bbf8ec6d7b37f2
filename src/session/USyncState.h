#pragma once

#include "UStringList.h"

#include <optional>
#include <string>

// What a session's runs remember between them, in a small INI file beside the session file
// ("<session file>.state"): the mark of the last successful incremental run (the largest
// value of its IncrementalColumn as that run began reading), and how far an interrupted run
// got. Every change is written to a
// temporary file that is renamed over the old one, so a run killed at any moment leaves the
// old state or the new one, never half a file.
class TSyncState
{
public:
    // part: the part of a split run ("K/N"), which keeps a state of its own beside the
    // session ("<session file>.part-K-of-N.state"): the parts read different rows, so one
    // part's mark or progress would make another skip rows it never wrote.
    explicit TSyncState(const std::string &sessionFile, const std::string &part = {});

    static std::string FileNameOf(const std::string &sessionFile, const std::string &part = {});
    const std::string &FileName() const { return m_fileName; }

    // The mark stored for the column (another column's mark does not count); none before the
    // first successful run.
    std::optional<std::string> Mark(const std::string &column) const;
    // Fails with an Exception for a value that the file could not give back as it is.
    void StoreMark(const std::string &column, const std::string &value);

    // How far an interrupted run got: the key (as the reader writes it) of the row of the
    // table up to which the destination held every row; none when the last run of the table
    // succeeded or none was recorded.
    std::optional<std::string> Progress(const std::string &table) const;
    void StoreProgress(const std::string &table, const std::string &key);
    // The run of the table completed: no progress, and nothing for a resumed run to do.
    void ClearProgress(const std::string &table);
    bool LastRunCompleted(const std::string &table) const;

    // Where a replication run stands (section [Replication]): its checkpoint as the run's own
    // name=value lines (the place in the source's binary log up to which the target holds
    // every change, and what the run applies rows by); none before its first checkpoint.
    std::optional<TStringList> ReplicationCheckpoint() const;
    // Replaces the section with the lines, in one write. A value with blanks around it or a
    // line break fails with an Exception naming its key: it would not read back as it is.
    void StoreReplicationCheckpoint(const TStringList &values);
    // The next replication run starts with a snapshot.
    void ClearReplicationCheckpoint();

private:
    std::string m_fileName;
};
