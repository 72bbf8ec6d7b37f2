// How the writer types the texts of a row, without a server: the row document is inspected
// after each row.

#include "UBsonJson.h"
#include "UDateUtils.h"
#include "UExceptions.h"
#include "UMongoWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
    default:
        break;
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
        {"NumberLong(12.5)", "double 12.5"},
        {"ISODate(\"2024-01-02T03:04:05.678Z\")", "date 2024-01-02 03:04:05"},
        // Only exact first and last characters mark JSON.
        {" [1]", "string  [1]"},
        {"{a:1} ", "string {a:1} "},
        {"Numbers", "string Numbers"},
        {"[1,", "string [1,"},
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
        {"NumberInt", "EConvertError: '' is not a valid integer value", false},
        {"NumberLong(12x)", "EConvertError: '12x' is not a valid integer value", false},
        {"ISODate(\"2024-13-01T00:00:00Z\")", "EConvertError: ", true},
        {"{\"a\" 1}", "Exception: ", true},
        // An array text cannot add other fields to the row.
        {"[1],\"x\":[2]", "Exception: JSON array expected: [1],\"x\":[2]", false},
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
        {{"9223372036854775807", "9223372036854775808"},
         {"int64 9223372036854775807", "double 9.2233720368547758e+18"},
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
