#include "UBsonJson.h"

#include "UStringUtils.h"
#include "UUtf8.h"
#include "UValueTextHelpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isBlank(char character)
{
    return static_cast<unsigned char>(character) <= 32;
}

std::string decimalText(int64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return buffer;
}

// --- Pieces of the reader that the encoder shares ------------------------------------------

// Decodes the escape whose backslash is just before the position into the target; answers the
// failure's message, or nothing. The shell's single-quoted strings also escape their quote.
const char *decodeEscape(std::string_view text, size_t &position, std::string &target,
                         bool singleQuote = false)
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

// Decodes the quoted text whose opening quote (a double quote, or a single one in the shell's
// notation) is at the position. A text left open runs to the end; closed tells whether the
// closing quote came. Answers an escape's failure, or nothing.
const char *decodeQuoted(std::string_view text, size_t &position, std::string &target,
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
            if (const char *failure = decodeEscape(text, position, target, quote == '\''))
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

// Reads the number at the position into the value: a 32-bit integer while it fits, else a 64-bit
// one, a double when it has a fraction or an exponent. False with the failure's text otherwise.
bool scanNumber(std::string_view text, size_t &position, TVariant &value, std::string &failure)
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

// The kind of an array's elements as the reader keeps it: the first element sets it, any other
// kind makes it varVariant, except that a 32-bit integer after 64-bit ones is widened (true:
// the caller widens the value) and the array stays 64-bit. Arrays count as varVariant.
bool noteArrayElement(TVarType &elementKind, bool first, TVarType kind)
{
    if (first) {
        elementKind = kind;
        return false;
    }
    if (elementKind == varInt64 && kind == varInteger)
        return true;
    if (elementKind != kind)
        elementKind = varVariant;
    return false;
}

// Parses the text from a byte position; positions in messages are 1-based UTF-16 positions.
class TJsonReader
{
public:
    TJsonReader(std::string_view text, IBSONDocument &document)
        : m_text(text), m_document(&document)
    {}
    // Reads the MongoDB shell's notation from the byte position on.
    TJsonReader(std::string_view text, size_t position)
        : m_text(text), m_position(position), m_shell(true)
    {}

    // Returns the byte position just after the outer closing brace.
    size_t run();
    // One value of any kind; the position ends just past it.
    TVariant runValue();
    size_t position() const { return m_position; }

    // The 1-based UTF-16 position of a byte position.
    size_t positionOf(size_t bytePosition) const
    {
        return Utf16Length(m_text.substr(0, bytePosition)) + 1;
    }

private:
    struct TContainer
    {
        bool IsObject = true;
        PBSONDocument Document; // objects: the document being filled
        IBSONDocument *Target = nullptr;
        std::string Key; // arrays: the key in the enclosing object
        std::vector<TVariant> Values;
        TVarType ElementKind = varVariant;
    };

    [[noreturn]] void fail(const std::string &message);
    std::string errorContext() const;
    void skipBlanks()
    {
        while (m_position < m_text.size() && isBlank(m_text[m_position]))
            ++m_position;
    }
    bool atEnd() const { return m_position >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    void expect(char character, const char *message)
    {
        skipBlanks();
        if (atEnd() || m_text[m_position] != character)
            fail(message);
        ++m_position;
    }
    void expectWord(const char *letters, const char *message)
    {
        for (const char *letter = letters; *letter != 0; ++letter)
            expect(*letter, message);
    }

    void readEscape(std::string &target);
    void readQuoted(std::string &target);
    void readUnquotedKey(std::string &target);
    TVariant readNumber();
    // A value that is neither an object nor an array; false when the character there starts
    // none.
    bool readScalar(TVariant &value);
    // The shell's constructors and literals: ObjectId("..."), NumberInt(..), NumberLong(..),
    // NumberDecimal("..."), /pattern/flags.
    bool readShellScalar(TVariant &value);
    // At "/": a regular expression literal /pattern/flags.
    void readRegexLiteral(TVariant &value);
    std::string readShellArgument(const char *message);
    // Reads containers until the outer one closes; false when the text ends first.
    bool readContainers();
    // In an object, the key of its next member up to the colon.
    void readMemberKey();
    // At "{" or "[": the container under the current key or in the current array.
    void openObject();
    void openArray();
    // Takes the closers that follow; true once the outer container is closed.
    bool closeEnded(bool &justOpened);
    // At "]": the finished array goes where it was opened; true when it was the outer one.
    bool closeArray();
    // At "{": reads {"$numberDecimal": "<text>"} (the key quoted or not) into the value; any
    // other object leaves the position as it was and answers false.
    bool readDecimalObject(TVariant &value);
    void appendValue(TContainer &array, TVariant value);
    void storeValue(TVariant value);

    std::string_view m_text;
    IBSONDocument *m_document = nullptr;
    size_t m_position = 0;
    bool m_shell = false;
    std::vector<TContainer> m_stack;
    std::string m_key;
    std::string m_scratch;
    // An outer array, once closed.
    TVariant m_outerArray;
};

void TJsonReader::fail(const std::string &message)
{
    throw EJsonDecodeException(message + errorContext());
}

std::string TJsonReader::errorContext() const
{
    const std::u16string units = Utf8ToUtf16(m_text);
    const size_t index = Utf16Length(m_text.substr(0, std::min(m_position, m_text.size())));
    const size_t position = index + 1;
    std::string context = "\r\n(#" + decimalText(static_cast<int64_t>(position)) + ")\"";
    if (position > 8)
        context += "..." + Utf16ToUtf8(std::u16string_view(units).substr(index - 8, 8));
    else
        context += Utf16ToUtf8(std::u16string_view(units).substr(0, index));
    context += " >>> ";
    if (index < units.size())
        context += Utf16ToUtf8(std::u16string_view(units).substr(index, 1));
    context += " <<< ";
    if (index + 1 < units.size())
        context += Utf16ToUtf8(std::u16string_view(units).substr(index + 1, 8));
    context += "\"";
    return context;
}

void TJsonReader::readEscape(std::string &target)
{
    // At the character after the backslash.
    if (const char *failure = decodeEscape(m_text, m_position, target))
        fail(failure);
}

void TJsonReader::readQuoted(std::string &target)
{
    // At the opening quote. An open string runs to the end; the open containers are reported
    // then.
    bool closed = false;
    if (const char *failure = decodeQuoted(m_text, m_position, target, closed))
        fail(failure);
}

void TJsonReader::readUnquotedKey(std::string &target)
{
    target.clear();
    while (!atEnd()) {
        const char character = m_text[m_position];
        if (isBlank(character) || character == ':' || character == '"')
            break;
        if (character == '\\') {
            ++m_position;
            readEscape(target);
            continue;
        }
        target += character;
        ++m_position;
    }
}

TVariant TJsonReader::readNumber()
{
    TVariant value;
    std::string failure;
    if (!scanNumber(m_text, m_position, value, failure))
        throw EConvertError(failure);
    return value;
}

bool TJsonReader::readDecimalObject(TVariant &value)
{
    static constexpr std::string_view key = "$numberDecimal";
    const size_t start = m_position;
    const auto restore = [&] {
        m_position = start;
        return false;
    };
    ++m_position;
    skipBlanks();
    const bool quoted = peek() == '"';
    if (quoted)
        ++m_position;
    if (m_text.substr(m_position, key.size()) != key)
        return restore();
    m_position += key.size();
    if (quoted) {
        if (peek() != '"')
            return restore();
        ++m_position;
    }
    skipBlanks();
    if (peek() != ':')
        return restore();
    ++m_position;
    skipBlanks();
    if (peek() != '"')
        return restore();
    const size_t textStart = m_position + 1;
    const size_t textEnd = m_text.find('"', textStart);
    if (textEnd == std::string_view::npos ||
        m_text.substr(textStart, textEnd - textStart).find('\\') != std::string_view::npos)
        return restore();
    m_position = textEnd + 1;
    skipBlanks();
    if (peek() != '}')
        return restore();
    ++m_position;
    value.SetDecimal128(TextToDecimal128(m_text.substr(textStart, textEnd - textStart)));
    return true;
}

void TJsonReader::appendValue(TContainer &array, TVariant value)
{
    const TVarType kind = value.IsArray() ? varVariant : value.Kind();
    if (noteArrayElement(array.ElementKind, array.Values.empty(), kind))
        value.SetInt64(value.IntegerValue());
    array.Values.push_back(std::move(value));
}

void TJsonReader::storeValue(TVariant value)
{
    TContainer &top = m_stack.back();
    if (top.IsObject)
        top.Target->PutElement(m_key) = std::move(value);
    else
        appendValue(top, std::move(value));
}

bool TJsonReader::readScalar(TVariant &value)
{
    const char first = peek();
    if (first == '"' || (m_shell && first == '\'')) {
        readQuoted(m_scratch);
        value.SetString(m_scratch);
    } else if (first == '-' || (first >= '0' && first <= '9')) {
        value = readNumber();
    } else if (first == 'I') {
        ++m_position;
        expectWord("SODate(\"", "JSON ISODate misspelled");
        const size_t start = m_position;
        while (!atEnd() && m_text[m_position] != '"')
            ++m_position;
        const std::string_view dateText = m_text.substr(start, m_position - start);
        expectWord("\")", "JSON ISODate misspelled");
        std::string rebuilt = "ISODate(\"";
        rebuilt.append(dateText).append("\")");
        value.SetDate(ParseISODateText(rebuilt));
    } else if (first == 't') {
        ++m_position;
        expectWord("rue", "JSON true misspelled");
        value.SetBoolean(true);
    } else if (first == 'f') {
        ++m_position;
        expectWord("alse", "JSON false misspelled");
        value.SetBoolean(false);
    } else if (first == 'n') {
        const char second = m_position + 1 < m_text.size() ? m_text[m_position + 1] : '\0';
        if (second == 'u') {
            m_position += 2;
            expectWord("ll", "JSON null misspelled");
            value.SetNull();
        } else if (second == 'e') {
            m_position += 2;
            expectWord("wDate(", "JSON Date misspelled");
            const size_t start = m_position;
            while (!atEnd() && m_text[m_position] != ')')
                ++m_position;
            const std::string_view arguments = m_text.substr(start, m_position - start);
            expect(')', "JSON Date misspelled");
            value.SetDate(ParseDateArgs(arguments));
        } else {
            fail("JSON Unrecognized value type");
        }
    } else {
        return m_shell && readShellScalar(value);
    }
    return true;
}

std::string TJsonReader::readShellArgument(const char *message)
{
    skipBlanks();
    std::string argument;
    if (peek() == '"' || peek() == '\'') {
        readQuoted(argument);
    } else {
        while (!atEnd() && !isBlank(peek()) && peek() != ')')
            argument += m_text[m_position++];
    }
    expect(')', message);
    return argument;
}

void TJsonReader::readRegexLiteral(TVariant &value)
{
    // The pattern goes to the server as typed; a slash ends it unless escaped or inside a
    // character class.
    size_t position = m_position + 1;
    bool inClass = false;
    std::string pattern;
    while (position < m_text.size() && m_text[position] != '\n' && m_text[position] != '\r') {
        const char character = m_text[position];
        if (character == '\\' && position + 1 < m_text.size()) {
            pattern.append(m_text.substr(position, 2));
            position += 2;
            continue;
        }
        if (character == '/' && !inClass)
            break;
        if (character == '[')
            inClass = true;
        else if (character == ']')
            inClass = false;
        pattern += character;
        ++position;
    }
    if (pattern.empty() || position >= m_text.size() || m_text[position] != '/')
        fail("JSON regular expression not closed");
    ++position;
    std::string text(RegexMarker);
    text.append("/").append(pattern).append("/");
    while (position < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[position])))
        text += m_text[position++];
    m_position = position;
    value.SetString(text);
}

