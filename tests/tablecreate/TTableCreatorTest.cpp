/*
 * Tests the MySQL table creator and the table-design helpers: checking and normalizing names, the
 * data-type lists, building DEFAULT clauses, the create-table and create-index text made from a
 * design or from table info, the order of design validation, suggested column types and making
 * creators by kind. Most tests fill a TTableDesign with the column and index helpers, render it
 * through DesignSqlText and compare the whole text. In that text lines end in CR LF, and the table
 * statement ends with the fixed charset options. One test sets the global
 * TDBImportSettings::DefaultFieldType, builds a creator and clears the setting at once, because
 * the creator reads it when it is constructed.
 */
#include "TableDesignBuilders.h"
#include "UAppSettings.h"
#include "UExceptions.h"
#include "UMysqlTableCreator.h"
#include "UTableCreateClasses.h"
#include "UTableDesign.h"
#include "UTableInfo.h"

#include <gtest/gtest.h>

namespace {

// Every expected create table statement carries this suffix after its closing parenthesis.
const std::string TableOptions = " default charset utf8mb4 COLLATE utf8mb4_general_ci";

// The kind defaults to NON_UNIQUE, which renders as a plain "create index"; "UNIQUE" renders as
// "create unique index".
TIndexDesign index(std::string name, std::string columns, std::string kind = "NON_UNIQUE")
{
    return {std::move(name), std::move(columns), std::move(kind)};
}

} // namespace

TEST(TMysqlTableCreator, NamesAreNormalizedForSuggestionsButCheckedAsTyped)
{
    const TMysqlTableCreator creator;
    // Normalizing lowercases the name, turns blanks into underscores and drops the parentheses.
    // Checking does not normalize, so the same typed name is rejected and the message quotes the
    // characters it found.
    EXPECT_EQ(creator.NormalizeTableName("Order Items (2024)"), "order_items_2024");
    EXPECT_EQ(creator.CheckTableName("Order Items (2024)"),
              "Table Name can not contain char \" ( )    \".");
    // An empty text means the name passes.
    EXPECT_EQ(creator.CheckTableName("order_items"), "");

    struct TCase
    {
        std::string Typed;
        std::string Normalized;
    };
    // These cases fix how points, dashes, quotes, brackets, line-break tags and symbols fold into
    // underscores. Letters with umlauts are kept and lowercased, and a trailing run of symbols
    // leaves a single underscore, as in "Größe $#" becoming "größe_".
    const TCase fieldCases[] = {
        {"orders.order.id", "order_id"},
        {"order-item.item_id", "order_item_id"},
        {"  \"Price\" [EUR] ", "price_eur"},
        {"a<br/>b<br>c", "a_b_c"},
        {"Name\xEF\xBC\x88x\xEF\xBC\x89", "name_x_"},
        {"Größe $#", "größe_"},
    };
    // Each failing case prints its typed name, so the report shows which input broke.
    for (const TCase &fieldCase : fieldCases)
        EXPECT_EQ(creator.NormalizeFieldName(fieldCase.Typed), fieldCase.Normalized)
            << fieldCase.Typed;

    // Lengths count characters: 64 two-byte letters fit, 65 do not.
    std::string letters;
    // 65 copies make a name of 130 bytes and 65 characters; substr(2) removes one whole character
    // and leaves 64.
    for (int count = 0; count < 65; ++count)
        letters += "\xC3\xA9";
    EXPECT_EQ(creator.CheckFieldName(letters), "Field Name length can not > 64.");
    // A 64-character index name passes even though it is 128 bytes long, so the limit counts
    // characters, not bytes.
    EXPECT_EQ(creator.CheckIndexName(letters.substr(2)), "");
    // A table name that is too long is cut to 64 characters, and the last character is dropped
    // whole rather than split.
    EXPECT_EQ(creator.NormalizeTableName(letters), letters.substr(2));
    EXPECT_EQ(creator.CheckIndexName("ix;a"), "Index Name can not contain char \" ;  \".");
}

