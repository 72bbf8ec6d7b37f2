#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TSourceTimeZone;
struct TUniField;

// Writes the server's "yyyy-mm-dd hh:mm:ss" (or "yyyy-mm-dd") as "yyyy-mm-ddThh:mm:ss", moved
// from the zone's wall-clock time to UTC when there is a zone: the reader's date texts.
void PutSourceDateTime(char *text, std::string_view raw, bool hasTime,
                       const TSourceTimeZone *zone);

// The texts of a result's values as the readers hand them out, for the columns of a table and
// for those of the rows it embeds alike:
// - most values as the server sent them: numbers with every digit, CHAR without padding (as
//   the server gives it), TIME with its fraction, texts, JSON, ENUM and SET as they are;
// - BINARY, VARBINARY, BLOB, GEOMETRY and BIT wider than 1 as upper-case hexadecimal digits of
//   their bytes (and as the bytes themselves, GivesBytes);
// - BIT(1) as "True" or "False";
// - DATETIME and TIMESTAMP as yyyy-mm-ddThh:mm:ss with .fff when the value has a fraction, DATE
//   as yyyy-mm-ddT00:00:00; DATETIME and DATE moved from the source's zone to UTC where one is
//   given (TIMESTAMP comes in UTC already);
// - the zero date (0000-00-00) empty, a date with only its month or day 0 the server's text.
// Texts that are made are written into buffers kept per column: handing them out allocates
// nothing per value. What did not arrive whole (a fraction finer than a millisecond, a date
// with a month or day of 0) is counted per column and said once in the log by Report.
class TColumnTexts
{
public:
    // The columns of a result from first, count of them; zone: the source's, or none. Named
    // in the log by namePrefix + the column's name. Counts go on over results of the same
    // columns until Report.
    void Prepare(const std::vector<TUniField> &fields, size_t first, size_t count,
                 const TSourceTimeZone *zone, const std::string &namePrefix = std::string());
    size_t Count() const { return m_kinds.size(); }

    // The text of a value of column (counted from first) as the server sent it, raw. Inline:
    // it is asked for every value of every row.
    std::string_view Text(size_t column, std::string_view raw)
    {
        if (raw.empty() || column >= m_kinds.size() || m_kinds[column] == TKind::Plain)
            return raw;
        return converted(column, raw);
    }
    // Whether the column's values are bytes, which Text gives as hexadecimal digits.
    bool GivesBytes(size_t column) const
    {
        return column < m_kinds.size() && m_kinds[column] == TKind::Binary;
    }
    // Whether Text moves the column's values out of the server's form of a date.
    bool IsDate(size_t column) const
    {
        return column < m_kinds.size() &&
               (m_kinds[column] == TKind::DateTime || m_kinds[column] == TKind::Date);
    }

    // One warning per column whose values did not arrive whole since the counts began.
    void Report();
    // Gives back the buffers larger than a megabyte (the digits of a large binary value).
    void ReleaseLargeBuffers();

private:
    enum class TKind : uint8_t
    {
        Plain,
        Binary,
        DateTime,
        Date,
        Boolean,
    };
    // Per date column: its last text, and the server's text it was made of.
    struct TDateText
    {
        char Raw[26] = {};
        uint8_t RawSize = 0;
        char Text[23] = {};
        uint8_t Size = 0;
        // The server's fraction was finer than the text's milliseconds.
        bool Cut = false;
    };

    std::string_view converted(size_t column, std::string_view raw);
    // DATETIME and DATE: written once from the server's text into the column's own text.
    std::string_view dateValue(size_t column, std::string_view raw);

    std::vector<TKind> m_kinds;
    std::vector<std::string> m_names;
    std::vector<std::string> m_buffers;
    std::vector<TDateText> m_dateTexts;
    const TSourceTimeZone *m_zone = nullptr;
    // Per column: its wall-clock values are moved from m_zone to UTC.
    std::vector<uint8_t> m_zoned;
    // Per column: dates with a month or day of 0 (but not the zero date) kept as text, and
    // dates whose fraction was cut to milliseconds.
    std::vector<int64_t> m_partialZeroDates;
    std::vector<int64_t> m_cutFractions;
    static constexpr size_t LargeBufferBytes = 1024 * 1024;
};
