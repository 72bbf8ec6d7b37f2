#include "UMongoReplace.h"

#include "UJsonText.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoLease.h"
#include "UMongoWire.h"
#include "UStringUtils.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

bool namespaceNotFound(const EMongoCommandError &error)
{
    // Servers that give no code say it in words: "ns not found", or of a renameCollection
    // "source namespace does not exist" (MongoDB 4.0's text, which servers modelled on it
    // keep).
    return error.Code == NamespaceNotFoundCode || error.ServerMessage == "ns not found" ||
           error.ServerMessage == "source namespace does not exist";
}

} // namespace

void TMongoReplace::BeginRun(const std::string &target)
{
    m_target = target;
    m_loadCollection = target;
    m_backupCollection.clear();
    m_loadCreated = false;
    m_mode = TMode::None;
    m_lostRows = 0;
}

void TMongoReplace::Prepare(const std::string &runId)
{
    // The rows go to a collection of their own that takes the target's place only when the
    // run succeeded: a run that fails half-way leaves the old rows as they were. Its name is
    // drawn at random for the run: no other run, in whatever container or on whatever host,
    // loads into it or drops it.
    const std::string database = connectedWire().DatabaseName();
    m_loadCollection = ReplaceLoadName(database, m_target, runId);
    m_backupCollection = ReplaceBackupName(database, m_target, runId);
    m_mode = probe();
    if (m_mode == TMode::DropFirst) {
        TellRun(TLogLevel::Warn,
                "The server cannot rename collections: the collection " + m_target +
                    " is dropped before the new rows are loaded, and a run that fails "
                    "leaves it with part of them.");
        m_loadCollection = m_target;
        DropCollection(m_target);
    } else {
        // The first insert makes it (an explicit create would trip some servers over names
        // that inserts take).
        m_loadCreated = true;
    }
}

void TMongoReplace::PutInPlace(int64_t loadedRows)
{
    const TMode mode = m_mode;
    m_mode = TMode::None;
    if (mode != TMode::Rename) {
        swapThroughBackup(loadedRows);
        return;
    }
    try {
        renameCollection(m_loadCollection, m_target, true);
    } catch (const EMongoCommandError &error) {
        if (namespaceNotFound(error)) {
            if (loadedRows > 0)
                throwVanished(loadedRows);
            // A run without rows never made its load collection: the target ends empty.
            DropCollection(m_target);
            return;
        }
        throw EMongoCommandError(
            "The new rows could not take the place of the collection " + m_target +
            ", which is kept as it was; they are in "
            "the collection " +
            m_loadCollection + ", which the next run into it drops: " + error.what());
    } catch (const std::exception &error) {
        throw EMongoCommandError("The connection broke while the new rows took the place of "
                                 "the collection " +
                                 m_target + ": either they did (" + m_target +
                                 " holds them) or the old collection is kept and they are "
                                 "in the collection " +
                                 m_loadCollection + ": " + error.what());
    }
}

void TMongoReplace::DropCollection(const std::string &collection)
{
    // The name goes into the command as a value, never into command text: a name with a
    // quote or a brace stays one name.
    const std::string commandText = "{drop:\"" + JsonEscape(collection) + "\"}";
    globalLog().Debug("TMongoWriter.DropCollectionIfNeed: " + commandText);
    try {
        connectedWire().Command(BuildBSONDocument({"drop", collection}));
    } catch (const EMongoCommandError &error) {
        // A collection that is not there is as dropped as can be; any other refusal would
        // leave old rows mixed with new ones.
        if (!namespaceNotFound(error))
            throw;
        globalLog().Debug("TMongoWriter.DropCollectionIfNeed: " + commandText + " " +
                          error.what());
    }
}

TMongoReplace::TMode TMongoReplace::probe()
{
    // Renaming a collection that does not exist tells whether the server can rename, without
    // changing anything: "namespace not found" is the answer of one that can. The load
    // collection's name is this run's own, so nothing of that name is there yet.
    for (const bool dropTarget : {true, false}) {
        try {
            renameCollection(m_loadCollection, m_target, dropTarget);
        } catch (const EMongoCommandError &error) {
            if (namespaceNotFound(error))
                return dropTarget ? TMode::Rename : TMode::Swap;
            globalLog().Debug(std::string("TMongoWriter.BeforeWork: ") + error.what());
        }
    }
    return TMode::DropFirst;
}

