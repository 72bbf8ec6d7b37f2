/*
 * A growable in-memory byte stream for composing and reading BSON documents and messages. Data
 * lives in m_data up to m_size, and the buffer is kept at m_capacity. m_position may sit past the
 * data after a Seek, and Write then fills the gap with zeros. Growth goes through reserve and
 * reallocate, sized by grownCapacity; Clear keeps the buffer for reuse, while Release and Shrink
 * give memory back. PutInt32At patches bytes without moving the position, so a length prefix can
 * be written as a placeholder and filled in once the rest is written.
 */
#include "UBsonStream.h"

#include <algorithm>
#include <cstring>

size_t TMemoryStream::Read(void *buffer, size_t count)
{
    // A position that Seek left past the data reads nothing.
    if (m_position >= m_size)
        return 0;
    const size_t available = std::min(count, m_size - m_position);
    std::memcpy(buffer, m_data.get() + m_position, available);
    m_position += available;
    return available;
}

TMemoryStream &TMemoryStream::operator=(const TMemoryStream &other)
{
    if (this != &other) {
        // Assign resets the position to 0, so the other stream's position is copied after it.
        Assign(other.Bytes());
        m_position = other.m_position;
    }
    return *this;
}

void TMemoryStream::reserve(size_t capacity)
{
    if (capacity > m_capacity)
        reallocate(capacity, m_size);
}

void TMemoryStream::reallocate(size_t capacity, size_t kept)
{
    // The new buffer is not initialized and only the first kept bytes are copied, so whatever
    // grows the data must write or zero what follows them.
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (kept > 0)
        std::memcpy(data.get(), m_data.get(), kept);
    m_data = std::move(data);
    m_capacity = capacity;
}

void TMemoryStream::growTo(size_t size)
{
    if (size <= m_size)
        return;
    if (size > m_capacity)
        reserve(grownCapacity(size));
    // A cleared stream keeps its old bytes in the buffer: what the data gains starts as zero.
    std::memset(m_data.get() + m_size, 0, size - m_size);
    m_size = size;
}

size_t TMemoryStream::Write(const void *buffer, size_t count)
{
    if (count == 0)
        return 0;
    const size_t end = m_position + count;
    if (end > m_size) {
        // Only the gap between the data's end and the position needs zeros.
        if (m_position > m_size)
            growTo(m_position);
        if (end > m_capacity)
            reserve(grownCapacity(end));
        m_size = end;
    }
    std::memcpy(m_data.get() + m_position, buffer, count);
    m_position = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::Current)
        base = static_cast<int64_t>(m_position);
    else if (origin == TSeekOrigin::End)
        base = static_cast<int64_t>(m_size);
    const int64_t target = base + offset;
    // Negative targets clamp to 0, so Seek(-5, Current) at position 3 gives 0. Targets past the
    // end are kept, for Write to fill.
    m_position = target < 0 ? 0 : static_cast<size_t>(target);
    return static_cast<int64_t>(m_position);
}

void TMemoryStream::Clear()
{
    m_size = 0;
    m_position = 0;
}

void TMemoryStream::Release()
{
    Clear();
    m_data.reset();
    m_capacity = 0;
}

void TMemoryStream::Shrink(size_t size)
{
    const size_t kept = std::min(size, m_size);
    // The buffer is never cut below 4096 bytes, so a buffer already at or under that capacity is
    // left alone.
    const size_t capacity = std::max(kept, size_t(4096));
    if (capacity >= m_capacity)
        return;
    reallocate(capacity, kept);
    m_size = kept;
    m_position = std::min(m_position, kept);
}

size_t TMemoryStream::grownCapacity(size_t size) const
{
    // Doubling keeps appends cheap; a large write (a document's 16 MB value) gets an eighth
    // to spare instead, so that the few bytes after it do not double the buffer again.
    return std::max(size + size / 8, m_capacity * 2);
}

void TMemoryStream::SetSize(size_t size)
{
    if (size > m_size)
        growTo(size);
    else
        m_size = size;
    if (m_position > size)
        m_position = size;
}

void TMemoryStream::Assign(std::string_view bytes)
{
    // A larger copy goes into a new buffer before m_data is replaced, so the old bytes stay
    // readable while they are copied. A buffer that fits takes memmove, because source and target
    // may overlap.
    if (bytes.size() > m_capacity) {
        // The bytes may be the stream's own.
        auto data = std::make_unique_for_overwrite<char[]>(bytes.size());
        std::memcpy(data.get(), bytes.data(), bytes.size());
        m_data = std::move(data);
        m_capacity = bytes.size();
    } else if (!bytes.empty()) {
        std::memmove(m_data.get(), bytes.data(), bytes.size());
    }
    m_size = bytes.size();
    m_position = 0;
}

void TMemoryStream::WriteCString(std::string_view text)
{
    Write(text.data(), text.size());
    const char terminator = 0;
    Write(&terminator, 1);
}

void TMemoryStream::PutInt32At(size_t offset, int32_t value)
{
    // A write past the data first extends it with zeros. The position does not move, so appending
    // continues where it was.
    if (offset + 4 > m_size)
        growTo(offset + 4);
    StoreInt32LE(m_data.get() + offset, value);
}

int32_t TMemoryStream::Int32At(size_t offset) const
{
    // A read out of range gives 0, the same as a stored zero.
    if (offset + 4 > m_size)
        return 0;
    return LoadInt32LE(m_data.get() + offset);
}

int64_t TMemoryStream::Int64At(size_t offset) const
{
    if (offset + 8 > m_size)
        return 0;
    return LoadInt64LE(m_data.get() + offset);
}
