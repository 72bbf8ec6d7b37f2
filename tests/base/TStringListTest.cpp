/*
 * Tests TStringList text forms. In comma text, only items holding blanks, tabs, commas or quotes
 * are quoted, with inner quotes doubled. Reading comma text treats unquoted blanks as separators.
 * A strict delimiter splits at that delimiter alone. Name=value lines are found without regard to
 * case and can be edited.
 */
#include "UStringList.h"

#include <gtest/gtest.h>

TEST(TStringList, CommaTextQuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        std::vector<std::string> items;
        std::string text;
    };
    // A lone empty item is written as "" so that it reads back as one item and not as an empty
    // list. Between other items an empty item needs no quotes.
    const Case cases[] = {
        {{"a", "b"}, "a,b"},
        {{"my table", "x"}, "\"my table\",x"},
        {{"say \"hi\"", "c,d"}, "\"say \"\"hi\"\"\",\"c,d\""},
        {{"tab\there"}, "\"tab\there\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{}, ""},
    };
    for (const Case &item : cases) {
        TStringList list;
        for (const std::string &line : item.items)
            list.Add(line);
        EXPECT_EQ(list.CommaText(), item.text);
        TStringList back;
        back.SetCommaText(item.text);
        EXPECT_EQ(back.Lines(), item.items) << item.text;
    }
}

TEST(TStringList, UnquotedBlanksSeparateLikeCommas)
{
    TStringList list;
    // Text right after a closing quote starts a new item, and a trailing comma adds an empty one.
    list.SetCommaText("  one two ,three, \"four five\"x,");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one", "two", "three", "four five", "x", ""}));
}

TEST(TStringList, StrictDelimiterSplitsOnlyAtTheDelimiter)
{
    TStringList list;
    list.Delimiter = ';';
    list.StrictDelimiter = true;
    list.SetDelimitedText("a b;c d;;\"e;f\"");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a b", "c d", "", "e;f"}));
    EXPECT_EQ(list.DelimitedText(), "a b;c d;;\"e;f\"");
}

TEST(TStringList, ValuesAreFoundWithoutCaseAndEmptyValueRemovesTheLine)
{
    TStringList list;
    // CRLF, LF and CR each end a line. Values splits at the first '=' and matches names without
    // regard to case.
    list.SetText("Host=db1\r\nport=3306\nUser=a=b\rnoequals");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Values("HOST"), "db1");
    EXPECT_EQ(list.Values("user"), "a=b");
    EXPECT_EQ(list.Values("noequals"), "");
    list.SetValues("PORT", "3307");
    EXPECT_EQ(list[1], "PORT=3307");
    // Setting an empty value removes the line, and setting an unknown name appends it. Text ends
    // every line with CRLF.
    list.SetValues("host", "");
    EXPECT_EQ(list.IndexOfName("Host"), -1);
    list.SetValues("New", "v");
    EXPECT_EQ(list.Text(), "PORT=3307\r\nUser=a=b\r\nnoequals\r\nNew=v\r\n");
}
