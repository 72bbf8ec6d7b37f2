/*
 * Tests the class-name registry. MakeClassName turns a database kind into a unit and class name,
 * and KindAlias maps short names to kinds. TRttiUtil creates registered classes by those names and
 * throws for an unknown name or for a class other than the one asked for. The two empty TObject
 * subclasses are the types registered here.
 */
#include "URttiUtil.h"

#include <gtest/gtest.h>

namespace {

class TTestHelper : public TObject
{
};
class TTestOther : public TObject
{
};

} // namespace

TEST(TRttiUtil, MakeClassNameNormalisesTheKindThenComposesUnitAndClass)
{
    // The kind is normalised before the names are composed, so mixed case, a version suffix or a
    // long product name all map to one class name.
    const std::pair<const char *, const char *> cases[] = {
        {"Mysql", "UMysqlDBHelper.TMysqlDBHelper"},
        {"MySQL 8.0", "UMysqlDBHelper.TMysqlDBHelper"},
        {"PostgreSQL", "UPostgresDBHelper.TPostgresDBHelper"},
        {"Microsoft SQL Server", "UMsSqlDBHelper.TMsSqlDBHelper"},
        {"sqlite3", "USqliteDBHelper.TSqliteDBHelper"},
        {"dbf", "UDBFDBHelper.TDBFDBHelper"},
        {"Oracle", "UOracleDBHelper.TOracleDBHelper"},
    };
    for (const auto &[kind, name] : cases)
        EXPECT_EQ(MakeClassName(kind, "DBHelper"), name) << kind;
}

TEST(TRttiUtil, KindAliasTurnsShortNamesIntoKindsAndKeepsOthers)
{
    const std::pair<const char *, const char *> cases[] = {
        {"My", "Mysql"}, {"Ora", "Oracle"}, {"PG", "Postgres"}, {"Sql", "MsSql"},
        {"Mdb", "Access"}, {"Mysql", "Mysql"}, {"my", "my"}};
    for (const auto &[shortName, kind] : cases)
        EXPECT_EQ(KindAlias(shortName), kind) << shortName;
}

TEST(TRttiUtil, CreatesRegisteredClassesAndNamesWhatIsMissing)
{
    TRttiUtil::RegisterType<TTestHelper>("UTestHelper.TTestHelper");
    EXPECT_EQ(TRttiUtil::CreateObject("UTestHelper.TTestHelper")->ClassName(), "TTestHelper");
    try {
        // The composed name was never registered, so the message names the full unit and class.
        TRttiUtil::CreateObject(MakeClassName("Informix", "DBHelper"));
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  "Can not find class type: UInformixDBHelper.TInformixDBHelper");
    }
}

TEST(TRttiUtil, TypedCreationRejectsAnObjectOfAnotherClass)
{
    TRttiUtil::RegisterType<TTestOther>("UTestOther.TTestOther");
    EXPECT_NE(TRttiUtil::CreateObjectAs<TTestOther>("UTestOther.TTestOther", "TTestOther"),
              nullptr);
    try {
        // The object is created, but it is a TTestOther, so the checked cast throws and names both
        // types.
        TRttiUtil::CreateObjectAs<TTestHelper>("UTestOther.TTestOther", "TTestHelper");
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "Cast Error: TObject to TTestHelper, Real type: TTestOther");
    }
}
