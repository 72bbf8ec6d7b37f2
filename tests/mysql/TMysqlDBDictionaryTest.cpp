/*
 * Runs TMysqlDBDictionary against a live MySQL schema from the TMysqlSchemaTest fixture. Each test
 * builds tables, views and keys with Exec, then checks what the dictionary reports about them.
 * SetUp points the fixture's connection at the test schema before the dictionary gets it, so every
 * call queries that database. Several tests repeat a call with an empty schema and expect the same
 * result, so an empty schema must fall back to the connection's database. Most results are
 * TStringList values in name=value form, checked with Values, Names and IndexOfName.
 */
#include "MysqlSchemaFixture.h"
#include "UDBHelper.h"
#include "UMysqlDBDictionary.h"
#include "UStringUtils.h"

#include <gtest/gtest.h>

namespace {

class TMysqlDBDictionaryTest : public TMysqlSchemaTest
{
protected:
    // The base SetUp must run first because it supplies the schema. When SchemaReady is false the
    // method returns early, so SetConnection is never called.
    void SetUp() override
    {
        TMysqlSchemaTest::SetUp();
        if (!SchemaReady())
            return;
        // Database is set before the connection is handed over, which is what lets an empty schema
        // argument resolve to the test schema below.
        Connection().Database = Schema();
        Dictionary.SetConnection(&Connection());
    }

    // gtest builds a new fixture for every test, so each test gets its own dictionary bound to the
    // fixture's connection.
    TMysqlDBDictionary Dictionary;
};

} // namespace

TEST_F(TMysqlDBDictionaryTest, SchemasAndDefaultSchema)
{
    const TStringList schemas = Dictionary.GetSchemas();
    // IndexOf gives -1 when a name is absent, so GE 0 checks presence only, whatever the order or
    // the other schemas on the server.
    EXPECT_GE(schemas.IndexOf(Schema()), 0);
    EXPECT_GE(schemas.IndexOf("information_schema"), 0);
    EXPECT_EQ(Dictionary.GetDefaultSchema(), Schema());
    EXPECT_TRUE(Dictionary.IsServerDatabase());
    EXPECT_EQ(Dictionary.GetProviderName(), "MySQL");
}

TEST_F(TMysqlDBDictionaryTest, TablesAreBaseTablesAndViewsComeSeparately)
{
    // b_table is created before a_table, so the expected list shows that GetTables returns names
    // sorted rather than in creation order.
    Exec("create table b_table (id int)");
    Exec("create table a_table (id int)");
    Exec("create view a_view as select id from a_table");
    TStringList tables = Dictionary.GetTables(Schema());
    EXPECT_EQ(tables, (TStringList{"a_table", "b_table"}));
    // The view appears only here, never in the GetTables result above.
    EXPECT_EQ(Dictionary.GetViews(Schema()), TStringList{"a_view"});
    // An empty schema means the connection's database.
    EXPECT_EQ(Dictionary.GetTables(""), (TStringList{"a_table", "b_table"}));
}

TEST_F(TMysqlDBDictionaryTest, RowEstimatesNameEveryBaseTableButNoView)
{
    // MyISAM is forced so the row count is exact and can be compared with 3.
    Exec("create table counted (id int) engine=MyISAM");
    Exec("insert into counted values (1), (2), (3)");
    // The quote in this name checks that estimates are keyed by the raw table name.
    Exec("create table `it's empty` (id int)");
    Exec("create view counted_view as select id from counted");
    const std::map<std::string, int64_t> rows = Dictionary.GetTableRowEstimates(Schema());
    // Two entries means the two base tables and not the view.
    ASSERT_EQ(rows.size(), 2u);
    // MyISAM keeps the exact count; InnoDB only an estimate.
    EXPECT_EQ(rows.at("counted"), 3);
    EXPECT_GE(rows.at("it's empty"), 0);
    EXPECT_EQ(Dictionary.GetTableRowEstimates("").size(), 2u) << "the connection's database";
}

TEST_F(TMysqlDBDictionaryTest, FieldTypesAreTheLowerCasedColumnTypes)
{
    // Types are written in upper case so the checks below show the returned values are
    // lower-cased.
    Exec("create table t (id INT UNSIGNED, price DECIMAL(10,2), name VARCHAR(50))");
    const TStringList types = Dictionary.GetDBFieldTypes(Schema(), "t");
    ASSERT_EQ(types.Count(), 3);
    EXPECT_EQ(types.Names(0), "id");
    // The int type is matched by substring, so the check holds with or without a display width
    // such as int(10) unsigned.
    EXPECT_NE(types.ValueFromIndex(0).find("int"), std::string::npos);
    EXPECT_NE(types.ValueFromIndex(0).find("unsigned"), std::string::npos);
    // Each entry is a name=type string, so operator[] returns the whole pair.
    EXPECT_EQ(types[1], "price=decimal(10,2)");
    EXPECT_EQ(types[2], "name=varchar(50)");
}

