// The encoder that writes JSON object texts straight into BSON bytes must give exactly the bytes
// of the document reader and the document's save, or decline the text.

#include "TestSupport.h"
#include "UBsonJson.h"
#include "UStringUtils.h"
#include "UUtf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The reader's bytes, or nothing when the reader rejects the text.
std::optional<std::string> readerBytes(std::string_view text)
{
    try {
        const PBSONDocument document = JsonToBson(text);
        return SaveBSONToBytes(*document);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Whether the encoder took the text; when it did, its bytes must be the reader's.
bool encodesAsTheReader(TJsonBsonEncoder &encoder, std::string_view text)
{
    TMemoryStream output;
    // Bytes in front stay as they are, whatever the encoder answers.
    output.WriteBytes("ab", 2);
    const bool taken = encoder.Encode(text, output);
    EXPECT_EQ(output.Bytes().substr(0, 2), "ab") << text;
    if (!taken) {
        EXPECT_EQ(output.Size(), 2u) << text;
        return false;
    }
    const std::optional<std::string> expected = readerBytes(text);
    EXPECT_TRUE(expected.has_value()) << "the reader rejects what the encoder took: " << text;
    if (expected) {
        EXPECT_EQ(HexText(output.Bytes().substr(2)), HexText(*expected)) << text;
    }
    return true;
}

} // namespace

TEST(TJsonBsonEncoder, PlainJsonGivesTheReadersBytes)
{
    const char *texts[] = {
        "{}",
        " { } ",
        R"({"a":1})",
        R"({"a":-1,"b":2147483647,"c":2147483648,"d":-2147483648,"e":-2147483649})",
        R"({"big":9223372036854775807,"small":-9223372036854775808,"zero":-0})",
        R"({"f":1.5,"g":-0.25e3,"h":1E2,"i":0.1,"j":3.0})",
        R"({"t":true,"f":false,"n":null,"s":"x"})",
        R"({"n":null})",
        R"({"a":[1,2,3],"b":[],"c":[null,1,"x",true],"d":[[1],[2,[3]]]})",
        R"({"ints":[5000000000,1,2],"mixed":[1,5000000000],"docs":[{"a":1},{"b":null}]})",
        R"({"after":[5000000000,"x",1],"nested":{"deeper":{"deepest":{"v":[{"w":1}]}}}})",
        R"({"esc":"quote \" backslash \\ slash \/ \b\f\n\r\t","u":"\u00e9\u4e2d\ud83d\ude00"})",
        // Escapes of one character before and after a code point, and at either end.
        R"({"mixed":"\"a\\b\/\u00e9\n\ud83d\ude00c\t","ends":"\\","k\"":["\r\n",""]})",
        R"({"lone":"\ud800x","zero":"a\u0000b","emptykey":"","":1})",
        "{\"utf8\":\"dr\xC3\xA9i \xE4\xB8\xAD \xF0\x9F\x98\x80\",\"\xC3\xA9\":2}",
        R"({"oid":"507f1f77bcf86cd799439011","guid":"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"})",
        " {\t\"a\" :\r\n 1 , \"b\" : [ 1 , 2 ] }\n",
        R"({"doc":{"x":{"y":null},"arr":[{"x":null}]}})",
        R"({"a":1,"A":2,"b":{"a":3}})",
        // Keys of one length with the same outer bytes: told apart only by comparing them.
        R"({"axb":1,"ayb":2,"a-b":{"axb":3,"ayb":4}})",
        // Keys around sixteen bytes, plain and escaped, before each kind of value.
        R"({"sixteen bytes ke":1,"seventeen bytes k":[true],"fifteen bytes k":{"a":2.5}})",
        R"({"\u0041n escaped key over sixteen":5000000000,"\u0042":"x","\u0043":null})",
        R"({"e":[0,1,2,3,4,5,6,7,8,9,10,11,{"k":false},[12]],"n":[null,null]})",
    };
    TJsonBsonEncoder encoder;
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(encodesAsTheReader(encoder, text));
    }
    // A document far longer than those before it.
    std::string longText = "{\"s\":\"" + std::string(5000, 'x') + "\",\"a\":[";
    for (int i = 0; i < 2000; ++i)
        longText += (i ? "," : "") + std::to_string(i * 7919);
    EXPECT_TRUE(encodesAsTheReader(encoder, longText + "]}"));
}

