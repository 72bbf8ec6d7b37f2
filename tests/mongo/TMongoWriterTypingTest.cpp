// How the writer types the texts of a row, without a server: the row document is inspected
// after each row.

#include "UBsonJson.h"
#include "UDateFormatParser.h"
#include "UDateUtils.h"
#include "UExceptions.h"
#include "UMongoWriter.h"
#include "UStringUtils.h"
#include "UTableStruct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A writer over the given fields, ready for rows (no connection: nothing is inserted).
std::unique_ptr<TMongoWriter> newWriter(const TStringList &fields)
{
    auto writer = std::make_unique<TMongoWriter>();
    writer->SetFieldNames(fields);
    writer->BeforeWork();
    return writer;
}

void writeRow(TMongoWriter &writer, const std::vector<std::string> &values)
{
    writer.BeginRecord();
    for (size_t i = 0; i < values.size(); ++i)
        writer.SetValue(static_cast<int>(i), values[i]);
}

// The stored value as kind and text: "int32 5", "int64 5", "double 12.5", "bool true",
// "date 2024-01-02 03:04:05", "string abc", "document {...}", "array [...]", "absent".
std::string describe(const TVariant &value)
{
    char buffer[64];
    switch (value.Kind()) {
    case varNull:
    case varEmpty:
        return "absent";
    case varInteger:
        return "int32 " + std::to_string(value.IntegerValue());
    case varInt64:
        return "int64 " + std::to_string(value.IntegerValue());
    case varDouble:
        std::snprintf(buffer, sizeof buffer, "double %.17g", value.FloatValue());
        return buffer;
    case varBoolean:
        return value.BooleanValue() ? "bool true" : "bool false";
    case varDate:
        return "date " + value.AsText();
    case varOleStr:
        return "string " + value.StringValue();
    case varDecimal:
        return "decimal " + value.AsText();
    default:
        break;
    }
    if (value.IsArray() && value.ArrayValue()->IsBytes()) {
        std::string hex;
        AssignHex(hex, value.ArrayValue()->Bytes());
        return "binary " + hex;
    }
    if (const PBSONDocument document = value.DocumentValue())
        return "document " + BsonToJson(*document);
    if (value.IsArray()) {
        const PBSONDocument holder = BuildBSONDocument({"a", value});
        const std::string json = BsonToJson(*holder);
        return "array " + json.substr(5, json.size() - 6);
    }
    return "kind " + std::to_string(value.Kind());
}

std::string typed(TMongoWriter &writer, const std::string &key)
{
    return describe(writer.RowDocument().GetElement(key));
}

std::string setValueError(TMongoWriter &writer, int index, const std::string &text)
{
    writer.BeginRecord();
    try {
        writer.SetValue(index, text);
    } catch (const EConvertError &error) {
        return "EConvertError: " + error.Message();
    } catch (const EJsonKeyException &error) {
        return "EJsonKeyException: " + error.Message();
    } catch (const Exception &error) {
        return "Exception: " + error.Message();
    }
    return "(accepted)";
}

} // namespace

