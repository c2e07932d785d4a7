/*
 * Exercises the tracked heap calls and the chained record lists behind them. The tests that go
 * through the global tracker take its list and record counts before and after their work and
 * compare the two, so records that already exist don't matter as long as nothing else changes them
 * meanwhile. The chain test builds its own CMemTrackBlock and feeds it made-up keys, which gives
 * exact control over which list a record lands in. Direct reads of gMemTracker happen between
 * MemTrack_Lock and MemTrack_Unlock. The two loading tests read a loose file and a pack entry
 * through the same MemTrack_LoadFile call.
 */
#include "core/memtrack.h"

#include "core/packformat.h"
#include "core/vfs.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ChainShape {
    uint32_t lists = 0;
    uint32_t records = 0;
};

// Walks the chain with the lock held from start to end, because a list that empties is unlinked
// and a free on another thread could pull it out from under the walk. Without a tracker both
// counts stay 0.
ChainShape TrackerShape() {
    ChainShape shape;
    MemTrack_Lock();
    for (CMemTrackBlock* list = gMemTracker ? gMemTracker->first : nullptr; list;
         list = list->next) {
        ++shape.lists;
        shape.records += list->count;
    }
    MemTrack_Unlock();
    return shape;
}

// Find on the first list also searches its followers, so one call covers the whole chain. The
// result is cut down to a bool before unlocking, since a later removal may shift the record it
// points to.
bool Tracked(void* pointer) {
    MemTrack_Lock();
    const bool found =
        gMemTracker && gMemTracker->first->Find(reinterpret_cast<uintptr_t>(pointer)) != nullptr;
    MemTrack_Unlock();
    return found;
}

// Keys lie 16 apart like real heap addresses, so FakeKey(5) is 0x10050. No memory stands behind
// them; the test must not dereference one.
uintptr_t FakeKey(uint32_t i) {
    return 0x10000u + i * 16u;
}

} // namespace

TEST(MemTrack, UnknownPointersAreLeftAlone) {
    char* foreign = static_cast<char*>(std::malloc(32));
    std::strcpy(foreign, "not from the tracker");
    MemTrack_Free(foreign); // must not free it
    EXPECT_EQ(MemTrack_Realloc(foreign, 4096), nullptr);
    EXPECT_STREQ(foreign, "not from the tracker"); // still ours and untouched
    std::free(foreign);

    MemTrack_Free(nullptr);
    // Unlike the C realloc, a null pointer does not turn the call into an allocation.
    EXPECT_EQ(MemTrack_Realloc(nullptr, 16), nullptr);

    // A block freed once is unknown afterwards: a second free is ignored.
    const ChainShape before = TrackerShape();
    void* block = MemTrack_Alloc(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TrackerShape().records, before.records + 1);
    MemTrack_Free(block);
    MemTrack_Free(block);
    EXPECT_EQ(TrackerShape().records, before.records);
}

TEST(MemTrack, ReallocMovesTheRecordWithTheBlock) {
    const ChainShape before = TrackerShape();
    uint8_t* block = static_cast<uint8_t*>(MemTrack_Alloc(16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<uint8_t>(i);
    // Growing from 16 bytes to 1 MiB makes a move to a new address likely, so the record has to be
    // found under the returned pointer, not the old one.
    uint8_t* grown = static_cast<uint8_t*>(MemTrack_Realloc(block, 1 << 20));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(grown[i], i);
    EXPECT_TRUE(Tracked(grown));
    // One record more than at the start: the old record was changed or replaced, not joined by a
    // second one.
    EXPECT_EQ(TrackerShape().records, before.records + 1);
    MemTrack_Lock();
    // The lock stays held until the size is read, because the record returned by Find belongs to
    // the shared list.
    EXPECT_EQ(gMemTracker->first->Find(reinterpret_cast<uintptr_t>(grown))->size, 1u << 20);
    MemTrack_Unlock();
    // Clears bytes 0 to 15. Byte 15 held the value 15 until now, so reading 0 there shows that the
    // last byte was reached.
    MemTrack_Zero(grown, 16);
    EXPECT_EQ(grown[15], 0);
    MemTrack_Free(grown);
    EXPECT_FALSE(Tracked(grown));
    EXPECT_EQ(TrackerShape().records, before.records);
}

TEST(MemTrack, FiveThousandLiveBlocksAreFoundAndFreed) {
    const ChainShape before = TrackerShape();
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) {
        blocks.push_back(MemTrack_Alloc(static_cast<size_t>(8 + i % 100)));
        ASSERT_NE(blocks.back(), nullptr);
    }
    const ChainShape full = TrackerShape();
    EXPECT_EQ(full.records, before.records + 5000);
    EXPECT_GE(full.lists, 2u); // 5000 records need a follower list
    for (void* block : blocks)
        ASSERT_TRUE(Tracked(block));

    std::mt19937 order(7);
    // Freeing in mixed order takes records from the middle of the lists and lets them empty in no
    // particular order. Freeing in allocation order would mostly hit the front of a list.
    std::shuffle(blocks.begin(), blocks.end(), order);
    for (void* block : blocks)
        MemTrack_Free(block);
    const ChainShape after = TrackerShape();
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.lists, before.lists); // emptied followers were unlinked
}

