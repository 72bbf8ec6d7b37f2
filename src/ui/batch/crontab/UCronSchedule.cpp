/*
 * Parses, writes and evaluates cron schedules. ParseCronExpression turns five fields or an "@"
 * name into a TCronTimeSet of bitsets. It reads one field at a time through TFieldParser, which
 * throws ECronJobError with a message naming the field. TCronSchedule holds either a simple kind
 * (hourly, daily, weekly, monthly) with its numbers, or a raw expression. CronText writes it as
 * cron text, FromCronText takes back as a simple kind only the exact text CronText writes, and
 * NextRun parses that text and scans days ahead for the next start.
 */
#include "UCronSchedule.h"

#include "UStringUtils.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

// Lowercase, because value() lowercases the input first, so "JAN" and "Jan" both match.
const std::array<const char *, 12> monthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
// Indexed by cron day number, with Sunday 0.
const std::array<const char *, 7> weekDayNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
// Monday first, as the dialog and the descriptions list the days.
const std::array<int, 7> weekDaysFromMonday = {1, 2, 3, 4, 5, 6, 0};
const std::array<const char *, 7> weekDayTitles = {"Sun", "Mon", "Tue", "Wed",
                                                   "Thu", "Fri", "Sat"};

struct TFieldRule
{
    const char *Name;
    int Low;
    int High;
    const char *Allowed; // as the messages quote it
};

// One rule per field, in expression order; the index given to TFieldParser picks the rule and, for
// 3 and 4, also allows names.
const std::array<TFieldRule, 5> fieldRules = {{
    {"minute", 0, 59, "0-59"},
    {"hour", 0, 23, "0-23"},
    {"day of month", 1, 31, "1-31"},
    {"month", 1, 12, "1-12 or jan-dec"},
    {"day of week", 0, 7, "0-7 (0 and 7 are Sunday) or sun-sat"},
}};

// Each "@" name and the five fields it stands for.
struct TNickname
{
    const char *Name;
    const char *Fields;
};
// Compared with ==, so only this lowercase spelling is known, and "@Daily" is refused.
const std::array<TNickname, 7> nicknames = {{
    {"@yearly", "0 0 1 1 *"},
    {"@annually", "0 0 1 1 *"},
    {"@monthly", "0 0 1 * *"},
    {"@weekly", "0 0 * * 0"},
    {"@daily", "0 0 * * *"},
    {"@midnight", "0 0 * * *"},
    {"@hourly", "0 * * * *"},
}};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Runs of spaces and tabs count as one separator, and leading or trailing blanks give no empty
// word: " 5  * " gives "5" and "*".
std::vector<std::string> splitAtBlanks(std::string_view text)
{
    std::vector<std::string> words;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && isBlank(text[position]))
            ++position;
        const size_t start = position;
        while (position < text.size() && !isBlank(text[position]))
            ++position;
        if (position > start)
            words.emplace_back(text.substr(start, position - start));
    }
    return words;
}