bool TJsonReader::readShellScalar(TVariant &value)
{
    const size_t start = m_position;
    if (peek() == '/') {
        readRegexLiteral(value);
        return true;
    }
    std::string word;
    while (!atEnd() && std::isalnum(static_cast<unsigned char>(peek())))
        word += m_text[m_position++];
    const std::string misspelled = "JSON " + word + " misspelled";
    if (word == "ObjectId") {
        expect('(', misspelled.c_str());
        const size_t argumentAt = m_position;
        const std::string digits = readShellArgument(misspelled.c_str());
        std::string bytes;
        if (digits.size() != 24 || !AssignHexBytes(bytes, digits)) {
            m_position = argumentAt;
            fail("JSON ObjectId needs 24 hexadecimal digits");
        }
        value.SetString(ObjectIdText(reinterpret_cast<const unsigned char *>(bytes.data())));
        return true;
    }
    if (word == "NumberInt" || word == "NumberLong" || word == "NumberDecimal") {
        expect('(', misspelled.c_str());
        const size_t argumentAt = m_position;
        const std::string argument = readShellArgument(misspelled.c_str());
        if (word == "NumberDecimal") {
            TDecimal128 decimal;
            if (TryTextToDecimal128(argument, decimal)) {
                value.SetDecimal128(decimal);
                return true;
            }
            m_position = argumentAt;
            fail("JSON NumberDecimal needs a decimal number");
        }
        const std::optional<int64_t> number = TryStrToInt64(Trim(argument));
        if (number && word == "NumberLong") {
            value.SetInt64(*number);
            return true;
        }
        if (number && *number >= INT32_MIN && *number <= INT32_MAX) {
            value.SetInt32(static_cast<int32_t>(*number));
            return true;
        }
        m_position = argumentAt;
        fail("JSON " + word + " needs an integer" +
             (word == "NumberInt" ? std::string(" of 32 bits") : std::string()));
    }
    m_position = start;
    return false;
}