TEST(TJsonBsonEncoder, StringsOfEveryShapeGiveTheReadersBytes)
{
    // Texts the documents save as other types, and texts that begin as those do but stay
    // strings, as members and as array elements, written plainly and with escapes.
    const char *strings[] = {
        R"({3F2504E0-4F89-11D3-9A0C-0305E82C3301})",
        R"({3f2504e0-4f89-11d3-9a0c-0305e82c3301})",
        R"({3F2504E0-4F89-11D3-9A0C-0305E82C330})",
        R"({3F2504E0+4F89-11D3-9A0C-0305E82C3301})",
        R"({not a guid})",
        R"({)",
        R"(ObjectID(\"507f1f77bcf86cd799439011\"))",
        R"(ObjectID(\"507F1F77BCF86CD799439011\"))",
        R"(ObjectID(\"507f1f77bcf86cd79943901\"))",
        R"(ObjectID(\"507f1f77bcf86cd7994390112\"))",
        R"(ObjectId(\"507f1f77bcf86cd799439011\"))",
        R"(Ohio)",
        R"(O)",
        R"(\ufff1bsonJavaScriptCode\ufff2function () { return 1; })",
        "\xEF\xBF\xB1"
        "bsonJavaScriptCode\xEF\xBF\xB2x",
        R"(\ufff1bsonRegEx\ufff2/a\/b+c/gi)",
        "\xEF\xBF\xB1"
        "bsonRegEx\xEF\xBF\xB2^x$",
        R"(\ufff1bsonRegEx)",
        "\xEF\xBF\xB1",
        "\xEF\xBB\xBF"
        "after a byte order mark",
        // Lengths around the sixteen bytes copied at once, plain and with escapes.
        "fifteen bytes x",
        "sixteen bytes xx",
        "seventeen bytes x",
        R"(fifteen bytes \n)",
        R"(sixteen bytes \\x)",
        R"(seventeen b\u00e9 x)",
        "a text much longer than sixteen bytes, copied in one piece with its terminator",
        R"(\u00e9)",
        R"(\"\\\/\b\f\n\r\t)",
        // Runs between escapes of sixteen bytes, of thirty-two and of more.
        R"(sixteen bytes ab\\sixteen bytes cd\/thirty-two bytes of text, cut he\t)",
        R"(\na run of text between two escapes longer than thirty-two bytes\r)",
    };
    TJsonBsonEncoder encoder;
    for (const char *string : strings) {
        const std::string quoted = "\"" + std::string(string) + "\"";
        for (const std::string &text :
             {"{\"s\":" + quoted + "}", "{\"a\":[" + quoted + "," + quoted + "],\"b\":1}",
              "{\"a key over sixteen bytes\":" + quoted + ",\"n\":null,\"t\":" + quoted + "}"}) {
            SCOPED_TRACE(text);
            EXPECT_TRUE(encodesAsTheReader(encoder, text));
        }
    }
    // Bytes the reader keeps as they are: a NUL and bytes that are no UTF-8, alone and at the
    // end of a text of sixteen bytes and more.
    using namespace std::string_literals;
    for (const std::string &string :
         {"\0"s, "\xFF\xFE"s, "\xC3"s, "fifteen bytes \xFF"s, "sixteen bytes \0\xFF"s}) {
        for (const std::string &text : {"{\"s\":\"" + string + "\"}",
                                        "{\"a\":[\"" + string + "\",\"\\n" + string + "\"]}"}) {
            SCOPED_TRACE(HexText(text));
            EXPECT_EQ(encodesAsTheReader(encoder, text), readerBytes(text).has_value());
        }
    }
}

