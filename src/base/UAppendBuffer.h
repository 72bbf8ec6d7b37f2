#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// Copies count bytes, from size to twice size, as two copies of size bytes that overlap where
// the count is smaller: both are read before either is written.
template <size_t size>
[[gnu::always_inline]] inline void CopyOverlappingHalves(char *target, const char *source,
                                                         size_t count)
{
    char head[size];
    char tail[size];
    std::memcpy(head, source, size);
    std::memcpy(tail, source + count - size, size);
    std::memcpy(target, head, size);
    std::memcpy(target + count - size, tail, size);
}

// Copies count bytes: up to 64 of them as two copies of a fixed size that overlap where the
// count is smaller, reading and writing no byte outside them (source and target may overlap);
// more by memcpy. Most values of a row are short, and for them the call to memcpy costs more
// than the copy.
[[gnu::always_inline]] inline void CopyBytes(char *target, const char *source, size_t count)
{
    if (count > 64) {
        std::memcpy(target, source, count);
    } else if (count >= 32) {
        CopyOverlappingHalves<32>(target, source, count);
    } else if (count >= 16) {
        CopyOverlappingHalves<16>(target, source, count);
    } else if (count >= 8) {
        CopyOverlappingHalves<8>(target, source, count);
    } else if (count >= 4) {
        CopyOverlappingHalves<4>(target, source, count);
    } else {
        for (size_t index = 0; index < count; ++index)
            target[index] = source[index];
    }
}

// Bytes appended one value after another, as the texts of a row's values are kept: most
// values are a few bytes, for which a string's append (a call to memcpy, and the terminator)
// costs several times the copy. The room a buffer grows by is not filled.
class TAppendBuffer
{
public:
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    const char *data() const { return m_bytes.get(); }
    std::string_view view() const { return std::string_view(m_bytes.get(), m_size); }
    void clear() { m_size = 0; }
    // Shortens the bytes to size.
    void truncate(size_t size) { m_size = size < m_size ? size : m_size; }
    // Drops the first count bytes; the rest moves to the front.
    void eraseFront(size_t count);
    // Gives the memory back.
    void release();
    [[gnu::always_inline]] void append(std::string_view text)
    {
        const size_t count = text.size();
        if (m_capacity - m_size < count) [[unlikely]]
            grow(count);
        CopyBytes(m_bytes.get() + m_size, text.data(), count);
        m_size += count;
    }

private:
    void grow(size_t count);
    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
