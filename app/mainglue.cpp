#include "app/app.h"

#include "app/glue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "core/trace.h"
#include "core/vfs.h"
#include "editor/editorwindows.h"
#include "frontend/gameplay.h"
#include "frontend/intro.h"
#include "frontend/menustate.h"
#include "frontend/netjobs.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "graphics/deviceresource.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/matstack.h"
#include "graphics/pixelformat.h"
#include "graphics/primitives.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "inputaudio/controllers.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "records/syncbook.h"
#include "records/updatelist.h"
#include "sync/netjob.h"
#include "sync/reportupload.h"
#include "world/gameflow.h"
#include "world/simevents.h"

#define PAUSED_OVERLAY_COLOUR 0xBF000000u // black at 191 alpha
#define PAUSED_CLEAR_COLOUR 0xFF4C4C4Cu
#define SMALL_TEXTURE_MEMORY 3000000u

namespace {

// A job's end, seen once: its finished flag cleared, its success flag read and cleared.
int TakeJobEnd(CNetJob* job, int* succeeded) {
    if (!job->finished.exchange(0))
        return 0;
    const uint32_t ok = job->success.exchange(0);
    if (succeeded)
        *succeeded = ok ? 1 : 0;
    return 1;
}

} // namespace

namespace {

// The device framework's hooks into the graphics resources: the resource registry and
// the texture-format probe.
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

const SSettingsBlockHandlers kSoundBlock = {Sound_LoadSettings, Sound_SaveSettings, nullptr};
const SSettingsBlockHandlers kPlayerBlock = {Players_Load, Players_Save, Players_Reset};
const SSettingsBlockHandlers kSyncBookBlock = {SyncBook_Load, SyncBook_Save, SyncBook_Reset};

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
    Sprite_FillRect(0.0f, 0.0f, (float)gScreenWidth, (float)gScreenHeight, argb);
}

void Main_RegisterHooks() {
    // Reports can be shown from the first moment on, also by a reporter process.
    ReportUpload_Register();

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
    gDeviceHooks.initResources = Resources_InitDeviceObjects;
    gDeviceHooks.restoreResources = Resources_RestoreDeviceObjects;
    gDeviceHooks.invalidateResources = Resources_InvalidateDeviceObjects;
    gDeviceHooks.deleteResources = Resources_DeleteDeviceObjects;
    gDeviceHooks.probePixelFormats = PixelFormat_ProbeSupported;
    gDeviceHooks.restoreMain = Main_RestoreDeviceObjects;
    gDeviceHooks.invalidateMain = Main_InvalidateDeviceObjects;
    gDeviceHooks.setFullScreenLayout = SetFullScreenLayout;
    Device_SetHooks(gDeviceHooks);

    // The GUI step ticks the running network job's dialog while a fade holds the window
    // manager back, and stops the job before the window tree is torn down.
    SGuiJobHooks jobHooks = {};
    jobHooks.updateCurrent = NetJob_TickCurrent;
    jobHooks.cancelAndJoin = NetJob_CancelAndJoin;
    Gui_SetJobHooks(jobHooks);
    // The pages start the network jobs and consume their finished and success flags.
    SNetJobHooks netJobs = {};
    netJobs.startSync = [](int fullSync) {
        gSyncJob.singleLevel = !fullSync && gCurrentLevel ? gCurrentLevel->uid : 0;
        return gSyncJob.Start();
    };
    netJobs.startPackDownload = [](uint32_t packId) {
        if (gCurrentJob.load())
            return 0;
        gDownloadPackJob.packId = packId;
        return gDownloadPackJob.Start();
    };
    netJobs.startDownloadReplay = [](const SReplayKey& key) {
        if (gCurrentJob.load())
            return 0;
        gDownloadReplayJob.StartDownloadReplay(&key);
        return gCurrentJob.load() == &gDownloadReplayJob ? 1 : 0;
    };
    netJobs.takeSyncFinished = [](int* succeeded) { return TakeJobEnd(&gSyncJob, succeeded); };
    netJobs.takeDownloadFinished = [](int* succeeded) {
        return TakeJobEnd(&gDownloadReplayJob, succeeded);
    };
    netJobs.dialogOpen = [] { return gCurrentJob.load() != nullptr ? 1 : 0; };
    NetJobs_SetHooks(netJobs);

    Settings_SetBlockHandlers(SETTINGS_BLOCK_PLAYERS, &kPlayerBlock);
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SYNCBOOK, &kSyncBookBlock);
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SOUND, &kSoundBlock);
    Camera_UseGameDevice();
    // The HUD's level title comes from the level catalogue, its panels are frames of the
    // GUI skin; the tutorial's replay comes with the playing state.
    SGameHudHooks hudHooks = {};
    hudHooks.levelTitle = Catalogue_LevelTitle;
    hudHooks.isTutorialReplay = Game_IsTutorialReplay;
    hudHooks.hudPanelLeft = &gSkinHudLeft;
    hudHooks.hudPanelRight = &gSkinHudRight;
    Game_SetHudHooks(&hudHooks);

    // The editor's view of outlines as screen bands while A is held.
    Primitives_SetKeyQuery([](int scanCode) { return gInput.IsKeyDown(scanCode); });
    // The editor's windows, its mouse capture and message box; its Exit leads to the menu.
    EditorWindows_Register();
    Editor_SetExitState(&gsMenu);

    // The simulation's sounds and its view of the input object.
    Sound_SetImpactHook(ImpactSounds_Play);
    Game_SetEventHook(Game_PlayEvent);

    // The playing state's way back to the menus. The menu frame, the options page and the
    // network jobs are not part of this build yet: those seams stay empty and refuse.
    World_SetInputFlushHook([] {
        // Two updates drop key presses and mouse movement made before a restart.
        gInput.Update();
        gInput.Update();
    });
}

