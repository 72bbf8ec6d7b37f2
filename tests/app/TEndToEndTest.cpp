// The tarvelox binary run end to end: session files of the four kinds against a real MariaDB
// and MongoDB, what arrived read back with pymongo.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"
#include "ULogonOption.h"
#include "UMyIniFile.h"
#include "UUniConnection.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitItemsFailed = 1;
constexpr int ExitNotStarted = 2;

const char *const ShopTables = R"SQL(
CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20));
INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three');
CREATE TABLE sales_a (id INT PRIMARY KEY, region VARCHAR(10), amount DECIMAL(8, 2));
CREATE TABLE sales_b LIKE sales_a;
CREATE TABLE sales_c LIKE sales_a;
INSERT INTO sales_a VALUES (1, 'north', 10.50), (2, 'south', 20.25);
INSERT INTO sales_b VALUES (3, 'east', 30.75);
INSERT INTO sales_c VALUES (4, 'west', 40.10), (5, 'north', 50.20), (6, 'south', 60.30);
)SQL";

std::string convertSection(const std::string &kind, const std::string &sourceType,
                           const std::string &destType, const std::string &keys)
{
    return "[Convert]\r\nConvertType=" + kind + "\r\nSourceType=" + sourceType +
           "\r\nDestType=" + destType + "\r\nSourceStoreType=\r\n" + keys + "LoadRowsType=All\r\n";
}

std::string tableSession(const std::string &database, const std::string &table,
                         const std::string &collection, const std::string &destFields,
                         const std::string &extraKeys = "LoadType=Replace\r\n")
{
    return convertSection("TableToMongoCollection", "Table", "MongoCollection",
                          "SourceSchema=" + database + "\r\nShowViews=0\r\nSourceTable=" + table +
                              "\r\nCollection=" + collection + "\r\nDestFields=" + destFields +
                              "\r\n" + extraKeys);
}

std::string querySession(const std::string &sql, const std::string &collection,
                         const std::string &destFields)
{
    return convertSection("QueryToMongoCollection", "Query", "MongoCollection",
                          "Sql=" + sql + "\r\nCollection=" + collection +
                              "\r\nLoadType=Replace\r\nDestFields=" + destFields + "\r\n");
}

std::string tableSetSession(const std::string &database, const std::string &tables,
                            const std::string &collection, const std::string &destFields)
{
    return convertSection("TableSetToMongoCollection", "TableSet", "MongoCollection",
                          "SourceSchema=" + database + "\r\nShowViews=0\r\nSelectedItems=" +
                              tables + "\r\nCollection=" + collection +
                              "\r\nLoadType=Replace\r\nDestFields=" + destFields + "\r\n");
}

std::string collectionSetSession(const std::string &database, const std::string &tables,
                                 const std::string &collectionMaps,
                                 const std::string &extraKeys = std::string())
{
    return convertSection("TableSetToMongoCollectionSet", "TableSet", "MongoCollectionSet",
                          "SourceSchema=" + database + "\r\nShowViews=0\r\nSelectedItems=" +
                              tables + "\r\nLoadType=Replace\r\nCollectionMaps=" + collectionMaps +
                              "\r\nFieldsMaps=\r\n" + extraKeys);
}

struct TKindCase
{
    const char *FileName;
    std::string (*Session)(const std::string &database);
    std::vector<std::pair<std::string, long long>> Counts;
};

