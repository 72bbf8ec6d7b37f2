/*
 * Turns one row image of a rows event into text as the server's SELECT would print it, or into raw
 * bytes for binary columns. Decode walks the present-columns bitmap and the null bitmap read from
 * TBinlogBytes, and decodeValue reads each non-null column by its TBinlogColumnKind. Short texts
 * are built on the stack and copied into per-column m_buffers; other values stay as the views
 * bytes.Bytes returns. Value gives each column's text, turning byte values into hex through
 * AssignHex on first request and caching them in m_hex. Helpers format dates (moved to UTC through
 * a TSourceTimeZone), times, DECIMALs, floating numbers, INET6 and UUID addresses.
 */
#include "UBinlogRowImage.h"

#include "UBinlogBytes.h"
#include "UDateUtils.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bytes of a DECIMAL's group of fewer than nine digits, by its digits.
constexpr uint8_t DecimalGroupBytes[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
// Dividing six-digit microseconds by Powers10[6 - digits] keeps the leading digits: 123456 with 3
// digits gives 123.
constexpr uint32_t Powers10[10] = {1,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};

// Writes exactly count digits, zero-padded on the left and keeping only the lowest count digits:
// count 2 and value 7 give "07".
void putDigits(char *text, int count, int64_t value)
{
    for (int index = count - 1; index >= 0; --index) {
        text[index] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// A date and time as the fields read from the log, before any zone change; a month or day of 0 can
// occur and is left to readerDateText.
struct TLoggedDate
{
    int64_t Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    uint32_t Microsecond = 0;
};

// The microseconds of a fraction of fractionDigits digits, read as the log stores it.
uint32_t readFraction(TBinlogBytes &bytes, uint8_t digits)
{
    // The fraction takes 1, 2 or 3 big-endian bytes for 1-2, 3-4 or 5-6 digits, stored in
    // hundredths, ten-thousandths or millionths; the multiplier brings each to microseconds, so a
    // 2-digit 45 becomes 450000. Any other digit count reads no bytes and gives 0.
    switch (digits) {
    case 1:
    case 2:
        return static_cast<uint32_t>(bytes.Byte("fraction")) * 10000u;
    case 3:
    case 4:
        return static_cast<uint32_t>(bytes.Big(2, "fraction")) * 100u;
    case 5:
    case 6:
        return static_cast<uint32_t>(bytes.Big(3, "fraction"));
    default:
        return 0;
    }
}

// The server's own text of a DATE or DATETIME: what the reader passes on for a date with a
// month or day of 0.
size_t serverDateText(char *text, const TLoggedDate &date, bool hasTime, uint8_t digits)
{
    // Fixed layout: 10 characters for a date, 19 with a time, 20 plus digits with a fraction,
    // which keeps the column's digit count (2 digits and 450000 microseconds give ".45").
    putDigits(text, 4, date.Year);
    text[4] = '-';
    putDigits(text + 5, 2, date.Month);
    text[7] = '-';
    putDigits(text + 8, 2, date.Day);
    if (!hasTime)
        return 10;
    text[10] = ' ';
    putDigits(text + 11, 2, date.Hour);
    text[13] = ':';
    putDigits(text + 14, 2, date.Minute);
    text[16] = ':';
    putDigits(text + 17, 2, date.Second);
    if (digits == 0)
        return 19;
    text[19] = '.';
    putDigits(text + 20, digits, date.Microsecond / Powers10[6 - digits]);
    return 20u + digits;
}

// The reader's text of a date: yyyy-mm-ddThh:mm:ss and .fff when there is a fraction, moved to
// UTC from the zone when one is given; the zero date empty; a month or day of 0 as the
// server's text.
size_t readerDateText(char *text, TLoggedDate date, bool hasTime, uint8_t digits,
                      const TSourceTimeZone *zone)
{
    // A month or day of 0 is no civil date, so no zone move is tried; only the all-zero date
    // becomes empty text of length 0.
    if (date.Month == 0 || date.Day == 0) {
        if (date.Year == 0 && date.Month == 0 && date.Day == 0)
            return 0;
        return serverDateText(text, date, hasTime, digits);
    }
    if (zone) {
        // The local wall clock is counted as seconds since 1970 and the zone turns that into UTC
        // seconds.
        const int64_t days = DaysFromCivil(date.Year, static_cast<unsigned>(date.Month),
                                           static_cast<unsigned>(date.Day));
        const int64_t utc =
            zone->ToUtcSeconds(days * 86400 + date.Hour * 3600 + date.Minute * 60 + date.Second);
        // Floor division, so times before 1970 fall on the previous day: -1 gives day -1 and
        // second 86399.
        const int64_t utcDays = (utc >= 0 ? utc : utc - 86399) / 86400;
        const int64_t second = utc - utcDays * 86400;
        int year = 0;
        int month = 0;
        int day = 0;
        CivilFromDays(utcDays, year, month, day);
        // A year without four digits stays as written, as the reader leaves it.
        if (year >= 0 && year <= 9999) {
            date.Year = year;
            date.Month = month;
            date.Day = day;
            date.Hour = static_cast<int>(second / 3600);
            date.Minute = static_cast<int>(second / 60 % 60);
            date.Second = static_cast<int>(second % 60);
        }
    }
    // Always laid out with a time and no fraction, then the space becomes 'T', so a DATE prints as
    // yyyy-mm-ddT00:00:00 (or the moved time). The fraction is cut to milliseconds and shown only
    // when the microseconds are not zero: 450000 gives ".450", 400 gives ".000".
    serverDateText(text, date, true, 0);
    text[10] = 'T';
    if (date.Microsecond == 0)
        return 19;
    text[19] = '.';
    putDigits(text + 20, 3, date.Microsecond / 1000);
    return 23;
}

TLoggedDate dateOfSeconds(int64_t seconds, uint32_t microsecond)
{
    TLoggedDate date;
    // The same floor division as readerDateText, turning seconds since 1970 into a UTC calendar
    // date and clock.
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t second = seconds - days * 86400;
    int year = 0;
    CivilFromDays(days, year, date.Month, date.Day);
    date.Year = year;
    date.Hour = static_cast<int>(second / 3600);
    date.Minute = static_cast<int>(second / 60 % 60);
    date.Second = static_cast<int>(second % 60);
    date.Microsecond = microsecond;
    return date;
}

// [-]hh:mm:ss with the column's digits of fraction, as the server prints a TIME.
size_t timeText(char *text, bool negative, int64_t hours, int minutes, int seconds,
                uint32_t microsecond, uint8_t digits)
{
    // Hours get at least two digits and as many more as the value needs (5 gives "05", 123 gives
    // "123"); minutes and seconds always two.
    char *end = text;
    if (negative)
        *end++ = '-';
    if (hours < 10)
        *end++ = '0';
    end = std::to_chars(end, end + 8, hours).ptr;
    *end++ = ':';
    putDigits(end, 2, minutes);
    end += 2;
    *end++ = ':';
    putDigits(end, 2, seconds);
    end += 2;
    if (digits > 0) {
        *end++ = '.';
        putDigits(end, digits, microsecond / Powers10[6 - digits]);
        end += digits;
    }
    return static_cast<size_t>(end - text);
}

// DECIMAL's binary form: groups of nine digits in four big-endian bytes, shorter groups at
// both ends, the first bit flipped, and every byte inverted for a negative number.
size_t decimalText(char *text, std::string_view stored, uint8_t precision, uint8_t scale)
{
    // Worked case DECIMAL(18,9): nine integer digits make one full four-byte group and nine
    // fraction digits another, with no partial groups. Stored bytes 80 00 00 01 00 00 00 02 lose
    // their first bit to 00 00 00 01, read as integer 1 and fraction 000000002, giving
    // "1.000000002".
    const int integerDigits = precision - scale;
    const int leadingDigits = integerDigits % 9;
    const int integerGroups = integerDigits / 9;
    const int fractionGroups = scale / 9;
    const int trailingDigits = scale % 9;
    unsigned char bytes[32];
    std::memcpy(bytes, stored.data(), stored.size());
    // The first bit is set for a positive number, so a clear bit means negative. Then, after the
    // flip, every byte is complemented so that the groups read as the magnitude.
    const bool negative = (bytes[0] & 0x80) == 0;
    bytes[0] ^= 0x80;
    if (negative) {
        for (size_t index = 0; index < stored.size(); ++index)
            bytes[index] = static_cast<unsigned char>(~bytes[index]);
    }
    size_t offset = 0;
    // Reads count big-endian bytes at the shared offset, so the groups must be taken in stored
    // order, the leading partial group first.
    const auto group = [&bytes, &offset](int count) {
        uint32_t value = 0;
        for (int index = 0; index < count; ++index)
            value = (value << 8) | bytes[offset++];
        return value;
    };
    char *end = text + 1; // room for the sign
    bool started = false;
    // Leading zero groups print nothing; the first non-zero group prints unpadded and every later
    // group with its full zero padding, so 000000001 then 000000005 give "1000000005".
    const auto putIntegerGroup = [&end, &started](uint32_t value, int digits) {
        if (started) {
            putDigits(end, digits, value);
            end += digits;
        } else if (value != 0) {
            end = std::to_chars(end, end + 10, value).ptr;
            started = true;
        }
    };
    bool nonZero = false;
    if (leadingDigits > 0) {
        const uint32_t value = group(DecimalGroupBytes[leadingDigits]);
        nonZero |= value != 0;
        putIntegerGroup(value, leadingDigits);
    }
    for (int index = 0; index < integerGroups; ++index) {
        const uint32_t value = group(4);
        nonZero |= value != 0;
        putIntegerGroup(value, 9);
    }
    // An integer part of all zeros still shows "0", as in "0.50".
    if (!started)
        *end++ = '0';
    if (scale > 0) {
        *end++ = '.';
        for (int index = 0; index < fractionGroups; ++index) {
            const uint32_t value = group(4);
            nonZero |= value != 0;
            putDigits(end, 9, value);
            end += 9;
        }
        if (trailingDigits > 0) {
            const uint32_t value = group(DecimalGroupBytes[trailingDigits]);
            nonZero |= value != 0;
            putDigits(end, trailingDigits, value);
            end += trailingDigits;
        }
    }
    // The sign slot at text[0] is used only for a negative value that is not zero, so a negative
    // zero prints without "-"; otherwise the text moves left over the unused slot.
    char *start = text + 1;
    if (negative && nonZero) {
        *text = '-';
        start = text;
    }
    const size_t length = static_cast<size_t>(end - start);
    std::memmove(text, start, length);
    return length;
}

// The stored DECIMAL's byte size: four bytes per full nine-digit group plus the partial groups at
// both ends. decodeValue takes this many bytes before decimalText reads them.
size_t decimalBytes(uint8_t precision, uint8_t scale)
{
    const int integerDigits = precision - scale;
    return static_cast<size_t>(integerDigits / 9 * 4 + DecimalGroupBytes[integerDigits % 9] +
                               scale / 9 * 4 + DecimalGroupBytes[scale % 9]);
}

// INET6's text as the server writes it: groups in lower-case hexadecimal without leading zeros,
// the longest run of zero groups (the first of equal ones) as "::", and the IPv4-compatible and
// IPv4-mapped forms with the address in dotted decimal.
size_t inet6Text(char *text, const unsigned char *address)
{
    // Each pair of bytes becomes one big-endian 16-bit group.
    uint16_t groups[8];
    for (int index = 0; index < 8; ++index)
        groups[index] = static_cast<uint16_t>(address[index * 2] << 8 | address[index * 2 + 1]);
    int gapStart = -1;
    int gapLength = -1;
    // The strict > keeps the first of equal runs. Because gapLength starts at -1, a single zero
    // group also becomes the gap: groups 1,0,2,3,4,5,6,7 print "1::2:3:4:5:6:7".
    for (int index = 0; index < 8;) {
        if (groups[index] != 0) {
            ++index;
            continue;
        }
        int end = index;
        while (end < 8 && groups[end] == 0)
            ++end;
        if (end - index > gapLength) {
            gapStart = index;
            gapLength = end - index;
        }
        index = end;
    }
    // A gap at the start writes "::"; elsewhere it adds one ':' to the previous group's, so a gap
    // reaching the end leaves the text ending in "::", as in "1::".
    char *end = text;
    for (int index = 0; index < 8; ++index) {
        if (index == gapStart) {
            if (index == 0)
                *end++ = ':';
            *end++ = ':';
            index += gapLength - 1;
        } else if (index == 6 && gapStart == 0 &&
                   (gapLength == 6 || (gapLength == 5 && groups[5] == 0xffff))) {
            for (int part = 0; part < 4; ++part) {
                if (part > 0)
                    *end++ = '.';
                end = std::to_chars(end, end + 3, address[12 + part]).ptr;
            }
            return static_cast<size_t>(end - text);
        } else {
            end = std::to_chars(end, end + 4, groups[index], 16).ptr;
            if (index != 7)
                *end++ = ':';
        }
    }
    return static_cast<size_t>(end - text);
}

// Lower-case hex of the 16 bytes in stored order, with dashes before bytes 4, 6, 8 and 10: digits
// in groups of 8-4-4-4-12, always 36 characters.
size_t uuidText(char *text, const unsigned char *bytes)
{
    static const char digits[] = "0123456789abcdef";
    char *end = text;
    for (int index = 0; index < 16; ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10)
            *end++ = '-';
        *end++ = digits[bytes[index] >> 4];
        *end++ = digits[bytes[index] & 15];
    }
    return 36;
}

// The digits and the decimal point's place of the server's text of a number: 6 significant
// digits for a FLOAT, the shortest that reads back for a DOUBLE, trailing zeros dropped.
size_t significantDigits(double value, bool asFloat, char *digits, int &point)
{
    // FLOAT goes through printf with one digit before the point and five after; DOUBLE goes
    // through to_chars' shortest scientific form that reads back. Only digits before 'e' are kept,
    // the exponent is parsed after it, trailing zeros are dropped. point counts where the decimal
    // point falls from the first digit: 1234.5 gives digits 12345 and point 4.
    char scientific[40];
    size_t length = 0;
    if (asFloat) {
        length = static_cast<size_t>(std::snprintf(scientific, sizeof scientific, "%.5e", value));
    } else {
        length = static_cast<size_t>(std::to_chars(scientific, scientific + sizeof scientific,
                                                   value, std::chars_format::scientific)
                                         .ptr -
                                     scientific);
    }
    // d[.ddd]e[+-]xx
    size_t count = 0;
    size_t index = 0;
    for (; index < length && scientific[index] != 'e'; ++index) {
        if (scientific[index] >= '0' && scientific[index] <= '9')
            digits[count++] = scientific[index];
    }
    int exponent = 0;
    std::from_chars(scientific + index + 1 + (scientific[index + 1] == '+' ? 1 : 0),
                    scientific + length, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;
    point = exponent + 1;
    return count;
}

} // namespace

// The sign is taken off first using signbit, so -0.0 prints "-0". Zero is handled on its own since
// it has no significant digits.
size_t FormatServerDouble(double value, bool asFloat, char *text)
{
    char *end = text;
    if (std::signbit(value)) {
        *end++ = '-';
        value = -value;
    }
    if (value == 0) {
        *end++ = '0';
        return static_cast<size_t>(end - text);
    }
    char digits[24];
    int point = 0;
    const auto count = static_cast<int>(significantDigits(value, asFloat, digits, point));
    // Plain notation when point lies from -14 to 15, or beyond 15 while digits still follow it;
    // otherwise d.ddd and 'e' with the exponent. 0.00125 has point -2 and prints "0.00125"; 1e20
    // has one digit and point 21, and prints "1e20".
    if (point >= -14 && (point <= 15 || count > point)) {
        if (point <= 0) {
            *end++ = '0';
            *end++ = '.';
            for (int index = point; index < 0; ++index)
                *end++ = '0';
        }
        for (int index = 0; index < count; ++index) {
            *end++ = digits[index];
            if (index + 1 == point && index + 1 < count)
                *end++ = '.';
        }
        for (int index = count; index < point; ++index)
            *end++ = '0';
        return static_cast<size_t>(end - text);
    }
    *end++ = digits[0];
    if (count > 1) {
        *end++ = '.';
        std::memcpy(end, digits + 1, static_cast<size_t>(count - 1));
        end += count - 1;
    }
    *end++ = 'e';
    end = std::to_chars(end, end + 8, point - 1).ptr;
    return static_cast<size_t>(end - text);
}

// NULL and text values come straight from View. A byte value is turned into hex once and cached in
// m_hex until Decode resets that column's TValue.
std::string_view TBinlogRowImage::Value(int column)
{
    TValue &value = m_values[column];
    if (!value.Bytes || value.Null)
        return value.View;
    std::string &hex = m_hex[column];
    if (!value.HexReady) {
        AssignHex(hex, value.View);
        value.HexReady = true;
    }
    return hex;
}

// Copies text from the caller's stack buffer into the column's own m_buffers entry so that View
// outlives decodeValue; the view holds until that column is decoded again.
void TBinlogRowImage::setText(size_t index, std::string_view text)
{
    std::string &buffer = m_buffers[index];
    buffer.assign(text);
    m_values[index].View = buffer;
}

void TBinlogRowImage::Decode(const TBinlogTable &table, std::string_view present,
                             TBinlogBytes &bytes, const TSourceTimeZone *zone)
{
    // m_buffers and m_hex only grow, so each buffer keeps its capacity from row to row; m_values
    // follows the table's column count each time.
    const size_t count = table.Columns.size();
    m_values.resize(count);
    if (m_buffers.size() < count) {
        m_buffers.resize(count);
        m_hex.resize(count);
    }
    // The null bitmap has one bit per present column, not per table column, so present columns are
    // counted first: 9 of 10 present takes 2 bytes.
    size_t presentCount = 0;
    for (size_t index = 0; index < count; ++index)
        presentCount += (static_cast<uint8_t>(present[index / 8]) >> (index % 8)) & 1;
    const std::string_view nulls = bytes.Bytes((presentCount + 7) / 8, "null bitmap");
    size_t position = 0;
    for (size_t index = 0; index < count; ++index) {
        TValue &value = m_values[index];
        // Each column starts as a fresh TValue, so an absent or NULL column keeps the defaults;
        // position advances only for present columns, in step with the null bitmap.
        value = TValue();
        if (!((static_cast<uint8_t>(present[index / 8]) >> (index % 8)) & 1))
            continue;
        const bool isNull = (static_cast<uint8_t>(nulls[position / 8]) >> (position % 8)) & 1;
        ++position;
        if (isNull)
            continue;
        value.Null = false;
        // Values follow each other with no separators, so each decode must take exactly its
        // column's bytes or every later column reads wrongly.
        decodeValue(table.Columns[index], index, bytes, zone);
    }
}

void TBinlogRowImage::decodeValue(const TBinlogColumn &column, size_t index, TBinlogBytes &bytes,
                                  const TSourceTimeZone *zone)
{
    TValue &value = m_values[index];
    char text[96];
    switch (column.Kind) {
    case TBinlogColumnKind::Integer: {
        // column.Length is the byte width. For a signed column the shift moves the top stored bit
        // to bit 63 and the arithmetic right shift spreads it: a one-byte 0xFF becomes -1.
        const uint64_t raw = bytes.Little(column.Length, "integer");
        char *end = nullptr;
        if (column.Unsigned) {
            end = std::to_chars(text, text + sizeof text, raw).ptr;
        } else {
            const unsigned shift = 64 - column.Length * 8;
            const int64_t signedValue = static_cast<int64_t>(raw << shift) >> shift;
            end = std::to_chars(text, text + sizeof text, signedValue).ptr;
        }
        setText(index, std::string_view(text, static_cast<size_t>(end - text)));
        return;
    }
    case TBinlogColumnKind::Year: {
        // The byte counts years after 1900, with 0 for the zero year: 124 prints "2024".
        const uint8_t year = bytes.Byte("YEAR");
        putDigits(text, 4, year == 0 ? 0 : 1900 + year);
        setText(index, std::string_view(text, 4));
        return;
    }
    case TBinlogColumnKind::Decimal: {
        const std::string_view stored =
            bytes.Bytes(decimalBytes(column.Precision, column.Scale), "DECIMAL");
        setText(index,
                std::string_view(text, decimalText(text, stored, column.Precision, column.Scale)));
        return;
    }
    case TBinlogColumnKind::Float:
    case TBinlogColumnKind::Double: {
        double number = 0;
        if (column.Kind == TBinlogColumnKind::Float) {
            const auto raw = static_cast<uint32_t>(bytes.Little(4, "FLOAT"));
            float single = 0;
            std::memcpy(&single, &raw, sizeof single);
            number = single;
        } else {
            const uint64_t raw = bytes.Little(8, "DOUBLE");
            std::memcpy(&number, &raw, sizeof number);
        }
        // NoScale marks a column without declared digits. Otherwise snprintf is sized first with a
        // null buffer and the text is written straight into the column's buffer, whose extra
        // terminator byte is dropped afterwards: a scale of 2 and 3.14159 give "3.14".
        if (column.Scale != TBinlogColumn::NoScale) {
            // Declared digits after the point: printed with exactly those, correctly rounded.
            std::string &buffer = m_buffers[index];
            const int length = std::snprintf(nullptr, 0, "%.*f", column.Scale, number);
            buffer.resize(static_cast<size_t>(length) + 1);
            std::snprintf(buffer.data(), buffer.size(), "%.*f", column.Scale, number);
            buffer.resize(static_cast<size_t>(length));
            value.View = buffer;
            return;
        }
        const size_t length =
            FormatServerDouble(number, column.Kind == TBinlogColumnKind::Float, text);
        setText(index, std::string_view(text, length));
        return;
    }
    case TBinlogColumnKind::Boolean: {
        // Any non-zero byte makes the value true, whatever the column's byte count.
        const std::string_view bits = bytes.Bytes(column.Length, "BIT");
        bool set = false;
        for (const char byte : bits)
            set |= byte != 0;
        value.View = set ? "True" : "False";
        return;
    }
    case TBinlogColumnKind::Bit:
        // The bytes stay raw; Value shows them as hex.
        value.View = bytes.Bytes(column.Length, "BIT");
        value.Bytes = true;
        return;
    case TBinlogColumnKind::Date: {
        // Three little-endian bytes: day in the low 5 bits, month in the next 4, year above, so
        // 2024-03-15 is 2024*512 + 3*32 + 15.
        const auto raw = static_cast<uint32_t>(bytes.Little(3, "DATE"));
        TLoggedDate date;
        date.Day = static_cast<int>(raw & 31);
        date.Month = static_cast<int>((raw >> 5) & 15);
        date.Year = raw >> 9;
        setText(index, std::string_view(text, readerDateText(text, date, false, 0, zone)));
        return;
    }
    case TBinlogColumnKind::Time: {
        // A signed three-byte hhmmss decimal number, sign-extended from 24 bits: -12345 reads as
        // hours 1, minutes 23 and seconds 45, and prints "-01:23:45".
        auto raw = static_cast<int64_t>(bytes.Little(3, "TIME"));
        if (raw & 0x800000)
            raw -= 0x1000000;
        const bool negative = raw < 0;
        const int64_t magnitude = negative ? -raw : raw;
        setText(index, std::string_view(text, timeText(text, negative, magnitude / 10000,
                                                       static_cast<int>(magnitude / 100 % 100),
                                                       static_cast<int>(magnitude % 100), 0, 0)));
        return;
    }
    case TBinlogColumnKind::Time2: {
        // Hours, minutes and seconds packed as 10, 6 and 6 bits, offset by 2^23 so that the
        // bytes sort as the times do; a negative time with a fraction borrows a second.
        int64_t packed = 0;
        // Removing the 2^23 offset leaves whole signed. For a negative time the stored fraction is
        // complemented: whole -1 with the 2-digit fraction byte 206 becomes whole 0 and fraction
        // -50, packed -500000, printed "-00:00:00.50".
        int64_t whole = static_cast<int64_t>(bytes.Big(3, "TIME")) - 0x800000;
        switch (column.Scale) {
        case 1:
        case 2: {
            int64_t fraction = bytes.Byte("TIME fraction");
            if (whole < 0 && fraction != 0) {
                ++whole;
                fraction -= 0x100;
            }
            packed = whole * (int64_t(1) << 24) + fraction * 10000;
            break;
        }
        case 3:
        case 4: {
            int64_t fraction = static_cast<int64_t>(bytes.Big(2, "TIME fraction"));
            if (whole < 0 && fraction != 0) {
                ++whole;
                fraction -= 0x10000;
            }
            packed = whole * (int64_t(1) << 24) + fraction * 100;
            break;
        }
        case 5:
        case 6:
            packed =
                whole * (int64_t(1) << 24) + static_cast<int64_t>(bytes.Big(3, "TIME fraction"));
            break;
        default:
            packed = whole * (int64_t(1) << 24);
            break;
        }
        // The sign applies to the whole packed value; the magnitude then splits into a 10-bit
        // hour, a 6-bit minute, a 6-bit second and 24 bits of microseconds.
        const bool negative = packed < 0;
        if (negative)
            packed = -packed;
        const int64_t clock = packed >> 24;
        const auto microsecond = static_cast<uint32_t>(packed % (int64_t(1) << 24));
        setText(index, std::string_view(text, timeText(text, negative, (clock >> 12) & 0x3ff,
                                                       static_cast<int>((clock >> 6) & 0x3f),
                                                       static_cast<int>(clock & 0x3f), microsecond,
                                                       column.Scale)));
        return;
    }
    case TBinlogColumnKind::DateTime: {
        // Eight bytes hold yyyymmddhhmmss as one decimal number, split two digits at a time from
        // the right.
        uint64_t raw = bytes.Little(8, "DATETIME");
        TLoggedDate date;
        date.Second = static_cast<int>(raw % 100);
        raw /= 100;
        date.Minute = static_cast<int>(raw % 100);
        raw /= 100;
        date.Hour = static_cast<int>(raw % 100);
        raw /= 100;
        date.Day = static_cast<int>(raw % 100);
        raw /= 100;
        date.Month = static_cast<int>(raw % 100);
        date.Year = static_cast<int64_t>(raw / 100);
        setText(index, std::string_view(text, readerDateText(text, date, true, 0, zone)));
        return;
    }
    case TBinlogColumnKind::DateTime2: {
        // 1 bit sign (always set), 17 bits year * 13 + month, 5 bits day, 5 bits hour, 6 bits
        // minute, 6 bits second.
        const int64_t packed = static_cast<int64_t>(bytes.Big(5, "DATETIME")) - 0x8000000000;
        TLoggedDate date;
        const int64_t dayPart = packed >> 17;
        const int64_t yearMonth = dayPart >> 5;
        date.Day = static_cast<int>(dayPart & 31);
        date.Month = static_cast<int>(yearMonth % 13);
        date.Year = yearMonth / 13;
        const int64_t clock = packed & 0x1ffff;
        date.Second = static_cast<int>(clock & 63);
        date.Minute = static_cast<int>((clock >> 6) & 63);
        date.Hour = static_cast<int>(clock >> 12);
        // The fraction bytes follow the five date bytes, sized by the column's scale.
        date.Microsecond = readFraction(bytes, column.Scale);
        setText(index,
                std::string_view(text, readerDateText(text, date, true, column.Scale, zone)));
        return;
    }
    case TBinlogColumnKind::Timestamp:
    case TBinlogColumnKind::Timestamp2: {
        // Seconds since 1970 in UTC: the instant, which the reader's UTC session also gives.
        const bool old = column.Kind == TBinlogColumnKind::Timestamp;
        const uint64_t seconds = old ? bytes.Little(4, "TIMESTAMP") : bytes.Big(4, "TIMESTAMP");
        const uint32_t microsecond = old ? 0 : readFraction(bytes, column.Scale);
        if (seconds == 0 && microsecond == 0) {
            value.View = std::string_view();
            return;
        }
        const TLoggedDate date = dateOfSeconds(static_cast<int64_t>(seconds), microsecond);
        setText(index,
                std::string_view(text, readerDateText(text, date, true, column.Scale, nullptr)));
        return;
    }
    case TBinlogColumnKind::FixedText:
    case TBinlogColumnKind::VarText: {
        // A column.Length above 255 means a two-byte length prefix, otherwise one byte.
        const size_t lengthBytes = column.Length > 255 ? 2 : 1;
        std::string_view stored =
            bytes.Bytes(bytes.Little(lengthBytes, "string length"), "string");
        if (column.Kind == TBinlogColumnKind::FixedText) {
            // A CHAR reads back without the blanks that pad it.
            while (!stored.empty() && stored.back() == ' ')
                stored.remove_suffix(1);
        }
        // With a Converter the text is recoded and Convert is handed the column's buffer to write
        // into; without one, the view is the bytes as read.
        value.View =
            column.Converter ? column.Converter->Convert(stored, m_buffers[index]) : stored;
        return;
    }
    case TBinlogColumnKind::FixedBinary: {
        const size_t lengthBytes = column.Length > 255 ? 2 : 1;
        const std::string_view stored =
            bytes.Bytes(bytes.Little(lengthBytes, "string length"), "string");
        value.Bytes = true;
        // A value already at the declared length is handed on as read, with no copy.
        if (stored.size() >= column.Length) {
            value.View = stored;
            return;
        }
        // The log leaves out the zero bytes that pad a BINARY value; SELECT gives them.
        std::string &buffer = m_buffers[index];
        buffer.assign(stored);
        buffer.append(column.Length - stored.size(), '\0');
        value.View = buffer;
        return;
    }
    case TBinlogColumnKind::VarBinary: {
        const size_t lengthBytes = column.Length > 255 ? 2 : 1;
        value.View = bytes.Bytes(bytes.Little(lengthBytes, "string length"), "string");
        value.Bytes = true;
        return;
    }
    case TBinlogColumnKind::Text:
    case TBinlogColumnKind::Blob:
    case TBinlogColumnKind::Geometry: {
        // Here column.Length is the width of the length prefix, not the value's size.
        const std::string_view stored =
            bytes.Bytes(bytes.Little(column.Length, "BLOB length"), "BLOB");
        if (column.Kind == TBinlogColumnKind::Text) {
            value.View =
                column.Converter ? column.Converter->Convert(stored, m_buffers[index]) : stored;
            return;
        }
        value.View = stored;
        value.Bytes = true;
        return;
    }
    case TBinlogColumnKind::Enum: {
        // The stored number is a 1-based index into Members; a number past the list also gives
        // empty text.
        const uint64_t member = bytes.Little(column.Length, "ENUM");
        // 0 is the empty text a server stores for a value that was no member.
        if (member == 0 || member > column.Members.size()) {
            value.View = std::string_view();
            return;
        }
        value.View = column.Members[member - 1];
        return;
    }
    case TBinlogColumnKind::Set: {
        // Each set bit n adds Members[n], in member order, joined by commas: bits 101 with members
        // a, b and c give "a,c". At most 64 members fit the 8-byte value.
        const uint64_t members = bytes.Little(column.Length, "SET");
        std::string &buffer = m_buffers[index];
        buffer.clear();
        for (size_t member = 0; member < column.Members.size() && member < 64; ++member) {
            if (!((members >> member) & 1))
                continue;
            if (!buffer.empty())
                buffer.push_back(',');
            buffer.append(column.Members[member]);
        }
        value.View = buffer;
        return;
    }
    case TBinlogColumnKind::Inet6:
    case TBinlogColumnKind::Uuid: {
        // Length-prefixed like a binary string; a shorter value is padded with zeros to 16 bytes
        // in the local array before it is formatted.
        const std::string_view stored =
            bytes.Bytes(bytes.Little(1, "string length"), "INET6 or UUID");
        unsigned char address[16] = {};
        std::memcpy(address, stored.data(), std::min<size_t>(stored.size(), 16));
        const size_t length = column.Kind == TBinlogColumnKind::Inet6 ? inet6Text(text, address)
                                                                      : uuidText(text, address);
        setText(index, std::string_view(text, length));
        return;
    }
    case TBinlogColumnKind::Inet4: {
        // Four bytes in network order, as the server writes them: "192.0.2.1".
        const std::string_view stored = bytes.Bytes(bytes.Little(1, "string length"), "INET4");
        unsigned char address[4] = {};
        std::memcpy(address, stored.data(), std::min<size_t>(stored.size(), 4));
        // A value shorter than four bytes is padded with zeros before printing.
        const int length = std::snprintf(text, 16, "%u.%u.%u.%u", address[0], address[1],
                                         address[2], address[3]);
        setText(index, std::string_view(text, static_cast<size_t>(length)));
        return;
    }
    case TBinlogColumnKind::Null:
        // A Null column takes no bytes from the row.
        value.Null = true;
        return;
    }
}
