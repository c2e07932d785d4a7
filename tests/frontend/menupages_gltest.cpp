// The menu drawn by the OpenGL device at 800 x 600 from the shipped data: each page as a
// PNG under artifacts/menu/, and checks at chosen pixels: a hovered level row lightens its
// picture (the row's specular), and a locked row is tinted red. The display-mode page lists
// the modes the Direct3D layer is told to report (the virtual display has one).
#include "tests/core/settingstesthome.h"
#include "tests/gamescreen/renderharness.h"

#include "frontend/menupages.h"
#include "frontend/menustate.h"
#include "frontend/optionspage.h"
#include "frontend/texttable.h"
#include "graphics/font.h"
#include "gui/gui.h"
#include "platform/d3d8/d3d8test.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "tests/support/pngwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using renderharness::kHeight;
using renderharness::kWidth;
typedef std::vector<uint32_t> Frame;

int Channel(uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFFu);
}

class MenuPagesGlTest : public ::testing::Test {
protected:
    renderharness::CRenderHarness harness;

    void SetUp() override {
        ASSERT_TRUE(harness.Open(TILTORA_GAME_DIR, 8)) << harness.error;
        Gui_LoadSkin();
        WndMgr_Init();
        Players_Reset();
        CPlayerProfile* player = new CPlayerProfile("Tess");
        gPlayers.PtrArray_Push(&player);
        SetCurrentPlayer(player);
        LoadLevelList();
        gMenuFirstInit = 0; // no automatic-sync decision: nothing is saved
        gClockTime = 100.0f;
        gsMenu.Init();
        gFrameOffset = 0.0f; // the menu at rest
        gClockTime = 100.0f;
        gInput.pointerX = gInput.pointerY = 0;
        Gui_LayoutMain();
        Gui_LayoutPage();
    }
    void TearDown() override {
        gsMenu.Close();
        WndMgr_Shutdown();
        FreeLevelList();
        Players_Reset();
        Gui_Shutdown();
        harness.Close();
    }
    Frame Render() {
        Gui_LayoutMain();
        Gui_LayoutPage();
        harness.device->BeginScene();
        gsMenu.Render();
        harness.device->EndScene();
        return harness.ReadBack();
    }
    uint32_t At(const Frame& frame, int x, int y) {
        return frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    }
    void Save(const std::string& name, const Frame& frame) {
        std::vector<uint8_t> rgb;
        for (uint32_t pixel : frame) {
            rgb.push_back(static_cast<uint8_t>(pixel >> 16));
            rgb.push_back(static_cast<uint8_t>(pixel >> 8));
            rgb.push_back(static_cast<uint8_t>(pixel));
        }
        const std::filesystem::path folder = harness.startFolder / "artifacts" / "menu";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(
            testsupport::WritePngRgb((folder / (name + ".png")).string(), kWidth, kHeight, rgb));
    }
    // The browser's row as drawn: its top-left corner on the screen.
    void RowCorner(int row, int* x, int* y) {
        *x = gLevelBrowser.RowsLeft();
        *y = gLevelBrowser.RowsTop() + row * gLevelBrowser.rowPitch;
    }
};

TEST_F(MenuPagesGlTest, EveryPageIsDrawnAndKept) {
    ASSERT_EQ(GetPage(), &gLevelBrowser);
    Save("main_frame_play", Render());
    SetPage(nullptr);
    const Frame empty = Render();
    struct {
        const char* name;
        int item;
    } const pages[] = {{"players", MENU_ITEM_PLAYERS},
                       {"options", MENU_ITEM_OPTIONS},
                       {"help", MENU_ITEM_HELP},
                       {"quit", MENU_ITEM_EXIT}};
    for (const auto& page : pages) {
        gMenuFrame.SelectItem(page.item);
        const Frame frame = Render();
        Save(page.name, frame);
        // The page draws on the panel beside the frame.
        int changed = 0;
        for (int y = 150; y < 540; y += 4)
            for (int x = 300; x < 740; x += 4)
                changed += At(frame, x, y) != At(empty, x, y);
        EXPECT_GT(changed, 100) << page.name;
    }
    gMenuFrame.SelectItem(MENU_ITEM_PLAYERS);
    gPlayersPage.OnButton(gPlayersPage.removeButton);
    Save("delete_player", Render());
    PopPage();
    gPlayersPage.OnButton(gPlayersPage.newButton);
    Save("new_player", Render());

    gMenuFrame.SelectItem(MENU_ITEM_PLAY);
    gLevelBrowser.hoverRow = 0; // the first folder
    gLevelBrowser.OpenEntry();
    ASSERT_EQ(gLevelBrowser.belowRoot, 1);
    Save("folder", Render());

    SetPage(nullptr);
    SetMainWidget(&gWelcomeScreen);
    Save("welcome_new_player", Render());
}

