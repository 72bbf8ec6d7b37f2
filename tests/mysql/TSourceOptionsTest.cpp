/*
 * Tests the MySQL source options: TTableSourceOptions, TQuerySourceOptions and
 * TSchemaChoiceOptions. The fixture gives each test its own schema with a 12-row table t, and a
 * factory logged on to that schema. The factory is published as the process-wide source object
 * factory, so options objects built with no arguments find their connection. Tests use Prepare for
 * a preview (column names and sample rows) and LoadFromIni then PrepareConvert for a run, before
 * they read Reader(), DataReader() or DBTableStruct(). Session files round-trip through
 * LoadFromIni and SaveToIni in a [Convert] section.
 */
#include "MysqlSchemaFixture.h"
#include "TestSupport.h"
#include "UDBLogon.h"
#include "UDBObjectFactory.h"
#include "UDBTableStruct.h"
#include "UMyIniFile.h"
#include "UQuerySourceOptions.h"
#include "URttiUtil.h"
#include "USchemaChoiceOptions.h"
#include "USourceAccessPoints.h"
#include "UTableSourceOptions.h"
#include "UUniConnection.h"
#include "UUniDBReader.h"

#include <gtest/gtest.h>

namespace {

// A connected source object factory on a schema of its own, published as the process-wide
// source object factory for the duration of a test.
class TSourceOptionsTest : public TMysqlSchemaTest
{
protected:
    // Stops right after the base SetUp when SchemaReady() is false, leaving no table and a null
    // Factory.
    void SetUp() override
    {
        TMysqlSchemaTest::SetUp();
        if (!SchemaReady())
            return;
        Exec("create table t (a int, b varchar(10), c decimal(5,2))");
        // Rows come from the seq_1_to_12 sequence table. For seq 10 this gives a=10, b='n10' and
        // c=10/4, stored as 2.50 under decimal(5,2).
        Exec("insert into t select seq, concat('n', seq), seq / 4 from seq_1_to_12");
        Factory = std::make_unique<TDBObjectFactory>("Mysql");
        // The database is this test's schema, so unqualified table names resolve there.
        Factory->GetLogon().LogonFromParams(TStringList{
            "mysql_username=" + Server().User, "mysql_password=" + Server().Password,
            "mysql_server=" + Server().Host, "mysql_port=" + std::to_string(Server().Port),
            "mysql_database=" + Schema(), "mysql_unicode=True"});
        // Only the raw pointer is published. Factory keeps ownership.
        TSourceAccessPoints::SourceObjectFactory = Factory.get();
    }

    void TearDown() override
    {
        // Cleared before the factory is destroyed, so the process-wide pointer is never left
        // pointing at a freed factory.
        TSourceAccessPoints::SourceObjectFactory = nullptr;
        Factory.reset();
    }

    // Returns the path of a session.uld file whose [Convert] section is exactly the given lines.
    // An empty argument gives an empty section for SaveToIni to fill.
    std::string SessionFile(const std::string &convertSection)
    {
        const std::string fileName = MakeTempFolder("source") + "/session.uld";
        WriteFile(fileName, "[Convert]\n" + convertSection);
        return fileName;
    }

    std::unique_ptr<TDBObjectFactory> Factory;
};

} // namespace

TEST_F(TSourceOptionsTest, CreatedByNameOnTheProcessWideFactory)
{
    // Made by qualified class name with no arguments. Its schema and object list must therefore
    // come from the published factory: the connection's database and its one table t.
    std::unique_ptr<TObject> table =
        TRttiUtil::CreateObject("UTableSourceOptions.TTableSourceOptions");
    auto *tableSource = dynamic_cast<TTableSourceOptions *>(table.get());
    ASSERT_NE(tableSource, nullptr);
    EXPECT_EQ(tableSource->SchemaName(), Schema()) << "starts on the connection's database";
    EXPECT_EQ(tableSource->SchemaOptions->SchemaObjects, TStringList{"t"});
    EXPECT_EQ(tableSource->SetType, "SetType1To1");
    EXPECT_NE(TRttiUtil::CreateObject("UQuerySourceOptions.TQuerySourceOptions"), nullptr);
    EXPECT_NE(TRttiUtil::CreateObject("USchemaChoiceOptions.TSchemaChoiceOptions"), nullptr);
}

