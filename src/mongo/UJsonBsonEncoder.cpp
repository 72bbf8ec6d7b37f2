#include "UJsonBsonEncoder.h"

#include "UJsonText.h"
#include "UUtf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The encoder reads a copy of the text followed by these bytes, all quotes: every scan (blanks,
// digits, words, quoted texts) stops at the first of them at the latest, so that only its end
// needs comparing with the text's end, not each byte it passes. Sixteen bytes may be read at
// once from any position up to just past the first of them.
constexpr size_t EncoderPadding = 32;

// The powers of ten a double holds exactly, as far as a number of nineteen digits needs them.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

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
// Bytes from 0x80 up end a run as well, for their UTF-8 sequences to be checked.
constexpr unsigned char EndsString = 1;
constexpr unsigned char EndsKey = 2;

constexpr std::array<unsigned char, 256> quotedRunEnds()
{
    std::array<unsigned char, 256> ends{};
    ends['"'] = EndsString | EndsKey;
    ends['\\'] = EndsString | EndsKey;
    ends[0] = EndsKey;
    for (size_t byte = 0x80; byte < 0x100; ++byte)
        ends[byte] = EndsString | EndsKey;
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
template <unsigned char Ends> inline const char *quotedRunEnd(const char *position)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i backslashes = _mm_set1_epi8('\\');
    for (;; position += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(position));
        __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, backslashes));
        if constexpr ((Ends & EndsKey) != 0)
            ends = _mm_or_si128(ends, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        // The high bits are the bytes from 0x80 up.
        const auto endBits = static_cast<unsigned>(_mm_movemask_epi8(ends)) |
                             static_cast<unsigned>(_mm_movemask_epi8(bytes));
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

// Passes the UTF-8 sequences from the position on, up to the next byte below 0x80; answers
// where that byte is, or nothing at a byte that is no valid sequence's. Strict as DecodeUtf8:
// no overlong forms, no surrogates, nothing above U+10FFFF. A sequence cut short by the text's
// end meets the padding's quotes, which are no continuation bytes.
inline const char *passUtf8(const char *position)
{
    const auto continues = [](const char *byte) {
        return (static_cast<unsigned char>(*byte) & 0xC0) == 0x80;
    };
    for (;;) {
        const auto lead = static_cast<unsigned char>(*position);
        if (lead < 0x80)
            return position;
        const auto second = static_cast<unsigned char>(position[1]);
        if (lead >= 0xC2 && lead <= 0xDF) {
            if ((second & 0xC0) != 0x80)
                return nullptr;
            position += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // E0 needs A0..BF after it (no overlong form), ED 80..9F (no surrogate).
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (second < low || second > high || !continues(position + 2))
                return nullptr;
            position += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // F0 needs 90..BF after it (no overlong form), F4 80..8F (up to U+10FFFF).
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            if (second < low || second > high || !continues(position + 2) ||
                !continues(position + 3))
                return nullptr;
            position += 4;
        } else {
            return nullptr;
        }
    }
}

// The end of a quoted text's plain run past its valid UTF-8 sequences: at a quote, a backslash
// (or for keys a NUL byte); nothing at bytes that are no UTF-8. Bytes the encoder copies as
// they are would otherwise make BSON a server refuses; checked here, they are read once.
template <unsigned char Ends> inline const char *checkedRunEnd(const char *position)
{
    for (;;) {
        position = quotedRunEnd<Ends>(position);
        if (static_cast<unsigned char>(*position) < 0x80) [[likely]]
            return position;
        position = passUtf8(position);
        if (position == nullptr)
            return nullptr;
    }
}

// Bytes after a number's digits that make it more than the integer or the decimal that
// readNumber reads: after the integer digits a fraction or an exponent, after the fraction's
// an exponent, a second point or a sign (which ScanJsonNumber reads otherwise, or declines).
constexpr unsigned char ExtendsInteger = 1;
constexpr unsigned char ExtendsDecimal = 2;

constexpr std::array<unsigned char, 256> numberExtensions()
{
    std::array<unsigned char, 256> extensions{};
    extensions['.'] = ExtendsInteger | ExtendsDecimal;
    extensions['e'] = ExtendsInteger | ExtendsDecimal;
    extensions['E'] = ExtendsInteger | ExtendsDecimal;
    extensions['+'] = ExtendsDecimal;
    extensions['-'] = ExtendsDecimal;
    return extensions;
}

constexpr std::array<unsigned char, 256> NumberExtensions = numberExtensions();

inline bool extends(char character, unsigned char kind)
{
    return (NumberExtensions[static_cast<unsigned char>(character)] & kind) != 0;
}

// A number element's type and value, as written.
struct TEncodedNumber
{
    TBsonType Type = TBsonType::Int32;
    int64_t Integer = 0;
    double Float = 0;
};

// The number at the position by ScanJsonNumber, moving past it.
bool scanEncodedNumber(std::string_view text, const char *begin, const char *&position,
                       TEncodedNumber &number, TVariant &value, std::string &failure)
{
    auto offset = static_cast<size_t>(position - begin);
    if (!ScanJsonNumber(text, offset, value, failure))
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
// nineteen digits are read here, everything else by ScanJsonNumber, whose values these are. For a
// decimal whose digits make an integer of at most 2^53, that integer and the power of ten are
// exact doubles and one division rounds correctly, as ScanJsonNumber's conversion does. Inline in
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
        if (!extends(*digit, ExtendsInteger)) {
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
            if (fractionDigits != 0 && integerDigits + fractionDigits <= 19 &&
                !extends(*digit, ExtendsDecimal)) {
                if (magnitude <= (uint64_t(1) << 53)) {
                    const double quotient =
                        static_cast<double>(magnitude) / ExactPowersOfTen[fractionDigits];
                    number.Type = TBsonType::Double;
                    number.Float = negative ? -quotient : quotient;
                    position = digit;
                    return true;
                }
                // A double's seventeen digits, mostly: from_chars rounds correctly, as
                // ScanJsonNumber's conversion does, so both give the one nearest double,
                // without the second scan of the digits.
                double nearest = 0;
                const auto [end, error] = std::from_chars(position, digit, nearest);
                if (error == std::errc() && end == digit) {
                    number.Type = TBsonType::Double;
                    number.Float = nearest;
                    position = digit;
                    return true;
                }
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
// clear cannot be among the object's keys so far, and is not compared with each. Every key
// the encoder reads has a byte before it and one after it (its quotes in the text's copy, or
// those of a decoded key's copy), so that an empty key needs no case of its own: its outer
// bytes are those quotes.
inline uint64_t keyBit(std::string_view key)
{
    const char *const data = key.data();
    const size_t index = key.size() * 8 + static_cast<unsigned char>(data[0]) +
                         static_cast<unsigned char>(data[key.size() - 1]) * 4;
    return uint64_t(1) << (index % 64);
}

// The two bytes at the position as one number, for separators compared in one step.
inline uint16_t bytePairAt(const char *position)
{
    uint16_t pair = 0;
    std::memcpy(&pair, position, sizeof pair);
    return pair;
}

// Two bytes as bytePairAt reads them.
constexpr uint16_t bytePair(char first, char second)
{
    const auto low = static_cast<unsigned char>(first);
    const auto high = static_cast<unsigned char>(second);
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<uint16_t>(low | high << 8);
    else
        return static_cast<uint16_t>(high | low << 8);
}

constexpr uint16_t CommaBlank = bytePair(',', ' ');
constexpr uint16_t ColonBlank = bytePair(':', ' ');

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
    // Bytes that are no UTF-8 (checked where the strings and keys are read: outside them,
    // any byte from 0x80 up is declined anyway) leave it to the reader, which says why.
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
    // Padded as the text's copy is, for the key's copy into the document, and with a quote
    // in front, as keyBit reads the byte before a key.
    kept.assign(1, '"');
    kept.append(key);
    kept.append(KeyCopySize, '\0');
    return std::string_view(kept.data() + 1, key.size());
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
        const char *const runEnd = checkedRunEnd<EndsString>(run);
        if (runEnd == nullptr)
            return nullptr;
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
    const auto start = static_cast<size_t>(position - begin);
    auto offset = start;
    bool closed = false;
    if (DecodeJsonQuoted(text, offset, m_text, closed) || !closed ||
        !IsValidUtf8(text.substr(start, offset - start)))
        return nullptr;
    const size_t decodedSize = m_text.size();
    m_text.append(KeyCopySize, '\0');
    m_decoded = std::string_view(m_text.data(), decodedSize);
    return begin + offset;
}

// What each step asks of the open level is kept in members of the pass, the rest in the
// encoder's m_levels: the pass lives in the registers of encodeWith, into which its steps are
// inlined, while the bytes written through char pointers might be any member of the encoder,
// whose members would be read again after each write.
template <bool ChecksRoom> class TJsonBsonEncoder::TPass
{
public:
    TPass(TJsonBsonEncoder &encoder, std::string_view text, char *target)
        : m_encoder(encoder), m_text(text), m_base(target)
    {}

    // The document's size, or zero for a text the encoder does not take.
    size_t run();

private:
    // What the pass does next.
    enum class TStep
    {
        // At an item's first byte (or blanks before it).
        Item,
        // After an item, or at an empty level's closer: a comma, or closers.
        Closing,
        Finished,
        Declined
    };

    // The padded copy of the text, the first brace, the levels and the room.
    bool start();
    // At an object member's opening quote: its key, checked against the object's others, and
    // the colon; false for a text the encoder does not take.
    bool readMemberKey(std::string_view &key);
    // An array element's index as its key, written into the buffer.
    std::string_view indexKey(char *buffer) const;
    // The value's element under the key; false for a text the encoder does not take.
    bool putStringValue(std::string_view key);
    bool putNumberValue(std::string_view key);
    // true, false and null.
    bool putWordValue(std::string_view key);
    // An item: its key (objects), its value, and the separator after it where it is ", ".
    TStep readItem(char *indexBuffer);
    // At "{" or "[": the element under the key, its length to come, and the level it opens,
    // past the blanks after the opener.
    bool openLevel(std::string_view key);
    // After an item, or at an empty level's closer: a comma, or the closers that follow.
    TStep closeLevels();
    void makeRoom(size_t count);

    TJsonBsonEncoder &m_encoder;
    const std::string_view m_text;
    const char *m_begin = nullptr;
    const char *m_end = nullptr;
    const char *m_position = nullptr;
    // Where the document starts: the target, or m_bytes after it has grown.
    char *m_base;
    char *m_next = nullptr;
    char *m_bytesEnd = nullptr;
    TLevel *m_level = nullptr;
    // The outermost level and the innermost one allowed, kept here for the same reason.
    TLevel *m_firstLevel = nullptr;
    TLevel *m_lastLevel = nullptr;
    bool m_isObject = true;
    bool m_widensIntegers = false;
    // Arrays: the elements so far, whose count is the next one's key (objects need none).
    uint32_t m_count = 0;
    uint64_t m_keyBits = 0;
    std::string_view *m_keys = nullptr;
    size_t m_keyCount = 0;
};

template <bool ChecksRoom>
[[gnu::always_inline]] inline size_t TJsonBsonEncoder::TPass<ChecksRoom>::run()
{
    if (!start())
        return 0;
    char indexBuffer[24];
    // An empty document closes at once.
    TStep step = *m_position == '}' ? TStep::Closing : TStep::Item;
    for (;;) {
        switch (step) {
        case TStep::Item:
            step = readItem(indexBuffer);
            break;
        case TStep::Closing:
            step = closeLevels();
            break;
        case TStep::Finished:
            return static_cast<size_t>(m_next - m_base);
        case TStep::Declined:
            return 0;
        }
    }
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline typename TJsonBsonEncoder::TPass<ChecksRoom>::TStep
TJsonBsonEncoder::TPass<ChecksRoom>::readItem(char *indexBuffer)
{
    std::string_view key;
    if (m_isObject) {
        if (!readMemberKey(key))
            return TStep::Declined;
    } else {
        key = indexKey(indexBuffer);
        ++m_count;
    }
    makeRoom(key.size() + ElementRoom);
    bool taken = false;
    for (;;) {
        const char first = *m_position;
        if (first == '"') {
            taken = putStringValue(key);
        } else if (first == '-' || isDigit(first)) {
            taken = putNumberValue(key);
        } else if (first == '{' || first == '[') {
            if (!openLevel(key))
                return TStep::Declined;
            return *m_position == closerOf(m_isObject) ? TStep::Closing : TStep::Item;
        } else if (static_cast<unsigned char>(first) <= 32) {
            // Blanks before a value are rare: the separators pass the one blank they mostly
            // hold, and only a value's first byte tells that more follow.
            m_position = skipBlanksFrom(m_position);
            continue;
        } else {
            taken = putWordValue(key);
        }
        break;
    }
    if (!taken)
        return TStep::Declined;
    // The server prints ", " between items, as most programs do: one comparison.
    if (bytePairAt(m_position) == CommaBlank) [[likely]] {
        m_position += 2;
        return TStep::Item;
    }
    m_position = skipBlanksFrom(m_position);
    return TStep::Closing;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline bool TJsonBsonEncoder::TPass<ChecksRoom>::start()
{
    const size_t size = m_text.size();
    std::string &copy = m_encoder.m_copy;
    if (copy.size() < size + EncoderPadding)
        copy.resize(size + EncoderPadding);
    std::memcpy(copy.data(), m_text.data(), size);
    std::memset(copy.data() + size, '"', EncoderPadding);
    m_begin = copy.data();
    m_end = m_begin + size;
    m_position = skipBlanksFrom(m_begin);
    if (*m_position != '{')
        return false;
    m_position = skipBlanksFrom(m_position + 1);
    std::vector<TLevel> &levels = m_encoder.m_levels;
    if (levels.size() < MaxDepth)
        levels.resize(MaxDepth);
    m_firstLevel = levels.data();
    m_lastLevel = m_firstLevel + MaxDepth - 1;
    // Every key has two quotes and a colon of its own (the last one read may lack the colon),
    // so a text has at most a third of its bytes and one keys: room for them all is made
    // once, not checked for each. Long texts, whose room is checked anyway, get slots as their
    // keys come: a third of a text of megabytes would be a memory out of all proportion.
    std::vector<std::string_view> &keyViews = m_encoder.m_keyViews;
    if constexpr (!ChecksRoom) {
        if (keyViews.size() < size / 3 + 1)
            keyViews.resize(size / 3 + 1);
    } else if (keyViews.empty()) {
        keyViews.resize(64);
    }
    m_encoder.m_escapedKeyCount = 0;
    if constexpr (ChecksRoom) {
        std::string &bytes = m_encoder.m_bytes;
        if (bytes.size() < ElementRoom)
            bytes.resize(ElementRoom);
        m_base = bytes.data();
        m_bytesEnd = m_base + bytes.size();
    }
    m_next = m_base + 4;
    m_level = m_firstLevel;
    *m_level = TLevel{0, 0, 0, 0, true};
    m_keys = keyViews.data();
    return true;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline void TJsonBsonEncoder::TPass<ChecksRoom>::makeRoom(size_t count)
{
    if constexpr (ChecksRoom) {
        if (static_cast<size_t>(m_bytesEnd - m_next) < count) {
            m_next = m_encoder.growBytes(m_next, count, m_bytesEnd);
            m_base = m_encoder.m_bytes.data();
        }
    }
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline bool
TJsonBsonEncoder::TPass<ChecksRoom>::readMemberKey(std::string_view &key)
{
    if (*m_position != '"') {
        // After a comma without its blank, or with more than one.
        m_position = skipBlanksFrom(m_position);
        if (*m_position != '"')
            return false;
    }
    const char *const keyStart = m_position + 1;
    const char *const keyEnd = checkedRunEnd<EndsKey>(keyStart);
    if (keyEnd == nullptr || keyEnd >= m_end)
        return false;
    if (*keyEnd != '"') [[unlikely]] {
        const auto start = static_cast<size_t>(m_position - m_begin);
        auto offset = start;
        bool closed = false;
        if (DecodeJsonQuoted(m_text, offset, m_encoder.m_key, closed) || !closed ||
            m_encoder.m_key.find('\0') != std::string::npos ||
            !IsValidUtf8(m_text.substr(start, offset - start)))
            return false;
        key = m_encoder.keptKey(m_encoder.m_key);
        m_position = m_begin + offset;
    } else {
        key = std::string_view(keyStart, static_cast<size_t>(keyEnd - keyStart));
        m_position = keyEnd + 1;
    }
    if (key.size() == 14 && key == "$numberDecimal")
        return false;
    const uint64_t bit = keyBit(key);
    if ((m_keyBits & bit) != 0 && m_encoder.hasKey(m_level->FirstKey, m_keyCount, key))
        [[unlikely]]
        return false;
    m_keyBits |= bit;
    if constexpr (ChecksRoom) {
        std::vector<std::string_view> &keyViews = m_encoder.m_keyViews;
        if (m_keyCount == keyViews.size()) {
            keyViews.resize(m_keyCount * 2);
            m_keys = keyViews.data();
        }
    }
    m_keys[m_keyCount++] = key;
    // The server prints ": ", as most programs do: one comparison. Blanks rarely stand
    // before the colon; those after it the value's reading passes.
    if (bytePairAt(m_position) == ColonBlank) [[likely]] {
        m_position += 2;
        return true;
    }
    if (*m_position != ':') {
        m_position = skipBlanksFrom(m_position);
        if (*m_position != ':')
            return false;
    }
    ++m_position;
    return true;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline std::string_view
TJsonBsonEncoder::TPass<ChecksRoom>::indexKey(char *buffer) const
{
    if (m_count < 10) {
        buffer[0] = static_cast<char>('0' + m_count);
        return std::string_view(buffer, 1);
    }
    const auto [last, error] = std::to_chars(buffer, buffer + 24, m_count);
    return std::string_view(buffer, static_cast<size_t>(last - buffer));
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline bool
TJsonBsonEncoder::TPass<ChecksRoom>::putStringValue(std::string_view key)
{
    const char *const stringStart = m_position + 1;
    const char *const stringEnd = checkedRunEnd<EndsString>(stringStart);
    if (stringEnd == nullptr || stringEnd >= m_end)
        return false;
    std::string_view string;
    if (*stringEnd == '"') [[likely]] {
        string = std::string_view(stringStart, static_cast<size_t>(stringEnd - stringStart));
        m_position = stringEnd + 1;
    } else {
        m_position = m_encoder.decodeString(m_text, m_begin, m_end, m_position);
        if (m_position == nullptr)
            return false;
        string = m_encoder.m_decoded;
    }
    m_widensIntegers = false;
    if (SavesAsPlainString(string)) [[likely]] {
        makeRoom(key.size() + string.size() + StringElementRoom);
        m_next = putString(putElementStart(m_next, TBsonType::String, key), string);
        return true;
    }
    TMemoryStream &element = m_encoder.m_element;
    element.Clear();
    SaveBSONStringElement(element, key, string);
    makeRoom(element.Size());
    std::memcpy(m_next, element.Memory(), element.Size());
    m_next += element.Size();
    return true;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline bool
TJsonBsonEncoder::TPass<ChecksRoom>::putNumberValue(std::string_view key)
{
    TEncodedNumber number;
    if (!readNumber(m_text, m_begin, m_position, number, m_encoder.m_value, m_encoder.m_failure))
        return false;
    // Arrays: an Int32 after only 64-bit integers is widened, as the reader does.
    if (!m_isObject) {
        if (m_count == 1)
            m_widensIntegers = number.Type == TBsonType::Int64;
        else if (number.Type == TBsonType::Int32 && m_widensIntegers)
            number.Type = TBsonType::Int64;
        else if (number.Type != TBsonType::Int64)
            m_widensIntegers = false;
    }
    m_next = putNumber(m_next, key, number);
    return true;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline bool
TJsonBsonEncoder::TPass<ChecksRoom>::putWordValue(std::string_view key)
{
    m_widensIntegers = false;
    if (std::memcmp(m_position, "true", 4) == 0 || std::memcmp(m_position, "false", 5) == 0) {
        const bool truth = *m_position == 't';
        m_position += truth ? 4 : 5;
        m_next = putElementStart(m_next, TBsonType::Boolean, key);
        *m_next++ = truth ? 1 : 0;
        return true;
    }
    if (std::memcmp(m_position, "null", 4) == 0) {
        m_position += 4;
        // Left out of objects, kept in arrays, as documents save it.
        if (!m_isObject)
            m_next = putElementStart(m_next, TBsonType::Null, key);
        return true;
    }
    return false;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline bool
TJsonBsonEncoder::TPass<ChecksRoom>::openLevel(std::string_view key)
{
    if (m_level == m_lastLevel)
        return false;
    const bool object = *m_position == '{';
    m_next = putElementStart(m_next, object ? TBsonType::Document : TBsonType::Array, key);
    m_level->Count = m_count;
    m_level->KeyBits = m_keyBits;
    ++m_level;
    *m_level = TLevel{static_cast<size_t>(m_next - m_base), m_keyCount, 0, 0, object};
    m_isObject = object;
    m_widensIntegers = false;
    m_count = 0;
    m_keyBits = 0;
    m_next += 4;
    m_position = skipBlanksFrom(m_position + 1);
    return true;
}

template <bool ChecksRoom>
[[gnu::always_inline]] inline typename TJsonBsonEncoder::TPass<ChecksRoom>::TStep
TJsonBsonEncoder::TPass<ChecksRoom>::closeLevels()
{
    for (;;) {
        if (*m_position == ',') {
            // Mostly one blank follows, stepped over without a round of the loop.
            m_position += m_position[1] == ' ' ? 2 : 1;
            return TStep::Item;
        }
        if (*m_position != closerOf(m_isObject))
            return TStep::Declined;
        ++m_position;
        makeRoom(1);
        *m_next++ = 0;
        char *const length = m_base + m_level->LengthAt;
        StoreInt32LE(length, static_cast<int32_t>(m_next - length));
        m_keyCount = m_level->FirstKey;
        if (m_level == m_firstLevel)
            return skipBlanksFrom(m_position) == m_end ? TStep::Finished : TStep::Declined;
        --m_level;
        m_isObject = m_level->IsObject;
        // The level just closed was an element of it, which ends any widening.
        m_widensIntegers = false;
        m_count = m_level->Count;
        m_keyBits = m_level->KeyBits;
        m_position = skipBlanksFrom(m_position);
    }
}

template <bool ChecksRoom> size_t TJsonBsonEncoder::encodeWith(std::string_view text, char *target)
{
    TPass<ChecksRoom> pass(*this, text, target);
    return pass.run();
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
