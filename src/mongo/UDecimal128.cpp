/*
 * Converts between decimal texts, IEEE 754-2008 decimal128 values in their binary integer decimal
 * bits, and doubles. On the way in, TryTextToDecimal128 first takes the sign and the words for
 * infinity and NaN. readDecimalDigits then gathers up to 34 significant digits into a 128-bit
 * coefficient, and readExponent reads the exponent. encodeInRange shifts trailing zeros between
 * coefficient and exponent until the exponent fits, and encode packs the fields. On the way out,
 * Decimal128ToChars unpacks the fields and writes plain or scientific notation, and
 * Decimal128ToDouble parses that text. DoubleKeepsDecimalText compares a text with a double's
 * shortest text through TNormalDecimal, which reduces both to a sign, the significant digits and
 * the power of the first digit.
 */
#include "UDecimal128.h"

#include "UExceptions.h"
#include "UStringUtils.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

using TUInt128 = unsigned __int128;

// The value is coefficient × 10^exponent, with at most 34 coefficient digits and an exponent from
// -6176 to 6111. The bits hold exponent + 6176, so from 0 to 12287.
constexpr int MaxDigits = 34;
constexpr int64_t MinExponent = -6176;
constexpr int64_t MaxExponent = 6111;
constexpr int64_t ExponentBias = 6176;
// Beyond this an exponent text only grows further out of range: reading stops counting there.
constexpr int64_t ExponentTextLimit = 1000000000;

// High keeps the sign on top and the infinity and NaN combination fields under it. The
// coefficient's upper 49 bits sit at its bottom; Low holds the other 64.
constexpr uint64_t SignBit = 0x8000000000000000ULL;
constexpr uint64_t InfinityBits = 0x7800000000000000ULL;
constexpr uint64_t NaNBits = 0x7C00000000000000ULL;
constexpr uint64_t CoefficientHighMask = 0x0001FFFFFFFFFFFFULL;

// 10^exponent by repeated multiplication, constexpr so that MaxCoefficient is a constant; callers
// here pass at most 34, well within 128 bits.
constexpr TUInt128 pow10(int exponent)
{
    TUInt128 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

constexpr TUInt128 MaxCoefficient = pow10(MaxDigits) - 1;

// Zero counts as one digit; 12 gives 2.
int digitCount(TUInt128 coefficient)
{
    int count = 1;
    while (coefficient >= 10) {
        coefficient /= 10;
        ++count;
    }
    return count;
}

// Packs without checking. The caller keeps the coefficient at most MaxCoefficient, which is under
// 2^113, so its high part fits High's 49 low bits. The caller also keeps the exponent in range, so
// exponent + 6176 fits the 14 bits from bit 49 up.
TDecimal128 encode(bool negative, TUInt128 coefficient, int64_t exponent)
{
    TDecimal128 value;
    value.Low = static_cast<uint64_t>(coefficient);
    value.High = static_cast<uint64_t>(coefficient >> 64) |
                 (static_cast<uint64_t>(exponent + ExponentBias) << 49) |
                 (negative ? SignBit : 0);
    return value;
}

// Always returns false, so that callers can return it directly; the reason is stored only when a
// slot was given.
bool failWith(const char **reason, const char *text)
{
    if (reason)
        *reason = text;
    return false;
}

// A decimal number taken apart: its sign, significant digits without leading or trailing
// zeros, and the power of ten of the first digit. False for texts that are no plain number or
// have more significant digits than room.
struct TNormalDecimal
{
    bool Negative = false;
    // Room for 40 significant digits; a longer text makes read fail instead of being cut.
    char Digits[40];
    int Count = 0;
    // Power of ten of the first significant digit: "120" gives 2 and "0.0012" gives -3.
    int64_t FirstDigitPower = 0;

    bool read(std::string_view text)
    {
        size_t position = 0;
        if (position < text.size() && (text[position] == '+' || text[position] == '-'))
            Negative = text[position++] == '-';
        int64_t integerDigits = 0;
        bool point = false;
        bool anyDigit = false;
        for (; position < text.size(); ++position) {
            const char c = text[position];
            if (c == '.' && !point) {
                point = true;
                continue;
            }
            if (c < '0' || c > '9')
                break;
            anyDigit = true;
            // Zeros before the first significant digit store nothing: before the point they do
            // nothing, and after it each lowers integerDigits. "0.0012" thus ends with digits 12
            // and integerDigits -2.
            if (Count == 0 && c == '0') {
                if (!point)
                    continue;
                --integerDigits;
                continue;
            }
            // Zeros after the first significant digit are stored, so "1001" keeps all four digits.
            if (Count == static_cast<int>(sizeof Digits))
                return false;
            Digits[Count++] = c;
            if (!point)
                ++integerDigits;
        }
        if (!anyDigit)
            return false;
        int64_t exponent = 0;
        if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
            const std::string_view rest = text.substr(position + 1);
            const char *start = rest.data();
            // from_chars takes no plus sign, and the shortest double text of to_chars writes one
            // ("1e+22"), so it is stepped over.
            if (!rest.empty() && rest.front() == '+')
                ++start;
            const auto [end, error] = std::from_chars(start, rest.data() + rest.size(), exponent);
            // The exponent must run to the text's end; an exponent that overflows int64 fails too.
            if (error != std::errc() || end != rest.data() + rest.size())
                return false;
            position = text.size();
        }
        if (position != text.size())
            return false;
        // Trailing zeros carry no value, so "1.50" and "1.5" read alike; a zero leaves Count at 0.
        while (Count > 0 && Digits[Count - 1] == '0')
            --Count;
        FirstDigitPower = integerDigits - 1 + exponent;
        return true;
    }

    bool sameNumber(const TNormalDecimal &other) const
    {
        // Zero matches zero whatever its sign or exponent. Other numbers match when sign, digit
        // count, first power and digits all agree.
        if (Count == 0 || other.Count == 0)
            return Count == other.Count;
        return Negative == other.Negative && Count == other.Count &&
               FirstDigitPower == other.FirstDigitPower &&
               std::memcmp(Digits, other.Digits, static_cast<size_t>(Count)) == 0;
    }
};

