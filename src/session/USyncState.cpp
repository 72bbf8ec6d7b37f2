/*
 * Keeps a session's resumable run state in an INI file beside the session file, in three
 * independent sections: an incremental mark for a column, the last settled key of a table read in
 * key order, and a replication checkpoint of name=value lines. Readers return nothing when the
 * file is missing or the stored owner (column or table) differs, and each writer opens the file,
 * changes its keys and writes them out with UpdateFile.
 */
#include "USyncState.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "UStringUtils.h"

namespace {

const char *const IncrementalSection = "Incremental";
const char *const ProgressSection = "Progress";
const char *const ReplicationSection = "Replication";

} // namespace

TSyncState::TSyncState(const std::string &sessionFile, const std::string &part)
    : m_fileName(FileNameOf(sessionFile, part))
{}

std::string TSyncState::FileNameOf(const std::string &sessionFile, const std::string &part)
{
    if (part.empty())
        return sessionFile + ".state";
    // A partitioned run gets a file of its own: part "2/4" of "s.ini" gives
    // "s.ini.part-2-of-4.state", while no part gives "s.ini.state".
    return sessionFile + ".part-" + ReplaceAll(part, "/", "-of-") + ".state";
}

std::optional<std::string> TSyncState::Mark(const std::string &column) const
{
    if (!FileExists(m_fileName))
        return std::nullopt;
    const TMyIniFile ini(m_fileName);
    if (!ini.ValueExists(IncrementalSection, "Mark") ||
        !SameText(ini.ReadString(IncrementalSection, "Column", ""), column))
        return std::nullopt;
    return ini.ReadString(IncrementalSection, "Mark", "");
}

void TSyncState::StoreMark(const std::string &column, const std::string &value)
{
    // An INI value reads back without blanks around it and ends at a line break.
    if (value != Trim(value) || value.find_first_of("\r\n") != std::string::npos)
        throw Exception("The value " + value + " of the column " + column +
                        " cannot be kept as a mark: it has blanks around it or a line break");
    TMyIniFile ini(m_fileName);
    ini.WriteString(IncrementalSection, "Column", column);
    ini.WriteString(IncrementalSection, "Mark", value);
    ini.UpdateFile();
}

std::optional<std::string> TSyncState::Progress(const std::string &table) const
{
    if (!FileExists(m_fileName))
        return std::nullopt;
    const TMyIniFile ini(m_fileName);
    if (!ini.ValueExists(ProgressSection, "Key") ||
        ini.ReadString(ProgressSection, "Table", "") != table)
        return std::nullopt;
    return ini.ReadString(ProgressSection, "Key", "");
}

void TSyncState::StoreProgress(const std::string &table, const std::string &key)
{
    TMyIniFile ini(m_fileName);
    ini.WriteString(ProgressSection, "Table", table);
    ini.WriteString(ProgressSection, "Key", key);
    // Storing a key removes the Completed flag, so a run that stopped midway never looks finished.
    ini.DeleteKey(ProgressSection, "Completed");
    ini.UpdateFile();
}

void TSyncState::ClearProgress(const std::string &table)
{
    TMyIniFile ini(m_fileName);
    ini.WriteString(ProgressSection, "Table", table);
    ini.DeleteKey(ProgressSection, "Key");
    // Completion drops the key and sets the flag for this table; LastRunCompleted then answers
    // true only for the same table name.
    ini.WriteString(ProgressSection, "Completed", "1");
    ini.UpdateFile();
}

bool TSyncState::LastRunCompleted(const std::string &table) const
{
    if (!FileExists(m_fileName))
        return false;
    const TMyIniFile ini(m_fileName);
    return ini.ReadString(ProgressSection, "Table", "") == table &&
           ini.ReadString(ProgressSection, "Completed", "") == "1";
}

std::optional<TStringList> TSyncState::ReplicationCheckpoint() const
{
    if (!FileExists(m_fileName))
        return std::nullopt;
    const TMyIniFile ini(m_fileName);
    if (!ini.SectionExists(ReplicationSection))
        return std::nullopt;
    TStringList values = ini.ReadSectionValues(ReplicationSection);
    // A Replication section that holds no values counts as no checkpoint.
    if (values.IsEmpty())
        return std::nullopt;
    return values;
}

void TSyncState::StoreReplicationCheckpoint(const TStringList &values)
{
    // Every value is checked before the file is touched, so a bad value leaves the earlier
    // checkpoint whole.
    for (int index = 0; index < values.Count(); ++index) {
        const std::string value = values.ValueFromIndex(index);
        if (value != Trim(value) || value.find_first_of("\r\n") != std::string::npos)
            throw Exception("The value " + value + " of " + values.Names(index) +
                            " cannot be kept in the checkpoint: it has blanks around it or a "
                            "line break");
    }
    TMyIniFile ini(m_fileName);
    // Keys of an earlier checkpoint that this one lacks (a table fewer) go.
    for (const std::string &key : ini.ReadSection(ReplicationSection))
        if (values.IndexOfName(key) < 0)
            ini.DeleteKey(ReplicationSection, key);
    for (int index = 0; index < values.Count(); ++index)
        ini.WriteString(ReplicationSection, values.Names(index), values.ValueFromIndex(index));
    ini.UpdateFile();
}

void TSyncState::ClearReplicationCheckpoint()
{
    // Only the Replication section's keys go; the mark and progress stay, and a missing file is
    // not created.
    if (!FileExists(m_fileName))
        return;
    TMyIniFile ini(m_fileName);
    for (const std::string &key : ini.ReadSection(ReplicationSection))
        ini.DeleteKey(ReplicationSection, key);
    ini.UpdateFile();
}
