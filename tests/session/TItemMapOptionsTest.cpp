/*
 * Tests how a session turns its item-map settings into the items it converts. The settings come
 * from "[Convert]" files written to a temporary folder and loaded through the session factory.
 * CollectionMaps text holds `selected;source;dest` entries joined by '|'. Reading that text keeps
 * only the selected entries, and those become the session's item list. ConfigureItem(k) then walks
 * that list, setting the current source table and destination collection for each item. Further
 * tests cover how the list and flags are read and compared, how N-to-1 items are marked, and how
 * destination names are cleaned.
 */
#include "SessionTestModels.h"
#include "TestSupport.h"
#include "UExceptions.h"

#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UDestSetOptions.h"
#include "UItemMapColumnOptions.h"
#include "UItemMapOptions.h"
#include "ULog.h"
#include "USourceSetOptions.h"

#include <gtest/gtest.h>

namespace {

// Fixture that registers the test models and makes a fresh temporary folder for each test, so
// sessions loaded by one test never read files written by another.
class TItemMapOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSessionTestModels();
        m_folder = MakeTempFolder("item-maps");
    }

    // Writes `body` under a "[Convert]" header, so callers give only key lines, then loads it
    // through the factory; each test uses its own file names, because a name reused within a test
    // would overwrite the earlier file.
    std::unique_ptr<TConvertSession> load(const std::string &name, const std::string &body)
    {
        const std::string fileName = m_folder + "/" + name;
        WriteFile(fileName, "[Convert]\r\n" + body);
        return m_factory.CreateSession(fileName);
    }

    // The reference dynamic_cast throws std::bad_cast for any other map kind, so use this only on
    // TableSetToMongoCollectionSet (N-to-N) sessions.
    static TNToNItemMapOptions &mapOf(TConvertSession &session)
    {
        return dynamic_cast<TNToNItemMapOptions &>(session.ItemMapOptions());
    }

    TDBToMongoSessionObjectFactory m_factory;
    std::string m_folder;
};

// A selected entry is written as -1 and an unselected one as 0, with fields joined by ';' and
// entries by '|'; unselected entries are still written, and an empty list gives an empty string.
TEST(TCollectionMaps, WritesSelectionAsNumericBooleanAndNames)
{
    const TItemMapItems items{{true, "orders", "orders"}, {false, "items", "To Be Created"}};
    EXPECT_EQ(CollectionMaps::ToText(items), "-1;orders;orders|0;items;To Be Created");
    EXPECT_EQ(CollectionMaps::ToText({}), "");
}

TEST(TCollectionMaps, ReadingKeepsOnlySelectedEntries)
{
    const TItemMapItems items =
        CollectionMaps::FromText("-1;orders;orders|0;items;x|true;customers;people");
    const TItemMapItems expected{{true, "orders", "orders"}, {true, "customers", "people"}};
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(CollectionMaps::FromText("").empty());
    EXPECT_TRUE(CollectionMaps::FromText("  ").empty());
    EXPECT_EQ(CollectionMaps::FromText("1;a b;c d|0;;"),
              (TItemMapItems{{true, "a b", "c d"}}));
    // Any number is a boolean, as everywhere else: not only whole ones.
    EXPECT_EQ(CollectionMaps::FromText("0.5;a;b|0.0;c;d"), (TItemMapItems{{true, "a", "b"}}));
}

// A flag that is not a boolean fails with a conversion message, and the empty entry between "||"
// fails the same way; a short entry fails on the first missing field, e.g. "-1;orders" has fields
// 0 and 1, so index 2 is reported.
TEST(TCollectionMaps, DamagedEntriesFailWithAConversionOrIndexError)
{
    const std::pair<const char *, const char *> cases[] = {
        {"-1;a;a|maybe;b;b", "'maybe' is not a valid boolean value"},
        {"-1;a;a||", "'' is not a valid boolean value"},
        {"-1;orders", "List index out of bounds (2)"},
        {"-1", "List index out of bounds (1)"},
    };
    // ADD_FAILURE rather than FAIL, so one case that does not throw still lets the remaining cases
    // run.
    for (const auto &[text, message] : cases) {
        try {
            CollectionMaps::FromText(text);
            ADD_FAILURE() << text;
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), message) << text;
        }
    }
    // An unselected entry is dropped before its names are looked at.
    EXPECT_TRUE(CollectionMaps::FromText("0").empty());
}