TEST(TMongoWriterTyping, MarkedTextsAreTypedByTheirOwnShape)
{
    struct TCase
    {
        const char *Text;
        const char *Stored;
    };
    const TCase cases[] = {
        {"", "absent"},
        {"{\"a\":1,\"b\":\"x\"}", "document {\"a\":1,\"b\":\"x\"}"},
        {"{a:{b:[1]}}", "document {\"a\":{\"b\":[1]}}"},
        {"[1,2]", "array [1,2]"},
        {"[]", "array []"},
        {"[{\"a\":1},\"x\"]", "array [{\"a\":1},\"x\"]"},
        {"NumberInt(42)", "int32 42"},
        {"NumberInt(-2147483648)", "int32 -2147483648"},
        // More than 15 significant digits survive: the value is a 64-bit integer.
        {"NumberLong(9007199254740993)", "int64 9007199254740993"},
        {"NumberLong(\"9223372036854775807\")", "int64 9223372036854775807"},
        {"ISODate(\"2024-01-02T03:04:05.678Z\")", "date 2024-01-02 03:04:05"},
        {"ISODate(\"2024-01-01T20:00:00+08:00\")", "date 2024-01-01 12:00:00"},
        {"ISODate(\"2024-01-01T05:00:00-07:00\")", "date 2024-01-01 12:00:00"},
        // A shell form types only a text that is wholly of it.
        {"NumberInt(5) apples", "string NumberInt(5) apples"},
        {"NumberLong(5)(6)", "string NumberLong(5)(6)"},
        {"NumberInt", "string NumberInt"},
        {"ISODate(\"2024-01-01\") was the day", "string ISODate(\"2024-01-01\") was the day"},
        {"ISODate is a shell helper", "string ISODate is a shell helper"},
        // Only exact first and last characters mark JSON.
        {" [1]", "string  [1]"},
        {"{a:1} ", "string {a:1} "},
        {"Numbers", "string Numbers"},
        {"[1,", "string [1,"},
        // Texts that only look like JSON stay what they are.
        {"{\"a\" 1}", "string {\"a\" 1}"},
        {"[1],\"x\":[2]", "string [1],\"x\":[2]"},
        {"{\"n\":99999999999999999999}", "string {\"n\":99999999999999999999}"},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Text);
        const auto writer = newWriter({"v"});
        writeRow(*writer, {entry.Text});
        EXPECT_EQ(typed(*writer, "v"), entry.Stored);
    }
}

TEST(TMongoWriterTyping, MalformedMarkedTextsFailTheRow)
{
    struct TCase
    {
        const char *Text;
        const char *Outcome;
        // Only the start of the outcome is fixed (the parsers' own messages follow).
        bool Prefix;
    };
    const TCase cases[] = {
        {"NumberInt(abc)", "EConvertError: 'abc' is not a valid integer value", false},
        {"NumberInt(2147483648)", "EConvertError: '2147483648' is not a valid integer value",
         false},
        {"NumberInt()", "EConvertError: '' is not a valid integer value", false},
        // JSON whose key BSON cannot hold is no text to keep either.
        {"{\"\\u0000\":1}", "EJsonKeyException: JSON key contains a NUL character: \"\\u0000\"",
         false},
        {"[{\"a\\u0000b\":1}]",
         "EJsonKeyException: JSON key contains a NUL character: \"a\\u0000b\"", false},
        {"NumberLong(12x)", "EConvertError: '12x' is not a valid integer value", false},
        // A long is stored as the text's number or not at all.
        {"NumberLong(12.5)", "EConvertError: '12.5' is not a valid integer value", false},
        {"NumberLong(99999999999999999999)",
         "EConvertError: NumberLong(99999999999999999999) does not fit 64 bits", false},
        {"NumberLong(\"-9223372036854775809\")",
         "EConvertError: NumberLong(-9223372036854775809) does not fit 64 bits", false},
        {"ISODate(\"2024-13-01T00:00:00Z\")", "EConvertError: ", true},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Text);
        const auto writer = newWriter({"v"});
        const std::string outcome = setValueError(*writer, 0, entry.Text);
        if (entry.Prefix)
            EXPECT_EQ(outcome.substr(0, std::string(entry.Outcome).size()), entry.Outcome);
        else
            EXPECT_EQ(outcome, entry.Outcome);
        EXPECT_TRUE(writer->RowDocument().GetElement("x").IsNull());
    }
}

