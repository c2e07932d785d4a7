// Tooltip timing and placement.
#include "tests/gui/guitestfixture.h"

namespace {

class TooltipTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        guitest::GiveFixedMetrics(&gFontTip);
        Tooltip_Clear(&gTooltip);
        gTooltipVisible = gTooltipMoved = gTooltipRequested = 0;
        gTooltipX = gTooltipY = 0;
    }
    void TearDown() override {
        guitest::ClearMetrics(&gFontTip);
        GuiTest::TearDown();
    }
    // One frame at time t with the tooltip requested at (x, y).
    void Requested(float t, int32_t x, int32_t y) {
        gClockTime = t;
        Gui_SetTooltip(7, "Hello", x, y, 0);
        Tooltip_Update();
    }
};

TEST_F(TooltipTest, ShowsAfterAQuarterSecondAndHidesInTheFirstFrameWithoutRequest) {
    Requested(1.0f, 100, 300);
    EXPECT_EQ(gTooltipVisible, 0);
    Requested(1.2f, 100, 300);
    EXPECT_EQ(gTooltipVisible, 0);
    Requested(1.26f, 100, 300);
    EXPECT_EQ(gTooltipVisible, 1);
    // Moving by 9 pixels restarts the delay; by 8 it does not.
    Requested(1.3f, 108, 300);
    EXPECT_EQ(gTooltipVisible, 1);
    Requested(1.4f, 109, 300);
    EXPECT_EQ(gTooltipVisible, 0);
    EXPECT_EQ(gTooltipMoved, 1);
    EXPECT_EQ(gTooltipX, 100); // the anchor stays while it was visible
    gClockTime = 1.7f;
    Tooltip_Update();
    EXPECT_EQ(gTooltipVisible, 0);
}

TEST_F(TooltipTest, ImmediateShowsAtOnce) {
    Requested(1.0f, 100, 300);
    gClockTime = 1.01f;
    Gui_SetTooltip(7, "Hello", 100, 300, 1);
    Tooltip_Update();
    EXPECT_EQ(gTooltipVisible, 1);
}

TEST_F(TooltipTest, BoxSizeComesFromTheWidestLine) {
    STooltip box;
    Tooltip_SetText(&box, "ab\nabcdefghij", 1);
    EXPECT_EQ(box.lines, 2);
    EXPECT_EQ(box.width, 10 * 8 + 10);
    EXPECT_EQ(box.height, 2 * 16 + 10);
    Tooltip_SetText(&box, "a", 1);
    EXPECT_EQ(box.width, 56); // at least
}

TEST_F(TooltipTest, PlacementTable) {
    STooltip box;
    Tooltip_SetText(&box, "abcdefghij", 1); // 90 x 26
    struct SPlaceCase {
        const char* name;
        int32_t x, y;
        int above;
        int32_t boxLeft, boxTop, boxRight, boxBottom;
    };
    const SPlaceCase cases[] = {
        // s = max(16, min(65, 90 - 800 + x + 13)) = 16 away from the right edge.
        {"above the anchor", 100, 300, 1, 81, 245, 187, 287},
        {"near the top: below", 100, 50, 0, 81, 73, 187, 115},
        // x 760: s = min(65, 63) = 63; the box ends at 800 - 0, on screen.
        {"near the right edge: shifted left", 760, 300, 1, 694, 245, 800, 287},
    };
    for (const SPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const STooltipLayout p = Tooltip_Place(&box, c.x, c.y);
        EXPECT_EQ(p.above, c.above);
        EXPECT_EQ(p.boxLeft, c.boxLeft);
        EXPECT_EQ(p.boxTop, c.boxTop);
        EXPECT_EQ(p.boxRight, c.boxRight);
        EXPECT_EQ(p.boxBottom, c.boxBottom);
        EXPECT_LE(p.boxRight, 800);
    }
}

} // namespace
