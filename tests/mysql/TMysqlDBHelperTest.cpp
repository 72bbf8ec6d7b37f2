/*
 * Checks the SQL text the MySQL dialect helper produces and the defaults the base helper gives a
 * dialect that overrides almost nothing. Each test builds a helper on the stack and compares the
 * returned strings with literals, so no server is involved. Two local subclasses give the smallest
 * dialect the base class allows, so its fallbacks and its error path for a missing date function
 * can be reached.
 */
#include "UMysqlDBHelper.h"

#include "MysqlTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Overrides only what the base class requires. Answering true here while leaving
// GetStringToDateFunction alone is what makes the throwing test below reach its message, which
// names this class.
class TDateNeedingHelper : public TDBHelper
{
public:
    // An empty statement is enough, as no test here builds an upsert through these subclasses.
    std::string BuildUpsert(const std::string &, const std::string &, const TStringList &,
                            const TStringList &, const std::string &) const override
    {
        return std::string();
    }
    bool NeedsStringToDateFunction() const override { return true; }
};

// Turns the date-function need off so PortableDefaults gets the base answers, including an empty
// function name instead of an exception.
class TPlainHelper : public TDateNeedingHelper
{
public:
    bool NeedsStringToDateFunction() const override { return false; }
};

} // namespace

TEST(TMysqlDBHelper, QuoteNameWrapsInBackticksDoublingThoseInside)
{
    const TMysqlDBHelper helper;
    EXPECT_EQ(helper.QuoteName("my table"), "`my table`");
    // A backtick inside the name is doubled, so text like the next case stays one identifier
    // instead of closing the quote early.
    EXPECT_EQ(helper.QuoteName("a`b"), "`a``b`");
    EXPECT_EQ(helper.QuoteName("x` from y; drop table z; -- "), "`x`` from y; drop table z; -- `");
    EXPECT_EQ(helper.QuoteTableName("t"), "`t`");
    EXPECT_EQ(helper.QuoteColumnName("c"), "`c`");
}

TEST(TMysqlDBHelper, EscapeLiteralDoublesBackslashesThenEscapesQuotes)
{
    const TMysqlDBHelper helper;
    EXPECT_EQ(helper.EscapeLiteral("O'Brien"), "O\\'Brien");
    EXPECT_EQ(helper.EscapeLiteral("a\\b"), "a\\\\b");
    // Backslashes are doubled before quotes gain theirs. Here the one input backslash becomes two
    // and the quote adds one, giving three backslashes before the quote.
    EXPECT_EQ(helper.EscapeLiteral("\\'"), "\\\\\\'");
}

TEST(TDBHelper, PortableDefaults)
{
    // The base class quotes nothing, escapes a quote by doubling it, reports a commit count of
    // 1000 and returns LIMIT text unchanged.
    const TPlainHelper helper;
    EXPECT_EQ(helper.QuoteName("my table"), "my table");
    EXPECT_EQ(helper.EscapeLiteral("O'Brien"), "O''Brien");
    EXPECT_TRUE(helper.UseTransactions());
    EXPECT_EQ(helper.GetCommitCount(), 1000);
    EXPECT_EQ(helper.GetParamMarker("id"), ":id");
    EXPECT_EQ(helper.GetTextParamMarker("id"), ":id");
    EXPECT_EQ(helper.GetDateLiteralFormat(), "");
    EXPECT_EQ(helper.GetStringToDateFunction("ftDate"), "");
    EXPECT_EQ(helper.GetTestStatement(), "");
    EXPECT_EQ(helper.LimitStatement("select 1", 10), "select 1");
    EXPECT_EQ(helper.GetBlobTypeName(), "BLOB");
    EXPECT_EQ(helper.GetClobTypeName(), "CLOB");
    // The base version counts a nested select as single, while the MySQL test below rejects one.
    EXPECT_TRUE(helper.IsSingleSelect(nullptr, "select (select 1)"));
}

TEST(TMysqlDBHelper, MysqlAnswers)
{
    const TMysqlDBHelper helper;
    EXPECT_TRUE(helper.UseTransactions());
    // MySQL lowers the commit count to 50 and, unlike the plain base, both needs and names a date
    // parser.
    EXPECT_EQ(helper.GetCommitCount(), 50);
    EXPECT_EQ(helper.GetParamMarker("id"), ":id");
    EXPECT_TRUE(helper.NeedsStringToDateFunction());
    EXPECT_EQ(helper.GetStringToDateFunction("ftDate"), "str_to_date");
    EXPECT_EQ(helper.GetTestStatement(), "select now()");
    EXPECT_EQ(helper.GetBlobTypeName(), "BLOB");
    EXPECT_EQ(helper.GetClobTypeName(), "TEXT");
}