TEST(TMongoWriterTyping, FirstValueOfAColumnFixesItsKindAndLaterValuesKeepTheirData)
{
    struct TCase
    {
        std::vector<std::string> Values;
        std::vector<std::string> Stored;
        const char *NumberKind;
        const char *DateFormat;
    };
    const std::vector<TCase> cases = {
        {{"12", "7", "-3"}, {"int64 12", "int64 7", "int64 -3"}, "int64", "not_date"},
        // An integer column widens a fractional value rather than dropping it.
        {{"12", "12.5"}, {"int64 12", "double 12.5"}, "int64", "not_date"},
        {{"12.5", "7"}, {"double 12.5", "double 7"}, "float", "not_date"},
        {{"1e3", "2.5E-1"}, {"double 1000", "double 0.25"}, "float", "not_date"},
        // A value that fits no number of its column is kept as text.
        {{"12", "n/a", ""}, {"int64 12", "string n/a", "absent"}, "int64", "not_date"},
        {{"12.5", "abc"}, {"double 12.5", "string abc"}, "float", "not_date"},
        {{"true", "False", "1", "0", "yes"},
         {"bool true", "bool false", "bool true", "bool false", "string yes"},
         "bool",
         "not_date"},
        {{"abc", "12", "true"},
         {"string abc", "string 12", "string true"},
         "not_number",
         "not_date"},
        // Leading blanks, a sign and the platform's hexadecimal forms read as integers.
        {{" 42", "+5", "$1F", "0x10", "x0A"},
         {"int64 42", "int64 5", "int64 31", "int64 16", "int64 10"},
         "int64",
         "not_date"},
        // Beyond 64 bits an integer keeps every digit as a decimal.
        {{"9223372036854775807", "9223372036854775808", "-99999999999999999999"},
         {"int64 9223372036854775807", "decimal 9223372036854775808",
          "decimal -99999999999999999999"},
         "int64",
         "not_date"},
        {{"2024-01-02T03:04:05", "2024-12-31T23:59:58"},
         {"date 2024-01-02 03:04:05", "date 2024-12-31 23:59:58"},
         "not_number",
         "yyyy-mm-ddThh24:mi:ss"},
        // A value of another date form in a date column is still a date; one that is no
        // date at all stays text instead of becoming 1900-01-01.
        {{"2024-01-02T03:04:05", "2024-01-02T03:04:05.250", "soon"},
         {"date 2024-01-02 03:04:05", "date 2024-01-02 03:04:05", "string soon"},
         "not_number",
         "yyyy-mm-ddThh24:mi:ss"},
        // The forms databases write dates and date-times in.
        {{"2024-01-02 03:04:05", "2023-06-30 00:00:00"},
         {"date 2024-01-02 03:04:05", "date 2023-06-30 00:00:00"},
         "not_number",
         "yyyy-mm-dd hh24:mi:ss"},
        {{"2024-01-02", "0000-00-00"},
         {"date 2024-01-02 00:00:00", "string 0000-00-00"},
         "not_number",
         "yyyy-mm-dd"},
        // Day-first and month-first forms are ambiguous: no date column.
        {{"02-01-2024", "03-01-2024"},
         {"string 02-01-2024", "string 03-01-2024"},
         "not_number",
         "not_date"},
        {{"03:04:05"}, {"string 03:04:05"}, "not_number", "not_date"},
        // Values typed by their own shape neither consult nor fill the caches.
        {{"NumberInt(1)", "[1]", "abc", "5"},
         {"int32 1", "array [1]", "string abc", "string 5"},
         "not_number",
         "not_date"},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Values.front() + " ... (" + std::to_string(entry.Values.size()) +
                     " values)");
        const auto writer = newWriter({"col"});
        for (size_t i = 0; i < entry.Values.size(); ++i) {
            writeRow(*writer, {entry.Values[i]});
            EXPECT_EQ(typed(*writer, "col"), entry.Stored[i]) << "row " << i + 1;
        }
        EXPECT_EQ(writer->NumberKindCacheValue("col"), entry.NumberKind);
        EXPECT_EQ(writer->DateFormatCacheValue("COL"), entry.DateFormat);
    }
}

