/*
 * Turns raw MySQL column values into the texts that are written out, one column at a time. Prepare
 * decides once per result set how each column is converted from its field type, and whether its
 * dates are shifted from the source time zone to UTC. The conversion then turns binary values into
 * hexadecimal, dates into yyyy-mm-ddThh:mm:ss with at most milliseconds, and booleans into True or
 * False. Converted texts live in buffers kept per column, so a returned view holds only until that
 * column's next value. Partial zero dates and cut fractions are counted per column until Report
 * logs and resets the counts.
 */
#include "UColumnTexts.h"

#include "UAppendBuffer.h"
#include "UDateUtils.h"
#include "ULog.h"
#include "USourceTimeZone.h"
#include "UStringUtils.h"
#include "UUniQuery.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>

namespace {

enum class TZeroDate
{
    None,
    // 0000-00-00: no date at all, left out.
    Whole,
    // A month or a day of 0 beside a real year, month or day: no date a writer can store, but
    // a value of the source all the same.
    Partial,
};

// Needs at least 10 bytes. 0000-00-00 gives Whole, 2021-00-15 gives Partial and 0000-01-01 gives
// None, as only a zero month or day counts.
TZeroDate zeroDateOf(std::string_view value)
{
    // yyyy-mm-dd
    const bool zeroMonth = value[5] == '0' && value[6] == '0';
    const bool zeroDay = value[8] == '0' && value[9] == '0';
    if (!zeroMonth && !zeroDay)
        return TZeroDate::None;
    return value.substr(0, 10) == "0000-00-00" ? TZeroDate::Whole : TZeroDate::Partial;
}

bool sameBytes(const char *first, const char *second, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        if (first[index] != second[index])
            return false;
    }
    return true;
}

// Reads count decimal digits starting at position as a number: "2024" gives 2024.
int digitsAt(std::string_view text, size_t position, size_t count)
{
    int value = 0;
    for (size_t index = position; index < position + count; ++index)
        value = value * 10 + (text[index] - '0');
    return value;
}

