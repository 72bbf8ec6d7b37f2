/*
 * Tests the session object factory, which maps convert types to file settings, builds the option
 * objects of each session shape and resolves class names. It recognises session files by
 * extension, and it wires a new session's source set, destination set and item map together. It
 * looks up option and controller class names by source or destination type, failing with
 * descriptive messages. It also creates executors, log outputers and connection readers from class
 * names registered at runtime.
 */
#include "SessionTestModels.h"
#include "TestSupport.h"
#include "UExceptions.h"

#include "UAppSettings.h"
#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UDBConvertObjectFactory.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UDestSetOptions.h"
#include "UItemMapColumnOptions.h"
#include "UItemMapOptions.h"
#include "URttiUtil.h"
#include "USourceSetOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// failureOf turns a thrown Exception into its message and a normal return into "no failure", so
// each expected error text is checked with a single EXPECT_EQ; other exception types are not
// caught.
class TSessionObjectFactoryTest : public testing::Test
{
protected:
    void SetUp() override { RegisterSessionTestModels(); }

    static std::string failureOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Exception &error) {
            return error.Message();
        }
        return "no failure";
    }

    TDBToMongoSessionObjectFactory m_factory;
};

// Only the exact lower-case extensions .uld, .ulq, .uls and .ula at the very end of a name count;
// ".ULD", ".uld.bak", a bare "uld" and an empty name do not.
TEST_F(TSessionObjectFactoryTest, SessionFilesAreRecognisedByTheirExactExtension)
{
    EXPECT_TRUE(m_factory.IsValidSessionFile("/work/orders.uld"));
    EXPECT_TRUE(m_factory.IsValidSessionFile("orders.ulq"));
    EXPECT_TRUE(m_factory.IsValidSessionFile("orders.uls"));
    EXPECT_TRUE(m_factory.IsValidSessionFile("orders.ula"));
    EXPECT_FALSE(m_factory.IsValidSessionFile("/work/orders.ULD"));
    EXPECT_FALSE(m_factory.IsValidSessionFile("/work/orders.uld.bak"));
    EXPECT_FALSE(m_factory.IsValidSessionFile("/work/uld"));
    EXPECT_FALSE(m_factory.IsValidSessionFile(""));
}

// Each kind has its own recent-files key, dialog filter and extension, all in the "Convert"
// section, and the extension maps back to its kind; a new session takes the full key and the
// filter.
TEST_F(TSessionObjectFactoryTest, RegistersTheFileSettingsOfEachKind)
{
    struct Case
    {
        const char *kind, *mruKey, *filter, *extension;
    };
    const Case cases[] = {
        {"TableToMongoCollection", "TableToCollectionSessions",
         "Table To Collection Session(*.uld)|*.uld", "uld"},
        {"QueryToMongoCollection", "QueryToCollectionSessions",
         "Query To Collection Session(*.ulq)|*.ulq", "ulq"},
        {"TableSetToMongoCollectionSet", "TablesToCollectionsSessions",
         "Tables To Collections Session(*.ula)|*.ula", "ula"},
        {"TableSetToMongoCollection", "SimilarTablesToCollectionSessions",
         "Similar Tables To 1 Collection Session(*.uls)|*.uls", "uls"},
    };
    for (const Case &c : cases) {
        const TSessionFileSetting setting = m_factory.GetFileSetting(c.kind);
        EXPECT_EQ(setting.MruKey, c.mruKey);
        EXPECT_EQ(setting.Filter, c.filter);
        EXPECT_EQ(setting.DefaultExt, c.extension);
        EXPECT_EQ(setting.Section, "Convert");
        EXPECT_EQ(m_factory.GetConvertTypeOfExtension(std::string(".") + c.extension), c.kind);

        std::unique_ptr<TConvertSession> session =
            m_factory.NewSession(TConvertTypeOptions::CreateFromConvertType(c.kind));
        EXPECT_EQ(session->RecentFiles.Key(),
                  std::string("Software\\Dravenly\\Tarvelox\\") + c.mruKey);
        EXPECT_EQ(session->Filter, c.filter);
    }
    // A kind without registered settings gets an empty key, and an unknown extension maps to no
    // kind.
    EXPECT_EQ(m_factory.GetFileSetting("TableToTable").MruKey, "");
    EXPECT_EQ(m_factory.GetConvertTypeOfExtension(".txt"), "");
}

