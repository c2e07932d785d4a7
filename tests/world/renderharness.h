// A game screen without the game: an 800 x 600 OpenGL device (Mesa's software renderer),
// the game folder's pack mounted, the shared fonts and game-screen textures loaded, a
// level loaded and its scene built, and frames drawn with Game_Render and read back. The
// gl tests and the render benchmark share it; it needs SDL's offscreen driver or a
// display (Xvfb).
#pragma once

#include "core/appstate.h"
#include "core/clock.h"
#include "core/device.h"
#include "core/options.h"
#include "core/vfs.h"
#include "graphics/font.h"
#include "graphics/linebatch.h"
#include "graphics/matstack.h"
#include "graphics/pixelformat.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "inputaudio/input.h"
#include "platform/d3d8.h"
#include "platform/d3d8test.h"
#include "platform/gltestwindow.h"
#include "tests/world/gamescreenfixture.h"
#include "world/gameflow.h"
#include "world/gamerender.h"
#include "world/gameresources.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/replay.h"
#include "world/scene.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace renderharness {

const int kWidth = 800;
const int kHeight = 600;

inline void ChooseVideoDriver() {
    // Without a display the harness runs on SDL's offscreen driver (EGL, no X server).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

class CRenderHarness {
public:
    IDirect3D8* d3d = nullptr;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::string error;
    std::filesystem::path startFolder;

    // stencilBits 0 makes the device offer no depth format with stencil, as weak
    // hardware does. False (with `error`) when no device or game folder is there.
    bool Open(const char* gameFolder, int stencilBits) {
        ChooseVideoDriver();
        D3D8Test_ResetControls();
        D3D8Test_SetStencilBits(stencilBits);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d)
            return Fail("no video driver: run under xvfb-run or SDL_VIDEODRIVER=offscreen");
        window = GlTestWindow_Create(kWidth, kHeight);
        if (!window)
            return Fail("no window");
        if (!CreateDevice(stencilBits ? D3DFMT_D24S8 : D3DFMT_D24X8))
            return Fail("no device");
        gD3DDevice = device;
        gScreenWidth = kWidth;
        gScreenHeight = kHeight;
        gBackBufferFormat = D3DFMT_X8R8G8B8;
        gStencilBits = stencilBits ? 8 : 0;
        device->GetDeviceCaps(&gDeviceCaps);
        // The framework's states of a restored device (blending, culling, the back buffer).
        if (FAILED(App_RestoreDeviceObjects()))
            return Fail("the device's states could not be restored");
        Camera_UseGameDevice();
        PixelFormat_ProbeSupported();
        MatStack_Init(64);

        std::error_code ignored;
        startFolder = std::filesystem::current_path(ignored);
        std::filesystem::current_path(gameFolder, ignored);
        if (ignored)
            return Fail(std::string("no game folder ") + gameFolder);
        if (!gFileSystem.MountPack("Tiltora.dat", nullptr, &gPackFilter))
            return Fail("Tiltora.dat did not mount");

        gOptions = gDefaultOptions;
        if (!gStencilBits)
            gOptions.mirror = 0; // as start-up does on such a device
        gInput = CInput();
        gInput.active = 1;
        gFontBig.Load("Tmap/_fontBig.fnt");
        gFontSmall.Load("Tmap/_fontSmall.fnt");
        gamescreentest::LoadGameScreen();
        return true;
    }

    void Close() {
        gFontSmall.Release();
        gFontBig.Release();
        gamescreentest::ReleaseGameScreen();
        if (device)
            device->Release();
        device = nullptr;
        if (window)
            GlTestWindow_Destroy(window);
        window = nullptr;
        if (d3d)
            d3d->Release();
        d3d = nullptr;
        D3D8Test_ResetControls();
        if (!startFolder.empty()) {
            std::error_code ignored;
            std::filesystem::current_path(startFolder, ignored);
        }
    }

    // A level as the game state starts it, then held still: no countdown, 5 s into play
    // (no "GO!"), the board level, the camera of mode 0.
    void LoadLevelFile(const std::string& path) {
        Level_ReleaseScene();
        Level_Load(path.c_str());
        Start();
    }
    void LoadLevelText(const char* text) {
        Level_ReleaseScene();
        Level_Parse(text, "");
        Start();
    }

    // The scene built again (after a change of the objects or of the settings).
    void Rebuild() {
        Level_ReleaseScene();
        Level_BuildScene();
        Hold();
    }

    // Puts the camera where the game flow has it for the current state.
    void Hold() {
        gFrameDelta = 0.0f;
        Game_Update();
    }

    void Frame() {
        device->BeginScene();
        Game_Render();
        device->EndScene();
    }

    // The back buffer as 0xRRGGBB, rows from the top.
    std::vector<uint32_t> ReadBack() {
        std::vector<uint32_t> pixels;
        IDirect3DSurface8* image = nullptr;
        if (device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image) != D3D_OK)
            return pixels;
        if (device->CopyRects(gBackBuffer, nullptr, 0, image, nullptr) == D3D_OK) {
            D3DLOCKED_RECT locked;
            if (image->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                pixels.resize(static_cast<size_t>(kWidth) * kHeight);
                for (int y = 0; y < kHeight; ++y) {
                    const uint32_t* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
                    for (int x = 0; x < kWidth; ++x)
                        pixels[static_cast<size_t>(y) * kWidth + x] = row[x] & 0xFFFFFFu;
                }
                image->UnlockRect();
            }
        }
        image->Release();
        return pixels;
    }

private:
    bool Fail(const std::string& why) {
        error = why;
        return false;
    }

    bool CreateDevice(D3DFORMAT depthFormat) {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = kWidth;
        parameters.BackBufferHeight = kHeight;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = depthFormat;
        parameters.hDeviceWindow = window;
        return d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &parameters, &device) == D3D_OK;
    }

    void Start() {
        Level_BuildScene();
        World_Reset();
        gCountdown = 0.0f;
        gLevelTime = 5.0f;
        Hold();
    }
};

} // namespace renderharness
