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

TEST(TLogonOption, CharactersAbove255KeepTheirLowByteOnly)
{
    // U+0141 (Ł) has the low byte 0x41 ("A").
    EXPECT_EQ(UnscramblePassword(ScramblePassword("\xC5\x81x")), "Ax");
}

TEST(TLogonOption, BytesOfInvalidUtf8StandForThemselves)
{
    // A surrogate encoded as UTF-8 is no character: its three bytes are scrambled as the three
    // Latin-1 characters with those codes would be.
    EXPECT_EQ(ScramblePassword("\xED\xA0\x80"), ScramblePassword("\xC3\xAD\xC2\xA0\xC2\x80"));
    EXPECT_EQ(ScramblePassword("a\xFF" "b"), ScramblePassword("a\xC3\xBF" "b"));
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