// Dates in the forms the database reader hands over are read digit by digit; the row document
// saves them as the same BSON dates as the parser's date-times, which read the rest.
TEST(TMongoWriterTyping, DatabaseDatesAreReadDigitByDigitIntoTheSameBsonDates)
{
    const auto writer = newWriter({"created", "day", "stamp"});
    struct TRow
    {
        std::vector<std::string> Values;
        std::vector<bool> DigitByDigit;
    };
    const TRow rows[] = {
        {{"2024-01-02T03:04:05", "2024-01-02T00:00:00", "2024-01-02 03:04:05"},
         {true, true, true}},
        {{"2024-01-02T03:04:05.250", "1899-12-29T06:00:00", "2024-01-02 03:04:05.123456"},
         {true, true, true}},
        {{"1969-12-31T23:59:59.999", "0001-01-01T00:00:00", "2024-1-2 3:4:5"},
         {true, true, false}},
    };
    const char *const keys[] = {"created", "day", "stamp"};
    TDateFormatParser parser;
    for (const TRow &row : rows) {
        writeRow(*writer, row.Values);
        for (size_t column = 0; column < row.Values.size(); ++column) {
            const std::string &text = row.Values[column];
            SCOPED_TRACE(text);
            const TVariant &stored = writer->RowDocument().GetElement(keys[column]);
            ASSERT_EQ(stored.Kind(), varDate);
            EXPECT_EQ(stored.HasDateMilliseconds(), row.DigitByDigit[column]);
            const std::optional<TDateTime> parsed = parser.TryParse(text, parser.Detect(text));
            ASSERT_TRUE(parsed);
            TMemoryStream storedBytes;
            TMemoryStream parsedBytes;
            SaveBSONElement(storedBytes, "d", stored, false);
            SaveBSONElement(parsedBytes, "d", TVariant::FromDate(*parsed), false);
            EXPECT_EQ(storedBytes.Bytes(), parsedBytes.Bytes());
        }
    }
}

TEST(TMongoWriterTyping, ColumnNamesThatDifferOnlyInCaseShareOneCacheEntry)
{
    const auto writer = newWriter({"Flag", "flag"});
    writeRow(*writer, {"true", "1"});
    // Without the shared entry, 1 would have made the second column an integer column.
    EXPECT_EQ(typed(*writer, "Flag"), "bool true");
    EXPECT_EQ(typed(*writer, "flag"), "bool true");
    EXPECT_EQ(writer->NumberKindCacheValue("FLAG"), "bool");
}

TEST(TMongoWriterTyping, CachesSurviveANewFieldListAndANewRun)
{
    const auto writer = newWriter({"n"});
    writeRow(*writer, {"12"});
    writer->SetFieldNames({"other", "N"});
    writer->BeforeWork();
    writeRow(*writer, {"x", "12.5"});
    EXPECT_EQ(typed(*writer, "N"), "double 12.5");
    EXPECT_EQ(typed(*writer, "other"), "string x");
    EXPECT_EQ(writer->NumberKindCacheValue("n"), "int64");
}

TEST(TMongoWriterTyping, SlashesInFieldNamesBecomeUnderscores)
{
    const auto writer = newWriter({"a/b", "c//d", "e"});
    EXPECT_EQ(writer->FieldNames().Text(), "a_b\r\nc__d\r\ne\r\n");
    writeRow(*writer, {"1", "2", "3"});
    EXPECT_EQ(BsonToJson(writer->RowDocument()), "{\"a_b\":1,\"c__d\":2,\"e\":3}");
}

TEST(TMongoWriterTyping, AColumnPastTheFieldListFailsWithTheListIndexError)
{
    const auto writer = newWriter({"a", "b"});
    EXPECT_EQ(setValueError(*writer, 2, "x"), "Exception: List index out of bounds (2)");
}

TEST(TMongoWriterTyping, TheRowDocumentIsReusedAndKeepsNothingOfThePreviousRow)
{
    const auto writer = newWriter({"a", "b", "c"});
    IBSONDocument *document = &writer->RowDocument();
    writeRow(*writer, {"1", "{\"x\":1}", "[1]"});
    EXPECT_EQ(BsonToJson(writer->RowDocument()), "{\"a\":1,\"b\":{\"x\":1},\"c\":[1]}");
    writeRow(*writer, {"", "", "2"});
    EXPECT_EQ(&writer->RowDocument(), document);
    // Empty texts leave their fields out; the JSON of the first row does not linger.
    EXPECT_EQ(SaveBSONToBytes(writer->RowDocument()),
              SaveBSONToBytes(*BuildBSONDocument({"c", int64_t(2)})));
    writer->ResetDocument();
    EXPECT_NE(&writer->RowDocument(), document);
}

