/*
 * Keeps one run's exclusive claim on a target collection as a document in
 * TMongoLease::CollectionName. The document is keyed by the target and holds the run id, host,
 * process, kind, stale time, start and heartbeat. Acquire inserts or takes over the claim with
 * findAndModify, waiting while a live run holds it; StartHeartbeat then runs a thread on a
 * connection of its own that refreshes the heartbeat every quarter of the stale time. That thread
 * and Confirm share a TClaimWatch, which keeps the first reason the claim was lost; Release
 * removes the claim, while Abandon only stops beating. The names of a replace run's load and
 * backup collections are also derived here from the target and run id.
 */
#include "UMongoLease.h"

#include "UBsonDocument.h"
#include "UDateUtils.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoCrypto.h"
#include "UMongoWire.h"
#include "UStringUtils.h"
#include "USystemUtils.h"
#include "UUtf8.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unistd.h>

namespace {

// These are limits in bytes: targetPart keeps database, dot and kept-aside name within the first,
// and the kept-aside collection name within the second.
constexpr size_t MaxNamespaceBytes = 255;
constexpr size_t MaxCollectionBytes = 235;
// Each infix is followed by RunIdDigits lowercase hex digits, which TMongoLease draws as
// RunIdDigits / 2 random bytes.
constexpr std::string_view LoadInfix = "_tarvelox_load_";
constexpr std::string_view BackupInfix = "_tarvelox_backup_";
constexpr size_t RunIdDigits = 16;

int64_t unixMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TVariant dateOf(int64_t milliseconds)
{
    TVariant value;
    value.SetDateMilliseconds(milliseconds);
    return value;
}

// A heartbeat that is neither kind of date reads as 0, so its claim counts as silent since the
// epoch and therefore as stale.
int64_t millisecondsOf(const TVariant &value)
{
    if (value.HasDateMilliseconds())
        return value.DateMilliseconds();
    if (value.Kind() == varDate)
        return DateTimeToUnixMilliseconds(value.DateValue());
    return 0;
}

std::string utcText(int64_t milliseconds)
{
    return FormatDateTimeIso(UnixMillisecondsToDateTime(milliseconds)) + " UTC";
}

// The part of every kept-aside name that stands for the target.
std::string targetPart(std::string_view database, std::string_view target)
{
    // The suffix of the longer infix leaves room for either one. With database "db", limit =
    // min(235, 252) = 235 and the suffix is 17 + 16 = 33, so a target of up to 202 bytes stays
    // whole. One of 203 bytes keeps 193, then "_" and 8 hex digits, 202 in all.
    const size_t limit = std::min(MaxCollectionBytes, MaxNamespaceBytes - database.size() - 1);
    const size_t suffix = BackupInfix.size() + RunIdDigits;
    if (target.size() + suffix <= limit)
        return std::string(target);
    // 8 hexadecimal digits of the whole name's hash and an underscore follow the cut.
    size_t keep = limit > suffix + 9 ? limit - suffix - 9 : 0;
    // keep is capped by the target's length so the loop below reads within it; it then steps back
    // over bytes of the form 10xxxxxx, UTF-8 continuation bytes, so the cut lands before a lead
    // byte.
    keep = std::min(keep, target.size());
    // Never in the middle of a character.
    while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(target.substr(0, keep)) + "_" +
           HexText(Sha256Digest(target).substr(0, 4), THexCase::Lower);
}

// Yields the run id only when the name is exactly this target's prefix followed by 16 lowercase
// hex digits. A name of the prefix and "0123abcd0123abcd" gives that id; uppercase digits, a
// longer name or another target's prefix give an empty string.
std::string runIdOf(std::string_view database, std::string_view target, std::string_view infix,
                    std::string_view name)
{
    const std::string prefix = targetPart(database, target) + std::string(infix);
    if (name.size() != prefix.size() + RunIdDigits || !name.starts_with(prefix))
        return std::string();
    const std::string_view runId = name.substr(prefix.size());
    for (const char c : runId) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::string();
    }
    return std::string(runId);
}

std::string textOf(const IBSONDocument &document, std::string_view key)
{
    return document.GetElement(key).AsText();
}

int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "an Append", "an Upsert", "a Replace".
std::string withArticle(const std::string &kind)
{
    // Looks only at the first letter: "Upsert" gives "an Upsert", and an empty kind gives "a ".
    const char first =
        kind.empty() ? ' '
                     : static_cast<char>(std::tolower(static_cast<unsigned char>(kind.front())));
    const bool vowel = std::string_view("aeiou").find(first) != std::string_view::npos;
    return (vowel ? "an " : "a ") + kind;
}

