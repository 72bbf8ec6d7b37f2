#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The zone a source's wall-clock times (DATETIME and DATE values) were written in, which turns
// them into the instants they stand for: an IANA name ("Europe/Berlin") or a fixed offset
// ("+02:00", "-0700"). The zone's changes of offset are read once, so that a value's instant
// is found without asking the zone database or allocating.
//
// A wall-clock time that occurs twice (the hour the clocks go back) is the earlier instant; one
// that does not occur (the hour the clocks skip) is the instant the clocks skipped it, as MySQL
// and MariaDB read such times with the zone as their session's time_zone.
class TSourceTimeZone
{
public:
    // Fails with EConvertError naming the text when it is no zone the system knows.
    explicit TSourceTimeZone(std::string_view name);

    const std::string &Name() const { return m_name; }
    // Seconds since 1970-01-01 UTC of the wall-clock time given as seconds since 1970-01-01
    // read as if it were UTC.
    int64_t ToUtcSeconds(int64_t wallClockSeconds) const;

private:
    // Seconds east of UTC in force at the instant.
    int32_t offsetAt(int64_t utcSeconds) const;

    std::string m_name;
    // The instants the offset changes, in order, and the offset from each on; m_firstOffset
    // before the first of them.
    std::vector<int64_t> m_changes;
    std::vector<int32_t> m_offsets;
    int32_t m_firstOffset = 0;
};
