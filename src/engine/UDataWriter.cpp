/*
 * Formats one value of a rejected row for the log, cutting a long value to a bounded prefix
 * followed by its full byte count.
 */
#include "UDataWriter.h"

#include "UStringUtils.h"

std::string LoggedValueText(std::string_view value)
{
    if (value.size() <= LoggedValueBytes)
        return std::string(value);
    size_t cut = LoggedValueBytes;
    // Back to the first byte of a character.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut;
    // A 300-byte value keeps its first 200 bytes, or fewer when byte 200 continues a character,
    // then "... (300 bytes)".
    return std::string(value.substr(0, cut)) + "... (" + std::to_string(value.size()) + " bytes)";
}

std::string ValueLogLine(int column, std::string_view value)
{
    value = TrimBlanks(value);
    return "Col: " + std::to_string(column) + "  Value: " + LoggedValueText(value) +
           "  Length: " + std::to_string(Utf8Length(value)) + "\r\n";
}