TEST(TJsonBsonEncoder, ManyKeysAreToldApart)
{
    // Far more keys than bits for them, so that most keys share a bit with an earlier one:
    // only a key that is the same as one before makes the text declined.
    std::string text = "{";
    for (int i = 0; i < 500; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i * 7) + "\":" + std::to_string(i);
    TJsonBsonEncoder encoder;
    EXPECT_TRUE(encodesAsTheReader(encoder, text + "}"));
    EXPECT_FALSE(encodesAsTheReader(encoder, text + ",\"343\":1}"));
    EXPECT_FALSE(encodesAsTheReader(encoder, text + ",\"0\":1}"));
    // The same keys in a text too long for its key slots to be made beforehand: they are
    // made as the keys come.
    const std::string padding(70000, ' ');
    TJsonBsonEncoder longTexts;
    EXPECT_TRUE(encodesAsTheReader(longTexts, text + "}" + padding));
    EXPECT_FALSE(encodesAsTheReader(longTexts, text + ",\"343\":1}" + padding));
    // Texts that are keys nearly throughout, open all at once.
    std::string nested = "{\"\":1,\"a\":";
    for (size_t level = 2; level < TJsonBsonEncoder::MaxDepth; ++level)
        nested += "{\"\":";
    nested += "1" + std::string(TJsonBsonEncoder::MaxDepth - 1, '}');
    EXPECT_TRUE(encodesAsTheReader(encoder, nested));
    EXPECT_TRUE(encodesAsTheReader(encoder, R"({"":1,"a":{"":2,"a":{"":3}},"b":0})"));
    EXPECT_FALSE(encodesAsTheReader(encoder, R"({"":1,"a":{"":2,"":3}})"));
}

TEST(TJsonBsonEncoder, TextsGivingTheMostBytesPerByteGiveTheReadersBytes)
{
    // One-digit integers widened to 64 bits, with indexes of up to five digits, and other
    // elements of few bytes: texts of exactly the size up to which room is made before, and
    // of a byte more, blanks filling them up.
    const char *elements[] = {"1", "[]", "{}", "null", "\"\"", "[1]"};
    TJsonBsonEncoder encoder;
    for (const char *element : elements) {
        for (const size_t size : {size_t(65536), size_t(65537)}) {
            std::string text = "{\"a\":[5000000000";
            while (text.size() + std::strlen(element) + 3 <= size)
                text += "," + std::string(element);
            text += "]}";
            text.append(size - text.size(), ' ');
            SCOPED_TRACE(std::string(element) + " " + std::to_string(size));
            EXPECT_TRUE(encodesAsTheReader(encoder, text));
        }
    }
}

TEST(TJsonBsonEncoder, DocumentsGoAfterTheStreamsBytesWhereverItsPositionIs)
{
    const std::string text = R"({"s":"x","a":[1,{"b":null}],"d":2.5})";
    const std::optional<std::string> expected = readerBytes(text);
    ASSERT_TRUE(expected.has_value());
    TJsonBsonEncoder encoder;
    // A stream with room to spare, one without, and one whose position is not at its end.
    TMemoryStream roomy(4096);
    TMemoryStream tight;
    TMemoryStream moved;
    for (TMemoryStream *stream : {&roomy, &tight, &moved}) {
        stream->WriteBytes("abc", 3);
        if (stream == &moved)
            stream->SetPosition(1);
        for (int round = 1; round <= 3; ++round) {
            ASSERT_TRUE(encoder.Encode(text, *stream));
            ASSERT_EQ(stream->Size(), 3 + round * expected->size());
            EXPECT_EQ(stream->Bytes().substr(0, 3), "abc");
            EXPECT_EQ(HexText(stream->Bytes().substr(stream->Size() - expected->size())),
                      HexText(*expected));
        }
        EXPECT_FALSE(encoder.Encode(R"({"a":1,"a":2})", *stream));
        EXPECT_EQ(stream->Size(), 3 + 3 * expected->size());
    }
}

