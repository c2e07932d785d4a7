// The loading state: the loading screen of the main thread and the loader thread.
#include "frontend/intro.h"

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/settingsfile.h"
#include "core/trace.h"
#include "frontend/menustate.h"
#include "graphics/deviceresource.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/imagestrip.h"
#include "graphics/matstack.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "records/updatelist.h"

#include <cmath>

#define INTRO_START_PAUSE_MS 250
#define INTRO_LOADER_PAUSE_MS 200
#define INTRO_SLIDE_TIME 0.33f
#define INTRO_SLIDE_RATE 3.030303f // 1 / 0.33 s

int gIntroPhase = INTRO_NOT_STARTED;
float gIntroSwitchTime = 0.0f;
float gIntroBar = 0.0f;
Image gIntroLogo;
SThreadJob gIntroJob = {};
void (*gIntroLoaderJob)() = Intro_LoaderThread;
CIntroState gsIntro;
int gIntroResourcesMade = 0;

namespace {

Texture* gSpinnerTexture = nullptr; // "Tmap/finish.tga", the turning picture

// A pause the loading screen holds by design, timed as it elapses so that the trace can
// tell these waits from the work of starting up (bench/startup_bench.cpp reads them).
DWORD TimedPause(DWORD milliseconds) {
    const DWORD start = timeGetTime();
    Sleep(milliseconds);
    return timeGetTime() - start;
}

// Remembers how many steps this load took, so the next start's bar runs evenly.
void StoreLoadingSteps() {
    const uint32_t steps = static_cast<uint32_t>(Loading_GetDone());
    gOptions.loadingSteps = steps;
    gOptions.loadingStepsEcho = steps;
    Settings_Save();
}

void DrawLoadingScreen() {
    const float width = static_cast<float>(gScreenWidth);
    const float height = static_cast<float>(gScreenHeight);
    float t = gIntroPhase == INTRO_SWITCHING ? (gClockTime - gIntroSwitchTime) * INTRO_SLIDE_RATE
                                             : (INTRO_SLIDE_TIME - gClockTime) * INTRO_SLIDE_RATE;
    if (t < 0.0f)
        t = 0.0f;
    const float slide = height * t * t * t * 0.125f;

    View_SetLayout(0, gScreenWidth, gScreenHeight);
    if (gD3DDevice)
        gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, INTRO_BACKGROUND, 1.0f,
                          0);
    gIntroLogo.Draw(gScreenWidth - 272, 16);
    if (gSpinnerTexture)
        Sprite_DrawRotated(gSpinnerTexture, width / 2.0f, height * 2.0f / 3.0f - slide,
                           height / 3.0f, gClockTime * 8.0f);

    const uint32_t snap = gFontBig.pixelSnap;
    gFontBig.pixelSnap = 1;
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(width / 2.0f, height * 0.75f + slide + 25.0f, "Loading...");
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gFontBig.pixelSnap = snap;

    const float progress = gIntroPhase >= INTRO_DONE ? 1.0f : Loading_GetProgress();
    gIntroBar = gIntroBar * 0.9f + progress * 0.1f;
    const float y = std::floor(height * 0.75f + slide + 64.0f);
    const float left = std::floor(width / 4.0f);
    const float span = std::floor(width / 2.0f);
    gSkinBarTrack.DrawFrame(left, y, left + span, y + 13.0f, 0);
    gSkinBarFill.DrawFrame(left + 1.0f, y + 4.0f, std::floor(left + span * gIntroBar - 1.0f),
                           y + 17.0f, 0);
}

} // namespace

int Intro_LoadingTotal(uint32_t storedSteps) {
    return storedSteps < INTRO_MIN_STEPS ? INTRO_MIN_STEPS : static_cast<int>(storedSteps);
}

DWORD WINAPI Thread_Run(LPVOID jobRecord) {
    SThreadJob* job = static_cast<SThreadJob*>(jobRecord);
    if (job->job)
        job->job();
    job->done.store(1, std::memory_order_release);
    return 0;
}