TEST(TMysqlTableCreator, ListsOfTheKind)
{
    const TMysqlTableCreator creator;
    // The list holds 32 types, and its tenth entry is the decimal type.
    EXPECT_EQ(creator.DataTypes.Count(), 32);
    EXPECT_EQ(creator.DataTypes[9], "decimal(18, 2)");
    EXPECT_EQ(creator.DefaultFieldType, "varchar(255)");
    EXPECT_EQ(creator.FieldTypeModes, (TStringList{"varchar(255)", "text"}));
    // IsNoKeyType ignores letter case and trailing blanks, so "TEXT " counts as text. Validation
    // later refuses text as a primary key.
    EXPECT_TRUE(creator.IsNoKeyType("TEXT "));
    EXPECT_FALSE(creator.IsNoKeyType("varbinary(50)"));

    // A configured type is given to columns without one; the choices keep the built-in type.
    TDBImportSettings::DefaultFieldType = "text";
    // The creator is built while the setting is "text". Clearing the setting right after leaves
    // this creator unchanged and keeps later tests on the built-in default.
    const TMysqlTableCreator configured;
    TDBImportSettings::DefaultFieldType.clear();
    EXPECT_EQ(configured.DefaultFieldType, "text");
    // The choices offered to the user stay the built-in ones even when a default type is
    // configured.
    EXPECT_EQ(configured.FieldTypeModes, (TStringList{"varchar(255)", "text"}));
}

TEST(TMysqlTableCreator, DefaultClauseKeepsLiteralsAndTypedExpressions)
{
    struct TCase
    {
        std::string Type;
        std::string Default;
        std::string Clause;
    };
    // Plain values are quoted, with quotes and backslashes escaped by a backslash. Only
    // current-time expressions on datetime or timestamp columns stay unquoted; on a date column
    // they become (CURRENT_DATE). Bit literals and "true" stay bare. Any other text, including
    // "now" without parentheses or NOW() on a varchar column, is quoted like a string.
    const TCase cases[] = {
        {"varchar(255)", "N/A", " DEFAULT 'N/A' "},
        {"varchar(255)", "O'Brien", " DEFAULT 'O\\'Brien' "},
        {"varchar(255)", "C:\\temp", " DEFAULT 'C:\\\\temp' "},
        {"varchar(255)", "NOW()", " DEFAULT 'NOW()' "},
        {"int", "5", " DEFAULT '5' "},
        {"date", "2024-01-01", " DEFAULT '2024-01-01' "},
        {"datetime", "2024-01-01 10:30:00", " DEFAULT '2024-01-01 10:30:00' "},
        {"TIMESTAMP", "2024-01-01 10:30:00", " DEFAULT '2024-01-01 10:30:00' "},
        {"datetime", "now", " DEFAULT 'now' "},
        {"timestamp", "CURRENT_TIMESTAMP", " DEFAULT CURRENT_TIMESTAMP "},
        {"timestamp", "current_timestamp()", " DEFAULT current_timestamp() "},
        {"datetime", "now()", " DEFAULT now() "},
        {"datetime(3)", "CURRENT_TIMESTAMP(3)", " DEFAULT CURRENT_TIMESTAMP(3) "},
        {"date", "NOW()", " DEFAULT (CURRENT_DATE) "},
        {"date", "current_timestamp", " DEFAULT (CURRENT_DATE) "},
        {"date", "curdate()", " DEFAULT (CURRENT_DATE) "},
        {"bit", "1", " DEFAULT 1 "},
        {"bit", "b'1'", " DEFAULT b'1' "},
        {"boolean", "true", " DEFAULT true "},
        {"boolean", "1); drop table x; --", " DEFAULT '1); drop table x; --' "},
    };
    // One creator serves every case, because GetDefaultClause reads CurrentField, so each case
    // sets both its type and its default first.
    TMysqlTableCreator creator;
    for (const TCase &clauseCase : cases) {
        creator.CurrentField.DataType = clauseCase.Type;
        creator.CurrentField.DefaultValue = clauseCase.Default;
        EXPECT_EQ(creator.GetDefaultClause(), clauseCase.Clause)
            << clauseCase.Type << " default " << clauseCase.Default;
    }
}

TEST(TMysqlTableCreator, TwoKeyColumnsGiveOneNamedConstraint)
{
    TTableDesign design;
    design.TableName = "t";
    design.Columns = {column("id", "int", "", false, true),
                      column("code", "varchar(20)", "", false, true)};
    TMysqlTableCreator creator;
    // Each key column gets "not null". The key is one table-level constraint named pk_<table> that
    // lists its columns in column order. The last column line has no comma before the constraint
    // because the constraint follows it.
    EXPECT_EQ(DesignSqlText(creator, design), "create table `t` (\r\n"
                                              "`id` int not null ,\r\n"
                                              "`code` varchar(20) not null ,\r\n"
                                              "CONSTRAINT `pk_t` PRIMARY KEY(`id`,`code`)\r\n)" +
                                                  TableOptions + "\r\n");
    // Rendering a design leaves the creator without table info.
    EXPECT_EQ(creator.TableInfo(), nullptr);
}