size_t TJsonReader::run()
{
    expect('{', "JSON doesn't define an object, \"{\" expected.");
    // Room for the usual nesting up front: one allocation instead of one per doubling.
    m_stack.reserve(8);
    TContainer outer;
    outer.Target = m_document;
    m_stack.push_back(std::move(outer));
    if (!readContainers())
        throw EJsonDecodeException("JSON with " +
                                   decimalText(static_cast<int64_t>(m_stack.size())) +
                                   " objects or arrays not closed");
    return m_position;
}

TVariant TJsonReader::runValue()
{
    skipBlanks();
    TVariant value;
    if (peek() == '{') {
        if (readDecimalObject(value))
            return value;
        const PBSONDocument document = NewBSONDocument();
        m_document = document.get();
        run();
        value.SetDocument(document);
        return value;
    }
    if (peek() == '[') {
        ++m_position;
        TContainer array;
        array.IsObject = false;
        m_stack.push_back(std::move(array));
        if (!readContainers())
            throw EJsonDecodeException("JSON with " +
                                       decimalText(static_cast<int64_t>(m_stack.size())) +
                                       " objects or arrays not closed");
        return std::move(m_outerArray);
    }
    if (!readScalar(value))
        fail("JSON Unrecognized value type");
    return value;
}

bool TJsonReader::readContainers()
{
    bool justOpened = true;
    while (!atEnd()) {
        if (!justOpened)
            expect(',', "JSON element not delimited by comma");
        justOpened = false;
        if (m_stack.back().IsObject)
            readMemberKey();
        skipBlanks();
        const char first = peek();
        TVariant value;
        if (first == '{' && readDecimalObject(value)) {
            // {"$numberDecimal": "..."}: a value, not a document.
            storeValue(std::move(value));
        } else if (first == '{' || first == '[') {
            if (m_stack.size() >= TBSONDocument::MaxNestingDepth)
                fail("JSON nested too deeply");
            ++m_position;
            if (first == '{')
                openObject();
            else
                openArray();
            justOpened = true;
        } else if (first != ']' && first != '}') {
            if (!readScalar(value))
                fail("JSON Unrecognized value type");
            storeValue(std::move(value));
        }
        if (closeEnded(justOpened))
            return true;
    }
    return false;
}

void TJsonReader::readMemberKey()
{
    skipBlanks();
    if (peek() == '}')
        return;
    if (peek() == '"' || (m_shell && peek() == '\''))
        readQuoted(m_key);
    else
        readUnquotedKey(m_key);
    // BSON ends a key at its first zero byte: such a key cannot be stored as it was written.
    if (m_key.find('\0') != std::string::npos)
        throw EJsonKeyException("JSON key contains a NUL character: \"" +
                                ReplaceAll(m_key, std::string_view("\0", 1), "\\u0000") + "\"");
    expect(':', "JSON key, value not separated by colon");
}

void TJsonReader::openObject()
{
    TContainer object;
    TContainer &top = m_stack.back();
    if (top.IsObject) {
        object.Document = top.Target->GetElement(m_key).DocumentValue();
        if (!object.Document) {
            object.Document = NewBSONDocument();
            top.Target->PutElement(m_key).SetDocument(object.Document);
        }
    } else {
        object.Document = NewBSONDocument();
        appendValue(top, TVariant::FromDocument(object.Document));
    }
    object.Target = object.Document.get();
    m_stack.push_back(std::move(object));
}

void TJsonReader::openArray()
{
    TContainer array;
    array.IsObject = false;
    array.Values.reserve(8);
    if (m_stack.back().IsObject)
        array.Key = m_key;
    m_stack.push_back(std::move(array));
}

bool TJsonReader::closeEnded(bool &justOpened)
{
    // A closed array is stored in its container like a value.
    for (;;) {
        skipBlanks();
        const bool isObject = m_stack.back().IsObject;
        if (peek() != (isObject ? '}' : ']'))
            return false;
        ++m_position;
        justOpened = false;
        if (isObject) {
            if (m_stack.size() == 1)
                return true;
            m_stack.pop_back();
        } else if (closeArray()) {
            return true;
        }
    }
}

bool TJsonReader::closeArray()
{
    TContainer &top = m_stack.back();
    auto built = TVariantArray::Create(top.ElementKind, static_cast<int>(top.Values.size()));
    for (size_t i = 0; i < top.Values.size(); ++i)
        built->Items()[i] = std::move(top.Values[i]);
    const std::string key = std::move(top.Key);
    TVariant array;
    array.SetArray(std::move(built));
    if (m_stack.size() == 1) {
        m_outerArray = std::move(array);
        return true;
    }
    m_stack.pop_back();
    TContainer &outerContainer = m_stack.back();
    if (outerContainer.IsObject)
        outerContainer.Target->PutElement(key) = std::move(array);
    else
        appendValue(outerContainer, std::move(array));
    return false;
}

// --- Writing -----------------------------------------------------------------------------------

