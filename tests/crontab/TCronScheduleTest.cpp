/*
 * Checks the cron expression parser and the TCronSchedule kinds against cron's own rules. Bad
 * expressions must throw ECronJobError with a message that names the field and the value. Good
 * expressions must parse, and parsed fields must set exactly the bits cron would match. Each
 * schedule must read back from its own cron text, describe itself in words, find its next run
 * using cron's day rules, and check its simple fields. The helpers turn a day list into a bitset
 * and a parse failure into its message, so each case fits in one table row.
 */
#include "UCronSchedule.h"

#include <gtest/gtest.h>

namespace {

// Builds a seven-bit weekday set in which bit n stands for day n. For example, {0, 6} sets bits 0
// and 6. A number above 6 makes bitset::set throw std::out_of_range.
std::bitset<7> days(std::initializer_list<int> list)
{
    std::bitset<7> set;
    for (const int day : list)
        set.set(static_cast<size_t>(day));
    return set;
}

// Folds both outcomes into one string so a single EXPECT_EQ checks a failure and a success alike.
// Exceptions of other types are not caught here and fail the test.
std::string errorOf(std::string_view expression)
{
    try {
        // The parsed result is dropped: only whether the call throws matters here.
        ParseCronExpression(expression);
    } catch (const ECronJobError &error) {
        return error.Message();
    }
    return "(accepted)";
}

} // namespace

TEST(TCronSchedule, BadExpressionsNameTheFieldAndTheValue)
{
    // Each row pairs an expression with its exact message. The rows cover the field count, each
    // field's range, names, ranges, lists, steps and numbers too large to read. They also show
    // that the @ shortcuts are case-sensitive: "@Daily" is refused.
    const std::pair<const char *, const char *> cases[] = {
        {"", "Please enter a cron expression: minute, hour, day of month, month and day of "
             "week, such as 30 2 * * 1-5."},
        {"5 4 *", "A cron expression has five fields (minute, hour, day of month, month, day of "
                  "week): \"5 4 *\" has 3."},
        {"* * * * * *", "A cron expression has five fields (minute, hour, day of month, month, "
                        "day of week): \"* * * * * *\" has 6."},
        {"60 * * * *", "Invalid minute \"60\": 60 is outside 0-59."},
        {"5 24 * * *", "Invalid hour \"24\": 24 is outside 0-23."},
        {"0 0 0 * *", "Invalid day of month \"0\": 0 is outside 1-31."},
        {"0 0 * 13 *", "Invalid month \"13\": 13 is outside 1-12 or jan-dec."},
        {"0 0 * * 8",
         "Invalid day of week \"8\": 8 is outside 0-7 (0 and 7 are Sunday) or sun-sat."},
        {"0 0 * * 1,mon-8",
         "Invalid day of week \"1,mon-8\": 8 is outside 0-7 (0 and 7 are Sunday) or sun-sat."},
        {"0 0 * * Monday", "Invalid day of week \"Monday\": \"Monday\" is not a number or a "
                           "name; use 0-7 (0 and 7 are Sunday) or sun-sat."},
        {"0 0 * mon *",
         "Invalid month \"mon\": \"mon\" is not a number or a name; use 1-12 or jan-dec."},
        {"x * * * *", "Invalid minute \"x\": \"x\" is not a number; use 0-59."},
        {"-5 * * * *", "Invalid minute \"-5\": the range \"-5\" has no start."},
        {"1- * * * *", "Invalid minute \"1-\": the range \"1-\" has no end."},
        {"1-5-7 * * * *", "Invalid minute \"1-5-7\": \"1-5-7\" is not a range like 1-5."},
        {"5-2 * * * *", "Invalid minute \"5-2\": the range 5-2 runs backwards."},
        {"* * * * sat-sun", "Invalid day of week \"sat-sun\": the range sat-sun runs backwards."},
        {"1,,2 * * * *", "Invalid minute \"1,,2\": a list has an empty item."},
        {"1, * * * *", "Invalid minute \"1,\": a list has an empty item."},
        {"5/10 * * * *", "Invalid minute \"5/10\": a step needs \"*\" or a range before it, "
                         "such as */10 or 0-30/10."},
        {"*/0 * * * *", "Invalid minute \"*/0\": the step must be 1 or more."},
        {"*/ * * * *", "Invalid minute \"*/\": the step after \"/\" is missing."},
        {"*/x * * * *", "Invalid minute \"*/x\": the step \"x\" is not a number."},
        {"*/5/2 * * * *", "Invalid minute \"*/5/2\": \"*/5/2\" has more than one step."},
        {"100000000000 * * * *",
         "Invalid minute \"100000000000\": \"100000000000\" is not a number; use 0-59."},
        {"@bogus", "Unknown schedule \"@bogus\": use five fields or one of @hourly, @daily, "
                   "@weekly, @monthly, @yearly, @reboot."},
        {"@Daily", "Unknown schedule \"@Daily\": use five fields or one of @hourly, @daily, "
                   "@weekly, @monthly, @yearly, @reboot."},
    };
    // Streaming the expression labels the row that fails.
    for (const auto &[expression, message] : cases)
        EXPECT_EQ(errorOf(expression), message) << expression;
}