// What a failure names of the run that holds a claim.
std::string describeHolder(const IBSONDocument &lease)
{
    return withArticle(textOf(lease, "kind")) + " run on host " + textOf(lease, "host") +
           " (pid " + textOf(lease, "pid") + ", run " + textOf(lease, "run") + ") started " +
           utcText(millisecondsOf(lease.GetElement("started"))) + ", last heartbeat " +
           utcText(millisecondsOf(lease.GetElement("heartbeat")));
}

// Whether a claim went without heartbeat for too long: longer than the stale time of the run
// that looks or of the run that holds it, whichever is longer (the holder beats at its own).
bool isStale(const IBSONDocument &lease, int64_t now, int staleSeconds, int64_t &silence)
{
    // Suppose the looking run's stale time is 30 s and the holder's is 120 s: 90,000 ms of silence
    // is not stale, more than 120,000 ms is. silence is handed back for the takeover message.
    silence = now - millisecondsOf(lease.GetElement("heartbeat"));
    double holderStale = 0;
    lease.GetElement("stale").TryNumber(holderStale);
    const int64_t limit = std::max<int64_t>(staleSeconds, static_cast<int64_t>(holderStale));
    return silence > limit * 1000;
}

// The claim document findAndModify answered with, or nothing.
PBSONDocument answeredLease(const PBSONDocument &reply)
{
    // findAndModify puts the matched document under "value"; with "new" true, that is the document
    // after the update.
    return reply->GetElement("value").DocumentValue();
}

// The claim on the target as it stands, or nothing.
PBSONDocument claimOf(TMongoWire &wire, const std::string &target)
{
    // Only the first document is read; _id is unique, so there is at most one.
    TMongoWireQuery query(wire);
    query.Query(TMongoLease::CollectionName, BuildBSONDocument({"_id", target}), 0);
    const PBSONDocument lease = std::make_shared<TBSONDocument>();
    return query.Next(lease) ? lease : nullptr;
}

} // namespace

// m_confirmed starts at construction, so SilentMilliseconds counts from the claim being won until
// a beat confirms it.
TClaimWatch::TClaimWatch(std::string target, std::string runId, int staleSeconds)
    : m_target(std::move(target)), m_runId(std::move(runId)), m_staleSeconds(staleSeconds),
      m_confirmed(steadyMilliseconds())
{}

std::string TClaimWatch::Reason() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_reason;
}

// The first reason wins and later ones are dropped. The lost flag is published only after the
// reason is stored, in release order, so a thread that sees it set finds a reason.
void TClaimWatch::MarkLost(const std::string &reason)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_reason.empty())
            return;
        m_reason = reason;
    }
    m_lost.store(true, std::memory_order_release);
}

int64_t TClaimWatch::SilentMilliseconds() const
{
    return steadyMilliseconds() - m_confirmed.load(std::memory_order_relaxed);
}

void TClaimWatch::Beat(TMongoWire &wire)
{
    // The time is taken before the command, so a slow answer does not make SilentMilliseconds
    // understate the silence.
    const int64_t asked = steadyMilliseconds();
    // The update matches only while the claim carries this run's id, so a claim that was taken
    // over or removed leaves kept empty.
    const PBSONDocument kept = answeredLease(wire.Command(BuildBSONDocument(
        {"findAndModify", TMongoLease::CollectionName, "query",
         BuildBSONDocument({"_id", m_target, "run", m_runId}), "update",
         BuildBSONDocument({"$set", BuildBSONDocument({"heartbeat", dateOf(unixMilliseconds())})}),
         "new", true})));
    if (kept) {
        // The claim was this run's when the beat was asked for, not only when it was answered.
        int64_t confirmed = m_confirmed.load(std::memory_order_relaxed);
        // Beats come from the heartbeat thread and from Confirm on the caller's thread. The loop
        // only ever raises m_confirmed, so an older beat answered late cannot lower it.
        while (confirmed < asked &&
               !m_confirmed.compare_exchange_weak(confirmed, asked, std::memory_order_relaxed)) {
        }
        return;
    }
    // The second read only picks the text of the reason; either way the claim is lost.
    const PBSONDocument holder = claimOf(wire, m_target);
    if (holder)
        MarkLost("Another run took over this run's claim on the collection " + m_target + " (in " +
                 TMongoLease::CollectionName + "): " + describeHolder(*holder) +
                 "; this run writes no more into it");
    else
        MarkLost("This run's claim on the collection " + m_target + " was removed from " +
                 TMongoLease::CollectionName + ": this run writes no more into it");
}

