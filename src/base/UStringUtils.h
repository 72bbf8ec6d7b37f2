#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small text helpers shared by every layer. Case folding is ASCII only: the names it is used
// for (INI keys, kinds, field names) compare that way on the original platform too.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view left, std::string_view right);
bool StartsText(std::string_view prefix, std::string_view text);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The value of a hexadecimal digit (either letter case), or -1 for any other character.
int HexDigitValue(char c);
// Replaces the target with the bytes as upper-case hexadecimal digits, two per byte; the
// target's memory is reused.
void AssignHex(std::string &target, std::string_view bytes);
// Replaces the target with the bytes of hexadecimal digits (either letter case); false, with
// the target undefined, for an odd count or another character.
bool AssignHexBytes(std::string &target, std::string_view digits);

// Whole-text integer reading as the platform does it: optional blanks around, a sign, decimal
// digits or "$"/"0x" hexadecimal; anything else is no number.
std::optional<int64_t> TryStrToInt64(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);
// Fails with EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);
// Decimal text with "." as separator and an optional exponent.
std::optional<double> TryStrToFloat(std::string_view text);

// Number of Unicode characters of UTF-8 text (invalid bytes count one each).
size_t Utf8Length(std::string_view text);
// The first count Unicode characters of UTF-8 text.
std::string Utf8Left(std::string_view text, size_t count);
