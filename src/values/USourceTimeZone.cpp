#include "USourceTimeZone.h"

#include "UExceptions.h"
#include "UStringUtils.h"
#include "UValueTextHelpers.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace {

// Offsets lie within 14 hours of UTC: the instant of a wall-clock time is found within this.
constexpr int64_t widestOffset = 14 * 3600;

} // namespace

TSourceTimeZone::TSourceTimeZone(std::string_view name) : m_name(Trim(name))
{
    if (const std::optional<int> minutes = ParseUtcOffsetMinutes(m_name)) {
        m_firstOffset = *minutes * 60;
        return;
    }
    const QTimeZone zone(QByteArray(m_name.data(), static_cast<qsizetype>(m_name.size())));
    if (m_name.empty() || !zone.isValid())
        throw EConvertError("'" + m_name +
                            "' is no time zone: give an IANA name such as Europe/Berlin, or an "
                            "offset such as +02:00");
    // Every change a date-time of MySQL (years 1000 to 9999) may need, and the rule's changes
    // far enough beyond today.
    const QDateTime from(QDate(1000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
    m_firstOffset = zone.offsetFromUtc(from);
    if (!zone.hasTransitions())
        return;
    // One change after the other. Where the zone's table of changes ends, the next change
    // after the last one is not found, though the zone's rule goes on: the search then starts
    // again a month later.
    QDateTime at = from;
    while (at < to) {
        const QTimeZone::OffsetData change = zone.nextTransition(at);
        if (!change.atUtc.isValid() || change.atUtc <= at) {
            at = at.addDays(30);
            continue;
        }
        if (change.atUtc >= to)
            break;
        m_changes.push_back(change.atUtc.toSecsSinceEpoch());
        m_offsets.push_back(change.offsetFromUtc);
        at = change.atUtc;
    }
}

int32_t TSourceTimeZone::offsetAt(int64_t utcSeconds) const
{
    const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), utcSeconds);
    if (after == m_changes.begin())
        return m_firstOffset;
    return m_offsets[static_cast<size_t>(after - m_changes.begin() - 1)];
}

int64_t TSourceTimeZone::ToUtcSeconds(int64_t wallClockSeconds) const
{
    if (m_changes.empty())
        return wallClockSeconds - m_firstOffset;
    // The offsets in force on either side of the time; where they agree, that is the one.
    const int32_t earlier = offsetAt(wallClockSeconds - widestOffset);
    const int32_t later = offsetAt(wallClockSeconds + widestOffset);
    const int64_t byEarlier = wallClockSeconds - earlier;
    const int64_t byLater = wallClockSeconds - later;
    const bool earlierHolds = offsetAt(byEarlier) == earlier;
    const bool laterHolds = offsetAt(byLater) == later;
    if (earlierHolds && laterHolds)
        return std::min(byEarlier, byLater);
    if (earlierHolds)
        return byEarlier;
    if (laterHolds)
        return byLater;
    // Skipped: the instant the clocks jumped over it.
    const auto change =
        std::upper_bound(m_changes.begin(), m_changes.end(), std::min(byEarlier, byLater));
    return change == m_changes.end() ? byEarlier : *change;
}
