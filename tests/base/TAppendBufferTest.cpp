// The short-copy paths of the append buffer: every length around their edges, at every
// alignment, copies exactly its bytes and touches none beside them.

#include "UAppendBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks the append buffer's short byte copy and its growing buffer. The first two tests run
// CopyBytes over every length from 0 to 70 at eight target offsets, and over lengths up to 64 with
// source and target overlapping. They compare the result against fill bytes left untouched, or
// against what memmove produces. The third test makes 2000 appends to a TAppendBuffer, then checks
// truncate, eraseFront, release and a new append against a plain std::string built alongside it.
TEST(TAppendBuffer, EveryLengthCopiesExactlyItsBytes)
{
    // Letters cycle through the alphabet, so a byte copied from the wrong place shows up as a
    // different letter.
    std::string source(80, '\0');
    for (size_t index = 0; index < source.size(); ++index)
        source[index] = static_cast<char>('a' + index % 26);
    for (size_t count = 0; count <= 70; ++count) {
        for (size_t offset = 0; offset < 8; ++offset) {
            SCOPED_TRACE("count " + std::to_string(count) + ", offset " + std::to_string(offset));
            std::string target(96, '#');
            // The read starts at offset 3 while the target offset walks from 0 to 7, so each
            // length meets every one of the eight target alignments.
            CopyBytes(target.data() + offset, source.data() + 3, count);
            EXPECT_EQ(target.substr(0, offset), std::string(offset, '#'));
            EXPECT_EQ(target.substr(offset, count), source.substr(3, count));
            // The '#' fill on both sides catches writes before the target or past count. At most 7
            // + 70 = 77 bytes are reached, within the 96.
            EXPECT_EQ(target.substr(offset + count), std::string(96 - offset - count, '#'));
        }
    }
}

// Up to 64 bytes the source may overlap the target, as memmove allows.
TEST(TAppendBuffer, ShortCopiesMayOverlap)
{
    for (size_t count = 0; count <= 64; ++count) {
        for (const int shift : {-3, 0, 5}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", shift " + std::to_string(shift));
            std::string bytes(100, '\0');
            for (size_t index = 0; index < bytes.size(); ++index)
                bytes[index] = static_cast<char>('0' + index % 64);
            std::string expected = bytes;
            // memmove on a copy gives the expected bytes. Shift -3 moves the range down over
            // itself, 0 copies it onto itself and 5 moves it up over itself.
            std::memmove(expected.data() + 10 + shift, expected.data() + 10, count);
            CopyBytes(bytes.data() + 10 + shift, bytes.data() + 10, count);
            EXPECT_EQ(bytes, expected);
        }
    }
}

TEST(TAppendBuffer, AppendsGrowsTruncatesAndErasesItsFront)
{
    TAppendBuffer buffer;
    std::string expected;
    for (int value = 0; value < 2000; ++value) {
        // value % 37 gives lengths from 0 to 36, so some appends are empty and the buffer has to
        // grow many times.
        const std::string text(static_cast<size_t>(value % 37), static_cast<char>('A' + value % 26));
        buffer.append(text);
        expected += text;
    }
    EXPECT_EQ(buffer.view(), expected);
    buffer.truncate(expected.size() - 5);
    buffer.eraseFront(100);
    EXPECT_EQ(buffer.view(), expected.substr(100, expected.size() - 105));
    // Erasing one byte more than the size is expected to leave the buffer empty rather than fail.
    buffer.eraseFront(buffer.size() + 1);
    EXPECT_EQ(buffer.size(), 0u);
    buffer.release();
    buffer.append("after");
    EXPECT_EQ(buffer.view(), "after");
}
