/*
 * Tests TConvertSession by building sessions of each convert kind through the DB-to-Mongo factory,
 * saving them as section files in a temp folder and reading them back with CreateSession. The
 * fixture registers the test models before each test so the factory can build source, destination
 * and set options for every kind. The fill helper then sets non-default values, and saved and
 * loaded sessions are compared with SameAs, HasChanged and Describe. Further tests cover the
 * written key order, choosing the kind from content or extension, backups on resave, failed loads
 * that leave the file as it was, blank sessions, clones, item configuration and the recent-file
 * list.
 */
#include "SessionTestModels.h"
#include "TestSupport.h"
#include "UExceptions.h"

#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UDestSetOptions.h"
#include "UFileUtils.h"
#include "UItemMapOptions.h"
#include "USessionConvertItem.h"
#include "USourceSetOptions.h"
#include "UStringList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class TConvertSessionTest : public testing::Test
{
protected:
    // Registration comes before any NewSession or CreateSession call, because the factory resolves
    // the test model classes for each kind. Every file a test writes goes into m_folder, which the
    // backup count in the round-trip test scans.
    void SetUp() override
    {
        RegisterSessionTestModels();
        m_folder = MakeTempFolder("convert-session");
    }

    // Builds an unsaved session whose type options come from splitting the convert type string, as
    // the type-options tests show.
    std::unique_ptr<TConvertSession> newSession(const std::string &convertType)
    {
        return m_factory.NewSession(TConvertTypeOptions::CreateFromConvertType(convertType));
    }

    // Gives every model of the session a value that differs from its default.
    static void fill(TConvertSession &session)
    {
        TSourceOptions &source = session.CurrentSourceOptions();
        // Columns are added out of index order, so the saved column keys must keep what was given.
        source.AddSelectedColumn(1, "name");
        source.AddSelectedColumn(0, "id");
        source.MapColumns = true;
        // Each dynamic_cast yields null for a kind that lacks that model, so the branch is skipped
        // and one helper serves all four kinds.
        if (auto *table = dynamic_cast<TTestTableSourceOptions *>(&source)) {
            table->Schema = "shop";
            table->SetItem("orders");
        }
        if (auto *query = dynamic_cast<TTestQuerySourceOptions *>(&source))
            query->Sql = "select id, name\r\nfrom orders";
        if (auto *set = dynamic_cast<TNItemSourceSetOptions *>(&session.SourceSetOptions())) {
            // The reference cast throws std::bad_cast if a set session's choice is not the test
            // schema choice, which makes the test fail instead of quietly leaving the choice
            // unfilled.
            auto &choice = dynamic_cast<TTestSchemaChoiceOptions &>(set->Choice());
            choice.Schema = "shop";
            choice.Items = TStringList{"orders", "order items", "customers"};
        }
        // Only a session with a collection-set destination gets the N-to-N item map. Every other
        // kind must have a single test collection destination, and the reference cast in the else
        // branch enforces that.
        if (auto *set = dynamic_cast<TNItemDestSetOptions *>(&session.DestSetOptions())) {
            dynamic_cast<TTestCollectionsContainOptions &>(set->Contain()).LoadType = "Replace";
            auto &map = dynamic_cast<TNToNItemMapOptions &>(session.ItemMapOptions());
            // Each row holds an include flag, a source item and a destination. As the set-to-set
            // test shows, it is written as "-1;orders;orders" with rows joined by '|'.
            map.Items() = {{true, "orders", "orders"},
                           {true, "order items", "To Be Created"},
                           {true, "customers", "people"}};
        } else {
            auto &dest = dynamic_cast<TTestCollectionDestOptions &>(session.CurrentDestOptions());
            dest.Collection = "orders";
            dest.LoadType = "Append";
            dest.SetDestFields(TStringList{"name", "_id"});
        }
        session.RowsSelectOptions().LoadRowsType = "Part";
        session.RowsSelectOptions().LoadRows = 10;
        session.RowsSelectOptions().SkipRows = 2;
        session.MiscOptions().ErrorsToAllow = 7;
        session.MiscOptions().LogFile = "/tmp/run.log";
    }

    // Keeps the text before the first '=' of each line, or the whole line if it has none. For
    // example, "LoadRows=10" gives "LoadRows" and "[Convert]" stays whole, so the list mirrors the
    // file's key order.
    static TStringList keysOf(const std::string &fileName)
    {
        TStringList lines;
        lines.SetText(ReadFile(fileName));
        TStringList keys;
        for (const std::string &line : lines) {
            const size_t separator = line.find('=');
            keys.Add(separator == std::string::npos ? line : line.substr(0, separator));
        }
        return keys;
    }

    TDBToMongoSessionObjectFactory m_factory;
    std::string m_folder;
};