TEST(TJsonBsonEncoder, NumbersGiveTheReadersValues)
{
    // Each number as a member and as array elements after a 64-bit integer: the value, its
    // type and the reader's acceptance must all be the reader's.
    const char *numbers[] = {
        "0",
        "-0",
        "0.0",
        "-0.0",
        "-0.000",
        "7",
        "007",
        "00012.50",
        "-00.000001",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "99999999999999999999",
        "1234567890123456789",
        "0.1",
        "0.2",
        "0.30000000000000004",
        "2821.79",
        "87.5",
        "6.25",
        "4.35",
        "1.0000000000000002",
        "0.000000000000000001",
        "0.0000000000000000001",
        "9007199254740992.0",
        "900719925474099.2",
        "900719925474099.3",
        "0.9007199254740993",
        "9007199254740993.0",
        "123456789012345678.9",
        "1234567890123456789.5",
        // Doubles as programs print them, seventeen digits: beyond 2^53 as integers.
        "1.8341091503470408",
        "63.07582017235469",
        "-99.99999999999999",
        "0.30000000000000004",
        "-0.30000000000000004",
        "9007199254740993.5",
        "4503599627370497.5",
        "1.0000000000000002",
        "00000000000000001.5",
        "1.00000000000000011102230246251565404236316680908203125",
        "0.1000000000000000055511151231257827021181583404541015625",
        "1.7976931348623157e308",
        "2.2250738585072011e-308",
        "5e-324",
        "1e5",
        "1E5",
        "1.5e-3",
        "-1.5E+3",
        "0.1e1",
        "1e400",
        "-1e400",
        "1e-400",
        "1.",
        ".5",
        "-.5",
        "1.e5",
        "1.5.5",
        "1.5e",
        "1e+",
        "1.5-2",
        "1.5+",
        "--1",
        "-",
        "+1",
        "1-",
        "0x10",
        "1.5x",
    };
    TJsonBsonEncoder encoder;
    for (const char *number : numbers) {
        for (const std::string &text :
             {"{\"n\":" + std::string(number) + "}",
              "{\"a\":[5000000000," + std::string(number) + ", " + std::string(number) + "]}"}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(encodesAsTheReader(encoder, text), readerBytes(text).has_value());
        }
    }
}

