// The collection destination and the collections container: their session keys, comparison
// and how they configure the writer.

#include "UDBToMongoSessionObjectFactory.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionItemMapDestColumnOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "UMongoDestClasses.h"
#include "UMongoWriter.h"
#include "UMyIniFile.h"
#include "URttiUtil.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

// Each test gets its own fixture, and SetUp runs before the test body, so m_folder is always set
// before the first sessionFile call. Every call to sessionFile names the same session.uld in that
// folder, so a test that calls it more than once keeps working on one path.
class TMongoCollectionDestOptionsTest : public testing::Test
{
protected:
    void SetUp() override { m_folder = MakeTempFolder("dest-options"); }

    // Returns the path as well as writing it, so a test can hand it to LoadFromIni or SaveToIni
    // and match it against the file name an EConvertError message quotes.
    std::string sessionFile(const std::string &content)
    {
        const std::string fileName = m_folder + "/session.uld";
        WriteFile(fileName, content);
        return fileName;
    }

    std::string m_folder;
};

// Format and NULLIF are empty and the flag is false, so only the name reaches what the tests save,
// load or compare.
TDestItemInfo nameOnly(const std::string &name)
{
    return TDestItemInfo{name, std::string(), std::string(), false};
}

} // namespace

// SaveToIni adds its keys after what the section already holds, in a fixed order. BinaryAs is
// written as auto although the test never sets it, and the enum values are written in lower case.
TEST_F(TMongoCollectionDestOptionsTest, WritesItsKeysInOrder)
{
    TMongoCollectionDestOptions options;
    options.Collection = "orders";
    options.LoadType = "Replace";
    options.BatchSize = 500;
    options.Writers = 3;
    options.DecimalAs = TDecimalAs::Decimal128;
    // The empty third name still counts as a field, so DestFields ends in a separator:
    // "id|total|".
    for (const char *name : {"id", "total", ""})
        options.AddItem(nameOnly(name));
    // The ConvertType line is already in the section, and the expected text keeps it ahead of the
    // keys SaveToIni adds.
    const std::string fileName =
        sessionFile("[Convert]\r\nConvertType=TableToMongoCollection\r\n");
    options.SaveToIni(fileName, "Convert");
    EXPECT_EQ(ReadFile(fileName), "[Convert]\r\nConvertType=TableToMongoCollection\r\n"
                                  "Collection=orders\r\nLoadType=Replace\r\n"
                                  "DestFields=id|total|\r\nBatchSize=500\r\nWriters=3\r\n"
                                  "DecimalAs=decimal128\r\nBinaryAs=auto\r\n");
}

// Each case loads one section over options that already hold a field, so the expected values show
// what a load replaces and what it defaults.
TEST_F(TMongoCollectionDestOptionsTest, ReadsItsKeys)
{
    struct TCase
    {
        const char *Content;
        const char *Collection;
        const char *LoadType;
        const char *Fields;
        int BatchSize;
        // Cases that give no Writers value expect the automatic choice.
        int Writers = TMongoWriterPool::AutomaticWriters;
    };
    // Worked rules: BatchSize 0 or -3 becomes 1, while "many" keeps the default of 1000. An empty
    // DestFields line gives an empty list, not one empty field. Writers 0 becomes 1 and 99 becomes
    // 16, and text that is not a number counts as no number.
    const TCase cases[] = {
        {"", "", "", "", 1000},
        {"Collection=c\r\nLoadType=Append\r\nDestFields=a|b\r\nBatchSize=1\r\n", "c", "Append",
         "a\r\nb\r\n", 1},
        // A trailing separator stands for one more, empty, field; blanks around are cut.
        {"DestFields= a|b| \r\n", "", "", "a\r\nb\r\n\r\n", 1000},
        {"DestFields=|x\r\n", "", "", "\r\nx\r\n", 1000},
        {"DestFields=\r\nBatchSize=0\r\n", "", "", "", 1},
        {"BatchSize=-3\r\n", "", "", "", 1},
        {"BatchSize=many\r\n", "", "", "", 1000},
        {"BatchSize=250\r\n", "", "", "", 250},
        // Writers stay within what the program opens; a number the session names is kept as
        // it always was (an explicit 2 stays 2), and only no number is the automatic choice.
        {"Writers=1\r\n", "", "", "", 1000, 1},
        {"Writers=0\r\n", "", "", "", 1000, 1},
        {"Writers=2\r\n", "", "", "", 1000, 2},
        {"Writers=99\r\n", "", "", "", 1000, 16},
        {"Writers=some\r\n", "", "", "", 1000, TMongoWriterPool::AutomaticWriters},
        {"Writers=\r\n", "", "", "", 1000, TMongoWriterPool::AutomaticWriters},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Content);
        const std::string fileName = sessionFile(std::string("[Convert]\r\n") + entry.Content);
        TMongoCollectionDestOptions options;
        // No case expects "stale", so LoadFromIni replaces the field list rather than adding to
        // it, even when the file has no DestFields key.
        options.AddItem(nameOnly("stale"));
        options.LoadFromIni(fileName, "Convert");
        EXPECT_EQ(options.Collection, entry.Collection);
        EXPECT_EQ(options.LoadType, entry.LoadType);
        // Text() ends every name with CRLF, so the three names "a", "b" and "" give
        // "a\r\nb\r\n\r\n".
        EXPECT_EQ(options.DestFieldNames.Text(), entry.Fields);
        EXPECT_EQ(options.BatchSize, entry.BatchSize);
        EXPECT_EQ(options.Writers, entry.Writers);
        // Formats stays empty after every load, whatever the section holds.
        EXPECT_TRUE(options.Formats.IsEmpty());
    }
}

