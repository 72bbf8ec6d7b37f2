// Embedded child tables end to end: order lines (with their taxes one level down) as arrays
// and the customer as a sub-document of each order, over declared and undeclared foreign
// keys, composite keys, NULL foreign keys and orphans, with one writer and two; what arrived
// read back with pymongo and compared with what the source holds.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"

#include <string>
#include <vector>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int ExitNotStarted = 2;

// Order 3 has thousands of lines; line 2 of order 1 has no taxes; order 2 has no customer
// (NULL) and order 5 one that does not exist; the line of order 999 and the note of order 998
// are orphans. Notes join by hand: no foreign key declares them.
constexpr int ManyLines = 3000;
const char *const OrderTables = R"SQL(
CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(20), city VARCHAR(20));
CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT NULL, placed VARCHAR(10),
                     FOREIGN KEY (customer_id) REFERENCES customers (id));
CREATE TABLE order_lines (order_id INT NOT NULL, line_no INT NOT NULL, sku VARCHAR(10),
                          qty INT, price DECIMAL(10, 2), PRIMARY KEY (order_id, line_no),
                          CONSTRAINT lines_of_order FOREIGN KEY (order_id) REFERENCES orders (id));
CREATE TABLE line_taxes (order_id INT NOT NULL, line_no INT NOT NULL, tax_no INT NOT NULL,
                         rate DOUBLE, PRIMARY KEY (order_id, line_no, tax_no),
                         FOREIGN KEY (order_id, line_no) REFERENCES order_lines (order_id, line_no));
CREATE TABLE notes (note_id INT PRIMARY KEY, order_ref INT, body TEXT, KEY (order_ref));
INSERT INTO customers VALUES (10, 'Ada', 'Paris'), (11, 'Bob', NULL);
INSERT INTO orders VALUES (1, 10, 'mon'), (2, NULL, 'tue'), (3, 11, 'wed'), (4, 10, NULL);
INSERT INTO order_lines VALUES (1, 1, 'A-1', 2, 9.50), (1, 2, 'B"2', NULL, 0.25),
                               (2, 1, 'C-3', 1, 100.00);
INSERT INTO order_lines SELECT 3, seq, CONCAT('S', seq), seq % 7, NULL FROM seq_1_to_3000;
INSERT INTO line_taxes VALUES (1, 1, 1, 0.2), (1, 1, 2, 0.05), (2, 1, 1, 0.1);
INSERT INTO notes VALUES (1, 1, 'first'), (2, 1, 'second'), (3, 998, 'lost');
SET FOREIGN_KEY_CHECKS = 0;
INSERT INTO orders VALUES (5, 77, 'fri');
INSERT INTO order_lines VALUES (999, 1, 'X', 1, 1.00);
SET FOREIGN_KEY_CHECKS = 1;
)SQL";

const char *const Embeddings =
    "Embeddings=lines,customer,notes\r\n"
    "Embed.lines.Kind=OneToMany\r\nEmbed.lines.Table=order_lines\r\n"
    "Embed.lines.Join=id=order_id\r\nEmbed.lines.Columns=line_no,sku,qty,price\r\n"
    "Embed.lines.Fields=line,sku,qty,price\r\nEmbed.lines.Embeddings=taxes\r\n"
    "Embed.lines.taxes.Kind=OneToMany\r\nEmbed.lines.taxes.Table=line_taxes\r\n"
    "Embed.lines.taxes.Join=\"order_id=order_id\",\"line_no=line_no\"\r\n"
    "Embed.lines.taxes.Columns=rate\r\n"
    "Embed.customer.Kind=ManyToOne\r\nEmbed.customer.Table=customers\r\n"
    "Embed.customer.Join=customer_id=id\r\nEmbed.customer.Columns=name,city\r\n"
    "Embed.notes.Kind=OneToMany\r\nEmbed.notes.Table=notes\r\n"
    "Embed.notes.Join=id=order_ref\r\nEmbed.notes.Columns=body\r\n";

std::string orderSession(const std::string &database, const std::string &collection,
                         const std::string &embeddings, const std::string &table = "orders")
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           database + "\r\nShowViews=0\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\nDestFields=_id|customer_id|placed\r\n" + embeddings +
           "LoadRowsType=All\r\nLoadType=Replace\r\n";
}

