// The game screen on the recording device, for headless tests: an 800 x 600 device with
// or without stencil bits, a scratch game folder holding a small picture under every name
// the game screen loads (each texture then has its own device id in the recorded calls),
// and the game screen's resources loaded.
#pragma once

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/imagestrip.h"
#include "graphics/linebatch.h"
#include "graphics/matstack.h"
#include "graphics/pixelformat.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "inputaudio/input.h"
#include "platform/d3d8/d3d8record.h"
#include "tests/gamescreen/gamescreenfixture.h"
#include "tests/support/recordingdevice.h"
#include "tests/support/testsupport.h"
#include "world/gameflow.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {

// A 4 x 4 uncompressed 32-bit TGA of one opaque colour.
inline std::vector<uint8_t> SolidTga(uint32_t argb) {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = 4;
    file[14] = 4;
    file[16] = 32;
    file[17] = 0x28;
    for (int i = 0; i < 16; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<uint8_t>(argb >> shift));
    return file;
}

class SceneTest : public ::testing::Test {
protected:
    IDirect3DDevice8* device = nullptr;
    ID3D8Recorder* recorder = nullptr;
    testsupport::ScratchDir folder{"scene"};
    std::filesystem::path startFolder;
    CImageStrip hudLeft, hudRight;
    Texture* hudTexture = nullptr;

    // The pictures of the game folder: the level's fallbacks and the game screen's own.
    static std::vector<std::string> PictureNames() {
        std::vector<std::string> names = {
            "Levels/ballSprite.tga", "Levels/tex1.tga",  "Levels/TiltoraBack1.tga",
            "Tmap/ballShadow.tga",   "Tmap/magnet1.tga", "Tmap/magnet2.tga",
            "Tmap/hole.tga",         "Tmap/spring.tga",  "Tmap/helper.tga",
            "Tmap/finish.tga",       "Tmap/line.tga",    "Tmap/hud.tga"};
        for (int i = 1; i <= 9; ++i)
            names.push_back("Tmap/num" + std::to_string(i) + ".tga");
        return names;
    }

    void OpenDevice(int stencilBits) {
        device =
            testsupport::CreateRecordingDevice(800, 600, stencilBits ? D3DFMT_D24S8 : D3DFMT_D24X8);
        ASSERT_NE(device, nullptr);
        recorder = D3D8Record_Recorder(device);
        gD3DDevice = device;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gStencilBits = stencilBits;
        device->GetDeviceCaps(&gDeviceCaps);
        ASSERT_EQ(App_RestoreDeviceObjects(), 0);
        Camera_UseGameDevice();
        PixelFormat_ProbeSupported();
        MatStack_Init(64);
        gOptions = gDefaultOptions;
        if (!stencilBits)
            gOptions.mirror = 0;
        gInput = CInput();
        gInput.active = 1;
        gWatchingReplay = 0;
        gLevelOver = 0;
        gTimedOut = 0;

        std::error_code ignored;
        startFolder = std::filesystem::current_path(ignored);
        uint32_t colour = 0xFF102030;
        for (const std::string& name : PictureNames()) {
            std::filesystem::create_directories(
                std::filesystem::path(folder.File(name)).parent_path());
            testsupport::WriteFileBytes(folder.File(name), SolidTga(colour));
            colour += 0x00050709;
        }
        std::filesystem::current_path(folder.path());

        gamescreentest::LoadGameScreen();
        hudTexture = LoadTexture("Tmap/hud.tga");
        RECT rect = {0, 0, 4, 4};
        hudLeft.SplitBorders(hudTexture, rect, 1, 3, 1, 3, 1, 0);
        hudRight.SplitBorders(hudTexture, rect, 1, 3, 1, 3, 1, 0);
        SGameHudHooks hooks = {};
        hooks.hudPanelLeft = &hudLeft;
        hooks.hudPanelRight = &hudRight;
        Game_SetHudHooks(&hooks);
    }

    void TearDown() override {
        Game_SetHudHooks(nullptr);
        ReleaseTexture(hudTexture);
        gamescreentest::ReleaseGameScreen();
        if (device)
            device->Release();
        std::error_code ignored;
        if (!startFolder.empty())
            std::filesystem::current_path(startFolder, ignored);
    }

    // A level from text as the game state starts it, held 5 s into play.
    void Load(const char* text) {
        Level_ReleaseScene();
        Level_Parse(text, "");
        Level_BuildScene();
        World_Reset();
        gCountdown = 0.0f;
        gLevelTime = 5.0f;
        gFrameDelta = 0.0f;
        Game_Update();
    }

    // One frame; the recorded calls are those of the frame alone.
    const std::vector<std::string>& RenderFrame() {
        recorder->ClearCalls();
        device->BeginScene();
        Game_Render();
        device->EndScene();
        return recorder->Calls();
    }

    // The "#N" the device gave a texture, as SetTexture records it.
    std::string IdOf(Texture* texture) {
        if (!texture || !texture->GetDeviceTexture())
            return "(none)";
        device->SetTexture(0, texture->GetDeviceTexture());
        const std::string line = recorder->Calls().back();
        device->SetTexture(0, nullptr);
        const size_t hash = line.find('#');
        return line.substr(hash, line.find(')', hash) - hash);
    }

    std::string SetTextureLine(Texture* texture) { return "SetTexture(0, " + IdOf(texture) + ")"; }
};

// The position of the first call at or after `from` that starts with `prefix`; -1 when none.
inline int Find(const std::vector<std::string>& calls, const std::string& prefix, int from = 0) {
    for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

inline int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int count = 0;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

} // namespace scenetest