TEST(TMysqlTableCreator, NotNullMarksComeFromTheUserTheKeyAndSingleColumnUniques)
{
    TTableDesign design;
    design.TableName = "people";
    design.Columns = {column("email", "varchar(100)"), column("first", "varchar(50)"),
                      column("last", "varchar(50)"), column("note", "text", "", true)};
    design.Indexes = {index("uk_email", "email", "UNIQUE"),
                      index("uk_name", "first,last", "UNIQUE")};
    TMysqlTableCreator creator;
    // email becomes not null because it is the only column of a unique index, and note because the
    // user asked for it. first and last share a two-column unique index and stay nullable. Unique
    // indexes are separate statements after the table.
    EXPECT_EQ(DesignSqlText(creator, design),
              "create table `people` (\r\n"
              "`email` varchar(100) not null ,\r\n"
              "`first` varchar(50),\r\n"
              "`last` varchar(50),\r\n"
              "`note` text not null\r\n)" +
                  TableOptions +
                  "\r\n"
                  "create unique index `uk_email` on `people` (`email`)\r\n"
                  "create unique index `uk_name` on `people` (`first`,`last`)\r\n");
}

TEST(TMysqlTableCreator, IndexNamesAreQuotedAndRepeatsTakeTheNextFreeNumber)
{
    TTableDesign design;
    design.SchemaName = "shop";
    design.TableName = "we`ird";
    design.Columns = {column("id", "int", "", false, true, true), column("a`b", "int"),
                      column("title", "text")};
    design.Indexes = {index("ix a", "a`b"),          index("ixa", "title(20)"),
                      index("IXA", "a`b, title(8)"), index("ix.pk", "a`b,id"),
                      index("ix.b", "a`b"),          index("ix.key", "id"),
                      index("ix.id", "id, title(4)")};
    TMysqlTableCreator creator;
    // Backticks inside names are doubled, and the schema prefixes the table. Index names are
    // normalized ("ix a" becomes "ixa"), and a name already taken, ignoring letter case, gets the
    // next free number while keeping its typed case: ixa, ixa_2, IXA_3. Blanks leave the column
    // lists, and prefix lengths such as (20) stay outside the backticks.
    const std::string text = DesignSqlText(creator, design);
    EXPECT_EQ(text, "create table `shop`.`we``ird` (\r\n"
                    "`id` int not null  AUTO_INCREMENT,\r\n"
                    "`a``b` int,\r\n"
                    "`title` text,\r\n"
                    "CONSTRAINT `pk_we``ird` PRIMARY KEY(`id`)\r\n)" +
                        TableOptions +
                        "\r\n"
                        "create index `ixa` on `shop`.`we``ird` (`a``b`)\r\n"
                        "create index `ixa_2` on `shop`.`we``ird` (`title`(20))\r\n"
                        "create index `IXA_3` on `shop`.`we``ird` (`a``b`,`title`(8))\r\n"
                        // Indexes that hold a key column beside others serve other searches.
                        "create index `ix_pk` on `shop`.`we``ird` (`a``b`,`id`)\r\n"
                        "create index `ix_b` on `shop`.`we``ird` (`a``b`)\r\n"
                        "create index `ix_id` on `shop`.`we``ird` (`id`,`title`(4))\r\n"
                        // Only the key's own index is left out, and the text says so.
                        "-- index ix.key is not created: the primary key indexes its "
                        "columns\r\n");
    // The same design always gives the same statements.
    EXPECT_EQ(DesignSqlText(creator, design), text);
}

TEST(TMysqlTableCreator, AnEmptyDesignShowsAnEmptyColumnPart)
{
    TTableDesign design;
    design.TableName = "x";
    TMysqlTableCreator creator;
    // With no columns, the parentheses hold only a line break.
    EXPECT_EQ(DesignSqlText(creator, design), "create table `x` (\r\n)" + TableOptions + "\r\n");
}