// SelectedItems fills only the source set (3 tables here); the session's item count follows the
// map, so b (flag 0) is left out, and without CollectionMaps the count is 0.
TEST_F(TItemMapOptionsTest, ItemListComesFromCollectionMapsOnly)
{
    auto session = load("three.ula", "ConvertType=TableSetToMongoCollectionSet\r\n"
                                     "SelectedItems=a,b,c\r\n"
                                     "CollectionMaps=-1;a;ca|0;b;cb|-1;c;cc\r\n");
    EXPECT_EQ(mapOf(*session).Items(), (TItemMapItems{{true, "a", "ca"}, {true, "c", "cc"}}));
    EXPECT_EQ(session->ItemCount(), 2);

    auto none = load("none.ula", "ConvertType=TableSetToMongoCollectionSet\r\n"
                                 "SelectedItems=a,b,c\r\n");
    EXPECT_TRUE(mapOf(*none).Items().empty());
    EXPECT_EQ(none->ItemCount(), 0);
    EXPECT_TRUE(none->SourceSetOptions().ItemCount() == 3);
}

// SelectedItems wins over SelectedTables, which wins over Tables; a quoted name such as "my table"
// stays one entry, and no key at all gives an empty list.
TEST_F(TItemMapOptionsTest, TableListIsReadFromTheNewestKeyPresent)
{
    const std::pair<const char *, TStringList> cases[] = {
        {"SelectedItems=a,\"my table\"\r\nSelectedTables=x\r\nTables=y\r\n",
         TStringList{"a", "my table"}},
        {"SelectedTables=x,y\r\nTables=z\r\n", TStringList{"x", "y"}},
        {"Tables=old1,old2,old3\r\n", TStringList{"old1", "old2", "old3"}},
        {"", TStringList{}},
    };
    int n = 0;
    for (const auto &[body, expected] : cases) {
        // A numbered file per case, so keys from an earlier case cannot leak into the next one.
        const std::string fileName = m_folder + "/list" + std::to_string(++n) + ".ula";
        WriteFile(fileName, std::string("[Convert]\r\n") + body);
        TItemMapItems items;
        TTableItemMapSourceColumnOptions columns;
        columns.Items = &items;
        columns.IncludeAllSourceItems = false;
        columns.LoadFromIni(fileName, "Convert");
        TStringList names;
        // Names read from these keys become selected items with an empty destination name; reading
        // them leaves IncludeAllSourceItems untouched.
        for (const TItemMapItem &item : items) {
            EXPECT_TRUE(item.Selected);
            EXPECT_EQ(item.DestName, "");
            names.Add(item.SourceName);
        }
        EXPECT_EQ(names, expected) << body;
        EXPECT_FALSE(columns.IncludeAllSourceItems);
    }
}

// The flag is saved as 0 for false; a missing file loads the default true, and SameAs compares
// this flag, so the fresh object differs from the saved one.
TEST_F(TItemMapOptionsTest, SourceColumnsSaveAndCompareTheIncludeFlag)
{
    const std::string fileName = m_folder + "/include.ula";
    TItemMapItems items;
    TItemMapSourceColumnOptions columns;
    columns.Items = &items;
    columns.IncludeAllSourceItems = false;
    columns.SaveToIni(fileName, "Convert");
    EXPECT_EQ(ReadFile(fileName), "[Convert]\r\nIncludeAllSourceItems=0\r\n");
    TItemMapSourceColumnOptions loaded;
    loaded.LoadFromIni(fileName, "Convert");
    EXPECT_FALSE(loaded.IncludeAllSourceItems);
    EXPECT_TRUE(loaded.SameAs(columns));
    TItemMapSourceColumnOptions fresh;
    fresh.LoadFromIni(m_folder + "/missing.ula", "Convert");
    EXPECT_TRUE(fresh.IncludeAllSourceItems);
    EXPECT_FALSE(fresh.SameAs(columns));
}

