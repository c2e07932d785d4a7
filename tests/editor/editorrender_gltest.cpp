// The edit view drawn by the OpenGL device at 800 x 600 and checked at chosen pixels: the
// clear colour, the outlines in their colours, the handles of a selected object and the
// cross-hair at the snapped cursor; and the test play, which draws the edited level as the
// game draws a loaded one. The frames are kept under artifacts/editor/.
#include "tests/gamescreen/renderharness.h"

#include "editor/editor.h"
#include "editor/editorwindows.h"
#include "graphics/font.h"
#include "graphics/primitives.h"
#include "gui/wndmgr.h"
#include "tests/support/pngwriter.h"
#include "world/gameflow.h"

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
int Red(uint32_t c) {
    return Channel(c, 16);
}
int Green(uint32_t c) {
    return Channel(c, 8);
}
int Blue(uint32_t c) {
    return Channel(c, 0);
}

uint32_t At(const Frame& frame, Vec3 screen) {
    const int x = std::clamp(static_cast<int>(std::lround(screen.x)), 0, kWidth - 1);
    const int y = std::clamp(static_cast<int>(std::lround(screen.y)), 0, kHeight - 1);
    return frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

Vec3 Screen(float x, float y) {
    Vec3 screen;
    ProjectToScreen(&screen, Vec3{x, y, 0.0f});
    return screen;
}

class EditorRenderGlTest : public ::testing::Test {
protected:
    renderharness::CRenderHarness harness;

    void SetUp() override {
        ASSERT_TRUE(harness.Open(TILTORA_GAME_DIR, 8)) << harness.error;
        Editor_LoadIcons();
        harness.LoadLevelText("line -3 0 3 0\ncircle 2 2 0.5\nball -2 -2 0.4\n");
        Editor_RegisterObjects();
        gEditorZoom = 13.0f;
        gEditorPan = Vec3{0.0f, 0.0f, 0.0f};
        snap = 1;
        gCursorSnap = 1;
    }
    void TearDown() override {
        gEditorObjects.Clear();
        Editor_ReleaseIcons();
        harness.Close();
    }

    // One edit frame with the pointer at a table point.
    Frame Render(float cursorX, float cursorY) {
        Editor_SetCamera(-1.0f);
        Editor_UpdateCamera();
        const Vec3 pointer = Screen(cursorX, cursorY);
        SEditorInput input = {};
        input.pointerX = input.prevPointerX = static_cast<int>(std::lround(pointer.x));
        input.pointerY = input.prevPointerY = static_cast<int>(std::lround(pointer.y));
        harness.device->BeginScene();
        Editor_RenderTable(input);
        harness.device->EndScene();
        return harness.ReadBack();
    }

    void Save(const std::string& name, const Frame& frame) {
        std::vector<uint8_t> rgb;
        for (uint32_t pixel : frame) {
            rgb.push_back(static_cast<uint8_t>(pixel >> 16));
            rgb.push_back(static_cast<uint8_t>(pixel >> 8));
            rgb.push_back(static_cast<uint8_t>(pixel));
        }
        const std::filesystem::path folder = harness.startFolder / "artifacts" / "editor";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(
            testsupport::WritePngRgb((folder / (name + ".png")).string(), kWidth, kHeight, rgb));
    }
};

TEST_F(EditorRenderGlTest, OutlinesHandlesAndCrossHair) {
    CLevelObject* pillar = gWalls[5];
    pillar->selected = pillar->showHandles = 1;
    const Frame frame = Render(1.1f, -1.9f); // snapped to (1, -2)
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight));
    Save("edit_frame", frame);

    // Away from everything: the clear colour.
    const uint32_t clear = At(frame, Vec3{20.0f, 20.0f, 0.0f});
    EXPECT_LE(std::abs(Red(clear) - 0x00), 8);
    EXPECT_LE(std::abs(Green(clear) - 0x48), 8);
    EXPECT_LE(std::abs(Blue(clear) - 0x72), 8);

    // The thin wall in grey: the three channels alike, brighter than the clear colour.
    const uint32_t wall = At(frame, Screen(-1.5f, 0.0f));
    EXPECT_GT(Red(wall), 40) << std::hex << wall;
    EXPECT_LE(std::abs(Red(wall) - Green(wall)), 24) << std::hex << wall;
    // The selected pillar in red.
    const uint32_t rim = At(frame, Screen(2.0f, 2.5f));
    EXPECT_GT(Red(rim), Green(rim) + 60) << std::hex << rim;
    EXPECT_GT(Red(rim), Blue(rim) + 40) << std::hex << rim;

    // The cross-hair: black lines across the screen through the snapped cursor, the
    // magenta cross on it.
    const Vec3 cursor = Screen(1.0f, -2.0f);
    const uint32_t across = At(frame, Vec3{30.0f, cursor.y, 0.0f});
    const uint32_t down = At(frame, Vec3{cursor.x, 10.0f, 0.0f});
    EXPECT_LT(Red(across) + Green(across) + Blue(across), 40) << std::hex << across;
    EXPECT_LT(Red(down) + Green(down) + Blue(down), 40) << std::hex << down;
    const uint32_t cross = At(frame, Vec3{cursor.x + 1.0f, cursor.y, 0.0f});
    EXPECT_GT(Red(cross), 200) << std::hex << cross;
    EXPECT_GT(Blue(cross), 200) << std::hex << cross;
    EXPECT_LT(Green(cross), 60) << std::hex << cross;

    // The handles of the selected pillar: its centre icon changes the frame there.
    pillar->showHandles = 0;
    const Frame without = Render(1.1f, -1.9f);
    Save("edit_frame_no_handles", without);
    const Vec3 centre = Screen(2.0f, 2.0f);
    int changed = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            const Vec3 p = {centre.x + static_cast<float>(dx), centre.y + static_cast<float>(dy),
                            0.0f};
            changed += At(frame, p) != At(without, p) ? 1 : 0;
        }
    EXPECT_GT(changed, 40);
}