// The thread that keeps a claim alive, and its connection: made by StartHeartbeat, ended by
// Release, Abandon or the lease's end.
class TMongoLease::THeartbeat
{
public:
    THeartbeat(std::shared_ptr<TClaimWatch> watch, std::unique_ptr<TMongoConnection> connection)
        : m_watch(std::move(watch)), m_connection(std::move(connection)),
          m_thread([this] { run(); })
    {}

    // m_stop is set under the mutex before notifying, so the thread cannot miss the wake-up. join
    // then waits for any beat under way, which the reply timeouts set in StartHeartbeat bound.
    ~THeartbeat()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    THeartbeat(const THeartbeat &) = delete;
    THeartbeat &operator=(const THeartbeat &) = delete;

private:
    void run()
    {
        // Beats every quarter of the stale time: with 60 s, every 15 s, so beats can fail until 45
        // s of silence before beat marks the claim lost. wait_for returns true only once stopped;
        // after a timeout the beat runs with the mutex released, so the destructor can set m_stop
        // meanwhile.
        const auto interval = std::chrono::milliseconds(m_watch->StaleSeconds() * 250);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_changed.wait_for(lock, interval, [this] { return m_stop; })) {
            lock.unlock();
            beat();
            lock.lock();
            // A lost claim ends the thread, and nothing beats it again.
            if (m_watch->Lost())
                break;
        }
        lock.unlock();
        // The server ends the logon's session with the socket; a logout would be one more
        // reply to wait for while the run ends.
        m_connection.reset();
    }

    void beat()
    {
        // Any exception makes the next beat reconnect first; m_reconnect is cleared only after
        // Connect succeeds.
        try {
            if (m_reconnect)
                m_connection->Connect();
            m_reconnect = false;
            m_watch->Beat(*m_connection->Wire());
            if (m_watch->Lost())
                TLog::GetLogger("Global").Debug("TMongoLease.Heartbeat: " + m_watch->Reason());
        } catch (const std::exception &error) {
            // The wire may be anywhere inside an exchange: the next beat logs on anew.
            m_reconnect = true;
            // Silence counts from the last confirmed beat, not the last attempt. With a stale time
            // of 60 s, a failure after 46 s of silence marks the claim lost, since 46,000 >
            // 45,000.
            const int64_t silent = m_watch->SilentMilliseconds();
            TLog::GetLogger("Global").Debug("TMongoLease.Heartbeat: " + m_watch->Target() + ": " +
                                            error.what());
            // Another run may take the claim over once it went without heartbeat for the
            // stale time: this run stops writing a quarter of that time before.
            if (silent > m_watch->StaleSeconds() * int64_t(750))
                m_watch->MarkLost(
                    "The heartbeat of this run's claim on the collection " + m_watch->Target() +
                    " (in " + TMongoLease::CollectionName + ") has not reached the server for " +
                    std::to_string(silent / 1000) + " s (LeaseStale " +
                    std::to_string(m_watch->StaleSeconds()) +
                    " s): another run may take the claim over, so this run writes no more into "
                    "it (" +
                    error.what() + ")");
        }
    }

    // Shared with the lease, which reads Lost and Reason through Confirm.
    std::shared_ptr<TClaimWatch> m_watch;
    // Owned by the thread once it runs.
    std::unique_ptr<TMongoConnection> m_connection;
    // Set by a failed beat and read only on the thread.
    bool m_reconnect = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex and read by the wait predicate.
    bool m_stop = false;
    // Last: it starts once everything it uses is there.
    std::thread m_thread;
};

// The load collection of a replace run is named from targetPart, the load infix and the run id;
// ReplaceRunIdOf reads the id back from such a name.
std::string ReplaceLoadName(std::string_view database, std::string_view target,
                            std::string_view runId)
{
    return targetPart(database, target) + std::string(LoadInfix) + std::string(runId);
}

std::string ReplaceBackupName(std::string_view database, std::string_view target,
                              std::string_view runId)
{
    return targetPart(database, target) + std::string(BackupInfix) + std::string(runId);
}

std::string ReplaceRunIdOf(std::string_view database, std::string_view target, bool backup,
                           std::string_view name)
{
    return runIdOf(database, target, backup ? BackupInfix : LoadInfix, name);
}

// 8 random bytes as 16 lowercase hex digits, the form runIdOf accepts.
TMongoLease::TMongoLease() : m_runId(HexText(RandomBytes(RunIdDigits / 2), THexCase::Lower)) {}

TMongoLease::~TMongoLease()
{
    stopHeartbeat();
}

