#include "app/app.h"

#include "app/glue.h"
#include "core/clock.h"
#include "core/device.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "core/trace.h"
#include "core/vfs.h"
#include "graphics/matstack.h"
#include "inputaudio/controllers.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"

#define PAUSED_OVERLAY_COLOUR 0xBF000000u // black at 191 alpha
#define PAUSED_CLEAR_COLOUR 0xFF4C4C4Cu
#define SMALL_TEXTURE_MEMORY 3000000u

namespace {

// The device framework's hooks into the graphics resources stay unset until the
// resource registry and the texture-format table are part of the build.
SDeviceHooks gDeviceHooks = {};

HRESULT CallHook(HRESULT (*hook)()) {
    return hook ? hook() : 0;
}

void SetFullScreenLayout() {
    View_SetLayout(0, gScreenWidth, gScreenHeight);
}

void ApplyFadeVolumes(float level) {
    Sound_SetSfxVolume(gOptions.soundVolume * level);
    Sound_SetMusicVolume(gOptions.musicVolume * level);
}

struct SScreenVertex {
    float x, y, z, rhw;
    DWORD diffuse;
};
static_assert(sizeof(SScreenVertex) == 20, "XYZRHW | DIFFUSE vertex");

const SSettingsBlockHandlers kSoundBlock = {Sound_LoadSettings, Sound_SaveSettings, nullptr};

} // namespace

void Glue_InvalidateResources() {
    CallHook(gDeviceHooks.invalidateResources);
}

void Glue_DeleteResources() {
    CallHook(gDeviceHooks.deleteResources);
}

void Main_ClearScreen(DWORD argb) {
    if (!gD3DDevice)
        return;
    DWORD flags = D3DCLEAR_TARGET;
    if (m_bUseDepthBuffer)
        flags |= D3DCLEAR_ZBUFFER;
    if (gStencilBits > 0)
        flags |= D3DCLEAR_STENCIL;
    gD3DDevice->Clear(0, nullptr, flags, argb, 1.0f, 0);
}

void Main_FillScreen(DWORD argb) {
    IDirect3DDevice8* d = gD3DDevice;
    if (!d)
        return;
    // Until the sprite module exists the fill is drawn here: one diffuse-only quad of
    // pre-transformed vertices, the texture stage set to pass the vertex colour through
    // and put back afterwards.
    const float right = (float)gScreenWidth, bottom = (float)gScreenHeight;
    const SScreenVertex quad[4] = {
        {0.0f, 0.0f, 0.0f, 1.0f, argb},
        {right, 0.0f, 0.0f, 1.0f, argb},
        {0.0f, bottom, 0.0f, 1.0f, argb},
        {right, bottom, 0.0f, 1.0f, argb},
    };
    DWORD colorOp = 0, colorArg1 = 0, alphaOp = 0, alphaArg1 = 0, zEnable = 0, blend = 0, cull = 0;
    d->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
    d->GetTextureStageState(0, D3DTSS_COLORARG1, &colorArg1);
    d->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    d->GetTextureStageState(0, D3DTSS_ALPHAARG1, &alphaArg1);
    d->GetRenderState(D3DRS_ZENABLE, &zEnable);
    d->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    d->GetRenderState(D3DRS_CULLMODE, &cull);

    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SScreenVertex));

    d->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, colorArg1);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
    d->SetRenderState(D3DRS_ZENABLE, zEnable);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    d->SetRenderState(D3DRS_CULLMODE, cull);
}

void Main_RegisterHooks() {
    SGameStateHooks stateHooks = {};
    stateHooks.clearScreen = [](uint32_t argb) { Main_ClearScreen(argb); };
    stateHooks.drawOverlay = [](uint32_t argb) {
        View_SetLayout(0, gScreenWidth, gScreenHeight);
        Main_FillScreen(argb);
    };
    stateHooks.applyFadeVolumes = ApplyFadeVolumes;
    stateHooks.requestQuit = App_RequestQuit;
    GameState_SetHooks(stateHooks);

    gDeviceHooks = {};
    gDeviceHooks.restoreMain = Main_RestoreDeviceObjects;
    gDeviceHooks.invalidateMain = Main_InvalidateDeviceObjects;
    gDeviceHooks.setFullScreenLayout = SetFullScreenLayout;
    Device_SetHooks(gDeviceHooks);

    Settings_SetBlockHandlers(SETTINGS_BLOCK_SOUND, &kSoundBlock);
}

