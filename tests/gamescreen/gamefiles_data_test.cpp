// Every data file the game opens by name exists in the built game folder.
//
// The names are collected, not listed: every string literal of the game's own sources
// (comments left out) that ends in a data extension, and every file a shipped level
// names. Each must resolve the way the game resolves it: through the file system with
// the pack mounted as start-up mounts it, and for pictures through the texture search
// (folders "textures/" and "tmap/", the other picture extensions), or for a level
// picture from the levels' folder upwards. A name added to the
// code without its file fails here, before a player sees a missing picture.
#include "tests/world/worldtestutil.h"

#include "core/vfs.h"
#include "graphics/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kSourceFolders[] = {"core",     "graphics",   "inputaudio", "world",
                                      "gui",      "gamescreen", "records",    "sync",
                                      "frontend", "editor",     "app"};
const char* const kDataExtensions[] = {".tga", ".jpg", ".bmp", ".dds", ".ps2t",
                                       ".fnt", ".wav", ".ogg", ".txt"};
const char* const kPictureExtensions[] = {".tga", ".jpg", ".bmp", ".dds", ".ps2t"};

// Names in the code that this test cannot expand, each with its reason.
const std::map<std::string, std::string> kNotData = {
    {"%sIcon.tga", "a level's icon beside the level, %s being the level's path: the data "
                   "build renders one for every shipped level (tools/levelicons) and "
                   "LevelIconsDataTest checks them"},
    {"Icon.tga", "the same icon name, as the suffix the level catalogue appends to a level's "
                 "path without its extension"},
    {"\\date.txt", "the date file inside a downloaded level pack (the update list compares "
                   "it); no shipped pack has one"},
    {"*.jpg;*.tga;*.bmp", "the level editor's picture pickers' file filter"},
};

