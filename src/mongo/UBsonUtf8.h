#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 helpers for the places that count or address characters the way UTF-16 text does.

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Decodes the code point at position (advancing it); an invalid byte yields U+FFFD and
// advances by one.
char32_t NextCodePoint(std::string_view text, size_t &position);

void AppendUtf8(std::string &target, char32_t codePoint);

// Number of UTF-16 code units the text takes.
size_t Utf16Length(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