// The platform's general number format with 15 significant digits: fixed notation while the
// integer part has at most 15 digits and the magnitude is at least 0.00001, else "1.5E20".
std::string floatText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.dddddddddddddde[+-]XX
    std::string text = buffer;
    const size_t exponentAt = text.find('e');
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    const bool negative = text[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < exponentAt; ++i)
        if (text[i] != '.')
            digits += text[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string result = negative ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        result += digits[0];
        if (digits.size() > 1)
            result += "." + digits.substr(1);
        result += "E" + decimalText(exponent);
        return result;
    }
    if (exponent < 0) {
        result += "0.";
        result.append(static_cast<size_t>(-exponent - 1), '0');
        result += digits;
        return result;
    }
    const auto integerDigits = static_cast<size_t>(exponent + 1);
    if (digits.size() <= integerDigits) {
        result += digits;
        result.append(integerDigits - digits.size(), '0');
    } else {
        result += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
    return result;
}

std::string dateText(TDateTime value)
{
    const TDateParts parts = DecodeDateTime(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03d\"", parts.Year,
                  parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second,
                  parts.Millisecond);
    return buffer;
}

struct TJsonLevel
{
    bool IsDocument = true;
    std::shared_ptr<TVariantArray> Elements; // document: its pair array
    size_t Index = 0;
    size_t Count = 0;
    // Indented documents: the members in name order.
    std::vector<size_t> Order;
    // Indented arrays of plain values stay on one line.
    bool Inline = false;

    size_t memberAt(size_t index) const { return Order.empty() ? index : Order[index]; }
};

std::string elementPath(const std::vector<TJsonLevel> &levels)
{
    std::string path;
    for (const TJsonLevel &level : levels) {
        const size_t current = level.Index == 0 ? 0 : level.Index - 1;
        if (level.IsDocument) {
            path += " \"";
            if (current < level.Count)
                path += level.Elements->Items()[level.memberAt(current) * 2].StringValue();
            path += "\"";
        } else {
            path += " #" + decimalText(static_cast<int64_t>(current));
        }
    }
    return path;
}

} // namespace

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

// --- Encoding straight into BSON ---------------------------------------------------------------

namespace {

// The encoder reads a copy of the text followed by these bytes, all quotes: every scan (blanks,
// digits, words, quoted texts) stops at the first of them at the latest, so that only its end
// needs comparing with the text's end, not each byte it passes. Sixteen bytes may be read at
// once from any position up to just past the first of them.
constexpr size_t EncoderPadding = 32;

// The powers of ten a double holds exactly, as far as a number of nineteen digits needs them.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                       1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

inline const char *skipBlanksFrom(const char *position)
{
    while (static_cast<unsigned char>(*position) <= 32)
        ++position;
    return position;
}

inline bool isDigit(char character)
{
    return static_cast<unsigned char>(character - '0') <= 9;
}

// Adds the run of digits at the position to the magnitude; answers the run's end. Two digits
// a round: most numbers in rows are short, and the loop's own steps cost as much as a digit.
inline const char *addDigits(const char *position, uint64_t &magnitude)
{
    for (;; position += 2) {
        const unsigned first = static_cast<unsigned char>(position[0]) - unsigned('0');
        if (first > 9)
            return position;
        const unsigned second = static_cast<unsigned char>(position[1]) - unsigned('0');
        if (second > 9) {
            magnitude = magnitude * 10 + first;
            return position + 1;
        }
        magnitude = magnitude * 100 + first * 10 + second;
    }
}

// Bytes that end a quoted text's plain run: a quote or a backslash, and for keys a NUL byte too.
constexpr unsigned char EndsString = 1;
constexpr unsigned char EndsKey = 2;

constexpr std::array<unsigned char, 256> quotedRunEnds()
{
    std::array<unsigned char, 256> ends{};
    ends['"'] = EndsString | EndsKey;
    ends['\\'] = EndsString | EndsKey;
    ends[0] = EndsKey;
    return ends;
}

// Read by the loop of processors without SSE2 alone.
[[maybe_unused]] constexpr std::array<unsigned char, 256> QuotedRunEnds = quotedRunEnds();

// What the escapes of one character after the backslash stand for; zero for the others.
constexpr std::array<char, 256> escapedCharacters()
{
    std::array<char, 256> characters{};
    characters['"'] = '"';
    characters['/'] = '/';
    characters['\\'] = '\\';
    characters['b'] = '\b';
    characters['f'] = '\f';
    characters['n'] = '\n';
    characters['r'] = '\r';
    characters['t'] = '\t';
    return characters;
}

constexpr std::array<char, 256> EscapedCharacters = escapedCharacters();

// Sixteen bytes a round where the processor compares them at once, four otherwise (the loop's
// own steps cost as much as a byte's test).
template <unsigned char Ends>
inline const char *quotedRunEnd(const char *position)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i backslashes = _mm_set1_epi8('\\');
    for (;; position += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(position));
        __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes),
                                    _mm_cmpeq_epi8(bytes, backslashes));
        if constexpr ((Ends & EndsKey) != 0)
            ends = _mm_or_si128(ends, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        const auto endBits = static_cast<unsigned>(_mm_movemask_epi8(ends));
        if (endBits != 0)
            return position + std::countr_zero(endBits);
    }
#else
    const auto ends = [](char character) {
        return (QuotedRunEnds[static_cast<unsigned char>(character)] & Ends) != 0;
    };
    for (;; position += 4) {
        if (ends(position[0]))
            return position;
        if (ends(position[1]))
            return position + 1;
        if (ends(position[2]))
            return position + 2;
        if (ends(position[3]))
            return position + 3;
    }
#endif
}

// A number element's type and value, as written.
struct TEncodedNumber
{
    TBsonType Type = TBsonType::Int32;
    int64_t Integer = 0;
    double Float = 0;
};

// The number at the position by scanNumber, moving past it.
bool scanEncodedNumber(std::string_view text, const char *begin, const char *&position,
                       TEncodedNumber &number, TVariant &value, std::string &failure)
{
    auto offset = static_cast<size_t>(position - begin);
    if (!scanNumber(text, offset, value, failure))
        return false;
    position = begin + offset;
    switch (value.Kind()) {
    case varInteger:
        number.Type = TBsonType::Int32;
        number.Integer = value.IntegerValue();
        return true;
    case varInt64:
        number.Type = TBsonType::Int64;
        number.Integer = value.IntegerValue();
        return true;
    default:
        number.Type = TBsonType::Double;
        number.Float = value.FloatValue();
        return true;
    }
}

