#pragma once

#include <cstddef>
#include <string_view>

// Reading the text of a statement the server logged, as the server reads it.

// A byte of an unquoted name or keyword (UTF-8 bytes of other scripts included).
bool IsSqlWordByte(unsigned char byte);

// The position of the next text the server runs, at or after position: blanks and comments
// (/* ... */, # and "-- " to the end of the line) are passed over. An executable comment
// (/*!50001 ... */) holds text the server runs, so only its opening with its version and its
// closing "*/" are passed over.
size_t SkipSqlBlanks(std::string_view text, size_t position);