// 1-to-1 builds one-item source, destination and map objects; N-to-1 uses a table set source but a
// one-item destination; N-to-N uses sets on both sides.
TEST_F(TSessionObjectFactoryTest, BuildsTheModelsOfEachShape)
{
    auto tableSession =
        m_factory.NewSession(TConvertTypeOptions::CreateFromConvertType("TableToMongoCollection"));
    EXPECT_NE(dynamic_cast<T1ItemSourceSetOptions *>(&tableSession->SourceSetOptions()), nullptr);
    EXPECT_NE(dynamic_cast<T1ItemDestSetOptions *>(&tableSession->DestSetOptions()), nullptr);
    EXPECT_NE(dynamic_cast<T1To1ItemMapOptions *>(&tableSession->ItemMapOptions()), nullptr);
    EXPECT_EQ(tableSession->CurrentSourceOptions().SetType, "SetType1To1");

    auto similar = m_factory.NewSession(
        TConvertTypeOptions::CreateFromConvertType("TableSetToMongoCollection"));
    auto *similarSource = dynamic_cast<TNItemSourceSetOptions *>(&similar->SourceSetOptions());
    ASSERT_NE(similarSource, nullptr);
    EXPECT_EQ(similarSource->SetType(), "SetTypeNTo1");
    EXPECT_EQ(similarSource->SetItemType(), "Table");
    EXPECT_EQ(similar->CurrentSourceOptions().SetType, "SetTypeNTo1");
    EXPECT_NE(dynamic_cast<T1ItemDestSetOptions *>(&similar->DestSetOptions()), nullptr);
    EXPECT_NE(dynamic_cast<TNTo1ItemMapOptions *>(&similar->ItemMapOptions()), nullptr);

    auto all = m_factory.NewSession(
        TConvertTypeOptions::CreateFromConvertType("TableSetToMongoCollectionSet"));
    EXPECT_EQ(all->CurrentSourceOptions().SetType, "SetTypeNToN");
    auto *allDest = dynamic_cast<TNItemDestSetOptions *>(&all->DestSetOptions());
    ASSERT_NE(allDest, nullptr);
    EXPECT_EQ(allDest->SetItemType(), "MongoCollection");
    auto *map = dynamic_cast<TNToNItemMapOptions *>(&all->ItemMapOptions());
    ASSERT_NE(map, nullptr);
    EXPECT_NE(dynamic_cast<TTableItemMapSourceColumnOptions *>(&map->SourceColumns()), nullptr);
    // The N-to-N map's column options point back to the session's own set options and to the map's
    // item list, so changes made through either are seen by both.
    EXPECT_EQ(map->DestColumns().SourceSet, &all->SourceSetOptions());
    EXPECT_EQ(map->DestColumns().DestSet, &all->DestSetOptions());
    EXPECT_EQ(map->SourceColumns().Items, &map->Items());
}

