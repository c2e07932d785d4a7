// Scrolling list pages, rows and sliders.
#include "tests/gui/guitestfixture.h"

#include <set>

#include "platform/win32/keymap.h"

namespace {

// Exercises the scrolling list page: where its rows rest, how wheel and pointer move the scroll
// target, how a slider turns the mouse into steps, and which row is hovered. The page subclass
// counts back requests and records slider values, and can hand the back request on to the real
// page stack. Most tests write the pointer, wheel and frame time into the global input state and
// call UpdateScroll, Draw or OnMessage themselves, so no window manager frame runs in between. The
// order matters: UpdateScroll must run before row positions are read, and a slider must be drawn
// before it takes the mouse.
class CTestListPage : public CMenuListPage {
public:
    int backs = 0;
    std::vector<float> changes;
    bool recordBack = true;
    void OnBack() override {
        ++backs;
        if (!recordBack)
            CMenuListPage::OnBack();
    }
    void OnSliderChanged(CMenuRow* row) override {
        changes.push_back(static_cast<CMenuSlider*>(row)->sliderValue);
    }
};

class MenuPanelTest : public guitest::GuiTest {
protected:
    CTestListPage page;
    void SetUp() override {
        GuiTest::SetUp();
        gFrameOffset = 0.0f; // the menu at rest: the panel is (221, 90)-(800, 590)
        page.Open();
    }
    void TearDown() override {
        page.Close();
        GuiTest::TearDown();
    }
    // Sets the position without running a frame; the next UpdateScroll reads it.
    void Pointer(int32_t x, int32_t y) {
        gInput.pointerX = x;
        gInput.pointerY = y;
    }
};

TEST_F(MenuPanelTest, AListThatFitsIsCentredWithoutScrollBar) {
    ASSERT_EQ(page.absRect.top, 90);
    ASSERT_EQ(page.absRect.bottom, 590);
    const int32_t counts[] = {10, 0};
    // A negative scroll pushes the rows down by half the free height: 10 rows give -(478 - 300) /
    // 2 = -89, and an empty list gives -239.
    for (int32_t count : counts) {
        page.SetRows(count, 400, 30);
        page.UpdateScroll();
        EXPECT_EQ(page.viewHeight, 478);
        EXPECT_EQ(page.scroll, -(478 - count * 30) / 2) << count;
        EXPECT_EQ(page.scrollBarShown, 0u);
    }
}

TEST_F(MenuPanelTest, OneWheelNotchMovesTheTargetThirtyPixelsUp) {
    page.SetRows(100, 400, 30);
    Pointer(500, 340); // in the middle: no edge scrolling
    page.targetScroll = 100.0f;
    // The input state holds the wheel scaled by 0.005, so one notch of 120 is stored as 0.6.
    gInput.mouseWheel = 120 * 0.005f;
    page.UpdateScroll();
    EXPECT_EQ(page.targetScroll, 70.0f);
    EXPECT_EQ(page.scrollBarShown, 1u);
    // The 3000 is the content, 100 rows of 30. In whole numbers 478 * 498 / 3000 is 79.
    EXPECT_EQ(page.thumbSize, 478 * 498 / 3000);
}

TEST_F(MenuPanelTest, ThePointerAtAnEdgeScrollsAtSixHundredPixelsASecond) {
    page.SetRows(100, 400, 30);
    // 600 pixels a second for 0.1 s is 60 pixels a call, which takes the target from 1000 to 940
    // and, at the lower edge, back again.
    gFrameDelta = 0.1f;
    page.targetScroll = 1000.0f;
    Pointer(500, 0); // above the panel: clamped to the track's top
    page.UpdateScroll();
    EXPECT_FLOAT_EQ(page.targetScroll, 940.0f);
    Pointer(500, 599);
    page.UpdateScroll();
    EXPECT_FLOAT_EQ(page.targetScroll, 1000.0f);
    Pointer(500, 0);
    // 30 calls of 60 pixels could cover 1800, more than the 1000 there is, so the target must stop
    // at exactly 0.
    for (int i = 0; i < 30; ++i)
        page.UpdateScroll();
    EXPECT_EQ(page.targetScroll, 0.0f);
    // Behind a dialog the pointer counts as resting in the middle.
    CGuiWnd dialog;
    dialog.Create(0, 0, 10, 10, nullptr, 0);
    modalWnd = &dialog;
    page.UpdateScroll();
    EXPECT_EQ(page.targetScroll, 0.0f);
    dialog.Destroy();
}

TEST_F(MenuPanelTest, ASliderWithStepATenthGivesOnlyTenthsAndReportsOnlyChanges) {
    page.SetRows(5, 400, 30);
    CMenuSlider slider;
    slider.Init(&page, 1, "Volume", 200, 0.5f, 0.1f, 0.1f, 0);
    EXPECT_EQ(slider.barStart, 110);
    slider.OnMouse(GM_LBUTTONDOWN, 150, 5); // not drawn yet: nothing
    EXPECT_EQ(page.dragSlider, 0u);
    slider.Draw(0, 0, 400, 30, 0);
    // The slider was set up as row 1; the press is made with the page hovering that same row.
    page.hoverRow = 1;
    slider.OnMouse(GM_LBUTTONDOWN, 150, 5);
    ASSERT_EQ(page.dragSlider, 1u);
    EXPECT_EQ(page.dragRow, 1);
    // The sweep starts left of the bar at 110, so the first move takes the value from 0.5 to 0,
    // the first of the eleven reports. Moves that stay within one tenth report nothing.
    for (int32_t x = 80; x <= 340; ++x)
        slider.OnMouse(GM_MOUSEMOVE, x, 5);
    std::set<int> tenths;
    for (size_t i = 0; i < page.changes.size(); ++i) {
        const float v = page.changes[i];
        // Adding 0.5 before the cast rounds to the nearest tenth; a value stored slightly below
        // 0.7 would otherwise be counted as 6.
        const int tenth = static_cast<int>(v * 10.0f + 0.5f);
        EXPECT_NEAR(v, tenth * 0.1f, 1e-6f);
        tenths.insert(tenth);
        if (i > 0) {
            EXPECT_NE(v, page.changes[i - 1]);
        }
    }
    // The set shows that every tenth occurred, and the equal length of the list below shows that
    // none was reported twice.
    EXPECT_EQ(tenths.size(), 11u); // 0, 0.1, ..., 1, each announced once on the way right
    EXPECT_EQ(page.changes.size(), 11u);
    slider.OnMouse(GM_LBUTTONUP, 340, 5);
    EXPECT_EQ(page.dragSlider, 0u);

    // A knob as wide as the bar: no division by zero, the value stays 0.
    CMenuSlider full;
    full.Init(&page, 2, "Full", 200, 0.0f, 0.0f, 1.0f, 0);
    full.Draw(0, 0, 400, 30, 0);
    EXPECT_EQ(full.ValueAt(150), 0.0f);
}

TEST_F(MenuPanelTest, ValueShorteningTable) {
    struct SShortCase {
        const char* name;
        const char* label;
        const char* value;
        const char* shown;
    };
    // 8 pixels a character, rows 100 wide.
    const SShortCase cases[] = {
        {"fits", "Name", "abc", "abc"},
        {"shortened from the left", "Name", "abcdefghij", "...fghij"},
        {"the label alone fills the row", "A long label!", "value", "..."},
        {"empty value", "A long label!", "", ""},
    };
    for (const SShortCase& c : cases) {
        char shown[80];
        // "Name" takes 32 pixels and "abcdefghij" 80, too much for 100. "...fghij" takes 64, which
        // makes 96; one more character would make 104. The 13-character label needs 104 by itself,
        // so just the dots remain, and an empty value gets no dots.
        MenuRow_ShortenValue(&gFontSmall, c.label, c.value, 100, shown, sizeof(shown));
        EXPECT_STREQ(shown, c.shown) << c.name;
    }
}

TEST_F(MenuPanelTest, HoveringACaptionRowHoversNothingAndPlaysNothing) {
    page.SetRows(4, 400, 30);
    CMenuRow caption, selectable;
    caption.Init(&page, 0, "Caption", 0, 0, 0xFFFFFFFF);
    selectable.Init(&page, 1, "Pick me", 2, 0, 0xFFFFFFFF);
    // Centres the four rows, with a scroll of -(478 - 120) / 2 = -179, before their screen
    // position is read below.
    page.UpdateScroll();
    const int32_t x = page.RowsLeft() + 10;
    const int32_t top = page.RowsTop();
    Gui_ClearSound();
    // Rows are 30 high, so top + 5 falls in row 0, the caption, and top + 35 in row 1.
    page.OnMessage(GM_MOUSEMOVE, static_cast<uintptr_t>(x), static_cast<uintptr_t>(top + 5));
    EXPECT_EQ(page.hoverRow, -1);
    EXPECT_EQ(gGuiSound, 0);
    page.OnMessage(GM_MOUSEMOVE, static_cast<uintptr_t>(x), static_cast<uintptr_t>(top + 35));
    EXPECT_EQ(page.hoverRow, 1);
    EXPECT_EQ(gGuiSound, GUISOUND_UPDOWN);
    EXPECT_EQ(page.ensureRequested, 1);
    page.OnMessage(GM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(page.hoverRow, -1);
}

TEST_F(MenuPanelTest, RightButtonOrEscapeGoesBack) {
    EXPECT_EQ(page.OnMessage(GM_RBUTTONDOWN, 300, 300), 1);
    EXPECT_EQ(page.OnMessage(GM_KEYDOWN, VK_ESCAPE, 0), 1);
    EXPECT_EQ(page.backs, 2);
    // The default pops the page stack.
    CTestListPage first, second;
    // With recordBack false, OnBack passes the request on to the base class instead of just
    // counting it.
    second.recordBack = false;
    SetPage(&first);
    PushPage(&second);
    second.OnMessage(GM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(GetPage(), &first);
    // The pages are locals, so the page system must let go of them before they are destroyed.
    SetPage(nullptr);
}

TEST_F(MenuPanelTest, PageButtonsSizeToTheirCaption) {
    page.SetRows(4, 400, 30);
    page.AddButton(200, 300, "Back");
    ASSERT_EQ(page.buttons.count, 1u);
    const CPageButton& b = page.buttons[0];
    // The caption's 4 characters at 8 pixels plus 44 make 76. The given y is the vertical middle:
    // 300 - 22 and 300 + 22.
    EXPECT_EQ(b.right - b.left, 4 * 8 + 44);
    EXPECT_EQ(b.top, 278);
    EXPECT_EQ(b.bottom, 322);
}

} // namespace
