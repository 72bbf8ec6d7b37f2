#pragma once

#include <cstdint>
#include <string>

class EMongoCommandError;
class TMongoConnection;
class TMongoLease;
class TMongoWire;

// How a "Replace" run puts its rows in the target collection's place. It loads into a
// collection of its own, named at random for the run, and puts it in the target's place only
// when the run succeeded: with renameCollection and dropTarget where the server has it; where
// it renames only onto a free name, the target steps aside under a backup name first; a server
// that cannot rename at all gets the target dropped before the load, with a warning. What
// earlier runs into the target left behind when they died goes too.
class TMongoReplace
{
public:
    void SetConnection(TMongoConnection *connection) { m_connection = connection; }

    // A run into the target begins: its rows go into the target until Prepare says otherwise.
    void BeginRun(const std::string &target);
    // Removes what runs into the target that died left behind; the lease holds the target's
    // claim for this run.
    void RemoveLeftovers(const TMongoLease &lease);
    // A Replace run of the id: chooses where its rows go and how they take the target's place.
    void Prepare(const std::string &runId);
    // Where this run's rows go: the target, or the collection a Replace loads into.
    const std::string &LoadCollection() const { return m_loadCollection; }
    // The rows go aside and are not in the target's place yet.
    bool LoadsAside() const { return m_mode == TMode::Rename || m_mode == TMode::Swap; }
    // After a run that succeeded: the loaded rows, of which the messages tell, take the
    // target's place. Raises what went wrong, with where the old and the new rows are.
    void PutInPlace(int64_t loadedRows);
    // A Replace that did not complete: its load collection goes, the target stays.
    void DropLoadCollection(int64_t loadedRows);
    // Drops the collection, ignoring only that it does not exist.
    void DropCollection(const std::string &collection);
    // Rows loaded in this run whose collection vanished before they took the target's place.
    int64_t LostRows() const { return m_lostRows; }

private:
    // How a Replace run puts its rows in the target's place.
    enum class TMode : uint8_t
    {
        // Not a Replace run (or its rows already took the target's place).
        None,
        // Load aside, then renameCollection with dropTarget.
        Rename,
        // Load aside, then rename the target to a backup name, the load collection onto the
        // target's name, and drop the backup.
        Swap,
        // Drop the target, then load into it.
        DropFirst,
    };

    TMongoWire &connectedWire() const;
    TMode probe();
    void renameCollection(const std::string &from, const std::string &to, bool dropTarget);
    void swapThroughBackup(int64_t loadedRows);
    // The load collection is gone at the end of a run: its rows' outcome is unknown.
    [[noreturn]] void throwVanished(int64_t loadedRows);

    TMongoConnection *m_connection = nullptr;
    std::string m_target;
    std::string m_loadCollection;
    std::string m_backupCollection;
    // m_loadCollection is this run's own (its name holds the run's id) and has not been handed
    // over: it is this run's to drop.
    bool m_loadCreated = false;
    TMode m_mode = TMode::None;
    int64_t m_lostRows = 0;
};