// The number at the position, moving past it: integers and decimals without an exponent of up to
// nineteen digits are read here, everything else by scanNumber, whose values these are. For a
// decimal whose digits make an integer of at most 2^53, that integer and the power of ten are
// exact doubles and one division rounds correctly, as scanNumber's conversion does. Inline in
// each of the encoder's forms: the call would cost more than the common numbers' reading.
[[gnu::always_inline]] inline bool readNumber(std::string_view text, const char *begin,
                                              const char *&position, TEncodedNumber &number,
                                              TVariant &value, std::string &failure)
{
    const char *digit = position;
    const bool negative = *digit == '-';
    if (negative)
        ++digit;
    const char *const integerStart = digit;
    uint64_t magnitude = 0;
    digit = addDigits(digit, magnitude);
    const auto integerDigits = static_cast<size_t>(digit - integerStart);
    // Nineteen digits always fit 64 bits.
    if (integerDigits >= 1 && integerDigits <= 19) {
        if (*digit != '.' && *digit != 'e' && *digit != 'E') {
            const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
            if (magnitude > limit)
                return false;
            number.Type = magnitude < 2147483648ULL ? TBsonType::Int32 : TBsonType::Int64;
            number.Integer =
                negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
            position = digit;
            return true;
        }
        if (*digit == '.') {
            const char *const fractionStart = ++digit;
            digit = addDigits(digit, magnitude);
            const auto fractionDigits = static_cast<size_t>(digit - fractionStart);
            const char next = *digit;
            // What else follows a number's digits makes scanNumber read it otherwise, or
            // decline it.
            if (fractionDigits != 0 && integerDigits + fractionDigits <= 19 &&
                magnitude <= (uint64_t(1) << 53) && next != '.' && next != 'e' && next != 'E' &&
                next != '+' && next != '-') {
                const double quotient =
                    static_cast<double>(magnitude) / ExactPowersOfTen[fractionDigits];
                number.Type = TBsonType::Double;
                number.Float = negative ? -quotient : quotient;
                position = digit;
                return true;
            }
        }
    }
    return scanEncodedNumber(text, begin, position, number, value, failure);
}

// Keys are copied sixteen bytes at a time, so that a short one costs no call: every key the
// encoder writes lies where sixteen bytes may be read from its start (the padded copy of the
// text, the index buffer, the padded decoded key).
constexpr size_t KeyCopySize = 16;

// The room an element the encoder writes itself takes beyond its key's length: the type byte,
// the key's copy, its terminator and at most eight bytes of value.
constexpr size_t ElementRoom = 1 + KeyCopySize + 1 + 8;
// The room a string element takes beyond its key's and its text's lengths, with the slack of
// both copies.
constexpr size_t StringElementRoom = 1 + KeyCopySize + 1 + 4 + KeyCopySize + 1;

// Room for all of a document is made before it is composed (at the output's end, mostly), not
// checked for each element, where that room is small: no byte of a text of up to RoomMadeUpTo
// bytes gives more than RoomPerByte bytes of document. The first character of a number gives
// at most its eight bytes; an opening bracket four of its length and the first element's type,
// index and terminator; a comma in an array the next element's type, index of at most five
// digits (no such text has 100000 elements) and terminator; every other byte less. The copies
// of short keys and texts write up to KeyCopySize bytes past the document's end.
constexpr size_t RoomMadeUpTo = 65536;
constexpr size_t RoomPerByte = 8;
constexpr size_t RoomBeyond = 64;

// The element's type byte and key; room for them and KeyCopySize more bytes is made before.
inline char *putElementStart(char *target, TBsonType type, std::string_view key)
{
    *target++ = static_cast<char>(type);
    if (key.size() <= KeyCopySize)
        std::memcpy(target, key.data(), KeyCopySize);
    else
        std::memcpy(target, key.data(), key.size());
    target[key.size()] = 0;
    return target + key.size() + 1;
}

// A string's length, bytes and terminator; room for them and KeyCopySize more bytes is made
// before. A short text is copied as KeyCopySize bytes, as keys are: every text lies where as
// many may be read from its start (the padded copy, the padded decoded text).
inline char *putString(char *target, std::string_view text)
{
    StoreInt32LE(target, static_cast<int32_t>(text.size() + 1));
    target += 4;
    if (text.size() <= KeyCopySize)
        std::memcpy(target, text.data(), KeyCopySize);
    else
        std::memcpy(target, text.data(), text.size());
    target[text.size()] = 0;
    return target + text.size() + 1;
}

// The key's bit among an object's 64, chosen by its length and outer bytes: a key whose bit is
// clear cannot be among the object's keys so far, and is not compared with each.
inline uint64_t keyBit(std::string_view key)
{
    const size_t index = key.empty() ? 0
                                     : key.size() * 8 + static_cast<unsigned char>(key.front()) +
                                           static_cast<unsigned char>(key.back()) * 4;
    return uint64_t(1) << (index % 64);
}

inline char closerOf(bool isObject)
{
    return isObject ? '}' : ']';
}

inline char *putNumber(char *target, std::string_view key, const TEncodedNumber &number)
{
    target = putElementStart(target, number.Type, key);
    switch (number.Type) {
    case TBsonType::Int32:
        StoreInt32LE(target, static_cast<int32_t>(number.Integer));
        return target + 4;
    case TBsonType::Int64:
        StoreInt64LE(target, number.Integer);
        return target + 8;
    default: {
        int64_t bits = 0;
        std::memcpy(&bits, &number.Float, sizeof bits);
        StoreInt64LE(target, bits);
        return target + 8;
    }
    }
}

} // namespace

bool TJsonBsonEncoder::Encode(std::string_view text, TMemoryStream &output)
{
    // Its strings and keys are copied as they are: bytes that are no UTF-8 would make BSON a
    // server refuses. The reader says why.
    if (!IsValidUtf8(text))
        return false;
    const size_t start = output.Size();
    if (encode(text, output))
        return true;
    output.SetSize(start);
    output.SetPosition(static_cast<int64_t>(start));
    return false;
}

bool TJsonBsonEncoder::hasKey(size_t firstKey, size_t keyCount, std::string_view key) const
{
    for (size_t index = firstKey; index < keyCount; ++index) {
        if (m_keyViews[index] == key)
            return true;
    }
    return false;
}

