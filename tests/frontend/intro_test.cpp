// The loading screen's phases on a fake clock, with a loader job the test controls: the
// switch to the menu comes no earlier than 0.2 s after the loader finished and never
// while a fade runs; the first load's total is raised to 50. Then a whole load with the
// real loader thread against the loading screen's frames (scripts/test.sh runs these
// under ThreadSanitizer too).
#include "frontend/intro.h"

#include "core/clock.h"
#include "core/gamestate.h"
#include "core/settingsfile.h"
#include "frontend/menustate.h"
#include "graphics/deviceresource.h"
#include "platform/d3d8/d3d8record.h"
#include "records/catalogue.h"
#include "tests/frontend/menutest.h"
#include "tests/gamescreen/scenetestdevice.h"
#include "tests/support/recordingdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> gRelease{0};
std::atomic<int> gJobRuns{0};

void HeldJob() {
    ++gJobRuns;
    while (!gRelease.load())
        Sleep(1);
}

class IntroPhases : public ::testing::Test {
protected:
    void SetUp() override {
        gRelease = 0;
        gJobRuns = 0;
        gIntroLoaderJob = HeldJob;
        gIntroPhase = INTRO_NOT_STARTED;
        gIntroJob.thread = nullptr;
        gIntroJob.job = nullptr;
        gIntroJob.done = 0;
        gFadePhase = FADE_VISIBLE;
        gStateSwitchPhase = 0;
        gFadeSwitchPending = 0;
        gNextState = nullptr;
        gFadePendingState = nullptr;
        gClockTime = 0.0f;
    }
    void TearDown() override {
        gRelease = 1;
        if (gIntroJob.thread) {
            WaitForSingleObject(gIntroJob.thread, INFINITE);
            CloseHandle(gIntroJob.thread);
            gIntroJob.thread = nullptr;
        }
        gIntroLoaderJob = Intro_LoaderThread;
        gFadePhase = FADE_VISIBLE;
        gFadeSwitchPending = 0;
        gFadePendingState = nullptr;
        gStateSwitchPhase = 0;
        gNextState = nullptr;
    }
    // Frames until the loader's done flag is seen (the thread ends on its own time).
    void AdvanceUntilDone() {
        for (int i = 0; i < 5000 && gIntroPhase == INTRO_LOADING; ++i) {
            Intro_Advance();
            if (gIntroPhase == INTRO_LOADING)
                Sleep(1);
        }
    }
};

TEST_F(IntroPhases, LoaderStartsOnlyOnceTheFadeInIsOver) {
    gFadePhase = FADE_IN;
    Intro_Advance();
    EXPECT_EQ(gIntroPhase, INTRO_NOT_STARTED);
    EXPECT_EQ(gIntroJob.thread, nullptr);
    gFadePhase = FADE_VISIBLE;
    Intro_Advance();
    EXPECT_EQ(gIntroPhase, INTRO_LOADING);
    EXPECT_NE(gIntroJob.thread, nullptr);
}

TEST_F(IntroPhases, WaitsForTheLoaderThenSwitchesAfterTheHold) {
    Intro_Advance();
    ASSERT_EQ(gIntroPhase, INTRO_LOADING);
    gClockTime = 3.0f;
    for (int i = 0; i < 20; ++i)
        Intro_Advance(); // the job is still running
    EXPECT_EQ(gIntroPhase, INTRO_LOADING);

    gRelease = 1;
    gClockTime = 4.0f;
    AdvanceUntilDone();
    ASSERT_EQ(gIntroPhase, INTRO_DONE);
    EXPECT_EQ(gJobRuns.load(), 1);
    EXPECT_EQ(gIntroJob.thread, nullptr); // joined and closed
    EXPECT_FLOAT_EQ(gIntroSwitchTime, 4.2f);

    struct Frame {
        float clock;
        int fade;
        int phase;
    } frames[] = {
        {4.1f, FADE_VISIBLE, INTRO_DONE}, // inside the hold
        {4.2f, FADE_VISIBLE, INTRO_DONE}, // at the hold's end: not past it
        {4.5f, FADE_OUT, INTRO_DONE},     // a fade runs: wait for it
        {4.5f, FADE_VISIBLE, INTRO_SWITCHING},
    };
    for (const Frame& f : frames) {
        gClockTime = f.clock;
        gFadePhase = f.fade;
        Intro_Advance();
        EXPECT_EQ(gIntroPhase, f.phase) << "clock " << f.clock << " fade " << f.fade;
    }
    EXPECT_EQ(gFadePendingState, &gsMenu);
}

TEST(IntroLoadingTotal, RaisedToFiftyWhenBelow) {
    struct Case {
        uint32_t stored;
        int total;
    } cases[] = {{0, 50}, {39, 50}, {49, 50}, {50, 50}, {63, 63}};
    for (const Case& c : cases)
        EXPECT_EQ(Intro_LoadingTotal(c.stored), c.total) << c.stored;
}

