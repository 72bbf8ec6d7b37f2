#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

class TMongoWire;

// How long a run waits for a target that another live run holds ("LeaseWait", seconds), and
// how long a lease may go without heartbeat before a run takes it over ("LeaseStale").
struct TLeaseTimes
{
    static constexpr int DefaultWaitSeconds = 0;
    static constexpr int DefaultStaleSeconds = 120;
    int WaitSeconds = DefaultWaitSeconds;
    int StaleSeconds = DefaultStaleSeconds;
};

// One run's claim on one target collection, so that two runs into the same collection never
// race: a document of the collection "tarvelox_leases" in the target's database, whose _id is
// the target's name (so the server's unique _id index keeps one claim per target). It holds
// the run's id, host, process, kind, start and a heartbeat the run refreshes while it writes.
// A claim whose heartbeat is older than the stale time, or whose process this machine can see
// is gone, belongs to a dead run and is taken over.
//
// There is no heartbeat thread: the run's writer beats between batches, over the wire of the
// run's own connection and on the run's thread, like every other call here.
class TMongoLease
{
public:
    static constexpr const char *CollectionName = "tarvelox_leases";

    // Draws the run id: 16 hexadecimal digits of random bytes.
    TMongoLease();

    const std::string &RunId() const { return m_runId; }
    const std::string &Target() const { return m_target; }
    bool Held() const { return m_held; }

    // Claims the target for a run of the kind ("Replace", "Append"), waiting up to the wait
    // time while a live run holds it; then fails naming that run. Answers what the log should
    // say of a dead run's claim taken over (empty when there was none).
    // A stop ends the wait with a failure.
    std::string Acquire(TMongoWire &wire, const std::string &target, const std::string &kind,
                        const TLeaseTimes &times, const std::function<bool()> &stopped = {});
    // Refreshes the heartbeat once a quarter of the stale time has passed (force: now). Fails
    // when another run took the claim over: this run may no longer write into the target.
    void KeepAlive(TMongoWire &wire, bool force = false);
    // Gives the claim up; a claim another run took over stays that run's.
    void Release(TMongoWire &wire);
    // The claim is left to go stale: the connection it was made over is gone.
    void Abandon() { m_held = false; }
    // The run ids of other runs that hold a live claim on any collection of the database.
    std::set<std::string> LiveRunIds(TMongoWire &wire) const;

private:
    std::string m_runId;
    std::string m_target;
    bool m_held = false;
    int m_staleSeconds = TLeaseTimes::DefaultStaleSeconds;
    std::chrono::steady_clock::time_point m_lastBeat;
};

// A collection a Replace run keeps aside: "<target>_tarvelox_load_<run id>" while it loads,
// "<target>_tarvelox_backup_<run id>" for the old collection while it swaps. A target too long
// for the server's namespace limit (the database's name, a dot and the collection's name in
// 255 bytes, the collection's name in 235) is shortened and given a hash of its whole name, so
// that two long targets never share their names.
std::string ReplaceLoadName(std::string_view database, std::string_view target,
                            std::string_view runId);
std::string ReplaceBackupName(std::string_view database, std::string_view target,
                              std::string_view runId);
// The run id in a name that ReplaceLoadName (backup: ReplaceBackupName) gives for the target;
// empty when the name is not of that form.
std::string ReplaceRunIdOf(std::string_view database, std::string_view target, bool backup,
                           std::string_view name);