// Sessions without the keys keep the kinds' rule; a text that names no kind is refused with
// the key, the text and the file rather than read as some kind.
TEST_F(TMongoCollectionDestOptionsTest, ReadsTheValueKindsAndRefusesUnknownOnes)
{
    struct TCase
    {
        const char *Content;
        TDecimalAs Decimal;
        TBinaryAs Binary;
    };
    // Matching ignores case and surrounding blanks ("HEX", " decimal128 "), and a missing or empty
    // key gives Auto.
    const TCase cases[] = {
        {"", TDecimalAs::Auto, TBinaryAs::Auto},
        {"DecimalAs=Double\r\nBinaryAs=HEX\r\n", TDecimalAs::Double, TBinaryAs::Hex},
        {"DecimalAs= decimal128 \r\nBinaryAs=binary\r\n", TDecimalAs::Decimal128,
         TBinaryAs::Binary},
        {"DecimalAs=\r\nBinaryAs=auto\r\n", TDecimalAs::Auto, TBinaryAs::Auto},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Content);
        TMongoCollectionDestOptions options;
        // Setting Double first shows that a missing or empty DecimalAs resets the value to Auto
        // instead of keeping what the object held.
        options.DecimalAs = TDecimalAs::Double;
        options.LoadFromIni(sessionFile(std::string("[Convert]\r\n") + entry.Content), "Convert");
        EXPECT_EQ(options.DecimalAs, entry.Decimal);
        EXPECT_EQ(options.BinaryAs, entry.Binary);
    }
    // "decimal" is none of the three accepted words, so loading this section must throw.
    const std::string fileName = sessionFile("[Convert]\r\nDecimalAs=decimal\r\n");
    TMongoCollectionDestOptions options;
    try {
        options.LoadFromIni(fileName, "Convert");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError &error) {
        // The message has the form key=text, then "in" and the file, then the accepted words.
        EXPECT_EQ(error.Message(), "DecimalAs=decimal in " + fileName +
                                       ": auto, double or decimal128 expected");
    }
    // The container refuses an unknown BinaryAs with the same exception type as the single
    // collection.
    TMongoCollectionsContainOptions contain;
    EXPECT_THROW(contain.LoadFromIni(sessionFile("[Convert]\r\nBinaryAs=base64\r\n"), "Convert"),
                 EConvertError);
}

