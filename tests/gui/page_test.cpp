// The page system, the menu fade, the frame rectangle and its chrome, and the GUI step's
// handling of requests from other threads and of a running job at shutdown.
#include "tests/gui/guitestfixture.h"

#include <cmath>
#include <thread>

#include "core/gamestate.h"

using guitest::Log;
using Strings = std::vector<std::string>;

namespace {

// Follows pages through opening, pushing, popping and reopening, and checks the fade, the frame
// rectangle and the GUI step that ties them together. The recording page logs its opens and closes
// before passing them to the base class, so the shared log shows the order of events across
// several pages. Time comes from the global clock, which the tests set by hand before each update.
// Pages, main widget, layout mode and job hooks are global too, so tests put them back before
// their local objects go out of scope.
class CRecordingPage : public CGuiPage {
public:
    std::string name;
    int resets = 0;
    explicit CRecordingPage(const std::string& pageName) : name(pageName) {}
    void Open() override {
        Log().push_back(name + ":open");
        CGuiPage::Open();
    }
    void Close() override {
        Log().push_back(name + ":close");
        CGuiPage::Close();
    }
    void ResetButtons() override { ++resets; }
};

using PageTest = guitest::GuiTest;

TEST_F(PageTest, SetPageAfterTwoPushesForgetsTheSavedPages) {
    CRecordingPage a("a"), b("b"), c("c"), d("d");
    SetPage(&a);
    EXPECT_EQ(PushPage(&b), 1);
    EXPECT_EQ(PushPage(&c), 1);
    SetPage(&d);
    // SetPage closed c and dropped the saved a and b, so there is nothing to return to: PopPage
    // answers 0 and leaves d open.
    EXPECT_EQ(PopPage(), 0);
    EXPECT_EQ(GetPage(), &d);
    EXPECT_EQ(Log(),
              (Strings{"a:open", "a:close", "b:open", "b:close", "c:open", "c:close", "d:open"}));
    SetPage(nullptr);
}

TEST_F(PageTest, SixteenPushesAreSavedAndTheSeventeenthIsRefused) {
    // Eighteen pages: p0 to start with, sixteen pushes that save p0 to p15, and p17 for the push
    // that must fail.
    std::vector<std::unique_ptr<CRecordingPage>> pages;
    for (int i = 0; i <= 17; ++i)
        pages.push_back(std::make_unique<CRecordingPage>("p" + std::to_string(i)));
    SetPage(pages[0].get());
    for (int i = 1; i <= 16; ++i)
        ASSERT_EQ(PushPage(pages[static_cast<size_t>(i)].get()), 1) << i;
    EXPECT_EQ(gPageDepth, 16);
    // Cleared so that the log shows the refused push alone: the current page must not be closed
    // before the depth is checked.
    Log().clear();
    EXPECT_EQ(PushPage(pages[17].get()), 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(GetPage(), pages[16].get());
    for (int i = 15; i >= 0; --i) {
        ASSERT_EQ(PopPage(), 1);
        EXPECT_EQ(GetPage(), pages[static_cast<size_t>(i)].get());
    }
    EXPECT_EQ(PopPage(), 0);
    SetPage(nullptr);
}

TEST_F(PageTest, TheMainWidgetComesToTheFrontWithThePageBesideIt) {
    CRecordingPage frame("frame"), page("page");
    SetMainWidget(&frame);
    SetPage(&page);
    ASSERT_GE(rootWnd->children.count, 2u);
    // Later children lie in front, so the last one is the frontmost.
    EXPECT_EQ(rootWnd->children[rootWnd->children.count - 1], &frame);
    EXPECT_EQ(frame.beside, &page);
    SetPage(nullptr);
    SetMainWidget(nullptr);
}

TEST_F(PageTest, AFadeOutHalfWayThroughAFadeInTurnsRoundFromWhereItStands) {
    gClockTime = 1.0f;
    Gui_FadeIn();
    EXPECT_EQ(Gui_GetFadeState(), GUIFADE_IN);
    // A full fade takes 0.44 s, so 0.22 s after the start it stands at 0.5. Turned round there,
    // the next 0.11 s take off 0.25.
    gClockTime = 1.22f;
    Gui_UpdateFade();
    EXPECT_NEAR(Gui_GetFade(), 0.5f, 1e-4f);
    Gui_FadeOut();
    // Checked before the clock moves on: a fade out that started from 1 would show as a jump here.
    EXPECT_NEAR(Gui_GetFade(), 0.5f, 1e-4f);
    gClockTime = 1.33f;
    Gui_UpdateFade();
    EXPECT_NEAR(Gui_GetFade(), 0.25f, 1e-4f);
    Gui_FadeIn(); // and back up again from 0.25
    gClockTime = 1.44f;
    Gui_UpdateFade();
    EXPECT_NEAR(Gui_GetFade(), 0.5f, 1e-4f);
    gClockTime = 2.0f;
    Gui_UpdateFade();
    EXPECT_EQ(Gui_GetFadeState(), GUIFADE_SHOWN);
    Gui_FadeOut();
    // 0.5 s is longer than a whole fade, so the state must have settled at hidden with a value of
    // exactly 0.
    gClockTime = 2.5f;
    Gui_UpdateFade();
    EXPECT_EQ(Gui_GetFadeState(), GUIFADE_HIDDEN);
    EXPECT_EQ(Gui_GetFade(), 0.0f);
}

TEST_F(PageTest, FrameRectangleTable) {
    struct SFrameCase {
        const char* name;
        float offset;
        int mode;
        SGuiRect expected;
    };
    // The frame slides by d = offset² / 2. At 0.5 the left and top margins halve, 256 to 128 and
    // 126 to 63, while right and bottom cover half their way to the screen edge: 766 + 17 = 783
    // and 556 + 22 = 578.
    const float d05 = std::sqrt(2.0f * 0.5f); // d = 0.5
    const SFrameCase cases[] = {
        {"at rest", 0.0f, 0, {256, 126, 766, 556}},
        {"compact top", 0.0f, 1, {256, 42, 766, 556}},
        {"half way", d05, 0, {128, 63, 783, 578}},
        {"gone", GUI_FRAME_GONE, 0, {0, 0, 800, 600}},
        {"gone, compact", GUI_FRAME_GONE, 1, {0, -84, 800, 600}},
    };
    for (const SFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        gFrameOffset = c.offset;
        // Compact mode raises the top by 84 at every offset: 126 becomes 42 at rest, and 0 becomes
        // -84 when the frame is gone.
        Gui_SetLayoutMode(c.mode);
        const SGuiRect r = Gui_GetFrameRect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    Gui_SetLayoutMode(0);
    EXPECT_EQ(Gui_GetContentHeight(), 600 - 10 - 90);
}

TEST_F(PageTest, TheChromeCoversItsBandsWithoutGapsOrOverlaps) {
    const SGuiRect f = {256, 126, 766, 556};
    SChromePlacement p[SKIN_CHROME_FRAMES];
    Gui_ChromePlacements(f, p);
    // Each band, left to right, from l - 256 to r + 34; bands from t - 126 to b + 44.
    const std::vector<std::vector<int>> bands = {
        {0, 1, 2, 3}, {4, 5, 6, 7, 8}, {9, 10, 11, 12, 13}, {14, 15, 16, 17, 18}};
    // The band edges for this frame: t - 126, t - 42, t, b - 60 and b + 44.
    const float rows[] = {0.0f, 84.0f, 126.0f, 496.0f, 600.0f};
    for (size_t band = 0; band < bands.size(); ++band) {
        // x carries the right edge of the previous piece. Each piece must start exactly there, so
        // a gap or an overlap of any size fails.
        float x = 0.0f;
        for (int index : bands[band]) {
            SCOPED_TRACE(index);
            EXPECT_EQ(p[index].left, x);
            EXPECT_EQ(p[index].top, rows[band]);
            EXPECT_EQ(p[index].bottom, rows[band + 1]);
            x = p[index].right;
        }
        EXPECT_EQ(x, 800.0f);
    }
    // The stretched strips are one texel wide or high in the atlas.
    for (int index : {1, 3, 5, 7, 15, 17}) {
        EXPECT_EQ(kSkinChromeSource[index].right - kSkinChromeSource[index].left, 1);
        EXPECT_TRUE(p[index].stretched);
    }
    for (int index : {9, 10, 11, 12, 13})
        EXPECT_EQ(kSkinChromeSource[index].bottom - kSkinChromeSource[index].top, 1);
}

TEST_F(PageTest, AReopenAskedForByAnotherThreadIsCarriedOutByTheNextGuiStep) {
    CRecordingPage page("page");
    SetPage(&page);
    Gui_Update(); // the GUI thread is the one that runs the step
    Log().clear();
    std::thread worker([] {
        // A thread other than the GUI thread takes the manager's lock around the request.
        WndMgr_Lock();
        ReopenPage();
        WndMgr_Unlock();
    });
    worker.join();
    // The worker has finished, yet no page was touched: its call just left a request behind.
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Gui_ReopenPending(), 1);
    Gui_Update();
    EXPECT_EQ(Log(), (Strings{"page:close", "page:open"}));
    EXPECT_EQ(Gui_ReopenPending(), 0);
    ReopenPage(); // on the GUI thread: at once
    // The log was not cleared, so a second close and open make four entries.
    EXPECT_EQ(Log().size(), 4u);
    SetPage(nullptr);
}

TEST_F(PageTest, WhileAFadeRunsOnlyTheJobDialogTicks) {
    // The hooks are plain function pointers, so the lambda cannot capture; a static can be used
    // without capturing. It is set to 0 separately because it outlives a single run of the test.
    static int jobTicks;
    jobTicks = 0;
    Gui_SetJobHooks({[] { ++jobTicks; }, nullptr});
    guitest::CRecordingWnd wnd("wnd");
    wnd.Create(0, 0, 10, 10, nullptr, 0);
    gClockTime = 0.0f;
    Gui_FadeIn();
    Gui_Update();
    EXPECT_EQ(jobTicks, 1);
    EXPECT_EQ(wnd.ticks, 0);
    // Past the fade's 0.44 s. The same step that ends the fade already ticks the windows again and
    // no longer calls the job hook, so its count stays at 1.
    gClockTime = 1.0f;
    Gui_Update();
    EXPECT_EQ(jobTicks, 1);
    EXPECT_EQ(wnd.ticks, 1);
    EXPECT_NEAR(gFrameOffset, 0.0f, 1e-6f);
    wnd.Destroy();
    Gui_SetJobHooks({});
}

TEST_F(PageTest, ShutdownStopsTheRunningJobBeforeTheTreeGoes) {
    static std::vector<std::string>* order;
    order = &Log();
    // The stop hook looks at rootWnd at the moment it is called, which records whether the window
    // tree still existed.
    Gui_SetJobHooks(
        {nullptr, [] { order->push_back(rootWnd ? "job stopped, tree there" : "too late"); }});
    CRecordingPage page("page");
    SetPage(&page);
    Gui_Shutdown();
    EXPECT_EQ(Log(), (Strings{"page:open", "job stopped, tree there", "page:close"}));
    EXPECT_EQ(GetPage(), nullptr);
    EXPECT_EQ(rootWnd, nullptr);
    Gui_SetJobHooks({});
    WndMgr_Init(); // for the fixture's TearDown
}

} // namespace
