#pragma once

#include "UMongoWire.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

class TMongoConnection;

// How long a run waits for a target that another live run holds ("LeaseWait", seconds), and
// how long a lease may go without heartbeat before a run takes it over ("LeaseStale").
struct TLeaseTimes
{
    static constexpr int DefaultWaitSeconds = 0;
    static constexpr int DefaultStaleSeconds = 120;
    int WaitSeconds = DefaultWaitSeconds;
    int StaleSeconds = DefaultStaleSeconds;
};

// Why a run may write no more into its target: another run took its claim over, the claim was
// removed, or its heartbeat could not reach the server for so long that another run may take
// it over. The text says which, naming the run that holds the claim now.
class EMongoClaimLost : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

// What every thread of a run knows of its claim: whether it still holds it, and since when it
// is sure. The heartbeat's thread and each writer (before each batch) share it; each beats over
// its own wire.
class TClaimWatch
{
public:
    TClaimWatch(std::string target, std::string runId, int staleSeconds);
    TClaimWatch(const TClaimWatch &) = delete;
    TClaimWatch &operator=(const TClaimWatch &) = delete;

    const std::string &Target() const { return m_target; }
    const std::string &RunId() const { return m_runId; }
    int StaleSeconds() const { return m_staleSeconds; }

    bool Lost() const { return m_lost.load(std::memory_order_acquire); }
    // Why, once lost.
    std::string Reason() const;
    // The first reason stays.
    void MarkLost(const std::string &reason);
    // Refreshes the claim's heartbeat over the wire; a claim that is no longer this run's is
    // lost then, with the run that holds it now named. Transport failures raise.
    void Beat(TMongoWire &wire);
    // Milliseconds since the claim was last found this run's (on the steady clock).
    int64_t SilentMilliseconds() const;

private:
    const std::string m_target;
    const std::string m_runId;
    const int m_staleSeconds;
    std::atomic<bool> m_lost = false;
    std::atomic<int64_t> m_confirmed;
    mutable std::mutex m_mutex;
    std::string m_reason;
};

// One run's claim on one target collection, so that two runs into the same collection never
// race: a document of the collection "tarvelox_leases" in the target's database, whose _id is
// the target's name (so the server's unique _id index keeps one claim per target). It holds
// the run's id, host, process, kind, start and a heartbeat. A claim whose heartbeat is older
// than the stale time, or whose process this machine can see is gone, belongs to a dead run
// and is taken over.
//
// The heartbeat has a thread of its own, from StartHeartbeat to Release, with a connection of
// its own (a wire is never shared between threads): it beats every quarter of the stale time
// whatever the run does meanwhile (a slow query, embedding, verifying, waiting for a batch's
// reply). A run that finds its claim lost, or that could not beat for three quarters of the
// stale time, writes no more (the writers look at the claim's watch before each batch).
class TMongoLease
{
public:
    static constexpr const char *CollectionName = "tarvelox_leases";

    // Draws the run id: 16 hexadecimal digits of random bytes.
    TMongoLease();
    ~TMongoLease();
    TMongoLease(const TMongoLease &) = delete;
    TMongoLease &operator=(const TMongoLease &) = delete;

    const std::string &RunId() const { return m_runId; }
    const std::string &Target() const { return m_target; }
    bool Held() const { return m_held; }
    // A new run id; a claim still held is left to go stale (call Release first).
    void Renew();

    // Claims the target for a run of the kind ("Replace", "Append", "Upsert"), waiting up to
    // the wait time while a live run holds it; then fails naming that run. Answers what the
    // log should say of a dead run's claim taken over (empty when there was none).
    // A stop ends the wait with a failure. When a wait begins, `waiting` is told once what
    // the run waits for, so that an operator sees why it idles.
    std::string Acquire(TMongoWire &wire, const std::string &target, const std::string &kind,
                        const TLeaseTimes &times, const std::function<bool()> &stopped = {},
                        const std::function<void(const std::string &)> &waiting = {});
    // Starts the heartbeat's thread over a connection that logs on as the logon does (on the
    // caller's thread, which owns the logon; a failing logon raises).
    void StartHeartbeat(const TMongoConnection &logon);
    // The held claim's watch (nothing before Acquire).
    const std::shared_ptr<TClaimWatch> &Watch() const { return m_watch; }
    // Beats now over the wire and fails (EMongoClaimLost) when the claim is no longer this
    // run's: the check before a Replace puts its rows in the target's place.
    void Confirm(TMongoWire &wire);
    // Stops the heartbeat and gives the claim up; a claim another run took over stays that
    // run's.
    void Release(TMongoWire &wire);
    // Stops the heartbeat; the claim is left to go stale: the connection it was made over is
    // gone.
    void Abandon();
    // The run ids of other runs that hold a live claim on any collection of the database.
    std::set<std::string> LiveRunIds(TMongoWire &wire) const;
    // The first live claim of another run whose target the predicate picks, described as a
    // failure names it ("<target>: an Append run on host ..."); empty when there is none.
    std::string LiveClaimOf(TMongoWire &wire,
                            const std::function<bool(const std::string &target)> &picks) const;

private:
    class THeartbeat;
    void stopHeartbeat();

    std::string m_runId;
    std::string m_target;
    bool m_held = false;
    int m_staleSeconds = TLeaseTimes::DefaultStaleSeconds;
    std::shared_ptr<TClaimWatch> m_watch;
    std::unique_ptr<THeartbeat> m_heartbeat;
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