// UpdateBatchSize is read (never written) and reaches the writer, also through the options of
// several collections; a value that is no count of statements is refused, naming the key.
TEST_F(TMongoCollectionDestOptionsTest, UpdateBatchSizeReachesTheWriterOrIsRefused)
{
    // The blanks around 7 are trimmed before the number is read.
    const std::string fileName = sessionFile("[Convert]\r\nUpdateBatchSize= 7 \r\n");
    TMongoCollectionDestOptions options;
    options.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(options.UpdateBatchSize, 7);
    // Here the writer receives UpdateBatchSize through ConfigureDataWriter, after the load.
    options.ConfigureDataWriter();
    EXPECT_EQ(options.Writer()->UpdateBatchSize, 7);
    TMongoCollectionsContainOptions contain;
    contain.LoadFromIni(fileName, "Convert");
    TMongoCollectionDestOptions item;
    // An empty set item is enough for the container to pass its UpdateBatchSize on to the
    // collection options.
    contain.ApplyItem(item, TDestSetItem{});
    EXPECT_EQ(item.UpdateBatchSize, 7);
    // Loading a section without the key brings the value back to 0 rather than keeping the 7 read
    // before.
    options.LoadFromIni(sessionFile("[Convert]\r\n"), "Convert");
    EXPECT_EQ(options.UpdateBatchSize, 0) << "the writer's choice for the server";
    // Refused cases are zero, a negative number, text, and a number above 2147483647, the largest
    // value the message allows.
    for (const char *text : {"0", "-3", "many", "99999999999"}) {
        SCOPED_TRACE(text);
        const std::string refused =
            sessionFile(std::string("[Convert]\r\nUpdateBatchSize=") + text + "\r\n");
        try {
            options.LoadFromIni(refused, "Convert");
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message(), std::string("UpdateBatchSize=") + text + " in " + refused +
                                           ": a whole number of statements from 1 to "
                                           "2147483647 expected");
        }
    }
}

// The collection name holds a blank and a field holds an underscore, and both survive the round
// trip. SameAs is checked in both directions for this pair.
TEST_F(TMongoCollectionDestOptionsTest, SaveAndLoadGiveEqualOptions)
{
    TMongoCollectionDestOptions saved;
    saved.Collection = "a b";
    saved.LoadType = "Append";
    saved.BatchSize = 7;
    saved.DecimalAs = TDecimalAs::Double;
    saved.BinaryAs = TBinaryAs::Binary;
    saved.AddItem(nameOnly("x"));
    saved.AddItem(nameOnly("y_z"));
    const std::string fileName = sessionFile("");
    saved.SaveToIni(fileName, "Convert");
    TMongoCollectionDestOptions loaded;
    loaded.LoadFromIni(fileName, "Convert");
    EXPECT_TRUE(loaded.SameAs(saved));
    EXPECT_TRUE(saved.SameAs(loaded));
}

TEST_F(TMongoCollectionDestOptionsTest, SameAsComparesWhatTheFileKeeps)
{
    // Each call builds a new object, so every case changes only its own copy and the reference is
    // left as built.
    const auto base = [] {
        auto options = std::make_unique<TMongoCollectionDestOptions>();
        options->Collection = "c";
        options->LoadType = "Append";
        options->AddItem(nameOnly("a"));
        return options;
    };
    const auto reference = base();
    struct TCase
    {
        const char *Change;
        void (*Apply)(TMongoCollectionDestOptions &);
        bool Same;
    };
    // Collection and LoadType are compared with case, so "C" and "append" count as changes.
    const TCase cases[] = {
        {"nothing", [](TMongoCollectionDestOptions &) {}, true},
        {"collection case", [](TMongoCollectionDestOptions &o) { o.Collection = "C"; }, false},
        {"load type case", [](TMongoCollectionDestOptions &o) { o.LoadType = "append"; }, false},
        {"batch size", [](TMongoCollectionDestOptions &o) { o.BatchSize = 10; }, false},
        {"decimals",
         [](TMongoCollectionDestOptions &o) { o.DecimalAs = TDecimalAs::Decimal128; }, false},
        {"binaries", [](TMongoCollectionDestOptions &o) { o.BinaryAs = TBinaryAs::Hex; }, false},
        {"a field", [](TMongoCollectionDestOptions &o) { o.AddItem(nameOnly("b")); }, false},
        // NULLIF texts, formats and flags are not stored, so they do not count: a session the
        // field map page filled is the same as the file it was saved to.
        {"a NULLIF text",
         [](TMongoCollectionDestOptions &o) { o.NullIfValues.SetValues("a", "NULL"); }, true},
        {"a format", [](TMongoCollectionDestOptions &o) { o.Formats.SetValues("a", "yyyy"); },
         true},
        {"a flag", [](TMongoCollectionDestOptions &o) { o.FlaggedNames.Add("a"); }, true},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Change);
        const auto changed = base();
        entry.Apply(*changed);
        EXPECT_EQ(changed->SameAs(*reference), entry.Same);
    }
}

