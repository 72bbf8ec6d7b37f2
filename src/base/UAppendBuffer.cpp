/*
 * Holds the rarer buffer operations: dropping leading bytes, freeing the memory, and growing the
 * room that append ran out of.
 */
#include "UAppendBuffer.h"

#include <algorithm>

void TAppendBuffer::eraseFront(size_t count)
{
    if (count >= m_size) {
        m_size = 0;
        return;
    }
    std::memmove(m_bytes.get(), m_bytes.get() + count, m_size - count);
    m_size -= count;
}

void TAppendBuffer::release()
{
    m_bytes.reset();
    m_size = 0;
    m_capacity = 0;
}

void TAppendBuffer::grow(size_t count)
{
    // Doubles the room, or takes exactly what is needed when that is more, and never less than
    // 4096: from 4096 with 4000 used, 200 more bytes give 8192.
    const size_t capacity = std::max({m_capacity * 2, m_size + count, size_t(4096)});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}