// The digits of a decimal text before its exponent: up to 34 significant ones make the
// coefficient; zeros beyond them only raise the exponent.
struct TDecimalDigits
{
    TUInt128 Coefficient = 0;
    int Significant = 0;
    // Every digit after the point, leading zeros included; it is subtracted from the exponent.
    int64_t AfterPoint = 0;
    // Digits beyond the 34th significant one, whose places are added back to the exponent.
    int64_t Dropped = 0;
    // A digit other than zero fell off the end.
    bool Inexact = false;
};

// Reads digits with at most one point from position on; false for a second point or when there
// is no digit at all.
bool readDecimalDigits(std::string_view text, size_t &position, TDecimalDigits &digits)
{
    bool point = false;
    bool anyDigit = false;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '.') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        anyDigit = true;
        if (point)
            ++digits.AfterPoint;
        // Leading zeros add nothing to the coefficient but have already counted toward AfterPoint,
        // so "0.05" reads as 5 with AfterPoint 2.
        if (digits.Significant == 0 && c == '0')
            continue;
        // Thirty-four digits always fit, since 10^34 - 1 is under 2^113.
        if (digits.Significant < MaxDigits) {
            digits.Coefficient = digits.Coefficient * 10 + static_cast<unsigned>(c - '0');
            ++digits.Significant;
        } else {
            // Only zeros may fall off the end: the value stays the same with a larger exponent.
            if (c != '0')
                digits.Inexact = true;
            ++digits.Dropped;
        }
    }
    // A lone point has no digit and fails; ".5" and "5." both read.
    return anyDigit;
}

// An optional "e" or "E" with a signed exponent from position on; false for one without digits.
bool readExponent(std::string_view text, size_t &position, int64_t &exponent)
{
    exponent = 0;
    if (position >= text.size() || (text[position] != 'e' && text[position] != 'E'))
        return true;
    ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    bool anyDigit = false;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        anyDigit = true;
        // Digits past the limit are still passed but no longer added, so a long exponent text
        // cannot overflow int64.
        if (exponent < ExponentTextLimit)
            exponent = exponent * 10 + (text[position] - '0');
    }
    if (negative)
        exponent = -exponent;
    return anyDigit;
}

