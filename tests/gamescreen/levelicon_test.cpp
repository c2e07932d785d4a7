/*
 * Checks the level icon code in three parts: shrinking an 800 x 600 frame to the icon's pixels,
 * writing those pixels as a TGA, and naming the icon after its level. The pixel tests supply a
 * colour function instead of a real frame; Read passes each lookup to it and keeps the extremes of
 * the coordinates asked for. Stored rows run bottom first with three bytes per pixel, and the
 * expected values depend on that order.
 */
#include "gamescreen/gameresources.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The limits start inverted, so the first lookup sets all four. The colour function must be set
// before Downsample, because Read calls it without a check.
struct SReads {
    int minX = 100000, maxX = -1, minY = 100000, maxY = -1;
    uint32_t (*colour)(int x, int y) = nullptr;
};

uint32_t Read(void* context, int x, int y) {
    SReads* reads = static_cast<SReads*>(context);
    reads->minX = std::min(reads->minX, x);
    reads->maxX = std::max(reads->maxX, x);
    reads->minY = std::min(reads->minY, y);
    reads->maxY = std::max(reads->maxY, y);
    return reads->colour(x, y);
}

std::vector<uint8_t> Downsample(SReads* reads) {
    // The 0xEE fill makes a byte left unwritten differ from the 0 and 127 that the mean test
    // expects.
    std::vector<uint8_t> pixels(LEVEL_ICON_PIXEL_BYTES, 0xEE);
    LevelIcon_Downsample(Read, reads, pixels.data());
    return pixels;
}

const uint8_t* StoredPixel(const std::vector<uint8_t>& pixels, int storedRow, int column) {
    return pixels.data() + (storedRow * LEVEL_ICON_WIDTH + column) * 3;
}

TEST(LevelIconTest, ReadsTheBandOfAnEightHundredBySixHundredFrame) {
    SReads reads;
    reads.colour = [](int, int) { return 0xFF000000u; };
    Downsample(&reads);
    EXPECT_EQ(reads.minX, 0);
    // 800 / 128 gives 6.25 frame pixels per column; a 6 pixel block starting at trunc(127 x 6.25)
    // = 793 ends at 798, so column 799 is not read.
    EXPECT_EQ(reads.maxX, 798);
    EXPECT_EQ(reads.minY, 90);
    EXPECT_EQ(reads.maxY, 513);
}

TEST(LevelIconTest, BottomRowFirstInBlueGreenRed) {
    SReads reads;
    // The upper part of the frame reddish, the lower part bluish.
    reads.colour = [](int, int y) { return y < 300 ? 0xFFC08040u : 0xFF102030u; };
    std::vector<uint8_t> pixels = Downsample(&reads);
    const uint8_t* firstStored = StoredPixel(pixels, 0, 0);
    EXPECT_EQ(firstStored[0], 0x30); // blue
    EXPECT_EQ(firstStored[1], 0x20); // green
    EXPECT_EQ(firstStored[2], 0x10); // red
    const uint8_t* lastStored = StoredPixel(pixels, LEVEL_ICON_HEIGHT - 1, LEVEL_ICON_WIDTH - 1);
    EXPECT_EQ(lastStored[0], 0x40);
    EXPECT_EQ(lastStored[1], 0x80);
    EXPECT_EQ(lastStored[2], 0xC0);
}

TEST(LevelIconTest, EachPixelIsTheMeanOfItsBlock) {
    SReads reads;
    // A checkerboard of full and no blue: half of every 6 x 6 block is lit.
    reads.colour = [](int x, int y) { return ((x + y) & 1) ? 0xFF0000FFu : 0xFF000000u; };
    std::vector<uint8_t> pixels = Downsample(&reads);
    for (int i = 0; i < LEVEL_ICON_WIDTH * LEVEL_ICON_HEIGHT; ++i) {
        // Integer division: 4590 / 36 is 127.5, and the truncated 127 is expected. A 6 x 6 block
        // holds 18 lit pixels wherever it starts.
        ASSERT_EQ(pixels[i * 3], 255 * 18 / 36) << i;
        ASSERT_EQ(pixels[i * 3 + 1], 0) << i;
    }
}

TEST(LevelIconTest, FileIsAnUncompressedTrueColourTga) {
    testsupport::ScratchDir scratch("levelicon");
    std::vector<uint8_t> pixels(LEVEL_ICON_PIXEL_BYTES);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    const std::string path = scratch.File("aIcon.tga");
    ASSERT_EQ(LevelIcon_WriteFile(path.c_str(), pixels.data()), 1);

    std::vector<uint8_t> file = testsupport::ReadFileBytes(path);
    ASSERT_EQ(file.size(), 18u + 128u * 64u * 3u);
    // Type 2 is uncompressed true colour; width and height are little-endian at bytes 12 and 14,
    // then 24 bits. The final 0 puts the origin at the bottom left, matching the stored row order.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 64, 0, 24, 0};
    EXPECT_EQ(std::memcmp(file.data(), header, sizeof(header)), 0);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 18));

    // The folder does not exist, and the writer must report 0 instead of creating it.
    EXPECT_EQ(LevelIcon_WriteFile(scratch.File("missing/folder/xIcon.tga").c_str(), pixels.data()),
              0);
}

TEST(LevelIconTest, IconPathBesideTheLevel) {
    struct Case {
        const char* level;
        const char* icon;
    } cases[] = {
        {"Levels\\Chapter 1\\04 First Roll.lev", "Levels\\Chapter 1\\04 First RollIcon.tga"},
        {"Levels/level1.txt", "Levels/level1Icon.tga"},
        {"plain", "plainIcon.tga"},
        {"Levels\\my.folder\\name", "Levels\\my.folder\\nameIcon.tga"},
        {"a.b.lev", "a.bIcon.tga"},
    };
    // Only a dot after the last separator starts an extension, so "my.folder" stays whole, and
    // "a.b.lev" loses just its last part.
    for (const Case& c : cases) {
        char out[256];
        ASSERT_EQ(LevelIcon_PathFor(out, sizeof(out), c.level), 1) << c.level;
        EXPECT_STREQ(out, c.icon);
    }
    char tiny[8];
    // "Levels/level1Icon.tga" needs 22 bytes with its terminator. A buffer of 8 gets an empty
    // string, not a cut path.
    EXPECT_EQ(LevelIcon_PathFor(tiny, sizeof(tiny), "Levels/level1.txt"), 0);
    EXPECT_STREQ(tiny, "");
}

} // namespace
