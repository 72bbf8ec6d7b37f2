/*
 * Tests SplitScript, which cuts a MySQL script into statements, each with its text and first line
 * number. Each case compares the trimmed statement texts against expected lists, covering quoting,
 * comments, executable comments, DELIMITER lines and empty pieces.
 */
#include "UUniScript.h"

#include <gtest/gtest.h>

namespace {

// Keeps only the Text of each statement SplitScript returns, in order, so cases compare plain
// string vectors.
std::vector<std::string> texts(std::string_view script)
{
    std::vector<std::string> result;
    for (const TScriptStatement &statement : SplitScript(script))
        result.push_back(statement.Text);
    return result;
}

using Texts = std::vector<std::string>;

} // namespace

TEST(TScriptSplitting, SplitsAtSemicolonsAndTrims)
{
    EXPECT_EQ(texts("select 1;\n  select 2 ;select 3"),
              (Texts{"select 1", "select 2", "select 3"}));
    EXPECT_EQ(texts(""), Texts{});
    // Blank pieces between delimiters yield no statement at all, not empty strings.
    EXPECT_EQ(texts(" ;;\n; "), Texts{});
}

TEST(TScriptSplitting, DelimiterInsideQuotesDoesNotSplit)
{
    struct Case
    {
        const char *script;
        Texts expected;
    };
    // In single quotes a backslash escapes the next quote, so the semicolon after \' stays quoted.
    // Backticks take no backslash escape, so in `a\` the backtick closes the name and the next ';'
    // splits. An unclosed quote runs to the end of the script.
    const Case cases[] = {
        {"select 'a;b'; select 2", {"select 'a;b'", "select 2"}},
        {"select \"a;b\"", {"select \"a;b\""}},
        {"select `a;b` from t", {"select `a;b` from t"}},
        {"select 'it''s;'; x", {"select 'it''s;'", "x"}},
        {"select 'back\\';slash'; y", {"select 'back\\';slash'", "y"}},
        {"select `a\\`;b", {"select `a\\`", "b"}},
        {"select 'open;", {"select 'open;"}},
    };
    for (const Case &item : cases)
        EXPECT_EQ(texts(item.script), item.expected) << item.script;
}

TEST(TScriptSplitting, CommentsHideDelimitersAndCommentOnlyStatementsAreDropped)
{
    // A comment before a statement stays in that statement's text. A comment alone after the last
    // delimiter yields nothing, as does a statement made only of a block comment.
    EXPECT_EQ(texts("-- first; still comment\nselect 1; # another; one\nselect 2"),
              (Texts{"-- first; still comment\nselect 1", "# another; one\nselect 2"}));
    EXPECT_EQ(texts("select /* a; b */ 1;"), (Texts{"select /* a; b */ 1"}));
    EXPECT_EQ(texts("select 1; -- trailing comment"), (Texts{"select 1"}));
    EXPECT_EQ(texts("/* only a comment */;"), Texts{});
    // "--" without a blank after it is arithmetic, not a comment.
    EXPECT_EQ(texts("select 1--1; select 2"), (Texts{"select 1--1", "select 2"}));
}

TEST(TScriptSplitting, ExecutableCommentsAreStatements)
{
    EXPECT_EQ(texts("/*!40101 SET NAMES utf8 */;\nselect 1"),
              (Texts{"/*!40101 SET NAMES utf8 */", "select 1"}));
}

TEST(TScriptSplitting, DelimiterLinesChangeTheDelimiter)
{
    // DELIMITER lines match in either case and yield no statement. While $$ is the delimiter, the
    // semicolons inside the procedure body do not split.
    const std::string script = "DELIMITER $$\n"
                               "create procedure p() begin select 1; select 2; end$$\n"
                               "delimiter ;\n"
                               "call p();\n";
    EXPECT_EQ(texts(script),
              (Texts{"create procedure p() begin select 1; select 2; end", "call p()"}));
}

TEST(TScriptSplitting, DelimiterWordInsideAStatementIsText)
{
    // The word acts only at the start of a statement. After other text it is part of that
    // statement and changes nothing.
    EXPECT_EQ(texts("select 1\ndelimiter $$"), (Texts{"select 1\ndelimiter $$"}));
    EXPECT_EQ(texts("select delimiter from t;"), (Texts{"select delimiter from t"}));
}

TEST(TScriptSplitting, StatementsKnowTheirFirstLine)
{
    const std::vector<TScriptStatement> statements = SplitScript("\n\nselect 1;\n\n  select\n2;");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].Line, 3);
    EXPECT_EQ(statements[1].Line, 5);
    EXPECT_EQ(statements[1].Text, "select\n2");
}