TEST(TJsonBsonEncoder, DecimalsNearRoundingBoundariesGiveTheReadersValues)
{
    // Digits around 2^53 and 2^64, and random ones, with the point moved through them: the
    // division that rounds correctly stops at 2^53, longer digits go the general way.
    std::mt19937_64 random(20261213);
    std::vector<uint64_t> mantissas;
    for (uint64_t around : {uint64_t(1) << 53, uint64_t(10000000000000000), UINT64_MAX / 2}) {
        for (uint64_t step = 0; step < 4; ++step)
            mantissas.insert(mantissas.end(), {around - step, around + step});
    }
    for (int i = 0; i < 400; ++i)
        mantissas.push_back(random() >> (random() % 64));
    TJsonBsonEncoder encoder;
    for (const uint64_t mantissa : mantissas) {
        const std::string digits = std::to_string(mantissa);
        for (size_t point = 1; point < digits.size(); ++point) {
            const std::string number = digits.substr(0, point) + "." + digits.substr(point);
            const std::string text = "{\"p\":" + number + ",\"m\":-" + number + "}";
            SCOPED_TRACE(text);
            EXPECT_TRUE(encodesAsTheReader(encoder, text));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(TJsonBsonEncoder, WhatItDoesNotTakeIsLeftToTheReader)
{
    const char *texts[] = {
        "",
        "[1]",
        R"({a:1})",
        R"({"a":1,"a":2})",
        R"({"axb":1,"ayb":2,"axb":3})",
        R"({"a":{"x":1},"a":{"y":2}})",
        R"({"a":1,})",
        R"({"a":[1,]})",
        R"({"a":})",
        R"({"d":ISODate("2024-01-31T00:00:00Z")})",
        R"({"d":new Date(2024, 1, 31)})",
        R"({"a":t r u e})",
        R"({"a":1} x)",
        R"({"a":1)",
        R"({"a":"open)",
        R"({"a\u0000b":1})",
        R"({"a":"\x"})",
        R"({"a":"\n\x"})",
        R"({"a":"\n\u00e9\x"})",
        R"({"a":"x\"})",
        "{\"a\":\"x\\",
        "{\"a\":\"\\n",
        R"({"a":1.2.3e})",
        R"({"a":99999999999999999999})",
        R"({"a":-})",
        R"({"a":[1}})",
        R"({"a":nul})",
    };
    TJsonBsonEncoder encoder;
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(encodesAsTheReader(encoder, text));
    }
    std::string deep = "{\"a\":";
    for (size_t level = 0; level < TJsonBsonEncoder::MaxDepth; ++level)
        deep += "[";
    deep += std::string(TJsonBsonEncoder::MaxDepth, ']') + "}";
    EXPECT_FALSE(encodesAsTheReader(encoder, deep));
    deep.erase(deep.find('['), 1);
    deep.erase(deep.find(']'), 1);
    EXPECT_TRUE(encodesAsTheReader(encoder, deep));
    // Keys of a closed object may come again in the next one.
    EXPECT_TRUE(encodesAsTheReader(encoder, R"({"a":{"k":1},"b":{"k":2},"k":3})"));
    // A raw NUL byte: no key may hold one, a string value keeps it.
    using namespace std::string_literals;
    EXPECT_FALSE(encodesAsTheReader(encoder, "{\"a\0b\":1}"s));
    EXPECT_FALSE(encodesAsTheReader(encoder, "{\"a\0\\u0062\":1}"s));
    EXPECT_TRUE(encodesAsTheReader(encoder, "{\"a\":\"x\0y\",\"b\":[\"\0\"]}"s));
    // Bytes that are no UTF-8 would make BSON no reader takes: neither takes them.
    for (const std::string &text : {"{\"a\":\"\xFE\"}"s, "{\"\xC3\":1}"s, "{a\xFF:1}"s}) {
        SCOPED_TRACE(text);
        TMemoryStream encoded;
        EXPECT_FALSE(encoder.Encode(text, encoded));
        EXPECT_THROW(JsonToBson(text), EJsonDecodeException);
        EXPECT_THROW_MESSAGE(JsonToBson(text), "JSON text is not valid UTF-8");
    }
}

TEST(TJsonBsonEncoder, Utf8IsCheckedWhereverItStands)
{
    // Sequences at their bounds, valid and not, at each offset around the sixteen bytes read
    // at once, in keys and strings, plain and after escapes: a text is taken exactly when
    // all of it is UTF-8, and then as the reader's bytes.
    using namespace std::string_literals;
    const std::string sequences[] = {
        "\x7F"s, "\xC2\x80"s, "\xDF\xBF"s, "\xE0\xA0\x80"s, "\xED\x9F\xBF"s, "\xEE\x80\x80"s,
        "\xEF\xBF\xBF"s, "\xF0\x90\x80\x80"s, "\xF4\x8F\xBF\xBF"s, "\xC3\xA9\xE4\xB8\xAD"s,
        // Overlong forms, surrogates, beyond U+10FFFF, lone and missing continuation bytes,
        // bytes that start nothing.
        "\xC0\x80"s, "\xC1\xBF"s, "\xE0\x9F\xBF"s, "\xF0\x8F\xBF\xBF"s, "\xED\xA0\x80"s,
        "\xED\xBF\xBF"s, "\xF4\x90\x80\x80"s, "\xF5\x80\x80\x80"s, "\x80"s, "\xBF"s, "\xC3"s,
        "\xC3\x41"s, "\xE4\xB8"s, "\xE4\xB8\x41"s, "\xF0\x9F\x98"s, "\xF0\x9F\x98\x22"s,
        "\xC3\xA9\xC3"s, "\xFE"s, "\xFF"s};
    TJsonBsonEncoder encoder;
    for (const std::string &sequence : sequences) {
        for (size_t offset = 0; offset <= 18; ++offset) {
            const std::string run(offset, 'x');
            for (const std::string &text :
                 {"{\"s\":\"" + run + sequence + "\"}", "{\"s\":\"" + run + sequence + "y\"}",
                  "{\"" + run + sequence + "\":1}", "{\"a\\n" + run + sequence + "\":[1]}",
                  "{\"s\":\"\\t" + run + sequence + "z\"}",
                  "{\"s\":\"\\u00e9" + run + sequence + "\",\"t\":2}",
                  "{\"a\":[\"" + run + "\",\"" + sequence + run + "\"]}"}) {
                SCOPED_TRACE(HexText(text));
                EXPECT_EQ(encodesAsTheReader(encoder, text), IsValidUtf8(text));
            }
            // Cut short by the text's end.
            const std::string cut = "{\"s\":\"" + run + sequence;
            EXPECT_FALSE(encodesAsTheReader(encoder, cut)) << HexText(cut);
            if (::testing::Test::HasFailure())
                return;
        }
    }
    // Outside keys and strings no such byte is taken.
    for (const std::string &text : {"{\"a\":1\xC2\xA0}"s, "{\"a\":\xC3\xA9}"s,
                                    "\xEF\xBB\xBF{\"a\":1}"s, "{\"a\":1}\xC3\xA9"s}) {
        SCOPED_TRACE(HexText(text));
        EXPECT_FALSE(encodesAsTheReader(encoder, text));
    }
}

TEST(TJsonBsonEncoder, RandomTextsGiveTheReadersBytesOrAreDeclined)
{
    // Texts grown from a small grammar, then often damaged by a changed, dropped or doubled
    // character: whatever the encoder takes must come out as the reader's bytes.
    std::mt19937 random(20261212);
    const auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    const char *scalars[] = {"0",
                             "-7",
                             "2147483648",
                             "-2147483649",
                             "1.25",
                             "1e3",
                             "true",
                             "false",
                             "null",
                             "\"s\"",
                             "\"\\u00e9\\n\"",
                             "\"\"",
                             "12345678901234567890",
                             "\"507f1f77bcf86cd799439011\""};
    const char *keys[] = {"\"a\"", "\"b\"", "\"c\"", "\"\"", "\"\\u0041\"", "\"k k\"", "a"};
    std::function<std::string(int)> value = [&](int depth) -> std::string {
        const int choice = depth > 3 ? 0 : pick(4);
        if (choice <= 1)
            return scalars[pick(static_cast<int>(std::size(scalars)))];
        std::string text;
        const int count = pick(4);
        if (choice == 2) {
            text = "[";
            for (int i = 0; i < count; ++i)
                text += (i ? "," : "") + value(depth + 1);
            return text + "]";
        }
        text = "{";
        for (int i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + keys[pick(static_cast<int>(std::size(keys)))] +
                    ":" + value(depth + 1);
        return text + "}";
    };
    const std::string noise = "{}[],:\" \\-.e0a";
    TJsonBsonEncoder encoder;
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = "{\"r\":" + value(0) + "}";
        const int damage = pick(3);
        for (int i = 0; i < damage && !text.empty(); ++i) {
            const size_t at = static_cast<size_t>(pick(static_cast<int>(text.size())));
            switch (pick(3)) {
            case 0:
                text[at] = noise[static_cast<size_t>(pick(static_cast<int>(noise.size())))];
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, text[at]);
                break;
            }
        }
        if (encodesAsTheReader(encoder, text))
            ++taken;
        if (::testing::Test::HasFailure())
            break;
    }
    // Most undamaged texts are plain JSON: the encoder must take a good share of them.
    EXPECT_GT(taken, 5000);
}