// One session of each convert kind over ShopTables, with the documents each should leave.
const std::vector<TKindCase> &kindCases()
{
    static const std::vector<TKindCase> cases{
        {"items.uld",
         [](const std::string &database) {
             return tableSession(database, "items", "items", "_id|name");
         },
         {{"items", 3}}},
        {"later_items.ulq",
         [](const std::string &) {
             return querySession("select id, name from items where id > 1", "later_items",
                                 "_id|name");
         },
         {{"later_items", 2}}},
        {"sales.uls",
         [](const std::string &database) {
             return tableSetSession(database, "sales_a,sales_b,sales_c", "sales",
                                    "_id|region|amount");
         },
         {{"sales", 6}}},
        {"shop.ula",
         [](const std::string &database) {
             return collectionSetSession(database, "items,sales_b",
                                         "-1;items;To Be Created|-1;sales_b;To Be Created");
         },
         {{"items", 3}, {"sales_b", 1}}},
    };
    return cases;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// "integer:5" accepts a 32-bit or a 64-bit integer; "string" alone checks only the type.
void expectField(const TStoredDocument &document, const std::string &field,
                 const std::string &expected)
{
    SCOPED_TRACE("field " + field);
    const auto found = document.find(field);
    if (expected.empty()) {
        EXPECT_EQ(found, document.end()) << "present as " << found->second;
        return;
    }
    ASSERT_NE(found, document.end()) << "missing";
    const std::string &actual = found->second;
    if (expected.rfind("integer:", 0) == 0) {
        const std::string value = expected.substr(8);
        EXPECT_TRUE(actual == "int:" + value || actual == "long:" + value) << actual;
    } else if (expected.find(':') == std::string::npos) {
        EXPECT_EQ(actual.substr(0, actual.find(':')), expected) << actual;
    } else {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace

class TEndToEndKindsTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (m_ready)
            RunSql(ShopTables);
    }

    void expectArrived(const TKindCase &kind)
    {
        for (const auto &[collection, count] : kind.Counts)
            EXPECT_EQ(Count(collection), count) << collection;
    }
};

TEST_F(TEndToEndKindsTest, EachKindLogsOnFromTheSessionSectionsWithScrambledPasswords)
{
    for (const TKindCase &kind : kindCases()) {
        SCOPED_TRACE(kind.FileName);
        const std::string session = WriteSession(kind.FileName, kind.Session(m_database));
        AddLogonSections(session, m_mongo.Password);

        const TMyIniFile ini(session);
        for (const auto &[section, clear] :
             {std::pair{"SourceDB", m_mysql.Password}, std::pair{"TargetDB", m_mongo.Password}}) {
            const std::string stored = ini.ReadString(section, "Password", "");
            EXPECT_NE(stored, clear) << section;
            EXPECT_FALSE(contains(ReadFile(session), "=" + clear + "\r\n")) << section;
            EXPECT_TRUE(ini.ReadBool(section, "PasswordEncrypted", false)) << section;
            EXPECT_EQ(UnscramblePassword(stored), clear) << section;
        }

        EXPECT_EQ(RunSession(session, {}), ExitSuccess) << LogText();
        expectArrived(kind);
        EXPECT_TRUE(contains(LogText(), "End Convert")) << LogText();
    }
}

struct TParameterStyle
{
    const char *Name;
    bool Plain;
    bool PlainMysqlPort; // otherwise the MongoDB port is the plain "Port"
};

TEST_F(TEndToEndKindsTest, EachKindLogsOnFromPrefixedAndPlainParameters)
{
    // The plain names serve both sides (and compare without regard to case): one account and
    // one database name for both, and one of the two ports given by its prefixed name.
    const bool sharedAccount =
        m_mysql.User == m_mongo.User && m_mysql.Password == m_mongo.Password;
    const TParameterStyle styles[] = {{"prefixed", false, false},
                                      {"plain, MySQL port plain", true, true},
                                      {"plain, MongoDB port plain", true, false}};
    for (const TParameterStyle &style : styles) {
        if (style.Plain && !sharedAccount) {
            ADD_FAILURE() << "plain parameters need one account on both test servers";
            continue;
        }
        std::vector<std::string> parameters = PrefixedLogonParameters();
        if (style.Plain) {
            parameters = {"server=" + m_mysql.Host,   "database=" + m_database,
                          "username=" + m_mysql.User, "password=" + m_mysql.Password,
                          "Host=" + m_mongo.Host,     "AuthDatabase=" + m_mongo.AuthDatabase};
            if (style.PlainMysqlPort) {
                parameters.push_back("port=" + std::to_string(m_mysql.Port));
                parameters.push_back("mongo_port=" + std::to_string(m_mongo.Port));
            } else {
                parameters.push_back("mysql_port=" + std::to_string(m_mysql.Port));
                parameters.push_back("Port=" + std::to_string(m_mongo.Port));
            }
        }
        for (const TKindCase &kind : kindCases()) {
            SCOPED_TRACE(std::string(style.Name) + " " + kind.FileName);
            const std::string session = WriteSession(kind.FileName, kind.Session(m_database));
            EXPECT_EQ(RunSession(session, parameters), ExitSuccess) << LogText();
            expectArrived(kind);
        }
    }
}

TEST_F(TEndToEndKindsTest, WrongMongoPasswordFailsTheLogonBeforeAnythingIsWritten)
{
    const std::string session = WriteSession("items.uld", kindCases()[0].Session(m_database));
    AddLogonSections(session, m_mongo.Password + "-wrong");

    EXPECT_EQ(RunSession(session, {}), ExitNotStarted);
    EXPECT_TRUE(
        contains(LogText(), "[error]\tCan not via ini login database " + m_database + ". "))
        << LogText();
    EXPECT_FALSE(contains(LogText(), "Start Convert")) << LogText();
    EXPECT_EQ(Count("items"), 0);
}

// Column types: what each MySQL type becomes in MongoDB.
class TEndToEndTypesTest : public TEndToEndTest
{
protected:
    std::vector<TStoredDocument> convert(const std::string &table, const std::string &fields)
    {
        const std::string session =
            WriteSession(table + ".uld", tableSession(m_database, table, table, fields));
        EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();
        return Documents(table);
    }
};

TEST_F(TEndToEndTypesTest, EveryMySqlColumnTypeArrivesWithItsBsonType)
{
    // Row 1 holds a value in every column, row 2 only its key: NULL leaves the field out.
    RunSql(R"SQL(
SET SESSION sql_mode = '';
CREATE TABLE alltypes (
    id INT PRIMARY KEY, c_tinyint TINYINT, c_bool TINYINT(1), c_smallint SMALLINT,
    c_mediumint MEDIUMINT, c_int INT, c_int_unsigned INT UNSIGNED, c_bigint BIGINT,
    c_bigint_unsigned BIGINT UNSIGNED, c_decimal DECIMAL(10, 2), c_numeric NUMERIC(8, 3),
    c_float FLOAT, c_double DOUBLE, c_bit1 BIT(1), c_bit8 BIT(8), c_date DATE,
    c_datetime DATETIME, c_datetime3 DATETIME(3), c_timestamp TIMESTAMP NULL,
    c_zero_datetime DATETIME, c_time TIME, c_year YEAR, c_char CHAR(5), c_varchar VARCHAR(50),
    c_tinytext TINYTEXT, c_text TEXT, c_mediumtext MEDIUMTEXT, c_longtext LONGTEXT,
    c_enum ENUM('small', 'large'), c_set SET('red', 'green'), c_json_object JSON,
    c_json_array JSON, c_binary BINARY(2), c_varbinary VARBINARY(8), c_blob BLOB,
    c_geometry POINT);
INSERT INTO alltypes VALUES (1, -5, 1, 300, -70000, 2147483647, 4294967295,
    9007199254740993, 9223372036854775807, 1234.50, -0.125, 1.5, 2.25, b'1', b'00001010',
    '2024-02-29', '2024-03-01 12:34:56', '1999-12-31 23:59:59.789', '2024-03-02 01:02:03',
    '0000-00-00 00:00:00', '12:34:56', 2024, 'ab', 'Zoë 日本', 'tiny',
    'line one\nline "two"', 'medium', 'long', 'large', 'red,green',
    '{"city": "Zürich", "n": 1, "tags": ["a"]}', '[1, "two", null, {"x": null, "y": 2}]',
    0xAB01, 0x0AFF,
    'blob text', POINT(1, 2));
INSERT INTO alltypes (id) VALUES (2);
)SQL");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"_id", "integer:1"},
        {"c_tinyint", "integer:-5"},
        {"c_bool", "integer:1"},
        {"c_smallint", "integer:300"},
        {"c_mediumint", "integer:-70000"},
        {"c_int", "integer:2147483647"},
        {"c_int_unsigned", "long:4294967295"},
        {"c_bigint", "long:9007199254740993"},
        {"c_bigint_unsigned", "long:9223372036854775807"},
        {"c_decimal", "double:1234.5"},
        {"c_numeric", "double:-0.125"},
        {"c_float", "double:1.5"},
        {"c_double", "double:2.25"},
        {"c_bit1", "bool:true"},
        {"c_bit8", "binData:0:0a"},
        {"c_date", "date:2024-02-29T00:00:00.000"},
        {"c_datetime", "date:2024-03-01T12:34:56.000"},
        {"c_datetime3", "date:1999-12-31T23:59:59.789"},
        {"c_timestamp", "date:2024-03-02T01:02:03.000"},
        {"c_zero_datetime", ""},
        {"c_time", "string:\"12:34:56\""},
        {"c_year", "integer:2024"},
        // CHAR as the server gives it, without the blanks that pad it.
        {"c_char", "string:\"ab\""},
        {"c_varchar", "string:\"Zoë 日本\""},
        {"c_tinytext", "string:\"tiny\""},
        {"c_text", "string:\"line one\\nline \\\"two\\\"\""},
        {"c_mediumtext", "string:\"medium\""},
        {"c_longtext", "string:\"long\""},
        {"c_enum", "string:\"large\""},
        {"c_set", "string:\"red,green\""},
        {"c_json_object", "object:{\"city\": \"Zürich\", \"n\": 1, \"tags\": [\"a\"]}"},
        // A null member of an object is left out; a null in an array keeps its place.
        {"c_json_array", "array:[1, \"two\", null, {\"y\": 2}]"},
        {"c_binary", "string:\"AB01\""},
        {"c_varbinary", "string:\"0AFF\""},
        {"c_blob", "binData:0:626c6f622074657874"},
        {"c_geometry", "binData"},
    };
    std::string fields;
    for (const auto &[field, type] : expected)
        fields += (fields.empty() ? "" : "|") + field;

    const std::vector<TStoredDocument> documents = convert("alltypes", fields);

    ASSERT_EQ(documents.size(), 2u);
    for (const auto &[field, type] : expected)
        expectField(documents[0], field, type);
    EXPECT_EQ(documents[1], (TStoredDocument{{"_id", documents[1].at("_id")}}));
}

