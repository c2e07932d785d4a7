// A game screen without the game: an 800 x 600 OpenGL device (Mesa's software renderer),
// the game folder's pack mounted, the shared fonts and game-screen textures loaded, a
// level loaded and its scene built, and frames drawn with Game_Render and read back. The
// level-icon tool, the gl tests and the render benchmark share it; it needs SDL's
// offscreen driver or a display (Xvfb).
#pragma once

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace renderharness {

const int kWidth = 800;
const int kHeight = 600;

// Without a display the harness runs on SDL's offscreen driver (EGL, no X server); a
// driver the environment names already is kept.
void ChooseVideoDriver();

class CRenderHarness {
public:
    IDirect3D8* d3d = nullptr;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::string error;
    std::filesystem::path startFolder;

    // OpenDevice, then OpenGame. False (with `error`) when either fails.
    bool Open(const char* gameFolder, int stencilBits);
    // The device and the framework's states of a restored device. stencilBits 0 makes the
    // device offer no depth format with stencil, as weak hardware does. False (with
    // `error`) when no GL context can be had: no video driver, no window, no device.
    bool OpenDevice(int stencilBits);
    // The game folder as working folder, its Tiltora.dat mounted, the fonts and the game
    // screen loaded. False (with `error`) when the folder or its pack is not there.
    bool OpenGame(const char* gameFolder);
    // Releases whatever Open made and returns to the working folder it started in.
    void Close();

    // A level as the game state starts it, then held still: no countdown, 5 s into play
    // (no "GO!"), the board level, the camera of mode 0.
    void LoadLevelFile(const std::string& path);
    void LoadLevelText(const char* text);

    // The scene built again (after a change of the objects or of the settings).
    void Rebuild();
    // Puts the camera where the game flow has it for the current state.
    void Hold();

    // One Game_Render between BeginScene and EndScene.
    void Frame();
    // The back buffer as 0xRRGGBB, rows from the top; empty when it cannot be read.
    std::vector<uint32_t> ReadBack();

private:
    bool Fail(const std::string& why);
    bool CreateDevice(D3DFORMAT depthFormat);
    void Start();
    bool gameOpen_ = false;
};

} // namespace renderharness