TEST(TJsonBsonEncoder, SeparatorsWithAndWithoutBlanksGiveTheReadersBytes)
{
    // The server's ", " and ": " are passed in one step, every other spacing as the reader
    // reads it: each spacing before and after commas, colons, openers and closers, before
    // every kind of value, in objects and arrays, and in empty ones.
    const char *commas[] = {",", ", ", " ,", " , ", ",  ", ",\n", "\t,\t", "\r\n,\r\n"};
    const char *colons[] = {":", ": ", " :", " : ", ":  ", ":\n", "\t:\t"};
    const char *blanks[] = {"", " ", "  ", "\n", "\t \r\n"};
    const char *values[] = {"1", "-2.5", "\"s\"", "true", "null", "{}", "[]", "{\"k\": [1]}"};
    TJsonBsonEncoder encoder;
    for (const char *comma : commas) {
        for (const char *colon : colons) {
            for (const char *blank : blanks) {
                for (const char *value : values) {
                    const std::string b = blank;
                    const std::string text = "{" + b + "\"a\"" + colon + value + comma + "\"b\"" +
                                             colon + "[" + b + value + comma + value + b + "]" +
                                             comma + "\"c\"" + colon + "{" + b + "}" + comma +
                                             "\"d\"" + colon + "[" + b + "]" + b + "}";
                    SCOPED_TRACE(text);
                    EXPECT_TRUE(encodesAsTheReader(encoder, text));
                }
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
    // Separators where no item follows or none stands before, with and without blanks.
    const char *declined[] = {
        R"({"a": 1, })",        R"({"a": 1,})",
        R"({ , "a": 1})",       R"({, "a": 1})",
        R"({"a": [1, ]})",      R"({"a": [, 1]})",
        R"({"a": [ , ]})",      R"({"a": 1 ,, "b": 2})",
        R"({"a": 1,, "b": 2})", R"({"a" : })",
        R"({"a": , "b": 1})",   R"({"a":: 1})",
        R"({"a" "b": 1})",      R"({"a": 1 "b": 2})",
        R"({"a": [1 2]})",      R"({"a": {}, })",
        R"({"a": [[], ]})",     R"({"a": 1},)",
        R"({"a": 1}, )",        "{ }x",
    };
    for (const char *text : declined) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(encodesAsTheReader(encoder, text));
    }
    EXPECT_TRUE(encodesAsTheReader(encoder, "{ }"));
    EXPECT_TRUE(encodesAsTheReader(encoder, "\n{\n}\n"));
}

TEST(TJsonBsonEncoder, QuotedTextsGiveTheReadersBytesAtEveryPositionOfAStep)
{
    // Texts of 0 to 17 bytes holding a byte that ends a plain run (a quote, a backslash, a
    // control byte, a character of two to four bytes) at each of their positions, as keys,
    // as strings and as array elements, so that every such byte meets every place of the
    // bytes read at once; invalid UTF-8 there makes the text declined.
    using namespace std::string_literals;
    const std::string specials[] = {
        "\\\""s, "\\\\"s, "\\n"s,      "\\u0001"s,      "\x01"s,
        "\x1F"s, "\x7F"s, "\xC3\xA9"s, "\xE4\xB8\xAD"s, "\xF0\x9F\x98\x80"s};
    const std::string invalid[] = {"\x80"s,         "\xC3"s,         "\xE4\xB8"s,
                                   "\xF0\x9F\x98"s, "\xED\xA0\x80"s, "\xFF"s};
    TJsonBsonEncoder encoder;
    const auto texts = [](const std::string &quoted) {
        return std::vector<std::string>{
            "{\"s\":\"" + quoted + "\"}",
            "{\"s\": \"" + quoted + "\", \"t\": \"" + quoted + "x\"}",
            "{\"" + quoted + "\": 1, \"" + quoted + "y\": [\"" + quoted + "\", \"" + quoted +
                "\"]}",
        };
    };
    for (size_t size = 0; size <= 17; ++size) {
        const std::string plain(size, 'x');
        for (const std::string &text : texts(plain)) {
            SCOPED_TRACE(text);
            EXPECT_TRUE(encodesAsTheReader(encoder, text));
        }
        for (size_t position = 0; position < size; ++position) {
            for (const std::string &special : specials) {
                const std::string quoted =
                    plain.substr(0, position) + special + plain.substr(position + 1);
                for (const std::string &text : texts(quoted)) {
                    SCOPED_TRACE(HexText(text));
                    EXPECT_TRUE(encodesAsTheReader(encoder, text));
                }
            }
            for (const std::string &bad : invalid) {
                const std::string quoted =
                    plain.substr(0, position) + bad + plain.substr(position + 1);
                for (const std::string &text : texts(quoted)) {
                    SCOPED_TRACE(HexText(text));
                    EXPECT_FALSE(encodesAsTheReader(encoder, text));
                }
            }
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(TJsonBsonEncoder, KeysThatDifferInTheirLastByteAreToldApart)
{
    // Keys of 1 to 17 bytes with the same first bytes and last bytes 16 apart share the
    // duplicate check's bit: only comparing them tells them apart, and only the same key
    // twice makes the text declined.
    TJsonBsonEncoder encoder;
    for (size_t size = 1; size <= 17; ++size) {
        const std::string stem(size - 1, 'k');
        const std::string first = stem + "a";
        const std::string second = stem + "q";
        const std::string third = stem + "A";
        const std::string members = "\"" + first + "\": 1, \"" + second + "\": {\"" + first +
                                    "\": 2}, \"" + third + "\": [3]";
        SCOPED_TRACE(members);
        EXPECT_TRUE(encodesAsTheReader(encoder, "{" + members + "}"));
        for (const std::string &again : {first, second, third}) {
            EXPECT_FALSE(encodesAsTheReader(encoder, "{" + members + ", \"" + again + "\": 4}"));
        }
        EXPECT_TRUE(encodesAsTheReader(encoder, "{" + members + ", \"" + stem + "b\": 4}"));
    }
}

TEST(TJsonBsonEncoder, DeepNestingWithBlanksGivesTheReadersBytes)
{
    // Objects and arrays in turn, opened and closed with and without blanks, items after a
    // closed level, up to the deepest level taken; one more is declined.
    const auto nested = [](size_t depth, const std::string &blank) {
        std::string text = "{" + blank;
        std::string closers = blank + "}";
        for (size_t level = 2; level <= depth; ++level) {
            // The levels of odd depth are objects.
            if (level % 2 == 0) {
                text += "\"k\":" + blank + "[" + blank;
                closers = blank + "]" + blank + ", \"z\": [" + blank + "]" + closers;
            } else {
                text += "{" + blank;
                closers = blank + "}" + blank + ", {" + blank + "}" + closers;
            }
        }
        return text + (depth % 2 == 1 ? "\"x\": 1" : "1") + closers;
    };
    TJsonBsonEncoder encoder;
    for (const std::string blank : {"", " ", "\n  "}) {
        SCOPED_TRACE("blank \"" + blank + "\"");
        EXPECT_TRUE(encodesAsTheReader(encoder, nested(TJsonBsonEncoder::MaxDepth - 1, blank)));
        EXPECT_TRUE(encodesAsTheReader(encoder, nested(TJsonBsonEncoder::MaxDepth, blank)));
        EXPECT_FALSE(encodesAsTheReader(encoder, nested(TJsonBsonEncoder::MaxDepth + 1, blank)));
    }
}
