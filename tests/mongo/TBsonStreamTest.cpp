/*
 * Tests TMemoryStream, a growable byte buffer with a position. Writes overwrite at the position
 * and extend past the end. Clear empties it, SetSize cuts or grows it, and Assign replaces the
 * bytes and rewinds.
 */
#include "UBsonStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// A cleared stream keeps its old bytes in its buffer; none of them may show through.
TEST(TMemoryStream, ClearedStreamGrowsWithZerosNotOldBytes)
{
    TMemoryStream stream;
    stream.Write("ABCDEFGHIJ", 10);
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0u);

    stream.SetSize(3);
    EXPECT_EQ(stream.Bytes(), "\0\0\0"s);

    stream.Clear();
    // Writing at offset 2 of an empty stream fills offsets 0 and 1 with zeros and stores the value
    // low byte first.
    stream.PutInt32At(2, 0x04030201);
    EXPECT_EQ(stream.Bytes(), "\0\0\x01\x02\x03\x04"s);

    stream.Clear();
    stream.SetPosition(4);
    stream.Write("xy", 2);
    EXPECT_EQ(stream.Bytes(), "\0\0\0\0xy"s);
}

TEST(TMemoryStream, WritesInsideTheDataOverwriteAndExtend)
{
    TMemoryStream stream;
    stream.WriteBytes("hello", 5);
    stream.SetPosition(3);
    stream.WriteBytes("LOW", 3);
    stream.WriteByte('!');
    EXPECT_EQ(stream.Bytes(), "helLOW!");
    EXPECT_EQ(stream.CurrentPosition(), 7u);
    // Seeking zero from the end returns the size, 7.
    EXPECT_EQ(stream.Seek(0, TSeekOrigin::End), 7);

    // Cutting the stream to 2 also pulls the position back from 7 to 2.
    stream.SetSize(2);
    EXPECT_EQ(stream.Bytes(), "he");
    EXPECT_EQ(stream.Position(), 2);
    char buffer[4] = {};
    stream.SetPosition(0);
    // Read returns how many bytes it got, 2 of the 4 asked for.
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "he");
}

TEST(TMemoryStream, AssignReplacesDataAndRewinds)
{
    TMemoryStream stream("a longer starting text"s);
    stream.Assign("short");
    EXPECT_EQ(stream.Bytes(), "short");
    EXPECT_EQ(stream.Position(), 0);
    // The new bytes are a copy taken from the stream's own contents before they are replaced.
    stream.Assign(stream.Bytes().substr(1, 3));
    EXPECT_EQ(stream.Bytes(), "hor");
    // Growth past the first buffer keeps every byte written so far.
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        stream.SetPosition(static_cast<int64_t>(stream.Size()));
        stream.WriteByte(byte);
        expected.push_back(byte);
    }
    EXPECT_EQ(stream.Bytes(), "hor" + expected);
}