void TMongoReplace::renameCollection(const std::string &from, const std::string &to,
                                     bool dropTarget)
{
    const std::string database = connectedWire().DatabaseName();
    // As with drop, the names go into the command as values, never into command text.
    globalLog().Debug("TMongoWriter.renameCollection: {renameCollection:\"" +
                      JsonEscape(database + "." + from) + "\", to:\"" +
                      JsonEscape(database + "." + to) + "\"" +
                      (dropTarget ? ", dropTarget:true}" : "}"));
    const PBSONDocument command =
        BuildBSONDocument({"renameCollection", database + "." + from, "to", database + "." + to});
    if (dropTarget)
        command->SetElement("dropTarget", TVariant::FromBoolean(true));
    connectedWire().AdminCommand(command);
}

// Which collections kept aside by earlier runs may go. A load or backup collection of this
// target (its name of the form ReplaceLoadName or ReplaceBackupName gives for the target) whose
// run holds no live claim in the lease collection belongs to a run that ended without cleaning
// up (killed, or its connection broke); this run holds the target's claim, so no live run into
// the target can own it. A load collection of such a run never took the target's place: it
// is dropped. A backup is the old collection of a swap that stopped half-way: while the target
// is missing the backup is all there is of it and is renamed back, never dropped; while the
// target is there the swap had put the new rows in place and the backup is dropped. A
// collection whose run holds a live claim (another long target shortened to the same name)
// is left alone.
void TMongoReplace::RemoveLeftovers(const TMongoLease &lease)
{
    TMongoWire &wire = connectedWire();
    const std::string database = wire.DatabaseName();
    const std::set<std::string> live = lease.LiveRunIds(wire);
    std::vector<std::string> names;
    {
        TMongoWireQuery cursor(wire);
        cursor.OpenCursor("$cmd.listCollections",
                          BuildBSONDocument({"listCollections", 1, "nameOnly", true}));
        const PBSONDocument entry = std::make_shared<TBSONDocument>();
        while (cursor.Next(entry))
            names.push_back(entry->GetElement("name").AsText());
    }
    bool targetThere = std::find(names.begin(), names.end(), m_target) != names.end();
    const auto deadRunOf = [&](const std::string &name, bool backup) {
        const std::string run = ReplaceRunIdOf(database, m_target, backup, name);
        return !run.empty() && run != lease.RunId() && !live.contains(run);
    };
    for (const std::string &name : names) {
        if (!deadRunOf(name, true))
            continue;
        if (!targetThere) {
            renameCollection(name, m_target, false);
            targetThere = true;
            TellRun(TLogLevel::Warn, "The collection " + m_target +
                                         " was missing after a run that stopped while it "
                                         "replaced it: its old collection " +
                                         name + " takes its name again.");
            continue;
        }
        DropCollection(name);
        TellRun(TLogLevel::Warn, "The collection " + name + ", kept by a run into " + m_target +
                                     " that stopped after its new rows took the place of the "
                                     "old ones, is dropped.");
    }
    for (const std::string &name : names) {
        if (!deadRunOf(name, false))
            continue;
        DropCollection(name);
        TellRun(TLogLevel::Warn, "The collection " + name + ", loaded by a run into " + m_target +
                                     " that stopped before it completed, is dropped.");
    }
}

void TMongoReplace::throwVanished(int64_t loadedRows)
{
    m_lostRows = loadedRows;
    m_loadCreated = false;
    throw EMongoCommandError("The collection " + m_loadCollection + " that this run loaded the " +
                             std::to_string(loadedRows) +
                             " new rows into is gone (something else dropped it): the outcome "
                             "of its rows is unknown; the collection " +
                             m_target + " is kept as it was.");
}

