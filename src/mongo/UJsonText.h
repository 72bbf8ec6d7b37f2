#pragma once

#include "UBsonVariant.h"

#include <string>
#include <string_view>

// The pieces of JSON text that reading, encoding and writing share: a quoted text's escapes
// both ways and the reading of a number.

// Decodes the escape whose backslash is just before the position into the target; answers the
// failure's message, or nothing. The shell's single-quoted strings also escape their quote.
const char *DecodeJsonEscape(std::string_view text, size_t &position, std::string &target,
                             bool singleQuote = false);
// Decodes the quoted text whose opening quote (a double quote, or a single one in the shell's
// notation) is at the position. A text left open runs to the end; closed tells whether the
// closing quote came. Answers an escape's failure, or nothing.
const char *DecodeJsonQuoted(std::string_view text, size_t &position, std::string &target,
                             bool &closed);
// Reads the number at the position into the value: a 32-bit integer while it fits, else a 64-bit
// one, a double when it has a fraction or an exponent. False with the failure's text otherwise.
bool ScanJsonNumber(std::string_view text, size_t &position, TVariant &value,
                    std::string &failure);

std::string JsonEscape(std::string_view text);
// Appends the escaped text, for callers that reuse one buffer.
void AppendJsonEscaped(std::string &target, std::string_view text);