std::string manyLines()
{
    std::string text = "[";
    for (int line = 1; line <= ManyLines; ++line) {
        if (line > 1)
            text += ", ";
        text += "{\"line\": " + std::to_string(line) + ", \"sku\": \"S" + std::to_string(line) +
                "\", \"qty\": " + std::to_string(line % 7) + ", \"taxes\": []}";
    }
    return text + "]";
}

} // namespace

class TEmbeddingTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (m_ready)
            RunSql(OrderTables);
    }

    int run(const std::string &session, const std::vector<std::string> &extra)
    {
        std::remove(LogFileName().c_str());
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.insert(parameters.end(), extra.begin(), extra.end());
        return RunSession(session, parameters);
    }

    // Integers arrive as 32 or 64 bits depending on how the column is read.
    std::vector<TStoredDocument> documents(const std::string &collection,
                                           const std::string &sortField = "_id")
    {
        std::vector<TStoredDocument> stored = Documents(collection, sortField);
        for (TStoredDocument &document : stored)
            for (auto &[field, value] : document)
                if (value.rfind("long:", 0) == 0)
                    value = "int:" + value.substr(5);
        return stored;
    }
};

TEST_F(TEmbeddingTest, OrdersEmbedTheirLinesTaxesCustomerAndNotesWithOneWriterAndTwo)
{
    const std::vector<TStoredDocument> expected{
        {{"_id", "int:1"},
         {"customer_id", "int:10"},
         {"placed", "string:\"mon\""},
         {"lines", "array:[{\"line\": 1, \"sku\": \"A-1\", \"qty\": 2, \"price\": 9.5, "
                   "\"taxes\": [{\"rate\": 0.2}, {\"rate\": 0.05}]}, {\"line\": 2, \"sku\": "
                   "\"B\\\"2\", \"price\": 0.25, \"taxes\": []}]"},
         {"customer", "object:{\"name\": \"Ada\", \"city\": \"Paris\"}"},
         {"notes", "array:[{\"body\": \"first\"}, {\"body\": \"second\"}]"}},
        {{"_id", "int:2"},
         {"placed", "string:\"tue\""},
         {"lines", "array:[{\"line\": 1, \"sku\": \"C-3\", \"qty\": 1, \"price\": 100.0, "
                   "\"taxes\": [{\"rate\": 0.1}]}]"},
         {"notes", "array:[]"}},
        {{"_id", "int:3"},
         {"customer_id", "int:11"},
         {"placed", "string:\"wed\""},
         {"lines", "array:" + manyLines()},
         {"customer", "object:{\"name\": \"Bob\"}"},
         {"notes", "array:[]"}},
        {{"_id", "int:4"},
         {"customer_id", "int:10"},
         {"lines", "array:[]"},
         {"customer", "object:{\"name\": \"Ada\", \"city\": \"Paris\"}"},
         {"notes", "array:[]"}},
        {{"_id", "int:5"},
         {"customer_id", "int:77"},
         {"placed", "string:\"fri\""},
         {"lines", "array:[]"},
         {"notes", "array:[]"}},
    };
    int round = 0;
    for (const char *writers : {"writers=1", "writers=2"}) {
        SCOPED_TRACE(writers);
        const std::string collection = "orders_" + std::to_string(++round);
        // Two rows per key range: the embedded rows of a range end where the next begins.
        const std::string session = WriteSession(
            "orders.uld",
            orderSession(m_database, collection, std::string(Embeddings) + "KeyRangeRows=2\r\n"));
        ASSERT_EQ(run(session, {writers}), ExitSuccess) << LogText();
        const std::vector<TStoredDocument> stored = documents(collection);
        ASSERT_EQ(stored.size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index)
            EXPECT_EQ(stored[index], expected[index]) << "document " << index + 1;
    }
}

