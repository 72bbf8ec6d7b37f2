#pragma once

#include "UBinlogEvent.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Reads the fields of an event's body in order. Every read checks that the body holds it, so a
// damaged or misread event fails with EBinlogError naming the field, never reads past its end.
class TBinlogBytes
{
public:
    TBinlogBytes() = default;
    explicit TBinlogBytes(std::string_view bytes) : m_bytes(bytes) {}

    size_t Offset() const { return m_offset; }
    size_t Remaining() const { return m_bytes.size() - m_offset; }
    bool AtEnd() const { return m_offset >= m_bytes.size(); }
    std::string_view Rest() const { return m_bytes.substr(m_offset); }

    // Little-endian unsigned integer of 1 to 8 bytes.
    uint64_t Little(size_t count, const char *field)
    {
        const unsigned char *bytes = take(count, field);
        uint64_t value = 0;
        for (size_t index = count; index > 0; --index)
            value = (value << 8) | bytes[index - 1];
        return value;
    }
    // Big-endian unsigned integer of 1 to 8 bytes.
    uint64_t Big(size_t count, const char *field)
    {
        const unsigned char *bytes = take(count, field);
        uint64_t value = 0;
        for (size_t index = 0; index < count; ++index)
            value = (value << 8) | bytes[index];
        return value;
    }
    uint8_t Byte(const char *field) { return *take(1, field); }
    // The protocol's length-encoded integer: one byte below 251, else 0xfc, 0xfd or 0xfe and
    // 2, 3 or 8 bytes.
    uint64_t Packed(const char *field)
    {
        const uint8_t first = Byte(field);
        if (first < 0xfb)
            return first;
        if (first == 0xfc)
            return Little(2, field);
        if (first == 0xfd)
            return Little(3, field);
        if (first == 0xfe)
            return Little(8, field);
        throw EBinlogError(std::string("The binary log event holds no number where its ") + field +
                           " should be");
    }
    std::string_view Bytes(size_t count, const char *field)
    {
        return std::string_view(reinterpret_cast<const char *>(take(count, field)), count);
    }
    void Skip(size_t count, const char *field) { take(count, field); }

private:
    const unsigned char *take(size_t count, const char *field)
    {
        if (count > Remaining())
            throw EBinlogError(std::string("The binary log event ends inside its ") + field +
                               " (" + std::to_string(count) + " bytes at offset " +
                               std::to_string(m_offset) + " of " + std::to_string(m_bytes.size()) +
                               ")");
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_bytes.data()) + m_offset;
        m_offset += count;
        return bytes;
    }

    std::string_view m_bytes;
    size_t m_offset = 0;
};