TEST_F(TSourceOptionsTest, TablePreviewReadsTenSampleRowsWithALimit)
{
    TTableSourceOptions options;
    options.SetTableName("t");
    // The preview reads the column names and the first ten rows through a schema-qualified select
    // with limit 10. Row index 9 is seq 10.
    options.Prepare();
    EXPECT_EQ(options.OriginColumnNames, (TStringList{"a", "b", "c"}));
    ASSERT_EQ(options.SampleRows.size(), 10u);
    EXPECT_EQ(options.SampleRows[0], (TStringList{"1", "n1", "0.25"}));
    EXPECT_EQ(options.SampleRows[9], (TStringList{"10", "n10", "2.50"}));
    EXPECT_EQ(options.Reader().Statement, "select * from `" + Schema() + "`.`t` limit 10");
    EXPECT_EQ(options.ItemName, "t");
    EXPECT_EQ(options.DestItemName, "t");
    // Combines the connection name with the schema-qualified table name.
    EXPECT_EQ(options.GetItemName(),
              "DB: " + Factory->GetLogon().GetConnectionName() + ", Table: " + Schema() + ".t");
}

// A preview of large values keeps what fits its byte budget (the first row always), and a run
// keeps none: an open session would otherwise hold ten such rows through the whole run.
TEST_F(TSourceOptionsTest, PreviewOfLargeValuesStopsAtItsBudgetAndARunKeepsNone)
{
    Exec("create table big (id int, body longtext)");
    Exec("insert into big select seq, repeat('x', 5000000) from seq_1_to_4");
    TTableSourceOptions options;
    options.SetTableName("big");
    options.Prepare();
    ASSERT_EQ(options.SampleRows.size(), 2u) << "5 MB fits the budget, 10 MB does not";
    EXPECT_EQ(options.SampleRows[1][0], "2");
    EXPECT_EQ(options.SampleRows[1][1].size(), 5000000u);
    EXPECT_EQ(options.SampleTexts.size(), 2u);

    // PrepareConvert drops the preview rows and sets the reader to name every column, without a
    // limit.
    options.PrepareConvert();
    EXPECT_EQ(options.OriginColumnNames, (TStringList{"id", "body"}));
    EXPECT_TRUE(options.SampleRows.empty());
    EXPECT_EQ(options.Reader().Statement, "select `id`,`body` from `" + Schema() + "`.`big`");
}