// Field names are stored as given, but the writer gets "/" replaced by "_". LoadType reaches the
// writer with its case unchanged.
TEST_F(TMongoCollectionDestOptionsTest, ConfiguresItsWriter)
{
    TMongoCollectionDestOptions options;
    options.Collection = "orders";
    options.LoadType = "REPLACE";
    options.BatchSize = 1;
    options.DecimalAs = TDecimalAs::Double;
    options.BinaryAs = TBinaryAs::Binary;
    options.AddItem(nameOnly("a/b"));
    options.AddItem(nameOnly("c"));
    // The writer exists before ConfigureDataWriter is called. With BatchSize 1, DataWriter hands
    // back that same writer instead of a pool.
    ASSERT_NE(options.Writer(), nullptr);
    EXPECT_EQ(options.DataWriter(), options.Writer());
    options.ConfigureDataWriter();
    TMongoWriter &writer = *options.Writer();
    EXPECT_EQ(writer.CollectionName, "orders");
    EXPECT_EQ(writer.LoadType, "REPLACE");
    EXPECT_EQ(writer.BatchSize(), 1);
    // A batch size of 1 means the writer does not work in batches.
    EXPECT_FALSE(writer.IsBatch());
    EXPECT_EQ(writer.DecimalAs, TDecimalAs::Double);
    EXPECT_EQ(writer.BinaryAs, TBinaryAs::Binary);
    EXPECT_EQ(writer.FieldNames().Text(), "a_b\r\nc\r\n");
    // The short description is "Collection: " followed by the name, and the destination name is
    // the collection itself.
    EXPECT_EQ(options.GetShortDescription(), "Collection: orders");
    EXPECT_EQ(options.GetDestName(), "orders");
    EXPECT_TRUE(options.RemapEachItem());
    EXPECT_TRUE(options.CanConvert());
}

// SetDestFields replaces the names and remaps the writer. The writer's row document is compared by
// address before and after, which shows a new document is started.
TEST_F(TMongoCollectionDestOptionsTest, SetDestFieldsRemapsTheWriterAndStartsANewDocument)
{
    TMongoCollectionDestOptions options;
    options.AddItem(nameOnly("old"));
    options.ConfigureDataWriter();
    // The address is taken before the change, so the check below sees whether a different object
    // is in use afterwards.
    IBSONDocument *before = &options.Writer()->RowDocument();
    options.SetDestFields({"x", "y/z"});
    EXPECT_EQ(options.DestFieldNames.Text(), "x\r\ny/z\r\n");
    EXPECT_EQ(options.Writer()->FieldNames().Text(), "x\r\ny_z\r\n");
    EXPECT_NE(&options.Writer()->RowDocument(), before);
}

// AddMappedItem keeps the name, the NULLIF text and the flag, but FieldFormat reads empty although
// "yyyy-mm-dd" was passed.
TEST_F(TMongoCollectionDestOptionsTest, NeverStoresFormats)
{
    TMongoCollectionDestOptions options;
    options.AddMappedItem(TDestItemInfo{"created", "yyyy-mm-dd", "NULL", true});
    EXPECT_EQ(options.FieldName(0), "created");
    EXPECT_EQ(options.FieldFormat(0), "");
    EXPECT_EQ(options.FieldNullIf(0), "NULL");
    EXPECT_TRUE(options.FieldFlag(0));
}

// With no collection name, Prepare empties FieldNames, so a list left from before does not stay.
TEST_F(TMongoCollectionDestOptionsTest, ADestinationWithoutCollectionAsksTheServerNothing)
{
    TMongoCollectionDestOptions options;
    options.FieldNames.Add("stale");
    options.Prepare();
    EXPECT_TRUE(options.FieldNames.IsEmpty());
}

