// levelicons GAME_FOLDER [--status FILE]
//
// Renders the icon of every level under GAME_FOLDER/Levels (every ".lev", in all folders,
// in sorted order) with the game's own renderer and writes it where the level browser
// looks for it: "<level path without extension>Icon.tga" beside the level.
//
// Each level is shown as the game's icon state shows it: loaded from its game path (with
// "\" between folders, so that its pictures are found from its folder upwards), its
// scene built, the board level, no countdown, 5 s on the level clock, and the camera the
// icon state puts over the table; one frame is drawn at 800 x 600 and handed to
// SaveLevelThumbnail. Nothing in the frame depends on the time of day, so every run
// writes the same bytes.
//
// When no GL context can be had (no driver, no software renderer) the tool says so in
// one line, writes no icons and exits 0: a machine without GL still builds. --status
// writes one line for the tests: "rendered N" or "no-gl REASON".
// Exit status: 0 done (or no GL), 1 bad arguments, no level folder or pack, an icon
// that could not be written.
#include "core/clock.h"
#include "core/safefile.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "tools/renderharness/renderharness.h"
#include "world/gameflow.h"
#include "world/level.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The level clock of the icon state: past the countdown and the "GO!".
const float kIconLevelTime = 5.0f;
// The icon state's camera over the table.
const Vec3 kIconCameraEye = {0.0f, -8.52f, 8.52f};
const Vec3 kIconCameraTarget = {0.0f, -1.0f, 0.12f};
const Vec3 kIconCameraUp = {0.0f, 0.0f, 1.0f};
const uintmax_t kIconFileBytes = LEVEL_ICON_HEADER_BYTES + LEVEL_ICON_PIXEL_BYTES;

struct SOptions {
    fs::path gameFolder;
    fs::path status;
};

void Usage() {
    std::fprintf(stderr, "usage: levelicons GAME_FOLDER [--status FILE]\n");
}

bool ParseArguments(int argc, char** argv, SOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--status" && i + 1 < argc)
            options->status = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && options->gameFolder.empty())
            options->gameFolder = arg;
        else
            return false;
    }
    return !options->gameFolder.empty();
}

bool IsLevelFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".lev";
}

// Every level below the game folder's "Levels", as game paths ("Levels\...\name.lev"),
// sorted; false when there is no such folder.
bool ListLevels(const fs::path& gameFolder, std::vector<std::string>* levels) {
    std::error_code failed;
    const fs::path root = gameFolder / "Levels";
    if (!fs::is_directory(root, failed))
        return false;
    for (fs::recursive_directory_iterator it(root, failed), end; !failed && it != end;
         it.increment(failed)) {
        if (!it->is_regular_file(failed) || !IsLevelFile(it->path()))
            continue;
        std::string path = it->path().lexically_relative(gameFolder).generic_string();
        std::replace(path.begin(), path.end(), '/', '\\');
        levels->push_back(path);
    }
    std::sort(levels->begin(), levels->end());
    return !failed;
}

void WriteStatus(const fs::path& status, const std::string& line) {
    if (status.empty())
        return;
    const std::string text = line + "\n";
    if (!SafeFile_Write(status.string().c_str(), text.data(), text.size()))
        std::fprintf(stderr, "levelicons: cannot write %s\n", status.string().c_str());
}

// The level as the icon state shows it, ready to be drawn.
void ShowLevel(const std::string& path) {
    Level_ReleaseScene();
    Level_Load(path.c_str());
    Level_BuildScene();
    World_Reset(); // the board level, balls and finishes at their start
    gCountdown = 0.0f;
    gLevelTime = kIconLevelTime;
    gClockTime = 0.0f;
    gCameraEye = kIconCameraEye;
    gCameraTarget = kIconCameraTarget;
    gCameraUp = kIconCameraUp;
}

// Draws the level and writes its icon; false when the icon file is not there whole.
bool RenderIcon(renderharness::CRenderHarness* harness, const std::string& level) {
    char icon[LEVEL_PATH_LENGTH];
    if (!LevelIcon_PathFor(icon, sizeof(icon), level.c_str())) {
        std::fprintf(stderr, "levelicons: level path too long: %s\n", level.c_str());
        return false;
    }
    ShowLevel(level);
    harness->Frame();
    SaveLevelThumbnail(icon);

    std::string written = icon;
    std::replace(written.begin(), written.end(), '\\', '/');
    std::error_code failed;
    if (fs::file_size(written, failed) != kIconFileBytes || failed) {
        std::fprintf(stderr, "levelicons: could not write %s\n", written.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    SOptions options;
    if (!ParseArguments(argc, argv, &options)) {
        Usage();
        return 1;
    }
    // The harness works in the game folder; the status file is named from here.
    std::error_code failed;
    options.gameFolder = fs::absolute(options.gameFolder, failed);
    if (!options.status.empty())
        options.status = fs::absolute(options.status, failed);

    std::vector<std::string> levels;
    if (failed || !ListLevels(options.gameFolder, &levels)) {
        std::fprintf(stderr, "levelicons: no level folder in %s\n",
                     options.gameFolder.string().c_str());
        return 1;
    }

    renderharness::CRenderHarness harness;
    if (!harness.OpenDevice(8)) {
        std::printf("levelicons: no GL context (%s): level icons not rendered\n",
                    harness.error.c_str());
        harness.Close();
        WriteStatus(options.status, "no-gl " + harness.error);
        return 0;
    }
    if (!harness.OpenGame(options.gameFolder.string().c_str())) {
        std::fprintf(stderr, "levelicons: %s\n", harness.error.c_str());
        harness.Close();
        return 1;
    }

    int rendered = 0;
    for (const std::string& level : levels) {
        if (!RenderIcon(&harness, level))
            break;
        ++rendered;
    }
    harness.Close();
    if (rendered != static_cast<int>(levels.size()))
        return 1;
    std::printf("levelicons: %d level icons rendered\n", rendered);
    WriteStatus(options.status, "rendered " + std::to_string(rendered));
    return 0;
}