// Indexes passed to ConfigureItem count only selected entries: b is unselected, so index 1 is c
// and index 2 is d/e, and index 3 is past the end.
TEST_F(TItemMapOptionsTest, SelectItemWalksTheSelectedItems)
{
    // Static test state: "ca" is reported as an existing collection, so item a is not marked as a
    // new collection while c is.
    TTestCollectionsContainOptions::ExistingCollections = TStringList{"ca"};
    auto session = load("walk.ula", "ConvertType=TableSetToMongoCollectionSet\r\n"
                                    "SelectedItems=a,b,c,d/e\r\nLoadType=Replace\r\n"
                                    "CollectionMaps=-1;a;ca|0;b;cb|-1;c;to be CREATED|"
                                    "-1;d/e;x\\y/z\r\n");
    TNToNItemMapOptions &map = mapOf(*session);
    auto &dest = dynamic_cast<TTestCollectionDestOptions &>(session->CurrentDestOptions());
    auto &columns = dynamic_cast<TTestItemMapDestColumnOptions &>(map.DestColumns());

    // Item a maps to the existing "ca", keeps the file's LoadType and is not new.
    session->ConfigureItem(0);
    EXPECT_EQ(session->CurrentSourceOptions().GetTableName(), "a");
    EXPECT_EQ(dest.Collection, "ca");
    EXPECT_EQ(dest.LoadType, "Replace");
    EXPECT_FALSE(columns.NewCollection);

    // The "to be CREATED" placeholder of c is replaced with the generated "c_c", which is also
    // written back into the map's item, and the item is marked as a new collection.
    session->ConfigureItem(1);
    EXPECT_EQ(session->CurrentSourceOptions().GetTableName(), "c");
    EXPECT_EQ(dest.Collection, "c_c");
    EXPECT_EQ(map.Items()[1].DestName, "c_c");
    EXPECT_TRUE(columns.NewCollection);

    // The destination "x\y/z" loses both separators and becomes "x_y_z"; by now every configured
    // source name has been passed to the destination columns in order.
    session->ConfigureItem(2);
    EXPECT_EQ(session->CurrentSourceOptions().GetTableName(), "d/e");
    EXPECT_EQ(dest.Collection, "x_y_z");
    EXPECT_EQ(columns.PreparedItems, (TStringList{"a", "c", "d/e"}));

    // Past the last selected item the map raises its own GetOriginIndex error, carrying the
    // requested index.
    try {
        session->ConfigureItem(3);
        FAIL() << "no failure";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "TNToNItemMapOptions.GetOriginIndex(3)");
    }
}

// The map names "zz" but only "a" was chosen as a source table, so configuring that item must
// throw.
TEST_F(TItemMapOptionsTest, AnItemWhoseTableIsNotChosenFailsInsteadOfReadingBeyondTheList)
{
    auto session = load("stray.ula", "ConvertType=TableSetToMongoCollectionSet\r\n"
                                     "SelectedItems=a\r\nCollectionMaps=-1;zz;zz\r\n");
    EXPECT_THROW(session->ConfigureItem(0), Exception);
}

// In N-to-1 all tables go to one collection: IsFirstItem holds only for k = 0 and IsLastItem only
// for k = 2, on the same destination options object.
TEST_F(TItemMapOptionsTest, NTo1MarksFirstAndLastItems)
{
    auto session = load("three.uls", "ConvertType=TableSetToMongoCollection\r\n"
                                     "SelectedItems=a,b,c\r\nCollection=all\r\n");
    TDestOptions &dest = session->CurrentDestOptions();
    const bool expected[3][2] = {{true, false}, {false, false}, {false, true}};
    for (int k = 0; k < 3; ++k) {
        session->ConfigureItem(k);
        EXPECT_TRUE(dest.IsNTo1);
        EXPECT_EQ(dest.IsFirstItem, expected[k][0]) << k;
        EXPECT_EQ(dest.IsLastItem, expected[k][1]) << k;
        // 'a' + k gives "a", "b", "c" for k = 0, 1, 2.
        EXPECT_EQ(session->CurrentSourceOptions().GetTableName(), std::string(1, 'a' + k));
    }
}