TEST_F(MenuPagesGlTest, AHoveredRowLightensItsPictureALockedRowIsTintedRed) {
    CLevelBrowser& b = gLevelBrowser;
    ASSERT_NE(b.firstLocked, BROWSER_NONE_LOCKED);
    const int open = b.firstLocked - 1; // the last open level (root: item = row)
    const int locked = b.firstLocked;
    b.SetScroll(0);
    b.scroll = 0;
    int ox, oy, lx, ly;
    RowCorner(open, &ox, &oy);
    RowCorner(locked, &lx, &ly);
    ASSERT_LT(ly + 40, 550) << "the locked row is on the panel";

    gInput.pointerX = ox + 300; // over the row, not over its chart icon
    gInput.pointerY = oy + 30;
    b.hoverRow = -1;
    const Frame plain = Render();
    b.hoverRow = open;
    const Frame hovered = Render();
    Save("browser_hovered_row", hovered);
    // The level's picture: every channel lighter.
    int lighter = 0, samples = 0;
    for (int dx = 20; dx < 100; dx += 10) {
        const uint32_t before = At(plain, ox + 33 + dx, oy + 32);
        const uint32_t after = At(hovered, ox + 33 + dx, oy + 32);
        for (int shift : {16, 8, 0}) {
            ++samples;
            lighter += Channel(after, shift) >= std::min(255, Channel(before, shift) + 0x18);
        }
    }
    EXPECT_GE(lighter, samples * 3 / 4)
        << lighter << " of " << samples << " row at " << ox << "," << oy << " scroll " << b.scroll
        << std::hex << " " << At(plain, ox + 73, oy + 32) << " " << At(hovered, ox + 73, oy + 32);

    // The locked row's background beside the text, against the open row's: red kept,
    // green and blue darkened by the overlay (alpha 0.475 x 0.33 for the first locked).
    b.hoverRow = -1;
    const Frame frame = Render();
    const uint32_t openBack = At(frame, ox + 380, oy + 20);
    const uint32_t lockedBack = At(frame, lx + 380, ly + 20);
    const int redDifferenceOpen = Channel(openBack, 16) - Channel(openBack, 8);
    const int redDifferenceLocked = Channel(lockedBack, 16) - Channel(lockedBack, 8);
    EXPECT_GT(redDifferenceLocked, redDifferenceOpen + 15)
        << std::hex << openBack << " " << lockedBack;
    EXPECT_LT(Channel(lockedBack, 8), Channel(openBack, 8)) << std::hex << lockedBack;
}

// The last locked row says "More levels to be unlocked" and ends with the table's
// ellipsis (byte 0x85), which the small font draws: three light dots right of the words,
// where a font without the glyph leaves the row's background.
TEST_F(MenuPagesGlTest, TheMoreLevelsRowEndsWithItsEllipsis) {
    CLevelBrowser& b = gLevelBrowser;
    ASSERT_NE(b.firstLocked, BROWSER_NONE_LOCKED);
    const int row = b.firstLocked + 2; // at the root an item is its row
    ASSERT_EQ(row, b.rowCount - 1);
    b.hoverRow = -1;
    Render(); // lays the rows out: the content's height is known after the first draw
    b.SetScroll(std::max(0, b.contentHeight - b.viewHeight));
    const Frame frame = Render();
    Save("browser_more_levels", frame);
    int x, y;
    RowCorner(row, &x, &y);
    ASSERT_LT(y + 30, 550) << "the row is on the panel, scrolled by " << b.scroll;

    const std::string text = UiText(62);
    ASSERT_EQ(text.back(), '\x85');
    const std::string words = text.substr(0, text.size() - 1);
    const int dotsLeft = x + 162 + static_cast<int>(gFontSmall.TextWidth(words.c_str()));
    const int dotsRight = x + 162 + static_cast<int>(std::ceil(gFontSmall.TextWidth(text.c_str())));
    ASSERT_GT(dotsRight, dotsLeft + 4);
    auto brightness = [&](int px, int py) {
        const uint32_t c = At(frame, px, py);
        return Channel(c, 16) + Channel(c, 8) + Channel(c, 0);
    };
    // The row's background in the text's band, past where the text ends.
    int background = 0;
    for (int py = y + 8; py < y + 8 + static_cast<int>(gFontSmall.LineHeight()); ++py)
        for (int px = dotsRight + 10; px < dotsRight + 40; ++px)
            background = std::max(background, brightness(px, py));
    int lit = 0;
    for (int py = y + 8; py < y + 8 + static_cast<int>(gFontSmall.LineHeight()); ++py)
        for (int px = dotsLeft; px < dotsRight; ++px)
            lit += brightness(px, py) > background + 60;
    EXPECT_GE(lit, 3) << "no ellipsis right of the words at " << dotsLeft << "," << y;
}