TEST(MemTrackBlock, FullListsChainAndEmptiedFollowersAreUnlinked) {
    CMemTrackBlock first(0);
    // Two full lists and three records over, so the chain must be exactly three lists long.
    const uint32_t total = 2 * CMemTrackBlock::kCapacity + 3;
    for (uint32_t i = 0; i < total; ++i)
        ASSERT_EQ(first.Add(nullptr, FakeKey(i), i), 1);
    ASSERT_NE(first.next, nullptr);
    CMemTrackBlock* second = first.next;
    ASSERT_NE(second->next, nullptr);
    CMemTrackBlock* third = second->next;
    EXPECT_EQ(first.count, CMemTrackBlock::kCapacity);
    EXPECT_EQ(second->count, CMemTrackBlock::kCapacity);
    EXPECT_EQ(third->count, 3u);
    EXPECT_EQ(third->next, nullptr);

    // Removal shifts the later records of that list down, in order.
    ASSERT_EQ(first.Remove(FakeKey(5)), 1);
    // Slot 5 now holds key 6, and the last key has moved from slot kCapacity - 1 to kCapacity - 2.
    EXPECT_EQ(first.records[5].key, FakeKey(6));
    EXPECT_EQ(first.records[CMemTrackBlock::kCapacity - 2].key,
              FakeKey(CMemTrackBlock::kCapacity - 1));
    EXPECT_EQ(first.Find(FakeKey(5)), nullptr);
    EXPECT_EQ(first.Remove(FakeKey(5)), 0);

    // A new record goes into the first list with room, not to the end of the chain.
    ASSERT_EQ(first.Add(nullptr, FakeKey(5), 5), 1);
    // The removal of key 5 had left one free slot in this list; the new record fills it at the
    // end, behind the shifted ones.
    EXPECT_EQ(first.count, CMemTrackBlock::kCapacity);
    EXPECT_EQ(first.records[CMemTrackBlock::kCapacity - 1].key, FakeKey(5));

    // Emptying the middle list unlinks it; the chain goes on to the third.
    for (uint32_t i = CMemTrackBlock::kCapacity; i < 2 * CMemTrackBlock::kCapacity; ++i)
        ASSERT_EQ(first.Remove(FakeKey(i)), 1);
    // From here on the pointer second must not be used, as its list has left the chain.
    EXPECT_EQ(first.next, third);
    ASSERT_NE(first.Find(FakeKey(total - 1)), nullptr);
    // Records were added with their index as the size, so the size proves that Find returned the
    // right record and not just some record.
    EXPECT_EQ(first.Find(FakeKey(total - 1))->size, total - 1);

    for (uint32_t i = 2 * CMemTrackBlock::kCapacity; i < total; ++i)
        ASSERT_EQ(first.Remove(FakeKey(i)), 1);
    EXPECT_EQ(first.next, nullptr);

    // The first list stays even when it empties.
    for (uint32_t i = 0; i < CMemTrackBlock::kCapacity; ++i)
        ASSERT_EQ(first.Remove(FakeKey(i)), 1);
    EXPECT_EQ(first.count, 0u);
    EXPECT_EQ(first.Find(FakeKey(0)), nullptr);
}

