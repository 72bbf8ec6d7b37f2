/*
 * Tests the helpers for numbers, booleans, hexadecimal, UTF-8 and shell words. The integer and
 * float readers are checked against referenceInt64 and referenceFloat, simple readers that define
 * what each text must read as. The texts come from hand-picked edge cases and from 300,000 random
 * ones. expectAsBefore compares floats by their bits, so a minus zero must match exactly. The
 * remaining tests check fixed tables of inputs and expected outputs.
 */
#include "TestSupport.h"
#include "UStringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

// The number readers as they were before their fast paths: every text must read the same.
std::optional<int64_t> referenceInt64(std::string_view text)
{
    size_t position = 0;
    // Every byte up to the space counts as a blank, so tabs, newlines and control bytes are
    // skipped before the number. No blank is allowed after it.
    while (position < text.size() && static_cast<unsigned char>(text[position]) <= ' ')
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    uint64_t base = 10;
    // $, x or X on its own, or 0x and 0X, switches to base 16. The sign comes before the prefix,
    // as in -$10.
    if (position < text.size() &&
        (text[position] == '$' || text[position] == 'x' || text[position] == 'X')) {
        base = 16;
        ++position;
    } else if (position + 1 < text.size() && text[position] == '0' &&
               (text[position + 1] == 'x' || text[position + 1] == 'X')) {
        base = 16;
        position += 2;
    }
    // If nothing is left after blanks, sign and prefix, there is no number: this covers "", "-"
    // and "0x".
    if (position >= text.size())
        return std::nullopt;
    // The magnitude may reach INT64_MAX, or one more for a negative, so -9223372036854775808 reads
    // and 9223372036854775808 does not.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; position < text.size(); ++position) {
        const int digit = HexDigitValue(text[position]);
        // HexDigitValue also gives values for the letters, so in base 10 the base check is what
        // refuses them.
        if (digit < 0 || static_cast<uint64_t>(digit) >= base)
            return std::nullopt;
        // The check is made before multiplying, so nothing overflows. With limit
        // 9223372036854775807 and value 922337203685477580, digit 8 gives (limit - 8) / 10 =
        // 922337203685477579, which is less than value, so the text is refused. Digit 7 passes and
        // gives exactly INT64_MAX.
        if (value > (limit - static_cast<uint64_t>(digit)) / base)
            return std::nullopt;
        value = value * base + static_cast<uint64_t>(digit);
    }
    // The negation is done in unsigned arithmetic, where 2^63 wraps to INT64_MIN without signed
    // overflow.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

std::optional<double> referenceFloat(std::string_view text)
{
    // Blanks are allowed on both sides here, unlike in the integer reader.
    std::string_view digits = TrimBlanks(text);
    if (digits.empty())
        return std::nullopt;
    // Only digits, points, signs and e or E are allowed, which shuts out hex, inf and nan, texts
    // that from_chars would otherwise read.
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    // from_chars does not accept a leading '+', so one is removed first.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Text out of range sets an error and is refused. Text that from_chars does not consume to the
    // end, such as 1.2.3, is refused too.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Both readers against their references, a float to the bit (a minus zero is not a zero).
void expectAsBefore(const std::string &text)
{
    EXPECT_EQ(TryStrToInt64(text), referenceInt64(text)) << '"' << text << '"';
    const std::optional<double> number = TryStrToFloat(text);
    const std::optional<double> expected = referenceFloat(text);
    // If only one side has a value, ASSERT leaves this helper before either value is dereferenced.
    ASSERT_EQ(number.has_value(), expected.has_value()) << '"' << text << '"';
    if (number) {
        EXPECT_EQ(std::bit_cast<uint64_t>(*number), std::bit_cast<uint64_t>(*expected))
            << '"' << text << "\" " << *number << " " << *expected;
    }
}

} // namespace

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
    // 2147483648 is one past the 32-bit maximum, so TryStrToInt refuses it.
    EXPECT_EQ(TryStrToInt("2147483648"), std::nullopt);
    EXPECT_EQ(StrToIntDef("nope", 5), 5);
    // The throwing form quotes the text, trailing blank included.
    EXPECT_THROW_MESSAGE(StrToInt("12 "), "'12 ' is not a valid integer value");
}

