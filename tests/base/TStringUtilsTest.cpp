#include "TestSupport.h"
#include "UStringUtils.h"

#include <gtest/gtest.h>

#include <optional>

// The one integer rule of the program (session files, logon values, the MongoDB writer's typing):
// blanks only before the number, hexadecimal after "$", "x" or "0x", nothing after it.
TEST(TStringUtils, IntegerTextsReadAsThePlatformReadsThem)
{
    const std::pair<const char *, std::optional<int64_t>> cases[] = {
        {"12", 12},
        {"  12", 12},
        {"\t-12", -12},
        {"+7", 7},
        {"$1F", 31},
        {"x1f", 31},
        {"X10", 16},
        {"0x10", 16},
        {"-$10", -16},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        // A blank after the number makes it no number: the writer then types "12 " as a
        // double, and a session value "12 " could not have been written by the program.
        {"12 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"$1G", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TryStrToInt64(text), expected) << '"' << text << '"';
    EXPECT_EQ(TryStrToInt("2147483648"), std::nullopt);
    EXPECT_EQ(StrToIntDef("nope", 5), 5);
    EXPECT_THROW_MESSAGE(StrToInt("12 "), "'12 ' is not a valid integer value");
}

TEST(TStringUtils, FloatTextsAreDecimalWithBlanksAround)
{
    EXPECT_EQ(TryStrToFloat(" 12.5 "), 12.5);
    EXPECT_EQ(TryStrToFloat("+1e3"), 1000.0);
    EXPECT_EQ(TryStrToFloat("-.5"), -0.5);
    EXPECT_EQ(TryStrToFloat("12 "), 12.0);
    for (const char *text : {"", "1,5", "0x10", "inf", "nan", "1e400", "1.2.3"})
        EXPECT_EQ(TryStrToFloat(text), std::nullopt) << text;
}

// One boolean rule: a number (non-zero is true) or the words, in any case but without blanks
// around them.
TEST(TStringUtils, BooleanTextsAreNumbersOrTheTwoWords)
{
    const std::pair<const char *, std::optional<bool>> cases[] = {
        {"true", true},   {"TRUE", true},  {"False", false}, {"-1", true},
        {"0", false},     {"1.5", true},   {" 0 ", false},   {"0.0", false},
        {" true", std::nullopt}, {"yes", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TryStrToBool(text), expected) << '"' << text << '"';
    EXPECT_TRUE(StrToBool("1"));
    EXPECT_THROW_MESSAGE(StrToBool("maybe"), "'maybe' is not a valid boolean value");
}

TEST(TStringUtils, HexadecimalBothWays)
{
    const std::string bytes("\x00\x1f\xab\xff", 4);
    EXPECT_EQ(HexText(bytes), "001FABFF");
    EXPECT_EQ(HexText(bytes, THexCase::Lower), "001fabff");
    EXPECT_EQ(HexNumber(0xAB, 4), "00AB");
    EXPECT_EQ(HexNumber(0x12345, 2), "45");
    std::string decoded;
    ASSERT_TRUE(AssignHexBytes(decoded, "001fABff"));
    EXPECT_EQ(decoded, bytes);
    EXPECT_FALSE(AssignHexBytes(decoded, "abc"));
    EXPECT_FALSE(AssignHexBytes(decoded, "zz"));
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('g'), -1);
}

TEST(TStringUtils, CharactersAreCountedAndCutAsUnicodeCharacters)
{
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z"; // a é 中 😀 z
    EXPECT_EQ(Utf8Length(text), 5u);
    EXPECT_EQ(Utf8Left(text, 2), "a\xC3\xA9");
    EXPECT_EQ(Utf8Part(text, 2, 2), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8Part(text, 4, 9), "z");
    EXPECT_EQ(Utf8Part(text, 7, 1), "");
}