namespace {

// Holds each value of a table, as the server itself returns it (MySQLdb, its own text and
// bytes), against what arrived in the collection, by the rule of the column; prints one line
// per difference and how many values it compared.
const char *const ServerTextOracleScript = R"PYTHON(
import datetime
import json
import sys

import bson
import bson.decimal128
import bson.int64
import MySQLdb
import pymongo

(mysql_host, mysql_port, mysql_user, mysql_password, mongo_host, mongo_port, mongo_user,
 mongo_password, auth_database, database, table, collection) = sys.argv[1:13]
rules = dict(argument.split("=", 1) for argument in sys.argv[13:])

source = MySQLdb.connect(host=mysql_host, port=int(mysql_port), user=mysql_user,
                         passwd=mysql_password, db=database, charset="utf8mb4", conv={},
                         init_command="SET time_zone = '+00:00'")
options = {}
if mongo_user:
    options = {"username": mongo_user, "password": mongo_password,
               "authSource": auth_database or "admin"}
target = pymongo.MongoClient(mongo_host, int(mongo_port), serverSelectionTimeoutMS=10000,
                             **options)[database][collection]


def without_null_members(value):
    if isinstance(value, dict):
        return {key: without_null_members(item) for key, item in value.items()
                if item is not None}
    if isinstance(value, list):
        return [without_null_members(item) for item in value]
    return value


def server_date(text):
    text = text.decode()
    if text.startswith("0000-00-00"):
        return None
    if text[5:7] == "00" or text[8:10] == "00":
        # No date a document can hold: the server's text.
        return text
    if len(text) == 10:
        text += " 00:00:00"
    day, clock = text.split(" ")
    fraction = 0
    if "." in clock:
        clock, digits = clock.split(".")
        fraction = int(digits[:3].ljust(3, "0")) * 1000
    year, month, date = (int(part) for part in day.split("-"))
    hour, minute, second = (int(part) for part in clock.split(":"))
    return datetime.datetime(year, month, date, hour, minute, second, fraction)


def expected(rule, raw):
    """The value the server's text of a value should arrive as, of its Python type."""
    if raw is None or raw == b"":
        return None
    if rule == "int":
        return bson.int64.Int64(int(raw))
    if rule == "double":
        return float(raw)
    if rule == "decimal128":
        return bson.decimal128.Decimal128(raw.decode())
    if rule == "bool":
        return any(raw)
    if rule == "bytes":
        return raw
    if rule == "hex":
        return raw.hex().upper()
    if rule == "date":
        return server_date(raw)
    if rule == "text":
        return raw.decode()
    if rule == "json":
        return without_null_members(json.loads(raw))
    raise ValueError("no rule " + rule)


columns = list(rules)
cursor = source.cursor()
cursor.execute("select id, %s from %s order by id" % (", ".join(columns), table))
compared = 0
for row in cursor.fetchall():
    row = [value.encode() if isinstance(value, str) else value for value in row]
    document = target.find_one({"id": bson.int64.Int64(int(row[0]))}) or {}
    if not document:
        print("row", row[0], "has no document")
    for column, raw in zip(columns, row[1:]):
        want = expected(rules[column], raw)
        got = document.get(column)
        if want is None:
            if column in document:
                print(column, "row", row[0].decode(), "server", raw, "stored", repr(got))
        elif type(got) is not type(want) or got != want:
            print(column, "row", row[0].decode(), "server", raw, "expected", repr(want),
                  "stored", repr(got))
        compared += 1
print("compared", compared)
)PYTHON";

} // namespace

// Every column type MariaDB 10.11 has, converted with one writer and with two: each value
// arrives as the server itself returns it (CHAR in every character set, INET4, INET6 and UUID
// without padding, TIME with its fraction, BINARY with its zero bytes), with the BSON type of
// its column; a DATETIME or TIMESTAMP fraction finer than a millisecond is cut, and the log
// says so once per column.
TEST_F(TEndToEndTypesTest, EveryColumnTypeArrivesAsTheServerReturnsIt)
{
    const std::vector<TColumnTypeCase> cases = ColumnTypeCases(!ServerIsFerretDB1());
    RunSql(ColumnTypesTableSql("every_type", cases));
    const std::string script = m_folder + "/server_text_oracle.py";
    WriteFile(script, ServerTextOracleScript);
    for (const char *writers : {"writers=1", "writers=2"}) {
        SCOPED_TRACE(writers);
        const std::string session = WriteSession(
            "every_type.uld", convertSection("TableToMongoCollection", "Table", "MongoCollection",
                                             "SourceSchema=" + m_database +
                                                 "\r\nShowViews=0\r\nSourceTable=every_type\r\n"
                                                 "Collection=every_type\r\nLoadType=Replace\r\n"));
        std::remove(LogFileName().c_str());
        ASSERT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();
        std::vector<std::string> arguments{
            TestPython(), script,           m_mysql.Host,         std::to_string(m_mysql.Port),
            m_mysql.User, m_mysql.Password, m_mongo.Host,         std::to_string(m_mongo.Port),
            m_mongo.User, m_mongo.Password, m_mongo.AuthDatabase, m_database,
            "every_type", "every_type"};
        for (const TColumnTypeCase &column : cases)
            arguments.push_back(std::string(column.Name) + "=" + column.Arrives);
        std::string output;
        EXPECT_EQ(RunProgram(arguments, output), 0) << output;
        EXPECT_EQ(output, "compared " + std::to_string(3 * cases.size()) + "\n");
        const std::string log = LogText();
        EXPECT_TRUE(contains(log, "Column c_datetime6: 2 dates with a fraction of a second finer "
                                  "than a millisecond were cut to milliseconds"))
            << log;
        EXPECT_TRUE(contains(log, "Column c_timestamp6: 2 dates with a fraction")) << log;
        EXPECT_FALSE(contains(log, "Column c_datetime3:")) << log;
    }
}