TEST(TMongoWriterTyping, DescribesItsCollection)
{
    TMongoWriter writer;
    writer.CollectionName = "orders";
    EXPECT_EQ(writer.Describe(), "To Collection: orders");
    EXPECT_EQ(writer.DescribeWriter(),
              "DataWriter class TMongoWriter\r\n Desc: To Collection: orders");
}

TEST(TMongoWriterTyping, BatchSizeOfOneOrLessWritesRowByRow)
{
    TMongoWriter writer;
    EXPECT_EQ(writer.BatchSize(), 1000);
    EXPECT_TRUE(writer.IsBatch());
    for (const int size : {1, 0, -5}) {
        writer.SetBatchSize(size);
        EXPECT_EQ(writer.BatchSize(), 1);
        EXPECT_FALSE(writer.IsBatch());
    }
    writer.SetBatchSize(250);
    EXPECT_TRUE(writer.IsBatch());
}

TEST(TMongoWriterTyping, EachRowsJsonObjectKeepsItsOwnKeyOrder)
{
    const auto writer = newWriter({"j"});
    writeRow(*writer, {"{\"a\":1,\"b\":{\"x\":1,\"y\":2}}"});
    writeRow(*writer, {"{\"b\":{\"y\":3,\"x\":4},\"a\":5,\"c\":6}"});
    EXPECT_EQ(BsonToJson(writer->RowDocument()),
              "{\"j\":{\"b\":{\"y\":3,\"x\":4},\"a\":5,\"c\":6}}");
    writeRow(*writer, {"{\"c\":7}"});
    EXPECT_EQ(BsonToJson(writer->RowDocument()), "{\"j\":{\"c\":7}}");
}

namespace {

// A writer whose one column "v" the source types as the client layer's type name.
std::unique_ptr<TMongoWriter> typedWriter(const std::string &typeName, TDecimalAs decimalAs,
                                          TBinaryAs binaryAs)
{
    auto writer = newWriter({"v"});
    writer->DecimalAs = decimalAs;
    writer->BinaryAs = binaryAs;
    TTableStruct table;
    table.FieldNames = {"v"};
    table.FieldTypes = {"v=" + typeName};
    writer->InitBySourceTableStruct(&table);
    return writer;
}

} // namespace

