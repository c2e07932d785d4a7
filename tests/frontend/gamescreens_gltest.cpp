// The playing state's screens drawn by the OpenGL device at 800 x 600 with the game's
// own data: the game screen, the replay timeline, both tutorial boxes and the hints, each
// in-game menu over the frozen frame, the finished and congratulations pages, both chart
// tabs and the network page. Each frame is kept as a PNG under artifacts/frontend/ in the
// test's working folder; the checks compare frames that differ in one thing.
#include "tests/gamescreen/renderharness.h"

#include "core/gameuid.h"
#include "frontend/gamemenus.h"
#include "frontend/gameplay.h"
#include "frontend/networkpage.h"
#include "frontend/recordschart.h"
#include "frontend/tutorials.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "tests/support/pngwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using renderharness::kHeight;
using renderharness::kWidth;
typedef std::vector<uint32_t> Frame;

class GameScreensGlTest : public ::testing::Test {
protected:
    renderharness::CRenderHarness harness;
    CLevelEntry level;

    static void SetUpTestSuite() { renderharness::ChooseVideoDriver(); }

    void SetUp() override {
        ASSERT_TRUE(harness.Open(TILTORA_GAME_DIR, 8)) << harness.error;
        Gui_LoadSkin();
        gFontTip.Load("Tmap/_fonttip.fnt");
        gFontTip2.Load("Tmap/_fonttip.fnt");
        gFontTip2.SetPixelSnap(1);
        ScreenCapture_Create();
        Gui_SetLayoutMode(1); // as while a level plays
        harness.LoadLevelFile("Levels\\01 Tutorial - Basic Controls.lev");
        level.uid = gTutorials[0].levelUID;
        std::snprintf(level.name, sizeof(level.name), "Basic Controls");
        gCurrentLevel = &level;
        Players_Reset();
        AddPlayerForTest();
        for (int i = 0; i < 12; ++i) {
            CRecord record;
            record.l = level.uid;
            record.g = gGameUID;
            record.p = i == 3 ? gCurrentPlayer->id : 7000 + i;
            record.d = 100 + i;
            record.t = 14000 + 733 * i;
            level.records.AddRecord(RECORDS_LOCAL, record);
            level.records.AddRecord(RECORDS_GLOBAL, record);
            if (i == 3) { // the run the finished page shows
                gReplay.l = record.l;
                gReplay.g = record.g;
                gReplay.p = record.p;
                gReplay.d = record.d;
                gReplay.t = record.t;
            }
        }
        gMenuButton.Set(0, kHeight - 22, " Menu ", TEXTBUTTON_LEFT, 1);
        gLocalChartPos = 3;
        gGlobalChartPos = 3;
        gFinalTime = 16.199f;
        gWatchingReplay = 0;
        gMessageBoxStage = 0;
        Game_SetWatchedReplay(nullptr);
    }

    void AddPlayerForTest() {
        CPlayerProfile* profile = new CPlayerProfile("Ann");
        gPlayers.Add(profile);
        gCurrentPlayer = profile;
    }

    void TearDown() override {
        SetPage(nullptr);
        SetMainWidget(nullptr);
        Gui_SetShown(0);
        Game_SetWatchedReplay(nullptr);
        gWatchingReplay = 0;
        gMessageBoxStage = 0;
        gTutorialIndex = -1;
        gCurrentLevel = nullptr;
        Players_Reset();
        Gui_SetLayoutMode(0);
        ScreenCapture_Delete();
        gFontTip2.Release();
        gFontTip.Release();
        Gui_Shutdown();
        harness.Close();
    }

    Frame Draw(void (*draw)()) {
        harness.device->BeginScene();
        draw();
        harness.device->EndScene();
        return harness.ReadBack();
    }

    // The menus and pages as the playing state shows them: the frozen frame below.
    Frame DrawMenu(CGuiPage* menu, CGuiPage* page) {
        Draw([] { Game_DrawOverlays(); });
        CaptureScreen();
        SetMainWidget(menu);
        SetPage(page);
        Gui_SetShown(1);
        gFrameOffset = 0.0f; // the menu stands, as after its fade-in
        Gui_LayoutMain();
        Gui_LayoutPage();
        return Draw([] { gsGame.Render(); });
    }

