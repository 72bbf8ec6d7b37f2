#include "TestSupport.h"
#include "ULogonOption.h"

#include <gtest/gtest.h>

// Expected texts were produced outside the program: MD5 over the first five bytes of the
// UTF-16LE seed, and `openssl enc -des-ecb -nopad` with the first eight key characters.

TEST(TLogonOption, KeyTextIsUpperCaseMd5OfTheFirstSeedBytes)
{
    EXPECT_EQ(PasswordKeyText(), "4A75EDD61CF7CAB5F9292DAF7D19F4B5");
}

TEST(TLogonOption, ScramblesBlocksWithDesAsLowerCaseHex)
{
    EXPECT_EQ(ScramblePassword("password"), "59010aa3cae5d6d0");
    EXPECT_EQ(ScramblePassword("pass1234x"), "74a5b00b36aef2ed355179c2fc3a4cd3");
}

TEST(TLogonOption, EmptyPasswordIsEmptyText)
{
    EXPECT_EQ(ScramblePassword(""), "");
    EXPECT_EQ(UnscramblePassword(""), "");
}

TEST(TLogonOption, RoundTripsPasswordsOfEveryBlockLength)
{
    for (const std::string password :
         {"a", "1234567", "12345678", "123456789", "with blank and 'quote'", "pässwörd"})
        EXPECT_EQ(UnscramblePassword(ScramblePassword(password)), password) << password;
}

TEST(TLogonOption, UnscrambleAcceptsUpperCaseHexAndIgnoresAnOddLastCharacter)
{
    EXPECT_EQ(UnscramblePassword("59010AA3CAE5D6D0"), "password");
    EXPECT_EQ(UnscramblePassword("59010aa3cae5d6d0z"), "password");
}

TEST(TLogonOption, IncompleteLastBlockIsDropped)
{
    EXPECT_EQ(UnscramblePassword("74a5b00b36aef2ed3551"), "pass1234");
}

TEST(TLogonOption, OldFormKeepsTheLowByteOfCharactersAbove255Only)
{
    // U+0141 (Ł) has the low byte 0x41 ("A").
    constexpr TPasswordEncoding old = TPasswordEncoding::LowBytes;
    EXPECT_EQ(UnscramblePassword(ScramblePassword("\xC5\x81x", old), old), "Ax");
}

TEST(TLogonOption, OldFormTakesBytesOfInvalidUtf8ForThemselves)
{
    // A surrogate encoded as UTF-8 is no character: its three bytes are scrambled as the three
    // Latin-1 characters with those codes would be.
    constexpr TPasswordEncoding old = TPasswordEncoding::LowBytes;
    EXPECT_EQ(ScramblePassword("\xED\xA0\x80", old),
              ScramblePassword("\xC3\xAD\xC2\xA0\xC2\x80", old));
    EXPECT_EQ(ScramblePassword("a\xFF"
                               "b",
                               old),
              ScramblePassword("a\xC3\xBF"
                               "b",
                               old));
}

TEST(TLogonOption, BothFormsMatchTextsMadeOutsideTheProgram)
{
    // "pässwörd": the old form encrypts p E4 s s w F6 r d, the new one its ten UTF-8 bytes.
    const std::string password = "p\xC3\xA4ssw\xC3\xB6rd";
    EXPECT_EQ(ScramblePassword(password), "9e550d728d07d1c607295b8bffbc6138");
    EXPECT_EQ(UnscramblePassword("9e550d728d07d1c607295b8bffbc6138"), password);
    EXPECT_EQ(UnscramblePassword("7148ff4922c746eb", TPasswordEncoding::LowBytes), password);
}

TEST(TLogonOption, EveryCharacterAndBlankSurvivesTheNewForm)
{
    const std::string passwords[] = {
        "caf\xC3\xA9", // é, two bytes
        "\xE2\x82\xAC"
        "100",                   // €, three bytes
        "smile\xF0\x9F\x98\x80", // 😀, four bytes, beyond the 16-bit range
        "  blanks at both ends  ",
        " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ",
        "\xC5\x81\xC4\x84", // Ł Ą: the old form made them "A" and "\x04"
    };
    for (const std::string &password : passwords) {
        const std::string scrambled = ScramblePassword(password);
        EXPECT_EQ(scrambled.size() % 16, 0u) << password;
        EXPECT_EQ(UnscramblePassword(scrambled), password) << password;
        EXPECT_EQ(StoredPassword(scrambled, true, TPasswordEncoding::Utf8), password);
    }
}

TEST(TLogonOption, TheEncodingKeyChoosesTheForm)
{
    struct Case
    {
        const char *storedValue;
        TPasswordEncoding encoding;
    };
    const Case cases[] = {{"utf8", TPasswordEncoding::Utf8},
                          {" UTF8 ", TPasswordEncoding::Utf8},
                          {"", TPasswordEncoding::LowBytes},
                          {"latin1", TPasswordEncoding::LowBytes}};
    for (const Case &item : cases)
        EXPECT_EQ(PasswordEncodingOf(item.storedValue), item.encoding) << item.storedValue;
}

TEST(TLogonOption, StoredPasswordsByKind)
{
    struct Case
    {
        const char *name;
        std::string stored;
        bool encrypted;
        std::string expected;
    };
    const Case cases[] = {
        {"new form", "9e550d728d07d1c607295b8bffbc6138", true, "p\xC3\xA4ssw\xC3\xB6rd"},
        {"clear text", "9e550d72", false, "9e550d72"},
        {"reference, marked encrypted", "env:TVX_PASSWORD", true, "env:TVX_PASSWORD"},
        {"reference in clear", "env:TVX_PASSWORD", false, "env:TVX_PASSWORD"},
        {"empty", "", true, ""},
    };
    for (const Case &item : cases)
        EXPECT_EQ(StoredPassword(item.stored, item.encrypted, TPasswordEncoding::Utf8),
                  item.expected)
            << item.name;
    EXPECT_EQ(PasswordToStore("env:TVX_PASSWORD"), "env:TVX_PASSWORD");
    EXPECT_EQ(PasswordToStore(""), "");
    EXPECT_EQ(PasswordToStore("password"), "59010aa3cae5d6d0");
}

TEST(TLogonOption, FailuresCarryTheFixedTexts)
{
    EXPECT_THROW_MESSAGE(ScramblePassword(std::string("abc\0", 4)),
                         "Error: the last char is NULL char.");
    EXPECT_THROW_MESSAGE(UnscramblePassword("59010aa3cae5d6dg"), "Error: not a Hex String");
}

TEST(TLogonOption, TrailingNulCharactersOfTheClearTextAreRemoved)
{
    // A NUL inside the password survives; only the padding at the end goes.
    const std::string password("a\0b", 3);
    EXPECT_EQ(UnscramblePassword(ScramblePassword(password)), password);
}
