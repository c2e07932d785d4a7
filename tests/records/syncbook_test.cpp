// The sync bookkeeping: sent times and world stamps, the "QLSY" block, and a clock that
// was set back.
#include "recordstest.h"

#include "core/bytebuffer.h"
#include "records/bytes.h"

using namespace recordstest;
using records_bytes::StoreU32;

namespace {

// Copies the bytes out, because the buffer and its data end with this function.
std::vector<uint8_t> SavedBlock() {
    CByteBuffer buffer;
    EXPECT_EQ(SyncBook_Save(&buffer), 1);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

} // namespace

TEST_F(RecordsTest, SentTimesAndWorldStamps) {
    // The book is global, so each test empties it first.
    SyncBook_Reset();
    EXPECT_EQ(SyncBook_GetSentTime(0x99), 0u) << "never synchronised: every record qualifies";
    SyncBook_SetSentTime(0x99, 50);
    // A second time for the same id replaces the first, so the count below stays 1.
    SyncBook_SetSentTime(0x99, 60);
    EXPECT_EQ(SyncBook_GetSentTime(0x99), 60u);
    EXPECT_EQ(SyncBook_GetSentCount(), 1u);
    // Started at 7 so that the checks below prove a miss writes zeros and does not merely leave
    // the values alone.
    uint32_t date = 7, topnum = 7;
    EXPECT_EQ(SyncBook_GetWorldStamp(0x99, &date, &topnum), 0);
    EXPECT_EQ(date, 0u);
    EXPECT_EQ(topnum, 0u);
    SyncBook_SetWorldStamp(0x99, 20260101, 20);
    SyncBook_SetWorldStamp(0x99, 20260102, 19);
    EXPECT_EQ(SyncBook_GetWorldStamp(0x99, &date, nullptr), 1);
    EXPECT_EQ(date, 20260102u);
    EXPECT_EQ(SyncBook_GetWorldCount(), 1u);
}

TEST_F(RecordsTest, BookkeepingBlockAndTheClockSetBack) {
    // The platform clock counts seconds and the book counts minutes, hence the factor of 60.
    Platform_SetWallClock(int64_t(30000000) * 60);
    SyncBook_Reset();
    SyncBook_SetSentTime(1, 29999999);
    SyncBook_SetSentTime(2, 29999998);
    SyncBook_SetWorldStamp(1, 5, 6);
    const std::vector<uint8_t> block = SavedBlock();
    // A 16-byte head, 8 bytes for each of the two sent times and 12 for the world stamp: 44 bytes.
    ASSERT_EQ(block.size(), 16u + 2 * 8 + 12);

    // Read with the same clock: all kept.
    ASSERT_EQ(SyncBook_Load(block.data(), static_cast<uint32_t>(block.size())),
              block.data() + block.size());
    EXPECT_EQ(SyncBook_GetStampMinute(), 30000000u);
    EXPECT_EQ(SyncBook_GetSentTime(2), 29999998u);

    // Read a million minutes earlier: the sent times go, the world stamps stay.
    Platform_SetWallClock(int64_t(29000000) * 60);
    ASSERT_NE(SyncBook_Load(block.data(), static_cast<uint32_t>(block.size())), nullptr);
    EXPECT_EQ(SyncBook_GetSentCount(), 0u);
    EXPECT_EQ(SyncBook_GetWorldCount(), 1u);
    EXPECT_EQ(SyncBook_GetStampMinute(), 29000000u);
}

TEST_F(RecordsTest, DamagedBookkeepingBlocksEmptyIt) {
    Platform_SetWallClock(int64_t(1000) * 60);
    SyncBook_Reset();
    SyncBook_SetSentTime(1, 2);
    std::vector<uint8_t> block = SavedBlock();
    std::vector<uint8_t> wrapping = block;
    // Offset 8 holds the number of sent times. 0x20000000 x 8 is 2^32, so a size worked out in 32
    // bits would seem to fit the 24-byte block.
    StoreU32(&wrapping[8], 0x20000000u); // 8 x that wraps to 0 in 32 bits
    std::vector<uint8_t> foreign = block;
    foreign[0] = 'X';
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t size;
    } const kCases[] = {
        {"counts that wrap in 32 bits", wrapping, static_cast<uint32_t>(wrapping.size())},
        {"another magic", foreign, static_cast<uint32_t>(foreign.size())},
        {"cut short", block, static_cast<uint32_t>(block.size() - 1)},
        {"shorter than its head", block, 15},
    };
    for (const SCase& c : kCases) {
        Platform_SetWallClock(int64_t(1000) * 60);
        SyncBook_Reset();
        // The old entry and the later clock show that a refused block still resets the book: the
        // entry must go and the stamp must move from minute 1000 to 2000.
        SyncBook_SetSentTime(9, 9);
        Platform_SetWallClock(int64_t(2000) * 60);
        EXPECT_EQ(SyncBook_Load(c.bytes.data(), c.size), nullptr) << c.what;
        EXPECT_EQ(SyncBook_GetSentCount(), 0u) << c.what;
        EXPECT_EQ(SyncBook_GetStampMinute(), 2000u) << c.what;
    }
}