TEST_F(TSourceOptionsTest, StoredSelectionPicksAndOrdersTheColumns)
{
    // Columns holds one-based numbers, in the order of selection: 2|1 becomes zero-based indexes 1
    // and 0, reading b before a.
    const std::string fileName = SessionFile("Columns=2|1\nSelectedColumnNames=b|a\n"
                                             "SourceTable=t\nSourceSchema=" +
                                             Schema() + "\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    options.PrepareConvert();
    EXPECT_EQ(options.ColumnIndexes, (TStringList{"1", "0"}));
    EXPECT_EQ(options.Reader().Statement, "select `b`,`a` from `" + Schema() + "`.`t`");
    // For a table, DataReader hands out the configured reader itself, even with a narrower or
    // reordered selection.
    EXPECT_EQ(options.DataReader(), &options.Reader());
    EXPECT_EQ(options.DBTableStruct().SelectedFields, (TStringList{"b", "a"}));
    // Field types cover only the selected fields (varchar maps to ftWideString, int to ftInteger).
    // DBFieldTypes still holds the unselected column c.
    EXPECT_EQ(options.DBTableStruct().GetFieldTypeNames(),
              (TStringList{"b=ftWideString", "a=ftInteger"}));
    EXPECT_EQ(options.DBTableStruct().DBFieldTypes.Values("c"), "decimal(5,2)");
    const std::string description = options.Describe();
    // Describe separates its lines with CRLF.
    EXPECT_NE(description.find("Source Field DB Type:\r\na="), std::string::npos) << description;
}

TEST_F(TSourceOptionsTest, MissingSelectionSelectsAllAndSavesOneBased)
{
    const std::string fileName = SessionFile("SourceTable=t\nSourceSchema=" + Schema() + "\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    options.PrepareConvert();
    // With no stored selection, PrepareConvert selects every column in table order.
    EXPECT_EQ(options.ColumnIndexes, (TStringList{"0", "1", "2"}));
    EXPECT_EQ(options.Reader().Statement, "select `a`,`b`,`c` from `" + Schema() + "`.`t`");
    const std::string savedFile = SessionFile("");
    options.SaveToIni(savedFile, "Convert");
    const TMyIniFile ini(savedFile);
    // Saved numbers are one-based again: indexes 0,1,2 are written as 1|2|3.
    EXPECT_EQ(ini.ReadString("Convert", "Columns", ""), "1|2|3");
    EXPECT_EQ(ini.ReadString("Convert", "SelectedColumnNames", ""), "a|b|c");
    EXPECT_EQ(ini.ReadString("Convert", "SourceSchema", ""), Schema());
    // The keys appear in the order SaveToIni writes them. MapColumns and ShowViews are written
    // even though the loaded file held neither.
    EXPECT_EQ(ini.ReadSection("Convert"),
              (TStringList{"Columns", "SelectedColumnNames", "MapColumns", "SourceSchema",
                           "ShowViews", "SourceTable"}));
}

TEST_F(TSourceOptionsTest, StaleColumnNumberDropsTheSelection)
{
    const std::string fileName = SessionFile("Columns=5\nSourceTable=t\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    // Loading keeps the stale number unchecked (5 becomes index 4). Only PrepareConvert, which
    // sees t's three columns, replaces the selection with all of them.
    EXPECT_EQ(options.ColumnIndexes, TStringList{"4"});
    options.PrepareConvert();
    EXPECT_EQ(options.ColumnIndexes, (TStringList{"0", "1", "2"}));
}

TEST_F(TSourceOptionsTest, NonNumericColumnsFailLoading)
{
    const std::string fileName = SessionFile("Columns=1|x\nSourceTable=t\n");
    TTableSourceOptions options;
    // A non-numeric entry fails the whole load with EConvertError.
    EXPECT_THROW(options.LoadFromIni(fileName, "Convert"), EConvertError);
}

TEST_F(TSourceOptionsTest, EmptySchemaUsesTheTableAlone)
{
    const std::string fileName = SessionFile("SourceTable=t\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(options.SchemaName(), "");
    options.PrepareConvert();
    // With no schema the table name stands alone and the server resolves it against the
    // connection's database.
    EXPECT_EQ(options.Reader().Statement, "select `a`,`b`,`c` from `t`");
    EXPECT_EQ(options.DBTableStruct().DBFieldTypes.Count(), 3)
        << "the dictionary answers for the connection's database";

    TSchemaChoiceOptions choice;
    choice.LoadFromIni(fileName, "Convert");
    // A choice with no stored schema describes itself by the connection's database.
    EXPECT_EQ(choice.DescribeChoice(), Schema());
}

TEST_F(TSourceOptionsTest, LegacySchemaAndTableKeysAreRead)
{
    // The older Schema and Table keys are read, and ShowViews=1 reads as true.
    const std::string fileName = SessionFile("Schema=" + Schema() + "\nTable=t\nShowViews=1\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(options.SchemaName(), Schema());
    EXPECT_EQ(options.TableName(), "t");
    EXPECT_EQ(options.TableOptions->Schema, Schema());
    EXPECT_TRUE(options.TableOptions->ShowViews);
}

TEST_F(TSourceOptionsTest, LegacyUnloadFieldList)
{
    const std::string fileName = MakeTempFolder("source") + "/old.uld";
    // Doubled quotes inside a quoted UnloadFields name stand for one quote, giving a"x. The name
    // goes into the select between backticks as it stands.
    WriteFile(fileName, "[Unload]\nSourceTable=t\nUnloadFields=\"b\",\"a\"\"x\",c\"\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Unload");
    EXPECT_TRUE(options.UseLegacyFieldList);
    EXPECT_EQ(options.SelectedColumnNames, (TStringList{"b", "a\"x", "c"}));
    EXPECT_EQ(options.GetSelectStatement(), "select `b`,`a\"x`,`c` from `t`");
}

TEST_F(TSourceOptionsTest, SameAsComparesSchemaTableAndSelection)
{
    TTableSourceOptions left;
    TTableSourceOptions right;
    left.SetTableName("t");
    right.SetTableName("t");
    EXPECT_TRUE(left.SameAs(right));
    // Table names compare case-sensitively, so t and T differ.
    right.SetTableName("T");
    EXPECT_FALSE(left.SameAs(right));
    right.SetTableName("t");
    right.MapColumns = true;
    EXPECT_FALSE(left.SameAs(right));
    TQuerySourceOptions query;
    // Options of another class never match.
    EXPECT_FALSE(left.SameAs(query));
}

TEST_F(TSourceOptionsTest, QueryItemNameAndStatement)
{
    TQuerySourceOptions options;
    EXPECT_EQ(options.ItemName, "Data");
    EXPECT_EQ(options.DestItemName, "Data");
    // "select " plus 77 characters is 84 characters, kept whole. At 85 characters GetItemName
    // keeps the first 80 and appends " ...".
    const std::string query84 = "select " + std::string(77, 'x');
    options.SetSql(query84);
    EXPECT_EQ(options.GetItemName(), query84);
    const std::string query85 = query84 + "y";
    options.SetSql(query85);
    EXPECT_EQ(options.GetItemName(), query85.substr(0, 80) + " ...");

    // ConfigureReader trims surrounding blanks and one trailing semicolon. With ";;" only the last
    // one goes, leaving "select * from t;".
    options.SetSql("  select * from t;  ");
    options.ConfigureReader();
    EXPECT_EQ(options.Reader().Statement, "select * from t");
    EXPECT_EQ(options.Reader().SourceKind, "Query");
    options.SetSql("select * from t;;");
    options.ConfigureReader();
    EXPECT_EQ(options.Reader().Statement, "select * from t;");
}

TEST_F(TSourceOptionsTest, QueryTextKeepsItsLinesInTheSessionFile)
{
    TQuerySourceOptions options;
    options.SetSql("select a\r\nfrom t\nwhere a > 1");
    const std::string fileName = SessionFile("");
    options.SaveToIni(fileName, "Convert");
    const TMyIniFile ini(fileName);
    // Both CRLF and a bare LF are stored as {<br>}, keeping the value on one ini line.
    EXPECT_EQ(ini.ReadString("Convert", "Sql", ""), "select a{<br>}from t{<br>}where a > 1");
    TQuerySourceOptions loaded;
    loaded.LoadFromIni(fileName, "Convert");
    // Every {<br>} loads back as CRLF, so the bare LF after "from t" becomes CRLF.
    EXPECT_EQ(loaded.Sql(), "select a\r\nfrom t\r\nwhere a > 1");
    EXPECT_TRUE(loaded.SameAs(options) == false) << "line breaks differ inside the text";
    // SameAs ignores surrounding blanks but compares line breaks inside the text. Setting a bare
    // LF again makes the two match.
    loaded.SetSql("  select a\r\nfrom t\nwhere a > 1 ");
    EXPECT_TRUE(loaded.SameAs(options));
}

TEST_F(TSourceOptionsTest, QueryPreviewRunsTheWholeQueryAndWrapsANarrowerSelection)
{
    TQuerySourceOptions options;
    options.SetSql("select a, b, c from t order by a");
    options.Prepare();
    EXPECT_EQ(options.OriginColumnNames, (TStringList{"a", "b", "c"}));
    EXPECT_EQ(options.SampleRows.size(), 10u);
    // A query preview runs the text unchanged, with no limit added, yet keeps ten rows.
    EXPECT_EQ(options.Reader().Statement, "select a, b, c from t order by a");

    options.ClearSelection();
    // Each selected column is given by zero-based index and name, in reading order: c first, then
    // a.
    options.AddSelectedColumn(2, "c");
    options.AddSelectedColumn(0, "a");
    options.PrepareConvert();
    // The table structure still lists every query column. Only the reader narrows.
    EXPECT_EQ(options.DBTableStruct().FieldNames, (TStringList{"a", "b", "c"}));
    TDataReader *reader = options.DataReader();
    // A narrower selection makes DataReader return a separate wrapper around the query's reader.
    // It exposes only the chosen columns, in the chosen order.
    ASSERT_NE(reader, &options.Reader());
    reader->Open();
    ASSERT_EQ(reader->ColumnCount(), 2);
    EXPECT_EQ(reader->ColumnName(0), "c");
    EXPECT_EQ(reader->ColumnName(1), "a");
    // Column 1 is now a. Because of "order by a", the first row holds 1.
    EXPECT_EQ(reader->Value(1), "1");
    reader->Close();

    options.SelectAllColumns();
    // Selecting every column again makes DataReader hand out the query's own reader.
    EXPECT_EQ(options.DataReader(), &options.Reader());
}

// The writer keeps values exact by these types; the sample rows show every digit and byte.
// A binary value of megabytes shows the digits of its first 64 KiB and its size: the whole
// value's digits are twice its size, and the run that follows needs none of them.
TEST_F(TSourceOptionsTest, PreviewShowsTheStartOfALargeBinaryValueAndItsSize)
{
    Exec("create table blobs (id int, body longblob)");
    // Rows 1 and 4 hold 3,000,000 bytes each, row 2 holds two bytes and row 3 holds null.
    Exec("insert into blobs values (1, repeat(0xA5, 3000000)), (2, 0x00FF), (3, null), "
         "(4, repeat(0x5A, 3000000)), (5, 0x01)");
    TTableSourceOptions options;
    options.SetTableName("blobs");
    options.Prepare();
    // The byte budget counts the values' digits, shown or not, and by the first row's
    // 6 MB of digits holds two rows: no more are asked for.
    ASSERT_EQ(options.SampleRows.size(), 2u);
    std::string digits;
    for (int i = 0; i < 64 * 1024; ++i)
        digits += "A5";
    // The 64 KiB shown, 65,536 bytes, become 131,072 hex digits, followed by the value's full byte
    // count.
    EXPECT_EQ(options.SampleRows[0][1], digits + "... (3000000 bytes)");
    EXPECT_EQ(options.SampleRows[1][1], "00FF");
    Exec("delete from blobs where id = 1");
    // Prepare runs again from scratch on the remaining rows, ids 2 to 5.
    options.Prepare();
    // A small first row: every row, the large one's 6 MB within the budget.
    ASSERT_EQ(options.SampleRows.size(), 4u);
    // Index 1 is now id 3: null shows as an empty string. Index 3 is id 5.
    EXPECT_EQ(options.SampleRows[1][1], "");
    EXPECT_EQ(options.SampleRows[3][1], "01");
}

TEST_F(TSourceOptionsTest, ColumnTypesTellExactKindsAndSampleRowsKeepEveryDigit)
{
    // One row covers each type mapping checked below. Decimal precision 15 maps to ftBCD and 16 or
    // more to ftFMTBcd. bit(1) maps to ftBoolean and shows as True. bit(64) shows as 16 hex
    // digits. Binary values show as hex.
    Exec("create table wide (j json, tx text, d15 decimal(15,2), d16 decimal(16,2), "
         "d30 decimal(30,10), u bigint unsigned, b1 bit(1), b64 bit(64), bl blob, "
         "vb varbinary(4))");
    Exec("insert into wide values ('{\"a\": 1}', '{\"a\": 1}', 1234567890123.45, "
         "12345678901234.56, 12345678901234567890.1234567890, 18446744073709551615, b'1', "
         "b'1000000000000000000000000000000000000000000000000000000000000001', 0x00FF10, "
         "0x0AFF)");
    const TStringList types{"j=ftJSON",   "tx=ftWideMemo", "d15=ftBCD",  "d16=ftFMTBcd",
                            "d30=ftFMTBcd", "u=ftLargeint",  "b1=ftBoolean", "b64=ftBit",
                            "bl=ftBlob",  "vb=ftVarBytes"};
    const TStringList values{"{\"a\": 1}",
                             "{\"a\": 1}",
                             "1234567890123.45",
                             "12345678901234.56",
                             "12345678901234567890.1234567890",
                             "18446744073709551615",
                             "True",
                             "8000000000000001",
                             "00FF10",
                             "0AFF"};

    TTableSourceOptions table;
    table.SetTableName("wide");
    table.Prepare();
    ASSERT_EQ(table.SampleRows.size(), 1u);
    EXPECT_EQ(table.SampleRows[0], values);
    table.PrepareConvert();
    EXPECT_EQ(table.DBTableStruct().GetFieldTypeNames(), types);

    // A query over the same table must give the same sample row and field types as the table
    // source.
    TQuerySourceOptions query;
    query.SetSql("select * from wide");
    query.Prepare();
    ASSERT_EQ(query.SampleRows.size(), 1u);
    EXPECT_EQ(query.SampleRows[0], values);
    query.PrepareConvert();
    EXPECT_EQ(query.DBTableStruct().GetFieldTypeNames(), types);
}

TEST_F(TSourceOptionsTest, UncountableQueryHasColumnsButNoSampleRows)
{
    TQuerySourceOptions options;
    // A SHOW statement yields column names, but the preview fetches no sample rows for it.
    options.SetSql("show variables like 'max_allowed_packet'");
    options.Prepare();
    EXPECT_EQ(options.OriginColumnNames, (TStringList{"Variable_name", "Value"}));
    EXPECT_TRUE(options.SampleRows.empty());
}

TEST_F(TSourceOptionsTest, SchemaChoiceReadsEveryStoredForm)
{
    struct Case
    {
        std::string keys;
        TStringList items;
    };
    // TableMaps entries are flag;name or flag#name: -1 and true keep the name, 0 drops it.
    const Case cases[] = {
        {"SelectedItems=orders,\"my table\"\n", {"orders", "my table"}},
        {"Tables=orders,items\n", {"orders", "items"}},
        {"Collections=c1\n", {"c1"}},
        {"TableMaps=-1;orders|0;items|-1;customers\n", {"orders", "customers"}},
        {"TableMaps=-1#orders|0#items|true#customers\n", {"orders", "customers"}},
    };
    for (const Case &item : cases) {
        TSchemaChoiceOptions choice;
        choice.LoadFromIni(SessionFile(item.keys), "Convert");
        EXPECT_EQ(choice.ItemNames(), item.items) << item.keys;
    }
    TSchemaChoiceOptions broken;
    // An unknown flag fails with EConvertError. An entry with no separator fails on reading its
    // missing second part.
    EXPECT_THROW(broken.LoadFromIni(SessionFile("TableMaps=maybe;orders\n"), "Convert"),
                 EConvertError);
    EXPECT_THROW_MESSAGE(broken.LoadFromIni(SessionFile("TableMaps=-1\n"), "Convert"),
                         "List index out of bounds (1)");
}

TEST_F(TSourceOptionsTest, SchemaChoiceSavesQuotedNamesAndConfiguresTableSources)
{
    TSchemaChoiceOptions choice;
    choice.SchemaOptions->Schema = Schema();
    // Only the name with a blank is quoted when saved, as the expected "\"my table\",t" shows.
    choice.ItemsOptions->SetItems(TStringList{"my table", "t"});
    const std::string fileName = SessionFile("");
    choice.SaveToIni(fileName, "Convert");
    const TMyIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString("Convert", "SelectedItems", ""), "\"my table\",t");
    TSchemaChoiceOptions loaded;
    loaded.LoadFromIni(fileName, "Convert");
    EXPECT_EQ(loaded.ItemNames(), (TStringList{"my table", "t"}));
    EXPECT_TRUE(loaded.SameAs(choice));
    EXPECT_EQ(loaded.FirstItem(), "my table");
    EXPECT_EQ(loaded.ItemCount(), 2);
    // IndexOf ignores case and returns -1 for a name not in the choice.
    EXPECT_EQ(loaded.IndexOf("T"), 1);
    EXPECT_EQ(loaded.IndexOf("x"), -1);
    EXPECT_EQ(loaded.DescribeChoice(), Schema());
    EXPECT_EQ(loaded.DeriveDestName("t"), "t");

    TTableSourceOptions table;
    // Sets the table source's schema, table and item name from the item at index 1.
    loaded.ConfigureSource(table, 1);
    EXPECT_EQ(table.SchemaName(), Schema());
    EXPECT_EQ(table.TableName(), "t");
    EXPECT_EQ(table.ItemName, "t");
    TQuerySourceOptions query;
    // Only table sources can be configured; a query source throws.
    EXPECT_THROW_MESSAGE(loaded.ConfigureSource(query, 0), "Invalid class typecast");

    // FirstItem on an empty choice throws instead of returning an empty name.
    TSchemaChoiceOptions empty;
    EXPECT_THROW_MESSAGE(empty.FirstItem(), "List index out of bounds (0)");
}

TEST_F(TSourceOptionsTest, ShowViewsAddsTheSchemasViews)
{
    Exec("create view v as select a from t");
    // Built straight on the factory, the schema options list only tables at first.
    TSourceSchemaOptions schema(Factory.get());
    EXPECT_EQ(schema.SchemaObjects, TStringList{"t"});
    schema.ShowViews = true;
    // Setting ShowViews alone changes no list; RefreshObjects reads the objects again, views
    // included.
    schema.RefreshObjects();
    EXPECT_EQ(schema.SchemaObjects, (TStringList{"t", "v"}));
}

TEST_F(TSourceOptionsTest, EmbeddingCandidatesComeFromForeignKeysAndEmbeddedFieldsAreColumns)
{
    // The chain is order_lines to orders (lines_of_order) and orders to customers (buyer), so
    // orders has one child table and one parent table.
    Exec("create table customers (id int primary key, name varchar(10))");
    Exec("create table orders (id int primary key, customer_id int, constraint buyer "
         "foreign key (customer_id) references customers (id))");
    Exec("create table order_lines (order_id int, line_no int, sku varchar(10), primary key "
         "(order_id, line_no), constraint lines_of_order foreign key (order_id) references "
         "orders (id))");
    const std::string fileName =
        SessionFile("SourceTable=orders\nSourceSchema=" + Schema() + "\n");
    TTableSourceOptions options;
    options.LoadFromIni(fileName, "Convert");
    EXPECT_TRUE(options.Embeddings.IsEmpty());

    const std::vector<TEmbedding> candidates = options.Catalogue().EmbeddingCandidates();
    ASSERT_EQ(candidates.size(), 2u);
    // The candidates come in no fixed order, so each is picked out by its kind.
    const bool linesFirst = candidates[0].Kind == TEmbedKind::OneToMany;
    const TEmbedding &lines = candidates[linesFirst ? 0 : 1];
    const TEmbedding &buyer = candidates[linesFirst ? 1 : 0];
    EXPECT_EQ(lines.Kind, TEmbedKind::OneToMany);
    EXPECT_EQ(lines.Field, "order_lines");
    EXPECT_EQ(lines.Table, "order_lines");
    EXPECT_EQ(lines.ParentColumns, TStringList{"id"});
    EXPECT_EQ(lines.ChildColumns, TStringList{"order_id"});
    EXPECT_EQ(lines.ForeignKey, "lines_of_order");
    EXPECT_EQ(buyer.Kind, TEmbedKind::ManyToOne);
    EXPECT_EQ(buyer.Table, "customers");
    // For a many-to-one embedding, ParentColumns hold the local foreign key columns and
    // ChildColumns the referenced key.
    EXPECT_EQ(buyer.ParentColumns, TStringList{"customer_id"});
    EXPECT_EQ(buyer.ChildColumns, TStringList{"id"});

    // What an embedded table may embed in turn, and the columns of its field map.
    const std::vector<TEmbedding> further =
        options.Catalogue().EmbeddingCandidatesOf("", "order_lines");
    ASSERT_EQ(further.size(), 1u);
    EXPECT_EQ(further[0].Kind, TEmbedKind::ManyToOne);
    EXPECT_EQ(further[0].Table, "orders");
    EXPECT_EQ(options.Catalogue().EmbeddableColumns(lines),
              (TStringList{"order_id", "line_no", "sku"}));
    // Embeddings are kept per table name regardless of case. The map is cleared so this entry does
    // not affect the save and compare that follow.
    options.EmbeddingsOf("Orders").Add(lines);
    EXPECT_EQ(options.EmbeddingsOf("orders").Count(), 1);
    options.TableEmbeddings.clear();

    for (const TEmbedding &candidate : candidates)
        options.Embeddings.Add(candidate);
    // Embeddings survive a save and load, and SameAs compares them too.
    options.SaveToIni(fileName, "Convert");
    TTableSourceOptions loaded;
    loaded.LoadFromIni(fileName, "Convert");
    EXPECT_TRUE(loaded.SameAs(options));
    loaded.PrepareConvert();
    // The table's columns are read; each embedding is a JSON column after them.
    EXPECT_EQ(loaded.Reader().KeySelect,
              "select `id`,`customer_id` from `" + Schema() + "`.`orders`");
    EXPECT_EQ(loaded.GetSelectedColumnNames(),
              (TStringList{"id", "customer_id", candidates[0].Field, candidates[1].Field}));
    // Index 2 is the first embedding, because embedding fields come after the table's two columns.
    EXPECT_EQ(loaded.DBTableStruct().GetFieldTypeNames()[2], candidates[0].Field + "=ftJSON");
    ASSERT_EQ(loaded.Reader().Embeddings.size(), 2u);
    // All columns of an embedding that names none, and the embedded table's key.
    EXPECT_EQ(loaded.Reader().Embeddings[linesFirst ? 0 : 1].Columns,
              (TStringList{"order_id", "line_no", "sku"}));
    // The reading key is order_lines' two-column primary key.
    EXPECT_EQ(loaded.Reader().Embeddings[linesFirst ? 0 : 1].ReadingKey,
              (TStringList{"order_id", "line_no"}));
}