// An order whose attachments pass 16 MB fails its row, in the log and the bad-row file, and
// the dry run says so too; the other orders arrive with theirs.
TEST_F(TEmbeddingTest, AParentWhoseEmbeddedRowsPassADocumentFailsItsRowInTheRunAndDryRun)
{
    RunSql("CREATE TABLE attachments (id INT PRIMARY KEY, order_ref INT, body MEDIUMTEXT);"
           "INSERT INTO attachments SELECT seq, 2, REPEAT('x', 1024 * 1024) FROM seq_1_to_20;"
           "INSERT INTO attachments VALUES (100, 1, 'small');");
    const std::string embedding =
        "Embeddings=attachments\r\nEmbed.attachments.Table=attachments\r\n"
        "Embed.attachments.Join=id=order_ref\r\nEmbed.attachments.Columns=body\r\n"
        "DestFields=_id|customer_id|placed|attachments\r\n";
    const std::string badFile = GetDocumentsFolder() + "/Tarvelox/orders_bad.csv";
    for (const char *mode : {"dryrun=1", "writers=1", "writers=2"}) {
        SCOPED_TRACE(mode);
        std::remove(badFile.c_str());
        const std::string session =
            WriteSession("orders.uld", orderSession(m_database, "orders", embedding));
        EXPECT_EQ(run(session, {mode}), ExitItemsFailed);
        const std::string log = LogText();
        EXPECT_NE(log.find("larger than a document can be"), std::string::npos)
            << log.substr(0, 4096);
        EXPECT_NE(log.find("Rows read: 5 = written 4 + rejected 1"), std::string::npos)
            << log.substr(0, 4096);
    }
    const std::vector<TStoredDocument> stored = documents("orders");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].at("attachments"), "array:[{\"body\": \"small\"}]");
    EXPECT_EQ(stored[1].at("placed"), "string:\"wed\"") << "order 2 is left out";
    const std::string bad = ReadFile(badFile);
    EXPECT_GT(bad.size(), 16u * 1024 * 1024) << "the bad-row file keeps the row whole";
    EXPECT_EQ(bad.find("mon"), std::string::npos) << "only the failed row is in it";
    EXPECT_NE(bad.find("tue"), std::string::npos);
}

// Embeddings a run cannot read stop it before anything is read or written, naming why: a
// table without a key, a table that does not exist, a field no document can have, a join or a
// column to read that its table does not have.
TEST_F(TEmbeddingTest, ATableWithoutKeyOrAnEmbeddingOfNothingDoesNotStart)
{
    RunSql("CREATE TABLE loose (id INT, customer_id INT);"
           "INSERT INTO loose VALUES (1, 10);");
    struct TCase
    {
        const char *Table;
        const char *Embeddings;
        std::string Reason;
    };
    const TCase cases[] = {
        {"loose", Embeddings,
         "The table " + m_database +
             ".loose has no primary key or unique key of non-null columns: its rows cannot "
             "embed the rows of other tables, which are read along that key"},
        {"orders", "Embeddings=gone\r\nEmbed.gone.Table=nowhere\r\nEmbed.gone.Join=id=ref\r\n",
         "The embedding gone names the table nowhere, which has no columns or does not exist"},
        {"orders", "Embeddings=a.b\r\nEmbed.a.b.Table=notes\r\nEmbed.a.b.Join=id=order_ref\r\n",
         "The embedding a.b has the field name a.b, which may neither start with $ nor hold a "
         "dot"},
        // Names the server would refuse only once the run had begun.
        {"orders",
         "Embeddings=lines\r\nEmbed.lines.Table=order_lines\r\n"
         "Embed.lines.Join=id=no_such_col\r\n",
         "The embedding lines joins on the column no_such_col, which the table " + m_database +
             ".order_lines does not have"},
        {"orders",
         "Embeddings=lines\r\nEmbed.lines.Table=order_lines\r\n"
         "Embed.lines.Join=no_such_key=order_id\r\n",
         "The embedding lines joins on the column no_such_key, which the table " + m_database +
             ".orders does not have"},
        {"orders",
         "Embeddings=lines\r\nEmbed.lines.Table=order_lines\r\nEmbed.lines.Join=id=order_id\r\n"
         "Embed.lines.Columns=sku,colour\r\n",
         "The embedding lines reads the column colour, which the table " + m_database +
             ".order_lines does not have"},
        {"orders",
         "Embeddings=lines\r\nEmbed.lines.Table=order_lines\r\nEmbed.lines.Join=id=order_id\r\n"
         "Embed.lines.Embeddings=taxes\r\nEmbed.lines.taxes.Table=line_taxes\r\n"
         "Embed.lines.taxes.Join=\"order_id=order_id\",\"line=line_no\"\r\n",
         "The embedding taxes joins on the column line, which the table " + m_database +
             ".order_lines does not have"},
    };
    for (const TCase &item : cases) {
        SCOPED_TRACE(item.Reason);
        const std::string session = WriteSession(
            "orders.uld", orderSession(m_database, "refused", item.Embeddings, item.Table));
        EXPECT_EQ(run(session, {"writers=1"}), ExitNotStarted);
        EXPECT_NE(LogText().find(item.Reason), std::string::npos) << LogText();
        EXPECT_EQ(Count("refused"), 0);
    }
}