// The source's column type, DecimalAs and BinaryAs decide decimals, binaries and JSON; a value
// the chosen kind cannot hold to the last digit or byte fails its row with the reason.
TEST(TMongoWriterTyping, SourceColumnTypesKeepDecimalsBinariesAndJsonExact)
{
    constexpr TDecimalAs AutoDecimal = TDecimalAs::Auto;
    constexpr TBinaryAs AutoBinary = TBinaryAs::Auto;
    struct TCase
    {
        const char *Type;
        TDecimalAs Decimal;
        TBinaryAs Binary;
        const char *Text;
        const char *Outcome;
    };
    const TCase cases[] = {
        // DECIMAL up to 15 digits: a double holds every value.
        {"ftBCD", AutoDecimal, AutoBinary, "1234.50", "double 1234.5"},
        {"ftBCD", AutoDecimal, AutoBinary, "-999999999999.999", "double -999999999999.99902"},
        {"ftBCD", TDecimalAs::Double, AutoBinary, "0.10", "double 0.10000000000000001"},
        {"ftBCD", TDecimalAs::Decimal128, AutoBinary, "1234.50", "decimal 1234.50"},
        {"ftBCD", AutoDecimal, AutoBinary, " 12.5", "double 12.5"},
        {"ftBCD", AutoDecimal, AutoBinary, "n/a",
         "EConvertError: 'n/a' is not a valid floating point value"},
        // Wider: Decimal128, digits and scale as the source wrote them.
        {"ftFMTBcd", AutoDecimal, AutoBinary, "1234567890123456.78",
         "decimal 1234567890123456.78"},
        {"ftFMTBcd", AutoDecimal, AutoBinary, "12345678901234567890.1234567890",
         "decimal 12345678901234567890.1234567890"},
        {"ftFMTBcd", AutoDecimal, AutoBinary, "-0.0000000001", "decimal -1E-10"},
        {"ftFMTBcd", AutoDecimal, AutoBinary, "0.000000000000000000000000000000",
         "decimal 0E-30"},
        // Zeros beyond the 34th digit fall away; other digits do not fit.
        {"ftFMTBcd", AutoDecimal, AutoBinary, "12345.500000000000000000000000000000",
         "decimal 12345.50000000000000000000000000000"},
        {"ftFMTBcd", AutoDecimal, AutoBinary, "1234567890123456789012345678901234.5",
         "EConvertError: '1234567890123456789012345678901234.5' cannot be stored exactly as "
         "Decimal128: more than 34 significant digits"},
        {"ftFMTBcd", TDecimalAs::Double, AutoBinary, "12345678.90", "double 12345678.9"},
        {"ftFMTBcd", TDecimalAs::Double, AutoBinary, "1234567890123456.78",
         "EConvertError: '1234567890123456.78' cannot be stored exactly as a double "
         "(DecimalAs=double)"},
        {"ftLargeint", AutoDecimal, AutoBinary, "18446744073709551615",
         "decimal 18446744073709551615"},
        {"ftLargeint", AutoDecimal, AutoBinary, "9223372036854775807",
         "int64 9223372036854775807"},
        // Binary columns come as hexadecimal digits.
        {"ftBlob", AutoDecimal, AutoBinary,
         "00FF10", "binary 00FF10"},
        {"ftBlob", AutoDecimal, TBinaryAs::Hex, "00FF10", "string 00FF10"},
        {"ftBit", AutoDecimal, AutoBinary, "8000000000000001", "binary 8000000000000001"},
        {"ftVarBytes", AutoDecimal, AutoBinary, "0AFF", "string 0AFF"},
        {"ftBytes", AutoDecimal, TBinaryAs::Binary, "0aff", "binary 0AFF"},
        {"ftBlob", AutoDecimal, AutoBinary, "0AF",
         "EConvertError: '0AF' is no hexadecimal text of bytes"},
        // A JSON column holds JSON of any kind and nothing else.
        {"ftJSON", AutoDecimal, AutoBinary, "{\"a\": [1]}", "document {\"a\":[1]}"},
        {"ftJSON", AutoDecimal, AutoBinary, "[1, \"x\"]", "array [1,\"x\"]"},
        {"ftJSON", AutoDecimal, AutoBinary, "\"text\"", "string text"},
        {"ftJSON", AutoDecimal, AutoBinary, "2.5", "double 2.5"},
        {"ftJSON", AutoDecimal, AutoBinary, "{\"p\": {\"$numberDecimal\": \"1.10\"}}",
         "document {\"p\":{\"$numberDecimal\":\"1.10\"}}"},
        {"ftJSON", AutoDecimal, AutoBinary, "{not json}", "Exception: JSON"},
        {"ftJSON", AutoDecimal, AutoBinary, "[1],\"x\":[2]", "Exception: JSON"},
        // A text column's JSON-looking value is parsed only when it is JSON.
        {"ftWideMemo", AutoDecimal, AutoBinary, "{\"a\":1}", "document {\"a\":1}"},
        {"ftWideMemo", AutoDecimal, AutoBinary, "{not json}", "string {not json}"},
        {"ftMemo", AutoDecimal, AutoBinary, "[1,2", "string [1,2"},
    };
    for (const TCase &entry : cases) {
        SCOPED_TRACE(std::string(entry.Type) + " " + entry.Text);
        const auto writer = typedWriter(entry.Type, entry.Decimal, entry.Binary);
        const std::string outcome = setValueError(*writer, 0, entry.Text);
        const std::string expected = entry.Outcome;
        if (outcome == "(accepted)")
            EXPECT_EQ(typed(*writer, "v"), expected);
        else
            EXPECT_EQ(outcome.substr(0, expected.size()), expected) << outcome;
    }
}