// A first start in a scratch home and game folder: a few pictures (the rest is missing,
// which the loader passes over), three levels, the recording device; the frames come as
// the main loop makes them, in real time, until the loading screen switches to the menu.
class IntroWithTheLoader : public menutest::MenuTest {
protected:
    IDirect3DDevice8* device = nullptr;
    ID3D8Recorder* recorder = nullptr;
    int focusBefore = 0;

    void SetUp() override {
        MenuTest::SetUp();
        uint32_t colour = 0xFF204060;
        for (const char* name : {"Tmap/finish.tga", "tmap/GUIbk.tga", "tmap/GUIbk2.tga",
                                 "tmap/dremvoAngle.tga", "Tmap/line.tga", "Tmap/hole.tga",
                                 "Tmap/spring.tga", "Tmap/num1.tga", "tmap/go.tga"}) {
            std::filesystem::create_directories(std::filesystem::path(name).parent_path());
            testsupport::WriteFileBytes(name, scenetest::SolidTga(colour));
            colour += 0x00030507;
        }
        uint32_t uid = 100;
        for (const char* name : {"Levels/a.lev", "Levels/b.lev", "Levels/Chapter/c.lev"})
            WriteText(name, recordstest::LevelText(uid++));

        device = testsupport::CreateRecordingDevice(800, 600, D3DFMT_D24X8);
        ASSERT_NE(device, nullptr);
        recorder = D3D8Record_Recorder(device);
        gD3DDevice = device;
        gBackBufferFormat = D3DFMT_X8R8G8B8;
        ASSERT_EQ(App_RestoreDeviceObjects(), 0);
        gDeviceMutex = CreateMutexA(nullptr, FALSE, nullptr);
        ASSERT_NE(gDeviceMutex, nullptr);
        gIntroLoaderJob = Intro_LoaderThread;
        gOptions.loadingSteps = 39; // the settings' default
        gFadePhase = FADE_VISIBLE;
        gStateSwitchPhase = 0;
        gNextState = nullptr;
        focusBefore = gAppHasFocus;
        gAppHasFocus = 1; // the clock runs only with the focus
    }
    void TearDown() override {
        gAppHasFocus = focusBefore;
        if (gIntroJob.thread) {
            WaitForSingleObject(gIntroJob.thread, INFINITE);
            CloseHandle(gIntroJob.thread);
            gIntroJob.thread = nullptr;
        }
        GameScene_Release();
        if (gDeviceMutex)
            CloseHandle(gDeviceMutex);
        gDeviceMutex = nullptr;
        gD3DDevice = nullptr;
        if (device)
            device->Release();
        gNextState = nullptr;
        gStateSwitchPhase = 0;
        MenuTest::TearDown();
    }
    size_t CreatedTextures() const {
        const std::vector<std::string>& calls = recorder->Calls();
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("CreateTexture(", 0) == 0; }));
    }
};

TEST_F(IntroWithTheLoader, LoadsEverythingWhileTheScreenIsDrawnThenSwitchesToTheMenu) {
    ASSERT_EQ(gsIntro.Init(), 0);
    const size_t texturesBefore = CreatedTextures();
    int frames = 0, framesWhileLoading = 0;
    const DWORD start = timeGetTime();
    while (gIntroPhase != INTRO_SWITCHING && timeGetTime() - start < 60000) {
        Fade_Update();
        device->BeginScene();
        gsIntro.Render();
        device->EndScene();
        ++frames;
        framesWhileLoading += gIntroPhase == INTRO_LOADING;
        Sleep(5);
    }
    ASSERT_EQ(gIntroPhase, INTRO_SWITCHING)
        << "after " << frames << " frames, clock " << gClockTime << " fade " << gFadePhase;
    EXPECT_EQ(gFadePendingState, &gsMenu);
    EXPECT_GT(framesWhileLoading, 10) << "the screen is drawn while the loader works";
    EXPECT_EQ(CreatedTextures(), texturesBefore)
        << "the loader's textures wait for the main thread";
    EXPECT_EQ(gLevelList.count, 3u);
    const int steps = Loading_GetDone();
    EXPECT_GT(steps, 10);

    ASSERT_EQ(gsIntro.Close(), 0);
    EXPECT_GT(CreatedTextures(), texturesBefore) << "made at Close, on this thread";
    // The skin is cut at Close, on this thread; its steps count with the loader's.
    const uint32_t stored = static_cast<uint32_t>(Loading_GetDone());
    EXPECT_GT(stored, static_cast<uint32_t>(steps));
    EXPECT_EQ(gOptions.loadingSteps, stored);
    EXPECT_EQ(gOptions.loadingStepsEcho, stored);
    gOptions = gDefaultOptions;
    ASSERT_TRUE(Settings_Load());
    EXPECT_EQ(gOptions.loadingSteps, stored) << "kept for the next start";
}

} // namespace