// A column choice and field map made before the embedding was added (the columns in another
// order, the embedded field left out of both) still read it, under its own name.
TEST_F(TEmbeddingTest, AnOlderColumnChoiceAndFieldMapStillReadTheEmbeddedField)
{
    const std::string embedding =
        "Embeddings=customer\r\nEmbed.customer.Kind=ManyToOne\r\n"
        "Embed.customer.Table=customers\r\nEmbed.customer.Join=customer_id=id\r\n"
        "Columns=3|1\r\nSelectedColumnNames=placed|id\r\n";
    std::string text = orderSession(m_database, "chosen", embedding);
    text.replace(text.find("DestFields=_id|customer_id|placed"), 33, "DestFields=day|_id");
    const std::string session = WriteSession("orders.uld", text);
    ASSERT_EQ(run(session, {"writers=2"}), ExitSuccess) << LogText();
    const std::vector<TStoredDocument> stored = documents("chosen");
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0],
              (TStoredDocument{{"_id", "int:1"},
                               {"day", "string:\"mon\""},
                               {"customer", "object:{\"id\": 10, \"name\": \"Ada\", \"city\": "
                                            "\"Paris\"}"}}));
    EXPECT_EQ(stored[1], (TStoredDocument{{"_id", "int:2"}, {"day", "string:\"tue\""}}));
}

// The tables-to-collections kind: each table's embeddings in a section of its own; the
// embedded order lines are no collection of their own, the customers are one as well as a
// sub-document of each order.
TEST_F(TEmbeddingTest, TablesToCollectionsEmbedPerTableAndMayLeaveTheEmbeddedTableOut)
{
    for (const char *writers : {"writers=1", "writers=2"}) {
        SCOPED_TRACE(writers);
        const std::string prefix = std::string("set") + writers[8] + "_";
        const std::string session = WriteSession(
            "orders.ula",
            "[Convert]\r\nConvertType=TableSetToMongoCollectionSet\r\nSourceType=TableSet\r\n"
            "DestType=MongoCollectionSet\r\nSourceStoreType=\r\nSourceSchema=" +
                m_database +
                "\r\nShowViews=0\r\nSelectedItems=orders,customers\r\nCollectionMaps=-1;orders;" +
                prefix + "orders|-1;customers;" + prefix +
                "customers\r\nLoadRowsType=All\r\nLoadType=Replace\r\n"
                "[Embed.orders]\r\nEmbeddings=lines,customer\r\n"
                "Embed.lines.Table=order_lines\r\nEmbed.lines.Join=id=order_id\r\n"
                "Embed.lines.Columns=sku\r\n"
                "Embed.customer.Kind=ManyToOne\r\nEmbed.customer.Table=customers\r\n"
                "Embed.customer.Join=customer_id=id\r\nEmbed.customer.Columns=name\r\n");
        ASSERT_EQ(run(session, {writers}), ExitSuccess) << LogText();
        const std::vector<TStoredDocument> orders = documents(prefix + "orders", "id");
        ASSERT_EQ(orders.size(), 5u);
        TStoredDocument first = orders[0];
        first.erase("_id");
        EXPECT_EQ(first,
                  (TStoredDocument{{"id", "int:1"},
                                   {"customer_id", "int:10"},
                                   {"placed", "string:\"mon\""},
                                   {"lines", "array:[{\"sku\": \"A-1\"}, {\"sku\": \"B\\\"2\"}]"},
                                   {"customer", "object:{\"name\": \"Ada\"}"}}));
        const std::string &many = orders[2].at("lines");
        int skus = 0;
        for (size_t at = many.find("\"sku\""); at != std::string::npos;
             at = many.find("\"sku\"", at + 1))
            ++skus;
        EXPECT_EQ(skus, ManyLines);
        const std::vector<TStoredDocument> customers = documents(prefix + "customers", "id");
        ASSERT_EQ(customers.size(), 2u);
        EXPECT_EQ(customers[0].count("lines"), 0u);
        EXPECT_EQ(Count(prefix + "order_lines"), 0);
    }
}