// Pairs a convert type with the extension its session file is saved under.
struct KindCase
{
    const char *convertType;
    const char *extension;
};

class TConvertSessionKindTest : public TConvertSessionTest,
                                public testing::WithParamInterface<KindCase>
{
};

TEST_P(TConvertSessionKindTest, SavesReloadsAndKeepsLogonSectionsOnResave)
{
    const KindCase kind = GetParam();
    // The extension matters: when a file holds no type keys, the kind is taken from it.
    const std::string fileName = m_folder + "/session" + kind.extension;
    std::unique_ptr<TConvertSession> session = newSession(kind.convertType);
    fill(*session);
    session->SaveAs(fileName);
    // A first save to a new path has nothing to back up.
    EXPECT_FALSE(FileExists(fileName + ".bak"));

    std::unique_ptr<TConvertSession> loaded = m_factory.CreateSession(fileName);
    EXPECT_EQ(loaded->ConvertTypeOptions().ConvertType, kind.convertType);
    // SameAs is checked both ways so that a one-sided comparison cannot pass.
    EXPECT_TRUE(loaded->SameAs(*session));
    EXPECT_TRUE(session->SameAs(*loaded));
    // A freshly loaded session matches its own file.
    EXPECT_FALSE(loaded->HasChanged());
    EXPECT_EQ(loaded->Describe(), session->Describe());

    // A batch file with logon was made from the session since.
    const std::string logon = "[SourceDB]\r\nHost=db.example\r\nPassword=~x\"y\r\n"
                              "[TargetDB]\r\nServer=mongo.example\r\nPort=27017\r\n";
    // Appends sections that none of the session's models read, so that the resave can be checked
    // for preserving them.
    WriteFile(fileName, ReadFile(fileName) + logon);
    const std::string firstContent = ReadFile(fileName);

    // Changing any model value makes HasChanged true.
    loaded->MiscOptions().ErrorsToAllow = 9;
    EXPECT_TRUE(loaded->HasChanged());
    // The resave must rewrite only the model keys, keep the appended sections, and move the
    // previous content to the .bak file.
    loaded->SaveAs(fileName);

    const std::string saved = ReadFile(fileName);
    EXPECT_NE(saved.find(logon), std::string::npos) << saved;
    EXPECT_NE(saved.find("ErrorsToAllow=9"), std::string::npos);
    EXPECT_EQ(ReadFile(fileName + ".bak"), firstContent);
    // Counts every .bak file in the folder, and exactly one may exist after two saves.
    int backups = 0;
    for (const auto &entry : std::filesystem::directory_iterator(m_folder))
        backups += entry.path().extension() == ".bak" ? 1 : 0;
    EXPECT_EQ(backups, 1);

    // The reload also shows that the appended sections do not disturb reading the model keys.
    std::unique_ptr<TConvertSession> reloaded = m_factory.CreateSession(fileName);
    EXPECT_TRUE(reloaded->SameAs(*loaded));
    EXPECT_EQ(reloaded->MiscOptions().ErrorsToAllow, 9);
}

// The lambda names each instance after its convert type.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, TConvertSessionKindTest,
    testing::Values(KindCase{"TableToMongoCollection", ".uld"},
                    KindCase{"QueryToMongoCollection", ".ulq"},
                    KindCase{"TableSetToMongoCollection", ".uls"},
                    KindCase{"TableSetToMongoCollectionSet", ".ula"}),
    [](const testing::TestParamInfo<KindCase> &info) { return info.param.convertType; });