TEST(TMysqlTableCreator, LongAndRepeatedColumnNamesAreCutAndNumberedKeepingTheirTypes)
{
    const std::string longName(70, 'c');
    TTableInfo info;
    info.TableName = "t";
    info.Columns = {longName, "n", "N"};
    info.ColumnTypes = {longName + "=int", "n=date", "N=bigint"};
    TMysqlTableCreator creator;
    // Build reads the table info set here, so info must still exist when Build runs. Build fills
    // FieldNames and CreateTableSql.
    creator.SetTableInfo(&info);
    creator.Build();
    // The 70-character name is cut to 64. "N" clashes with "n" when letter case is ignored, so it
    // becomes N_2.
    EXPECT_EQ(creator.FieldNames, (TStringList{std::string(64, 'c'), "n", "N_2"}));
    EXPECT_NE(creator.CreateTableSql.find("`" + std::string(64, 'c') + "` int,"),
              std::string::npos);
    EXPECT_NE(creator.CreateTableSql.find("`n` date,"), std::string::npos);
    // The lists are keyed without letter case, as MySQL's column names are.
    EXPECT_NE(creator.CreateTableSql.find("`N_2` date"), std::string::npos);
}

TEST(TMysqlTableCreator, ADefaultThatSaysPrimaryKeyKeepsTheKey)
{
    TTableDesign design;
    design.TableName = "t";
    design.Columns = {column("id", "int", "", false, true),
                      column("kind", "varchar(20)", "primary key")};
    TMysqlTableCreator creator;
    // A default whose text is "primary key" does not make its column part of the key; only id
    // forms the constraint.
    EXPECT_NE(DesignSqlText(creator, design).find("CONSTRAINT `pk_t` PRIMARY KEY(`id`)"),
              std::string::npos);
}

TEST(TMysqlTableCreator, ExecuteWithoutExecutorOrBuildWithoutTableInfoFails)
{
    TMysqlTableCreator creator;
    // Without table info, Build throws EInvalidOperation, and Execute throws the same without an
    // executor.
    EXPECT_THROW(creator.Build(), EInvalidOperation);
    EXPECT_THROW(creator.Execute(), EInvalidOperation);
}

TEST(TTableDesign, ValidationStopsAtTheFirstProblemInTheDesignersOrder)
{
    struct TCase
    {
        std::string Name;
        TTableDesign Design;
        std::string Message;
        TDesignControl Control;
        // Row is the zero-based grid row, while messages count rows from 1: "Row: 2" goes with Row
        // 1. Problems with the table itself use -1.
        int Row;
    };
    const TColumnDesign id = column("id", "int", "", false, true);
    // Each design is {schema, table name, columns, indexes}. The table name is trimmed before it
    // is checked, so "  " counts as missing and " t " passes. Every column problem is reported
    // before any index problem. A duplicate, found while ignoring letter case, is reported at its
    // later row.
    const std::vector<TCase> cases = {
        {"no table name",
         {"", "  ", {id}, {}},
         "Please input Table Name",
         TDesignControl::TableName,
         -1},
        {"table name with blank",
         {"", "Order Items", {id}, {}},
         "Table Name can not contain char \"    \".",
         TDesignControl::TableName,
         -1},
        {"table name too long",
         {"", std::string(65, 't'), {id}, {}},
         "Table Name length can not > 64.",
         TDesignControl::TableName,
         -1},
        {"no columns", {"", "t", {}, {}}, "No Field, Please add", TDesignControl::ColumnsPage, -1},
        {"empty field name",
         {"", "t", {id, column(" ", "int")}, {}},
         "Please input Field Name, Row: 2",
         TDesignControl::FieldName,
         1},
        {"field name with a point",
         {"", "t", {column("a.b", "int")}, {}},
         "Field Name can not contain char \" .  \". Row: 1",
         TDesignControl::FieldName,
         0},
        {"no data type",
         {"", "t", {id, column("name", " ")}, {}},
         "Please select Data Type, Row: 2",
         TDesignControl::DataType,
         1},
        {"text key",
         {"", "t", {column("body", "text", "", false, true)}, {}},
         "can not set primary key to data type text",
         TDesignControl::PrimaryKey,
         0},
        {"duplicate column",
         {"", "t", {id, column("name", "int"), column("Name", "int")}, {}},
         "Duplicate column name \"Name\" at row 2 and row 3",
         TDesignControl::FieldName,
         2},
        {"row order before index checks",
         {"", "t", {column("", "int")}, {index("", "")}},
         "Please input Field Name, Row: 1",
         TDesignControl::FieldName,
         0},
        {"empty index name",
         {"", "t", {id}, {index("ix", "id"), index("", "id")}},
         "Please input Index Name, Row: 2",
         TDesignControl::IndexName,
         1},
        {"index name with blank",
         {"", "t", {id}, {index("ix a", "id")}},
         "Index Name can not contain char \"    \". Row: 1",
         TDesignControl::IndexName,
         0},
        {"index without columns",
         {"", "t", {id}, {index("ix", " ")}},
         "Please input Columns, Row: 1",
         TDesignControl::IndexColumns,
         0},
        {"duplicate index",
         {"", "t", {id}, {index("ix", "id"), index("IX", "id")}},
         "Duplicate index name \"IX\" at row 1 and row 2",
         TDesignControl::IndexName,
         1},
    };
    const TMysqlTableCreator creator;
    for (const TCase &validationCase : cases) {
        const std::optional<TDesignProblem> found =
            ValidateTableDesign(validationCase.Design, creator);
        // ASSERT ends the test when no problem is found, because the lines below would read an
        // empty optional.
        ASSERT_TRUE(found.has_value()) << validationCase.Name;
        EXPECT_EQ(found->Message, validationCase.Message) << validationCase.Name;
        EXPECT_EQ(found->Control, validationCase.Control) << validationCase.Name;
        EXPECT_EQ(found->Row, validationCase.Row) << validationCase.Name;
    }
    // An empty optional converts to false, so a valid design yields no problem.
    EXPECT_FALSE(ValidateTableDesign({"", " t ", {id}, {index("ix", "id")}}, creator));
}

