/*
 * Decodes JSON escapes and quoted strings into UTF-8, scans numbers into 32-bit, 64-bit or double
 * values, and escapes text for output. The decoders move a byte position owned by the caller and
 * answer a message, or nullptr on success, instead of throwing, leaving the caller to raise its
 * own exception; ScanJsonNumber fills a failure text and answers false.
 */
#include "UJsonText.h"

#include "UStringUtils.h"
#include "UUtf8.h"
#include "UValueTextHelpers.h"

#include <cstdint>

// The position starts at the character after the backslash and ends past the escape. \' counts as
// an escape only inside single-quoted strings.
const char *DecodeJsonEscape(std::string_view text, size_t &position, std::string &target,
                             bool singleQuote)
{
    if (position >= text.size())
        return "JSON Unknown escape sequence";
    const char character = text[position];
    char decoded = 0;
    switch (character) {
    case '\'':
        if (!singleQuote)
            return "JSON Unknown escape sequence";
        decoded = character;
        break;
    case '"':
    case '/':
    case '\\':
        decoded = character;
        break;
    case 'b':
        decoded = '\b';
        break;
    case 'f':
        decoded = '\f';
        break;
    case 'n':
        decoded = '\n';
        break;
    case 'r':
        decoded = '\r';
        break;
    case 't':
        decoded = '\t';
        break;
    case 'u': {
        ++position;
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int value = position < text.size() ? HexDigitValue(text[position]) : -1;
            if (value < 0)
                return "JSON Invalid espace sequence";
            unit = unit * 16 + static_cast<char32_t>(value);
            ++position;
        }
        // A high surrogate followed by an escaped low one forms one character.
        if (unit >= 0xD800 && unit <= 0xDBFF && position + 6 <= text.size() &&
            text[position] == '\\' && text[position + 1] == 'u') {
            char32_t low = 0;
            bool valid = true;
            for (int i = 0; i < 4 && valid; ++i) {
                const int value = HexDigitValue(text[position + 2 + static_cast<size_t>(i)]);
                valid = value >= 0;
                low = low * 16 + static_cast<char32_t>(value < 0 ? 0 : value);
            }
            if (valid && low >= 0xDC00 && low <= 0xDFFF) {
                position += 6;
                AppendUtf8(target, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                return nullptr;
            }
        }
        AppendUtf8(target, unit);
        return nullptr;
    }
    default:
        return "JSON Unknown escape sequence";
    }
    target += decoded;
    ++position;
    return nullptr;
}

// The opening quote, double or single, sets the closing one. Example: "ab\"c" gives ab"c. If the
// text ends first the answer is still nullptr, with closed false and the position at the end.
const char *DecodeJsonQuoted(std::string_view text, size_t &position, std::string &target,
                             bool &closed)
{
    const char quote = text[position];
    ++position;
    target.clear();
    closed = false;
    while (position < text.size()) {
        const char character = text[position];
        if (character == quote) {
            ++position;
            closed = true;
            return nullptr;
        }
        if (character == '\\') {
            ++position;
            if (const char *failure = DecodeJsonEscape(text, position, target, quote == '\''))
                return failure;
            continue;
        }
        // The plain run up to the next quote or backslash goes over in one piece.
        size_t end = position + 1;
        while (end < text.size() && text[end] != quote && text[end] != '\\')
            ++end;
        target.append(text.data() + position, end - position);
        position = end;
    }
    return nullptr;
}

// A dot or exponent after the digits makes the literal, scanned loosely over signs, dots, digits
// and e, a double through TryStrToFloat: 1.5e3 gives 1500. The position stays past what was
// scanned even on failure.
bool ScanJsonNumber(std::string_view text, size_t &position, TVariant &value, std::string &failure)
{
    const size_t start = position;
    bool negative = false;
    if (position < text.size() && text[position] == '-') {
        negative = true;
        ++position;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    size_t digits = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        const auto digit = static_cast<uint64_t>(text[position] - '0');
        // Nineteen digits always fit 64 bits; only a longer number needs the check.
        if (digits < 19)
            magnitude = magnitude * 10 + digit;
        else if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
        ++digits;
        ++position;
    }
    const char next = position < text.size() ? text[position] : '\0';
    if (next == '.' || next == 'e' || next == 'E') {
        ++position;
        while (position < text.size()) {
            const char character = text[position];
            if (!(character == '+' || character == '-' || character == '.' ||
                  (character >= '0' && character <= '9') || character == 'e' || character == 'E'))
                break;
            ++position;
        }
        const std::string_view literal = text.substr(start, position - start);
        const auto number = TryStrToFloat(literal);
        if (!number) {
            failure = "'" + std::string(literal) + "' is not a valid floating point value";
            return false;
        }
        value.SetDouble(*number);
        return true;
    }
    // A negative number may reach 2^63, so -9223372036854775808 is taken; a lone minus has no
    // digits and fails. Only magnitudes below 2^31 give 32 bits, so -2147483648 becomes 64-bit.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (digits == 0 || overflow || magnitude > limit) {
        failure = "'" + std::string(text.substr(start, position - start)) +
                  "' is not a valid integer value";
        return false;
    }
    const int64_t number =
        negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (magnitude < 2147483648ULL)
        value.SetInt32(static_cast<int32_t>(number));
    else
        value.SetInt64(number);
    return true;
}

void AppendJsonEscaped(std::string &target, std::string_view text)
{
    for (const char character : text) {
        const auto code = static_cast<unsigned char>(character);
        switch (character) {
        case '\b':
            target += "\\b";
            break;
        case '\t':
            target += "\\t";
            break;
        case '\n':
            target += "\\n";
            break;
        case '\f':
            target += "\\f";
            break;
        case '\r':
            target += "\\r";
            break;
        case '"':
        case '/':
        case '\\':
            target += '\\';
            target += character;
            break;
        default:
            if (code < 32) {
                target += "\\u";
                AppendHexNumber(target, code, 4);
            } else {
                target += character;
            }
        }
    }
}

std::string JsonEscape(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 8);
    AppendJsonEscaped(result, text);
    return result;
}