// Drops the previous claim's state without removing it on the server and draws a new run id, so a
// claim left under the old id now looks like another run's.
void TMongoLease::Renew()
{
    stopHeartbeat();
    m_held = false;
    m_watch.reset();
    m_target.clear();
    m_runId = HexText(RandomBytes(RunIdDigits / 2), THexCase::Lower);
}

void TMongoLease::stopHeartbeat()
{
    m_heartbeat.reset();
}

// Returns an empty string when the claim was free or already this run's, or a text naming the
// holder it took over. It raises when stopped, when the wait runs out, or on command errors other
// than a duplicate key. Any earlier heartbeat is stopped; the caller starts the next one with
// StartHeartbeat.
std::string TMongoLease::Acquire(TMongoWire &wire, const std::string &target,
                                 const std::string &kind, const TLeaseTimes &times,
                                 const std::function<bool()> &stopped,
                                 const std::function<void(const std::string &)> &waiting)
{
    stopHeartbeat();
    m_target = target;
    m_held = false;
    m_watch.reset();
    // A stale time under 1 s becomes 1 s, and a negative wait becomes 0, which fails at the first
    // live holder.
    m_staleSeconds = std::max(1, times.StaleSeconds);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(0, times.WaitSeconds));
    const std::string host = HostName();
    const std::string process = ProcessIdentity();
    const int64_t started = unixMilliseconds();
    // The claim document of this run: "started" stays fixed for the whole call, while "heartbeat"
    // is the time of each attempt.
    const auto mine = [&](int64_t now) {
        return BuildBSONDocument({"run", m_runId, "host", host, "process", process, "pid",
                                  static_cast<int64_t>(::getpid()), "kind", kind, "stale",
                                  m_staleSeconds, "started", dateOf(started), "heartbeat",
                                  dateOf(now)});
    };
    bool told = false;
    for (;;) {
        const int64_t now = unixMilliseconds();
        PBSONDocument holder;
        try {
            // $setOnInsert writes only when no claim exists, so this either creates this run's
            // claim or returns the standing one unchanged; comparing its run tells the two apart.
            holder = answeredLease(wire.Command(BuildBSONDocument(
                {"findAndModify", CollectionName, "query", BuildBSONDocument({"_id", target}),
                 "update", BuildBSONDocument({"$setOnInsert", mine(now)}), "upsert", true, "new",
                 true})));
        } catch (const EMongoCommandError &error) {
            // Two runs inserted the claim at once: the other one's is there now.
            if (error.Code != DuplicateKeyCode)
                throw;
            continue;
        }
        if (!holder)
            throw EMongoCommandError("The server did not answer with the claim on " + target +
                                     " in " + CollectionName);
        if (textOf(*holder, "run") == m_runId) {
            m_held = true;
            m_watch = std::make_shared<TClaimWatch>(target, m_runId, m_staleSeconds);
            return std::string();
        }
        int64_t silence = 0;
        const bool stale = isStale(*holder, now, m_staleSeconds, silence);
        // A claim is taken over when it is silent beyond either stale time, or when its process is
        // known to be gone even if its heartbeat is fresh.
        const bool gone = !ProcessMayBeAlive(textOf(*holder, "process"));
        if (stale || gone) {
            // Matching the holder's run as well makes the takeover miss when a third run took the
            // claim between the read and this command; the loop then reads the claim again.
            const PBSONDocument taken = answeredLease(wire.Command(BuildBSONDocument(
                {"findAndModify", CollectionName, "query",
                 BuildBSONDocument({"_id", target, "run", textOf(*holder, "run")}), "update",
                 BuildBSONDocument({"$set", mine(now)}), "new", true})));
            if (taken && textOf(*taken, "run") == m_runId) {
                m_held = true;
                m_watch = std::make_shared<TClaimWatch>(target, m_runId, m_staleSeconds);
                return "The claim of " + describeHolder(*holder) + " on the collection " + target +
                       " in " + CollectionName + " is taken over: " +
                       (gone
                            ? std::string("its process is gone")
                            : "it had no heartbeat for " + std::to_string(silence / 1000) + " s") +
                       ".";
            }
            continue;
        }
        // left is read before the stop check; the sleep below is the smaller of it and 500 ms, so
        // the claim is polled at least twice a second until the deadline.
        const auto left = deadline - std::chrono::steady_clock::now();
        if (stopped && stopped())
            throw Exception("Stopped while waiting for the collection " + target +
                            ", which is in use by another run: " + describeHolder(*holder));
        if (left <= std::chrono::steady_clock::duration::zero())
            throw Exception("The collection " + target + " is in use by another run: " +
                            describeHolder(*holder) + " (its claim is in " + CollectionName +
                            "; LeaseWait " + std::to_string(times.WaitSeconds) + " s)");
        // waiting is told only once per call, at the first live holder seen.
        if (!told && waiting) {
            told = true;
            waiting("Waiting up to " + std::to_string(times.WaitSeconds) +
                    " s for the collection " + target +
                    ", which is in use by another run: " + describeHolder(*holder));
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(500)));
    }
}