// Unlike splitAtBlanks, this keeps empty parts: "1,,3" gives "1", "", "3", and the parser then
// reports the empty one.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Decimal digits only, as cron reads them; nothing for other text or a number too long to
// be meant.
std::optional<int> digitsValue(std::string_view text)
{
    // At most nine digits keep value below 10^9, within a 32-bit int.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string twoDigits(int value)
{
    char buffer[16];
    // For example, 7 gives "07".
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string clockText(int hour, int minute)
{
    return twoDigits(hour) + ":" + twoDigits(minute);
}

// Reads one field against its rule. It holds a reference to the rule and a view of the field text,
// so it must not outlive the caller's strings.
class TFieldParser
{
public:
    TFieldParser(const TFieldRule &rule, std::string_view fieldText, int index)
        : m_rule(rule), m_fieldText(fieldText), m_index(index)
    {}

    // Calls set(value) for every value the field matches.
    template <typename Setter> void parse(Setter set) const
    {
        for (const std::string_view item : splitAt(m_fieldText, ','))
            parseItem(item, set);
    }

private:
    // The message quotes the whole field, e.g. Invalid minute "61": 61 is outside 0-59.
    [[noreturn]] void fail(const std::string &detail) const
    {
        throw ECronJobError("Invalid " + std::string(m_rule.Name) + " \"" +
                            std::string(m_fieldText) + "\": " + detail + ".");
    }

    int value(std::string_view text) const
    {
        if (const std::optional<int> number = digitsValue(text)) {
            if (*number < m_rule.Low || *number > m_rule.High)
                fail(std::string(text) + " is outside " + m_rule.Allowed);
            return *number;
        }
        // Names are tried only for month (index 3) and day of week (index 4); e.g. "Mar" gives 3
        // and "sun" gives 0.
        if (m_index == 3 || m_index == 4) {
            const std::string name = LowerCase(text);
            if (m_index == 3) {
                for (size_t month = 0; month < monthNames.size(); ++month)
                    if (name == monthNames[month])
                        return static_cast<int>(month) + 1;
            } else {
                for (size_t day = 0; day < weekDayNames.size(); ++day)
                    if (name == weekDayNames[day])
                        return static_cast<int>(day);
            }
            fail("\"" + std::string(text) + "\" is not a number or a name; use " + m_rule.Allowed);
        }
        fail("\"" + std::string(text) + "\" is not a number; use " + m_rule.Allowed);
    }

    template <typename Setter> void parseItem(std::string_view item, Setter set) const
    {
        // An empty item comes from a doubled, leading or trailing comma.
        if (item.empty())
            fail("a list has an empty item");
        const std::vector<std::string_view> stepParts = splitAt(item, '/');
        if (stepParts.size() > 2)
            fail("\"" + std::string(item) + "\" has more than one step");
        int step = 1;
        if (stepParts.size() == 2) {
            const std::optional<int> number = digitsValue(stepParts[1]);
            // Checked before the number test, so "5/" gets its own message.
            if (stepParts[1].empty())
                fail("the step after \"/\" is missing");
            if (!number)
                fail("the step \"" + std::string(stepParts[1]) + "\" is not a number");
            if (*number < 1)
                fail("the step must be 1 or more");
            step = *number;
        }
        const std::string_view base = stepParts[0];
        // "*" stands for the rule's whole range.
        int first = m_rule.Low;
        int last = m_rule.High;
        if (base != "*") {
            const std::vector<std::string_view> rangeParts = splitAt(base, '-');
            if (rangeParts.size() > 2)
                fail("\"" + std::string(base) + "\" is not a range like 1-5");
            if (rangeParts.size() == 2) {
                if (rangeParts[0].empty())
                    fail("the range \"" + std::string(base) + "\" has no start");
                if (rangeParts[1].empty())
                    fail("the range \"" + std::string(base) + "\" has no end");
                first = value(rangeParts[0]);
                last = value(rangeParts[1]);
                // Ranges don't wrap: "5-1" is refused.
                if (first > last)
                    fail("the range " + std::string(base) + " runs backwards");
            } else {
                // A single value with a step, such as "5/10", is refused.
                if (stepParts.size() == 2)
                    fail("a step needs \"*\" or a range before it, such as */10 or 0-30/10");
                first = last = value(base);
            }
        }
        for (int current = first; current <= last; current += step)
            set(current);
    }

    const TFieldRule &m_rule;
    std::string_view m_fieldText;
    int m_index;
};

// True only for exactly the text std::to_string writes: "7" passes, while "07" and "+7" do not.
bool isCanonicalNumber(std::string_view text, int low, int high)
{
    const std::optional<int> number = digitsValue(text);
    return number && *number >= low && *number <= high && std::to_string(*number) == text;
}

} // namespace

// Cron's day rule. When either day field begins with "*", both must match, and the starred one
// matches every day. Otherwise a day matching either field runs, so "0 0 13 * 5" runs on each 13th
// and on every Friday.
bool TCronTimeSet::MatchesDay(const QDate &date) const
{
    if (!Months[static_cast<size_t>(date.month())])
        return false;
    const bool monthDay = MonthDays[static_cast<size_t>(date.day())];
    // QDate::dayOfWeek gives 1 (Monday) to 7 (Sunday); % 7 maps Sunday to cron's 0.
    const bool weekDay = WeekDays[static_cast<size_t>(date.dayOfWeek() % 7)];
    if (MonthDayStar || WeekDayStar)
        return monthDay && weekDay;
    return monthDay || weekDay;
}

TCronTimeSet ParseCronExpression(std::string_view expression)
{
    const std::string text = Trim(expression);
    if (text.empty())
        throw ECronJobError("Please enter a cron expression: minute, hour, day of month, month "
                            "and day of week, such as 30 2 * * 1-5.");
    if (text.front() == '@') {
        // @reboot has no times: its bitsets stay empty and only AtStartUp marks it.
        if (text == "@reboot") {
            TCronTimeSet startUp;
            startUp.AtStartUp = true;
            return startUp;
        }
        for (const TNickname &nickname : nicknames)
            if (text == nickname.Name)
                return ParseCronExpression(nickname.Fields);
        throw ECronJobError("Unknown schedule \"" + text +
                            "\": use five fields or one of @hourly, @daily, @weekly, "
                            "@monthly, @yearly, @reboot.");
    }
    const std::vector<std::string> fields = splitAtBlanks(text);
    if (fields.size() != 5)
        throw ECronJobError("A cron expression has five fields (minute, hour, day of month, "
                            "month, day of week): \"" +
                            text + "\" has " + std::to_string(fields.size()) + ".");
    TCronTimeSet set;
    // Fields are parsed left to right, so the first bad field is the one reported.
    TFieldParser(fieldRules[0], fields[0], 0).parse([&](int value) {
        set.Minutes.set(static_cast<size_t>(value));
    });
    TFieldParser(fieldRules[1], fields[1], 1).parse([&](int value) {
        set.Hours.set(static_cast<size_t>(value));
    });
    TFieldParser(fieldRules[2], fields[2], 2).parse([&](int value) {
        set.MonthDays.set(static_cast<size_t>(value));
    });
    TFieldParser(fieldRules[3], fields[3], 3).parse([&](int value) {
        set.Months.set(static_cast<size_t>(value));
    });
    TFieldParser(fieldRules[4], fields[4], 4).parse([&](int value) {
        // Both 7 and 0 set bit 0, Sunday.
        set.WeekDays.set(static_cast<size_t>(value % 7));
    });
    set.MonthDayStar = fields[2].front() == '*';
    set.WeekDayStar = fields[4].front() == '*';
    return set;
}

TCronSchedule TCronSchedule::Hourly(int minute)
{
    TCronSchedule schedule;
    schedule.Kind = TCronScheduleKind::Hourly;
    schedule.Minute = minute;
    return schedule;
}

TCronSchedule TCronSchedule::Daily(int hour, int minute)
{
    TCronSchedule schedule;
    schedule.Kind = TCronScheduleKind::Daily;
    schedule.Hour = hour;
    schedule.Minute = minute;
    return schedule;
}

TCronSchedule TCronSchedule::Weekly(std::bitset<7> weekDays, int hour, int minute)
{
    // Built from Daily so that it carries the hour and minute.
    TCronSchedule schedule = Daily(hour, minute);
    schedule.Kind = TCronScheduleKind::Weekly;
    schedule.WeekDays = weekDays;
    return schedule;
}

TCronSchedule TCronSchedule::Monthly(int monthDay, int hour, int minute)
{
    TCronSchedule schedule = Daily(hour, minute);
    schedule.Kind = TCronScheduleKind::Monthly;
    schedule.MonthDay = monthDay;
    return schedule;
}

TCronSchedule TCronSchedule::FromExpression(std::string_view expression)
{
    TCronSchedule schedule;
    schedule.Kind = TCronScheduleKind::Expression;
    // Stored trimmed, so CronText and comparisons see no surrounding blanks.
    schedule.Expression = Trim(expression);
    return schedule;
}

std::string TCronSchedule::CronText() const
{
    // Numbers the kind doesn't use, such as Hour for Hourly, are left out of the text.
    const std::string minute = std::to_string(Minute);
    const std::string hour = std::to_string(Hour);
    switch (Kind) {
    case TCronScheduleKind::Hourly:
        return minute + " * * * *";
    case TCronScheduleKind::Daily:
        return minute + " " + hour + " * * *";
    case TCronScheduleKind::Weekly: {
        std::string days;
        // Days in rising order, joined by commas: Monday and Friday give "1,5", the only form
        // FromCronText takes back.
        for (size_t day = 0; day < 7; ++day)
            if (WeekDays[day])
                days += (days.empty() ? "" : ",") + std::to_string(day);
        return minute + " " + hour + " * * " + days;
    }
    case TCronScheduleKind::Monthly:
        return minute + " " + hour + " " + std::to_string(MonthDay) + " * *";
    case TCronScheduleKind::Expression:
        break;
    }
    return Trim(Expression);
}

TCronSchedule TCronSchedule::FromCronText(std::string_view text)
{
    const std::vector<std::string> fields = splitAtBlanks(text);
    std::optional<TCronSchedule> candidate;
    // Every simple kind has a plain minute and "*" for month. The branches then tell the kinds
    // apart by which of the other fields are "*": "30 2 15 * *", for example, becomes Monthly on
    // day 15 at 02:30.
    if (fields.size() == 5 && isCanonicalNumber(fields[0], 0, 59) && fields[3] == "*") {
        const int minute = std::stoi(fields[0]);
        if (fields[1] == "*" && fields[2] == "*" && fields[4] == "*") {
            candidate = Hourly(minute);
        } else if (isCanonicalNumber(fields[1], 0, 23)) {
            const int hour = std::stoi(fields[1]);
            if (fields[2] == "*" && fields[4] == "*") {
                candidate = Daily(hour, minute);
            } else if (isCanonicalNumber(fields[2], 1, 31) && fields[4] == "*") {
                candidate = Monthly(std::stoi(fields[2]), hour, minute);
            } else if (fields[2] == "*") {
                std::bitset<7> days;
                int previous = -1;
                bool canonical = true;
                for (const std::string_view day : splitAt(fields[4], ',')) {
                    // Days must be single numbers 0-6 in strictly rising order: "1,5" is taken,
                    // while "5,1", "1,1" and "7" stay expressions.
                    if (!isCanonicalNumber(day, 0, 6) || std::stoi(std::string(day)) <= previous) {
                        canonical = false;
                        break;
                    }
                    previous = std::stoi(std::string(day));
                    days.set(static_cast<size_t>(previous));
                }
                if (canonical)
                    candidate = Weekly(days, hour, minute);
            }
        }
    }
    // Only the exact text this class writes is taken as a simple kind, so an expression typed
    // with other spacing or spelling comes back as typed.
    if (candidate && candidate->CronText() == text)
        return *candidate;
    return FromExpression(text);
}

void TCronSchedule::Validate() const
{
    if (Kind == TCronScheduleKind::Expression) {
        // The parsed set is dropped; only the exception matters.
        ParseCronExpression(Expression);
        return;
    }
    if (Minute < 0 || Minute > 59)
        throw ECronJobError("Invalid minute " + std::to_string(Minute) + ": use 0-59.");
    // Hour is not checked for Hourly, which doesn't use it.
    if (Kind != TCronScheduleKind::Hourly && (Hour < 0 || Hour > 23))
        throw ECronJobError("Invalid hour " + std::to_string(Hour) + ": use 0-23.");
    // With no day chosen, CronText would write an empty day-of-week field.
    if (Kind == TCronScheduleKind::Weekly && WeekDays.none())
        throw ECronJobError("Please choose at least one day of the week.");
    if (Kind == TCronScheduleKind::Monthly && (MonthDay < 1 || MonthDay > 31))
        throw ECronJobError("Invalid day of month " + std::to_string(MonthDay) + ": use 1-31.");
}

std::string TCronSchedule::Describe() const
{
    // A two-digit clock: hour 7 and minute 5 give "07:05".
    const std::string at = clockText(Hour, Minute);
    switch (Kind) {
    case TCronScheduleKind::Hourly:
        return "Every hour at minute " + std::to_string(Minute);
    case TCronScheduleKind::Daily:
        return "Every day at " + at;
    case TCronScheduleKind::Weekly: {
        std::string days;
        // Listed Monday first, so bits 0 and 1 give "Mon, Sun".
        for (const int day : weekDaysFromMonday)
            if (WeekDays[static_cast<size_t>(day)])
                days += (days.empty() ? "" : ", ") + std::string(weekDayTitles[day]);
        return "Weekly on " + days + " at " + at;
    }
    case TCronScheduleKind::Monthly:
        return "Monthly on day " + std::to_string(MonthDay) + " at " + at;
    case TCronScheduleKind::Expression:
        break;
    }
    if (Trim(Expression) == "@reboot")
        return "At system start-up";
    return "Cron: " + Trim(Expression);
}

std::optional<QDateTime> TCronSchedule::NextRun(const QDateTime &after) const
{
    TCronTimeSet set;
    try {
        Validate();
        // Every kind goes through its cron text, so simple kinds and expressions share one search.
        set = ParseCronExpression(CronText());
    } catch (const ECronJobError &) {
        return std::nullopt; // a schedule cron would refuse never runs
    }
    // A start-up task has no clock time to predict.
    if (set.AtStartUp)
        return std::nullopt;
    // Seconds are dropped and one minute is added, so a run at the minute of after doesn't count:
    // after 10:15:30, the search starts at 10:16.
    const QDateTime start =
        QDateTime(after.date(), QTime(after.time().hour(), after.time().minute())).addSecs(60);
    QDate day = start.date();
    // Eight years of days reach past the longest gap between leap years, so "0 0 29 2 *" is found.
    // A schedule that never matches, such as "0 0 31 2 *", ends with nothing.
    for (int dayIndex = 0; dayIndex < 8 * 366; ++dayIndex, day = day.addDays(1)) {
        if (!set.MatchesDay(day))
            continue;
        // Only the first day starts at the start's hour and minute; every later day starts at
        // midnight.
        const int firstHour = dayIndex == 0 ? start.time().hour() : 0;
        for (int hour = firstHour; hour < 24; ++hour) {
            if (!set.Hours[static_cast<size_t>(hour)])
                continue;
            const int firstMinute = dayIndex == 0 && hour == firstHour ? start.time().minute() : 0;
            for (int minute = firstMinute; minute < 60; ++minute)
                if (set.Minutes[static_cast<size_t>(minute)])
                    return QDateTime(day, QTime(hour, minute));
        }
    }
    return std::nullopt;
}

bool TCronSchedule::operator==(const TCronSchedule &other) const
{
    // Compared through CronText, so numbers a kind doesn't use don't make two schedules differ.
    return Kind == other.Kind && CronText() == other.CronText();
}

std::string ScheduleKindName(TCronScheduleKind kind)
{
    switch (kind) {
    case TCronScheduleKind::Hourly:
        return "Hourly";
    case TCronScheduleKind::Daily:
        return "Daily";
    case TCronScheduleKind::Weekly:
        return "Weekly";
    case TCronScheduleKind::Monthly:
        return "Monthly";
    case TCronScheduleKind::Expression:
        break;
    }
    // The Expression case falls through to here.
    return "Cron expression";
}
