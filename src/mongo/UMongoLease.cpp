#include "UMongoLease.h"

#include "UBsonDocument.h"
#include "UDateUtils.h"
#include "UExceptions.h"
#include "UMongoCrypto.h"
#include "UMongoWire.h"
#include "UStringUtils.h"
#include "USystemUtils.h"
#include "UUtf8.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t MaxNamespaceBytes = 255;
constexpr size_t MaxCollectionBytes = 235;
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
    const size_t limit = std::min(MaxCollectionBytes, MaxNamespaceBytes - database.size() - 1);
    const size_t suffix = BackupInfix.size() + RunIdDigits;
    if (target.size() + suffix <= limit)
        return std::string(target);
    // 8 hexadecimal digits of the whole name's hash and an underscore follow the cut.
    size_t keep = limit > suffix + 9 ? limit - suffix - 9 : 0;
    keep = std::min(keep, target.size());
    // Never in the middle of a character.
    while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(target.substr(0, keep)) + "_" +
           HexText(Sha256Digest(target).substr(0, 4), THexCase::Lower);
}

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

// What a failure names of the run that holds a claim.
std::string describeHolder(const IBSONDocument &lease)
{
    return "a " + textOf(lease, "kind") + " run on host " + textOf(lease, "host") + " (pid " +
           textOf(lease, "pid") + ", run " + textOf(lease, "run") + ") started " +
           utcText(millisecondsOf(lease.GetElement("started"))) + ", last heartbeat " +
           utcText(millisecondsOf(lease.GetElement("heartbeat")));
}

// Whether a claim went without heartbeat for too long: longer than the stale time of the run
// that looks or of the run that holds it, whichever is longer (the holder beats at its own).
bool isStale(const IBSONDocument &lease, int64_t now, int staleSeconds, int64_t &silence)
{
    silence = now - millisecondsOf(lease.GetElement("heartbeat"));
    double holderStale = 0;
    lease.GetElement("stale").TryNumber(holderStale);
    const int64_t limit = std::max<int64_t>(staleSeconds, static_cast<int64_t>(holderStale));
    return silence > limit * 1000;
}

// The claim document findAndModify answered with, or nothing.
PBSONDocument answeredLease(const PBSONDocument &reply)
{
    return reply->GetElement("value").DocumentValue();
}

} // namespace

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

TMongoLease::TMongoLease() : m_runId(HexText(RandomBytes(RunIdDigits / 2), THexCase::Lower)) {}

std::string TMongoLease::Acquire(TMongoWire &wire, const std::string &target,
                                 const std::string &kind, const TLeaseTimes &times,
                                 const std::function<bool()> &stopped)
{
    m_target = target;
    m_held = false;
    m_staleSeconds = std::max(1, times.StaleSeconds);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(0, times.WaitSeconds));
    const std::string host = HostName();
    const std::string process = ProcessIdentity();
    const int64_t started = unixMilliseconds();
    const auto mine = [&](int64_t now) {
        return BuildBSONDocument({"run", m_runId, "host", host, "process", process, "pid",
                                  static_cast<int64_t>(::getpid()), "kind", kind, "stale",
                                  m_staleSeconds, "started", dateOf(started), "heartbeat",
                                  dateOf(now)});
    };
    for (;;) {
        const int64_t now = unixMilliseconds();
        PBSONDocument holder;
        try {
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
            m_lastBeat = std::chrono::steady_clock::now();
            return std::string();
        }
        int64_t silence = 0;
        const bool stale = isStale(*holder, now, m_staleSeconds, silence);
        const bool gone = !ProcessMayBeAlive(textOf(*holder, "process"));
        if (stale || gone) {
            const PBSONDocument taken = answeredLease(wire.Command(BuildBSONDocument(
                {"findAndModify", CollectionName, "query",
                 BuildBSONDocument({"_id", target, "run", textOf(*holder, "run")}), "update",
                 BuildBSONDocument({"$set", mine(now)}), "new", true})));
            if (taken && textOf(*taken, "run") == m_runId) {
                m_held = true;
                m_lastBeat = std::chrono::steady_clock::now();
                return "The claim of " + describeHolder(*holder) + " on the collection " + target +
                       " in " + CollectionName + " is taken over: " +
                       (gone
                            ? std::string("its process is gone")
                            : "it had no heartbeat for " + std::to_string(silence / 1000) + " s") +
                       ".";
            }
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (stopped && stopped())
            throw Exception("Stopped while waiting for the collection " + target +
                            ", which is in use by another run: " + describeHolder(*holder));
        if (left <= std::chrono::steady_clock::duration::zero())
            throw Exception("The collection " + target + " is in use by another run: " +
                            describeHolder(*holder) + " (its claim is in " + CollectionName +
                            "; LeaseWait " + std::to_string(times.WaitSeconds) + " s)");
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(500)));
    }
}

void TMongoLease::KeepAlive(TMongoWire &wire, bool force)
{
    if (!m_held)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - m_lastBeat < std::chrono::milliseconds(m_staleSeconds * 250))
        return;
    const PBSONDocument kept = answeredLease(wire.Command(BuildBSONDocument(
        {"findAndModify", CollectionName, "query",
         BuildBSONDocument({"_id", m_target, "run", m_runId}), "update",
         BuildBSONDocument({"$set", BuildBSONDocument({"heartbeat", dateOf(unixMilliseconds())})}),
         "new", true})));
    if (!kept) {
        m_held = false;
        throw Exception("Another run took over this run's claim on the collection " + m_target +
                        " (in " + CollectionName + "): this run writes no more into it");
    }
    m_lastBeat = now;
}

void TMongoLease::Release(TMongoWire &wire)
{
    if (!m_held)
        return;
    m_held = false;
    wire.Command(
        BuildBSONDocument({"findAndModify", CollectionName, "query",
                           BuildBSONDocument({"_id", m_target, "run", m_runId}), "remove", true}));
}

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