namespace {

// One value of one column type, and what arrives under the three settings of DecimalAs and
// BinaryAs: auto and auto, double and hex, decimal128 and binary. "" leaves the field out,
// "fail:<reason>" fails the row with that reason.
struct TExactCase
{
    const char *Column;
    const char *Value;
    const char *Auto;
    const char *DoubleHex;
    const char *DecimalBinary;
};

const std::vector<TExactCase> &exactCases()
{
    static const char *const tooWideForDouble =
        "fail:cannot be stored exactly as a double (DecimalAs=double)";
    static const char *const tooWideForDecimal = "fail:more than 34 significant digits";
    static const std::vector<TExactCase> cases{
        {"DECIMAL(15,2)", "1234567890123.45", "double:1234567890123.45",
         "double:1234567890123.45", "decimal:1234567890123.45"},
        {"DECIMAL(16,2)", "12345678901234.56", "decimal:12345678901234.56",
         "double:12345678901234.56", "decimal:12345678901234.56"},
        {"DECIMAL(18,2)", "1234567890123456.78", "decimal:1234567890123456.78", tooWideForDouble,
         "decimal:1234567890123456.78"},
        {"DECIMAL(30,10)", "12345678901234567890.1234567890",
         "decimal:12345678901234567890.1234567890", tooWideForDouble,
         "decimal:12345678901234567890.1234567890"},
        {"DECIMAL(30,10)", "-0.0000000001", "decimal:-1E-10", "double:-1e-10", "decimal:-1E-10"},
        {"DECIMAL(30,10)", "0", "decimal:0E-10", "double:0.0", "decimal:0E-10"},
        {"DECIMAL(20,0)", "12345678901234567890", "decimal:12345678901234567890",
         tooWideForDouble, "decimal:12345678901234567890"},
        {"DECIMAL(65,30)", "1.5", "decimal:1.500000000000000000000000000000", "double:1.5",
         "decimal:1.500000000000000000000000000000"},
        {"DECIMAL(65,30)", "12345678901234567890123456789012345.5", tooWideForDecimal,
         tooWideForDouble, tooWideForDecimal},
        // MariaDB keeps no negative zero in DOUBLE or DECIMAL columns; a JSON text does.
        {"JSON", "'-0.0'", "double:-0.0", "double:-0.0", "double:-0.0"},
        {"BIGINT", "-9223372036854775808", "long:-9223372036854775808",
         "long:-9223372036854775808", "long:-9223372036854775808"},
        {"BIGINT UNSIGNED", "9223372036854775807", "long:9223372036854775807",
         "long:9223372036854775807", "long:9223372036854775807"},
        {"BIGINT UNSIGNED", "9223372036854775808", "decimal:9223372036854775808",
         "decimal:9223372036854775808", "decimal:9223372036854775808"},
        {"BIGINT UNSIGNED", "18446744073709551615", "decimal:18446744073709551615",
         "decimal:18446744073709551615", "decimal:18446744073709551615"},
        {"BLOB", "0x00FF10", "binData:0:00ff10", "string:\"00FF10\"", "binData:0:00ff10"},
        {"TINYBLOB", "0xFF", "binData:0:ff", "string:\"FF\"", "binData:0:ff"},
        // Bytes that look like JSON are bytes.
        {"MEDIUMBLOB", "'[1]'", "binData:0:5b315d", "string:\"5B315D\"", "binData:0:5b315d"},
        // An empty value reaches the writer like NULL.
        {"LONGBLOB", "''", "", "", ""},
        {"BIT(1)", "b'1'", "bool:true", "bool:true", "bool:true"},
        {"BIT(8)", "b'00001010'", "binData:0:0a", "string:\"0A\"", "binData:0:0a"},
        {"BIT(64)", "b'1000000000000000000000000000000000000000000000000000000000000001'",
         "binData:0:8000000000000001", "string:\"8000000000000001\"",
         "binData:0:8000000000000001"},
        {"VARBINARY(8)", "0x0AFF", "string:\"0AFF\"", "string:\"0AFF\"", "binData:0:0aff"},
        {"BINARY(2)", "0xAB01", "string:\"AB01\"", "string:\"AB01\"", "binData:0:ab01"},
        {"JSON", "'{\"a\": [1, \"x\"]}'", "object:{\"a\": [1, \"x\"]}",
         "object:{\"a\": [1, \"x\"]}", "object:{\"a\": [1, \"x\"]}"},
        {"JSON", "'[1, 2]'", "array:[1, 2]", "array:[1, 2]", "array:[1, 2]"},
        {"TEXT", "'{not json}'", "string:\"{not json}\"", "string:\"{not json}\"",
         "string:\"{not json}\""},
        {"TEXT", "'{\"a\": 1}'", "object:{\"a\": 1}", "object:{\"a\": 1}",
         "object:{\"a\": 1}"},
        {"TEXT", "'[1, 2'", "string:\"[1, 2\"", "string:\"[1, 2\"", "string:\"[1, 2\""},
        {"TEXT", "'NumberLong(9223372036854775807)'", "long:9223372036854775807",
         "long:9223372036854775807", "long:9223372036854775807"},
        {"TEXT", "'NumberLong(99999999999999999999)'", "fail:does not fit 64 bits",
         "fail:does not fit 64 bits", "fail:does not fit 64 bits"},
    };
    return cases;
}

} // namespace