// The container writes LoadType, BatchSize, Writers, DecimalAs and BinaryAs, but no Collection or
// DestFields. Its SameAs counts Writers and compares LoadType with case.
TEST_F(TMongoCollectionDestOptionsTest, ContainerKeysAndComparison)
{
    TMongoCollectionsContainOptions saved;
    saved.LoadType = "Replace";
    saved.BatchSize = 20;
    saved.Writers = 4;
    saved.BinaryAs = TBinaryAs::Hex;
    const std::string fileName = sessionFile("[Convert]\r\n");
    saved.SaveToIni(fileName, "Convert");
    EXPECT_EQ(ReadFile(fileName), "[Convert]\r\nLoadType=Replace\r\nBatchSize=20\r\nWriters=4\r\n"
                                  "DecimalAs=auto\r\nBinaryAs=hex\r\n");
    TMongoCollectionsContainOptions loaded;
    loaded.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(loaded.LoadType, "Replace");
    EXPECT_EQ(loaded.BatchSize, 20);
    EXPECT_EQ(loaded.Writers, 4);
    EXPECT_EQ(loaded.BinaryAs, TBinaryAs::Hex);
    EXPECT_TRUE(loaded.SameAs(saved));
    loaded.Writers = 1;
    EXPECT_FALSE(loaded.SameAs(saved));
    loaded.Writers = 4;
    loaded.LoadType = "replace";
    EXPECT_FALSE(loaded.SameAs(saved));

    // A section without keys gives an empty load type, a batch size of 1000 and the automatic
    // writer count.
    TMongoCollectionsContainOptions defaults;
    defaults.LoadFromIni(sessionFile(""), "Convert");
    EXPECT_EQ(defaults.LoadType, "");
    EXPECT_EQ(defaults.BatchSize, 1000);
    EXPECT_EQ(defaults.Writers, TMongoWriterPool::AutomaticWriters);

    // Automatic is the key left out, also where an explicit number stood.
    saved.Writers = TMongoWriterPool::AutomaticWriters;
    // Saving the automatic count leaves the Writers key out, although the previous save wrote 4.
    // Reading the file back then gives automatic, since a missing key means automatic.
    saved.SaveToIni(fileName, "Convert");
    EXPECT_EQ(ReadFile(fileName), "[Convert]\r\nLoadType=Replace\r\nBatchSize=20\r\n"
                                  "DecimalAs=auto\r\nBinaryAs=hex\r\n");
    loaded.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(loaded.Writers, TMongoWriterPool::AutomaticWriters);
}

// One writer, and row-by-row writing, keep the one connection's writer itself; more writers
// put a pool over it, rebuilt when the count changes.
TEST_F(TMongoCollectionDestOptionsTest, MoreWritersThanOneMakeAPoolOverTheWriter)
{
    TMongoCollectionDestOptions options;
    options.AddItem(nameOnly("a"));
    // A single writer makes DataWriter the writer itself.
    options.Writers = 1;
    options.ConfigureDataWriter();
    EXPECT_EQ(options.DataWriter(), options.Writer());
    options.Writers = 2;
    // Two writers but row-by-row writing (BatchSize 1) still keep the writer itself.
    options.BatchSize = 1;
    options.ConfigureDataWriter();
    EXPECT_EQ(options.DataWriter(), options.Writer());
    // With batches of 100 and two writers, DataWriter becomes a pool of 2 that reports the same
    // field names as the writer.
    options.BatchSize = 100;
    options.ConfigureDataWriter();
    auto *pool = dynamic_cast<TMongoWriterPool *>(options.DataWriter());
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->WriterCount(), 2);
    EXPECT_EQ(pool->FieldNames().Text(), "a\r\n");
    // Changing the count to 3 and configuring again gives a pool of 3, found again through
    // DataWriter.
    options.Writers = 3;
    options.ConfigureDataWriter();
    pool = dynamic_cast<TMongoWriterPool *>(options.DataWriter());
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->WriterCount(), 3);
    // A number the session names is honoured from the first row on.
    EXPECT_FALSE(pool->Automatic());
    EXPECT_EQ(pool->WritersUsed(), 3);
}