// SelectedColumnNames is applied to the current source only when MapColumns=1; otherwise the list
// stays empty and each table keeps all its columns.
TEST_F(TItemMapOptionsTest, NToNReadsTheSharedSourceKeysOnlyWhenColumnsWereMapped)
{
    auto unmapped = load("plain.ula", "ConvertType=TableSetToMongoCollectionSet\r\n"
                                      "SelectedItems=a,b\r\nSelectedColumnNames=x|y\r\n");
    EXPECT_TRUE(unmapped->CurrentSourceOptions().SelectedColumnNames.IsEmpty());
    EXPECT_EQ(unmapped->CurrentSourceOptions().GetTableName(), "a");

    auto mapped = load("mapped.ula", "ConvertType=TableSetToMongoCollectionSet\r\n"
                                     "SelectedItems=a,b\r\nSelectedColumnNames=x|y\r\n"
                                     "MapColumns=1\r\n");
    EXPECT_EQ(mapped->CurrentSourceOptions().SelectedColumnNames, (TStringList{"x", "y"}));

    // Each table of the N-to-N kind is converted with all its columns unless mapped.
    mapped->CurrentSourceOptions().MapColumns = false;
    // With MapColumns cleared, selecting another item empties the column list again.
    mapped->SourceSetOptions().SelectItem(1);
    EXPECT_TRUE(mapped->CurrentSourceOptions().SelectedColumnNames.IsEmpty());
}

// SameAs compares items position by position: the same two entries in swapped order differ, a
// copied list matches, and one changed DestName breaks the match.
TEST_F(TItemMapOptionsTest, NToNComparesItemsInOrder)
{
    auto left = load("l.ula", "ConvertType=TableSetToMongoCollectionSet\r\nSelectedItems=a\r\n"
                              "CollectionMaps=-1;a;x|-1;b;y\r\n");
    auto right = load("r.ula", "ConvertType=TableSetToMongoCollectionSet\r\nSelectedItems=a\r\n"
                               "CollectionMaps=-1;b;y|-1;a;x\r\n");
    EXPECT_FALSE(left->ItemMapOptions().SameAs(right->ItemMapOptions()));
    // Copies the whole item list into the right-hand session, so both sides hold equal items in
    // the same order.
    mapOf(*right).Items() = mapOf(*left).Items();
    EXPECT_TRUE(left->ItemMapOptions().SameAs(right->ItemMapOptions()));
    mapOf(*right).Items()[0].DestName = "X";
    EXPECT_FALSE(left->ItemMapOptions().SameAs(right->ItemMapOptions()));
}

// MarkConverted on the source set is passed on to the set's choice options, whose Converted list
// records the names.
TEST_F(TItemMapOptionsTest, MarkConvertedReachesTheChoice)
{
    auto session = load("mark.uls", "ConvertType=TableSetToMongoCollection\r\n"
                                    "SelectedItems=a,b\r\n");
    session->SourceSetOptions().MarkConverted(TStringList{"b"});
    auto &set = dynamic_cast<TNItemSourceSetOptions &>(session->SourceSetOptions());
    EXPECT_EQ(dynamic_cast<TTestSchemaChoiceOptions &>(set.Choice()).Converted,
              (TStringList{"b"}));
}

// Both '/' and '\' become '_', so "a/b\c" gives "a_b_c"; names without separators are returned
// unchanged.
TEST(TDestSetContainOptions, DestinationNamesLoseTheirPathSeparators)
{
    TTestCollectionsContainOptions contain;
    EXPECT_EQ(contain.GetDestItemName("a/b\\c"), "a_b_c");
    EXPECT_EQ(contain.GetDestItemName("plain"), "plain");
}

} // namespace