// The windows over the edit view, their texts in the debug font (which the editor loads:
// in the default font every text would be invisible).
TEST_F(EditorRenderGlTest, TheWindowsShowTheirTexts) {
    WndMgr_Init();
    gDebugFont.Load("Tmap/_fontSmall.fnt");
    editorState = EDITOR_EDITING;
    Editor_CreateWindows();
    auto draw = [this] {
        Editor_LayoutWindows();
        Editor_SetCamera(-1.0f);
        Editor_UpdateCamera();
        harness.device->BeginScene();
        Editor_RenderTable(SEditorInput{});
        WndMgr_DrawAll();
        harness.device->EndScene();
        return harness.ReadBack();
    };
    const Frame withText = draw();
    Save("edit_windows", withText);
    CGuiButton* load = gEditorToolbar->Button("Load");
    const SGuiRect box = load->absRect;
    load->SetText("");
    const Frame blank = draw();
    int changed = 0;
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x) {
            const Vec3 p = {static_cast<float>(x), static_cast<float>(y), 0.0f};
            changed += At(withText, p) != At(blank, p) ? 1 : 0;
        }
    EXPECT_GT(changed, 20) << "the button's text left no pixels";
    // The window frame stands over the table: the toolbar differs from the clear colour.
    const uint32_t frame = At(withText, Vec3{50.0f, 200.0f, 0.0f});
    const uint32_t clear = At(withText, Vec3{300.0f, 20.0f, 0.0f});
    EXPECT_NE(frame, clear);
    Editor_DestroyWindows();
    editorState = EDITOR_STARTING;
    gDebugFont.Release();
    WndMgr_Shutdown();
}

// The test play shows the level as the game shows it, from the objects as edited.
TEST_F(EditorRenderGlTest, TheTestPlayDrawsWhatTheGameDraws) {
    harness.Frame();
    const Frame game = harness.ReadBack();

    editorState = EDITOR_EDITING;
    Editor_SetState(EDITOR_PLAYTESTING);
    gCountdown = 0.0f;
    gLevelTime = 5.0f;
    harness.Hold();
    harness.Frame();
    const Frame play = harness.ReadBack();
    Save("play_frame", play);
    ASSERT_EQ(play.size(), game.size());
    size_t differing = 0;
    for (size_t i = 0; i < play.size(); ++i)
        differing += play[i] != game[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    // A pillar added in the editor stands in the next test play.
    Editor_SetState(EDITOR_EDITING);
    Level_AddObject(new CCircle(Vec3{-2.0f, 2.0f, 0.0f}, 0.6f));
    Editor_SetState(EDITOR_PLAYTESTING);
    gCountdown = 0.0f;
    gLevelTime = 5.0f;
    harness.Hold();
    harness.Frame();
    const Frame withPillar = harness.ReadBack();
    Save("play_frame_pillar", withPillar);
    const Vec3 top = Screen(-2.0f, 2.0f); // the game camera of the last frame
    int changed = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const Vec3 p = {top.x + static_cast<float>(dx), top.y + static_cast<float>(dy), 0.0f};
            changed += At(withPillar, p) != At(play, p) ? 1 : 0;
        }
    EXPECT_GT(changed, 100);
    Editor_SetState(EDITOR_STARTING);
}

} // namespace