// The value of the coefficient at the exponent, brought into the exponent's range without
// changing it; false (with the reason) when it cannot be.
bool encodeInRange(bool negative, TUInt128 coefficient, int64_t exponent, TDecimal128 &value,
                   const char **reason)
{
    if (coefficient == 0) {
        // Zero is zero at any exponent: the nearest one in range keeps it.
        exponent = exponent < MinExponent ? MinExponent
                                          : (exponent > MaxExponent ? MaxExponent : exponent);
        value = encode(negative, 0, exponent);
        return true;
    }
    // Too large an exponent is lowered by appending zeros while the coefficient keeps at most 34
    // digits. 12 at 6113 becomes 1200 at 6111; 12 at 6146 would need 35 digits and fails.
    if (exponent > MaxExponent) {
        const int64_t room = MaxDigits - digitCount(coefficient);
        if (exponent - MaxExponent > room)
            return failWith(reason, "out of the Decimal128 range");
        coefficient *= pow10(static_cast<int>(exponent - MaxExponent));
        exponent = MaxExponent;
    }
    // Too small an exponent is raised by dropping trailing zeros, which keeps the value: 100 at
    // -6178 becomes 1 at -6176. A nonzero last digit cannot be dropped exactly, so it fails.
    while (exponent < MinExponent) {
        if (coefficient % 10 != 0)
            return failWith(reason, "out of the Decimal128 range");
        coefficient /= 10;
        ++exponent;
    }
    value = encode(negative, coefficient, exponent);
    return true;
}

} // namespace

bool TryTextToDecimal128(std::string_view text, TDecimal128 &value, const char **reason)
{
    size_t position = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        ++position;
    }
    const std::string_view word = text.substr(position);
    // Only the whole rest of the text is compared, so "Infinity1" goes on to the digit reader and
    // fails there.
    if (SameText(word, "infinity") || SameText(word, "inf")) {
        value = TDecimal128{0, InfinityBits | (negative ? SignBit : 0)};
        return true;
    }
    // NaN is stored without a sign, even for "-nan".
    if (SameText(word, "nan")) {
        value = TDecimal128{0, NaNBits};
        return true;
    }
    TDecimalDigits digits;
    int64_t exponent = 0;
    // The digit reader starts after the sign; any byte left after the exponent fails the text, a
    // blank included.
    if (!readDecimalDigits(text, position, digits) || !readExponent(text, position, exponent) ||
        position != text.size())
        return failWith(reason, "not a decimal number");
    // Checked after the syntax, so a malformed text reports that first.
    if (digits.Inexact)
        return failWith(reason, "more than 34 significant digits");
    // "1.50" gives coefficient 150 at exponent -2. A 35-digit integer ending in zero gives its
    // first 34 digits at exponent 1.
    exponent = exponent - digits.AfterPoint + digits.Dropped;
    return encodeInRange(negative, digits.Coefficient, exponent, value, reason);
}

TDecimal128 TextToDecimal128(std::string_view text)
{
    TDecimal128 value;
    const char *reason = nullptr;
    // Every false path of TryTextToDecimal128 goes through failWith, so reason is set whenever
    // this throws.
    if (!TryTextToDecimal128(text, value, &reason))
        throw EConvertError("'" + std::string(text) + "' is not a valid Decimal128 value: " +
                            reason);
    return value;
}

