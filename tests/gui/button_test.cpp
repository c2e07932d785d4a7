// Buttons: clicks on the press, toggles, radio groups; the menu button's hover sound.
#include "tests/gui/guitestfixture.h"

using guitest::CRecordingWnd;
using guitest::Log;
using Strings = std::vector<std::string>;

namespace {

// Presses buttons through synthetic pointer frames, or hands them messages directly, and reads the
// outcome from their checked flags, the queued sound and the GM_COMMAND messages that their
// parent, holder, has recorded. The base SetUp has to run before holder is created because it
// starts the window manager, and TearDown undoes the two in reverse. Each test destroys its own
// buttons while holder still exists.
class ButtonTest : public guitest::GuiTest {
protected:
    CRecordingWnd holder{"holder"};
    void SetUp() override {
        GuiTest::SetUp();
        holder.Create(0, 0, 400, 300, nullptr, 0);
    }
    void TearDown() override {
        holder.Destroy();
        GuiTest::TearDown();
    }
};

TEST_F(ButtonTest, APressClicksAndTellsTheParent) {
    CGuiButton button;
    button.Create(10, 10, 110, 40, &holder, 0);
    Press(50, 20);
    ASSERT_EQ(holder.Count(GM_COMMAND), 1);
    EXPECT_EQ(holder.received.back().second.first, reinterpret_cast<uintptr_t>(&button));
    EXPECT_EQ(button.checked, 0u); // a plain button never changes its flag
    // Sent by code to a button the pointer is not over: taken, nothing happens.
    PointAt(300, 200);
    EXPECT_EQ(button.OnMessage(GM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(holder.Count(GM_COMMAND), 1);
    button.Destroy();
}

TEST_F(ButtonTest, AToggleFlipsOnEveryPress) {
    CGuiButton toggle;
    toggle.Create(10, 10, 110, 40, &holder, WS_GUI_TOGGLE);
    const uint32_t expected[] = {1, 0, 1};
    for (uint32_t state : expected) {
        // The test clock stands still otherwise, so this puts the presses a second apart, at 11,
        // 12 and 13.
        gClockTime += 1.0f;
        Press(50, 20);
        Release(50, 20);
        EXPECT_EQ(toggle.checked, state);
    }
    toggle.Destroy();
}

TEST_F(ButtonTest, RadioGroupTable) {
    CGuiButton radio[3];
    for (int i = 0; i < 3; ++i)
        radio[i].Create(10, 10 + 40 * i, 110, 40 + 40 * i, &holder, WS_GUI_RADIO);
    // The group is wired by these links as a chain, not a ring, so pressing button 2 has to clear
    // button 0 two steps back.
    radio[0].nextRadio = &radio[1];
    radio[1].prevRadio = &radio[0];
    radio[1].nextRadio = &radio[2];
    radio[2].prevRadio = &radio[1];
    struct SCase {
        int pressed;
        uint32_t checked[3];
    };
    const SCase cases[] = {{1, {0, 1, 0}}, {0, {1, 0, 0}}, {2, {0, 0, 1}}, {2, {0, 0, 1}}};
    for (const SCase& c : cases) {
        // All three start checked, so a 0 in the row shows that the press cleared that button, and
        // no row leans on the one before.
        radio[0].checked = radio[1].checked = radio[2].checked = 1;
        gClockTime += 1.0f;
        const int commands = holder.Count(GM_COMMAND);
        Press(50, 20 + 40 * c.pressed);
        Release(50, 20 + 40 * c.pressed);
        EXPECT_EQ(holder.Count(GM_COMMAND), commands + 1); // also for the checked one
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radio[i].checked, c.checked[i])
                << "pressed " << c.pressed << ", button " << i;
    }
    for (CGuiButton& b : radio)
        b.Destroy();
}

TEST_F(ButtonTest, AMenuButtonQueuesTheHoverSoundAndTakesEnterAndLeave) {
    CMenuButton button;
    button.Create(10, 10, 110, 40, &holder, 0);
    Gui_ClearSound();
    EXPECT_EQ(button.OnMessage(GM_MOUSEENTER, 0, 0), 1);
    EXPECT_EQ(gGuiSound, GUISOUND_UPDOWN);
    // Enter and leave queue the same sound, so without this clear the next check could pass on the
    // one left over.
    Gui_ClearSound();
    EXPECT_EQ(button.OnMessage(GM_MOUSELEAVE, 0, 0), 1);
    EXPECT_EQ(gGuiSound, GUISOUND_UPDOWN);
    button.Destroy();
}

} // namespace