void Intro_Advance() {
    if (Fade_IsRunning())
        return;
    switch (gIntroPhase) {
    case INTRO_NOT_STARTED:
        gIntroJob.job = gIntroLoaderJob;
        gIntroJob.done.store(0);
        gIntroJob.thread = CreateThread(nullptr, 0, Thread_Run, &gIntroJob, 0, nullptr);
        if (!gIntroJob.thread) {
            // No thread: load on this thread, so the run still reaches the menu.
            Thread_Run(&gIntroJob);
        }
        gIntroPhase = INTRO_LOADING;
        DebugTrace("gsIntro: loader started\n");
        break;
    case INTRO_LOADING:
        if (gIntroJob.done.load(std::memory_order_acquire)) {
            // The thread has finished its job: its handle is ours to close.
            if (gIntroJob.thread) {
                WaitForSingleObject(gIntroJob.thread, INFINITE);
                CloseHandle(gIntroJob.thread);
                gIntroJob.thread = nullptr;
            }
            gIntroPhase = INTRO_DONE;
            gIntroSwitchTime = gClockTime + INTRO_SWITCH_DELAY;
            DebugTrace("gsIntro: loader done\n");
        }
        break;
    case INTRO_DONE:
        if (gClockTime > gIntroSwitchTime) {
            FadeToState(&gsMenu);
            gIntroPhase = INTRO_SWITCHING;
            DebugTrace("gsIntro: switching to the menu\n");
        }
        break;
    default:
        break;
    }
}

void Intro_LoaderThread() {
    WaitForSingleObject(gDeviceMutex, INFINITE);
    DWORD paused = 0;
    GuiSounds_Load();
    paused += TimedPause(INTRO_LOADER_PAUSE_MS);
    LoadCommonResources();
    paused += TimedPause(INTRO_LOADER_PAUSE_MS);
    Players_SelectDefault();
    Loading_Step();
    paused += TimedPause(INTRO_LOADER_PAUSE_MS);
    LoadLevelList();
    paused += TimedPause(INTRO_LOADER_PAUSE_MS);
    UpdateList_CheckInstalled();
    paused += TimedPause(INTRO_LOADER_PAUSE_MS);
    StoreLoadingSteps();
    paused += TimedPause(INTRO_LOADER_PAUSE_MS);
    DebugTrace("gsIntro: loader pauses %u ms\n", static_cast<unsigned>(paused));
    ReleaseMutex(gDeviceMutex);
}

HRESULT CIntroState::Init() {
    DebugTrace("FUNC:   gsIntro.Init()\n");
    gIntroPhase = INTRO_NOT_STARTED;
    gIntroBar = 0.0f;
    gIntroResourcesMade = 1;
    gFontBig.Load("Tmap/_fontBig.fnt");
    gSpinnerTexture = LoadTexture("Tmap/finish.tga");

    // The loading screen's own frames, until the whole skin is cut after the load.
    if (!gSkinAtlas1)
        gSkinAtlas1 = LoadTexture("tmap/GUIbk.tga");
    if (!gSkinAtlas2)
        gSkinAtlas2 = LoadTexture("tmap/GUIbk2.tga");
    const RECT track = {0, 230, 28, 256};
    gSkinBarTrack.SplitBorders(gSkinAtlas1, track, 14, 14, 13, 13, 1, 1);
    const RECT fill = {70, 230, 88, 248};
    gSkinBarFill.SplitBorders(gSkinAtlas1, fill, 9, 9, 9, 9, 1, 1);
    const RECT box = {32, 72, 116, 130};
    gSkinBox.SplitBorders(gSkinAtlas2, box, 42, 42, 27, 27, 1, 1);

    SharedBuffers_Create();
    Sprite_Create();
    DebugTrace("gsIntro: start pause %u ms\n",
               static_cast<unsigned>(TimedPause(INTRO_START_PAUSE_MS)));
    gIntroLogo.Load("tmap/dremvoAngle.tga", 0, 0, D3DFMT_UNKNOWN);

    const int total = Intro_LoadingTotal(gOptions.loadingSteps);
    gOptions.loadingSteps = static_cast<uint32_t>(total);
    Loading_SetTotal(total);

    Timer_Start();
    Fade_SetColor(INTRO_BACKGROUND);
    Fade_In();
    Resources_BeginDeferred();
    DebugTrace("gsIntro: fading in\n");
    return 0;
}

HRESULT CIntroState::Render() {
    gInput.Update();
    Timer_Update();
    DrawLoadingScreen();
    Intro_Advance();
    return 0;
}

HRESULT CIntroState::Close() {
    DebugTrace("FUNC:   gsIntro.Close()\n");
    // A run closed while the loader works waits for it: the loader owns the device until
    // it is done.
    if (gIntroJob.thread) {
        WaitForSingleObject(gIntroJob.thread, INFINITE);
        CloseHandle(gIntroJob.thread);
        gIntroJob.thread = nullptr;
    }
    Resources_EndDeferred();
    // The whole skin is cut here, on the main thread: redefining the frames the loading
    // screen draws with, and resetting the window manager, must not happen while this
    // thread draws or holds the mouse.
    if (gIntroPhase >= INTRO_DONE)
        Gui_LoadSkin();
    StoreLoadingSteps();
    gIntroLogo.Release();
    ReleaseTexture(gSpinnerTexture);
    gSpinnerTexture = nullptr;
    return 0;
}