// Every case in a column of its own, one row each (the other columns NULL), converted under
// each setting into the test server and into a sink that stores what the server cannot
// (Decimal128 on FerretDB 1): each value arrives exact, or its row fails with the reason.
TEST_F(TEndToEndTypesTest, ValuesArriveExactOrFailTheirRowWithTheReason)
{
    const std::vector<TExactCase> &cases = exactCases();
    std::string script = "CREATE TABLE exact (id INT PRIMARY KEY";
    std::string fields = "_id";
    for (size_t index = 0; index < cases.size(); ++index) {
        script += ", c" + std::to_string(index) + " " + cases[index].Column;
        fields += "|c" + std::to_string(index);
    }
    script += ");\n";
    for (size_t index = 0; index < cases.size(); ++index)
        script += "INSERT INTO exact (id, c" + std::to_string(index) + ") VALUES (" +
                  std::to_string(index) + ", " + cases[index].Value + ");\n";
    RunSql(script);
    const bool ferretDb1 = ServerIsFerretDB1();

    struct TSetting
    {
        const char *Keys;
        const char *TExactCase::*Expected;
    };
    const TSetting settings[] = {
        {"", &TExactCase::Auto},
        {"DecimalAs=double\r\nBinaryAs=hex\r\n", &TExactCase::DoubleHex},
        {"DecimalAs=decimal128\r\nBinaryAs=binary\r\n", &TExactCase::DecimalBinary},
    };
    int run = 0;
    for (const TSetting &setting : settings) {
        const std::string session = WriteSession(
            "exact" + std::to_string(++run) + ".uld",
            tableSession(m_database, "exact", "exact", fields,
                         std::string("LoadType=Replace\r\nErrorsToAllow=100\r\n") +
                             setting.Keys));
        const std::string sinkFile = m_folder + "/sink" + std::to_string(run) + ".bson";
        for (const bool toSink : {false, true}) {
            SCOPED_TRACE(std::string(toSink ? "sink, " : "server, ") + "keys: " + setting.Keys);
            std::vector<TStoredDocument> documents;
            if (toSink) {
                const TMongoSink sink(sinkFile);
                ASSERT_NE(sink.Port(), 0);
                EXPECT_EQ(RunSession(session, SinkLogonParameters(sink.Port())), ExitItemsFailed);
                documents = SinkDocuments(sinkFile);
            } else {
                EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitItemsFailed);
                documents = Documents("exact");
            }
            const std::string log = LogText();
            std::map<std::string, TStoredDocument> byId;
            for (const TStoredDocument &document : documents) {
                const std::string &id = document.at("_id");
                byId[id.substr(id.find(':') + 1)] = document;
            }
            for (size_t index = 0; index < cases.size(); ++index) {
                const std::string field = "c" + std::to_string(index);
                std::string expected = cases[index].*setting.Expected;
                SCOPED_TRACE(field + " " + cases[index].Column + " " + cases[index].Value);
                // FerretDB 1 stores no Decimal128 (the writer refuses such rows rather than
                // lose the connection) and keeps no negative zero; the sink shows what was sent.
                if (expected.rfind("decimal:", 0) == 0 && !toSink && ferretDb1)
                    expected = "fail:FerretDB v1.24.2 cannot store Decimal128 values";
                if (expected == "double:-0.0" && !toSink && ferretDb1)
                    expected = "double:0.0";
                const auto found = byId.find(std::to_string(index));
                if (expected.rfind("fail:", 0) == 0) {
                    EXPECT_EQ(found, byId.end()) << "the row arrived";
                    EXPECT_TRUE(contains(log, expected.substr(5))) << log;
                    continue;
                }
                if (found == byId.end()) {
                    ADD_FAILURE() << "the row did not arrive; the log:\n" << log;
                    continue;
                }
                expectField(found->second, field, expected);
            }
        }
    }
}

// A blob of 16 MB (as large as the server sends a row) arrives byte for byte.
TEST_F(TEndToEndTypesTest, ABlobOfSixteenMegabytesArrivesByteForByte)
{
    RunSql("CREATE TABLE files (id INT PRIMARY KEY, content LONGBLOB);"
           "INSERT INTO files VALUES (1, REPEAT(UNHEX('00FF'), 8000000));");

    const std::vector<TStoredDocument> documents = convert("files", "_id|content");

    ASSERT_EQ(documents.size(), 1u);
    expectField(documents[0], "content",
                "binData:0:16000000 bytes, sha256 "
                "269fbf90747b10be9ef80a80fbfccf2e359f73c8e937cf72a35516906eb41f3c");
}

// Fails until the writer takes the kind of a number column from the source's column types:
// today the first value's text decides, and "2" reads as an integer.
// Whatever the server's time zone, a TIMESTAMP arrives as the instant it holds; DATETIME values
// are as written, or the instants they name in the source zone; ISODate texts with an offset
// are the instants they name.
TEST_F(TEndToEndTypesTest, TimestampsArriveAsInstantsAndDateTimesInTheSourceZone)
{
    const std::string rows =
        "(1, '2024-01-01 12:00:00', '2024-07-01 12:00:00', "
        "'ISODate(\"2024-01-01T20:00:00+08:00\")'), "
        "(2, '2024-06-30 23:30:00', '2024-03-31 02:30:00', 'ISODate(\"2024-01-01\") was the day')";
    RunSql("SET time_zone = '+00:00';"
           "CREATE TABLE zoned (id INT PRIMARY KEY, ts TIMESTAMP NULL, dtm DATETIME, "
           "txt VARCHAR(60));"
           "CREATE TABLE zoned_berlin LIKE zoned;"
           "INSERT INTO zoned VALUES " +
           rows +
           ";"
           "INSERT INTO zoned_berlin VALUES " +
           rows + ";");
    // The server's own zone, as a user's server may have it; the next sessions start in it.
    RunSql("SET GLOBAL time_zone = '-07:00'");
    struct TRestoreZone
    {
        std::function<void()> Restore;
        ~TRestoreZone() { Restore(); }
    } restore{[this] { RunSql("SET GLOBAL time_zone = 'SYSTEM'"); }};

    const std::vector<TStoredDocument> asWritten = convert("zoned", "_id|ts|dtm|txt");
    ASSERT_EQ(asWritten.size(), 2u);
    expectField(asWritten[0], "ts", "date:2024-01-01T12:00:00.000");
    expectField(asWritten[0], "dtm", "date:2024-07-01T12:00:00.000");
    expectField(asWritten[0], "txt", "date:2024-01-01T12:00:00.000");
    expectField(asWritten[1], "ts", "date:2024-06-30T23:30:00.000");
    expectField(asWritten[1], "dtm", "date:2024-03-31T02:30:00.000");
    expectField(asWritten[1], "txt", "string:\"ISODate(\\\"2024-01-01\\\") was the day\"");

    std::vector<std::string> parameters = PrefixedLogonParameters();
    parameters.push_back("mysql_source_time_zone=Europe/Berlin");
    const std::string session =
        WriteSession("zoned_berlin.uld",
                     tableSession(m_database, "zoned_berlin", "zoned_berlin", "_id|ts|dtm|txt"));
    ASSERT_EQ(RunSession(session, parameters), ExitSuccess) << LogText();
    const std::vector<TStoredDocument> inBerlin = Documents("zoned_berlin");
    ASSERT_EQ(inBerlin.size(), 2u);
    expectField(inBerlin[0], "ts", "date:2024-01-01T12:00:00.000");
    expectField(inBerlin[0], "dtm", "date:2024-07-01T10:00:00.000");
    expectField(inBerlin[1], "ts", "date:2024-06-30T23:30:00.000");
    // The hour the clocks skip is the instant they skipped it, as MariaDB reads it.
    expectField(inBerlin[1], "dtm", "date:2024-03-31T01:00:00.000");
}

