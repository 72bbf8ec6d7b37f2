/*
 * Tests the conversion between JSON text and BSON documents. JsonToBson reads relaxed JSON into a
 * document, BsonToJson writes it back compactly, and PrettyJson writes it indented with sorted
 * members. Most cases read and then write, so one expected string checks both directions at once.
 * Error cases compare the whole message: a "#" position and, for most errors, a piece of the text
 * with the offending character between ">>>" and "<<<". ReadShellValue reads shell notation from a
 * position it advances, and the saved BSON bytes show which type each value becomes.
 */
#include "UBsonJson.h"

#include <gtest/gtest.h>

namespace {

// Returns the decode message, or "(parsed)" when reading succeeds, so an unexpected success shows
// up as a string mismatch; other exception types, such as EConvertError, pass through to the test.
std::string decodeError(std::string_view text)
{
    try {
        JsonToBson(text);
    } catch (const EJsonDecodeException &error) {
        return error.Message();
    }
    return "(parsed)";
}

// Both directions in one call: a reading error or a writing error reaches the test as an
// exception.
std::string roundTrip(std::string_view text)
{
    return BsonToJson(*JsonToBson(text));
}

} // namespace

TEST(TBsonJson, RelaxedSyntaxReadsLikeStrictJson)
{
    struct TCase
    {
        const char *Text;
        const char *Json;
    };
    const TCase cases[] = {
        {"{a:1}", "{\"a\":1}"},
        {"{\"a\":1,}", "{\"a\":1}"},
        {"{\"a\":[1,2,]}", "{\"a\":[1,2]}"},
        {" { a : \"x\" , b : true , c : false , d : null } ", "{\"a\":\"x\",\"b\":true,"
                                                             "\"c\":false,\"d\":null}"},
        {"{}", "{}"},
        {"{\"a\":[],\"b\":{}}", "{\"a\":[],\"b\":{}}"},
        {"{\"a\":[[1],{\"x\":[2]}]}", "{\"a\":[[1],{\"x\":[2]}]}"},
        {"{\"a\":{\"x\":1},\"a\":{\"y\":2}}", "{\"a\":{\"x\":1,\"y\":2}}"},
        {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
        {"{\"s\":\"\\u00e9\\n\\\"\\/\\\\\"}", "{\"s\":\"\xC3\xA9\\n\\\"\\/\\\\\"}"},
        {"{\"s\":\"\\ud83d\\ude00\"}", "{\"s\":\"\xF0\x9F\x98\x80\"}"},
        {"{\"d\":1.5,\"e\":-2e3,\"f\":1E20,\"g\":0.000015,\"h\":123456789012345678.0}",
         "{\"d\":1.5,\"e\":-2000,\"f\":1E20,\"g\":0.000015,\"h\":1.23456789012346E17}"},
    };
    for (const TCase &testCase : cases)
        EXPECT_EQ(roundTrip(testCase.Text), testCase.Json) << testCase.Text;
}

TEST(TBsonJson, IntegerLiteralsTakeTheNarrowestKind)
{
    // 2147483647 and -2147483647 stay varInteger, but -2147483648 becomes varInt64 even though it
    // fits in 32 bits.
    EXPECT_EQ(JsonToBson("{\"n\":2147483647}")->GetElement("n").Kind(), varInteger);
    EXPECT_EQ(JsonToBson("{\"n\":-2147483648}")->GetElement("n").Kind(), varInt64);
    EXPECT_EQ(JsonToBson("{\"n\":-2147483647}")->GetElement("n").Kind(), varInteger);
    const TVariant big = JsonToBson("{\"n\":9223372036854775807}")->GetElement("n");
    EXPECT_EQ(big.Kind(), varInt64);
    EXPECT_EQ(big.IntegerValue(), INT64_MAX);
    EXPECT_EQ(JsonToBson("{\"n\":-9223372036854775808}")->GetElement("n").IntegerValue(),
              INT64_MIN);
    // One past INT64_MAX throws EConvertError, not EJsonDecodeException, so decodeError could not
    // catch it; a literal with a point is a double even when its value is whole.
    EXPECT_THROW(JsonToBson("{\"n\":9223372036854775808}"), EConvertError);
    EXPECT_EQ(JsonToBson("{\"n\":1.0}")->GetElement("n").Kind(), varDouble);
}

TEST(TBsonJson, ArrayElementKindFollowsTheFirstElementAndWidensIntegers)
{
    // The array's kind comes from its first element. In [1,5000000000] the later value no longer
    // fits, so the kind falls back to varVariant. In [5000000000,1] the kind is varInt64 and the 1
    // is widened to it. An empty array is varVariant.
    const auto mixed = JsonToBson("{\"a\":[1,5000000000]}")->GetElement("a").ArrayValue();
    EXPECT_EQ(mixed->ElementKind(), varVariant);
    const auto wide = JsonToBson("{\"a\":[5000000000,1]}")->GetElement("a").ArrayValue();
    EXPECT_EQ(wide->ElementKind(), varInt64);
    EXPECT_EQ(wide->Items()[1].Kind(), varInt64);
    const auto empty = JsonToBson("{\"a\":[]}")->GetElement("a").ArrayValue();
    EXPECT_EQ(empty->ElementKind(), varVariant);
    EXPECT_EQ(empty->Count(), 0);
    const auto strings = JsonToBson("{\"a\":[\"x\",\"y\"]}")->GetElement("a").ArrayValue();
    EXPECT_EQ(strings->ElementKind(), varOleStr);
    EXPECT_EQ(strings->LowBound(), 0);
    EXPECT_EQ(strings->HighBound(), 1);
}

TEST(TBsonJson, DatesFromIsoDateAndNewDate)
{
    // new Date(2020, 2, 1) comes back as 2020-02-01, so the month argument is taken as the
    // calendar month, and month 13 throws. A date without a time reads as midnight. Dates are
    // written with milliseconds and no zone letter.
    const PBSONDocument document = JsonToBson(
        "{\"d\":new Date(2020, 2, 1),\"i\":ISODate(\"2021-03-04T05:06:07.089Z\"),"
        "\"s\": I SODate ( \"2021-03-04\" ) }");
    EXPECT_EQ(document->GetElement("d").Kind(), varDate);
    EXPECT_EQ(BsonToJson(*document), "{\"d\":\"2020-02-01T00:00:00.000\","
                                     "\"i\":\"2021-03-04T05:06:07.089\","
                                     "\"s\":\"2021-03-04T00:00:00.000\"}");
    EXPECT_THROW(JsonToBson("{\"d\":new Date(2021, 13, 1)}"), EConvertError);
}

TEST(TBsonJson, ReadingErrorsCarryTheirContext)
{
    // In "{\"a\":1} x" the x is the ninth character, so positions count from 1. The "not closed"
    // message gives only the count of open levels, here 2 for "{" and "[". Other errors add CR LF,
    // "(#n)" and a quote of the text around the error, where a long prefix is shortened to "...".
    EXPECT_EQ(decodeError("{\"a\":1} x"), "JSON with unexpected data past end #9");
    EXPECT_EQ(decodeError("{\"a\":[1"), "JSON with 2 objects or arrays not closed");
    EXPECT_EQ(decodeError("[1]"),
              "JSON doesn't define an object, \"{\" expected.\r\n(#1)\" >>> [ <<< 1]\"");
    EXPECT_EQ(decodeError("{\"a\":1 \"b\":2}"),
              "JSON element not delimited by comma\r\n(#8)\"{\"a\":1  >>> \" <<< b\":2}\"");
    EXPECT_EQ(decodeError("{\"abcdefghij\" 1}"),
              "JSON key, value not separated by colon\r\n(#15)\"...efghij\"  >>> 1 <<< }\"");
    EXPECT_EQ(decodeError("{\"a\":xyz}"),
              "JSON Unrecognized value type\r\n(#6)\"{\"a\": >>> x <<< yz}\"");
    EXPECT_EQ(decodeError("{\"a\":nope}"),
              "JSON Unrecognized value type\r\n(#6)\"{\"a\": >>> n <<< ope}\"");
    // A word starting with "t" is reported at its first wrong letter (the "i" at #8), while "nope"
    // is reported as an unrecognized value at its first letter.
    EXPECT_EQ(decodeError("{\"a\":trie}"),
              "JSON true misspelled\r\n(#8)\"{\"a\":tr >>> i <<< e}\"");
    EXPECT_EQ(decodeError("{\"a\":\"\\x\"}"),
              "JSON Unknown escape sequence\r\n(#8)\"{\"a\":\"\\ >>> x <<< \"}\"");
    EXPECT_EQ(decodeError("{\"a\":\"\\u12G4\"}"),
              "JSON Invalid espace sequence\r\n(#11)\"...a\":\"\\u12 >>> G <<< 4\"}\"");
    // rfind(prefix, 0) == 0 checks only how the message begins and leaves its position part
    // unchecked.
    EXPECT_EQ(decodeError("{\"a\":ISODat(\"x\")}").rfind("JSON ISODate misspelled", 0), 0u);
    EXPECT_EQ(decodeError("{\"a\":new Dote(1,2,3)}").rfind("JSON Date misspelled", 0), 0u);
    EXPECT_EQ(
        decodeError("{\"a\":HexData(1, \"00\")}").rfind("JSON HexData needs the subtype 0", 0),
        0u);
    EXPECT_EQ(decodeError("{\"a\":HexData(0, \"0G\")}")
                  .rfind("JSON HexData needs hexadecimal digits", 0),
              0u);
}

// Blobs of embedded rows arrive as the shell's HexData: binary data of subtype 0.
TEST(TBsonJson, HexDataIsBinaryData)
{
    // Blanks around the subtype are allowed, and an empty hex string gives an empty byte array,
    // not a missing element.
    const PBSONDocument document =
        JsonToBson("{\"a\": [HexData(0, \"00ff10\"), HexData( 0 ,\"\")]}");
    const TVariant &array = document->PutElement("a");
    ASSERT_TRUE(array.IsArray());
    const TVariantArray &values = *array.ArrayValue();
    // The element count is taken from the bounds: 2 elements when HighBound - LowBound + 1 is 2.
    ASSERT_EQ(values.HighBound() - values.LowBound() + 1, 2);
    const std::string expected[] = {std::string("\x00\xff\x10", 3), std::string()};
    for (size_t index = 0; index < 2; ++index) {
        const TVariant element = values.Element(index);
        ASSERT_TRUE(element.IsArray() && element.ArrayValue()->IsBytes());
        EXPECT_EQ(element.ArrayValue()->Bytes(), expected[index]);
    }
}

// In bytes the x would be #14, because the two characters take six bytes. Counted in UTF-16 units
// and from 1 it is #11.
TEST(TBsonJson, ErrorPositionsCountUtf16Units)
{
    // "é" is one unit, the emoji two: "x" stands at position 8.
    EXPECT_EQ(decodeError("{\"\xC3\xA9\xF0\x9F\x98\x80\":1} x"),
              "JSON with unexpected data past end #11");
}

TEST(TBsonJson, ReadingStopsAtTheFirstErrorKeepingWhatWasStored)
{
    // JsonIntoBson fills an existing document and throws at "?", and the "a" stored before the
    // error stays. ParseJsonInto does not throw on trailing text: it returns a position, 8 here,
    // after the seven-character object.
    const PBSONDocument document = NewBSONDocument();
    EXPECT_THROW(JsonIntoBson("{\"a\":1,\"b\":?}", *document), EJsonDecodeException);
    EXPECT_EQ(document->GetElement("a").IntegerValue(), 1);
    EXPECT_EQ(ParseJsonInto("{\"a\":2}  tail", *document), 8u);
}

TEST(TBsonJson, WritingEscapesAndFormatsValues)
{
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("s", TVariant::FromString("a/b\x01\t"));
    document->SetElement("t", TVariant::FromDate(EncodeDateTime({2020, 1, 2, 3, 4, 5, 6})));
    document->SetElement("b", TVariant::FromBytes(std::string("\x01\xFF", 2)));
    document->SetElement("n", TVariant::Null());
    document->SetElement("o", TVariant::FromObject(nullptr));
    document->SetElement("c", TVariant::FromFloat(varCurrency, 2.5));
    EXPECT_EQ(BsonToJson(*document), "{\"s\":\"a\\/b\\u0001\\t\",\"t\":\"2020-01-02T03:04:05.006\","
                                     "\"b\":[1,255],\"n\":null,\"o\":null,\"c\":2.5}");
    EXPECT_EQ(JsonEscape("\"\\\b\f\n\r\x1F"), "\\\"\\\\\\b\\f\\n\\r\\u001F");
}

TEST(TBsonJson, WritingErrorsNameTheElementPath)
{
    // An unsupported kind throws EJsonEncodeException. The message gives the kind as four hex
    // digits and the quoted key path, with "#index" for an array element, so "#1" is the second
    // item of "b". An empty TVariant is refused as well.
    const PBSONDocument document = JsonToBson("{\"a\":{\"b\":[1,2]}}");
    const PBSONDocument inner = document->GetElement("a").DocumentValue();
    auto array = TVariantArray::Create(varVariant, 2);
    array->Items()[0].SetInt32(1);
    array->Items()[1] = TVariant::OfKind(varError);
    inner->SetElement("b", TVariant::FromArray(array));
    try {
        BsonToJson(*document);
        FAIL();
    } catch (const EJsonEncodeException &error) {
        EXPECT_EQ(error.Message(), "Unsupported variant type 000A \"a\" \"b\" #1");
    }
    const PBSONDocument empty = NewBSONDocument();
    empty->SetElement("e", TVariant());
    try {
        BsonToJson(*empty);
        FAIL();
    } catch (const EJsonEncodeException &error) {
        EXPECT_EQ(error.Message(), "Unsupported variant type 0000 \"e\"");
    }
}

TEST(TBsonJson, JsonFilledDocumentSavesAsBson)
{
    const PBSONDocument document = JsonToBson("{\"a\":[1,\"x\"],\"o\":{\"k\":true}}");
    // Saving to BSON bytes and loading them back must keep values and member order.
    const PBSONDocument loaded = LoadBSONFromBytes(SaveBSONToBytes(*document));
    EXPECT_EQ(BsonToJson(*loaded), "{\"a\":[1,\"x\"],\"o\":{\"k\":true}}");
}

TEST(TBsonJson, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    // 100000 open brackets must give the "nested too deeply" error rather than recurse without
    // bound, while 150 levels still read. The written text is 2 characters longer because the
    // unquoted key a comes back as "a".
    const std::string text = "{a:" + std::string(100000, '[') + "}";
    EXPECT_EQ(decodeError(text).rfind("JSON nested too deeply\r\n(#", 0), 0u);
    const std::string allowed = "{a:" + std::string(150, '[') + std::string(150, ']') + "}";
    EXPECT_EQ(BsonToJson(*JsonToBson(allowed)).size(), allowed.size() + 2);
}

namespace {

// The value read from shell notation, as the compact writer shows it inside {"v": ...}, and
// the BSON type it saves as.
struct TShellRead
{
    std::string Json;
    // Taken from byte 4 of the saved bytes: after the 4-byte length of a BSON document comes the
    // type byte of its first element, "v".
    int BsonType = 0;
    // The position ReadShellValue leaves behind: the index just past the value it read.
    size_t End = 0;
};

TShellRead readShell(std::string_view text)
{
    size_t position = 0;
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("v", ReadShellValue(text, position));
    const std::string bytes = SaveBSONToBytes(*document);
    return {BsonToJson(*document), static_cast<unsigned char>(bytes[4]), position};
}

std::string shellError(std::string_view text)
{
    try {
        size_t position = 0;
        ReadShellValue(text, position);
    } catch (const EJsonDecodeException &error) {
        return error.Message();
    }
    return "(parsed)";
}

} // namespace

TEST(TBsonJson, ShellNotationReadsWhatPeopleTypeIntoTheShell)
{
    struct TCase
    {
        const char *Text;
        const char *Json;
        int BsonType;
    };
    // Single-quoted strings take \' escapes. ObjectId accepts uppercase hex and is written in
    // lowercase as an "ObjectID(...)" string, while it saves with its own type. NumberLong from a
    // quoted string above 2^53 keeps every digit. NumberDecimal keeps "1.10" as written.
    const TCase cases[] = {
        {"{name: 'O\\'Neil', 'k': \"v\"}", "{\"v\":{\"name\":\"O'Neil\",\"k\":\"v\"}}", 0x03},
        {"[1, 'x', {a: 1},]", "{\"v\":[1,\"x\",{\"a\":1}]}", 0x04},
        {"ObjectId(\"5f1d7a2b3c4d5e6f70819203\")",
         "{\"v\":\"ObjectID(\\\"5f1d7a2b3c4d5e6f70819203\\\")\"}", 0x07},
        {"ObjectId('5F1D7A2B3C4D5E6F70819203')",
         "{\"v\":\"ObjectID(\\\"5f1d7a2b3c4d5e6f70819203\\\")\"}", 0x07},
        {"NumberLong(5)", "{\"v\":5}", 0x12},
        {"NumberLong(\"9007199254740993\")", "{\"v\":9007199254740993}", 0x12},
        {"NumberInt( '7' )", "{\"v\":7}", 0x10},
        {"NumberDecimal(\"1.10\")", "{\"v\":{\"$numberDecimal\":\"1.10\"}}", 0x13},
        {"ISODate(\"2020-01-02T03:04:05Z\")", "{\"v\":\"2020-01-02T03:04:05.000\"}", 0x09},
        {"-2.5", "{\"v\":-2.5}", 0x01},
        {"'it''s'", "{\"v\":\"it\"}", 0x02},
        {"{when: ISODate(\"2021-06-01\"), id: ObjectId(\"000000000000000000000001\"), "
         "n: NumberLong(1)}",
         "{\"v\":{\"when\":\"2021-06-01T00:00:00.000\",\"id\":\"ObjectID(\\\"00000000000000000000"
         "0001\\\")\",\"n\":1}}",
         0x03},
    };
    for (const TCase &test : cases) {
        const TShellRead read = readShell(test.Text);
        EXPECT_EQ(read.Json, test.Json) << test.Text;
        EXPECT_EQ(read.BsonType, test.BsonType) << test.Text;
    }
    // The position ends just past the value, in the middle of a longer text.
    EXPECT_EQ(readShell("  {a: 1} , 5").End, 8u);
    // In "  {a: 1} , 5" the two blanks and the six characters of the object end at 8. "'it''s'"
    // stops after its first closing quote at 4, so the value is just "it".
    EXPECT_EQ(readShell("'it''s'").End, 4u);
}

TEST(TBsonJson, ShellRegularExpressionsKeepTheirPatternAndFlags)
{
    size_t position = 0;
    const PBSONDocument document = NewBSONDocument();
    // A slash inside brackets and an escaped slash do not end the pattern. The fourteen characters
    // up to "m" leave position 14, at the ")".
    document->SetElement("v", ReadShellValue("/^a\\/b[/x]c/im)", position));
    EXPECT_EQ(position, 14u);
    const std::string bytes = SaveBSONToBytes(*document);
    // Type, key, pattern and flags as two C strings.
    EXPECT_EQ(bytes.substr(4, bytes.size() - 5), std::string("\x0Bv\0^a\\/b[/x]c\0im\0", 17));
    // Loaded back, the regular expression becomes a string made of RegexMarker and
    // "/pattern/flags".
    EXPECT_EQ(LoadBSONFromBytes(bytes)->GetElement("v").StringValue(),
              std::string(RegexMarker) + "/^a\\/b[/x]c/im");
}

TEST(TBsonJson, ShellNotationErrorsSayWhatIsWrongWhere)
{
    // ObjectId's error points at the opening quote of its argument (#16), not at the short digits.
    EXPECT_EQ(
        shellError("{_id: ObjectId(\"12\")}"),
        "JSON ObjectId needs 24 hexadecimal digits\r\n(#16)\"...bjectId( >>> \" <<< 12\")}\"");
    EXPECT_EQ(shellError("NumberInt(3000000000)")
                  .rfind("JSON NumberInt needs an integer of 32 bits"
                         "\r\n(#11)",
                         0),
              0u);
    EXPECT_EQ(shellError("NumberLong(1.5)").rfind("JSON NumberLong needs an integer\r\n", 0), 0u);
    EXPECT_EQ(
        shellError("NumberDecimal(\"x\")").rfind("JSON NumberDecimal needs a decimal number", 0),
        0u);
    EXPECT_EQ(shellError("NumberLong 5").rfind("JSON NumberLong misspelled", 0), 0u);
    EXPECT_EQ(shellError("{a: /abc}").rfind("JSON regular expression not closed\r\n(#5)", 0), 0u);
    EXPECT_EQ(shellError("{a: Objectid(\"5f1d7a2b3c4d5e6f70819203\")}")
                  .rfind("JSON Unrecognized value type\r\n(#5)", 0),
              0u);
    // Only the count of open levels is given, with no position, as in the plain reader.
    EXPECT_EQ(shellError("[1, 2"), "JSON with 1 objects or arrays not closed");
    // Plain JSON readers (cell values of a conversion) take none of the shell's notation.
    EXPECT_EQ(decodeError("{a:'x'}"), "JSON Unrecognized value type\r\n(#4)\"{a: >>> ' <<< x'}\"");
    EXPECT_EQ(decodeError("{a:NumberLong(1)}").rfind("JSON Unrecognized value type", 0), 0u);
    EXPECT_EQ(decodeError("{\"a\":\"\\'\"}").rfind("JSON Unknown escape sequence", 0), 0u);
}

TEST(TBsonJson, PrettyJsonIndentsAndSortsMembersByName)
{
    // Members sort "B", "_id", "a", as their character codes order them. Empty containers stay {}
    // and []. An array of scalars stays on one line as "[1, 2]", while an array holding objects is
    // broken over lines with a two-space indent.
    const PBSONDocument document = JsonToBson(
        "{\"b\":1,\"a\":{\"d\":[1,2],\"c\":[{\"y\":1,\"x\":[]}]},\"_id\":\"k\",\"e\":{},"
        "\"B\":[]}");
    EXPECT_EQ(PrettyJson(*document), "{\n"
                                     "  \"B\": [],\n"
                                     "  \"_id\": \"k\",\n"
                                     "  \"a\": {\n"
                                     "    \"c\": [\n"
                                     "      {\n"
                                     "        \"x\": [],\n"
                                     "        \"y\": 1\n"
                                     "      }\n"
                                     "    ],\n"
                                     "    \"d\": [1, 2]\n"
                                     "  },\n"
                                     "  \"b\": 1,\n"
                                     "  \"e\": {}\n"
                                     "}");
    // Keys compare as UTF-16 code units: U+FF5E sorts after U+1F600's leading surrogate.
    const PBSONDocument keys = JsonToBson("{\"\xEF\xBD\x9E\":1,\"\xF0\x9F\x98\x80\":2}");
    // In UTF-8 bytes U+FF5E would come first, since its lead byte EF is below F0.
    EXPECT_EQ(PrettyJson(*keys), "{\n  \"\xF0\x9F\x98\x80\": 2,\n  \"\xEF\xBD\x9E\": 1\n}");
}

TEST(TBsonJson, PrettyJsonWritesEachTypeAsTheCompactWriterDoes)
{
    // Each value must be written as the compact writer writes it. The int64 above 2^53 keeps its
    // digits, the decimal keeps its trailing zero, the zero byte stays in the array, and 0.1
    // prints as 0.1. Only the member order differs: BsonToJson keeps insertion order, PrettyJson
    // sorts.
    unsigned char objectId[12] = {0x5f, 0x1d, 0x7a, 0x2b, 0x3c, 0x4d,
                                  0x5e, 0x6f, 0x70, 0x81, 0x92, 0x03};
    const PBSONDocument document = NewBSONDocument();
    document->SetElement("i", TVariant::FromInt64(9007199254740993));
    document->SetElement("t", TVariant::FromDate(EncodeDateTime({2020, 1, 2, 3, 4, 5, 6})));
    document->SetElement("o", TVariant::FromString(ObjectIdText(objectId)));
    document->SetElement("m", TVariant::FromDecimal128(TextToDecimal128("-12.50")));
    document->SetElement("y", TVariant::FromBytes(std::string("\x01\xFF\x00", 3)));
    document->SetElement("f", TVariant::FromDouble(0.1));
    EXPECT_EQ(PrettyJson(*document), "{\n"
                                     "  \"f\": 0.1,\n"
                                     "  \"i\": 9007199254740993,\n"
                                     "  \"m\": {\"$numberDecimal\": \"-12.50\"},\n"
                                     "  \"o\": \"ObjectID(\\\"5f1d7a2b3c4d5e6f70819203\\\")\",\n"
                                     "  \"t\": \"2020-01-02T03:04:05.006\",\n"
                                     "  \"y\": [1, 255, 0]\n"
                                     "}");
    EXPECT_EQ(BsonToJson(*document),
              "{\"i\":9007199254740993,\"t\":\"2020-01-02T03:04:05.006\",\"o\":\"ObjectID(\\\"5f1"
              "d7a2b3c4d5e6f70819203\\\")\",\"m\":{\"$numberDecimal\":\"-12.50\"},\"y\":[1,255,0],"
              "\"f\":0.1}");
    // Single values: a count, a list of names.
    EXPECT_EQ(PrettyJson(TVariant::FromInt64(42)), "42");
    EXPECT_EQ(PrettyJson(TVariant::FromString("x")), "\"x\"");
}
