/*
 * Drives one buffer through appends, reserves and clears, and checks after each that length,
 * capacity, block and terminator agree. Growing calls return 1, or 0 when they refuse, and a
 * refusal must change nothing.
 */
#include "core/bytebuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteBuffer, AppendGrowsToExactlyWhatIsNeededAndKeepsANul) {
    CByteBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetLength(), 0);

    ASSERT_EQ(buffer.Append("abc", 3), 1);
    EXPECT_EQ(buffer.capacity, 4); // length + n + 1, no doubling
    EXPECT_EQ(buffer.GetLength(), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData()), "abc");

    ASSERT_EQ(buffer.AppendString("defg"), 1);
    // 3 + 4 + 1 = 8: the old terminator's place is reused, so only one byte is counted for it.
    EXPECT_EQ(buffer.capacity, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData()), "abcdefg");

    ASSERT_EQ(buffer.Append(nullptr, 0), 1); // nothing, but still terminated
    EXPECT_EQ(buffer.GetLength(), 7);
}

TEST(ByteBuffer, ReserveAndClearKeepTheBlock) {
    CByteBuffer buffer;
    ASSERT_EQ(buffer.Reserve(100), 1);
    EXPECT_EQ(buffer.capacity, 100);
    uint8_t* block = buffer.GetData();
    ASSERT_EQ(buffer.Reserve(50), 1); // already enough
    EXPECT_EQ(buffer.capacity, 100);
    EXPECT_EQ(buffer.GetData(), block);

    ASSERT_EQ(buffer.AppendString("hello"), 1);
    EXPECT_EQ(buffer.capacity, 100); // fits, no growth
    buffer.Clear();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.capacity, 100);
    EXPECT_EQ(buffer.GetData(), block);
    ASSERT_EQ(buffer.AppendString("x"), 1);
    // Clear keeps the block, so the append has to write a new NUL behind the x; otherwise old
    // bytes of "hello" could follow it.
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData()), "x");
}

TEST(ByteBuffer, RefusedAppendsLeaveTheBufferAsItWas) {
    CByteBuffer buffer;
    ASSERT_EQ(buffer.AppendString("keep"), 1);
    EXPECT_EQ(buffer.Append("zz", -1), 0);
    EXPECT_EQ(buffer.Reserve(-5), 0);
    EXPECT_EQ(buffer.Append(nullptr, 3), 0);
    // With 4 bytes held, the sum passes the largest 32-bit signed value.
    EXPECT_EQ(buffer.Append("zz", 0x7FFFFFFF), 0); // length + n + 1 would overflow
    EXPECT_EQ(buffer.GetLength(), 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData()), "keep");
}
