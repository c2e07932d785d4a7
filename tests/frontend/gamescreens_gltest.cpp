// The playing state's screens drawn by the OpenGL device at 800 x 600 with the game's
// own data: the game screen, the replay timeline, both tutorial boxes and the hints, each
// in-game menu over the frozen frame, the finished and congratulations pages, both chart
// tabs and the network page. Each frame is kept as a PNG under artifacts/frontend/ in the
// test's working folder; the checks compare frames that differ in one thing, and find the
// result banner and the tutorial's picture on screen in their files' own colours.
#include "tests/gamescreen/renderharness.h"

#include "core/clock.h"
#include "core/gameuid.h"
#include "frontend/gamemenus.h"
#include "frontend/gameplay.h"
#include "frontend/intro.h"
#include "frontend/networkpage.h"
#include "frontend/recordschart.h"
#include "frontend/tutorials.h"
#include "graphics/bitmap.h"
#include "graphics/pixelformat.h"
#include "graphics/texture.h"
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
        LoadLevelCompleteBanner(); // as the loading screen does
        Gui_SetLayoutMode(1);      // as while a level plays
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
        Tutorial_ReleasePicture();
        ReleaseLevelCompleteBanner();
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

// A picture file of the game's data, as the texture loader reads it.
struct SPicture {
    Bitmap bitmap;
    bool Load(const char* path) { return SUCCEEDED(bitmap.Load(path)) && bitmap.width > 0; }
    uint32_t Argb(uint32_t x, uint32_t y) const {
        return PixelFormat_Unpack(bitmap.GetPixel(x, y), bitmap.formatRecord);
    }
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

uint32_t Scaled(uint32_t colour, float factor) {
    uint32_t scaled = 0;
    for (int shift = 0; shift < 24; shift += 8)
        scaled |=
            static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xFF) * factor + 0.5f)
            << shift;
    return scaled;
}

uint32_t AddClamped(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        sum |= (channel > 255 ? 255u : channel) << shift;
    }
    return sum;
}

// The share of the picture's not dark pixels (only its opaque ones unless the picture is
// added onto the frame, where its alpha plays no part) that stand on the screen as
// `expected` says (from the picture's colour and the frame below it), the picture drawn
// stretched over the rectangle at (x0, y0) of drawnWidth x drawnHeight. Only texels that
// match their neighbours count, so that filtering does not move them. The device keeps a
// picture with alpha in a 16-bit texture (4 bits a channel): its colour is cut to that.
template <typename Expected>
float ShareDrawn(const SPicture& picture, const Frame& frame, int x0, int y0, int drawnWidth,
                 int drawnHeight, bool added, Expected expected) {
    const int width = static_cast<int>(picture.bitmap.width);
    const int height = static_cast<int>(picture.bitmap.height);
    auto texel = [&](int x, int y) {
        x = x < 0 ? 0 : (x >= width ? width - 1 : x);
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
        return picture.Argb(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    int counted = 0, matched = 0;
    for (int sy = y0; sy < y0 + drawnHeight; ++sy)
        for (int sx = x0; sx < x0 + drawnWidth; ++sx) {
            const int x = (sx - x0) * width / drawnWidth, y = (sy - y0) * height / drawnHeight;
            const uint32_t colour = texel(x, y);
            if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight ||
                (!added && (colour >> 24) != 0xFF) || Near(colour, 0, 40))
                continue;
            bool even = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    even = even && Near(texel(x + dx, y + dy), colour, 12);
            if (!even)
                continue;
            const size_t at = static_cast<size_t>(sy) * kWidth + sx;
            ++counted;
            if (added ? Near(frame[at], expected(colour, at), 10)
                      : Near(frame[at], expected(colour, at), 4))
                ++matched;
        }
    return counted ? static_cast<float>(matched) / static_cast<float>(counted) : 0.0f;
}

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
    const Frame introWithoutPicture = Draw([] { Game_DrawOverlays(); });
    Tutorial_LoadPicture(0); // as the tutorial's detection does
    ASSERT_NE(gTutorialPicture, nullptr);
    const Frame intro = Draw([] { Game_DrawOverlays(); });
    Save("tutorial_intro", intro);
    EXPECT_GT(Changed(game, intro, 150, 200, 650, 400), 50000) << "the intro box";
    // The picture stands at (left + 315, body top - 10) in its own colours.
    SPicture picture;
    ASSERT_TRUE(picture.Load("Levels/tuti01.tga"));
    int left, titleTop, bodyTop, right, bottom;
    Tutorial_BoxPanels(&left, &titleTop, &bodyTop, &right, &bottom);
    auto itsColour = [](uint32_t colour, size_t) { return colour; };
    const int px = left + 315, py = bodyTop - 10;
    const int pw = static_cast<int>(picture.bitmap.width);
    const int ph = static_cast<int>(picture.bitmap.height);
    EXPECT_GT(ShareDrawn(picture, intro, px, py, pw, ph, false, itsColour), 0.9f);
    EXPECT_LT(ShareDrawn(picture, introWithoutPicture, px, py, pw, ph, false, itsColour), 0.5f)
        << "without the picture loaded the check must fail";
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

    // The banner is added onto the page (at clock 0 at full scale, centred at
    // (cx, cy - 205)): each of its pixels brightens the frame below by its own colour,
    // scaled by one factor for the whole banner (what the blending lets through).
    gClockTime = 0.0f;
    const Frame done = DrawMenu(&gLevelDoneList, &gLevelDonePage);
    const int cx = (gLevelDonePage.absRect.left + gLevelDonePage.absRect.right) / 2;
    const int cy = (gLevelDonePage.absRect.top + gLevelDonePage.absRect.bottom) / 2;
    SetPage(nullptr);
    SetMainWidget(nullptr);
    ReleaseLevelCompleteBanner();
    const Frame doneWithoutBanner = DrawMenu(&gLevelDoneList, &gLevelDonePage);
    SetPage(nullptr);
    SetMainWidget(nullptr);
    LoadLevelCompleteBanner();
    SPicture banner;
    ASSERT_TRUE(banner.Load("tmap/levelComplete.tga"));
    const int bx = cx - 256, by = cy - 205 - 64;
    auto added = [&](float factor) {
        return [&doneWithoutBanner, factor](uint32_t colour, size_t at) {
            return AddClamped(doneWithoutBanner[at], Scaled(colour, factor));
        };
    };
    float factor = 0.0f, share = 0.0f;
    for (int percent = 20; percent <= 100; ++percent) {
        const float tried = static_cast<float>(percent) / 100.0f;
        const float found = ShareDrawn(banner, done, bx, by, 512, 128, true, added(tried));
        if (found > share) {
            share = found;
            factor = tried;
        }
    }
    EXPECT_GT(share, 0.9f) << "at " << factor;
    EXPECT_LT(ShareDrawn(banner, doneWithoutBanner, bx, by, 512, 128, true, added(factor)), 0.5f)
        << "without the banner loaded the check must fail";

    gShowCongrats = 1;
    const Frame congrats = DrawMenu(&gLevelDoneList, &gLevelDonePage);
    Save("congratulations", congrats);
    EXPECT_EQ(gCurrentPage, &gCongratsPage);
    gShowCongrats = 0;

    const Frame network = DrawMenu(&gGamePauseList, &gNetworkPage);
    Save("network", network);
}

} // namespace