TEST_F(TMysqlDBDictionaryTest, TableInfoHoldsTypesFlagsKeysAndIndexes)
{
    Exec("create table items (id int auto_increment primary key, code varchar(50) not null, "
         "price decimal(10,2) default 1.50, kind enum('a','bbb'), a int, b int, "
         "unique key uk_code (code), unique key uk_ab (a, b), key ix_price (price))");
    const std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo(Schema(), "items");
    EXPECT_EQ(info->SchemaName, Schema());
    EXPECT_EQ(info->TableName, "items");
    EXPECT_EQ(info->Columns, (TStringList{"id", "code", "price", "kind", "a", "b"}));
    EXPECT_EQ(info->ColumnTypes.Values("id"), "int");
    EXPECT_EQ(info->ColumnTypes.Values("code"), "varchar(50)");
    EXPECT_EQ(info->ColumnTypes.Values("price"), "decimal(10,2)");
    // For enum('a','bbb') the length is 3, which matches the longest member, 'bbb', not the member
    // count of 2.
    EXPECT_EQ(info->ColumnTypes.Values("kind"), "enum(3)");
    // Flags are stored as "-1" for true and "0" for false.
    EXPECT_EQ(info->NotNull.Values("code"), "-1");
    EXPECT_EQ(info->NotNull.Values("price"), "0");
    EXPECT_EQ(info->AutoIncrement.Values("id"), "-1");
    EXPECT_EQ(info->AutoIncrement.Values("code"), "0");
    EXPECT_NE(info->Defaults.Values("price").find("1.50"), std::string::npos);
    // PrimaryKey holds column=flag pairs, so the single key column appears as id=-1.
    EXPECT_EQ(info->PrimaryKey, TStringList{"id=-1"});
    EXPECT_EQ(info->IndexColumns.Values("uk_ab"), "a,b");
    EXPECT_EQ(info->IndexColumns.Values("uk_code"), "code");
    EXPECT_EQ(info->IndexKinds.Values("uk_ab"), "UNIQUE");
    EXPECT_EQ(info->IndexKinds.Values("ix_price"), "NON_UNIQUE");
    // The primary key shows up only through PrimaryKey, never as an index named PRIMARY.
    EXPECT_EQ(info->IndexColumns.IndexOfName("PRIMARY"), -1);

    // Only one-column unique keys count: id from the primary key and code from uk_code. The
    // two-column uk_ab is left out.
    EXPECT_EQ(Dictionary.GetSingleColumnUniqueKeys(Schema(), "items"),
              (TStringList{"id", "code"}));
}

TEST_F(TMysqlDBDictionaryTest, DefaultsAreTheValuesAUserTypes)
{
    // The defaults cover a doubled quote, escaped backslash and newline, the text 'NULL', no
    // default, a number, an expression and a date. Together they show that Defaults holds the
    // unescaped value a user would type.
    Exec("create table d (quoted varchar(20) default 'O''Brien', "
         "slashes varchar(20) default 'a\\\\b\\nc', word varchar(10) default 'NULL', "
         "none varchar(10), number int default 5, stamp timestamp null default "
         "current_timestamp, day date default '2024-01-01')");
    // Each check runs once with the explicit schema and once with an empty one, and both must give
    // the same defaults.
    for (const std::string &schema : {Schema(), std::string()}) {
        const std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo(schema, "d");
        ASSERT_EQ(info->Columns.Count(), 7) << "schema '" << schema << "'";
        EXPECT_EQ(info->Defaults.Values("quoted"), "O'Brien");
        EXPECT_EQ(info->Defaults.Values("slashes"), "a\\b\nc");
        // The literal text NULL is kept as a default, while a column with no default gets no entry
        // at all.
        EXPECT_EQ(info->Defaults.Values("word"), "NULL");
        EXPECT_EQ(info->Defaults.IndexOfName("none"), -1);
        EXPECT_EQ(info->Defaults.Values("number"), "5");
        // Lower-casing keeps the check independent of how the server capitalises the expression.
        EXPECT_EQ(LowerCase(info->Defaults.Values("stamp")), "current_timestamp()");
        EXPECT_EQ(info->Defaults.Values("day"), "2024-01-01");
    }
}

TEST_F(TMysqlDBDictionaryTest, TableWithoutKeysHasEmptyKeyLists)
{
    Exec("create table plain (x int)");
    const std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo(Schema(), "plain");
    EXPECT_EQ(info->Columns, TStringList{"x"});
    EXPECT_TRUE(info->PrimaryKey.IsEmpty());
    EXPECT_TRUE(info->IndexColumns.IsEmpty());
    EXPECT_TRUE(info->IndexKinds.IsEmpty());
    EXPECT_TRUE(Dictionary.GetSingleColumnUniqueKeys(Schema(), "plain").IsEmpty());
}