TEST(TDBHelper, HelperThatNeedsADateFunctionButNamesNoneFails)
{
    const TDateNeedingHelper helper;
    EXPECT_THROW_MESSAGE(helper.GetStringToDateFunction("ftDate"),
                         "Class: TDateNeedingHelper Should implement GetStringToDateFunction");
}

TEST(TMysqlDBHelper, QualifiedNameTrimsAndQuotesBothParts)
{
    const TMysqlDBHelper helper;
    // Both parts are trimmed before quoting. A schema that is empty or only blanks drops the dot
    // and yields the quoted table alone.
    EXPECT_EQ(helper.QualifiedName("shop", "order items"), "`shop`.`order items`");
    EXPECT_EQ(helper.QualifiedName("", "orders"), "`orders`");
    EXPECT_EQ(helper.QualifiedName("   ", " orders "), "`orders`");
    EXPECT_EQ(helper.QualifiedName(" shop ", "t"), "`shop`.`t`");
}

TEST(TMysqlDBHelper, ColumnListJoinsQuotedNamesWithoutBlanks)
{
    const TMysqlDBHelper helper;
    EXPECT_EQ(helper.ColumnList(TStringList{"id", "name", "price"}), "`id`,`name`,`price`");
    // An empty list joins to an empty string, not to an empty pair of quotes.
    EXPECT_EQ(helper.ColumnList(TStringList{}), "");
}

TEST(TMysqlDBHelper, LimitAppendsEvenAfterAnExistingLimit)
{
    const TMysqlDBHelper helper;
    EXPECT_EQ(helper.LimitStatement("select * from `t`", 10), "select * from `t` limit 10");
    // No check is made for an existing clause: the text just gains " limit N" at its end.
    EXPECT_EQ(helper.LimitStatement("select * from t limit 5", 10),
              "select * from t limit 5 limit 10");
}

TEST(TMysqlDBHelper, IsSingleSelectCountsSelectWordsWithoutCase)
{
    const TMysqlDBHelper helper;
    struct Case
    {
        const char *sql;
        bool single;
    };
    // Select words are matched without regard to case. A subquery, a union or a second statement
    // makes the text not single, and a statement with no select at all, such as show, still counts
    // as single.
    for (const Case &item : {Case{"SELECT a FROM (select 1) t", false}, Case{"show tables", true},
                             Case{"select * from t", true}, Case{"select 1 union select 2", false},
                             Case{"select 1; select 2", false}, Case{"selectselect", false}})
        EXPECT_EQ(helper.IsSingleSelect(nullptr, item.sql), item.single) << item.sql;
}

TEST(TMysqlDBHelper, AdjustColumnTypesOnlyAboveTwentyThousand)
{
    const TMysqlDBHelper helper;
    TStringList exact{"a=varchar(19750)", "b=VARCHAR(250)", "c=int"};
    helper.AdjustColumnTypes(exact);
    // The varchar lengths here sum to 19750+250 = 20000, which is not above the limit, so nothing
    // changes.
    EXPECT_EQ(exact, (TStringList{"a=varchar(19750)", "b=VARCHAR(250)", "c=int"}));

    TStringList above{"a=varchar(19500)", "b=varchar(250)", "c=varchar(251)", "d=int"};
    helper.AdjustColumnTypes(above);
    // These lengths sum to 19500+250+251 = 20001. The columns wider than 250 then become text,
    // while varchar(250) and the int stay.
    EXPECT_EQ(above, (TStringList{"a=text", "b=varchar(250)", "c=text", "d=int"}));
}

TEST(TMysqlDBHelper, BuildUpsertUpdatesEveryColumnButTheKey)
{
    const TMysqlDBHelper helper;
    // The key column is left out of the update clause, so with id as the key only name is
    // reassigned from the inserted values.
    EXPECT_EQ(helper.BuildUpsert("shop", "items", TStringList{"id", "name"},
                                 TStringList{":id", ":name"}, "id"),
              "insert into `shop`.`items` (`id`,`name`) values (:id,:name) on duplicate key "
              "update `name`=values(`name`)");
}
