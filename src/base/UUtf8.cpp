/*
 * Strict UTF-8 decoding and encoding, plus conversion to and from UTF-16. DecodeUtf8 is the one
 * validator: sequenceLength takes the length from the lead byte, then the continuation bytes are
 * checked, then overlong forms, surrogates and values above U+10FFFF are refused. IsValidUtf8 and
 * NextCodePoint build on it. NextCodePoint answers U+FFFD and moves on by one byte, so Utf16Length
 * and Utf8ToUtf16 always make progress and agree on the unit count. AppendUtf8 and Utf16Units
 * encode; Utf16ToUtf8 joins surrogate pairs and lets AppendUtf8 replace the rest.
 */
#include "UUtf8.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Length of the sequence a lead byte starts, or 0 when it cannot start one.
int sequenceLength(unsigned char lead)
{
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms of ASCII.
    // Leads from 0xF5 up would exceed U+10FFFF. Continuation bytes 0x80–0xBF fall through to 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

int DecodeUtf8(std::string_view text, size_t position, char32_t &codePoint)
{
    // The caller must keep position below text.size(); it is not checked here.
    const auto lead = static_cast<unsigned char>(text[position]);
    const int length = sequenceLength(lead);
    if (length == 0 || position + length > text.size())
        return 0;
    if (length == 1) {
        codePoint = lead;
        return 1;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For "é", C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // This refuses overlong forms such as E0 80 AF, which decodes to 0x2F, below 0x800. F4 90 80
    // 80 passes the lead check but decodes above 0x10FFFF.
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

bool IsValidUtf8(std::string_view text)
{
    size_t position = 0;
    while (position < text.size()) {
        // Most texts are mostly ASCII: eight such bytes are passed at once.
        if (position + 8 <= text.size()) {
            uint64_t word = 0;
            std::memcpy(&word, text.data() + position, sizeof word);
            // The word may be unaligned, hence memcpy. Any set high bit means some byte is not
            // ASCII, so the bytes are then taken one at a time.
            if ((word & 0x8080808080808080ULL) == 0) {
                position += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[position]) < 0x80) {
            ++position;
            continue;
        }
        char32_t codePoint = 0;
        const int length = DecodeUtf8(text, position, codePoint);
        if (length == 0)
            return false;
        position += length;
    }
    return true;
}

char32_t NextCodePoint(std::string_view text, size_t &position)
{
    char32_t codePoint = 0;
    const int length = DecodeUtf8(text, position, codePoint);
    if (length == 0) {
        // Stepping by one byte guarantees that loops over the text end even on garbage.
        ++position;
        return ReplacementCharacter;
    }
    position += length;
    return codePoint;
}

void AppendUtf8(std::string &target, char32_t codePoint)
{
    // A value that UTF-8 may not hold becomes U+FFFD, three bytes.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        codePoint = ReplacementCharacter;
    if (codePoint < 0x80) {
        target += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        target += static_cast<char>(0xC0 | (codePoint >> 6));
        target += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        target += static_cast<char>(0xE0 | (codePoint >> 12));
        target += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        target += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        target += static_cast<char>(0xF0 | (codePoint >> 18));
        target += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        target += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        target += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

int Utf16Units(char32_t codePoint, char16_t (&units)[2])
{
    if (codePoint < 0x10000) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    // U+1F600 gives offset 0xF600: 0xF600 >> 10 = 0x3D, so the high unit is D83D; 0xF600 & 0x3FF =
    // 0x200, so the low unit is DE00.
    const char32_t offset = codePoint - 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

size_t Utf16Length(std::string_view text)
{
    size_t count = 0;
    size_t position = 0;
    while (position < text.size()) {
        const char32_t codePoint = NextCodePoint(text, position);
        count += codePoint >= 0x10000 ? 2 : 1;
    }
    return count;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string result;
    // No code point needs more UTF-16 units than UTF-8 bytes, a replaced byte included, so this
    // reserve is enough.
    result.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        char16_t units[2];
        result.append(units, static_cast<size_t>(Utf16Units(NextCodePoint(text, position), units)));
    }
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // Only a high surrogate followed by a low one is joined. A lone unit goes on by itself,
        // and AppendUtf8 turns it into U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(result, unit);
    }
    return result;
}
