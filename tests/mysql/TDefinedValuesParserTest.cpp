/*
 * Tests script preprocessing: DEFINE lines give name=value definitions, and &&name uses of them
 * are replaced. DEFINE lines are blanked before the script reaches the server, single &name macros
 * are found outside quotes and comments, and command words are split.
 */
#include "UDefinedValuesParser.h"
#include "UUniScript.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> lines(const TStringList &list)
{
    return list.Lines();
}

using Lines = std::vector<std::string>;

} // namespace

TEST(TDefinedValuesParser, DefinitionsAreCollectedFromEveryLine)
{
    struct Case
    {
        const char *Script;
        Lines Values;
    };
    // Only upper-case DEFINE counts, also after leading blanks or "-- ". Blanks around "=" are
    // dropped, a value may hold "=", and quotes group a value and are removed ("a"b gives ab). The
    // parser is reused, so each ParseDefines must drop the previous script's values.
    const Case cases[] = {
        {"DEFINE tbl = orders lim=10\nselect 1", {"tbl=orders", "lim=10"}},
        {"select 1\n  DEFINE a= 1\r\nDEFINE b =2", {"a=1", "b=2"}},
        {"DEFINE title=\"two words\" x=\"a\"b", {"title=two words", "x=ab"}},
        {"DEFINE eq=a=b", {"eq=a=b"}},
        {"-- DEFINE c=3", {"c=3"}},
        {"define lower=1", {}},
        {"select 1", {}},
    };
    TDefinedValuesParser parser;
    for (const Case &item : cases) {
        parser.ParseDefines(item.Script);
        EXPECT_EQ(lines(parser.Values()), item.Values) << item.Script;
    }
}

TEST(TDefinedValuesParser, UsesOfDefinedNamesAreReplacedOthersStay)
{
    TDefinedValuesParser parser;
    const std::string script = "DEFINE t = orders\nselect * from &&t join &&tbl where &&u > 0 "
                               "and &&t.id = 1";
    parser.ParseDefines(script);
    EXPECT_EQ(parser.ApplyDefines(script),
              "DEFINE t = orders\nselect * from orders join &&tbl where &&u > 0 and orders.id = "
              "1");
    // Without definitions the text stays as it is.
    parser.ParseDefines("select &&t");
    EXPECT_EQ(parser.ApplyDefines("select &&t"), "select &&t");
}

TEST(TDefinedValuesParser, DefineLinesAreBlankedForTheServerKeepingLineNumbers)
{
    // Each DEFINE line loses its text but keeps its line end, so the server's line numbers match
    // the script's; DEFINE inside a quoted text stays.
    EXPECT_EQ(TDefinedValuesParser::WithoutDefineLines("DEFINE t=1\r\nselect 1;\n  DEFINE u=2\n"
                                                       "select 2"),
              "\r\nselect 1;\n\nselect 2");
    EXPECT_EQ(TDefinedValuesParser::WithoutDefineLines("select 'DEFINE'"), "select 'DEFINE'");
}

TEST(TUniScript, MacrosOutsideQuotesAndCommentsAreFoundAndExpanded)
{
    const std::string script = "select * from t where city = &city and id in (&id, &city)\n"
                               "and x && y and 'a&b' = `c&d` -- &comment\n/* &block */ # &hash";
    std::vector<std::string> names;
    for (const TScriptMacro &macro : FindScriptMacros(script))
        names.push_back(macro.Name);
    EXPECT_EQ(names, (Lines{"city", "id", "city"}));
    EXPECT_EQ(ExpandScriptMacros("select &a, &b, '&a', &a", {{"a", "'x'"}}),
              "select 'x', &b, '&a', 'x'");
    EXPECT_TRUE(FindScriptMacros("select a & b, c &").empty());
}

TEST(TDefinedValuesParser, CommandWordsAreSeparatedByBlanksAndGroupedByQuotes)
{
    // Blanks separate words and quotes group them: an empty pair of quotes gives an empty word,
    // while a text of blanks alone gives no words.
    EXPECT_EQ(lines(SplitCommandWords("  DEFINE a=1   b=\"x y\" \"\" c")),
              (Lines{"DEFINE", "a=1", "b=x y", "", "c"}));
    EXPECT_TRUE(SplitCommandWords("   ").IsEmpty());
}