void TMongoReplace::swapThroughBackup(int64_t loadedRows)
{
    // The server renames only onto a free name. The target first steps aside under the
    // backup name, then the new rows take its name, then the backup goes: whichever step
    // fails, the old collection is under the target's name or under the backup name (which
    // the log and the next run name), and the new rows are under the target's name or under
    // the load name; never is the target lost. A reader may see no target between the first
    // two steps.
    TellRun(TLogLevel::Warn, "The server cannot replace a collection in one step: " + m_target +
                                 " is renamed " + m_backupCollection +
                                 " just before the new rows take its name.");
    bool backedUp = true;
    try {
        renameCollection(m_target, m_backupCollection, false);
    } catch (const EMongoCommandError &error) {
        if (!namespaceNotFound(error))
            throw EMongoCommandError(
                "The new rows could not take the place of the collection " + m_target +
                ", which is kept as it was; they are in "
                "the collection " +
                m_loadCollection + ", which the next run into it drops: " + error.what());
        // No target yet: the new rows take a free name.
        backedUp = false;
    } catch (const std::exception &error) {
        throw EMongoCommandError("The connection broke while the collection " + m_target +
                                 " was renamed " + m_backupCollection +
                                 ": it is under one of "
                                 "the two names; the next run into it renames it back. The "
                                 "new rows are in the collection " +
                                 m_loadCollection + ": " + error.what());
    }
    try {
        renameCollection(m_loadCollection, m_target, false);
    } catch (const std::exception &error) {
        const auto *commandError = dynamic_cast<const EMongoCommandError *>(&error);
        const bool notThere = commandError && namespaceNotFound(*commandError);
        if (notThere && loadedRows == 0) {
            // A run without rows never made its load collection: the target ends empty.
            m_loadCreated = false;
            if (backedUp)
                DropCollection(m_backupCollection);
            return;
        }
        const bool vanished = notThere;
        std::string restored = "the old collection takes its name again";
        if (backedUp) {
            try {
                renameCollection(m_backupCollection, m_target, false);
            } catch (const std::exception &restoreError) {
                restored = "the old collection stays as " + m_backupCollection +
                           ", which the next run into it renames back (" + restoreError.what() +
                           ")";
            }
        }
        if (vanished) {
            if (!backedUp)
                throwVanished(loadedRows);
            TellRun(TLogLevel::Error, "The collection " + m_target + ": " + restored + ".");
            throwVanished(loadedRows);
        }
        throw EMongoCommandError("The new rows could not take the place of the collection " +
                                 m_target + ": " + restored + "; the new rows are in " +
                                 m_loadCollection + ": " + error.what());
    }
    m_loadCreated = false;
    if (!backedUp)
        return;
    try {
        DropCollection(m_backupCollection);
    } catch (const std::exception &error) {
        // The new rows are in place; only the old ones are left over.
        TellRun(TLogLevel::Error, "The new rows took the place of the collection " + m_target +
                                      ", but its old collection " + m_backupCollection +
                                      " could not be dropped; the next run into it drops it (" +
                                      error.what() + ").");
    }
}

void TMongoReplace::DropLoadCollection(int64_t loadedRows)
{
    if (m_mode != TMode::Rename && m_mode != TMode::Swap && !m_loadCreated)
        return;
    m_mode = TMode::None;
    // Only the collection this run made itself.
    if (!m_loadCreated)
        return;
    try {
        DropCollection(m_loadCollection);
        m_loadCreated = false;
        TellRun(TLogLevel::Info, "The run did not complete: the collection " + m_target +
                                     " is kept as it was; the " + CountText(loadedRows, "rows") +
                                     " this run wrote " + (loadedRows == 1 ? "was" : "were") +
                                     " dropped with the collection " + m_loadCollection + ".");
    } catch (const std::exception &error) {
        TellRun(TLogLevel::Error,
                "The run did not complete: the collection " + m_target +
                    " is kept as it was; the rows of this run stay in the collection " +
                    m_loadCollection + ", which the next run into it drops (" + error.what() +
                    ").");
    }
}

TMongoWire &TMongoReplace::connectedWire() const
{
    TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
    if (!wire || !wire->Socket().Connected())
        throw EMongoNotConnected("MongoWire: not connected");
    return *wire;
}
