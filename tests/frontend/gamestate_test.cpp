// The playing state's own life on the recording device: Init starts a live run on the
// default level text, the frame step runs it to its finish and opens the finished menu
// one second after the end (not before), Render draws the frozen frame under the menu,
// and Close takes everything down. Escape and the right mouse button, fed to the input
// layer as the window's events, open the pause menu during play and close it again.
#include "tests/gamescreen/scenetestdevice.h"

#include "core/appstate.h"
#include "core/dxloader.h"
#include "frontend/gamemenus.h"
#include "frontend/gameplay.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "records/catalogue.h"
#include "tests/support/sdltestevents.h"
#include "world/gameflow.h"

#include <fstream>

namespace {

HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000));

class GameStateTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        OpenDevice(8);
        WndMgr_Init();
        ScreenCapture_Create();
        gAppHasFocus = 1;
        gCurrentLevel = nullptr;
        gPendingLevel = nullptr;
        gsGame.startMode = GAMESTART_PLAY;
        Game_SetWatchedReplay(nullptr);
    }
    void TearDown() override {
        SetPage(nullptr);
        SetMainWidget(nullptr);
        ScreenCapture_Delete();
        WndMgr_Shutdown();
        scenetest::SceneTest::TearDown();
    }
    void Frame() {
        gsGame.FrameMove();
        device->BeginScene();
        gsGame.Render();
        device->EndScene();
    }
    // Frames (with real time passing, which the fades follow) until the condition holds.
    template <typename Condition>
    bool FramesUntil(Condition condition) {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            Frame();
            Sleep(2);
        }
        return condition();
    }
};

TEST_F(GameStateTest, ALiveRunFromInitToTheFinishedMenuAndClose) {
    // The default level text: a ball that starts inside its finish circle.
    std::filesystem::create_directories("Levels");
    std::ofstream("Levels/level1.txt") << "ball 0 0 0.28\nfinish 0 0 0.9 1\n";
    ASSERT_EQ(gsGame.Init(), 0);
    EXPECT_EQ(gGuiLayoutMode, 1);
    EXPECT_FALSE(Gui_IsShown());
    EXPECT_TRUE(gReplay.IsRecording());
    EXPECT_EQ(gWatchingReplay, 0);
    EXPECT_EQ(gBalls.count, 1u);
    EXPECT_EQ(gMenuButton.top, 600 - 22 - 22);
    EXPECT_STREQ(gMenuButton.text, " Menu ");

    for (int i = 0; i < 2000 && gMainWidget != &gLevelDoneList; ++i) {
        Frame();
        if (gMainWidget != &gLevelDoneList)
            Sleep(2);
    }
    ASSERT_EQ(gMainWidget, &gLevelDoneList);
    EXPECT_EQ(gCurrentPage, &gLevelDonePage);
    EXPECT_GT(gLevelTime - gFinalTime, 1.0f) << "the pages wait a second after the end";
    EXPECT_LT(gLevelTime - gFinalTime, 1.5f);
    EXPECT_TRUE(Game_IsPaused());
    EXPECT_TRUE(Gui_IsShown());
    EXPECT_TRUE(gReplay.IsFinished()) << "the recording stopped at the finish";

    // Under the menu: cleared to black, the frozen frame and the blue veil.
    recorder->ClearCalls();
    device->BeginScene();
    gsGame.Render();
    device->EndScene();
    EXPECT_GE(scenetest::Find(recorder->Calls(), "Clear("), 0);

    ASSERT_EQ(gsGame.Close(), 0);
    EXPECT_EQ(gGuiLayoutMode, 0);
    EXPECT_EQ(gShowCursor, 1);
    EXPECT_EQ(gMainWidget, nullptr);
    EXPECT_EQ(gBalls.count, 0u);
}

TEST_F(GameStateTest, EscapeAndTheRightButtonOpenAndCloseThePauseMenu) {
    using testsupport::SendButton;
    using testsupport::SendKey;
    gDirectInput8Create = DirectInput8Create;
    ASSERT_EQ(gInput.Init(nullptr, kWindow), 0);
    testsupport::SendFocus(false);
    testsupport::SendFocus(true);
    gInput.Activate(1);
    // A ball far from its finish: the run goes on until the test ends it.
    std::filesystem::create_directories("Levels");
    std::ofstream("Levels/level1.txt") << "ball -3 -3 0.28\nfinish 3 3 0.5 1\n";
    ASSERT_EQ(gsGame.Init(), 0);
    ASSERT_TRUE(FramesUntil([] { return gLevelTime > 0.05f; }));

    struct {
        const char* name;
        void (*press)(bool down);
    } const presses[] = {
        {"Escape", [](bool down) { SendKey(SDL_SCANCODE_ESCAPE, down); }},
        {"right button", [](bool down) { SendButton(SDL_BUTTON_RIGHT, down); }},
    };
    for (const auto& p : presses) {
        p.press(true);
        Frame();
        p.press(false);
        EXPECT_EQ(gMainWidget, &gGamePauseList) << p.name;
        EXPECT_TRUE(Gui_IsShown()) << p.name;
        EXPECT_TRUE(Game_IsPaused()) << p.name;
        ASSERT_TRUE(FramesUntil([] { return Gui_GetFadeState() == GUIFADE_SHOWN; })) << p.name;
        const float pausedAt = gLevelTime;
        Sleep(20);
        Frame();
        EXPECT_EQ(gLevelTime, pausedAt) << p.name << ": no play under the menu";

        p.press(true);
        Frame();
        p.press(false);
        EXPECT_EQ(Gui_GetFadeState(), GUIFADE_OUT) << p.name;
        ASSERT_TRUE(FramesUntil([] { return !Gui_IsShown(); })) << p.name;
        EXPECT_FALSE(Game_IsPaused()) << p.name;
        EXPECT_EQ(gLevelTime, pausedAt) << p.name;
        ASSERT_TRUE(FramesUntil([&] { return gLevelTime > pausedAt; })) << p.name;
        EXPECT_FALSE(gLevelOver) << p.name;
    }
    ASSERT_EQ(gsGame.Close(), 0);
    gInput.Close();
    testsupport::SendFocus(false);
}

} // namespace
