#pragma once

#include <optional>
#include <string_view>

// Small pieces shared by the value parsers of this folder; not part of its interface.

// The messages of an impossible date or time, as the date and time encoders word them.
inline constexpr std::string_view DateEncodeErrorText = "Invalid argument to date encode";
inline constexpr std::string_view TimeEncodeErrorText = "Invalid argument to time encode";

// The value of a text of decimal digits only; nothing for an empty text, another character or
// more than 9 digits (which could overflow).
inline std::optional<int> ParseValueDigits(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