// A default table session is saved, and the keys must come out in model order: type, source,
// destination, rows select, misc, then CreateIndexes.
TEST_F(TConvertSessionTest, TableSessionWritesItsKeysInModelOrder)
{
    const std::string fileName = m_folder + "/orders.uld";
    std::unique_ptr<TConvertSession> session = newSession("TableToMongoCollection");
    session->SaveAs(fileName);
    const TStringList expected{"[Convert]",
                               "ConvertType",
                               "SourceType",
                               "DestType",
                               "SourceStoreType",
                               "Columns",
                               "SelectedColumnNames",
                               "MapColumns",
                               "SourceSchema",
                               "ShowViews",
                               "SourceTable",
                               "Collection",
                               "LoadType",
                               "DestFields",
                               "LoadRowsType",
                               "LoadRows",
                               "SkipRows",
                               "ErrorsToAllow",
                               "LogFile",
                               "CreateIndexes"};
    EXPECT_EQ(keysOf(fileName), expected);
    const std::string text = ReadFile(fileName);
    // SourceStoreType is written even when it is empty, and the type keys appear with CRLF line
    // ends.
    EXPECT_NE(text.find("ConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
                        "DestType=MongoCollection\r\nSourceStoreType=\r\n"),
              std::string::npos)
        << text;
}

// In a query session, Sql takes the place of the table keys that sit after the column keys in a
// table session.
TEST_F(TConvertSessionTest, QuerySessionWritesSqlInPlaceOfTheTableKeys)
{
    const std::string fileName = m_folder + "/query.ulq";
    newSession("QueryToMongoCollection")->SaveAs(fileName);
    const TStringList keys = keysOf(fileName);
    ASSERT_GE(keys.Count(), 9);
    EXPECT_EQ(keys[5], "Columns");
    EXPECT_EQ(keys[6], "SelectedColumnNames");
    EXPECT_EQ(keys[7], "MapColumns");
    EXPECT_EQ(keys[8], "Sql");
    EXPECT_EQ(keys[9], "Collection");
    // A query's rows come from no one table, whose indexes could be carried over.
    EXPECT_EQ(keys.IndexOf("CreateIndexes"), -1);
}

// In a set-to-set session, the source set keys come before the column keys, and the item map keys
// follow LoadType.
TEST_F(TConvertSessionTest, TablesToCollectionsSessionWritesTheItemMapKeys)
{
    const std::string fileName = m_folder + "/all.ula";
    std::unique_ptr<TConvertSession> session = newSession("TableSetToMongoCollectionSet");
    fill(*session);
    session->SaveAs(fileName);
    const TStringList keys = keysOf(fileName);
    const TStringList expected{"[Convert]",       "ConvertType",
                               "SourceType",      "DestType",
                               "SourceStoreType", "SourceSchema",
                               "ShowViews",       "SelectedItems",
                               "Columns",         "SelectedColumnNames",
                               "MapColumns",      "SourceTable",
                               "LoadType",        "IncludeAllSourceItems",
                               "CollectionMaps",  "FieldsMaps",
                               "LoadRowsType",    "LoadRows",
                               "SkipRows",        "ErrorsToAllow",
                               "LogFile",         "CreateIndexes"};
    EXPECT_EQ(keys, expected);
    // Each item row is written as flag;source;destination, with the true flag written as -1 and
    // rows joined by '|'.
    EXPECT_NE(ReadFile(fileName).find(
                  "CollectionMaps=-1;orders;orders|-1;order items;To Be Created|"
                  "-1;customers;people\r\n"),
              std::string::npos);
}

// A second save to the same path backs up the content of the first save.
TEST_F(TConvertSessionTest, SavingTwiceLeavesOneBackupWithTheFirstContent)
{
    const std::string fileName = m_folder + "/twice.uld";
    std::unique_ptr<TConvertSession> session = newSession("TableToMongoCollection");
    session->SaveAs(fileName);
    const std::string first = ReadFile(fileName);
    session->MiscOptions().LogFile = "changed.log";
    session->SaveAs(fileName);
    EXPECT_EQ(ReadFile(fileName + ".bak"), first);
    EXPECT_NE(ReadFile(fileName).find("LogFile=changed.log"), std::string::npos);
}

