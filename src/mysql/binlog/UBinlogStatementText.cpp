/*
 * Reads logged statement text as the server does: IsSqlWordByte says which bytes belong to a name,
 * and SkipSqlBlanks passes spaces and comments but stops inside an executable comment, so its body
 * is read as statement text.
 */
#include "UBinlogStatementText.h"

#include <cctype>

bool IsSqlWordByte(unsigned char byte)
{
    // Every byte from 0x80 up counts, so a name in UTF-8 stays one word.
    return std::isalnum(byte) || byte == '_' || byte == '$' || byte >= 0x80;
}

size_t SkipSqlBlanks(std::string_view text, size_t position)
{
    while (position < text.size()) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (std::isspace(byte)) {
            ++position;
        } else if (text.substr(position, 3) == "/*!") {
            position += 3;
            while (position < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[position])))
                ++position;
        } else if (text.substr(position, 2) == "*/") {
            position += 2;
        } else if (text.substr(position, 2) == "/*") {
            const size_t end = text.find("*/", position + 2);
            // A comment with no closing runs to the end of the text.
            position = end == std::string_view::npos ? text.size() : end + 2;
        } else if (byte == '#' || text.substr(position, 3) == "-- ") {
            const size_t end = text.find('\n', position);
            position = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            break;
        }
    }
    return position;
}
