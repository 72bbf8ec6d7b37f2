// The destination side of the tables-to-collections item map and its field map texts.

#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UFieldsMapStringTranslator.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoCollectionItemMapDestColumnOptions.h"
#include "UMongoCollectionsContainOptions.h"
#include "USourceOptions.h"
#include "USourceSetOptions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Source options of a table whose columns are known from its last preview.
class TColumnsSourceOptions : public TSourceOptions
{
public:
    // Each override is a no-op or returns a fixed value, so the tests depend only on the origin
    // columns set in SetUp; SameAs returns true for any model.
    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &) const override { return true; }
    std::string GetItemName() const override { return "t"; }
    std::string GetTableName() const override { return "t"; }
    void SetItem(const std::string &) override {}
    void PrepareConvert() override {}
    TDataReader *DataReader() override { return nullptr; }
    TTableStruct *TableStruct() override { return nullptr; }
};

class TMongoItemMapDestOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder("item-map-dest");
        // Three origin columns give the positions that column indexes count from: id is 0, name is
        // 1, note is 2.
        auto source = std::make_unique<TColumnsSourceOptions>();
        source->OriginColumnNames = {"id", "name", "note"};
        // The raw pointer is taken before the move; the source set owns the object from then on,
        // so m_source stays valid only while m_sourceSet lives. The same holds for m_dest and
        // m_contain under m_destSet.
        m_source = source.get();
        m_sourceSet = std::make_unique<T1ItemSourceSetOptions>("Table", std::move(source));
        auto dest = std::make_unique<TMongoCollectionDestOptions>();
        m_dest = dest.get();
        auto contain = std::make_unique<TMongoCollectionsContainOptions>();
        m_contain = contain.get();
        // With "orders" as the only known collection, GetDestItemName treats "orders" in any case
        // as existing and other names as new.
        m_contain->CollectionNames = {"orders"};
        m_destSet = std::make_unique<TNItemDestSetOptions>("MongoCollection", std::move(dest),
                                                           std::move(contain));
        // The options keep the address of the fixture's list, so a test that assigns m_items
        // changes what m_options reads, and LoadFromIni rewrites m_items itself.
        m_options.Items = &m_items;
        m_options.SourceSet = m_sourceSet.get();
        m_options.DestSet = m_destSet.get();
    }

    // Each call rewrites the same file in the temporary folder, so a test sees only the content it
    // passed last.
    std::string sessionFile(const std::string &content)
    {
        const std::string fileName = m_folder + "/session.ula";
        WriteFile(fileName, content);
        return fileName;
    }

    std::string m_folder;
    TColumnsSourceOptions *m_source = nullptr;
    std::unique_ptr<TSourceSetOptions> m_sourceSet;
    TMongoCollectionDestOptions *m_dest = nullptr;
    TMongoCollectionsContainOptions *m_contain = nullptr;
    std::unique_ptr<TNItemDestSetOptions> m_destSet;
    TItemMapItems m_items;
    // Declared last, so it is destroyed first, before the list and the sets it points at.
    TMongoCollectionItemMapDestColumnOptions m_options;
};

// The translator stores the two addresses only, so both options must outlive it.
TFieldsMapStringTranslator translatorOf(TSourceOptions &source, TDestOptions &dest)
{
    TFieldsMapStringTranslator translator;
    translator.SourceOptions = &source;
    translator.DestOptions = &dest;
    return translator;
}

} // namespace

TEST_F(TMongoItemMapDestOptionsTest, FieldMapTextsTurnIntoSelectionAndFields)
{
    struct TCase
    {
        const char *Text;
        const char *Indexes;
        const char *Columns;
        const char *Fields;
        const char *Flagged;
    };
    // Each entry reads include;column;field;format;flag. In the first case, id (index 0) and note
    // (index 2) are included, so the indexes are 0 and 2 and the fields are id and remark; name,
    // marked 0, is left out.
    const TCase cases[] = {
        {"-1;id;id;;0|0;name;;;0|-1;note;remark;;0", "0\r\n2\r\n", "id\r\nnote\r\n",
         "id\r\nremark\r\n", ""},
        // Other boolean texts are read too; format and flag may be absent.
        {"true;id;key|1;name;label;yyyy-mm-dd;-1|FALSE;note", "0\r\n1\r\n", "id\r\nname\r\n",
         "key\r\nlabel\r\n", "label\r\n"},
        {"", "", "", "", ""},
    };
    // Every case starts with a stale destination item and name already selected. The expected
    // lists hold neither, so TextToOptions replaces what was there rather than adding to it, and
    // the empty text clears everything.
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Text);
        TMongoCollectionDestOptions dest;
        dest.AddItem(TDestItemInfo{"stale", "", "", false});
        m_source->AddSelectedColumn(1, "name");
        TFieldsMapStringTranslator translator = translatorOf(*m_source, dest);
        translator.TextToOptions(entry.Text);
        EXPECT_EQ(m_source->ColumnIndexes.Text(), entry.Indexes);
        EXPECT_EQ(m_source->SelectedColumnNames.Text(), entry.Columns);
        EXPECT_EQ(dest.DestFieldNames.Text(), entry.Fields);
        EXPECT_EQ(dest.FlaggedNames.Text(), entry.Flagged);
        // The MongoDB destination keeps no formats.
        EXPECT_TRUE(dest.Formats.IsEmpty());
    }
}