size_t Decimal128ToChars(const TDecimal128 &value, char *buffer)
{
    char *out = buffer;
    const bool negative = (value.High & SignBit) != 0;
    // These are the five bits under the sign. All ones is NaN and 11110 is infinity; NaN is
    // written without a sign.
    const unsigned combination = static_cast<unsigned>(value.High >> 58) & 0x1F;
    if (combination == 0x1F) {
        std::memcpy(out, "NaN", 3);
        return 3;
    }
    if (negative)
        *out++ = '-';
    if (combination == 0x1E) {
        std::memcpy(out, "Infinity", 8);
        return static_cast<size_t>(out + 8 - buffer);
    }
    int64_t biased = 0;
    TUInt128 coefficient = 0;
    // Bits 61 and 62 both set select the second BID form, whose exponent starts at bit 47.
    if (((value.High >> 61) & 3) == 3) {
        // The form for coefficients beyond 34 digits: no canonical value uses it; it reads as
        // zero.
        biased = static_cast<int64_t>((value.High >> 47) & 0x3FFF);
    } else {
        biased = static_cast<int64_t>((value.High >> 49) & 0x3FFF);
        coefficient = (static_cast<TUInt128>(value.High & CoefficientHighMask) << 64) | value.Low;
        // A coefficient over 34 digits in the usual form is non-canonical and also reads as zero.
        if (coefficient > MaxCoefficient)
            coefficient = 0;
    }
    const int64_t exponent = biased - ExponentBias;
    char digits[MaxDigits + 1];
    int count = 0;
    char reversed[MaxDigits + 1];
    // The digits are written least significant first and then turned around; zero still writes one
    // digit.
    do {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(coefficient % 10));
        coefficient /= 10;
    } while (coefficient != 0);
    for (int i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    // This is the power of ten of the first digit, which chooses the notation.
    const int64_t adjusted = exponent + count - 1;
    // Plain notation is used when the exponent is not positive and the first digit's power is at
    // least -6. For example, 123450 at -2 has adjusted 3 and is written "1234.50".
    if (exponent <= 0 && adjusted >= -6) {
        if (exponent == 0) {
            std::memcpy(out, digits, static_cast<size_t>(count));
            out += count;
        } else {
            const int64_t beforePoint = count + exponent;
            if (beforePoint > 0) {
                std::memcpy(out, digits, static_cast<size_t>(beforePoint));
                out += beforePoint;
                *out++ = '.';
                std::memcpy(out, digits + beforePoint, static_cast<size_t>(count - beforePoint));
                out += count - beforePoint;
            } else {
                *out++ = '0';
                *out++ = '.';
                for (int64_t i = 0; i < -beforePoint; ++i)
                    *out++ = '0';
                std::memcpy(out, digits, static_cast<size_t>(count));
                out += count;
            }
        }
        return static_cast<size_t>(out - buffer);
    }
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<size_t>(count - 1));
        out += count - 1;
    }
    *out++ = 'E';
    *out++ = adjusted < 0 ? '-' : '+';
    // The adjusted exponent lies between -6176 and 6144, so at most four digits follow the sign.
    const auto [end, error] =
        std::to_chars(out, buffer + Decimal128TextSize, adjusted < 0 ? -adjusted : adjusted);
    (void)error;
    return static_cast<size_t>(end - buffer);
}

std::string Decimal128ToText(const TDecimal128 &value)
{
    char buffer[Decimal128TextSize];
    return std::string(buffer, Decimal128ToChars(value, buffer));
}

// The text is exact, so the only rounding is strtod's, from that text to the nearest double.
double Decimal128ToDouble(const TDecimal128 &value)
{
    // One byte more than the longest text, for the terminator strtod needs.
    char buffer[Decimal128TextSize + 1];
    buffer[Decimal128ToChars(value, buffer)] = '\0';
    // strtod reads "NaN" and "Infinity" too.
    return std::strtod(buffer, nullptr);
}

// Without a format, to_chars writes the shortest text that reads back as the same double. Since
// that text has at most 17 significant digits, an 18-digit text never matches. Infinity and NaN
// give texts that read rejects, so they never match.
bool DoubleKeepsDecimalText(std::string_view text, double value)
{
    char shortest[32];
    const auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, value);
    if (error != std::errc())
        return false;
    TNormalDecimal source;
    TNormalDecimal stored;
    return source.read(text) &&
           stored.read(std::string_view(shortest, static_cast<size_t>(end - shortest))) &&
           source.sameNumber(stored);
}