// Automatic: a pool that starts with one writer and may open one per core, up to its cap; a
// machine of one core keeps the one connection's writer.
TEST_F(TMongoCollectionDestOptionsTest, AutomaticWritersMakeAPoolThatStartsWithOneWriter)
{
    TMongoCollectionDestOptions options;
    options.AddItem(nameOnly("a"));
    // The count starts out automatic, and the test relies on that without setting it.
    EXPECT_EQ(options.Writers, TMongoWriterPool::AutomaticWriters);
    options.BatchSize = 100;
    options.ConfigureDataWriter();
    // AutomaticMost is the core count clamped to the range 1 to AutomaticCap. If
    // hardware_concurrency reports 0, the clamp yields 1 and the test takes the single-writer
    // branch.
    const int most = TMongoWriterPool::AutomaticMost();
    EXPECT_EQ(most, std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                               TMongoWriterPool::AutomaticCap));
    auto *pool = dynamic_cast<TMongoWriterPool *>(options.DataWriter());
    // On a machine where the most is one, no pool is made and DataWriter stays the writer.
    if (most <= 1) {
        EXPECT_EQ(options.DataWriter(), options.Writer());
        return;
    }
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->Automatic());
    // An automatic pool holds the most writers it may use but starts by using one.
    EXPECT_EQ(pool->WriterCount(), most);
    EXPECT_EQ(pool->WritersUsed(), 1);
    // An explicit count of the same number is another pool: it opens them all at once.
    options.Writers = most;
    options.ConfigureDataWriter();
    pool = dynamic_cast<TMongoWriterPool *>(options.DataWriter());
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->Automatic());
    EXPECT_EQ(pool->WritersUsed(), most);
}

TEST_F(TMongoCollectionDestOptionsTest, ContainerKnowsNewCollectionsWithoutRegardToCase)
{
    TMongoCollectionsContainOptions contain;
    contain.CollectionNames = {"orders", "Customers"};
    // IsNewItem ignores case, so "Orders" and "customers" are known, while "order" is not.
    EXPECT_FALSE(contain.IsNewItem("Orders"));
    EXPECT_FALSE(contain.IsNewItem("customers"));
    EXPECT_TRUE(contain.IsNewItem("order"));
    // Both "/" and "\" become "_" in a collection name.
    EXPECT_EQ(contain.GetDestItemName("a/b\\c"), "a_b_c");
}

TEST_F(TMongoCollectionDestOptionsTest, ContainerAppliesAnItemToTheCollectionOptions)
{
    TMongoCollectionsContainOptions contain;
    contain.LoadType = "Replace";
    contain.BatchSize = 1;
    contain.Writers = 5;
    contain.DecimalAs = TDecimalAs::Decimal128;
    contain.BinaryAs = TBinaryAs::Hex;
    TMongoCollectionDestOptions options;
    // This field is left over from before, and the test expects ApplyItem to clear it even though
    // the call then throws.
    options.AddItem(nameOnly("left over"));
    // The collection's fields are then asked of the server: without its factory that fails
    // aloud rather than leaving the field list silently empty.
    EXPECT_THROW(contain.ApplyItem(options, TDestSetItem{"shop/orders", "orders"}),
                 EInvalidOperation);
    // The container's settings and the cleaned name "shop_orders" are all in place after the
    // throw, so they are applied before the server is asked for fields.
    EXPECT_EQ(options.Collection, "shop_orders");
    EXPECT_EQ(options.LoadType, "Replace");
    EXPECT_EQ(options.BatchSize, 1);
    EXPECT_EQ(options.Writers, 5);
    EXPECT_EQ(options.DecimalAs, TDecimalAs::Decimal128);
    EXPECT_EQ(options.BinaryAs, TBinaryAs::Hex);
    EXPECT_TRUE(options.DestFieldNames.IsEmpty());
}

TEST_F(TMongoCollectionDestOptionsTest, TheSessionFactoryFindsTheDestinationModelsByName)
{
    // The classes are registered first, so that each name below can be resolved to an object. Two
    // of the names are built with QualifiedName, and the third is a named constant.
    registerMongoDestClasses();
    EXPECT_NE(TRttiUtil::CreateObjectAs<TMongoCollectionDestOptions>(
                  TConvertSessionObjectFactory::QualifiedName("MongoCollectionDestOptions"),
                  "TMongoCollectionDestOptions"),
              nullptr);
    EXPECT_NE(TRttiUtil::CreateObjectAs<TMongoCollectionsContainOptions>(
                  TConvertSessionObjectFactory::QualifiedName("MongoCollectionsContainOptions"),
                  "TMongoCollectionsContainOptions"),
              nullptr);
    EXPECT_NE(TRttiUtil::CreateObjectAs<TMongoCollectionItemMapDestColumnOptions>(
                  MongoCollectionItemMapDestColumnOptionsClassName,
                  "TMongoCollectionItemMapDestColumnOptions"),
              nullptr);
}
