#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decoding and encoding UTF-8, for every place that reads characters out of text or counts
// and addresses them the way UTF-16 text does. Decoding is strict: no overlong forms, no
// surrogates, nothing above U+10FFFF.

bool IsValidUtf8(std::string_view text);

// Decodes the sequence at position into codePoint and returns its length in bytes; 0 when the
// bytes there are no valid sequence (codePoint is then left as it was).
int DecodeUtf8(std::string_view text, size_t position, char32_t &codePoint);

// Decodes the code point at position (advancing it); an invalid byte yields U+FFFD and
// advances by one.
char32_t NextCodePoint(std::string_view text, size_t &position);

void AppendUtf8(std::string &target, char32_t codePoint);

// The UTF-16 code units of a code point (a surrogate pair above U+FFFF); answers how many.
int Utf16Units(char32_t codePoint, char16_t (&units)[2]);

// Number of UTF-16 code units the text takes.
size_t Utf16Length(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