TEST(TFieldsMapStringTranslator, EveryEntryWithWhatItHolds)
{
    // Entry two is excluded, so its flag x is not read as a boolean. Entry three has only two
    // parts, so its field stays empty.
    const std::vector<TFieldsMapEntry> entries =
        ParseFieldsMap("-1;id;key;;0|0;a,b;;;x|true;note|1;when;at;yyyy-mm-dd;-1");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].Include);
    EXPECT_EQ(entries[0].DestField, "key");
    // An entry that is not converted keeps its name; its flag is not read.
    EXPECT_FALSE(entries[1].Include);
    EXPECT_EQ(entries[1].SourceColumn, "a,b");
    EXPECT_EQ(entries[2].SourceColumn, "note");
    EXPECT_EQ(entries[2].DestField, "");
    EXPECT_EQ(entries[3].Format, "yyyy-mm-dd");
    EXPECT_TRUE(entries[3].Flag);
    EXPECT_TRUE(ParseFieldsMap("").empty());
    // yes is not among the boolean texts that are accepted, so parsing the whole map fails.
    EXPECT_THROW(ParseFieldsMap("yes;id;id"), EConvertError);
}

TEST_F(TMongoItemMapDestOptionsTest, AnIncludeFlagThatIsNoBooleanFailsTheMap)
{
    TMongoCollectionDestOptions dest;
    TFieldsMapStringTranslator translator = translatorOf(*m_source, dest);
    try {
        // The first entry parses, but the second entry's include text stops the whole call with an
        // EConvertError that names the bad text.
        translator.TextToOptions("-1;id;id;;0|maybe;name;name;;0");
        FAIL() << "no error";
    } catch (const EConvertError &error) {
        EXPECT_EQ(error.Message(), "'maybe' is not a valid boolean value");
    }
}

TEST_F(TMongoItemMapDestOptionsTest, OptionsGiveTheFieldMapTextOfEveryColumn)
{
    TMongoCollectionDestOptions dest;
    m_source->AddSelectedColumn(0, "id");
    m_source->AddSelectedColumn(2, "note");
    dest.AddItem(TDestItemInfo{"key", "", "", false});
    dest.AddItem(TDestItemInfo{"remark", "", "", true});
    // Selected columns pair with destination items in order: id goes to key and note goes to
    // remark. Name is unselected and comes out as 0;name;;;0. Remark was added flagged, so its
    // flag is written as -1.
    TFieldsMapStringTranslator translator = translatorOf(*m_source, dest);
    const std::string text = translator.OptionsToText();
    EXPECT_EQ(text, "-1;id;key;;0|0;name;;;0|-1;note;remark;;-1");
    // And back to the same options.
    TMongoCollectionDestOptions again;
    TFieldsMapStringTranslator back = translatorOf(*m_source, again);
    back.TextToOptions(text);
    EXPECT_EQ(back.OptionsToText(), text);
}

TEST_F(TMongoItemMapDestOptionsTest, WritesAndReadsTheItemListAndFieldMaps)
{
    // Items are written as include;source;destination, with true as -1 and false as 0. The
    // excluded skip entry is still saved, as the expected CollectionMaps line shows.
    m_items = {{true, "orders", "orders"},
               {false, "skip", "To Be Created"},
               {true, "my table", "To Be Created"}};
    m_options.FieldsMaps.SetValues("orders", "-1;id;id;;0|0;name;;;0");
    m_options.FieldsMaps.SetValues("my table", "-1;a, b;a_b;;0");
    // The map of "my table" holds a comma, so it is saved quoted. That keeps it one entry of the
    // comma-separated FieldsMaps value.
    const std::string fileName = sessionFile("[Convert]\r\n");
    m_options.SaveToIni(fileName, "Convert");
    EXPECT_EQ(ReadFile(fileName),
              "[Convert]\r\n"
              "CollectionMaps=-1;orders;orders|0;skip;To Be Created|-1;my table;To Be Created\r\n"
              "FieldsMaps=orders=-1;id;id;;0|0;name;;;0,\"my table=-1;a, b;a_b;;0\"\r\n");

    // The list starts with an entry that is not in the file, which shows that loading replaces the
    // list rather than adding to it.
    TItemMapItems items{{true, "left", "over"}};
    TMongoCollectionItemMapDestColumnOptions loaded;
    loaded.Items = &items;
    loaded.LoadFromIni(fileName, "Convert");
    // Only included entries are read back.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], (TItemMapItem{true, "my table", "To Be Created"}));
    // A column name with a comma stays one name.
    EXPECT_EQ(loaded.FieldsMaps.Text(),
              "orders=-1;id;id;;0|0;name;;;0\r\nmy table=-1;a, b;a_b;;0\r\n");
    // The loaded options match the saved ones; changing one stored map breaks the match.
    EXPECT_TRUE(loaded.SameAs(m_options));
    loaded.FieldsMaps.SetValues("orders", "-1;id;ID;;0");
    EXPECT_FALSE(loaded.SameAs(m_options));
}