// Four threads allocate, grow and free at the same time. The first byte of a block holds its
// owner's number, so a block handed to two threads, or contents lost in a realloc, shows up as a
// wrong number.
TEST(MemTrack, SeveralThreadsAllocateAndFree) {
    const ChainShape before = TrackerShape();
    const int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            std::mt19937 random(static_cast<uint32_t>(t + 1));
            std::vector<uint8_t*> mine;
            for (int step = 0; step < 6000; ++step) {
                const uint32_t action = random() % 4;
                // Half the draws allocate, a quarter grow and a quarter free, so a thread ends
                // with about 1500 live blocks. An empty vector forces an allocation, which also
                // keeps the modulo by mine.size() below from dividing by zero.
                if (action < 2 || mine.empty()) {
                    uint8_t* block = static_cast<uint8_t*>(MemTrack_Alloc(16));
                    block[0] = static_cast<uint8_t>(t);
                    mine.push_back(block);
                } else if (action == 2) {
                    const size_t at = random() % mine.size();
                    uint8_t* grown = static_cast<uint8_t*>(MemTrack_Realloc(mine[at], 64));
                    // A failed ASSERT returns from this lambda alone: the thread ends early and
                    // can still be joined.
                    ASSERT_NE(grown, nullptr);
                    ASSERT_EQ(grown[0], t);
                    mine[at] = grown;
                } else {
                    const size_t at = random() % mine.size();
                    ASSERT_EQ(mine[at][0], t);
                    MemTrack_Free(mine[at]);
                    mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
                }
            }
            for (uint8_t* block : mine)
                MemTrack_Free(block);
        });
    }
    // The counts are final once the threads have finished, so the joins must come before
    // TrackerShape.
    for (std::thread& thread : threads)
        thread.join();
    const ChainShape after = TrackerShape();
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.lists, before.lists);
}

TEST(MemTrack, LoadFileReadsTheWholeFileIntoATrackedBlock) {
    testsupport::ScratchDir scratch("memtrack_loadfile");
    // 70000 bytes is more than 16 bits can count; a size cut to 16 bits would come out as 4464.
    std::vector<uint8_t> contents(70000);
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::string path = scratch.File("level.bin");
    testsupport::WriteFileBytes(path, contents);

    uint32_t size = 0;
    uint8_t* block = static_cast<uint8_t*>(MemTrack_LoadFile(path.c_str(), &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, contents.size());
    EXPECT_EQ(std::memcmp(block, contents.data(), contents.size()), 0);
    EXPECT_TRUE(Tracked(block));
    MemTrack_Lock();
    EXPECT_EQ(gMemTracker->lastFileSize, contents.size());
    MemTrack_Unlock();
    MemTrack_Free(block);

    // The size out pointer is optional; an empty file gives an empty block.
    testsupport::WriteFileBytes(scratch.File("empty.bin"), {});
    void* empty = MemTrack_LoadFile(scratch.File("empty.bin").c_str(), nullptr);
    ASSERT_NE(empty, nullptr);
    MemTrack_Free(empty);

    size = 12345;
    EXPECT_EQ(MemTrack_LoadFile(scratch.File("missing.bin").c_str(), &size), nullptr);
    EXPECT_EQ(size, 12345u); // untouched on failure
}

TEST(MemTrack, LoadFileReadsAPackEntryUnscrambled) {
    testsupport::ScratchDir scratch("memtrack_pack");
    std::vector<uint8_t> contents(5000);
    // Mixing in the high byte makes neighbouring 256-byte stretches differ: byte 0 is 0, byte 256
    // is 1. Data read from the wrong stretch would not compare equal.
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<uint8_t>(i ^ (i >> 8));
    CPackWriter writer;
    ASSERT_TRUE(writer.AddFile("Sound\\hit.wav", contents));
    std::vector<uint8_t> image;
    ASSERT_TRUE(writer.Build("memtrack.dat", image));
    const std::string packPath = scratch.File("memtrack.dat");
    testsupport::WriteFileBytes(packPath, image);
    // The mount name becomes the first folder of the entry's path, which is how the load below
    // reaches the pack.
    ASSERT_NE(gFileSystem.MountPack(packPath.c_str(), "memtrackpack", &gPackFilter), nullptr);

    uint32_t size = 0;
    uint8_t* block =
        static_cast<uint8_t*>(MemTrack_LoadFile("memtrackpack\\Sound\\hit.wav", &size));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(size, contents.size());
    EXPECT_EQ(std::memcmp(block, contents.data(), contents.size()), 0);
    MemTrack_Free(block);
    // Unmounting takes the path of the pack on disk, not the mount name. gFileSystem is global, so
    // the mount would otherwise outlive this test.
    gFileSystem.Unmount(packPath.c_str());
}
