/*
 * Reads relaxed JSON, and for ReadShellValue the shell's notation, into BSON documents and
 * variants with one reader that walks the text by a byte position. An explicit stack of containers
 * stands in for recursion. readContainers takes one member or element at a time: readMemberKey
 * reads an object's key, openObject or openArray push a level, readScalar reads a leaf value, and
 * closeEnded pops every closer that follows. Objects write each member into their target document
 * as soon as it is read. Arrays buffer their values and become one typed array only when they
 * close, stored then under the key kept at opening.
 */
#include "UJsonReader.h"

#include "UJsonText.h"
#include "UStringUtils.h"
#include "UUtf8.h"
#include "UValueTextHelpers.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every byte up to 32 counts, so control codes and NUL are skipped like spaces; the cast keeps
// UTF-8 bytes of 128 and up from reading as negative and so as blank.
bool isBlank(char character)
{
    return static_cast<unsigned char>(character) <= 32;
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
    // For instance [5000000000, 1]: the first sets varInt64, the 32-bit second is widened and the
    // kind stays; [1, 5000000000] instead ends as varVariant, as does any mix such as [1, "a"].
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
    // The document is written into as members are read, so if parsing throws it keeps whatever was
    // stored before the throw.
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
        // Example: after the two-byte UTF-8 character é, byte position 2 has one UTF-16 unit
        // before it and gives 2.
        return Utf16Length(m_text.substr(0, bytePosition)) + 1;
    }

private:
    // One open object or array. Objects write into Target: the caller's document for the outer
    // one, Document (which it also keeps alive) for nested ones. Arrays hold Values and
    // ElementKind until closeArray makes one array of them; an empty array keeps varVariant.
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
    void readHexData(TVariant &value);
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

// The context is taken at the current position, so callers that want the message to point at an
// argument's start set m_position back first.
void TJsonReader::fail(const std::string &message)
{
    throw EJsonDecodeException(message + errorContext());
}

// The text is cut by UTF-16 units: up to eight before the position (after "..." once the position
// is past 8), the unit at it between >>> and <<<, then up to eight after. Example: at unit index
// 10 it gives (#11) with "..." and units 2 to 9, then >>> unit 10 <<<, then units 11 to 18. A
// position past the end is clamped to the text's length and marks an empty unit.
std::string TJsonReader::errorContext() const
{
    const std::u16string units = Utf8ToUtf16(m_text);
    const size_t index = Utf16Length(m_text.substr(0, std::min(m_position, m_text.size())));
    const size_t position = index + 1;
    std::string context = "\r\n(#" + std::to_string(position) + ")\"";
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
    if (const char *failure = DecodeJsonEscape(m_text, m_position, target))
        fail(failure);
}

// The quote character is whatever stands there; callers send single quotes here only in shell
// mode. The closed flag is not looked at.
void TJsonReader::readQuoted(std::string &target)
{
    // At the opening quote. An open string runs to the end; the open containers are reported
    // then.
    bool closed = false;
    if (const char *failure = DecodeJsonQuoted(m_text, m_position, target, closed))
        fail(failure);
}

// Runs up to a blank, colon or double quote, so commas and braces become part of the key, and a
// colon right away gives the empty key.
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

// Throws EConvertError with the scanner's text, not EJsonDecodeException, so the message carries
// no position.
TVariant TJsonReader::readNumber()
{
    TVariant value;
    std::string failure;
    if (!ScanJsonNumber(m_text, m_position, value, failure))
        throw EConvertError(failure);
    return value;
}

// Example: { "$numberDecimal" : "1.5" } becomes the decimal 1.5 with the position past the brace.
// The value must be one quoted text without backslashes and the object must hold nothing else; any
// other shape puts the position back on the brace for the caller to read an ordinary object.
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

// An array value counts as varVariant so a nested array never lends its own kind to the outer
// array's element kind.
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

