// The options page's rows, value texts and cycles, and the display-mode list.
#include "tests/frontend/menutest.h"

#include "core/options.h"
#include "frontend/optionspage.h"
#include "inputaudio/controllers.h"

#include <string>
#include <vector>

namespace {

// Exercises the options page and the display-mode list by calling their methods directly, then
// compares row texts with the values stored in gOptions. A test sets the options, stencil bits and
// controllers first and opens the page afterwards, since the set of rows depends on them. Presses
// and slider changes then go through the page's own handlers. Fake controllers write their starts
// and stops to this shared log, which is global because their callbacks are plain function
// pointers and cannot capture anything.
std::vector<std::string> gControllerLog;

SController FakeController(const char* (*name)(), int available) {
    SController c = {};
    c.GetName = name;
    // Each lambda has its own type, so the unary plus turns both into the same function pointer
    // type, which the conditional needs.
    c.IsAvailable = available ? +[] { return 1; } : +[] { return 0; };
    c.Start = [] {
        gControllerLog.push_back("start");
        return 1;
    };
    c.Stop = [] { gControllerLog.push_back("stop"); };
    return c;
}

class OptionsPageTest : public menutest::MenuTest {
protected:
    int windowedBefore = 0, stencilBefore = 0;
    // The machine's two capability values are saved before being replaced, so TearDown can put
    // them back. No stencil and no controller is the baseline with the fewest rows; tests add to
    // it before Open.
    void SetUp() override {
        MenuTest::SetUp();
        windowedBefore = gWindowedCapable;
        stencilBefore = gStencilBits;
        gWindowedCapable = 1;
        gStencilBits = 0;
        gControllers.Clear();
        gSelectedController = -1;
        gControllerLog.clear();
    }
    // The page closes before the controller list is emptied and before the base shuts the window
    // manager down.
    void TearDown() override {
        gOptionsPage.Close();
        gControllers.Clear();
        gSelectedController = -1;
        gWindowedCapable = windowedBefore;
        gStencilBits = stencilBefore;
        MenuTest::TearDown();
    }
    // Goes from option kind to row index to text, so it needs an open page. A kind without a row
    // has index -1 and must not be passed here.
    const char* ValueOf(int kind) {
        return gOptionsPage.optionRows[gOptionsPage.rowOf[kind]].GetValue();
    }
};

TEST_F(OptionsPageTest, WithoutStencilOrControllerSixteenRowsWithTheirValues) {
    gOptions.fullScreen = 1;
    gOptions.invertMouse = 0;
    gOptions.cursorMode = 1;
    gOptions.autoSync = 2;
    gOptions.detail = 1.0f;
    gOptionsPage.Open();
    EXPECT_EQ(gOptionsPage.rowCount, 16);
    EXPECT_EQ(gOptionsPage.rowOf[OPT_MIRROR], -1);
    EXPECT_EQ(gOptionsPage.rowOf[OPT_EXTERNAL], -1);
    // Automatic sync is the last of the 16 rows, hence index 15; the two absent options hold -1
    // instead of a position.
    EXPECT_EQ(gOptionsPage.rowOf[OPT_AUTOSYNC], 15);
    EXPECT_STREQ(ValueOf(OPT_FULLSCREEN), "[ Yes ]");
    EXPECT_STREQ(ValueOf(OPT_INVERT), "[ No ]");
    EXPECT_STREQ(ValueOf(OPT_CURSOR), "[ Show ]");
    EXPECT_STREQ(ValueOf(OPT_AUTOSYNC), "[ Weekly ]");
    EXPECT_STREQ(gOptionsPage.detailSlider.GetValue(), "High");
    EXPECT_EQ(TakeSound(), GUISOUND_NONE) << "opening changes no value";
}

TEST_F(OptionsPageTest, StencilAndAnAvailableControllerAddTheirRows) {
    gStencilBits = 8;
    Controllers_Add(FakeController([] { return "Tilt Box"; }, 1));
    gOptionsPage.Open();
    // The 16 baseline rows plus mirror and external controller make 18. The controller is listed
    // but not selected, so its row reads Off.
    EXPECT_EQ(gOptionsPage.rowCount, 18);
    EXPECT_STREQ(ValueOf(OPT_EXTERNAL), "[ Off ]");
}

TEST_F(OptionsPageTest, PressesToggleAndCycleTheSettings) {
    gOptions.invertMouse = 0;
    gOptions.cursorMode = 0;
    gOptions.autoSync = 1;
    gOptionsPage.Open();
    gOptionsPage.Press(OPT_INVERT);
    EXPECT_EQ(gOptions.invertMouse, 1u);
    EXPECT_STREQ(ValueOf(OPT_INVERT), "[ Yes ]");
    EXPECT_EQ(TakeSound(), GUISOUND_LEFTRIGHT);
    gOptionsPage.Press(OPT_CURSOR);
    EXPECT_EQ(gOptions.cursorMode, 1u);
    gOptionsPage.Press(OPT_CURSOR);
    EXPECT_EQ(gOptions.cursorMode, 0u);
    EXPECT_STREQ(ValueOf(OPT_CURSOR), "[ Hide ]");
    // Starting from 1 (Daily), three presses give 2 (Weekly), 0 (Off) and 1 again, so the wrap
    // past the last value is covered.
    const char* expected[] = {"[ Weekly ]", "[ Off ]", "[ Daily ]"};
    for (const char* text : expected) {
        gOptionsPage.Press(OPT_AUTOSYNC);
        EXPECT_STREQ(ValueOf(OPT_AUTOSYNC), text);
    }
    EXPECT_EQ(gOptions.autoSync, 1u);
}

TEST_F(OptionsPageTest, TheControllerCycleVisitsEveryEntryAvailableOrNot) {
    Controllers_Add(FakeController([] { return "Built-in"; }, 0));
    // The byte 0x01 inside the name must appear neither in the row's text nor in the stored name.
    // The hex escape ends at the hyphen, which is not a hex digit.
    Controllers_Add(FakeController([] { return "Plug\x01-in"; }, 1));
    gOptionsPage.Open();
    const char* values[] = {"[ Built-in ]", "[ Plug-in ]", "[ Off ]"};
    const char* stored[] = {"Built-in", "Plug-in", ""};
    for (int i = 0; i < 3; ++i) {
        gOptionsPage.Press(OPT_EXTERNAL);
        EXPECT_STREQ(ValueOf(OPT_EXTERNAL), values[i]);
        EXPECT_STREQ(gOptions.controllerName, stored[i]);
    }
    EXPECT_EQ(gSelectedController, -1);
    // The selection runs from -1 to 0, 1 and back to -1. The first press only starts, the second
    // stops entry 0 before starting entry 1, and the third only stops.
    EXPECT_EQ(gControllerLog, (std::vector<std::string>{"start", "stop", "start", "stop"}));
}

TEST_F(OptionsPageTest, SlidersSetTheirSettingsAtOnce) {
    gOptionsPage.Open();
    const float details[] = {0.0f, 0.5f, 1.0f};
    const char* texts[] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        // Setting the value alone does not notify the page, so the test calls the change handler
        // itself, as a moved slider would.
        gOptionsPage.detailSlider.sliderValue = details[i];
        gOptionsPage.OnSliderChanged(&gOptionsPage.detailSlider);
        EXPECT_STREQ(gOptionsPage.detailSlider.GetValue(), texts[i]);
        EXPECT_FLOAT_EQ(gOptions.detail, details[i]);
    }
    gOptionsPage.musicSlider.sliderValue = 0.7f;
    gOptionsPage.OnSliderChanged(&gOptionsPage.musicSlider);
    EXPECT_FLOAT_EQ(gOptions.musicVolume, 0.7f);
    EXPECT_EQ(TakeSound(), GUISOUND_LEFTRIGHT);
    // The bounds belong to the upper name: 0.29 is still Low, 0.3 is already Medium and 0.6 is
    // already High.
    EXPECT_STREQ(OptionsPage_DetailText(0.29f), "Low");
    EXPECT_STREQ(OptionsPage_DetailText(0.3f), "Medium");
    EXPECT_STREQ(OptionsPage_DetailText(0.6f), "High");
}

