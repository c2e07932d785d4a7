/*
 * Brings up a Direct3D device and the game's global state without the game's own framework, then
 * draws single frames and reads them back. OpenDevice must come before OpenGame, because the game
 * screen is loaded over the device put into the globals. Both level loaders end in Start, which
 * builds the scene, fixes the clock and calls Hold to place the camera. Frame then draws into the
 * back buffer and ReadBack copies it out. Close takes everything down, game resources first and
 * the device after them.
 */
#include "tools/renderharness/renderharness.h"

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/vfs.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/scene.h"
#include "graphics/font.h"
#include "graphics/matstack.h"
#include "graphics/pixelformat.h"
#include "inputaudio/input.h"
#include "platform/d3d8/d3d8test.h"
#include "platform/d3d8/gltestwindow.h"
#include "tools/renderharness/gamescreen.h"
#include "world/gameflow.h"
#include "world/level.h"

#include <algorithm>

#include <cstdlib>

namespace renderharness {

void ChooseVideoDriver() {
    // The final 0 of setenv keeps a value the environment already has, here and for the software
    // renderer below.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

bool CRenderHarness::Open(const char* gameFolder, int stencilBits) {
    return OpenDevice(stencilBits) && OpenGame(gameFolder);
}

bool CRenderHarness::OpenDevice(int stencilBits) {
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
    // The global is a plain copy of the pointer with no reference added. ReleaseGameScreen clears
    // it, and Close releases the device once through the member.
    gD3DDevice = device;
    gScreenWidth = kWidth;
    gScreenHeight = kHeight;
    gBackBufferFormat = D3DFMT_X8R8G8B8;
    // Any non-zero request counts as 8 bits, matching the D24S8 format chosen above.
    gStencilBits = stencilBits ? 8 : 0;
    device->GetDeviceCaps(&gDeviceCaps);
    // The framework's states of a restored device (blending, culling, the back buffer),
    // and the texture memory it measures around the restore: the texture loader picks
    // half-width texel formats when too little is left, so a figure never measured
    // would make every picture 4 bits a channel where the game's are 8.
    gTextureMemBefore = device->GetAvailableTextureMem();
    if (FAILED(App_RestoreDeviceObjects()))
        return Fail("the device's states could not be restored");
    gTextureMemAfter = device->GetAvailableTextureMem();
    Camera_UseGameDevice();
    PixelFormat_ProbeSupported();
    MatStack_Init(64);
    return true;
}

bool CRenderHarness::OpenGame(const char* gameFolder) {
    std::error_code failed;
    // Remembered before the folder changes, so Close can go back; if it cannot be read it stays
    // empty and Close leaves the folder alone.
    startFolder = std::filesystem::current_path(failed);
    std::filesystem::current_path(gameFolder, failed);
    if (failed)
        return Fail(std::string("no game folder ") + gameFolder);
    // Set before the mount is tried, so from here on Close calls Unmount.
    gameOpen_ = true;
    if (!gFileSystem.MountPack("Tiltora.dat", nullptr, &gPackFilter))
        return Fail("Tiltora.dat did not mount");

    // Starting from the defaults keeps a player's saved settings out of the pictures.
    gOptions = gDefaultOptions;
    if (!gStencilBits)
        gOptions.mirror = 0; // as start-up does on such a device
    gInput = CInput();
    gInput.active = 1;
    gFontBig.Load("Tmap/_fontBig.fnt");
    gFontSmall.Load("Tmap/_fontSmall.fnt");
    LoadGameScreen();
    return true;
}

// Fonts and game screen go before the device they were loaded on, and the device before its window
// and the interface that created it.
void CRenderHarness::Close() {
    gFontSmall.Release();
    gFontBig.Release();
    ReleaseGameScreen();
    if (gameOpen_)
        gFileSystem.Unmount("Tiltora.dat");
    gameOpen_ = false;
    // Each pointer is tested because OpenDevice can stop before it is made, and nulled so that a
    // second Close does not release it again.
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

void CRenderHarness::LoadLevelFile(const std::string& path) {
    // The game names levels with backslashes, and the look-up of a level's pictures from
    // its folder upwards walks them: a "/" path would miss a chapter's own pictures.
    std::string gamePath = path;
    std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
    // The old scene is released before the level it was built from is replaced.
    Level_ReleaseScene();
    Level_Load(gamePath.c_str());
    Start();
}

void CRenderHarness::LoadLevelText(const char* text) {
    Level_ReleaseScene();
    Level_Parse(text, "");
    Start();
}

// Unlike Start, this neither resets the world nor touches the countdown and level time, so play
// stays at the moment it had reached.
void CRenderHarness::Rebuild() {
    Level_ReleaseScene();
    Level_BuildScene();
    Hold();
}

// One update with a frame time of zero lets the game place its camera while nothing scaled by that
// time moves on.
void CRenderHarness::Hold() {
    gFrameDelta = 0.0f;
    Game_Update();
}

// There is no Present: with the discard swap effect it would leave the back buffer undefined, and
// ReadBack needs the picture still there.
void CRenderHarness::Frame() {
    device->BeginScene();
    Game_Render();
    device->EndScene();
}

// The back buffer is not created lockable, so it is first copied to an image surface that can be
// locked. If the copy or the lock fails, the vector is still empty when returned.
std::vector<uint32_t> CRenderHarness::ReadBack() {
    std::vector<uint32_t> pixels;
    IDirect3DSurface8* image = nullptr;
    if (device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image) != D3D_OK)
        return pixels;
    if (device->CopyRects(gBackBuffer, nullptr, 0, image, nullptr) == D3D_OK) {
        D3DLOCKED_RECT locked;
        if (image->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.resize(static_cast<size_t>(kWidth) * kHeight);
            for (int y = 0; y < kHeight; ++y) {
                // Pitch counts bytes and may exceed the 3200 that 800 pixels take, so each row is
                // found by byte offset.
                const uint32_t* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
                // The top byte of X8R8G8B8 carries no colour and is masked off: 0xFF336699 becomes
                // 0x336699.
                for (int x = 0; x < kWidth; ++x)
                    pixels[static_cast<size_t>(y) * kWidth + x] = row[x] & 0xFFFFFFu;
            }
            image->UnlockRect();
        }
    }
    image->Release();
    return pixels;
}

// Always returns false, so a caller can record the reason and give up in one statement.
bool CRenderHarness::Fail(const std::string& why) {
    error = why;
    return false;
}

bool CRenderHarness::CreateDevice(D3DFORMAT depthFormat) {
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

void CRenderHarness::Start() {
    Level_BuildScene();
    World_Reset();
    // Countdown and level time are set after World_Reset, so these are the values the update in
    // Hold sees.
    gCountdown = 0.0f;
    gLevelTime = 5.0f;
    Hold();
}

} // namespace renderharness
