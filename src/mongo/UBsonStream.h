#pragma once

#include "UAppendBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

enum class TSeekOrigin { Beginning, Current, End };

// The byte stream that documents load from and save into: read, write and seek, nothing more.
class TStream
{
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual size_t Read(void *buffer, size_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual size_t Write(const void *buffer, size_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
};

// A growable in-memory stream. Clear keeps the allocation, so a stream that composes one
// message or document after another allocates only while it grows. The buffer (m_data) is
// kept at its capacity and m_size marks the data, so appending is a bounds check and a copy.
// Growing writes nothing into the room it makes: a 16 MB document's message would otherwise
// fill (and hold in memory) twice its size.
inline void StoreInt32LE(char *target, int32_t value);
inline void StoreInt64LE(char *target, int64_t value);

class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(size_t capacity) { reserve(capacity); }
    explicit TMemoryStream(std::string_view bytes) { Assign(bytes); }
    TMemoryStream(const TMemoryStream &other) { *this = other; }
    TMemoryStream &operator=(const TMemoryStream &other);
    TMemoryStream(TMemoryStream &&other) noexcept = default;
    TMemoryStream &operator=(TMemoryStream &&other) noexcept = default;

    size_t Read(void *buffer, size_t count) override;
    size_t Write(const void *buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    // Empties the stream without giving its memory back.
    void Clear();
    // Empties the stream and gives its memory back.
    void Release();
    // Keeps the first size bytes (at most the data) in a buffer of about that size.
    void Shrink(size_t size);
    void SetSize(size_t size);
    size_t Size() const { return m_size; }
    const char *Memory() const { return m_data ? m_data.get() : &m_empty; }
    char *Memory() { return m_data ? m_data.get() : &m_empty; }
    std::string_view Bytes() const { return std::string_view(Memory(), m_size); }
    void Assign(std::string_view bytes);

    // The encoders' hot path: a write without the virtual call, appending in place when the
    // position is at the end (as it is while a document or message is composed).
    [[gnu::always_inline]] void WriteBytes(const void *buffer, size_t count)
    {
        if (char *room = Extend(count))
            CopyBytes(room, static_cast<const char *>(buffer), count);
        else
            TMemoryStream::Write(buffer, count);
    }
    [[gnu::always_inline]] void WriteByte(char value)
    {
        if (char *room = Extend(1))
            *room = value;
        else
            TMemoryStream::Write(&value, 1);
    }
    // Room for count bytes at the end, for the caller to fill; nullptr where the stream would
    // have to grow, or is written elsewhere than at its end (then Write does the work).
    [[gnu::always_inline]] char *Extend(size_t count)
    {
        if (m_position != m_size || m_capacity - m_size < count)
            return nullptr;
        char *const room = m_data.get() + m_size;
        m_size += count;
        m_position = m_size;
        return room;
    }
    size_t CurrentPosition() const { return m_position; }

    // Little-endian helpers for building and patching messages.
    void WriteInt32(int32_t value)
    {
        char bytes[4];
        StoreInt32LE(bytes, value);
        WriteBytes(bytes, 4);
    }
    void WriteInt64(int64_t value)
    {
        char bytes[8];
        StoreInt64LE(bytes, value);
        WriteBytes(bytes, 8);
    }
    void WriteCString(std::string_view text);
    void PutInt32At(size_t offset, int32_t value);
    int32_t Int32At(size_t offset) const;
    int64_t Int64At(size_t offset) const;

private:
    // Makes the data size bytes long; bytes it adds are zero.
    void growTo(size_t size);
    // Makes the buffer hold at least capacity bytes, keeping the data.
    void reserve(size_t capacity);
    // A new buffer of capacity bytes holding the first kept bytes of the data.
    void reallocate(size_t capacity, size_t kept);
    // The capacity to grow to for size bytes.
    size_t grownCapacity(size_t size) const;

    std::unique_ptr<char[]> m_data;
    size_t m_capacity = 0;
    size_t m_size = 0;
    size_t m_position = 0;
    // What Memory points at before there is a buffer (never written: the size is 0).
    char m_empty = 0;
};

inline void StoreInt32LE(char *target, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

inline void StoreInt64LE(char *target, int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        target[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

inline int32_t LoadInt32LE(const char *source)
{
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(source[i]);
    return static_cast<int32_t>(bits);
}

inline int64_t LoadInt64LE(const char *source)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(source[i]);
    return static_cast<int64_t>(bits);
}