TEST(DisplayModes, OneRowPerSizeWithTheDeepestModeAndAtMost255) {
    CArray<SScreenSize> sizes{16};
    DisplayModePage_AddMode(&sizes, 800, 600, 16, 0);
    DisplayModePage_AddMode(&sizes, 1024, 768, 16, 1);
    DisplayModePage_AddMode(&sizes, 800, 600, 32, 2);
    // The 32-bit mode has replaced the 16-bit one for this size, and the later 24-bit mode must
    // not displace it. The row therefore keeps mode index 2 and its first place in the list.
    DisplayModePage_AddMode(&sizes, 800, 600, 24, 3);
    ASSERT_EQ(sizes.count, 2u);
    EXPECT_EQ(sizes[0].bits, 32u);
    EXPECT_EQ(sizes[0].modeIndex, 2);
    EXPECT_EQ(sizes[1].modeIndex, 1);

    CArray<SScreenSize> many{16};
    // Widths 640 to 939 are all different, so no entries merge and only the limit can stop the
    // list short of 300.
    for (int i = 0; i < 300; ++i)
        DisplayModePage_AddMode(&many, 640 + i, 480, 32, i);
    EXPECT_EQ(many.count, static_cast<uint32_t>(DISPLAY_MODE_MAX_SIZES));
}

TEST_F(OptionsPageTest, TheDisplayModeRowsMarkTheCurrentSizeAndEndWithBack) {
    gOptions.screenWidth = 1024;
    gOptions.screenHeight = 768;
    gDisplayModePage.Open();
    // Whatever Open listed is dropped, so the rows built below come from these two sizes and not
    // from the machine's display. Two sizes and the back row make three.
    gDisplayModePage.sizes.Clear();
    DisplayModePage_AddMode(&gDisplayModePage.sizes, 800, 600, 32, 0);
    DisplayModePage_AddMode(&gDisplayModePage.sizes, 1024, 768, 32, 1);
    gDisplayModePage.BuildRows();
    EXPECT_EQ(gDisplayModePage.rowCount, 3);
    EXPECT_STREQ(gDisplayModePage.modeRows[0].GetLabel(), "800x600");
    EXPECT_STREQ(gDisplayModePage.modeRows[1].GetLabel(), ">> 1024x768 <<");
    EXPECT_STREQ(gDisplayModePage.modeRows[2].GetLabel(), "<back>");
    // The fixture closes only the options page, so this page has to be closed here.
    gDisplayModePage.Close();
}

} // namespace