TEST_F(TMysqlDBDictionaryTest, EmptySchemaMeansTheCurrentDatabaseForColumnsAndIndexesAlike)
{
    Exec("create table keyed (id int primary key, code int, key ix_code (code))");
    const std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo("", "keyed");
    EXPECT_EQ(info->Columns, (TStringList{"id", "code"}));
    EXPECT_EQ(info->PrimaryKey, TStringList{"id=-1"});
    EXPECT_EQ(info->IndexColumns.Values("ix_code"), "code");
}

TEST_F(TMysqlDBDictionaryTest, NamesWithQuotesAreEscapedNotInjected)
{
    // Both the table name and the column name contain a quote, so lookups and results must keep
    // the quote as written.
    Exec("create table `it's` (`o'col` int primary key)");
    const TStringList types = Dictionary.GetDBFieldTypes(Schema(), "it's");
    ASSERT_EQ(types.Count(), 1);
    EXPECT_EQ(types.Names(0), "o'col");
    const std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo(Schema(), "it's");
    EXPECT_EQ(info->PrimaryKey, TStringList{"o'col=-1"});
    // A name crafted to widen the condition finds nothing.
    EXPECT_TRUE(Dictionary.GetDBFieldTypes(Schema(), "x' or '1'='1").IsEmpty());
    // The backslash tries to turn the escaping quote back into a plain quote, yet the lookup still
    // finds nothing.
    EXPECT_TRUE(Dictionary.GetDBFieldTypes(Schema(), "x\\' or 1=1 -- ").IsEmpty());
}

TEST_F(TMysqlDBDictionaryTest, StatementsForTheSqlWindow)
{
    // Each identifier is wrapped in backticks with spaces kept, and the schema prefix appears only
    // when the schema is not empty.
    EXPECT_EQ(Dictionary.GetSelectAllStatement("shop", "order items"),
              "select * from `shop`.`order items`");
    EXPECT_EQ(Dictionary.GetDropTableStatement("", "t"), "drop table `t`");
    // A backtick inside a name is doubled.
    EXPECT_EQ(Dictionary.GetSelectAllStatement("", "odd`name"), "select * from `odd``name`");
    // The expected connection name has the form user@server:port:database.
    EXPECT_EQ(Dictionary.GetConnectionName(), Connection().Username + "@" + Connection().Server +
                                                  ":" + std::to_string(Connection().Port) + ":" +
                                                  Schema());
}

TEST_F(TMysqlDBDictionaryTest, ForeignKeysOfATableAndThoseReferringToItInKeyOrder)
{
    Exec("create table customers (id int primary key)");
    Exec("create table orders (id int primary key, customer_id int, "
         "constraint buyer foreign key (customer_id) references customers (id))");
    // The key on (line_no, order_id) gives line_taxes an index in the column order its composite
    // reference uses.
    Exec("create table order_lines (order_id int, line_no int, primary key (order_id, line_no),"
         " key (line_no, order_id), constraint lines_of_order foreign key (order_id) references "
         "orders (id))");
    Exec("create table line_taxes (order_id int, line_no int, tax_no int, constraint "
         "taxed_line foreign key (line_no, order_id) references order_lines (line_no, order_id))");
    // For orders the result holds both its own key and the key in order_lines that refers to it.
    // Their order is not fixed, so the test finds each one by name.
    const std::vector<TForeignKey> keys = Dictionary.GetForeignKeys(Schema(), "orders");
    ASSERT_EQ(keys.size(), 2u);
    const bool linesFirst = keys[0].Name == "lines_of_order";
    const TForeignKey &lines = keys[linesFirst ? 0 : 1];
    const TForeignKey &buyer = keys[linesFirst ? 1 : 0];
    EXPECT_EQ(lines.Name, "lines_of_order");
    EXPECT_EQ(lines.Table, "order_lines");
    EXPECT_EQ(lines.Columns, TStringList{"order_id"});
    EXPECT_EQ(lines.ReferencedTable, "orders");
    EXPECT_EQ(lines.ReferencedColumns, TStringList{"id"});
    EXPECT_EQ(buyer.Name, "buyer");
    EXPECT_EQ(buyer.Table, "orders");
    EXPECT_EQ(buyer.Columns, TStringList{"customer_id"});
    EXPECT_EQ(buyer.ReferencedTable, "customers");
    // A composite key keeps its own column order, pair by pair.
    const std::vector<TForeignKey> composite = Dictionary.GetForeignKeys("", "line_taxes");
    ASSERT_EQ(composite.size(), 1u);
    EXPECT_EQ(composite[0].Columns, (TStringList{"line_no", "order_id"}));
    EXPECT_EQ(composite[0].ReferencedColumns, (TStringList{"line_no", "order_id"}));
    // An unknown table gives an empty vector rather than an error.
    EXPECT_TRUE(Dictionary.GetForeignKeys(Schema(), "nowhere").empty());
}
