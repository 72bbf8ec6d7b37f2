#pragma once

#include "UBinlogTable.h"

#include <string>
#include <string_view>
#include <vector>

class TBinlogBytes;
class TSourceTimeZone;

// One image of a row (the row as inserted, or a row before or after an update, or as deleted),
// its values exactly as the flat conversion's reader (TUniDBReader) gives the same values read
// with SELECT: numbers as the server prints them, DATETIME and DATE as yyyy-mm-ddThh:mm:ss (with
// .fff when there is a fraction; moved to UTC from the source's zone when one is set), TIMESTAMP
// as the UTC instant, the zero date as empty text, BIT(1) as True/False, TIME with its fraction,
// CHAR without padding, INET6 and UUID in their text form, texts in UTF-8, and binary columns
// both as upper-case hexadecimal and as their bytes.
//
// Decoding allocates nothing once each column's buffer has grown to its values: texts and bytes
// that need no change are views of the event, the rest are written into buffers the image keeps.
// Every view is valid until the next Decode or until the event is given back.
class TBinlogRowImage
{
public:
    int ColumnCount() const { return static_cast<int>(m_values.size()); }
    bool IsNull(int column) const { return m_values[column].Null; }
    // The text the reader gives: empty for NULL, hexadecimal for a binary column.
    std::string_view Value(int column);
    // As the reader's GivesBytes and BytesValue: the bytes of BINARY, VARBINARY, BLOB,
    // GEOMETRY and BIT(n > 1) values.
    bool GivesBytes(int column) const { return m_values[column].Bytes; }
    std::string_view BytesValue(int column) const { return m_values[column].View; }

    // Reads one image from bytes: its null bitmap and the values of the columns the present
    // bitmap names (every column, as a FULL row image has them).
    void Decode(const TBinlogTable &table, std::string_view present, TBinlogBytes &bytes,
                const TSourceTimeZone *zone);

private:
    struct TValue
    {
        std::string_view View;
        bool Null = true;
        bool Bytes = false;
        bool HexReady = false;
    };

    void decodeValue(const TBinlogColumn &column, size_t index, TBinlogBytes &bytes,
                     const TSourceTimeZone *zone);
    // Keeps text in the column's buffer and makes it the value.
    void setText(size_t index, std::string_view text);

    std::vector<TValue> m_values;
    std::vector<std::string> m_buffers;
    std::vector<std::string> m_hex;
};

// Formats the number as the server prints a FLOAT (6 significant digits) or DOUBLE (the
// shortest text that reads back as the same number) column without declared decimals: plain
// digits from 1e-15 to below 1e16, else "1.5e20" / "1e-16"; written into text, answering the
// length (at most 32 characters).
size_t FormatServerDouble(double value, bool asFloat, char *text);