// Three files show the order of precedence: type keys in the content come first, and the extension
// decides only when all of them are missing.
TEST_F(TConvertSessionTest, KindComesFromTheContentOrElseTheExtension)
{
    // Dropped only the kind: the sides are still there.
    const std::string dropped = m_folder + "/dropped.uld";
    // ConvertType is absent, but SourceType and DestType join to give TableToMongoCollection.
    WriteFile(dropped, "[Convert]\r\nSourceType=Table\r\nDestType=MongoCollection\r\n"
                       "SourceTable=orders\r\nCollection=orders\r\n");
    std::unique_ptr<TConvertSession> session = m_factory.CreateSession(dropped);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "TableToMongoCollection");
    EXPECT_EQ(session->DefaultExt, "uld");
    // The recent-file list is keyed by the kind, here the table-to-collection one.
    EXPECT_EQ(session->RecentFiles.Key(),
              "Software\\Dravenly\\Tarvelox\\TableToCollectionSessions");

    // Lost all three type keys: the extension decides.
    const std::string similar = m_folder + "/similar.uls";
    // No type keys are present, so ".uls" selects the table-set kind. SelectedItems "a,b" gives
    // two items.
    WriteFile(similar, "[Convert]\r\nSelectedItems=a,b\r\nCollection=all\r\n");
    session = m_factory.CreateSession(similar);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "TableSetToMongoCollection");
    EXPECT_EQ(session->SourceSetOptions().ItemCount(), 2);

    // The file's own values win over its extension.
    const std::string query = m_folder + "/query.uld";
    // The ".uld" extension points to a table session, but the file's own type keys win. DefaultExt
    // then follows the query kind.
    WriteFile(query, "[Convert]\r\nConvertType=QueryToMongoCollection\r\nSourceType=Query\r\n"
                     "DestType=MongoCollection\r\nSql=select 1\r\n");
    session = m_factory.CreateSession(query);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "QueryToMongoCollection");
    EXPECT_NE(dynamic_cast<TTestQuerySourceOptions *>(&session->CurrentSourceOptions()),
              nullptr);
    EXPECT_EQ(session->DefaultExt, "ulq");
}

TEST_F(TConvertSessionTest, MissingAndNonNumericIntegersTakeTheirDefaults)
{
    const std::string fileName = m_folder + "/defaults.uld";
    // "many" and "ten" are not numbers, and SkipRows is absent. The test expects ErrorsToAllow 50,
    // LoadRows 0 and SkipRows 0.
    WriteFile(fileName, "[Convert]\r\nConvertType=TableToMongoCollection\r\n"
                        "SourceType=Table\r\nDestType=MongoCollection\r\nLoadRows=many\r\n"
                        "ErrorsToAllow=ten\r\n");
    std::unique_ptr<TConvertSession> session = m_factory.CreateSession(fileName);
    EXPECT_EQ(session->MiscOptions().ErrorsToAllow, 50);
    EXPECT_EQ(session->RowsSelectOptions().LoadRows, 0);
    EXPECT_EQ(session->RowsSelectOptions().SkipRows, 0);
}

// With no [Convert] section and an extension the factory does not know, no source type is found.
// Its error message names the empty SourceType.
TEST_F(TConvertSessionTest, UnknownExtensionWithoutSectionFailsAndLeavesTheFile)
{
    const std::string fileName = m_folder + "/notes.txt";
    const std::string content = "just some text\r\nConvertType=TableToMongoCollection\r\n";
    WriteFile(fileName, content);
    // try and catch are used instead of EXPECT_THROW so that the exact message can be compared.
    try {
        m_factory.CreateSession(fileName);
        FAIL() << "no failure";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "TConvertSessionObjectFactory.GetSourceTypeClass Result "
                                   "Empty Error SourceType/ClassType: /SourceOptions");
    }
    // A failed load must not rewrite the file.
    EXPECT_EQ(ReadFile(fileName), content);
}