namespace {

// Compares each embedded row of the parents, found along each path given ("many.*": the
// elements of the array many; "mids.*.rows.*": the elements of rows in each element of mids),
// with the document the flat conversion of the same table made of it, field by field in
// canonical Extended JSON, so that every value's BSON type counts at every depth; prints one
// line per difference, and per path how many rows it compared.
const char *const CompareScript = R"PYTHON(
import sys

import pymongo
from bson import json_util

host, port, user, password, auth_database, database, flat, nested = sys.argv[1:9]
paths = sys.argv[9:]
options = {}
if user:
    options = {"username": user, "password": password, "authSource": auth_database or "admin"}
db = pymongo.MongoClient(host, int(port), serverSelectionTimeoutMS=10000, **options)[database]
canonical = json_util.JSONOptions(json_mode=json_util.JSONMode.CANONICAL)


def typed(value):
    return json_util.dumps(value, json_options=canonical)


def rows_at(value, parts):
    if not parts:
        yield value
        return
    part, rest = parts[0], parts[1:]
    if part == "*":
        if isinstance(value, list):
            for item in value:
                yield from rows_at(item, rest)
    elif isinstance(value, dict) and part in value:
        yield from rows_at(value[part], rest)


flat_rows = {document["id"]: document for document in db[flat].find()}
for path in paths:
    compared = 0
    for parent in db[nested].find().sort("_id", 1):
        for row in rows_at(parent, path.split(".")):
            source = flat_rows.get(row.get("id"))
            if source is None:
                print(path, "no flat row for", typed(row.get("id")))
                continue
            source = {key: value for key, value in source.items() if key != "_id"}
            for key in sorted(set(source) | set(row)):
                if typed(source.get(key)) != typed(row.get(key)):
                    print(path, "row", row["id"], key, typed(source.get(key)),
                          typed(row.get(key)))
            compared += 1
    print(path, "compared", compared)
)PYTHON";

} // namespace

// Embedded rows of a table of every column type arrive exactly as the flat conversion of that
// table stores them, BSON type and value, at both levels of nesting, as array elements and as
// sub-documents, with one writer and two, under the settings of DecimalAs and BinaryAs too
// (which the flat conversion follows, so the embedded rows do); NULLs, empty texts and the
// zero date leave their field out alike.
TEST_F(TEmbeddingTest, EmbeddedValuesAreTypedAsTheFlatConversionTypesThem)
{
    const bool ferret = ServerIsFerretDB1();
    RunSql(ColumnTypesTableSql("every_type", ColumnTypeCases(!ferret)));
    RunSql("CREATE TABLE parents (id INT PRIMARY KEY, one_id INT);"
           "CREATE TABLE middles (id INT PRIMARY KEY, parent_id INT, ref_id INT,"
           " KEY (parent_id));"
           "INSERT INTO parents VALUES (1, 1), (2, 3), (3, NULL);"
           "INSERT INTO middles VALUES (1, 1, 1), (2, 1, NULL), (3, 2, 3);");
    const std::string script = m_folder + "/compare_embedded.py";
    WriteFile(script, CompareScript);
    struct TSettings
    {
        std::string Keys;
        const char *Writers;
    };
    // FerretDB 1 stores no Decimal128: there the wide column is left out and doubles are asked
    // for.
    const TSettings settings[] = {
        {"DecimalAs=auto\r\nBinaryAs=auto\r\n", "writers=1"},
        {"DecimalAs=auto\r\nBinaryAs=auto\r\n", "writers=2"},
        {std::string("DecimalAs=") + (ferret ? "double" : "decimal128") +
             "\r\nBinaryAs=binary\r\n",
         "writers=2"},
        {"DecimalAs=auto\r\nBinaryAs=hex\r\n", "writers=1"},
    };
    int round = 0;
    for (const TSettings &setting : settings) {
        SCOPED_TRACE(setting.Keys + setting.Writers);
        const std::string suffix = std::to_string(++round);
        const std::string flat = WriteSession(
            "every_type.uld",
            "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
            "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
                m_database + "\r\nShowViews=0\r\nSourceTable=every_type\r\nCollection=flat_" +
                suffix + "\r\nLoadRowsType=All\r\nLoadType=Replace\r\n" + setting.Keys);
        ASSERT_EQ(run(flat, {setting.Writers}), ExitSuccess) << LogText();
        std::string text = orderSession(
            m_database, "nested_" + suffix,
            "Embeddings=many,one,mids,refs\r\n"
            "Embed.many.Table=every_type\r\nEmbed.many.Join=id=parent_id\r\n"
            "Embed.one.Kind=ManyToOne\r\nEmbed.one.Table=every_type\r\n"
            "Embed.one.Join=one_id=id\r\n"
            "Embed.mids.Table=middles\r\nEmbed.mids.Join=id=parent_id\r\n"
            "Embed.mids.Columns=id\r\nEmbed.mids.Embeddings=rows\r\n"
            "Embed.mids.rows.Table=every_type\r\nEmbed.mids.rows.Join=id=parent_id\r\n"
            "Embed.refs.Table=middles\r\nEmbed.refs.Join=id=parent_id\r\n"
            "Embed.refs.Columns=id\r\nEmbed.refs.Embeddings=row\r\n"
            "Embed.refs.row.Kind=ManyToOne\r\nEmbed.refs.row.Table=every_type\r\n"
            "Embed.refs.row.Join=ref_id=id\r\n" +
                setting.Keys,
            "parents");
        text.replace(text.find("DestFields=_id|customer_id|placed"), 33, "DestFields=_id|one_id");
        ASSERT_EQ(run(WriteSession("parents.uld", text), {setting.Writers}), ExitSuccess)
            << LogText();
        std::string output;
        EXPECT_EQ(RunProgram({TestPython(), script, m_mongo.Host, std::to_string(m_mongo.Port),
                              m_mongo.User, m_mongo.Password, m_mongo.AuthDatabase, m_database,
                              "flat_" + suffix, "nested_" + suffix, "many.*", "one",
                              "mids.*.rows.*", "refs.*.row"},
                             output),
                  0)
            << output;
        EXPECT_EQ(output, "many.* compared 3\none compared 2\nmids.*.rows.* compared 3\n"
                          "refs.*.row compared 2\n");
    }
}

