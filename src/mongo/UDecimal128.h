#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An IEEE 754-2008 decimal128 in its binary integer decimal form, as BSON stores it (element type
// 0x13): Low and High are the two halves of the 16 little-endian bytes. Up to 34 significant
// digits and a decimal exponent from -6176 to 6111, so a DECIMAL(34, s) of any scale, or a
// 64-bit unsigned integer, keeps every digit.
struct TDecimal128
{
    uint64_t Low = 0;
    uint64_t High = 0;

    bool operator==(const TDecimal128 &) const = default;
};

// The longest text Decimal128ToChars writes: a sign, 34 digits, a point and "E+6144", or a
// sign, "0.00000" and 34 digits.
inline constexpr size_t Decimal128TextSize = 48;

// Reads a decimal text: an optional sign, digits with at most one point, an optional exponent
// ("e" or "E", an optional sign, digits); or "Infinity", "Inf" or "NaN" in any letter case,
// signed or not. Nothing else, not even a blank, may stand around it. The value must be held
// exactly: digits beyond the 34th must be zeros (they are dropped and the exponent grows), and
// an exponent out of range is only taken where zeros can be added or dropped to bring it in.
// False when the text is none of this; reason (when given) then names the cause.
bool TryTextToDecimal128(std::string_view text, TDecimal128 &value,
                         const char **reason = nullptr);
// As TryTextToDecimal128; fails with EConvertError
// "'<text>' is not a valid Decimal128 value: <reason>".
TDecimal128 TextToDecimal128(std::string_view text);

// The value's text in the scientific form of IEEE 754-2008 decimal arithmetic's
// to-scientific-string conversion ("1234.50", "-0", "1.0E+6112", "1E-7", "NaN", "-Infinity");
// returns the characters written, at most Decimal128TextSize.
size_t Decimal128ToChars(const TDecimal128 &value, char *buffer);
std::string Decimal128ToText(const TDecimal128 &value);
// The nearest double, for comparisons and display; not for storing.
double Decimal128ToDouble(const TDecimal128 &value);

// True when the double holds the number of the decimal text to the digit: its shortest text
// names the same number ("0.1" and 0.1 do, "1234567890123456.78" and its nearest double do not).
bool DoubleKeepsDecimalText(std::string_view text, double value);
