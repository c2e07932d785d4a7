// Every shipped level has the icon the level browser shows, rendered by the data build
// (tools/levelicons) beside the level in the built game folder: an uncompressed 24-bit
// TGA of 128 x 64 pixels that the game's own reader takes, showing a picture of the
// level (many colours, a lit board in the middle), and no two levels with the same icon.
//
// Where the data build had no GL the tool rendered nothing and said so in its status
// line; the tests then skip with that reason.
#include "core/vfs.h"
#include "gamescreen/gameresources.h"
#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const uint8_t kIconHeader[LEVEL_ICON_HEADER_BYTES] = {0, 0, 2, 0,   0, 0,  0, 0,  0,
                                                      0, 0, 0, 128, 0, 64, 0, 24, 0};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped levels as the game names them below its folder ("Levels/.../x.lev").
std::vector<std::string> ShippedLevels() {
    const fs::path source = fs::path(TILTORA_SOURCE_DIR) / "data" / "levels";
    std::vector<std::string> levels;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source))
        if (entry.is_regular_file() && entry.path().extension() == ".lev")
            levels.push_back("Levels/" + entry.path().lexically_relative(source).generic_string());
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::string IconFor(const std::string& level) {
    char icon[260];
    EXPECT_EQ(LevelIcon_PathFor(icon, sizeof(icon), level.c_str()), 1) << level;
    return icon;
}

// The game folder as working folder while it lives, as the game runs.
struct SInGameFolder {
    fs::path previous = fs::current_path();
    SInGameFolder() { fs::current_path(TILTORA_GAME_DIR); }
    ~SInGameFolder() { fs::current_path(previous); }
};

class LevelIconsDataTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef TILTORA_LEVELICONS_STATUS
        GTEST_SKIP() << "built without the level-icon data step";
#else
        const std::string status = ReadFile(TILTORA_LEVELICONS_STATUS);
        if (status.rfind("no-gl", 0) == 0)
            GTEST_SKIP() << "the data build had no GL, so it rendered no level icons: "
                         << status.substr(std::min<size_t>(6, status.size()));
        ASSERT_EQ(status.rfind("rendered ", 0), 0u)
            << "levelicons left no status in " << TILTORA_LEVELICONS_STATUS
            << "; build the game data first";
#endif
        levels = ShippedLevels();
        ASSERT_GE(levels.size(), 30u);
    }

    std::vector<std::string> levels;
};

TEST_F(LevelIconsDataTest, EveryShippedLevelHasItsIconFile) {
    for (const std::string& level : levels) {
        const fs::path icon = fs::path(TILTORA_GAME_DIR) / IconFor(level);
        const std::string bytes = ReadFile(icon);
        ASSERT_EQ(bytes.size(),
                  static_cast<size_t>(LEVEL_ICON_HEADER_BYTES + LEVEL_ICON_PIXEL_BYTES))
            << icon;
        EXPECT_EQ(std::memcmp(bytes.data(), kIconHeader, sizeof(kIconHeader)), 0)
            << "not an uncompressed 24-bit 128 x 64 TGA stored bottom row first: " << icon;
    }
}

// Read as the level catalogue reads it (the game's TGA reader, through the file system
// from the game folder), each icon is a picture of its own level.
TEST_F(LevelIconsDataTest, EachIconShowsItsLevel) {
    SInGameFolder inGameFolder;
    std::set<std::vector<uint32_t>> pictures;
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        Bitmap bitmap;
        ASSERT_EQ(bitmap.Load(IconFor(level).c_str()), S_OK);
        ASSERT_EQ(bitmap.width, static_cast<uint32_t>(LEVEL_ICON_WIDTH));
        ASSERT_EQ(bitmap.height, static_cast<uint32_t>(LEVEL_ICON_HEIGHT));
        EXPECT_EQ(bitmap.bitsPerPixel, 24u);

        std::vector<uint32_t> picture;
        std::set<uint32_t> colours;
        uint32_t middleBrightness = 0, middlePixels = 0;
        for (uint32_t y = 0; y < bitmap.height; ++y)
            for (uint32_t x = 0; x < bitmap.width; ++x) {
                const uint32_t colour = bitmap.GetPixel(x, y) & 0xFFFFFFu;
                picture.push_back(colour);
                colours.insert(colour);
                if (x >= 32 && x < 96 && y >= 16 && y < 48) {
                    middleBrightness += (colour >> 16) + ((colour >> 8) & 0xFFu) + (colour & 0xFFu);
                    ++middlePixels;
                }
            }
        // A rendered table has thousands of colours; a flat fill or a few blocks do not.
        EXPECT_GE(colours.size(), 1000u) << "the icon is nearly flat";
        // The lit board fills the middle (an unlit or black frame would not).
        EXPECT_GE(middleBrightness / middlePixels / 3, 60u) << "no board in the middle";
        EXPECT_TRUE(pictures.insert(picture).second) << "the same icon as another level";
        bitmap.Release();
    }
}

} // namespace
