#pragma once

#include <string_view>

// Small pieces shared by the value parsers of this folder; not part of its interface.

// The messages of an impossible date or time, as the date and time encoders word them.
inline constexpr std::string_view DateEncodeErrorText = "Invalid argument to date encode";
inline constexpr std::string_view TimeEncodeErrorText = "Invalid argument to time encode";

// The text without leading and trailing control characters and spaces.
inline std::string_view TrimValueBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}