// What types a column's values may change between them: the source's types of the next run, the
// session's DecimalAs, the kinds another writer shares, a column's first typed value after a
// JSON text. Each value is typed by what holds when it comes, not by what held for the last.
TEST(TMongoWriterTyping, EachValueIsTypedByTheKindsThatHoldWhenItComes)
{
    const auto writer = newWriter({"v", "d"});
    writeRow(*writer, {"7", "1.5"});
    writeRow(*writer, {"8", "2.5"});
    EXPECT_EQ(typed(*writer, "v"), "int64 8");
    const auto runOfTypes = [&](const char *valueType) {
        TTableStruct table;
        table.FieldNames = {"v", "d"};
        table.FieldTypes = {std::string("v=") + valueType, "d=ftBCD"};
        writer->InitBySourceTableStruct(&table);
        writer->BeforeWork();
    };
    runOfTypes("ftString");
    writeRow(*writer, {"9", "3.5"});
    EXPECT_EQ(typed(*writer, "v"), "string 9");
    EXPECT_EQ(typed(*writer, "d"), "double 3.5");
    writer->DecimalAs = TDecimalAs::Decimal128;
    writeRow(*writer, {"10", "4.50"});
    EXPECT_EQ(typed(*writer, "v"), "string 10");
    EXPECT_EQ(typed(*writer, "d"), "decimal 4.50");
    runOfTypes("ftInteger");
    writeRow(*writer, {"11", "5.5"});
    EXPECT_EQ(typed(*writer, "v"), "int64 11");

    // Another writer's kinds over this one's.
    const auto integers = newWriter({"n"});
    writeRow(*integers, {"5"});
    writeRow(*integers, {"6"});
    const auto doubles = newWriter({"n"});
    writeRow(*doubles, {"1.5"});
    doubles->ShareColumnKinds(*integers);
    writeRow(*integers, {"7"});
    EXPECT_EQ(typed(*integers, "n"), "double 7");

    // A JSON text first types nothing: the column's first number does.
    const auto json = newWriter({"j"});
    const std::vector<std::pair<std::string, std::string>> values = {
        {"{\"a\": 1}", "document {\"a\":1}"},
        {"5", "int64 5"},
        {"6", "int64 6"},
        {"[1]", "array [1]"},
        {"x", "string x"}};
    for (const auto &[text, outcome] : values) {
        writeRow(*json, {text});
        EXPECT_EQ(typed(*json, "j"), outcome) << text;
    }
}

// A binary column's value may come as its bytes rather than its digits: the writer stores the
// same value, or refuses it with the same reason, whatever the column's type and BinaryAs.
TEST(TMongoWriterTyping, BytesStoreWhatTheirHexadecimalDigitsStore)
{
    const std::string large(16 * 1024 * 1024 + 1, '\x5A');
    const std::string values[] = {std::string("\x00\xFF\x10", 3), "", "0", large};
    struct TCase
    {
        const char *Type;
        TBinaryAs Binary;
    };
    const TCase cases[] = {
        {"ftBlob", TBinaryAs::Auto},    {"ftBlob", TBinaryAs::Hex},
        {"ftBit", TBinaryAs::Auto},     {"ftVarBytes", TBinaryAs::Auto},
        {"ftBytes", TBinaryAs::Binary}, {"ftInteger", TBinaryAs::Auto},
    };
    for (const TCase &entry : cases) {
        for (const std::string &bytes : values) {
            SCOPED_TRACE(std::string(entry.Type) + " " + BinaryAsText(entry.Binary) + " " +
                         std::to_string(bytes.size()) + " bytes");
            const auto digitsWriter = typedWriter(entry.Type, TDecimalAs::Auto, entry.Binary);
            const std::string digitsOutcome = setValueError(*digitsWriter, 0, HexText(bytes));
            const auto bytesWriter = typedWriter(entry.Type, TDecimalAs::Auto, entry.Binary);
            bytesWriter->BeginRecord();
            std::string bytesOutcome = "(accepted)";
            try {
                bytesWriter->SetBytes(0, bytes);
            } catch (const EConvertError &error) {
                bytesOutcome = "EConvertError: " + error.Message();
            }
            EXPECT_EQ(bytesOutcome.substr(0, 200), digitsOutcome.substr(0, 200));
            if (digitsOutcome == "(accepted)") {
                EXPECT_EQ(typed(*bytesWriter, "v"), typed(*digitsWriter, "v"));
            }
        }
    }
}