// Numbered names: the numbers the game fills in.
const std::map<std::string, std::vector<int>> kNumbered = {
    {"Tmap/num%i.tga", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"Levels/tuti%02i.tga", {1, 2, 3}},
    {"Sound/Wall%i.wav", {1, 2, 3}},
    {"Sound/Low%i.wav", {1, 2}},
    {"Sound/Hi%i.wav", {1, 2, 3, 4}},
    {"Sound/Spring%i.wav", {1, 2, 3}},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWithAny(const std::string& name, const char* const* extensions, size_t count) {
    const std::string lower = Lower(name);
    for (size_t i = 0; i < count; ++i) {
        const std::string extension = extensions[i];
        if (lower.size() > extension.size() &&
            lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    }
    return false;
}

// The string literals of one C++ source with their escapes undone; comments, character
// literals and raw strings are skipped.
std::vector<std::string> StringLiterals(const std::string& source) {
    std::vector<std::string> literals;
    size_t at = 0;
    while (at < source.size()) {
        const char c = source[at];
        if (c == '/' && at + 1 < source.size() && source[at + 1] == '/') {
            at = source.find('\n', at);
            if (at == std::string::npos)
                break;
        } else if (c == '/' && at + 1 < source.size() && source[at + 1] == '*') {
            at = source.find("*/", at + 2);
            if (at == std::string::npos)
                break;
            at += 2;
        } else if (c == '\'') {
            for (++at; at < source.size() && source[at] != '\''; ++at)
                if (source[at] == '\\')
                    ++at;
            ++at;
        } else if (c == '"') {
            std::string literal;
            for (++at; at < source.size() && source[at] != '"' && source[at] != '\n'; ++at) {
                if (source[at] == '\\' && at + 1 < source.size()) {
                    ++at;
                    literal += source[at] == 'n' ? '\n' : source[at];
                } else {
                    literal += source[at];
                }
            }
            literals.push_back(literal);
            ++at;
        } else {
            ++at;
        }
    }
    return literals;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every data name of the game's sources, with the first file that uses it.
std::map<std::string, std::string> NamesInTheCode() {
    std::map<std::string, std::string> names;
    for (const char* folder : kSourceFolders) {
        const fs::path root = fs::path(TILTORA_SOURCE_DIR) / folder;
        if (!fs::is_directory(root))
            continue;
        for (const fs::directory_entry& item : fs::recursive_directory_iterator(root)) {
            const std::string extension = item.path().extension().string();
            if (!item.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            for (const std::string& literal : StringLiterals(ReadFile(item.path()))) {
                if (literal.find('\n') != std::string::npos || literal.find(' ') == 0 ||
                    !EndsWithAny(literal, kDataExtensions, std::size(kDataExtensions)))
                    continue;
                names.emplace(literal, fs::relative(item.path(), TILTORA_SOURCE_DIR).string());
            }
        }
    }
    return names;
}

// Runs the test with the game folder as working folder and the pack mounted, as the
// game runs.
class GameFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        previous_ = fs::current_path();
        fs::current_path(TILTORA_GAME_DIR);
        mounted_ = gFileSystem.MountPack("Tiltora.dat", nullptr, &gPackFilter) != nullptr;
    }
    static void TearDownTestSuite() {
        gFileSystem.Unmount("Tiltora.dat");
        fs::current_path(previous_);
    }
    static bool Resolves(const std::string& name) {
        if (gFileSystem.Exists(name.c_str()))
            return true;
        if (!EndsWithAny(name, kPictureExtensions, std::size(kPictureExtensions)))
            return false;
        char buffer[260] = {};
        name.copy(buffer, sizeof(buffer) - 1);
        if (Texture_FindFile(buffer, sizeof(buffer)))
            return true;
        // A bare name in the level loader is a level picture: looked up from the level's
        // folder upwards, so the levels' root folder holds the shared ones.
        char found[LEVEL_PATH_LENGTH];
        return name.find_first_of("/\\") == std::string::npos &&
               FindFileUpwards(found, sizeof(found), name.c_str(), "Levels\\");
    }
    static fs::path previous_;
    static bool mounted_;
};
fs::path GameFilesTest::previous_;
bool GameFilesTest::mounted_ = false;

TEST_F(GameFilesTest, EveryNameInTheCodeResolves) {
    ASSERT_TRUE(mounted_) << "Tiltora.dat did not mount from " << TILTORA_GAME_DIR;
    const std::map<std::string, std::string> names = NamesInTheCode();
    ASSERT_FALSE(names.empty());
    for (const auto& [name, usedIn] : names) {
        SCOPED_TRACE(name + " (" + usedIn + ")");
        if (kNotData.count(name))
            continue;
        if (name.find('%') != std::string::npos) {
            const auto numbered = kNumbered.find(name);
            ASSERT_NE(numbered, kNumbered.end()) << "a numbered name without its numbers here";
            for (int number : numbered->second) {
                char expanded[260];
                std::snprintf(expanded, sizeof(expanded), name.c_str(), number);
                EXPECT_TRUE(Resolves(expanded)) << expanded;
            }
            continue;
        }
        EXPECT_TRUE(Resolves(name));
    }
}

TEST_F(GameFilesTest, EveryFileALevelNamesResolves) {
    ASSERT_TRUE(mounted_);
    worldtest::ResetGlobals();
    int levels = 0;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator("Levels")) {
        if (!item.is_regular_file() || Lower(item.path().extension().string()) != ".lev")
            continue;
        ++levels;
        const std::string path = item.path().string();
        SCOPED_TRACE(path);
        std::string gamePath = path;
        std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
        Level_Load(gamePath.c_str());
        // A name the level text gives must be found from the level's folder upwards, not
        // replaced by the fallback.
        const std::string folder = gamePath.substr(0, gamePath.rfind('\\') + 1);
        for (const char* named : {gBoardTextureName, gBallTextureName, gBackgroundName}) {
            if (named[0] == '\0')
                continue;
            char found[LEVEL_PATH_LENGTH];
            EXPECT_TRUE(FindFileUpwards(found, sizeof(found), named, folder.c_str())) << named;
        }
        for (const char* file : {gLevelFiles.ballTexture, gLevelFiles.ballMirrorTexture,
                                 gLevelFiles.boardTexture, gLevelFiles.background})
            EXPECT_TRUE(Resolves(file)) << file;
        Level_Clear();
    }
    EXPECT_GE(levels, 33);
}

} // namespace