// The zone belongs to the data: a session's [SourceDB] SourceTimeZone holds when the logon
// comes from parameters (as a Kubernetes Job logs on), mysql_source_time_zone overrides it, and
// a zone the system does not know fails the run before anything is written, naming the key.
TEST_F(TEndToEndTypesTest, TheSessionsSourceTimeZoneHoldsForALogonFromParameters)
{
    RunSql("CREATE TABLE local_times (id INT PRIMARY KEY, dtm DATETIME, ts TIMESTAMP NULL);"
           "SET time_zone = '+00:00';"
           "INSERT INTO local_times VALUES (1, '2024-07-01 12:00:00', '2024-07-01 12:00:00');");
    struct TCase
    {
        const char *Name;
        const char *SessionZone;
        const char *Parameter;
        int ExitCode;
        // The DATETIME as pymongo reads it, in UTC; empty: nothing is written.
        const char *Stored;
        const char *Said;
    };
    const TCase cases[] = {
        {"the session's zone", "Europe/Berlin", nullptr, ExitSuccess,
         "date:2024-07-01T10:00:00.000",
         "read as written in the zone Europe/Berlin ([SourceDB] SourceTimeZone)"},
        {"the parameter wins", "Europe/Berlin", "mysql_source_time_zone=+05:00", ExitSuccess,
         "date:2024-07-01T07:00:00.000",
         "read as written in the zone +05:00 (mysql_source_time_zone)"},
        {"no zone either way", nullptr, nullptr, ExitSuccess, "date:2024-07-01T12:00:00.000",
         nullptr},
        {"a zone the system does not know", "Mars/Olympus", nullptr, ExitNotStarted, "",
         "[SourceDB] SourceTimeZone: "},
    };
    for (const TCase &zoneCase : cases) {
        SCOPED_TRACE(zoneCase.Name);
        const std::string collection = "local_times_" + std::to_string(&zoneCase - cases);
        std::string text = tableSession(m_database, "local_times", collection, "_id|dtm|ts");
        if (zoneCase.SessionZone)
            text += std::string("[SourceDB]\r\nSourceTimeZone=") + zoneCase.SessionZone + "\r\n";
        const std::string session = WriteSession(collection + ".uld", text);
        std::vector<std::string> parameters = PrefixedLogonParameters();
        if (zoneCase.Parameter)
            parameters.push_back(zoneCase.Parameter);

        ASSERT_EQ(RunSession(session, parameters), zoneCase.ExitCode) << LogText();

        if (zoneCase.Said) {
            EXPECT_TRUE(contains(LogText(), zoneCase.Said)) << LogText();
        } else {
            EXPECT_FALSE(contains(LogText(), "read as written in the zone")) << LogText();
        }
        if (std::string(zoneCase.Stored).empty()) {
            EXPECT_EQ(Count(collection), 0);
            continue;
        }
        const std::vector<TStoredDocument> documents = Documents(collection);
        ASSERT_EQ(documents.size(), 1u);
        expectField(documents[0], "dtm", zoneCase.Stored);
        // A TIMESTAMP is the instant it holds, whatever the zone.
        expectField(documents[0], "ts", "date:2024-07-01T12:00:00.000");
    }
}

TEST_F(TEndToEndTypesTest, FractionlessFirstValuesOfDoubleAndFloatColumnsStillArriveAsDouble)
{
    RunSql("CREATE TABLE numbers (id INT PRIMARY KEY, c_double DOUBLE, c_float FLOAT, "
           "c_decimal DECIMAL(6, 2));"
           "INSERT INTO numbers VALUES (1, 2, 4, 3.00), (2, 2.5, 4.5, 3.25);");

    const std::vector<TStoredDocument> documents =
        convert("numbers", "_id|c_double|c_float|c_decimal");

    ASSERT_EQ(documents.size(), 2u);
    expectField(documents[0], "c_double", "double:2.0");
    expectField(documents[0], "c_float", "double:4.0");
    expectField(documents[0], "c_decimal", "double:3.0");
    expectField(documents[1], "c_double", "double:2.5");
    expectField(documents[1], "c_float", "double:4.5");
    expectField(documents[1], "c_decimal", "double:3.25");
}

// Fails while the writer types texts by their look alone: a code of digits in a character
// column loses its leading zeros, and binary bytes shown as hexadecimal digits turn into a
// decimal number.
TEST_F(TEndToEndTypesTest, DigitTextsOfCharacterAndBinaryColumnsStillArriveAsStrings)
{
    RunSql("CREATE TABLE codes (id INT PRIMARY KEY, zip VARCHAR(10), raw VARBINARY(4));"
           "INSERT INTO codes VALUES (1, '00123', 0x1234), (2, 'A-1', 0xABCD);");

    const std::vector<TStoredDocument> documents = convert("codes", "_id|zip|raw");

    ASSERT_EQ(documents.size(), 2u);
    expectField(documents[0], "zip", "string:\"00123\"");
    expectField(documents[0], "raw", "string:\"1234\"");
    expectField(documents[1], "zip", "string:\"A-1\"");
    expectField(documents[1], "raw", "string:\"ABCD\"");
}

// Field maps, load types and the set kinds.
class TEndToEndMappingTest : public TEndToEndTest
{
protected:
    void SetUp() override
    {
        TEndToEndTest::SetUp();
        if (!m_ready)
            return;
        RunSql(ShopTables);
        RunSql("CREATE TABLE people (id INT PRIMARY KEY, name VARCHAR(20), "
               "secret VARCHAR(20), email VARCHAR(40));"
               "INSERT INTO people VALUES (1, 'Ada', 's1', 'ada@example.org'), "
               "(2, 'Bob', 's2', 'bob@example.org');");
    }
};