HRESULT Main_RestoreDeviceObjects() {
    // Seam: the 2D sprite buffer (Sprite_Create) comes with the sprite module.
    return 0;
}

HRESULT Main_InvalidateDeviceObjects() {
    // Seam: the 2D sprite buffer (Sprite_Release) comes with the sprite module.
    return 0;
}

HRESULT Main_Init() {
    if (gTextureMemAfter < SMALL_TEXTURE_MEMORY)
        DebugTrace("texture memory %u: textures are to be limited to 256 x 256\n",
                   (unsigned)gTextureMemAfter);
    // Seam: Texture_SetMaxSize(256) for the case above comes with the texture manager.

    // A missing pack and one whose header check fails end start-up alike: without its
    // data the game cannot run.
    if (!gFileSystem.MountPack("Tiltora.dat", nullptr, &gPackFilter)) {
        App_RestoreDisplayAndShow("Missing/corrupted game file(s)", "Error!", MB_ICONHAND);
        return E_FAIL;
    }

    GameUID_Sync();

    Sound_Init(gHWnd);
    Sound_SetSfxVolume(gOptions.soundVolume);
    Sound_SetMusicVolume(gOptions.musicVolume);

    DllControllers_Init(gOptions.controllerName);

    // Seam: the level-update list (UpdateList_Load) comes with the records subsystem.
    // Seam: the pause image (gPauseImage, a screen-sized render target) comes with the
    // graphics Image; until then the paused screen has no frozen frame.

    if (gStencilBits == 0)
        gOptions.mirror = 0;

    return gGameState ? gGameState->Init() : 0;
}

HRESULT Main_FrameMove() {
    const float level = Fade_GetLevel();
    Sound_SetSfxVolume(gOptions.soundVolume * level);
    Sound_SetMusicVolume(gOptions.musicVolume * level);

    // Alt+Enter (or the options page) switched the display: keep the setting in step.
    if ((uint32_t)gWindowed != (gOptions.fullScreen ? 0u : 1u)) {
        Options_Push();
        gOptions.fullScreen = gWindowed ? 0 : 1;
        Options_Pop(1);
    }

    GameState_Step();
    Sound_UpdateStreams();

    HRESULT result = 0;
    if (gAppHasFocus && gGameState) {
        Fade_Update();
        gGameState->FrameMove();
        result = gGameState->Render();
        Fade_Draw();
    }
    return result;
}

HRESULT Main_RenderPaused() {
    GameState_Step();
    Sound_UpdateStreams();
    if (gAppHasFocus)
        return 0;
    if (gGameState) {
        // Seam: the frozen last frame (gPauseImage) and the "PAUSED..." / "Click to
        // continue!" texts come with the graphics Image and the fonts; the darkening is
        // drawn already.
        Main_FillScreen(PAUSED_OVERLAY_COLOUR);
    } else {
        View_SetLayout(0, gScreenWidth, gScreenHeight);
        Main_ClearScreen(PAUSED_CLEAR_COLOUR);
    }
    return 0;
}

void Main_PAUSE() {
    Sound_SetSfxVolume(0.0f);
    Sound_SetMusicVolume(0.0f);
    // Seam: the last frame is copied into gPauseImage here (BeginScene, the state's
    // Render, EndScene, CopyRects of the back buffer) once the graphics Image exists.
}

void Main_Resume() {
    Sound_SetSfxVolume(gOptions.soundVolume);
    Sound_SetMusicVolume(gOptions.musicVolume);
    // The pause must not count as frame time, and what the devices collected meanwhile
    // is flushed.
    Timer_Update();
    gInput.Update();
    gInput.Update();
}

HRESULT Main_Close() {
    HRESULT result = gGameState ? gGameState->Close() : 0;
    gGameState = nullptr;
    // Seam: GameScene_Release (the shared game-screen and GUI resources) comes with the
    // front end.
    GuiSounds_Free();
    // Seam: gPauseImage is deleted here once it exists.
    // Seam: UpdateList_Clear and FreeLevelList come with the records subsystem.
    DllControllers_Close();
    Sound_Close();
    return result;
}

int Main_MsgProc(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return 1;
}