TEST_F(TConvertSessionTest, FailedLoadLeavesTheFileUnchanged)
{
    // A table set without chosen tables cannot point its source at a first table, and a
    // damaged item list cannot be read.
    const std::string empty = m_folder + "/empty.uls";
    const std::string emptyContent = "[Convert]\r\nConvertType=TableSetToMongoCollection\r\n";
    WriteFile(empty, emptyContent);
    // A table set with no selected items cannot be loaded, and the factory throws.
    EXPECT_THROW(m_factory.CreateSession(empty), Exception);
    EXPECT_EQ(ReadFile(empty), emptyContent);

    const std::string damaged = m_folder + "/damaged.ula";
    const std::string damagedContent =
        "[Convert]\r\nConvertType=TableSetToMongoCollectionSet\r\nSelectedItems=a\r\n"
        "CollectionMaps=-1;a;a|yes;b;b\r\n";
    WriteFile(damaged, damagedContent);
    // "yes" cannot be read as a flag, so loading throws EConvertError and leaves no backup behind.
    EXPECT_THROW(m_factory.CreateSession(damaged), EConvertError);
    EXPECT_EQ(ReadFile(damaged), damagedContent);
    EXPECT_FALSE(FileExists(damaged + ".bak"));
}

TEST_F(TConvertSessionTest, BlankSessions)
{
    // No table chosen yet: nothing to convert.
    std::unique_ptr<TConvertSession> tables = newSession("TableSetToMongoCollectionSet");
    EXPECT_TRUE(tables->IsBlank());
    std::unique_ptr<TConvertSession> similar = newSession("TableSetToMongoCollection");
    EXPECT_TRUE(similar->IsBlank());
    // A single collection always describes itself, and a single source counts one item.
    std::unique_ptr<TConvertSession> table = newSession("TableToMongoCollection");
    // A single table session is never blank, even with defaults, and it counts exactly one item.
    EXPECT_FALSE(table->IsBlank());
    EXPECT_EQ(table->ItemCount(), 1);

    fill(*tables);
    EXPECT_FALSE(tables->IsBlank());
    // The filled set session stays non-blank once a file name is set.
    tables->FileName = m_folder + "/x.ula";
    EXPECT_FALSE(tables->IsBlank());
}

TEST_F(TConvertSessionTest, DescribesSourceAndDestination)
{
    std::unique_ptr<TConvertSession> session = newSession("TableToMongoCollection");
    fill(*session);
    // Describe joins "From : " plus the source description and "To : " plus the destination
    // description with CRLF.
    EXPECT_EQ(session->Describe(),
              "From : DB: test, Table: shop.orders\r\nTo : Collection: orders");
    // DisplayName falls back to Describe until FileName is set.
    EXPECT_EQ(session->DisplayName(), session->Describe());
    session->FileName = "/work/orders.uld";
    EXPECT_EQ(session->DisplayName(), "/work/orders.uld");

    std::unique_ptr<TConvertSession> set = newSession("TableSetToMongoCollectionSet");
    fill(*set);
    // A set-to-set session is described by its schema and the test destination's database name.
    EXPECT_EQ(set->Describe(), "From : shop\r\nTo : testdb");
}

TEST_F(TConvertSessionTest, CloneIsOfTheSameKindAndNotLoaded)
{
    std::unique_ptr<TConvertSession> session = newSession("QueryToMongoCollection");
    fill(*session);
    session->FileName = m_folder + "/q.ulq";
    // The clone keeps the kind and DefaultExt but has no file name. SameAs being false shows the
    // filled values are not carried over, and the clone holds its own type options object.
    std::unique_ptr<TConvertSession> clone = session->CloneSession();
    EXPECT_EQ(clone->ConvertTypeOptions().ConvertType, "QueryToMongoCollection");
    EXPECT_TRUE(clone->FileName.empty());
    EXPECT_EQ(clone->DefaultExt, "ulq");
    EXPECT_FALSE(clone->SameAs(*session));
    EXPECT_NE(&clone->ConvertTypeOptions(), &session->ConvertTypeOptions());
}