TEST_F(TEndToEndMappingTest, FieldMapRenamesAndDropsColumnsAndSlashesBecomeUnderscores)
{
    // Columns 4, 1 and 2 in this order; "secret" (3) stays behind.
    const std::string session = WriteSession(
        "people.uld",
        tableSession(
            m_database, "people", "people", "contact/mail|_id|full/name",
            "Columns=4|1|2\r\nSelectedColumnNames=email|id|name\r\nLoadType=Replace\r\n"));

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    const std::vector<TStoredDocument> documents = Documents("people");
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0], (TStoredDocument{{"_id", documents[0].at("_id")},
                                             {"contact_mail", "string:\"ada@example.org\""},
                                             {"full_name", "string:\"Ada\""}}));
    expectField(documents[0], "_id", "integer:1");
    expectField(documents[1], "full_name", "string:\"Bob\"");
}

TEST_F(TEndToEndMappingTest, ReplaceEmptiesTheCollectionAndAppendAddsToIt)
{
    struct TCase
    {
        const char *LoadType;
        long long CountAfterTwoRuns;
    };
    // A document that was there before: Replace removes it, Append keeps it.
    for (const TCase &loadCase : {TCase{"Replace", 2}, TCase{"Append", 1 + 2 + 2}}) {
        SCOPED_TRACE(loadCase.LoadType);
        const std::string collection = std::string("people_") + loadCase.LoadType;
        InsertDocument(collection, R"({"name": "from before"})");
        const std::string session =
            WriteSession(collection + ".uld",
                         tableSession(m_database, "people", collection, "id|name|secret|email",
                                      std::string("LoadType=") + loadCase.LoadType + "\r\n"));
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();
        EXPECT_EQ(Count(collection), loadCase.CountAfterTwoRuns);
    }
}

TEST_F(TEndToEndMappingTest, NTo1WritesThreeTablesIntoOneCollectionReplacingItOnce)
{
    InsertDocument("sales", R"({"_id": 99, "region": "from before"})");
    const std::string session =
        WriteSession("sales.uls", tableSetSession(m_database, "sales_a,sales_b,sales_c", "sales",
                                                  "_id|region|amount"));

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    // Dropped before the first table only: the rows of all three are there, the old one not.
    EXPECT_EQ(Count("sales"), 6);
    const std::vector<TStoredDocument> documents = Documents("sales", "amount");
    ASSERT_EQ(documents.size(), 6u);
    expectField(documents[0], "region", "string:\"north\"");
    expectField(documents[2], "region", "string:\"east\"");
    expectField(documents[5], "region", "string:\"south\"");
}

// Fails while the later tables of an N-to-1 session are written under their own column names:
// the field map of the session ("id" stored as "_id") then holds for the first table only.
TEST_F(TEndToEndMappingTest, NTo1FieldMapHoldsForEveryTableOfTheSameShape)
{
    const std::string session =
        WriteSession("sales.uls", tableSetSession(m_database, "sales_a,sales_b,sales_c", "sales",
                                                  "_id|area|amount"));

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    const std::vector<TStoredDocument> documents = Documents("sales", "amount");
    ASSERT_EQ(documents.size(), 6u);
    for (size_t index = 0; index < documents.size(); ++index) {
        SCOPED_TRACE("document " + std::to_string(index));
        expectField(documents[index], "_id", "integer:" + std::to_string(index + 1));
        EXPECT_EQ(documents[index].count("area"), 1u);
        EXPECT_EQ(documents[index].count("id"), 0u);
        EXPECT_EQ(documents[index].count("region"), 0u);
    }
}

TEST_F(TEndToEndMappingTest, NToNToBeCreatedNamesTheCollectionsAfterTheTables)
{
    RunSql("CREATE TABLE `sales/eu` (id INT PRIMARY KEY, region VARCHAR(10));"
           "INSERT INTO `sales/eu` VALUES (7, 'west');");
    const std::string session = WriteSession(
        "shop.ula", collectionSetSession(m_database, "items,people,sales/eu",
                                         "-1;items;To Be Created|-1;people;To Be Created|"
                                         "-1;sales/eu;To Be Created"));

    EXPECT_EQ(RunSession(session, PrefixedLogonParameters()), ExitSuccess) << LogText();

    EXPECT_EQ(CollectionNames(), (std::vector<std::string>{"items", "people", "sales_eu"}));
    EXPECT_EQ(Count("items"), 3);
    EXPECT_EQ(Count("people"), 2);
    const std::vector<TStoredDocument> sales = Documents("sales_eu", "id");
    ASSERT_EQ(sales.size(), 1u);
    // A new collection takes every column under its own name.
    expectField(sales[0], "id", "integer:7");
    expectField(sales[0], "region", "string:\"west\"");
}

// Rejected rows, the bad-row file, the error allowance and the exit code.
class TEndToEndRejectsTest : public TEndToEndTest
{
protected:
    // Runs the session with the logon parameters and "writers=N", into a new log.
    int runWithWriters(const std::string &session, const std::string &writers)
    {
        std::remove(LogFileName().c_str());
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.push_back(writers);
        return RunSession(session, parameters);
    }
};