TEST_F(TMongoItemMapDestOptionsTest, FilesWithoutKeysHaveNoItemsAndNoMaps)
{
    m_items = {{true, "t", "t"}};
    m_options.FieldsMaps.Add("t=x");
    // The file has neither CollectionMaps nor FieldsMaps, so loading empties both the item list
    // and the maps. Its SelectedItems key has no effect on either.
    m_options.LoadFromIni(sessionFile("[Convert]\r\nSelectedItems=t\r\n"), "Convert");
    EXPECT_TRUE(m_items.empty());
    EXPECT_TRUE(m_options.FieldsMaps.IsEmpty());
}

TEST_F(TMongoItemMapDestOptionsTest, TheItemsDestinationIsItsListEntry)
{
    m_items = {{true, "a", "x"}, {true, "b", "To Be Created"}};
    EXPECT_EQ(m_options.GetDestItem(1), "To Be Created");
    // Index 2 is one past the two entries, so the call throws instead of returning a value.
    EXPECT_THROW(m_options.GetDestItem(2), Exception);
}

TEST_F(TMongoItemMapDestOptionsTest, ANewCollectionGetsEveryColumnAndItsMapIsStored)
{
    EXPECT_EQ(m_options.GetDestItemName("customers"), "customers");
    EXPECT_TRUE(m_options.IsNewCollection);
    // A map is stored for the new collection, but PrepareItemFields does not use it. Every origin
    // column is mapped to a field of its own name, and that map replaces the stored one.
    m_options.FieldsMaps.SetValues("customers", "-1;id;key;;0");
    m_options.PrepareItemFields("customers");
    EXPECT_EQ(m_source->SelectedColumnNames.Text(), "id\r\nname\r\nnote\r\n");
    EXPECT_EQ(m_dest->DestFieldNames.Text(), "id\r\nname\r\nnote\r\n");
    EXPECT_EQ(m_options.FieldsMaps.Values("customers"),
              "-1;id;id;;0|-1;name;name;;0|-1;note;note;;0");
}

TEST_F(TMongoItemMapDestOptionsTest, AnExistingCollectionTakesTheStoredMap)
{
    // Compared without regard to case, and as the collection name the item is written to.
    EXPECT_EQ(m_options.GetDestItemName("ORDERS"), "ORDERS");
    EXPECT_FALSE(m_options.IsNewCollection);
    m_contain->CollectionNames.Add("shop_items");
    m_options.GetDestItemName("shop/items");
    EXPECT_FALSE(m_options.IsNewCollection);

    // Only name is included, so the source index becomes 1 and the single field becomes title. The
    // stored map is kept, and the count stays 1.
    m_options.FieldsMaps.SetValues("orders", "0;id;;;0|-1;name;title;;0|0;note;;;0");
    m_options.PrepareItemFields("orders");
    EXPECT_EQ(m_source->ColumnIndexes.Text(), "1\r\n");
    EXPECT_EQ(m_dest->DestFieldNames.Text(), "title\r\n");
    EXPECT_EQ(m_options.FieldsMaps.Count(), 1);
}

TEST_F(TMongoItemMapDestOptionsTest, AnExistingCollectionWithoutStoredMapTakesEveryColumn)
{
    // Orders exists, but nothing is stored for it, so every origin column goes to a field of the
    // same name.
    m_options.GetDestItemName("orders");
    ASSERT_FALSE(m_options.IsNewCollection);
    m_options.PrepareItemFields("orders");
    EXPECT_EQ(m_dest->DestFieldNames.Text(), "id\r\nname\r\nnote\r\n");
    // Nothing is stored for it: the session stays as the user saved it.
    EXPECT_TRUE(m_options.FieldsMaps.IsEmpty());
}