TEST(TStringUtils, FloatTextsAreDecimalWithBlanksAround)
{
    EXPECT_EQ(TryStrToFloat(" 12.5 "), 12.5);
    EXPECT_EQ(TryStrToFloat("+1e3"), 1000.0);
    EXPECT_EQ(TryStrToFloat("-.5"), -0.5);
    // Unlike an integer, a float may be followed by blanks, so "12 " reads as 12.
    EXPECT_EQ(TryStrToFloat("12 "), 12.0);
    for (const char *text : {"", "1,5", "0x10", "inf", "nan", "1e400", "1.2.3"})
        EXPECT_EQ(TryStrToFloat(text), std::nullopt) << text;
}

// The fast paths for the database forms (a minus, digits, a point) and everything else read
// every text as the general readers did.
TEST(TStringUtils, NumberTextsReadAsTheGeneralReadersReadThem)
{
    // Texts between "|": signs, zeros and blanks; the 64-bit limits and 2^64; leading zeros;
    // hexadecimal; points; 2^53 and beyond; scales up to 22 and beyond; exponents and words;
    // other characters.
    const char *const groups[] = {
        "0|-0|+0|00|-00|7|-7|+7|007|-007|42|-|+|| |--1|+-1|-+1|1-|1+| 1|1 |\t1|1\n",
        "999999999999999999|-999999999999999999|1000000000000000000|9223372036854775806|"
        "9223372036854775807|9223372036854775808|9223372036854775809|9223372036854775810|"
        "9999999999999999999|-9223372036854775807|-9223372036854775808|-9223372036854775809|"
        "-9223372036854775810|18446744073709551615|18446744073709551616|36893488147419103232|"
        "99999999999999999999",
        "00000000000000000000000001|-0000000000000000000009223372036854775808|"
        "0009223372036854775807",
        "0x10|0X1f|$ff|x7FFFFFFFFFFFFFFF|-x8000000000000000|0x",
        "1.|.5|-.5|+.5|-5.|.|-.|0.0|-0.0|-0.000|0.5|-0.5|12.5|999999.99|-999999.99",
        "123456789012345.6|1234567890123456.7|9007199254740992|9007199254740993|"
        "-9007199254740993|900719925474099.3|90071992547409.93|0.1|0.2|0.3|1.7976931348623157",
        "0.0000000000000000000001|0.00000000000000000000001|1.0000000000000000000000|"
        "1.00000000000000000000000|123.4567890123456789|12345678901234567890|"
        "1234567890123456789.0|0.1234567890123456789",
        "1e3|1E3|1e-3|-1e+3|1e|e1|1e400|1e-400|-1e-400|1.5e308|inf|-inf|nan|Infinity",
        "1,5|1.2.3|1..2|١٢|12a|a12|1_000| 12.5 |\0015|5\177|\3775",
    };
    for (const std::string_view group : groups) {
        // Splitting at every '|' yields each piece, empty ones included: "||" gives the empty
        // text, and the piece after the last bar is read as well.
        for (size_t start = 0; start <= group.size();) {
            const size_t bar = std::min(group.find('|', start), group.size());
            expectAsBefore(std::string(group.substr(start, bar - start)));
            start = bar + 1;
        }
    }
}

