#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text toolkit every layer uses: case, blanks, hexadecimal, numbers and booleans, counting
// characters (UTF-8 decoding itself is in UUtf8.h). Case folding is ASCII only: the names it is
// used for (INI keys, kinds, field names) compare that way on the original platform too.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view left, std::string_view right);
bool StartsText(std::string_view prefix, std::string_view text);
// A blank is any character up to the space (control characters included).
inline std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// A count with the noun that agrees with it, for messages whose number can be 1:
// CountText(1, "row", "rows") is "1 row", CountText(0, ...) "0 rows".
std::string CountText(int64_t count, std::string_view singular, std::string_view plural);
// The same for a plural made with a final "s" ("records", "tables"): CountText(1, "tables") is
// "1 table".
std::string CountText(int64_t count, std::string_view plural);
// The text as one word of a POSIX shell command line: between single quotes, every single
// quote inside written as '\''; the shell expands nothing in it.
std::string ShellQuote(std::string_view text);
// The words of a simple POSIX shell command line, quotes removed: '...' takes everything
// literally, "..." and unquoted text take a backslash as escaping the next character. No
// expansion; an unquoted # starting a word ends the line.
std::vector<std::string> ShellWords(std::string_view text);

enum class THexCase
{
    Upper,
    Lower
};

// The value of a hexadecimal digit (either letter case), or -1 for any other character.
int HexDigitValue(char c);
// Appends the lines of text: a line ends at "\r\n", "\r" or "\n", and a last line without an
// end counts too.
void AppendLines(std::vector<std::string> &lines, std::string_view text);
// Replaces the target with the bytes as hexadecimal digits, two per byte; the target's memory
// is reused.
void AssignHex(std::string &target, std::string_view bytes, THexCase letters = THexCase::Upper);
std::string HexText(std::string_view bytes, THexCase letters = THexCase::Upper);
// Appends the lowest digits hexadecimal digits of the value, upper case, with leading zeros.
void AppendHexNumber(std::string &target, uint64_t value, int digits);
std::string HexNumber(uint64_t value, int digits);
// Replaces the target with the bytes of hexadecimal digits (either letter case); false, with
// the target undefined, for an odd count or another character.
bool AssignHexBytes(std::string &target, std::string_view digits);

// Number and boolean texts as the platform reads them; the Try readers allocate nothing.
//
// An integer: blanks before it, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x"; nothing may follow, not even a blank, and the value must fit.
std::optional<int64_t> TryStrToInt64(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);
// Fails with EConvertError InvalidIntegerText(text).
int StrToInt(std::string_view text);
// "'<text>' is not a valid integer value".
std::string InvalidIntegerText(std::string_view text);
// Decimal text with "." as separator and an optional exponent, blanks around allowed.
std::optional<double> TryStrToFloat(std::string_view text);
// A number (non-zero is true) or the words "true" and "false" in any letter case, without
// blanks around the word.
std::optional<bool> TryStrToBool(std::string_view text);
// Fails with EConvertError "'<text>' is not a valid boolean value".
bool StrToBool(std::string_view text);

// Number of Unicode characters of UTF-8 text (invalid bytes count one each).
size_t Utf8Length(std::string_view text);
// The first count Unicode characters of UTF-8 text.
std::string Utf8Left(std::string_view text, size_t count);
// count Unicode characters of UTF-8 text from the character first on (0-based); shorter where
// the text ends before.
std::string_view Utf8Part(std::string_view text, size_t first, size_t count);
