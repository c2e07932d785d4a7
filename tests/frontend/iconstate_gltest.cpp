// The icon state of the real program (TILTORA_TEST_STATE=icons) against the level-icon
// tool: both render the shipped levels, and a level that reaches the game through a
// downloaded level pack, and must write the same icon files, byte for byte. The tool
// sees the pack's level as a folder on disk at the path the pack mounts it at; the game
// must first make that folder on disk, since nothing else does.
//
// The game runs in a scratch home under its own Xvfb (xvfb-run), bounded by `timeout`,
// and ends by itself after the last level; the tool runs on the GL driver the harness
// picks. Without xvfb-run or without GL the test skips.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#if defined(TILTORA_GAME_PROGRAM) && defined(TILTORA_LEVELICONS) && defined(TILTORA_PACKBUILDER)

namespace {

namespace fs = std::filesystem;

// The shipped level the pack carries, and where the pack puts it.
const char kPackedLevel[] = "04 First Roll.lev";
const char kPackName[] = "Extra.dat";
const char kPackFolder[] = "Levels/Extra/Bonus";

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A game folder holding the built pack and a copy of every shipped level (no icons).
void MakeGameFolder(const fs::path& folder) {
    const fs::path built = TILTORA_GAME_DIR;
    fs::create_directories(folder / "Levels");
    fs::create_symlink(built / "Tiltora.dat", folder / "Tiltora.dat");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(built / "Levels")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".lev")
            continue;
        const fs::path target =
            folder / "Levels" / entry.path().lexically_relative(built / "Levels");
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target);
    }
}

// Every "*Icon.tga" below the folder's "Levels", by path relative to the game folder.
std::map<std::string, std::vector<uint8_t>> IconsIn(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> icons;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder / "Levels")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 8 &&
            name.compare(name.size() - 8, 8, "Icon.tga") == 0)
            icons[entry.path().lexically_relative(folder).generic_string()] =
                testsupport::ReadFileBytes(entry.path().string());
    }
    return icons;
}

// Where the pixels of two icons part: "n bytes differ, the largest by d".
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    int bytes = 0, largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        bytes += d != 0;
        largest = std::max(largest, d);
    }
    return std::to_string(bytes) + " bytes differ, the largest by " + std::to_string(largest);
}

TEST(IconStateGlTest, WritesTheToolsIconsAndMakesAPackLevelsFolders) {
    if (!fs::is_regular_file(fs::path(TILTORA_GAME_DIR) / "Tiltora.dat"))
        GTEST_SKIP() << "the game folder is not built";
    if (!HaveCommand("xvfb-run") || !HaveCommand("timeout"))
        GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::ScratchDir scratch{"icons"};
    const fs::path root = fs::absolute(scratch.path());
    const fs::path toolGame = root / "tool";
    const fs::path game = root / "game";
    const fs::path home = root / "home";
    MakeGameFolder(toolGame);
    MakeGameFolder(game);

    // The pack's level: on disk for the tool, in a level pack in the common data folder
    // (which the game mounts below "Levels\Extra") for the game.
    const fs::path packSource = root / "packsrc" / "Bonus";
    fs::create_directories(packSource);
    fs::create_directories(toolGame / kPackFolder);
    fs::copy_file(game / "Levels" / kPackedLevel, packSource / kPackedLevel);
    fs::copy_file(game / "Levels" / kPackedLevel, toolGame / kPackFolder / kPackedLevel);
    const fs::path packs = home / "data" / "Dremvo Interactive" / "Tiltora to Win" / "Levels";
    fs::create_directories(packs);
    ASSERT_EQ(
        std::system((std::string("\"") + TILTORA_PACKBUILDER + "\" " + Quoted(root / "packsrc") +
                     " " + Quoted(packs / kPackName) + " >/dev/null")
                        .c_str()),
        0);

    const fs::path status = root / "levelicons-status.txt";
    ASSERT_EQ(
        std::system(("env SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \"" +
                     std::string(TILTORA_LEVELICONS) + "\" " + Quoted(toolGame) + " --status " +
                     Quoted(status) + " >" + Quoted(root / "tool.log") + " 2>&1")
                        .c_str()),
        0)
        << ReadText(root / "tool.log");
    const std::string toolStatus = ReadText(status);
    if (toolStatus.compare(0, 6, "no-gl ") == 0)
        GTEST_SKIP() << "no GL context: " << toolStatus;
    const std::map<std::string, std::vector<uint8_t>> expected = IconsIn(toolGame);
    ASSERT_EQ(toolStatus, "rendered " + std::to_string(expected.size()) + "\n");
    const std::string packIcon = std::string(kPackFolder) + "/04 First RollIcon.tga";
    ASSERT_EQ(expected.count(packIcon), 1u) << "the tool rendered no icon for the pack's level";

    ASSERT_FALSE(fs::exists(game / "Levels" / "Extra"));
    fs::create_directories(home / "config");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    const fs::path trace = root / "trace.txt";
    const std::string command =
        "cd " + Quoted(game) + " && env HOME=" + Quoted(home) +
        " XDG_DATA_HOME=" + Quoted(home / "data") + " XDG_CONFIG_HOME=" + Quoted(home / "config") +
        " XDG_RUNTIME_DIR=" + Quoted(home / "run") +
        " SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 TILTORA_TEST_STATE=icons"
        " TILTORA_SYNC_URL=http://127.0.0.1:9/_trial/tiltora.php TILTORA_TRACE=" +
        Quoted(trace) +
        " xvfb-run -a -s \"-screen 0 1024x768x24\" timeout -k 5 120 \"" TILTORA_GAME_PROGRAM
        "\" /w >" +
        Quoted(root / "game.log") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(root / "game.log") << ReadText(trace);

    EXPECT_NE(ReadText(trace).find("FUNC:   gsIcons.Close()"), std::string::npos)
        << ReadText(trace);
    EXPECT_TRUE(fs::is_directory(game / kPackFolder)) << "the pack level's folders were not made";
    const std::map<std::string, std::vector<uint8_t>> written = IconsIn(game);
    for (const auto& [path, bytes] : expected) {
        const auto found = written.find(path);
        if (found == written.end()) {
            ADD_FAILURE() << "the game wrote no " << path;
            continue;
        }
        EXPECT_TRUE(found->second == bytes) << path << ": " << Difference(found->second, bytes);
    }
    EXPECT_EQ(written.size(), expected.size()) << "the game wrote icons the tool did not";
}

} // namespace

#endif