// Nothing starts when no claim is held. The heartbeat logs on with a copy of the caller's logon on
// a connection of its own, so beats never wait on the caller's exchanges.
void TMongoLease::StartHeartbeat(const TMongoConnection &logon)
{
    stopHeartbeat();
    if (!m_held || !m_watch)
        return;
    auto connection = std::make_unique<TMongoConnection>();
    connection->CopyLogon(logon);
    // A beat that waits longer than half the stale time is of no use, and the end of the run
    // waits for the beat under way: the heartbeat's waits are bounded by that (but never
    // below a few seconds, which a busy server may take to answer).
    const int bound = std::max(5, m_staleSeconds / 2);
    connection->ReplyTimeout =
        connection->ReplyTimeout > 0 ? std::min(connection->ReplyTimeout, bound) : bound;
    try {
        connection->Connect();
    } catch (const std::exception &error) {
        throw EMongoException("The heartbeat of this run's claim on the collection " + m_target +
                              " could not log on to MongoDB: " + error.what());
    }
    // The connect timeout is bounded only after the first logon, so that logon may take as long as
    // the copied settings allow while reconnects from beat stay bounded.
    connection->ConnectTimeout =
        connection->ConnectTimeout > 0 ? std::min(connection->ConnectTimeout, bound) : bound;
    m_heartbeat = std::make_unique<THeartbeat>(m_watch, std::move(connection));
}

// Beats once on the caller's wire unless the claim is already lost, then raises EMongoClaimLost
// with the first reason; it does nothing when no claim was won.
void TMongoLease::Confirm(TMongoWire &wire)
{
    if (!m_watch)
        return;
    if (!m_watch->Lost())
        m_watch->Beat(wire);
    if (m_watch->Lost())
        throw EMongoClaimLost(m_watch->Reason());
}

// Stops beating and forgets the claim without removing it, so it stays on the server until it goes
// stale or its process is found gone.
void TMongoLease::Abandon()
{
    stopHeartbeat();
    m_held = false;
}

// The removal matches this run's id, so a claim another run took over is left alone. m_held is
// cleared before the command, so a removal that fails is not tried again.
void TMongoLease::Release(TMongoWire &wire)
{
    stopHeartbeat();
    if (!m_held)
        return;
    m_held = false;
    wire.Command(
        BuildBSONDocument({"findAndModify", CollectionName, "query",
                           BuildBSONDocument({"_id", m_target, "run", m_runId}), "remove", true}));
}

// Reads every claim. The first live claim of another run whose target picks accepts is kept, and
// the later ones are skipped; the result is empty when there is none.
std::string
TMongoLease::LiveClaimOf(TMongoWire &wire,
                         const std::function<bool(const std::string &target)> &picks) const
{
    const int64_t now = unixMilliseconds();
    TMongoWireQuery query(wire);
    query.Query(CollectionName, nullptr, 0);
    const PBSONDocument lease = std::make_shared<TBSONDocument>();
    std::string found;
    while (query.Next(lease)) {
        const std::string target = textOf(*lease, "_id");
        int64_t silence = 0;
        if (!found.empty() || textOf(*lease, "run") == m_runId || !picks(target) ||
            isStale(*lease, now, m_staleSeconds, silence) ||
            !ProcessMayBeAlive(textOf(*lease, "process")))
            continue;
        found = target + ": " + describeHolder(*lease);
    }
    return found;
}

// Collects the run ids of every other run whose claim is neither stale nor held by a process known
// to be gone; this run's own id is never in the set.
std::set<std::string> TMongoLease::LiveRunIds(TMongoWire &wire) const
{
    std::set<std::string> runs;
    const int64_t now = unixMilliseconds();
    TMongoWireQuery query(wire);
    query.Query(CollectionName, nullptr, 0);
    const PBSONDocument lease = std::make_shared<TBSONDocument>();
    while (query.Next(lease)) {
        const std::string run = textOf(*lease, "run");
        if (run == m_runId)
            continue;
        int64_t silence = 0;
        if (!isStale(*lease, now, m_staleSeconds, silence) &&
            ProcessMayBeAlive(textOf(*lease, "process")))
            runs.insert(run);
    }
    return runs;
}
