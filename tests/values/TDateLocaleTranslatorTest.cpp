/*
 * Tests TDateLocaleTranslator, which is built from an IDateLocaleNames and reports that locale's
 * AM, PM and month words. MonthNumber maps a short or long month name of either the locale or
 * English to its number, ignoring letter case, and ReplaceLocalWords rewrites local words into
 * English ones. A final test checks that the system locale names every month and has distinct AM
 * and PM texts.
 */
#include "UDateLocaleTranslator.h"

#include <gtest/gtest.h>

namespace {

// A German-like locale whose words differ from the English ones.
class TGermanNames : public IDateLocaleNames
{
public:
    std::string AmText() const override { return "vorm."; }
    std::string PmText() const override { return "nachm."; }
    std::string ShortMonthName(int month) const override
    {
        static const char *names[] = {"Jan.", "Feb.", "März", "Apr.", "Mai",  "Juni",
                                      "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};
        return names[month - 1];
    }
    std::string LongMonthName(int month) const override
    {
        static const char *names[] = {"Januar",    "Februar", "März",     "April",
                                      "Mai",       "Juni",    "Juli",     "August",
                                      "September", "Oktober", "November", "Dezember"};
        return names[month - 1];
    }
};

struct TMonthCase
{
    const char *Word;
    int Month; // 0: no month
};

} // namespace

// EnglishMonth is static and gives the lower-case English abbreviation.
TEST(TDateLocaleTranslator, ReadsTheWordsOfTheLocaleOnce)
{
    const TDateLocaleTranslator translator{TGermanNames()};
    EXPECT_EQ(translator.LocalAm(), "vorm.");
    EXPECT_EQ(translator.LocalPm(), "nachm.");
    EXPECT_EQ(translator.LocalMonth(3), "März");
    EXPECT_EQ(TDateLocaleTranslator::EnglishMonth(12), "dec");
}

TEST(TDateLocaleTranslator, MonthWordsOfEitherLocaleGiveTheirNumber)
{
    // Only a whole short or long name counts. "JanFeb", "Ja" and "Sept" match neither locale's
    // list and give 0, while "okt." shows that case is ignored for local words too.
    const TMonthCase cases[] = {
        {"Jan", 1},       {"JAN", 1},       {"jan", 1},      {"Sep", 9},       {"Dec", 12},
        {"September", 9}, {"DECEMBER", 12}, {"Mai", 5},      {"März", 3},      {"Okt.", 10},
        {"okt.", 10},     {"Dez.", 12},     {"Oktober", 10}, {"Dezember", 12}, {"", 0},
        {"Foo", 0},       {"JanFeb", 0},    {"Ja", 0},       {"Sept", 0},
    };
    const TDateLocaleTranslator translator{TGermanNames()};
    for (const TMonthCase &testCase : cases) {
        SCOPED_TRACE(testCase.Word);
        EXPECT_EQ(translator.MonthNumber(testCase.Word).value_or(0), testCase.Month);
    }
}

TEST(TDateLocaleTranslator, EnglishLocaleKnowsTheEnglishWords)
{
    const TDateLocaleTranslator translator{TEnglishDateLocaleNames()};
    EXPECT_EQ(translator.LocalAm(), "AM");
    EXPECT_EQ(translator.LocalMonth(5), "May");
    EXPECT_EQ(translator.MonthNumber("may").value_or(0), 5);
    // An English translator knows only the English words, so the German "Mai" has no number.
    EXPECT_FALSE(translator.MonthNumber("Mai"));
}

TEST(TDateLocaleTranslator, LocalWordsAreFoundAndReplaced)
{
    const TDateLocaleTranslator translator{TGermanNames()};
    EXPECT_TRUE(translator.HasLocalWords("10 Okt. 2024"));
    EXPECT_TRUE(translator.HasLocalWords("10:20 nachm."));
    EXPECT_FALSE(translator.HasLocalWords("10 Oct 2024"));
    // Local month words become lower-case English abbreviations, the local AM and PM words become
    // "AM" and "PM", and all other text stays as it is.
    EXPECT_EQ(translator.ReplaceLocalWords("10 Okt. 2024 10:20 nachm."), "10 oct 2024 10:20 PM");
    EXPECT_EQ(translator.ReplaceLocalWords("1 März, 2 Mai vorm."), "1 mar, 2 may AM");
}

// The names come from the machine's locale, so only non-empty names and distinct AM and PM texts
// are checked.
TEST(TDateLocaleTranslator, SystemLocaleNamesEveryMonth)
{
    const TSystemDateLocaleNames names;
    for (int month = 1; month <= 12; ++month) {
        EXPECT_FALSE(names.ShortMonthName(month).empty()) << month;
        EXPECT_FALSE(names.LongMonthName(month).empty()) << month;
    }
    EXPECT_FALSE(names.AmText().empty());
    EXPECT_NE(names.AmText(), names.PmText());
}