// The parts of a split run embed what one run embeds: each part's key ranges bring their own
// parents' children, none twice and none lost at a part's edge.
TEST_F(TEmbeddingTest, TheTwoPartsOfASplitRunEmbedWhatOneRunEmbeds)
{
    const std::string embeddings = std::string(Embeddings) + "KeyRangeRows=1\r\n";
    std::string whole = orderSession(m_database, "whole", embeddings);
    const std::string wholeSession = WriteSession("whole.uld", whole);
    ASSERT_EQ(run(wholeSession, {"writers=1"}), ExitSuccess) << LogText();
    std::string split = orderSession(m_database, "split", embeddings);
    split.replace(split.find("LoadType=Replace"), 16, "LoadType=Append");
    const std::string splitSession = WriteSession("split.uld", split);
    for (const char *part : {"partition=1/2", "partition=2/2"}) {
        SCOPED_TRACE(part);
        ASSERT_EQ(run(splitSession, {"writers=2", part}), ExitSuccess) << LogText();
    }
    const std::vector<TStoredDocument> expected = documents("whole");
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(documents("split"), expected);
}

// The tables-into-one-collection kind: the orders embed their lines, the customers beside
// them in the same collection embed nothing.
TEST_F(TEmbeddingTest, TablesIntoOneCollectionEmbedPerTable)
{
    const std::string session = WriteSession(
        "orders.uls",
        "[Convert]\r\nConvertType=TableSetToMongoCollection\r\nSourceType=TableSet\r\n"
        "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
            m_database +
            "\r\nShowViews=0\r\nSelectedItems=orders,customers\r\nCollection=mixed\r\n"
            "LoadRowsType=All\r\nLoadType=Replace\r\n"
            "[Embed.orders]\r\nEmbeddings=lines\r\nEmbed.lines.Table=order_lines\r\n"
            "Embed.lines.Join=id=order_id\r\nEmbed.lines.Columns=sku\r\n");
    ASSERT_EQ(run(session, {"writers=2"}), ExitSuccess) << LogText();
    std::vector<TStoredDocument> stored = documents("mixed", "id");
    ASSERT_EQ(stored.size(), 7u);
    int withLines = 0;
    for (TStoredDocument &document : stored) {
        document.erase("_id");
        withLines += document.count("lines") ? 1 : 0;
    }
    EXPECT_EQ(withLines, 5) << "every order, and no customer";
    EXPECT_EQ(stored[0],
              (TStoredDocument{{"id", "int:1"},
                               {"customer_id", "int:10"},
                               {"placed", "string:\"mon\""},
                               {"lines", "array:[{\"sku\": \"A-1\"}, {\"sku\": \"B\\\"2\"}]"}}));
}