// "Table_Origin" resolves like "Table", and OriginType appends "_Origin"; a class kind that is not
// registered and one that is registered with an empty name fail with different messages.
TEST_F(TSessionObjectFactoryTest, TypeClassLookups)
{
    EXPECT_EQ(m_factory.GetSourceTypeClass("Table", "SourceOptions"), "TableSourceOptions");
    EXPECT_EQ(m_factory.GetSourceTypeClass("Table_Origin", "SourceOptions"),
              "TableSourceOptions");
    EXPECT_EQ(m_factory.GetSourceTypeClass("Query", "SourceController"),
              "ShowDataSourceController");
    EXPECT_EQ(m_factory.GetSourceTypeClass("Table", "SourceSetChoiceOptions"),
              "SchemaChoiceOptions");
    EXPECT_EQ(m_factory.GetDestTypeClass("MongoCollection", "DestSetContainController"),
              "MongoCollectionsContainController");
    EXPECT_EQ(TConvertSessionObjectFactory::OriginType("Table"), "Table_Origin");

    EXPECT_EQ(failureOf([&] {
                  m_factory.GetDestTypeClass("MongoCollection", "FileExportUIPackage");
              }),
              "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
              "DestType/ClassType: MongoCollection/FileExportUIPackage");
    EXPECT_EQ(failureOf([&] { m_factory.GetSourceTypeClass("Query", "SourceSetChoiceOptions"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
              "SourceType/ClassType: Query/SourceSetChoiceOptions");
    EXPECT_EQ(failureOf([&] { m_factory.GetSourceTypeClass("Table", "Viewer"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error "
              "SourceType/ClassType: Table/Viewer");

    // Delimited text files share one registration.
    m_factory.AddSourceTypeClass("Txt", "SourceOptions", "TxtSourceOptions");
    // Csv and Tsv resolve through the Txt registration, so one AddSourceTypeClass call covers all
    // three.
    EXPECT_EQ(m_factory.GetSourceTypeClass("Csv", "SourceOptions"), "TxtSourceOptions");
    EXPECT_EQ(m_factory.GetSourceTypeClass("Tsv", "SourceOptions"), "TxtSourceOptions");

    EXPECT_EQ(TConvertSessionObjectFactory::QualifiedName("TableSourceOptions"),
              "UTableSourceOptions.TTableSourceOptions");
    EXPECT_TRUE(TConvertSessionObjectFactory::IsFileType("Json"));
    EXPECT_FALSE(TConvertSessionObjectFactory::IsFileType("Table"));
}

// A set destination with a single table source has no matching shape, so each of the three
// builders throws a message made of the class prefix, the builder's name and DescribeTypes.
TEST_F(TSessionObjectFactoryTest, ShapeBuildersFailForASetDestinationWithOneSource)
{
    const auto options = TConvertTypeOptions::CreateFromConvertType("TableToMongoCollectionSet");
    const std::string types = ": " + options->DescribeTypes();
    const std::string prefix = "TConvertSessionObjectFactory.";
    const TConvertTypeOptions &o = *options;
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"NewSourceSetOptions", [&] { m_factory.NewSourceSetOptions(o); }},
        {"NewDestSetOptions", [&] { m_factory.NewDestSetOptions(o); }},
        {"NewItemMapOptions", [&] { m_factory.NewItemMapOptions(o); }},
    };
    for (const auto &[builder, action] : cases)
        EXPECT_EQ(failureOf(action), prefix + builder + " Error ConvertTypeOptions" + types);
    // SourceStoreType is unset for this kind, so the description ends with an empty value.
    EXPECT_EQ(types, ": ConvertType: TableToMongoCollectionSet, SourceType: Table, "
                     "DestType: MongoCollectionSet, SourceStoreType: ");
}

// An empty TObject subclass, registered under the executor class name so CreateExecutor has
// something to build.
class TTestExecutor : public TObject
{
};

// Keeps the log file name the factory passes in, so the test can check it arrived.
class TTestLogOutputer : public TObject, public ILogFileOutputer
{
public:
    std::string LogFileName;
    void SetLogFileName(const std::string &logFileName) override { LogFileName = logFileName; }
};

// Class registrations are global, so the test unregisters first to check the missing-class error
// and unregisters both names at the end so other tests are not affected.
TEST_F(TSessionObjectFactoryTest, ExecutorAndOutputerAreMadeByName)
{
    TRttiUtil::Unregister(ConvertSessionExecutorClassName);
    EXPECT_EQ(failureOf([&] { m_factory.CreateExecutor("a.uld"); }),
              std::string("Can not find class type: ") + ConvertSessionExecutorClassName);
    TRttiUtil::RegisterType<TTestExecutor>(ConvertSessionExecutorClassName);
    EXPECT_NE(dynamic_cast<TTestExecutor *>(m_factory.CreateExecutor("a.uld").get()), nullptr);

    // A type registered under the outputer name that does not implement ILogFileOutputer fails
    // with a cast error that names its real type.
    TRttiUtil::RegisterType<TTestExecutor>(LogConvertOutputerClassName);
    EXPECT_EQ(failureOf([&] { m_factory.CreateOutputer("a.uld", "run.log"); }),
              "Cast Error: TObject to ILogFileOutputer, Real type: TTestExecutor");
    TRttiUtil::RegisterType<TTestLogOutputer>(LogConvertOutputerClassName);
    std::unique_ptr<TObject> outputer = m_factory.CreateOutputer("a.uld", "run.log");
    EXPECT_EQ(dynamic_cast<TTestLogOutputer &>(*outputer).LogFileName, "run.log");
    TRttiUtil::Unregister(ConvertSessionExecutorClassName);
    TRttiUtil::Unregister(LogConvertOutputerClassName);
}

// Reports a fixed provider name, which the factory turns into the connection kind "Mysql".
class TTestConnection : public IProviderConnection
{
public:
    std::string ProviderName() const override { return "MySQL"; }
};

// Records the connection the factory hands over, so the test can check it is the source
// connection.
class TTestReader : public TObject, public IConnectionReader
{
public:
    IProviderConnection *Connection = nullptr;
    void SetConnection(IProviderConnection &connection) override { Connection = &connection; }
};

// The factory builds its reader from the registered class and passes it the connection set on the
// factory; the registration is removed afterwards.
TEST_F(TSessionObjectFactoryTest, ReadersAreMadeForTheSourceConnection)
{
    TRttiUtil::RegisterType<TTestReader>(UniDBReaderClassName);
    TTestConnection connection;
    TDBConvertObjectFactory factory;
    factory.Connection = &connection;
    EXPECT_EQ(factory.ConnectionKind(), "Mysql");
    std::unique_ptr<TObject> reader = factory.NewReader();
    EXPECT_EQ(dynamic_cast<TTestReader &>(*reader).Connection, &connection);
    TRttiUtil::Unregister(UniDBReaderClassName);
}

} // namespace