    void Save(const std::string& name, const Frame& frame) {
        ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);
        std::vector<uint8_t> rgb;
        rgb.reserve(frame.size() * 3);
        for (uint32_t pixel : frame) {
            rgb.push_back(static_cast<uint8_t>(pixel >> 16));
            rgb.push_back(static_cast<uint8_t>(pixel >> 8));
            rgb.push_back(static_cast<uint8_t>(pixel));
        }
        const fs::path folder = harness.startFolder / "artifacts" / "frontend";
        fs::create_directories(folder);
        const std::string path = (folder / (name + ".png")).string();
        EXPECT_TRUE(testsupport::WritePngRgb(path, kWidth, kHeight, rgb)) << path;
    }
};

// Pixels that differ between two frames inside a rectangle.
int Changed(const Frame& a, const Frame& b, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (a[static_cast<size_t>(y) * kWidth + x] != b[static_cast<size_t>(y) * kWidth + x])
                ++changed;
    return changed;
}

TEST_F(GameScreensGlTest, GameTimelineTutorialBoxesAndHints) {
    const Frame game = Draw([] { Game_DrawOverlays(); });
    Save("game", game);

    gWatchingReplay = 1;
    gReplay.timeMs = 45000;
    gLevelTime = 20.0f;
    Replay_ChooseTickStep();
    const Frame timeline = Draw([] { Game_DrawOverlays(); });
    Save("timeline", timeline);
    EXPECT_GT(Changed(game, timeline, 0, kHeight - 50, kWidth, kHeight), 10000)
        << "the timeline panel covers the bottom 50 pixels";

    gWatchingReplay = 0;
    gTutorialIndex = 0;
    Tutorial_ShowIntro(1);
    const Frame intro = Draw([] { Game_DrawOverlays(); });
    Save("tutorial_intro", intro);
    EXPECT_GT(Changed(game, intro, 150, 200, 650, 400), 50000) << "the intro box";
    Tutorial_ShowIntro(2);
    const Frame outro = Draw([] { Game_DrawOverlays(); });
    Save("tutorial_outro", outro);
    EXPECT_GT(Changed(intro, outro, 150, 150, 650, 450), 1000);
    gMessageBoxStage = 0;

    CRecord demo;
    gTutorialRecord = demo;
    Game_SetWatchedReplay(&gTutorialRecord);
    gWatchingReplay = 1;
    gLevelTime = 3.0f;
    const Frame hints = Draw([] { Game_DrawOverlays(); });
    Save("tutorial_hints", hints);
    EXPECT_GT(Changed(timeline, hints, 0, 0, kWidth, 60), 1000) << "the tutorial's title bar";
}

TEST_F(GameScreensGlTest, MenusAndPagesOverTheFrozenFrame) {
    const Frame game = Draw([] { Game_DrawOverlays(); });
    struct {
        const char* name;
        CGuiPage* menu;
        CGuiPage* page;
    } const screens[] = {
        {"menu_pause", &gGamePauseList, nullptr},
        {"menu_replay_pause", &gReplayPauseList, &gRecordsChart},
        {"menu_level_done", &gLevelDoneList, &gLevelDonePage},
        {"menu_level_failed", &gLevelFailedList, nullptr},
        {"menu_replay_done", &gReplayDoneList, &gRecordsChart},
    };
    for (const auto& s : screens) {
        gChartMode = RECORDS_LOCAL;
        const Frame frame = DrawMenu(s.menu, s.page);
        Save(s.name, frame);
        EXPECT_GT(Changed(game, frame, 0, 150, 250, 450), 20000) << s.name << ": the buttons";
        SetPage(nullptr);
        SetMainWidget(nullptr);
    }

    gChartMode = RECORDS_GLOBAL;
    const Frame global = DrawMenu(&gReplayDoneList, &gRecordsChart);
    Save("chart_global", global);
    gChartMode = RECORDS_LOCAL;
    const Frame local = DrawMenu(&gReplayDoneList, &gRecordsChart);
    Save("chart_local", local);
    EXPECT_GT(Changed(local, global, 260, 100, kWidth, 170), 100) << "the tabs change";

    gShowCongrats = 1;
    const Frame congrats = DrawMenu(&gLevelDoneList, &gLevelDonePage);
    Save("congratulations", congrats);
    EXPECT_EQ(gCurrentPage, &gCongratsPage);
    gShowCongrats = 0;

    const Frame network = DrawMenu(&gGamePauseList, &gNetworkPage);
    Save("network", network);
}

} // namespace