// The window loads a session on the source's worker and prepares the destination on the
// target's: a session told so loads without preparing it, and so does the copy HasChanged reads.
TEST_F(TConvertSessionTest, LoadPreparesTheDestinationOnlyWhenTold)
{
    const std::string fileName = m_folder + "/orders.uld";
    std::unique_ptr<TConvertSession> saved = newSession("TableToMongoCollection");
    fill(*saved);
    saved->SaveAs(fileName);
    // Runs the same load once with destination preparation turned on and once with it turned off.
    for (const bool prepare : {true, false}) {
        std::unique_ptr<TConvertSession> session = newSession("TableToMongoCollection");
        session->PrepareDestinationOnLoad = prepare;
        session->Load(fileName);
        const auto &source =
            dynamic_cast<TTestTableSourceOptions &>(session->CurrentSourceOptions());
        const auto &dest =
            dynamic_cast<TTestCollectionDestOptions &>(session->CurrentDestOptions());
        // The source is always prepared on load, while the destination is prepared exactly once
        // and only when the flag is set.
        EXPECT_GT(source.PrepareCount, 0) << prepare;
        EXPECT_EQ(dest.PrepareCount, prepare ? 1 : 0);
        // The flag is passed on to clones.
        EXPECT_EQ(session->CloneSession()->PrepareDestinationOnLoad, prepare);
        // In both cases the session matches its file, so preparing on load does not count as a
        // change.
        EXPECT_FALSE(session->HasChanged()) << prepare;
    }
}

TEST_F(TConvertSessionTest, ConfigureItemFillsTheConvertItem)
{
    std::unique_ptr<TConvertSession> session = newSession("TableSetToMongoCollection");
    fill(*session);
    // Index 1 selects the second chosen table, "order items", which points the current source at
    // it.
    session->ConfigureItem(1);
    const TSessionConvertItem &item = session->ConvertItem();
    EXPECT_TRUE(item.IsMulti);
    // The convert item points at the session's own models instead of copies, so changes through
    // either are seen by both.
    EXPECT_EQ(item.ConvertTypeOptions, &session->ConvertTypeOptions());
    EXPECT_EQ(item.SourceOptions, &session->CurrentSourceOptions());
    EXPECT_EQ(item.DestOptions, &session->CurrentDestOptions());
    EXPECT_EQ(item.RowsSelectOptions, &session->RowsSelectOptions());
    EXPECT_EQ(item.MiscOptions, &session->MiscOptions());
    EXPECT_EQ(session->CurrentSourceOptions().DestItemName, "order items");
    EXPECT_EQ(session->SourceDescription(), "DB: test, Table: shop.order items");
    // In a table-set-to-collection session, every item goes to the single destination collection,
    // "orders".
    EXPECT_EQ(session->DestDescription(), "orders");
    EXPECT_TRUE(session->ItemCanConvert());

    std::unique_ptr<TConvertSession> single = newSession("TableToMongoCollection");
    single->ConfigureItem(0);
    // A single-source session configures a non-multi item.
    EXPECT_FALSE(single->ConvertItem().IsMulti);
}

TEST_F(TConvertSessionTest, SaveAndLoadPutTheFileOnTopOfTheKindsRecentList)
{
    std::unique_ptr<TConvertSession> session = newSession("QueryToMongoCollection");
    // The list is cleared first so that only this test's files are counted.
    session->RecentFiles.Clear();
    session->SaveAs(m_folder + "/one.ulq");
    session->SaveAs(m_folder + "/two.ulq");
    // Loading one.ulq moves it above two.ulq, even though two.ulq was saved last.
    std::unique_ptr<TConvertSession> loaded = m_factory.CreateSession(m_folder + "/one.ulq");
    const TStringList recent = loaded->RecentFiles.Items();
    ASSERT_EQ(recent.Count(), 2);
    EXPECT_EQ(recent[0], m_folder + "/one.ulq");
    EXPECT_EQ(recent[1], m_folder + "/two.ulq");
    // Comparing with the file on disk does not count as opening it.
    session->HasChanged();
    EXPECT_EQ(loaded->RecentFiles.Items()[0], m_folder + "/one.ulq");
}

} // namespace