// Writes value as count digits ending at position + count, padding with leading zeros: 7 in 2
// digits gives "07".
void putDigits(char *text, size_t position, size_t count, int value)
{
    for (size_t index = position + count; index > position; --index) {
        text[index - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

bool allZeros(std::string_view digits)
{
    return digits.find_first_not_of('0') == std::string_view::npos;
}

} // namespace

// Writes 19 characters into text, which must hold them; a date alone gets 00:00:00. With a zone,
// the local time is converted to UTC seconds and then back into fields.
void PutSourceDateTime(char *text, std::string_view raw, bool hasTime, const TSourceTimeZone *zone)
{
    if (hasTime) {
        std::memcpy(text, raw.data(), 19);
    } else {
        std::memcpy(text, raw.data(), 10);
        std::memcpy(text + 11, "00:00:00", 8);
    }
    text[10] = 'T';
    if (!zone)
        return;
    const int64_t days =
        DaysFromCivil(digitsAt(raw, 0, 4), static_cast<unsigned>(digitsAt(raw, 5, 2)),
                      static_cast<unsigned>(digitsAt(raw, 8, 2)));
    const int64_t clock =
        hasTime ? digitsAt(raw, 11, 2) * 3600 + digitsAt(raw, 14, 2) * 60 + digitsAt(raw, 17, 2)
                : 0;
    const int64_t utc = zone->ToUtcSeconds(days * 86400 + clock);
    // Floors towards minus infinity: utc -1 gives day -1 and second 86399, that is 23:59:59 on the
    // day before.
    const int64_t utcDays = (utc >= 0 ? utc : utc - 86399) / 86400;
    const int64_t second = utc - utcDays * 86400;
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(utcDays, year, month, day);
    // A year before 0 has no four digits: the earliest dates of MySQL's range stay as written
    // there, as they would without a zone.
    if (year < 0 || year > 9999)
        return;
    putDigits(text, 0, 4, year);
    putDigits(text, 5, 2, month);
    putDigits(text, 8, 2, day);
    putDigits(text, 11, 2, static_cast<int>(second / 3600));
    putDigits(text, 14, 2, static_cast<int>(second / 60 % 60));
    putDigits(text, 17, 2, static_cast<int>(second % 60));
}

void TColumnTexts::Prepare(const std::vector<TUniField> &fields, size_t first, size_t count,
                           const TSourceTimeZone *zone, const std::string &namePrefix)
{
    // A first beyond the fields gives no columns; otherwise count is cut to the fields that exist.
    count = first < fields.size() ? std::min(count, fields.size() - first) : 0;
    // The counters survive a Prepare with the same column count, so they keep adding up until
    // Report.
    if (count != m_kinds.size()) {
        m_partialZeroDates.assign(count, 0);
        m_cutFractions.assign(count, 0);
    }
    m_zone = zone;
    m_kinds.assign(count, TKind::Plain);
    m_names.resize(count);
    m_buffers.resize(count);
    m_dateTexts.assign(count, TDateText());
    m_zoned.assign(count, 0);
    for (size_t column = 0; column < count; ++column) {
        const TUniField &field = fields[first + column];
        m_names[column] = namePrefix + field.Name;
        switch (field.DataType) {
        case TFieldType::ftBytes:
        case TFieldType::ftVarBytes:
        case TFieldType::ftBlob:
        case TFieldType::ftBit:
            m_kinds[column] = TKind::Binary;
            break;
        case TFieldType::ftDateTime:
            m_kinds[column] = TKind::DateTime;
            // TIMESTAMP columns are never shifted; other date-time columns are shifted when a zone
            // is given.
            m_zoned[column] = zone && field.MysqlType != MYSQL_TYPE_TIMESTAMP &&
                              field.MysqlType != MYSQL_TYPE_TIMESTAMP2;
            break;
        case TFieldType::ftDate:
            m_kinds[column] = TKind::Date;
            m_zoned[column] = zone != nullptr;
            break;
        case TFieldType::ftBoolean:
            m_kinds[column] = TKind::Boolean;
            break;
        default:
            // CHAR comes as the server sends it: MariaDB drops the blanks that pad it (and
            // INET6, UUID and INET4, which the client sees as CHAR, have none); TIME keeps
            // its fraction.
            break;
        }
    }
}

std::string_view TColumnTexts::converted(size_t column, std::string_view raw)
{
    switch (m_kinds[column]) {
    case TKind::Plain:
        return raw;
    case TKind::Binary:
        AssignHex(m_buffers[column], raw);
        return m_buffers[column];
    case TKind::DateTime:
    case TKind::Date:
        return dateValue(column, raw);
    case TKind::Boolean:
        // True as soon as one byte is non-zero; an empty value gives False.
        for (const char byte : raw) {
            if (byte != 0)
                return "True";
        }
        return "False";
    }
    return raw;
}

std::string_view TColumnTexts::dateValue(size_t column, std::string_view raw)
{
    // yyyy-mm-dd hh:mm:ss[.ffffff], or yyyy-mm-dd
    const bool hasTime = m_kinds[column] == TKind::DateTime;
    // A value too short for its layout is returned as an empty view.
    if (raw.size() < (hasTime ? 19u : 10u))
        return std::string_view();
    TDateText &date = m_dateTexts[column];
    // Neighbouring rows often share a date: the text made last is still right. Compared here,
    // not by memcmp: dates that differ mostly do so within their first bytes.
    if (raw.size() == date.RawSize && sameBytes(raw.data(), date.Raw, raw.size())) {
        // A cache hit counts a cut fraction again, so every row that carries one is counted.
        m_cutFractions[column] += date.Cut ? 1 : 0;
        return std::string_view(date.Text, date.Size);
    }
    // Zero dates are checked only on a cache miss and are never stored, so the cache keeps the
    // last real date.
    if (const TZeroDate zero = zeroDateOf(raw); zero != TZeroDate::None) {
        if (zero == TZeroDate::Whole)
            return std::string_view();
        ++m_partialZeroDates[column];
        return raw;
    }
    PutSourceDateTime(date.Text, raw, hasTime, m_zoned[column] ? m_zone : nullptr);
    date.Size = 19;
    date.Cut = false;
    // A fraction needs a dot at byte 19 and digits from byte 20: 13:04:05.123456 gives .123 and
    // counts as cut, .5 gives .500, and .000000 adds nothing.
    if (hasTime && raw.size() > 20) {
        // The texts hold milliseconds, as far as dates go on from here.
        const std::string_view fraction = raw.substr(20);
        const std::string_view milliseconds = fraction.substr(0, 3);
        date.Cut = fraction.size() > 3 && !allZeros(fraction.substr(3));
        if (!allZeros(fraction)) {
            date.Text[19] = '.';
            std::memcpy(date.Text + 20, milliseconds.data(), milliseconds.size());
            std::memset(date.Text + 20 + milliseconds.size(), '0', 3 - milliseconds.size());
            date.Size = 23;
        }
    }
    m_cutFractions[column] += date.Cut ? 1 : 0;
    // A raw text longer than the cache slot stores size 0, which no date of 10 bytes or more can
    // match.
    date.RawSize = raw.size() <= sizeof(date.Raw) ? static_cast<uint8_t>(raw.size()) : 0;
    CopyBytes(date.Raw, raw.data(), date.RawSize);
    return std::string_view(date.Text, date.Size);
}

// Logs one warning per counter above zero, then resets every counter.
void TColumnTexts::Report()
{
    for (size_t column = 0; column < m_kinds.size(); ++column) {
        if (m_partialZeroDates[column] > 0)
            TellRun(TLogLevel::Warn,
                    "Column " + m_names[column] + ": " +
                        std::to_string(m_partialZeroDates[column]) +
                        " dates with a month or day of 0 were kept as the source's text");
        if (m_cutFractions[column] > 0)
            TellRun(TLogLevel::Warn,
                    "Column " + m_names[column] + ": " + std::to_string(m_cutFractions[column]) +
                        " dates with a fraction of a second finer than a millisecond were cut to "
                        "milliseconds");
    }
    m_partialZeroDates.assign(m_kinds.size(), 0);
    m_cutFractions.assign(m_kinds.size(), 0);
}

void TColumnTexts::ReleaseLargeBuffers()
{
    for (std::string &buffer : m_buffers) {
        // Swapping with an empty string releases the memory; clear alone would keep the capacity.
        if (buffer.capacity() > LargeBufferBytes)
            std::string().swap(buffer);
    }
}
