#include "USourceTimeZone.h"

#include "UDateUtils.h"
#include "UExceptions.h"

#include <gtest/gtest.h>

namespace {

int64_t seconds(int year, unsigned month, unsigned day, int hour, int minute = 0)
{
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60;
}

struct TZoneCase
{
    const char *Zone;
    // The wall-clock time in the zone, and the UTC time it names.
    int64_t WallClock;
    int64_t Utc;
};

} // namespace

TEST(TSourceTimeZone, WallClockTimesBecomeTheInstantsOfTheirZone)
{
    const TZoneCase cases[] = {
        {"+02:00", seconds(2024, 1, 1, 14), seconds(2024, 1, 1, 12)},
        {"-07:00", seconds(2024, 1, 1, 5), seconds(2024, 1, 1, 12)},
        {"+0530", seconds(2024, 1, 1, 0), seconds(2023, 12, 31, 18, 30)},
        {"UTC", seconds(2024, 6, 1, 8), seconds(2024, 6, 1, 8)},
        // Winter and summer time of a zone with daylight saving.
        {"Europe/Berlin", seconds(2024, 1, 15, 12), seconds(2024, 1, 15, 11)},
        {"Europe/Berlin", seconds(2024, 7, 15, 12), seconds(2024, 7, 15, 10)},
        {"Europe/Berlin", seconds(2024, 3, 31, 1, 59), seconds(2024, 3, 31, 0, 59)},
        {"Europe/Berlin", seconds(2024, 3, 31, 3), seconds(2024, 3, 31, 1)},
        // The hour the clocks skip is the instant they skipped it.
        {"Europe/Berlin", seconds(2024, 3, 31, 2, 30), seconds(2024, 3, 31, 1)},
        // The hour that occurs twice is the earlier (summer) one.
        {"Europe/Berlin", seconds(2024, 10, 27, 2, 30), seconds(2024, 10, 27, 0, 30)},
        {"Europe/Berlin", seconds(2024, 10, 27, 3, 30), seconds(2024, 10, 27, 2, 30)},
        {"America/Los_Angeles", seconds(2024, 11, 3, 1, 30), seconds(2024, 11, 3, 8, 30)},
        {"America/Los_Angeles", seconds(2024, 3, 10, 2, 30), seconds(2024, 3, 10, 10)},
        // Far from today the zone's rule still holds.
        {"Europe/Berlin", seconds(2150, 7, 1, 12), seconds(2150, 7, 1, 10)},
    };
    for (const TZoneCase &testCase : cases) {
        SCOPED_TRACE(testCase.Zone);
        const TSourceTimeZone zone(testCase.Zone);
        EXPECT_EQ(zone.ToUtcSeconds(testCase.WallClock) - testCase.Utc, 0)
            << "wall clock " << testCase.WallClock;
    }
}

TEST(TSourceTimeZone, AZoneTheSystemDoesNotKnowIsRefusedByName)
{
    for (const char *name : {"Mars/Olympus", "+25:00", "", "02:00"}) {
        SCOPED_TRACE(name);
        try {
            TSourceTimeZone zone(name);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &error) {
            EXPECT_NE(error.Message().find("'" + std::string(name) + "' is no time zone"),
                      std::string::npos)
                << error.Message();
        }
    }
}