// The display-mode page through the device framework's real enumeration: the adapter
// reports the modes a test sets, the framework keeps those of at least 800 x 600 without
// refresh-rate twins and sorts them by format value descending (X1R5G5B5 24, R5G6B5 23,
// X8R8G8B8 22), then width, then height; the page lists each size once, in that order,
// with its deepest mode.
class DisplayModePageGlTest : public MenuPagesGlTest {
protected:
    IDirect3D8* d3dBefore = nullptr;
    int windowedCapableBefore = 0;
    void SetUp() override {
        MenuPagesGlTest::SetUp();
        d3dBefore = gD3D;
        windowedCapableBefore = gWindowedCapable;
        gD3D = harness.d3d;
    }
    void TearDown() override {
        D3D8Test_SetDisplayModes(nullptr, 0);
        gD3D = d3dBefore;
        gWindowedCapable = windowedCapableBefore;
        MenuPagesGlTest::TearDown();
    }
    void ReportModes(const std::vector<D3DDISPLAYMODE>& modes) {
        D3D8Test_SetDisplayModes(modes.data(), static_cast<UINT>(modes.size()));
        ASSERT_EQ(BuildDeviceList(), 0);
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (int i = 0; i < gDisplayModePage.rowCount; ++i)
            labels.push_back(gDisplayModePage.modeRows[i].GetLabel());
        return labels;
    }
};

TEST_F(DisplayModePageGlTest, EachSizeOnceWithItsDeepestModeInTheFrameworksOrder) {
    ReportModes({{1024, 768, 60, D3DFMT_R5G6B5},
                 {800, 600, 60, D3DFMT_X8R8G8B8},
                 {800, 600, 75, D3DFMT_X8R8G8B8}, // a refresh-rate twin
                 {1024, 768, 60, D3DFMT_X8R8G8B8},
                 {640, 480, 60, D3DFMT_X8R8G8B8}, // below 800 x 600
                 {1280, 1024, 60, D3DFMT_R5G6B5},
                 {800, 600, 60, D3DFMT_R5G6B5},
                 {1152, 864, 60, D3DFMT_X1R5G5B5}});
    // Framework order: 1152x864x16 (X1R5G5B5), 800x600x16, 1024x768x16, 1280x1024x16,
    // 800x600x32, 1024x768x32.
    ASSERT_EQ(App_GetNumModes(), 6);
    gOptions.screenWidth = 1024;
    gOptions.screenHeight = 768;
    gMenuFrame.SelectItem(MENU_ITEM_OPTIONS);
    const Frame options = Render();
    gOptionsPage.Press(OPT_DISPLAY_MODE);
    ASSERT_EQ(GetPage(), &gDisplayModePage);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1152x864", "800x600", ">> 1024x768 <<",
                                                  "1280x1024", "<back>"}));
    struct {
        uint32_t width, height, bits;
        int modeIndex;
    } const expected[] = {
        {1152, 864, 16, 0}, {800, 600, 32, 4}, {1024, 768, 32, 5}, {1280, 1024, 16, 3}};
    ASSERT_EQ(gDisplayModePage.sizes.count, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const SScreenSize& size = gDisplayModePage.sizes[i];
        EXPECT_EQ(size.width, expected[i].width) << i;
        EXPECT_EQ(size.height, expected[i].height) << i;
        EXPECT_EQ(size.bits, expected[i].bits) << i;
        EXPECT_EQ(size.modeIndex, expected[i].modeIndex) << i;
    }

    const Frame page = Render();
    Save("display_modes", page);
    int changed = 0;
    for (int y = 150; y < 540; y += 4)
        for (int x = 300; x < 740; x += 4)
            changed += At(page, x, y) != At(options, x, y);
    EXPECT_GT(changed, 100) << "the page is drawn in place of the options";
}

TEST_F(DisplayModePageGlTest, ADisplayWithMoreModesThanTheFrameworkHoldsEndsInBack) {
    // 300 sizes: the framework keeps the first 150 it meets (its device list's room), so
    // the page's own bound of 255 sizes is never the one that cuts here.
    std::vector<D3DDISPLAYMODE> modes;
    for (UINT i = 0; i < 300; ++i)
        modes.push_back({800 + i, 600, 60, D3DFMT_X8R8G8B8});
    ReportModes(modes);
    ASSERT_EQ(App_GetNumModes(), DEVICE_MAX_MODES);
    gOptions.screenWidth = 800;
    gOptions.screenHeight = 600;
    gMenuFrame.SelectItem(MENU_ITEM_OPTIONS);
    gOptionsPage.Press(OPT_DISPLAY_MODE);
    const std::vector<std::string> labels = Labels();
    ASSERT_EQ(labels.size(), static_cast<size_t>(DEVICE_MAX_MODES + 1));
    EXPECT_EQ(labels.front(), ">> 800x600 <<");
    EXPECT_EQ(labels[DEVICE_MAX_MODES - 1], "949x600");
    EXPECT_EQ(labels.back(), "<back>");
}

} // namespace