TEST(TStringUtils, RandomNumberTextsReadAsTheGeneralReadersReadThem)
{
    // The fixed seed 20 makes every run draw the same texts, so a failure repeats.
    std::mt19937_64 random(20);
    const auto below = [&random](uint64_t limit) {
        return std::uniform_int_distribution<uint64_t>(0, limit - 1)(random);
    };
    char buffer[64];
    // The loop stops after the first failure, so one fault is not reported thousands of times.
    for (int round = 0; round < 300000 && !HasFailure(); ++round) {
        std::string text;
        switch (below(6)) {
        case 0: {
            // Any 64-bit integer, around the limits too.
            const uint64_t bits = random();
            // One time in four the value lies within 20 below INT64_MAX. Otherwise, random bits
            // shifted by 0 to 63 give magnitudes of every length.
            const int64_t value = below(4) == 0 ? INT64_MAX - static_cast<int64_t>(below(20))
                                                : static_cast<int64_t>(bits >> below(64));
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
            text = buffer;
            // Half the time a minus goes before a text that has none, which covers negative
            // numbers of every size.
            if (below(2) == 0 && text.front() != '-')
                text.insert(0, "-");
            break;
        }
        case 1:
        case 2: {
            // Decimals as a database writes them: up to 20 digits, any scale.
            const int digits = 1 + static_cast<int>(below(20));
            for (int digit = 0; digit < digits; ++digit)
                text += static_cast<char>('0' + below(10));
            // A point inside the digits or before them is always inserted. A point after the last
            // digit is inserted one time in four, so texts such as .5, 5. and 12.34 all occur.
            const size_t point = below(text.size() + 1);
            if (point < text.size() || below(4) == 0)
                text.insert(point, ".");
            if (below(3) == 0)
                text.insert(0, "-");
            break;
        }
        case 3: {
            // Doubles with every digit, as MariaDB writes DOUBLE columns: any double, and
            // mostly ones written without an exponent.
            const double scale = std::ldexp(1.0, static_cast<int>(below(100)) - 40);
            const double value =
                below(4) == 0
                    ? std::bit_cast<double>(random())
                    : (static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.5) * scale;
            // %.17g writes every digit of a double and %.15g writes shorter, rounded texts. For
            // moderate values, %g writes either one without an exponent.
            std::snprintf(buffer, sizeof buffer, below(2) == 0 ? "%.17g" : "%.15g", value);
            text = buffer;
            break;
        }
        case 4: {
            // Anything of the characters numbers are made of.
            const char alphabet[] = "0123456789012345678900000-+.eE x$";
            const size_t length = below(24);
            for (size_t index = 0; index < length; ++index)
                text += alphabet[below(sizeof alphabet - 1)];
            break;
        }
        default: {
            // Leading zeros before any number.
            text = std::string(below(22), '0') + std::to_string(random() >> below(64));
            if (below(3) == 0)
                text += "." + std::to_string(below(1000000));
            if (below(3) == 0)
                text.insert(0, "-");
            break;
        }
        }
        expectAsBefore(text);
    }
}

// One boolean rule: a number (non-zero is true) or the words, in any case but without blanks
// around them.
TEST(TStringUtils, BooleanTextsAreNumbersOrTheTwoWords)
{
    // A number may have blanks around it, and any non-zero value is true, so 1.5 is true and 0.0
    // is false. Words must match exactly, apart from case.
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
    // Each byte becomes two digits, in uppercase unless THexCase::Lower is passed.
    EXPECT_EQ(HexText(bytes), "001FABFF");
    EXPECT_EQ(HexText(bytes, THexCase::Lower), "001fabff");
    EXPECT_EQ(HexNumber(0xAB, 4), "00AB");
    // The number is padded to the width and keeps only its low digits when longer, so 0x12345 at
    // width 2 gives 45.
    EXPECT_EQ(HexNumber(0x12345, 2), "45");
    std::string decoded;
    ASSERT_TRUE(AssignHexBytes(decoded, "001fABff"));
    EXPECT_EQ(decoded, bytes);
    // An odd number of digits, or a character that is not hex, makes AssignHexBytes return false.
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
    // The start counts characters from 0, so start 2 with count 2 gives the third and fourth
    // characters. A count running past the end stops there, and a start past the end gives empty
    // text.
    EXPECT_EQ(Utf8Part(text, 2, 2), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8Part(text, 4, 9), "z");
    EXPECT_EQ(Utf8Part(text, 7, 1), "");
}

TEST(TStringUtils, ShellWordsUndoShellQuoteAndTheShellsOwnQuoting)
{
    struct TCase
    {
        std::string Text;
        std::vector<std::string> Words;
    };
    // Blanks and tabs separate words. Single quotes keep everything as written. Inside double
    // quotes, a backslash escapes a quote or $ and stays before any other character. Outside
    // quotes, a backslash escapes the next character. Quoted parts join the text next to them. A #
    // starts a comment only at the start of a word.
    const TCase cases[] = {
        {"", {}},
        {"  exec /bin/x  a=b\t", {"exec", "/bin/x", "a=b"}},
        {"x " + ShellQuote("it's a 'file' \"here\""), {"x", "it's a 'file' \"here\""}},
        {R"(x "a \"b\" \$c \d" e\ f '')", {"x", "a \"b\" $c \\d", "e f", ""}},
        {"x session='/my sessions/a.uld'logfile # a comment",
         {"x", "session=/my sessions/a.uldlogfile"}},
        {"x a#b", {"x", "a#b"}},
    };
    for (const TCase &shell : cases) {
        SCOPED_TRACE(shell.Text);
        EXPECT_EQ(ShellWords(shell.Text), shell.Words);
    }
}