std::string_view TJsonBsonEncoder::keptKey(std::string_view key)
{
    // A decoded key lies in a buffer the next key overwrites.
    if (m_escapedKeyCount == m_escapedKeys.size())
        m_escapedKeys.emplace_back();
    std::string &kept = m_escapedKeys[m_escapedKeyCount++];
    // Padded as the text's copy is, for the key's copy into the document.
    kept.assign(key);
    kept.append(KeyCopySize, '\0');
    return std::string_view(kept.data(), key.size());
}

char *TJsonBsonEncoder::growBytes(char *next, size_t count, char *&bytesEnd)
{
    const auto used = static_cast<size_t>(next - m_bytes.data());
    m_bytes.resize(std::max(m_bytes.size() * 2, used + count));
    bytesEnd = m_bytes.data() + m_bytes.size();
    return m_bytes.data() + used;
}

const char *TJsonBsonEncoder::decodeString(std::string_view text, const char *begin,
                                           const char *end, const char *position)
{
    // The decoded text is never longer than the rest of the text; what follows it may be read
    // as a short text's copy, and written by the copies of the runs between escapes.
    const auto rest = static_cast<size_t>(end - position);
    if (m_text.size() < rest + KeyCopySize)
        m_text.resize(rest + KeyCopySize);
    char *target = m_text.data();
    const char *run = position + 1;
    for (;;) {
        const char *const runEnd = quotedRunEnd<EndsString>(run);
        // KeyCopySize bytes a step, as runs are mostly short; what a step copies past the run
        // is overwritten by what follows, or lies past the decoded text.
        const auto runSize = static_cast<size_t>(runEnd - run);
        for (size_t copied = 0; copied < runSize; copied += KeyCopySize)
            std::memcpy(target + copied, run + copied, KeyCopySize);
        target += runSize;
        if (runEnd + 1 >= end)
            return nullptr;
        if (*runEnd == '"') {
            m_decoded =
                std::string_view(m_text.data(), static_cast<size_t>(target - m_text.data()));
            return runEnd + 1;
        }
        if (runEnd[1] == 'u')
            break;
        const char decoded = EscapedCharacters[static_cast<unsigned char>(runEnd[1])];
        if (decoded == 0)
            return nullptr;
        *target++ = decoded;
        run = runEnd + 2;
    }
    // Code points and surrogate pairs: the reader's decoding.
    auto offset = static_cast<size_t>(position - begin);
    bool closed = false;
    if (decodeQuoted(text, offset, m_text, closed) || !closed)
        return nullptr;
    const size_t decodedSize = m_text.size();
    m_text.append(KeyCopySize, '\0');
    m_decoded = std::string_view(m_text.data(), decodedSize);
    return begin + offset;
}

bool TJsonBsonEncoder::encode(std::string_view text, TMemoryStream &output)
{
    const size_t size = text.size();
    size_t documentSize = 0;
    if (size <= RoomMadeUpTo) {
        const size_t room = size * RoomPerByte + RoomBeyond;
        // Composed where it goes, the document needs no copy. A stream written at its end is
        // grown to the room where it has less; the texts after this one then find it there.
        const size_t start = output.Size();
        char *target = output.Extend(room);
        if (target == nullptr && output.CurrentPosition() == start) {
            output.SetSize(start + room);
            output.SetSize(start);
            target = output.Extend(room);
        }
        if (target != nullptr) {
            documentSize = encodeWith<false>(text, target);
            output.SetSize(start + documentSize);
            return documentSize != 0;
        }
        if (m_bytes.size() < room)
            m_bytes.resize(room);
        documentSize = encodeWith<false>(text, m_bytes.data());
    } else {
        documentSize = encodeWith<true>(text, nullptr);
    }
    if (documentSize == 0)
        return false;
    output.SetPosition(static_cast<int64_t>(output.Size()));
    output.WriteBytes(m_bytes.data(), documentSize);
    return true;
}

