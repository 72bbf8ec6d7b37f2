#pragma once

#include "UExceptions.h"

#include <QDateTime>

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

// Input for a scheduled job that cron would refuse or that cannot be written: a bad schedule,
// name or command, or a job name that is taken or gone. The message names the field and value.
class ECronJobError : public Exception
{
public:
    using Exception::Exception;
};

// The times a cron schedule matches: one set per field, as Debian's cron reads them.
struct TCronTimeSet
{
    std::bitset<60> Minutes;
    std::bitset<24> Hours;
    std::bitset<32> MonthDays; // 1 to 31
    std::bitset<13> Months;    // 1 to 12
    std::bitset<7> WeekDays;   // 0 is Sunday; cron's 7 is folded onto it
    // cron takes a day field that starts with "*" as unrestricted: the day then has to match
    // both fields, otherwise either of them.
    bool MonthDayStar = false;
    bool WeekDayStar = false;
    bool AtStartUp = false; // "@reboot": no time at all

    bool MatchesDay(const QDate &date) const;
};

// Reads a five-field cron expression or one of cron's "@" names (@hourly, @daily, @midnight,
// @weekly, @monthly, @yearly, @annually, @reboot). Fields accept what cron accepts: "*",
// numbers, ranges "a-b", lists "a,b", steps after "*" or a range ("*/15", "8-18/2"), the names
// jan-dec and sun-sat in any letter case, 7 for Sunday. Throws ECronJobError naming the field
// and the value that is wrong; a range that runs backwards is refused too, as its meaning
// differs between cron implementations.
TCronTimeSet ParseCronExpression(std::string_view expression);

enum class TCronScheduleKind
{
    Hourly,
    Daily,
    Weekly,
    Monthly,
    Expression
};

// A job's schedule as the new-task dialog offers it. The simple kinds are written in one
// canonical form each and recognised from it; everything else is an expression.
struct TCronSchedule
{
    TCronScheduleKind Kind = TCronScheduleKind::Daily;
    int Minute = 0;          // every kind but Expression
    int Hour = 0;            // Daily, Weekly, Monthly
    std::bitset<7> WeekDays; // Weekly; 0 is Sunday
    int MonthDay = 1;        // Monthly, 1 to 31
    std::string Expression;  // Expression: the schedule as the user wrote it

    static TCronSchedule Hourly(int minute);
    static TCronSchedule Daily(int hour, int minute);
    static TCronSchedule Weekly(std::bitset<7> weekDays, int hour, int minute);
    static TCronSchedule Monthly(int monthDay, int hour, int minute);
    static TCronSchedule FromExpression(std::string_view expression);

    // The schedule part of a crontab line: "30 2 * * 1,3,5".
    std::string CronText() const;
    // The kind whose canonical form the text is, else an Expression holding the text as is.
    static TCronSchedule FromCronText(std::string_view text);
    // Throws ECronJobError when cron would not accept the schedule.
    void Validate() const;
    // "Every day at 02:30", "Weekly on Mon, Wed at 08:00", "Cron: */15 8-18 * * mon-fri".
    std::string Describe() const;
    // The first time after `after` (whole minutes, local time) at which cron runs the
    // schedule; nothing for an invalid schedule, for @reboot, or when no day within the next
    // eight years matches (such as 30 February).
    std::optional<QDateTime> NextRun(const QDateTime &after) const;

    bool operator==(const TCronSchedule &other) const;
};

// The name of the kind as the new-task dialog lists it: "Hourly", ..., "Cron expression".
std::string ScheduleKindName(TCronScheduleKind kind);
