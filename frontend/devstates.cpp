/*
 * Two developer states. gsIcons loads the level list and then handles one level per Render call:
 * it loads and draws the level, saves the frame as its icon and clears it again, with
 * gIconsNextLevel carrying the position from frame to frame until the list ends. gsTest prints the
 * live mouse and keyboard state. Both print with gDebugFont, which their Init loads if needed.
 */
#include "frontend/devstates.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/trace.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/fog.h"
#include "graphics/font.h"
#include "graphics/matstack.h"
#include "inputaudio/input.h"
#include "platform/dinput/dikeys.h"
#include "platform/win32/files.h"
#include "records/catalogue.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/physics.h"

#include <cstdio>
#include <cstring>

CIconsState gsIcons;
CInputTestState gsTest;
int gIconsNextLevel = 0;

#define ICONS_LEVEL_TIME 5.0f
#define ICONS_TEXT_COLOUR 0xFF00FF00u

namespace {

// A copy of the path handled last, because the closing frame, which loads no level, still prints
// it.
char gIconsShownPath[LEVEL_PATH_LENGTH] = {};

// A texture width of 0 marks the font as not loaded, so either state may call this first.
void LoadDebugFont() {
    // The developer states print with it; nothing else of a normal run loads it.
    if (!gDebugFont.textureWidth)
        gDebugFont.Load("Tmap/_fontSmall.fnt");
}

// The folder part of a level path ("Levels\A\x.lev" gives "Levels\A"); "" for none.
void FolderOf(const char* path, char* out, size_t outSize) {
    // Only a backslash separates folders here: "Levels/A/x.lev" gives "".
    std::snprintf(out, outSize, "%s", path);
    char* last = std::strrchr(out, '\\');
    if (last)
        *last = '\0';
    else
        out[0] = '\0';
}

bool FolderExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// Makes every missing folder along the path: "Levels\A\B" creates "Levels", then "Levels\A", then
// the whole. The single results are ignored, since creating an existing folder fails as well; the
// check at the end decides. Returns 0 for a null or empty path and for one that does not fit
// LEVEL_PATH_LENGTH with its terminator.
int MakeDirs(const char* path) {
    if (!path || !path[0])
        return 0;
    char prefix[LEVEL_PATH_LENGTH];
    const size_t length = std::strlen(path);
    if (length >= sizeof prefix)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (path[i] != '\\')
            continue;
        std::memcpy(prefix, path, i);
        prefix[i] = '\0';
        CreateDirectoryA(prefix, nullptr);
    }
    CreateDirectoryA(path, nullptr);
    return FolderExists(path) ? 1 : 0;
}

// ---- gsIcons ----

HRESULT CIconsState::Init() {
    DebugTrace("FUNC:   gsIcons.Init()\n");
    LoadDebugFont();
    gBoardTilt = Vec3{0.0f, 0.0f, 1.0f};
    gTiltTarget = Vec3{0.0f, 0.0f, 1.0f};
    gGravity = Vec3{0.0f, 0.0f, -9.81f};
    gIconsNextLevel = 0;
    LoadLevelList();
    Game_LoadResources();
    // The icons are read from the captured frame.
    if (!gScreenCapture)
        ScreenCapture_Create();
    Timer_Start();
    World_Reset();
    Game_Resume();
    gCountdown = 0.0f;
    gLevelTime = ICONS_LEVEL_TIME;
    return 0;
}

HRESULT CIconsState::Render() {
    if (gIconsNextLevel < static_cast<int>(gLevelList.count)) {
        CLevelEntry* level = gLevelList[static_cast<uint32_t>(gIconsNextLevel)];
        gCurrentLevel = level;
        std::snprintf(gIconsShownPath, sizeof gIconsShownPath, "%s", level->path);
        Level_Load(level->path);
        Level_BuildScene();
        World_Reset();
        gCountdown = 0.0f;
        gLevelTime = ICONS_LEVEL_TIME;
        gClockTime = 0.0f;
        // After the reset, which puts the game's camera back.
        gCameraEye = Vec3{0.0f, -8.52f, 8.52f};
        gCameraTarget = Vec3{0.0f, -1.0f, 0.12f};
        gCameraUp = Vec3{0.0f, 0.0f, 1.0f};
        Game_Render();

        char folder[LEVEL_PATH_LENGTH];
        FolderOf(level->path, folder, sizeof folder);
        // A level path without a backslash has no folder to make.
        if (folder[0])
            MakeDirs(folder);
        char icon[LEVEL_PATH_LENGTH];
        if (LevelIcon_PathFor(icon, sizeof icon, level->path))
            SaveLevelThumbnail(icon);
        else
            DebugTrace("gsIcons: no icon name for %s\n", level->path);
        DebugTrace("gsIcons: icon of %s\n", level->path);

        // Released in the same frame, so the next level starts from an empty scene. The index
        // advances even when no icon name was found, so one such level cannot hold up the rest.
        Level_ReleaseScene();
        Level_Clear();
        ++gIconsNextLevel;
    } else {
        ChangeState(nullptr);
    }
    // Printed after the icon is saved, so the text does not get into the picture.
    View_SetLayout(0, gScreenWidth, gScreenHeight);
    gDebugFont.SetColor(ICONS_TEXT_COLOUR);
    gDebugFont.PrintAt(0.0f, 0.0f, "level= %s\n", gIconsShownPath);
    gDebugFont.SetColor(0xFFFFFFFFu);
    return 0;
}

HRESULT CIconsState::Close() {
    DebugTrace("FUNC:   gsIcons.Close()\n");
    Game_Pause();
    Game_FreeResources();
    return 0;
}

// ---- gsTest ----

HRESULT CInputTestState::Init() {
    DebugTrace("FUNC:   gsTest.Init()\n");
    LoadDebugFont();
    Timer_Start();
    return 0;
}

HRESULT CInputTestState::Close() {
    DebugTrace("FUNC:   gsTest.Close()\n");
    return 0;
}

HRESULT CInputTestState::Render() {
    gInput.Update();
    Timer_Update();
    View_SetLayout(0, gScreenWidth, gScreenHeight);
    if (gD3DDevice)
        gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, gFogColor, 1.0f, 0);
    gDebugFont.SetPos(0.0f, 0.0f);
    // The two buttons are packed into one number: button 0 adds 1 and button 1 adds 2, so both
    // held print 3.
    gDebugFont.Print("mouse = %.1f, %.1f %i\n", static_cast<double>(gInput.pointerX),
                     static_cast<double>(gInput.pointerY),
                     static_cast<int>(gInput.buttonDown[0] | (gInput.buttonDown[1] << 1)));
    gDebugFont.Print("space = %i\n", gInput.IsKeyDown(DIK_SPACE) ? 1 : 0);
    gDebugFont.Print("lpMouse = %p\n", static_cast<void*>(gInput.mouse));
    return 0;
}