// Dispatches on the first byte. expect skips blanks before each letter, so expectWord takes
// letters with blanks between them; that is what lets "new Date(" match "wDate(" past the blank. A
// byte that starts none of these answers false outside shell mode and goes to readShellScalar
// inside it.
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
        // The date text runs to the next quote and is wrapped again as ISODate("...") for
        // ParseISODateText.
        const size_t start = m_position;
        while (!atEnd() && m_text[m_position] != '"')
            ++m_position;
        const std::string_view dateText = m_text.substr(start, m_position - start);
        expectWord("\")", "JSON ISODate misspelled");
        std::string rebuilt = "ISODate(\"";
        rebuilt.append(dateText).append("\")");
        value.SetDate(ParseISODateText(rebuilt));
    } else if (first == 'H') {
        readHexData(value);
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

// Example: HexData(0, "0aff") gives the bytes 0a ff. Blanks may stand around the subtype and
// comma, but the subtype must be the single character 0, and the digits run to the next quote with
// no blanks skipped.
void TJsonReader::readHexData(TVariant &value)
{
    // HexData(0, "<hex digits>"): binary data of subtype 0, as the shell writes it; the rows
    // of an embedded table bring their blobs so.
    ++m_position;
    expectWord("exData(", "JSON HexData misspelled");
    skipBlanks();
    expect('0', "JSON HexData needs the subtype 0");
    skipBlanks();
    expect(',', "JSON HexData misspelled");
    skipBlanks();
    expect('"', "JSON HexData needs its bytes in quotes");
    const size_t start = m_position;
    while (!atEnd() && m_text[m_position] != '"')
        ++m_position;
    std::string bytes;
    if (!AssignHexBytes(bytes, m_text.substr(start, m_position - start))) {
        m_position = start;
        fail("JSON HexData needs hexadecimal digits");
    }
    expect('"', "JSON HexData misspelled");
    skipBlanks();
    expect(')', "JSON HexData misspelled");
    value = TVariant::FromBytes(bytes);
}

// Example: ( 42 ) and ("42") both give 42; a bare argument ends at a blank or the parenthesis, and
// expect skips blanks before the parenthesis.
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

// Example: /a[/]b/gi gives RegexMarker followed by /a[/]b/gi as a string. An escape pair is kept
// as typed, so \/ does not end the pattern. A line break or the end of text before the closing
// slash fails, as does an empty pattern, so // is refused. The flags are all letters that follow.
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

// Reads a word of letters and digits. ObjectId needs exactly 24 hex digits and is stored as the
// text ObjectIdText makes of their bytes. NumberInt(3000000000) fails while NumberLong(3000000000)
// gives a 64-bit value. Any other word puts the position back and answers false, so the caller's
// error points at the word's start.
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
        // Trim lets a quoted argument carry blanks, as in NumberLong(" 5 "); an empty or
        // non-numeric argument leaves number empty and reaches the error below.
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

// The outer container targets the caller's document. If the text ends before the outer brace
// closes, the message counts what is still open: {"a":[1 reports 2.
size_t TJsonReader::run()
{
    expect('{', "JSON doesn't define an object, \"{\" expected.");
    // Room for the usual nesting up front: one allocation instead of one per doubling.
    m_stack.reserve(8);
    TContainer outer;
    outer.Target = m_document;
    m_stack.push_back(std::move(outer));
    if (!readContainers())
        throw EJsonDecodeException("JSON with " + std::to_string(m_stack.size()) +
                                   " objects or arrays not closed");
    return m_position;
}

// An object is first tried as a decimal object; otherwise a new document becomes m_document and
// run fills it. An outer array has no enclosing container, so closeArray leaves it in
// m_outerArray.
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
            throw EJsonDecodeException("JSON with " + std::to_string(m_stack.size()) +
                                       " objects or arrays not closed");
        return std::move(m_outerArray);
    }
    if (!readScalar(value))
        fail("JSON Unrecognized value type");
    return value;
}

// justOpened waives the comma before a new container's first entry. A comma may be followed
// straight by a closer, which stores nothing, so [1,] reads as [1]. A wrong closer, as in [1}, is
// not taken by closeEnded, and the next turn fails on the missing comma.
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
            // Checked before opening, so at most MaxNestingDepth containers are open.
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

// At a closing brace no key is read, which lets empty objects and trailing commas through.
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

// When the element under the key already yields a document, the members go into it; otherwise a
// new document is stored under the key first. In an array the document is appended at once, so it
// keeps its place in order though filled later.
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

// In an object the key is kept because the array is stored only when it closes, when m_key may
// hold inner keys by then.
void TJsonReader::openArray()
{
    TContainer array;
    array.IsObject = false;
    array.Values.reserve(8);
    if (m_stack.back().IsObject)
        array.Key = m_key;
    m_stack.push_back(std::move(array));
}

// Takes every closer that follows, so ]}} closes three containers in one call. A closed object is
// already in its parent and is only popped; the outer object ends the read without being popped.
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

// The key is moved into a local before pop_back, since top refers into m_stack and dies with it.
// Example: {"a":[1,2]} builds a two-item array of the integers' kind and puts it under a when ] is
// read.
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

} // namespace

PBSONDocument JsonToBson(std::string_view text)
{
    const PBSONDocument document = NewBSONDocument();
    JsonIntoBson(text, *document);
    return document;
}

// Only blanks may follow the object: {"a":1} x fails, naming x's 1-based UTF-16 position.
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
                                   std::to_string(reader.positionOf(position)));
}

// Unlike JsonIntoBson, it neither checks UTF-8 nor looks past the object. Example: "{}" ends at
// byte 2, returned as 3.
size_t ParseJsonInto(std::string_view text, IBSONDocument &document)
{
    TJsonReader reader(text, document);
    return reader.positionOf(reader.run());
}

// The reader sees the whole text and only starts at position, so positions in messages count from
// the text's start; position changes only when nothing throws.
TVariant ReadShellValue(std::string_view text, size_t &position)
{
    TJsonReader reader(text, position);
    TVariant value = reader.runValue();
    position = reader.position();
    return value;
}