TEST(TCronSchedule, AcceptsWhatCronAccepts)
{
    const char *cases[] = {
        "* * * * *",
        "*/15 8-18 * * mon-fri",
        "0 0 1 jan-mar,jun *",
        "0 22 * * 1-5",
        "23 0-23/2 * * *",
        "5 4 * * sun",
        "0 0 * * 7",
        "0 0 * * 0-7/3",
        "1,2-4,*/20 * * * *",
        "01 * * * *",
        "*/70 * * * *",
        "5-5 * * * *",
        "\t5\t4 * *  MON ",
        "0 0 31 2 *",
        "0 12 * * mon-fri/2",
        "@reboot",
        "@yearly",
        "@annually",
        "@monthly",
        "@weekly",
        "@daily",
        "@midnight",
        "@hourly",
    };
    for (const char *expression : cases)
        EXPECT_EQ(errorOf(expression), "(accepted)") << expression;
}

TEST(TCronSchedule, FieldsMatchTheValuesCronMatches)
{
    const TCronTimeSet set = ParseCronExpression("1,2-4,*/20 0-23/6 */10 jan-mar,12 fri-7");
    EXPECT_EQ(set.Minutes.to_string(), std::string(19, '0') + "1" + std::string(19, '0') + "1" +
                                           std::string(15, '0') + "11111");
    EXPECT_EQ(set.Hours, std::bitset<24>((1u << 0) | (1u << 6) | (1u << 12) | (1u << 18)));
    EXPECT_EQ(set.MonthDays, std::bitset<32>((1u << 1) | (1u << 11) | (1u << 21) | (1u << 31)));
    // jan-mar,12 sets bits 1, 2, 3 and 12, one bit per month number, and leaves bit 0 unused.
    EXPECT_EQ(set.Months, std::bitset<13>(0b1000000001110));
    EXPECT_EQ(set.WeekDays, days({0, 5, 6})); // 7 is Sunday
    // The day-of-month field starts with "*", so it counts as unrestricted even though it has a
    // step.
    EXPECT_TRUE(set.MonthDayStar);
    EXPECT_FALSE(set.WeekDayStar);
}

TEST(TCronSchedule, EachKindReadsBackAsItself)
{
    // Each schedule must survive CronText followed by FromCronText with the same Kind and an equal
    // value. Expressions keep the Expression kind and their exact spelling, including a leading
    // zero or a double blank.
    const TCronSchedule cases[] = {
        TCronSchedule::Hourly(0),
        TCronSchedule::Hourly(59),
        TCronSchedule::Daily(0, 0),
        TCronSchedule::Daily(23, 5),
        TCronSchedule::Weekly(days({1}), 8, 30),
        TCronSchedule::Weekly(days({0, 1, 2, 3, 4, 5, 6}), 8, 30),
        TCronSchedule::Weekly(days({0, 6}), 0, 0),
        TCronSchedule::Monthly(1, 2, 30),
        TCronSchedule::Monthly(31, 23, 59),
        // Expressions stay expressions, spelled as typed, also where a simple kind means the
        // same.
        TCronSchedule::FromExpression("*/15 8-18 * * mon-fri"),
        TCronSchedule::FromExpression("30 02 * * *"),
        TCronSchedule::FromExpression("30  2 * * *"),
        TCronSchedule::FromExpression("0 2 * * 5,1"),
        TCronSchedule::FromExpression("0 2 * * 1-5"),
        TCronSchedule::FromExpression("0 2 1 1 *"),
        TCronSchedule::FromExpression("@daily"),
    };
    for (const TCronSchedule &schedule : cases) {
        const TCronSchedule back = TCronSchedule::FromCronText(schedule.CronText());
        EXPECT_EQ(back.Kind, schedule.Kind) << schedule.CronText();
        EXPECT_EQ(back, schedule) << schedule.CronText();
    }
    // Weekly writes its days in ascending order whatever order they were given in. Monthly puts
    // the minute first, as cron's field order requires.
    EXPECT_EQ(TCronSchedule::Weekly(days({5, 1, 3}), 8, 0).CronText(), "0 8 * * 1,3,5");
    EXPECT_EQ(TCronSchedule::Monthly(15, 6, 5).CronText(), "5 6 15 * *");
}