HRESULT Main_RestoreDeviceObjects() {
    Sprite_Create();
    return 0;
}

HRESULT Main_InvalidateDeviceObjects() {
    Sprite_Release();
    return 0;
}

HRESULT Main_Init() {
    if (gTextureMemAfter < SMALL_TEXTURE_MEMORY) {
        DebugTrace("texture memory %u: textures limited to 256 x 256\n",
                   (unsigned)gTextureMemAfter);
        Texture_SetMaxSize(256, 256);
    }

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

    UpdateList_Load();
    PauseImage_Create();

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
        if (gPauseImage)
            gPauseImage->Draw(0, 0);
        Main_FillScreen(PAUSED_OVERLAY_COLOUR);
        const float centreX = (float)gViewRect.width * 0.5f;
        const float centreY = (float)gViewRect.height * 0.5f;
        gFontBig.SetAlign(FONT_ALIGN_CENTRE);
        gFontBig.PrintAt(centreX, centreY - 25.0f, "PAUSED...");
        gFontBig.PrintAt(centreX, centreY + 25.0f, "Click to continue!");
        gFontBig.SetAlign(FONT_ALIGN_LEFT);
    } else {
        View_SetLayout(0, gScreenWidth, gScreenHeight);
        Main_ClearScreen(PAUSED_CLEAR_COLOUR);
    }
    return 0;
}

void Main_PAUSE() {
    Sound_SetSfxVolume(0.0f);
    Sound_SetMusicVolume(0.0f);
    if (!gPauseImage || !gD3DDevice)
        return;
    gD3DDevice->BeginScene();
    if (gGameState)
        gGameState->Render();
    gD3DDevice->EndScene();
    PauseImage_Capture();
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
    GameScene_Release();
    GuiSounds_Free();
    PauseImage_Delete();
    UpdateList_Clear();
    FreeLevelList();
    DllControllers_Close();
    Sound_Close();
    return result;
}

int Main_MsgProc(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return 1;
}