template <bool ChecksRoom>
size_t TJsonBsonEncoder::encodeWith(std::string_view text, char *target)
{
    const size_t size = text.size();
    if (m_copy.size() < size + EncoderPadding)
        m_copy.resize(size + EncoderPadding);
    std::memcpy(m_copy.data(), text.data(), size);
    std::memset(m_copy.data() + size, '"', EncoderPadding);
    const char *const begin = m_copy.data();
    const char *const end = begin + size;
    const char *position = skipBlanksFrom(begin);
    if (*position != '{')
        return 0;
    ++position;
    if (m_levels.size() < MaxDepth)
        m_levels.resize(MaxDepth);
    // Every key has two quotes and a colon of its own (the last one read may lack the colon),
    // so a text has at most a third of its bytes and one keys: room for them all is made
    // once, not checked for each. Long texts, whose room is checked anyway, get slots as their
    // keys come: a third of a text of megabytes would be a memory out of all proportion.
    if constexpr (!ChecksRoom) {
        if (m_keyViews.size() < size / 3 + 1)
            m_keyViews.resize(size / 3 + 1);
    } else if (m_keyViews.empty()) {
        m_keyViews.resize(64);
    }
    m_escapedKeyCount = 0;
    [[maybe_unused]] char *bytesEnd = nullptr;
    if constexpr (ChecksRoom) {
        if (m_bytes.size() < ElementRoom)
            m_bytes.resize(ElementRoom);
        target = m_bytes.data();
        bytesEnd = target + m_bytes.size();
    }
    // Where the document starts: the target, or m_bytes after it has grown.
    char *base = target;
    char *next = base + 4;
    [[maybe_unused]] const auto makeRoom = [&](size_t count) {
        if (static_cast<size_t>(bytesEnd - next) < count) {
            next = growBytes(next, count, bytesEnd);
            base = m_bytes.data();
        }
    };
    // What each item asks of the open level is kept in these, the rest in m_levels: the bytes
    // written through char pointers might be any member, so members would be read again after
    // each write, while these stay in registers.
    TLevel *level = &m_levels[0];
    *level = TLevel{0, 0, 0, 0, true};
    bool isObject = true;
    bool widensIntegers = false;
    uint32_t count = 0;
    uint64_t keyBits = 0;
    std::string_view *keys = m_keyViews.data();
    size_t keyCount = 0;
    // A level that has just opened may close at once; after an item comes a comma or closers.
    bool opened = true;
    char indexKey[24];
    for (;;) {
        position = skipBlanksFrom(position);
        if (!opened || *position != closerOf(isObject)) {
            std::string_view key;
            if (isObject) {
                if (*position != '"')
                    return 0;
                const char *const keyStart = position + 1;
                const char *const keyEnd = quotedRunEnd<EndsKey>(keyStart);
                if (keyEnd >= end)
                    return 0;
                if (*keyEnd != '"') [[unlikely]] {
                    auto offset = static_cast<size_t>(position - begin);
                    bool closed = false;
                    if (decodeQuoted(text, offset, m_key, closed) || !closed ||
                        m_key.find('\0') != std::string::npos)
                        return 0;
                    key = keptKey(m_key);
                    position = begin + offset;
                } else {
                    key = std::string_view(keyStart, static_cast<size_t>(keyEnd - keyStart));
                    position = keyEnd + 1;
                }
                if (key.size() == 14 && key == "$numberDecimal")
                    return 0;
                const uint64_t bit = keyBit(key);
                if ((keyBits & bit) != 0 && hasKey(level->FirstKey, keyCount, key)) [[unlikely]]
                    return 0;
                keyBits |= bit;
                if constexpr (ChecksRoom) {
                    if (keyCount == m_keyViews.size()) {
                        m_keyViews.resize(keyCount * 2);
                        keys = m_keyViews.data();
                    }
                }
                keys[keyCount++] = key;
                // Blanks rarely stand before the colon; after it, programs mostly write one,
                // which is stepped over without a round of the loop.
                if (*position != ':') {
                    position = skipBlanksFrom(position);
                    if (*position != ':')
                        return 0;
                }
                position = skipBlanksFrom(position + (position[1] == ' ' ? 2 : 1));
            } else if (count < 10) {
                indexKey[0] = static_cast<char>('0' + count);
                key = std::string_view(indexKey, 1);
            } else {
                const auto [last, error] =
                    std::to_chars(indexKey, indexKey + sizeof indexKey, count);
                key = std::string_view(indexKey, static_cast<size_t>(last - indexKey));
            }
            ++count;
            if constexpr (ChecksRoom)
                makeRoom(key.size() + ElementRoom);
            const char first = *position;
            if (first == '"') {
                const char *const stringStart = position + 1;
                const char *const stringEnd = quotedRunEnd<EndsString>(stringStart);
                if (stringEnd >= end)
                    return 0;
                std::string_view string;
                if (*stringEnd == '"') [[likely]] {
                    string = std::string_view(stringStart,
                                              static_cast<size_t>(stringEnd - stringStart));
                    position = stringEnd + 1;
                } else {
                    position = decodeString(text, begin, end, position);
                    if (position == nullptr)
                        return 0;
                    string = m_decoded;
                }
                widensIntegers = false;
                if (SavesAsPlainString(string)) [[likely]] {
                    if constexpr (ChecksRoom)
                        makeRoom(key.size() + string.size() + StringElementRoom);
                    next = putString(putElementStart(next, TBsonType::String, key), string);
                } else {
                    m_element.Clear();
                    SaveBSONStringElement(m_element, key, string);
                    if constexpr (ChecksRoom)
                        makeRoom(m_element.Size());
                    std::memcpy(next, m_element.Memory(), m_element.Size());
                    next += m_element.Size();
                }
            } else if (first == '-' || isDigit(first)) {
                TEncodedNumber number;
                if (!readNumber(text, begin, position, number, m_value, m_failure))
                    return 0;
                // Arrays: an Int32 after only 64-bit integers is widened, as the reader does.
                if (!isObject) {
                    if (count == 1)
                        widensIntegers = number.Type == TBsonType::Int64;
                    else if (number.Type == TBsonType::Int32 && widensIntegers)
                        number.Type = TBsonType::Int64;
                    else if (number.Type != TBsonType::Int64)
                        widensIntegers = false;
                }
                next = putNumber(next, key, number);
            } else if (first == '{' || first == '[') {
                if (level + 1 == m_levels.data() + MaxDepth)
                    return 0;
                const bool object = first == '{';
                next = putElementStart(next, object ? TBsonType::Document : TBsonType::Array,
                                       key);
                level->Count = count;
                level->KeyBits = keyBits;
                ++level;
                *level = TLevel{static_cast<size_t>(next - base), keyCount, 0, 0,
                                object};
                isObject = object;
                widensIntegers = false;
                count = 0;
                keyBits = 0;
                next += 4;
                ++position;
                opened = true;
                continue;
            } else {
                widensIntegers = false;
                if (std::memcmp(position, "true", 4) == 0 ||
                    std::memcmp(position, "false", 5) == 0) {
                    const bool truth = *position == 't';
                    position += truth ? 4 : 5;
                    next = putElementStart(next, TBsonType::Boolean, key);
                    *next++ = truth ? 1 : 0;
                } else if (std::memcmp(position, "null", 4) == 0) {
                    position += 4;
                    // Left out of objects, kept in arrays, as documents save it.
                    if (!isObject)
                        next = putElementStart(next, TBsonType::Null, key);
                } else {
                    return 0;
                }
            }
            if (static_cast<unsigned char>(*position) <= 32)
                position = skipBlanksFrom(position + 1);
        }
        opened = false;
        // After an item, or at an empty level's closer.
        for (;;) {
            if (*position == ',') {
                // Mostly one blank follows, stepped over without a round of the loop.
                position += position[1] == ' ' ? 2 : 1;
                break;
            }
            if (*position != closerOf(isObject))
                return 0;
            ++position;
            if constexpr (ChecksRoom)
                makeRoom(1);
            *next++ = 0;
            char *const length = base + level->LengthAt;
            StoreInt32LE(length, static_cast<int32_t>(next - length));
            keyCount = level->FirstKey;
            if (level == m_levels.data()) {
                if (skipBlanksFrom(position) != end)
                    return 0;
                return static_cast<size_t>(next - base);
            }
            --level;
            isObject = level->IsObject;
            // The level just closed was an element of it, which ends any widening.
            widensIntegers = false;
            count = level->Count;
            keyBits = level->KeyBits;
            position = skipBlanksFrom(position);
        }
    }
}

PBSONDocument JsonToBson(std::string_view text)
{
    const PBSONDocument document = NewBSONDocument();
    JsonIntoBson(text, *document);
    return document;
}

void JsonIntoBson(std::string_view text, IBSONDocument &document)
{
    // BSON strings and keys are UTF-8: a server refuses (or drops the connection on) others.
    if (!IsValidUtf8(text))
        throw EJsonDecodeException("JSON text is not valid UTF-8");
    TJsonReader reader(text, document);
    size_t position = reader.run();
    while (position < text.size() && isBlank(text[position]))
        ++position;
    if (position < text.size())
        throw EJsonDecodeException("JSON with unexpected data past end #" +
                                   decimalText(static_cast<int64_t>(reader.positionOf(position))));
}