TEST(TTableDesign, SuggestedColumnsAreNormalizedAndNumbered)
{
    const TMysqlTableCreator creator;
    // Without types, every column gets the creator's default varchar(255). Empty names and names
    // that clash, ignoring case, are numbered: "" becomes Field_1, and the later "a" and "A"
    // become a_2 and A_3.
    EXPECT_EQ(SuggestedColumnTypes({}, {"a", "", "a", "A"}, creator),
              (TStringList{"a=varchar(255)", "Field_1=varchar(255)", "a_2=varchar(255)",
                           "A_3=varchar(255)"}));
    // Column types that are already given are returned unchanged, and the names are then ignored.
    EXPECT_EQ(SuggestedColumnTypes({"x=int"}, {"a"}, creator), TStringList{"x=int"});

    TTableDesign design = DesignFromSuggestedColumns(
        {"Order.ID=int", "order id=bigint", "orders.order.id=", "n_7=date", "n_7=date"}, creator);
    ASSERT_EQ(design.Columns.size(), 5u);
    EXPECT_EQ(design.Columns[0].Name, "order_id");
    EXPECT_EQ(design.Columns[1].Name, "order_id_001");
    EXPECT_EQ(design.Columns[2].Name, "order_id_002");
    EXPECT_EQ(design.Columns[2].DataType, "varchar(255)");
    EXPECT_EQ(design.Columns[4].Name, "n_008");

    ApplyFieldTypeMode(design, "text");
    EXPECT_EQ(design.Columns[0].DataType, "text");
    // Switching back to automatic detection restores the suggested types, so choosing "text" first
    // does not lose them.
    ApplyFieldTypeMode(design, AutoDetectFieldType);
    EXPECT_EQ(design.Columns[0].DataType, "int");
    EXPECT_EQ(design.Columns[1].DataType, "bigint");
}

TEST(TTableCreateClasses, CreatorsAreMadeByKind)
{
    // Creators are made only by registered kind, so the registration runs first. For an unknown
    // kind, the error names the class that was looked up.
    registerTableCreateClasses();
    const std::unique_ptr<TTableCreator> creator = MakeTableCreator("Mysql");
    EXPECT_NE(dynamic_cast<TMysqlTableCreator *>(creator.get()), nullptr);
    try {
        MakeTableCreator("Oracle");
        ADD_FAILURE() << "no exception for an unknown kind";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  "Can not find class type: UOracleTableCreator.TOracleTableCreator");
    }
}
