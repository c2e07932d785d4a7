/*
 * Fills both growable arrays from a capacity of 2 and removes from the first, then checks count,
 * capacity and contents.
 */
#include "core/array.h"

#include <gtest/gtest.h>

TEST(CArray, AppendToFullArrayDoublesCapacityAndKeepsElements) {
    CArray<uint32_t> array(2);
    for (uint32_t i = 0; i < 5; ++i)
        array.Add(i * 10);
    EXPECT_EQ(array.count, 5u);
    // Five elements take the capacity from 2 to 4 at the third add and to 8 at the fifth.
    EXPECT_EQ(array.capacity, 8u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(array[i], i * 10);
}

TEST(CArray, RemoveAtShiftsTailAndIgnoresOutOfRange) {
    CArray<int> array;
    for (int i = 0; i < 4; ++i)
        array.Add(i);
    array.RemoveAt(-1);
    array.RemoveAt(4);
    EXPECT_EQ(array.count, 4u);
    array.RemoveAt(1);
    ASSERT_EQ(array.count, 3u);
    EXPECT_EQ(array[0], 0);
    EXPECT_EQ(array[1], 2);
    EXPECT_EQ(array[2], 3);
    // Removal gives no memory back.
    EXPECT_EQ(array.capacity, 16u);
}

TEST(CPtrArray, PushGrowsIntoAFreshBlockAndKeepsElements) {
    int values[5] = {10, 11, 12, 13, 14};
    CPtrArray<int> array(2);
    // The elements are the pointers themselves; the push takes the address of one.
    for (int* value = values; value != values + 5; ++value)
        array.PtrArray_Push(&value);
    EXPECT_EQ(array.count, 5u);
    EXPECT_EQ(array.capacity, 8u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(array[i], &values[i]);
    array.Add(&values[0]); // both appends work on one array
    EXPECT_EQ(array.count, 6u);
}