TEST_F(TEndToEndRejectsTest, RejectedRowsAreCountedLoggedAndKeptInTheBadRowFile)
{
    RunSql(R"SQL(
CREATE TABLE rejects (id INT, note TEXT);
INSERT INTO rejects VALUES (1, 'ok'), (2, 'first'), (2, 'dup "quoted"'), (3, 'NumberInt(x)'),
    (4, 'last');
)SQL");
    const std::string badFile = GetDocumentsFolder() + "/Tarvelox/rejects_bad.csv";
    std::remove(badFile.c_str());
    const std::string session =
        WriteSession("rejects.uld", tableSession(m_database, "rejects", "rejects", "_id|note",
                                                 "LoadType=Replace\r\nErrorsToAllow=50\r\n"));
    // One writer, and two (the default), which report the same rows in the same words.
    for (const char *writers : {"writers=1", "writers=2"}) {
        SCOPED_TRACE(writers);
        EXPECT_EQ(runWithWriters(session, writers), ExitItemsFailed);

        const std::string log = LogText();
        EXPECT_TRUE(contains(log, "] Write Data Error, at:  Row 3\r\n"
                                  "Col: 0  Value: 2  Length: 1\r\n"
                                  "Col: 1  Value: dup \"quoted\"  Length: 12\r\n"))
            << log;
        EXPECT_TRUE(contains(log, "E11000 duplicate key")) << log;
        EXPECT_TRUE(
            contains(log, "] Set Value Error, at  Row 4, Col: 1 [note], Value: NumberInt(x)\r\n"))
            << log;
        EXPECT_TRUE(contains(log, "Please see the Bad File: " + badFile + ".")) << log;
        EXPECT_TRUE(contains(log, "] 3 records    Elapsed: ")) << log;
        EXPECT_TRUE(contains(log, ".  2 rows can not convert.\r\n")) << log;

        const std::vector<TStoredDocument> documents = Documents("rejects");
        ASSERT_EQ(documents.size(), 3u);
        expectField(documents[1], "note", "string:\"first\"");
        expectField(documents[2], "_id", "integer:4");

        // One writer keeps the malformed row when it fails, the duplicate when its batch comes
        // back; the writers of a pool report the rows of a batch in their order.
        const std::string malformed = "\"3\",\"NumberInt(x)\"\r\n";
        const std::string duplicate = "\"2\",\"dup \"\"quoted\"\"\"\r\n";
        const std::string bad = ReadFile(badFile);
        if (std::string(writers) == "writers=1") {
            EXPECT_EQ(bad, "\xEF\xBB\xBF" + malformed + duplicate);
        } else {
            EXPECT_TRUE(bad == "\xEF\xBB\xBF" + malformed + duplicate ||
                        bad == "\xEF\xBB\xBF" + duplicate + malformed)
                << bad;
        }
    }
}

// A value larger than a document can hold fails its row before anything copies it: the run's
// memory stays near the value's own size, the log shows the value's start and its length, the
// bad-row file keeps the row whole, and the other rows arrive.
TEST_F(TEndToEndRejectsTest, AValueOfTwoHundredMegabytesFailsItsRowWithinBoundedMemory)
{
    constexpr long long valueBytes = 200LL * 1024 * 1024;
    // The server makes and sends a value that large only with a larger packet limit.
    TUniConnection admin;
    ConnectToMysql(admin);
    const std::string packetLimit = admin.QueryValue("SELECT @@global.max_allowed_packet");
    admin.ExecSQL("SET GLOBAL max_allowed_packet = 1073741824");
    struct TRestoreLimit
    {
        TUniConnection &Admin;
        std::string Limit;
        ~TRestoreLimit() { Admin.ExecSQL("SET GLOBAL max_allowed_packet = " + Limit); }
    } restore{admin, packetLimit};
    RunSql("CREATE TABLE huge (id INT PRIMARY KEY, note LONGTEXT);"
           "INSERT INTO huge VALUES (1, 'small'), (3, 'also small');"
           "INSERT INTO huge SELECT 2, REPEAT('x', " + std::to_string(valueBytes) + ");");
    const std::string session =
        WriteSession("huge.uld", tableSession(m_database, "huge", "huge", "_id|note"));

    EXPECT_EQ(runWithWriters(session, "writers=1"), ExitItemsFailed);

    const std::string log = LogText();
    EXPECT_LT(log.size(), 64u * 1024) << "the log holds the value";
    EXPECT_TRUE(contains(log, "Value: " + std::string(200, 'x') + "... (" +
                                  std::to_string(valueBytes) + " bytes)"))
        << log.substr(0, 4096);
    EXPECT_TRUE(contains(log, "a value of " + std::to_string(valueBytes) +
                                  " bytes is larger than a document can be"))
        << log.substr(0, 4096);
    EXPECT_TRUE(contains(log, "Rows read: 3 = written 2 + rejected 1 + outcome unknown 0 + "
                              "skipped 0"))
        << log.substr(0, 4096);
    EXPECT_EQ(Count("huge"), 2);
    struct stat bad {};
    ASSERT_EQ(::stat((GetDocumentsFolder() + "/Tarvelox/huge_bad.csv").c_str(), &bad), 0);
    EXPECT_GT(bad.st_size, valueBytes) << "the bad-row file keeps the row whole";
    // The largest of this process's children so far: the run held the value about once.
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(children.ru_maxrss, 3 * valueBytes / 1024) << "peak KiB";
}

TEST_F(TEndToEndRejectsTest, ErrorAllowanceStopsAnItemAndTheOtherItemsStillRun)
{
    RunSql(R"SQL(
CREATE TABLE overflow (id INT PRIMARY KEY, note TEXT);
INSERT INTO overflow VALUES (1, 'ok'), (2, 'NumberInt(x)'), (3, 'NumberInt(x)'),
    (4, 'NumberInt(x)'), (5, 'NumberInt(x)'),
    (6, 'never read'), (7, 'never read');
CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20));
INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three');
)SQL");
    const std::string session = WriteSession(
        "shop.ula", collectionSetSession(m_database, "overflow,items",
                                         "-1;overflow;To Be Created|-1;items;To Be Created",
                                         "ErrorsToAllow=3\r\n"));

    // One writer reads no row past the batch that exceeded the allowance; two read ahead up to
    // a batch each, and the rows waiting for their batch are skipped.
    const std::pair<const char *, const char *> runs[] = {
        {"writers=1", "Rows read: 5 = written 1 + rejected 4 + outcome unknown 0 + skipped 0"},
        {"writers=2", "Rows read: 7 = written 1 + rejected 4 + outcome unknown 0 + skipped 2"},
    };
    for (const auto &[writers, accounting] : runs) {
        SCOPED_TRACE(writers);
        EXPECT_EQ(runWithWriters(session, writers), ExitItemsFailed);

        const std::string log = LogText();
        // Stops after the fourth failed row.
        EXPECT_TRUE(contains(log, "] Maxinum error count (3) exceeded. \r\n")) << log;
        EXPECT_TRUE(
            contains(log, "Set Value Error, at  Row 5, Col: 1 [note], Value: NumberInt(x)"))
            << log;
        EXPECT_FALSE(contains(log, "Row 6")) << log;
        EXPECT_TRUE(contains(log, "] Succeeded 1 table\r\n")) << log;
        EXPECT_TRUE(contains(log, accounting)) << log;
        // A Replace that did not complete replaces nothing.
        EXPECT_TRUE(contains(log, "the collection overflow is kept as it was; the 1 row this run "
                                  "wrote was dropped"))
            << log;
        EXPECT_EQ(Count("overflow"), 0);
        EXPECT_EQ(Count("items"), 3);
    }
}