size_t ParseJsonInto(std::string_view text, IBSONDocument &document)
{
    TJsonReader reader(text, document);
    return reader.positionOf(reader.run());
}

namespace {

// Walks a value depth-first through a stack of levels. Compact, or indented for people to read:
// two blanks per level, each document's members sorted by name (UTF-16 code unit order), arrays
// of plain values (binary data among them) on one line.
class TJsonWriter
{
public:
    explicit TJsonWriter(bool pretty) : m_pretty(pretty) { m_levels.reserve(32); }

    std::string write(const TVariant &value)
    {
        writeValue(value);
        run();
        return std::move(m_json);
    }
    std::string write(const IBSONDocument &document)
    {
        enterDocument(document);
        run();
        return std::move(m_json);
    }

private:
    void enterDocument(const IBSONDocument &document);
    void enterArray(const std::shared_ptr<TVariantArray> &array);
    // Writes a plain value, or enters a document or an array.
    void writeValue(const TVariant &value);
    void run();
    void newLine(size_t depth)
    {
        m_json += '\n';
        m_json.append(depth * 2, ' ');
    }

    bool m_pretty;
    std::string m_json;
    std::vector<TJsonLevel> m_levels;
};

void TJsonWriter::enterDocument(const IBSONDocument &document)
{
    if (m_levels.size() > 10000)
        throw EJsonEncodeException("Document nested too deeply" + elementPath(m_levels));
    TJsonLevel level;
    level.Elements = document.ToPairArray();
    level.Count = static_cast<size_t>(level.Elements->Count(0));
    if (m_pretty && level.Count > 1) {
        std::vector<std::u16string> keys;
        keys.reserve(level.Count);
        for (size_t index = 0; index < level.Count; ++index)
            keys.push_back(Utf8ToUtf16(level.Elements->Items()[index * 2].StringValue()));
        level.Order.resize(level.Count);
        for (size_t index = 0; index < level.Count; ++index)
            level.Order[index] = index;
        std::stable_sort(level.Order.begin(), level.Order.end(),
                         [&](size_t left, size_t right) { return keys[left] < keys[right]; });
    }
    m_levels.push_back(std::move(level));
    m_json += '{';
}

void TJsonWriter::enterArray(const std::shared_ptr<TVariantArray> &array)
{
    if (!array || array->DimensionCount() != 1)
        throw EJsonEncodeException("VarArray: multi-dimensional arrays not supported" +
                                   elementPath(m_levels));
    TJsonLevel level;
    level.IsDocument = false;
    level.Elements = array;
    level.Count = array->IsBytes() ? array->Bytes().size() : array->Items().size();
    level.Inline =
        m_pretty &&
        (array->IsBytes() ||
         std::none_of(array->Items().begin(), array->Items().end(),
                      [](const TVariant &item) { return item.IsArray() || item.IsObjectKind(); }));
    m_levels.push_back(std::move(level));
    m_json += '[';
}

void TJsonWriter::run()
{
    while (!m_levels.empty()) {
        TJsonLevel &level = m_levels.back();
        if (level.Index >= level.Count) {
            if (m_pretty && !level.Inline && level.Count > 0)
                newLine(m_levels.size() - 1);
            m_json += level.IsDocument ? '}' : ']';
            m_levels.pop_back();
            continue;
        }
        if (level.Index > 0)
            m_json += m_pretty && level.Inline ? ", " : ",";
        if (m_pretty && !level.Inline)
            newLine(m_levels.size());
        TVariant element;
        if (level.IsDocument) {
            const size_t member = level.memberAt(level.Index);
            m_json += '"';
            AppendJsonEscaped(m_json, level.Elements->Items()[member * 2].StringValue());
            m_json += m_pretty ? "\": " : "\":";
            element = level.Elements->Items()[member * 2 + 1];
        } else {
            element = level.Elements->Element(level.Index);
        }
        ++level.Index;
        writeValue(element);
    }
}

void TJsonWriter::writeValue(const TVariant &element)
{
    const TVarType kind = element.Kind();
    if (kind & varArray) {
        enterArray(element.ArrayValue());
        return;
    }
    if (kind & varByRef)
        throw EJsonEncodeException("VarByRef: not implemented" + elementPath(m_levels));
    if (element.IsIntegerKind()) {
        m_json += decimalText(element.IntegerValue());
        return;
    }
    switch (kind) {
    case varNull:
        m_json += "null";
        break;
    case varSingle:
    case varDouble:
    case varCurrency:
        m_json += floatText(element.FloatValue());
        break;
    case varDate:
        m_json += dateText(element.DateValue());
        break;
    case varOleStr:
        m_json += '"';
        AppendJsonEscaped(m_json, element.StringValue());
        m_json += '"';
        break;
    case varBoolean:
        m_json += element.BooleanValue() ? "true" : "false";
        break;
    case varDecimal: {
        char text[Decimal128TextSize];
        m_json += m_pretty ? "{\"$numberDecimal\": \"" : "{\"$numberDecimal\":\"";
        m_json.append(text, Decimal128ToChars(element.Decimal128Value(), text));
        m_json += "\"}";
        break;
    }
    case varDispatch:
    case varUnknown: {
        if (!element.ObjectValue()) {
            m_json += "null";
            break;
        }
        const PBSONDocument embedded = element.DocumentValue();
        if (!embedded)
            throw EJsonEncodeException("No supported interface found on object" +
                                       elementPath(m_levels));
        enterDocument(*embedded);
        break;
    }
    default: {
        throw EJsonEncodeException("Unsupported variant type " + HexNumber(kind, 4) +
                                   elementPath(m_levels));
    }
    }
}

} // namespace

TVariant ReadShellValue(std::string_view text, size_t &position)
{
    TJsonReader reader(text, position);
    TVariant value = reader.runValue();
    position = reader.position();
    return value;
}

std::string BsonToJson(const IBSONDocument &document)
{
    return TJsonWriter(false).write(document);
}

std::string PrettyJson(const IBSONDocument &document)
{
    return TJsonWriter(true).write(document);
}

std::string PrettyJson(const TVariant &value)
{
    return TJsonWriter(true).write(value);
}