TEST(TCronSchedule, DescribesEachKindInWords)
{
    // Weekly lists Monday first and Sunday last, so {0, 1, 3} reads "Mon, Wed, Sun". Expression
    // text is shown trimmed.
    const std::pair<TCronSchedule, const char *> cases[] = {
        {TCronSchedule::Hourly(15), "Every hour at minute 15"},
        {TCronSchedule::Daily(2, 5), "Every day at 02:05"},
        {TCronSchedule::Weekly(days({0, 1, 3}), 18, 0), "Weekly on Mon, Wed, Sun at 18:00"},
        {TCronSchedule::Monthly(31, 23, 59), "Monthly on day 31 at 23:59"},
        {TCronSchedule::FromExpression(" */15 8-18 * * mon-fri "), "Cron: */15 8-18 * * mon-fri"},
        {TCronSchedule::FromExpression("@reboot"), "At system start-up"},
    };
    for (const auto &[schedule, words] : cases)
        EXPECT_EQ(schedule.Describe(), words);
}

TEST(TCronSchedule, NextRunFollowsCronsDayRules)
{
    // 2025-01-15 is a Wednesday.
    const QDateTime after(QDate(2025, 1, 15), QTime(10, 30, 45));
    struct Case
    {
        TCronSchedule Schedule;
        QDateTime Expected;
    };
    const Case cases[] = {
        {TCronSchedule::Hourly(30), QDateTime(QDate(2025, 1, 15), QTime(11, 30))},
        {TCronSchedule::Hourly(31), QDateTime(QDate(2025, 1, 15), QTime(10, 31))},
        {TCronSchedule::Daily(10, 30), QDateTime(QDate(2025, 1, 16), QTime(10, 30))},
        {TCronSchedule::Daily(23, 59), QDateTime(QDate(2025, 1, 15), QTime(23, 59))},
        {TCronSchedule::Weekly(days({1, 5}), 8, 0), QDateTime(QDate(2025, 1, 17), QTime(8, 0))},
        {TCronSchedule::Monthly(31, 0, 0), QDateTime(QDate(2025, 1, 31), QTime(0, 0))},
        {TCronSchedule::Monthly(15, 10, 0), QDateTime(QDate(2025, 2, 15), QTime(10, 0))},
        // Both day fields restricted: either matches (the 16th, a Thursday).
        {TCronSchedule::FromExpression("0 0 16 * mon"),
         QDateTime(QDate(2025, 1, 16), QTime(0, 0))},
        {TCronSchedule::FromExpression("0 0 25 * fri"),
         QDateTime(QDate(2025, 1, 17), QTime(0, 0))},
        // A day field that starts with "*" counts as unrestricted: both must match.
        {TCronSchedule::FromExpression("0 0 */5 * fri"),
         QDateTime(QDate(2025, 1, 31), QTime(0, 0))},
        {TCronSchedule::FromExpression("0 0 29 2 *"), QDateTime(QDate(2028, 2, 29), QTime(0, 0))},
        {TCronSchedule::FromExpression("@monthly"), QDateTime(QDate(2025, 2, 1), QTime(0, 0))},
    };
    for (const Case &item : cases) {
        const std::optional<QDateTime> next = item.Schedule.NextRun(after);
        // ASSERT ends the test before an empty optional could be dereferenced.
        ASSERT_TRUE(next.has_value()) << item.Schedule.CronText();
        EXPECT_EQ(*next, item.Expected) << item.Schedule.CronText();
    }
    // February 30 never occurs, @reboot has no clock time, and a minute of 61 matches nothing. All
    // three give no value instead of throwing.
    EXPECT_FALSE(TCronSchedule::FromExpression("0 0 30 2 *").NextRun(after));
    EXPECT_FALSE(TCronSchedule::FromExpression("@reboot").NextRun(after));
    EXPECT_FALSE(TCronSchedule::FromExpression("61 * * * *").NextRun(after));
}

TEST(TCronSchedule, SimpleKindsCheckTheirOwnFields)
{
    // The factories accept out-of-range values. Only Validate refuses them, with a message in the
    // simple kinds' own wording.
    const std::pair<TCronSchedule, const char *> cases[] = {
        {TCronSchedule::Weekly({}, 8, 0), "Please choose at least one day of the week."},
        {TCronSchedule::Monthly(32, 8, 0), "Invalid day of month 32: use 1-31."},
        {TCronSchedule::Daily(24, 0), "Invalid hour 24: use 0-23."},
        {TCronSchedule::Hourly(60), "Invalid minute 60: use 0-59."},
    };
    for (const auto &[schedule, message] : cases) {
        try {
            schedule.Validate();
            // Reached only when Validate returns without throwing.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const ECronJobError &error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}
