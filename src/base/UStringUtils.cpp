#include "UStringUtils.h"

#include "UExceptions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

char lowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerChar);
    return result;
}

std::string UpperCase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upperChar);
    return result;
}

bool SameText(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (lowerChar(left[i]) != lowerChar(right[i]))
            return false;
    }
    return true;
}

bool StartsText(std::string_view prefix, std::string_view text)
{
    return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}

std::string TrimLeft(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text)
{
    return std::string(TrimBlanks(text));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string result;
    size_t start = 0;
    while (true) {
        const size_t found = text.find(from, start);
        if (found == std::string_view::npos) {
            result.append(text.substr(start));
            return result;
        }
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
}

std::string CountText(int64_t count, std::string_view singular, std::string_view plural)
{
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string CountText(int64_t count, std::string_view plural)
{
    const std::string_view singular =
        plural.ends_with('s') ? plural.substr(0, plural.size() - 1) : plural;
    return CountText(count, singular, plural);
}

std::string ShellQuote(std::string_view text)
{
    return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

std::vector<std::string> ShellWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == '\\' && index + 1 < text.size() &&
            (quote == 0 ||
             std::string_view("\"\\$`").find(text[index + 1]) != std::string_view::npos)) {
            word += text[++index];
            inWord = true;
            continue;
        }
        if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AssignHex(std::string &target, std::string_view bytes, THexCase letters)
{
    const char *digits = letters == THexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    target.resize(bytes.size() * 2);
    for (size_t position = 0; position < bytes.size(); ++position) {
        const auto byte = static_cast<unsigned char>(bytes[position]);
        target[position * 2] = digits[byte >> 4];
        target[position * 2 + 1] = digits[byte & 0x0F];
    }
}

std::string HexText(std::string_view bytes, THexCase letters)
{
    std::string text;
    AssignHex(text, bytes, letters);
    return text;
}

void AppendHexNumber(std::string &target, uint64_t value, int digits)
{
    static const char upper[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        target += upper[(value >> shift) & 0x0F];
}

std::string HexNumber(uint64_t value, int digits)
{
    std::string text;
    AppendHexNumber(text, value, digits);
    return text;
}

bool AssignHexBytes(std::string &target, std::string_view digits)
{
    if (digits.size() % 2 != 0)
        return false;
    target.resize(digits.size() / 2);
    for (size_t position = 0; position < target.size(); ++position) {
        const int high = HexDigitValue(digits[position * 2]);
        const int low = HexDigitValue(digits[position * 2 + 1]);
        if (high < 0 || low < 0)
            return false;
        target[position] = static_cast<char>(high * 16 + low);
    }
    return true;
}

namespace {

// Eight ASCII digits from the position as one number, or false where any of the bytes is no
// digit: a database's long integers cost a third of the steps digit by digit.
inline bool eightDigitsAt(const char *position, uint64_t &value)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    uint64_t bytes = 0;
    std::memcpy(&bytes, position, 8);
    // Each byte's high half is 3 and stays 3 when 6 is added: '0' to '9'.
    if (((bytes & 0xF0F0F0F0F0F0F0F0) |
         (((bytes + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) != 0x3333333333333333)
        return false;
    bytes -= 0x3030303030303030;
    // Pairs, then fours, then all eight: the first byte is the most significant digit.
    bytes = bytes * 10 + (bytes >> 8);
    value = (((bytes & 0x000000FF000000FF) * (100 + (uint64_t(1000000) << 32))) +
             (((bytes >> 16) & 0x000000FF000000FF) * (1 + (uint64_t(10000) << 32)))) >>
            32;
    return true;
}

// Every form TryStrToInt64 takes: blanks, "+", hexadecimal, leading zeros beyond 19 digits.
std::optional<int64_t> integerOfAnyForm(std::string_view text)
{
    size_t position = 0;
    while (position < text.size() && isBlank(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    uint64_t base = 10;
    if (position < text.size() &&
        (text[position] == '$' || text[position] == 'x' || text[position] == 'X')) {
        base = 16;
        ++position;
    } else if (position + 1 < text.size() && text[position] == '0' &&
               (text[position + 1] == 'x' || text[position + 1] == 'X')) {
        base = 16;
        position += 2;
    }
    if (position >= text.size())
        return std::nullopt;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; position < text.size(); ++position) {
        const int digit = HexDigitValue(text[position]);
        if (digit < 0 || static_cast<uint64_t>(digit) >= base)
            return std::nullopt;
        if (value > (limit - static_cast<uint64_t>(digit)) / base)
            return std::nullopt;
        value = value * base + static_cast<uint64_t>(digit);
    }
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

} // namespace

std::optional<int64_t> TryStrToInt64(std::string_view text)
{
    // Database integers are an optional minus and up to 19 digits: 18 cannot overflow, the
    // 19th is checked against the limit without a division.
    const char *position = text.data();
    const char *const end = position + text.size();
    const bool negative = position != end && *position == '-';
    if (negative)
        ++position;
    const char *const first = position;
    uint64_t value = 0;
    for (uint64_t eight = 0; end - position >= 8 && position - first <= 10 &&
                             eightDigitsAt(position, eight);
         position += 8)
        value = value * 100000000 + eight;
    for (; position != end && position - first < 18; ++position) {
        const unsigned digit = static_cast<unsigned>(*position - '0');
        if (digit > 9)
            break;
        value = value * 10 + digit;
    }
    if (position != first && end - position == 1) {
        const unsigned digit = static_cast<unsigned>(*position - '0');
        constexpr uint64_t largest = uint64_t(std::numeric_limits<int64_t>::max());
        const uint64_t limit = negative ? largest + 1 : largest;
        if (position - first == 18 && digit <= 9 &&
            (value < limit / 10 || (value == limit / 10 && digit <= limit % 10))) {
            value = value * 10 + digit;
            ++position;
        }
    }
    if (position != first && position == end)
        return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return integerOfAnyForm(text);
}

std::optional<int> TryStrToInt(std::string_view text)
{
    const std::optional<int64_t> value = TryStrToInt64(text);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

int StrToIntDef(std::string_view text, int defaultValue)
{
    return TryStrToInt(text).value_or(defaultValue);
}

std::string InvalidIntegerText(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

int StrToInt(std::string_view text)
{
    const std::optional<int> value = TryStrToInt(text);
    if (!value)
        throw EConvertError(InvalidIntegerText(text));
    return *value;
}

namespace {

// Every form TryStrToFloat takes: blanks, "+", exponents, any number of digits.
std::optional<double> floatOfAnyForm(std::string_view text)
{
    std::string_view digits = TrimBlanks(text);
    if (digits.empty())
        return std::nullopt;
    // Only plain decimal text: strtod would also take hexadecimal, "inf" and "nan".
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    // from_chars ignores the process locale, which Qt sets from the environment.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The powers of ten a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Where a run of ASCII digits ends.
const char *digitsEnd(const char *position, const char *end)
{
    while (position != end && static_cast<unsigned>(*position - '0') <= 9)
        ++position;
    return position;
}

// The integer the digits write; at most 19 of them.
uint64_t digitsValue(const char *position, const char *end, uint64_t value = 0)
{
    for (; position != end; ++position)
        value = value * 10 + static_cast<unsigned>(*position - '0');
    return value;
}

// The ASCII digits from the position on, up to the end or the first other byte, added to the
// value; answers where they end. Eight bytes are tested and added at once while eight remain:
// a database's numbers have ten to seventeen digits, which one by one cost most of the
// reading. The last few go one by one, which takes fewer steps than a word's arithmetic. The
// caller bounds the number of digits, not this.
inline const char *addDigitRun(const char *position, const char *end, uint64_t &value)
{
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr uint64_t scales[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
        while (end - position >= 8) {
            uint64_t bytes = 0;
            std::memcpy(&bytes, position, 8);
            // A byte is a digit where its high half is 3 and stays 3 when 6 is added. A carry
            // out of a byte that is no digit spoils only the bytes after it.
            const uint64_t others =
                ((bytes & 0xF0F0F0F0F0F0F0F0) |
                 (((bytes + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ^
                0x3333333333333333;
            const int count = others == 0 ? 8 : std::countr_zero(others) / 8;
            if (count == 0)
                return position;
            bytes -= 0x3030303030303030;
            // The digits to the high bytes, zeros before them: the first byte is the most
            // significant digit. Pairs, then fours, then all eight.
            bytes <<= 8 * (8 - count);
            bytes = bytes * 10 + (bytes >> 8);
            value = value * scales[count] +
                    ((((bytes & 0x000000FF000000FF) * (100 + (uint64_t(1000000) << 32))) +
                      (((bytes >> 16) & 0x000000FF000000FF) * (1 + (uint64_t(10000) << 32)))) >>
                     32);
            position += count;
            if (count != 8)
                return position;
        }
    }
    for (; position != end && static_cast<unsigned>(*position - '0') <= 9; ++position)
        value = value * 10 + static_cast<unsigned>(*position - '0');
    return position;
}

// Plain decimal numbers of any length (leading zeros, more than nineteen digits), and every other
// form through the general reader.
std::optional<double> floatOfLongForm(std::string_view text)
{
    // Database numbers ("-123.45", "12345", a double's 17 digits): an optional minus, digits,
    // a point and digits, nothing else. When the digits make an integer of at most 2^53 and
    // at most 22 follow the point, integer and power of ten are exact doubles and one division
    // rounds correctly, as from_chars does; other such numbers go to from_chars straight away,
    // as the general reader would hand them over unchanged. Every other form takes the
    // general reader. The digits are checked before they are added up: the sum's chain of
    // multiplications is only worth it for the numbers the division takes.
    const char *const end = text.data() + text.size();
    const bool negative = !text.empty() && text.front() == '-';
    const char *const integerStart = text.data() + (negative ? 1 : 0);
    const char *const integerEnd = digitsEnd(integerStart, end);
    const char *fractionStart = integerEnd;
    const char *fractionEnd = integerEnd;
    if (integerEnd != end && *integerEnd == '.') {
        fractionStart = integerEnd + 1;
        fractionEnd = digitsEnd(fractionStart, end);
        if (fractionEnd == fractionStart)
            return floatOfAnyForm(text);
    }
    if (fractionEnd != end || integerEnd == integerStart)
        return floatOfAnyForm(text);
    const ptrdiff_t fractionDigits = fractionEnd - fractionStart;
    ptrdiff_t significantDigits = (integerEnd - integerStart) + fractionDigits;
    if (significantDigits > 16) {
        // Leading zeros write nothing.
        const char *first = integerStart;
        while (first != integerEnd && *first == '0')
            ++first;
        significantDigits = integerEnd - first;
        if (first == integerEnd) {
            const char *fractionFirst = fractionStart;
            while (fractionFirst != fractionEnd && *fractionFirst == '0')
                ++fractionFirst;
            significantDigits = fractionEnd - fractionFirst;
        } else {
            significantDigits += fractionDigits;
        }
    }
    constexpr uint64_t exactLimit = uint64_t(1) << 53;
    if (significantDigits <= 16 &&
        fractionDigits < static_cast<ptrdiff_t>(std::size(exactPowersOfTen))) {
        const uint64_t mantissa =
            digitsValue(fractionStart, fractionEnd, digitsValue(integerStart, integerEnd));
        if (mantissa <= exactLimit) {
            const double value = static_cast<double>(mantissa) / exactPowersOfTen[fractionDigits];
            return negative ? -value : value;
        }
    }
    double value = 0;
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> TryStrToFloat(std::string_view text)
{
    // Database numbers ("-123.45", "12345", a double's 17 digits): an optional minus, digits,
    // a point and digits, nothing else. When the digits make an integer of at most 2^53,
    // integer and power of ten are exact doubles and one division rounds correctly, as
    // from_chars does; other such numbers of up to nineteen digits go to from_chars straight
    // away, as the general reader would hand them over unchanged. Longer ones (leading zeros
    // write nothing) and every other form take the general reading.
    const char *const end = text.data() + text.size();
    const bool negative = !text.empty() && text.front() == '-';
    const char *const integerStart = text.data() + (negative ? 1 : 0);
    uint64_t mantissa = 0;
    const char *const integerEnd = addDigitRun(integerStart, end, mantissa);
    const char *fractionEnd = integerEnd;
    ptrdiff_t fractionDigits = 0;
    if (integerEnd != end && *integerEnd == '.') {
        fractionEnd = addDigitRun(integerEnd + 1, end, mantissa);
        fractionDigits = fractionEnd - integerEnd - 1;
        if (fractionDigits == 0)
            return floatOfLongForm(text);
    }
    if (fractionEnd != end || integerEnd == integerStart ||
        (integerEnd - integerStart) + fractionDigits > 19)
        return floatOfLongForm(text);
    constexpr uint64_t exactLimit = uint64_t(1) << 53;
    if (mantissa <= exactLimit) {
        const double value = static_cast<double>(mantissa) / exactPowersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    double value = 0;
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

std::optional<bool> TryStrToBool(std::string_view text)
{
    if (const std::optional<double> number = TryStrToFloat(text))
        return *number != 0;
    if (SameText(text, "true"))
        return true;
    if (SameText(text, "false"))
        return false;
    return std::nullopt;
}

bool StrToBool(std::string_view text)
{
    const std::optional<bool> value = TryStrToBool(text);
    if (!value)
        throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
    return *value;
}

size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string_view Utf8Part(std::string_view text, size_t first, size_t count)
{
    const auto nextCharacter = [text](size_t at) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
        return at;
    };
    size_t start = 0;
    for (size_t skipped = 0; start < text.size() && skipped < first; ++skipped)
        start = nextCharacter(start);
    size_t end = start;
    for (size_t taken = 0; end < text.size() && taken < count; ++taken)
        end = nextCharacter(end);
    return text.substr(start, end - start);
}

std::string Utf8Left(std::string_view text, size_t count)
{
    return std::string(Utf8Part(text, 0, count));
}

void AppendLines(std::vector<std::string> &lines, std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}
