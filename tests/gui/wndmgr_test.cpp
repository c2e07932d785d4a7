// The window manager's delivery rules: double clicks, the modal window, capture loss,
// hidden windows, keys, focus cycling, the tick loop, and windows that go away while the
// manager still remembers them.
#include "tests/gui/guitestfixture.h"

#include "platform/dinput/dikeys.h"
#include "platform/win32/keymap.h"

using guitest::CRecordingWnd;
using guitest::Log;
using Strings = std::vector<std::string>;

namespace {

// Feeds simulated frames to the window manager and checks which window receives what. Recording
// windows write their messages to a shared log and to their own list; KeyDown and Char queue input
// that the next frame delivers, and Press, Release and PointAt each run a frame. The tests also
// read and set the manager's global pointers for hover, capture, last click, key focus and modal
// window. The later ones create, destroy or delete windows while the manager is ticking,
// delivering keys or still holding such a pointer, since none of these may lead to a stale window.
class WndMgrTest : public guitest::GuiTest {
protected:
    CRecordingWnd left{"left"}, right{"right"};
    void SetUp() override {
        GuiTest::SetUp();
        left.Create(0, 0, 100, 100, nullptr, 0);
        right.Create(200, 0, 300, 100, nullptr, 0);
    }
    void TearDown() override {
        // A test may have destroyed left already, so Destroy has to accept a window that is gone.
        left.Destroy();
        right.Destroy();
        GuiTest::TearDown();
    }
};

struct SPress {
    float time;
    int32_t x;
};

// One row of the table: presses at given times and x positions, with the messages expected for the
// whole sequence.
struct SClickCase {
    const char* name;
    std::vector<SPress> presses;
    Strings expected;
};

TEST_F(WndMgrTest, DoubleClickTable) {
    const SClickCase cases[] = {
        {"two quick presses",
         {{0.0f, 50}, {0.1f, 50}},
         {"left:LDOWN", "left:LDOWN", "left:DBLCLK"}},
        {"a third quick press starts a new pair",
         {{0.0f, 50}, {0.05f, 50}, {0.1f, 50}},
         {"left:LDOWN", "left:LDOWN", "left:DBLCLK", "left:LDOWN"}},
        {"0.2 s apart", {{0.0f, 50}, {0.2f, 50}}, {"left:LDOWN", "left:LDOWN"}},
        {"different windows", {{0.0f, 50}, {0.1f, 250}}, {"left:LDOWN", "right:LDOWN"}},
    };
    for (const SClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        gClockTime = 0.0f;
        // Far in the past, so that the first press of a row cannot pair up with the last press of
        // the row before.
        gLastClickTime = -10.0f;
        PointAt(150, 50); // between the two windows
        Log().clear();
        for (const SPress& press : c.presses) {
            gClockTime = press.time;
            Press(press.x, 50);
            // A frame without a new press follows each press, so that the next one counts as a
            // separate click.
            SFrame idle;
            idle.x = press.x;
            idle.y = 50;
            Frame(idle);
        }
        // Moving between the windows also logs ENTER and LEAVE. They are left out so that the
        // table states the button messages alone.
        Strings got;
        for (const std::string& entry : Log())
            if (entry.find("ENTER") == std::string::npos &&
                entry.find("LEAVE") == std::string::npos)
                got.push_back(entry);
        // The second press of a pair still arrives as a normal button down, followed by the double
        // click. The pair is then used up, which is why a third quick press is a plain one.
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(WndMgrTest, APressBehindAModalWindowDeliversNothingButIsRecorded) {
    CRecordingWnd dialog("dialog");
    dialog.Create(400, 0, 500, 100, nullptr, 0);
    modalWnd = &dialog;
    Press(50, 50);
    // Log()[0] is evaluated just when the check fails, and then the log has an entry to show.
    EXPECT_TRUE(Log().empty()) << Log()[0];
    // The hit test passes over the page to the root; the press is its click record.
    EXPECT_EQ(hoverWnd, rootWnd);
    EXPECT_EQ(gLastClickWnd, rootWnd);
    // Destroying any window ends the modality: the next press reaches the page.
    CRecordingWnd other("other");
    other.Create(600, 0, 700, 100, nullptr, 0);
    other.Destroy();
    EXPECT_EQ(modalWnd, nullptr);
    // One second later, so the coming press cannot count as the second half of a double click.
    gClockTime += 1.0f;
    Release(50, 50);
    Press(50, 50);
    // The frame of the release finds left under the pointer for the first time since the modality
    // ended, so ENTER comes before the button messages.
    EXPECT_EQ(Log(), (Strings{"left:ENTER", "left:LUP", "left:LDOWN"}));
    dialog.Destroy();
}

TEST_F(WndMgrTest, ACaptureTheSystemTookAwayEndsWithOneButtonUpAtZero) {
    // An application window the system capture does not belong to: the first frame
    // finds the capture lost.
    gHWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    PointAt(50, 50);
    WndMgr_SetCapture(&left);
    // Cleared after the capture is set, so the counts below cover what the loss itself causes.
    left.received.clear();
    PointAt(250, 50);
    // The second frame shows that the button up is not repeated and that hovering works normally
    // again.
    PointAt(250, 50);
    ASSERT_EQ(left.Count(GM_LBUTTONUP), 1);
    for (const auto& r : left.received) {
        if (r.first == GM_LBUTTONUP) {
            EXPECT_EQ(r.second, (std::pair<uintptr_t, uintptr_t>{0, 0}));
        }
    }
    EXPECT_EQ(captureWnd, nullptr);
    EXPECT_EQ(hoverWnd, &right);
}

TEST_F(WndMgrTest, WhileCapturingTheCaptureWindowGetsEveryMouseMessage) {
    PointAt(50, 50);
    WndMgr_SetCapture(&left);
    Press(250, 50);
    // Not even an ENTER: during a capture the window under the pointer is left out altogether.
    EXPECT_EQ(right.received.size(), 0u);
    EXPECT_EQ(left.Count(GM_LBUTTONDOWN), 1);
    WndMgr_ReleaseCapture();
    // The release alone moves nothing; the next frame looks again for the window under the pointer
    // and enters right.
    PointAt(250, 50);
    EXPECT_EQ(Log().back(), "right:ENTER");
}

TEST_F(WndMgrTest, AHiddenParentHidesItsChildrenButAFocusedChildStillGetsKeys) {
    CRecordingWnd parentWnd("parent"), child("child");
    parentWnd.Create(0, 200, 200, 400, nullptr, 0);
    child.Create(10, 10, 50, 50, &parentWnd, 0);
    // The child's own shown flag is untouched. At (10, 210)-(50, 250) on screen it would be hit by
    // the point below, were its parent visible.
    parentWnd.shown = 0;
    PointAt(20, 220);
    EXPECT_EQ(hoverWnd, rootWnd);
    rootWnd->DrawTree();
    EXPECT_EQ(child.draws, 0);
    // Shows that the drawing pass did run, so the child's 0 means it was skipped.
    EXPECT_EQ(left.draws, 1);
    // Hiding a window does not take the key focus away from its children; keys go by this pointer
    // alone, not by what is visible.
    keyFocusWnd = &child;
    KeyDown('A');
    PointAt(20, 220);
    EXPECT_EQ(child.Count(GM_KEYDOWN), 1);
    // Takes the child along, so the child needs no Destroy of its own.
    parentWnd.Destroy();
}

TEST_F(WndMgrTest, AWindowOfZeroHeightIsNotDrawnButIsHit) {
    CRecordingWnd flat("flat"), inside("inside");
    flat.Create(0, 300, 100, 300, nullptr, 0);
    inside.Create(0, 0, 10, 10, &flat, 0);
    rootWnd->DrawTree();
    EXPECT_EQ(flat.draws, 0);
    // The child has a height of 10, but an undrawn parent ends the drawing of its whole branch.
    EXPECT_EQ(inside.draws, 0);
    // The hit test counts the bottom edge as inside, so a window from 300 to 300 is hit at y 300.
    // At x 50 the point misses the child, which ends at 10.
    PointAt(50, 300);
    EXPECT_EQ(hoverWnd, &flat);
    flat.Destroy();
}

TEST_F(WndMgrTest, KeysWithoutFocusReachTheRootWhichSwallowsThem) {
    KeyDown(VK_ESCAPE);
    Char('x');
    PointAt(150, 300);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(gInput.events.count, 0u); // taken out of the queue all the same
    Press(150, 300);
    // Set when a press lands on no window but the root, and for that one frame only, as the next
    // check shows.
    EXPECT_EQ(gGuiFreeLButtonDown, 1u);
    PointAt(150, 300);
    EXPECT_EQ(gGuiFreeLButtonDown, 0u);
}

TEST_F(WndMgrTest, TabAndShiftTabWalkTheSiblingsThatTakeTheFocus) {
    CRecordingWnd holder("holder");
    holder.Create(0, 200, 400, 400, nullptr, 0);
    CGuiEdit a, b, c;
    CRecordingWnd plain("plain");
    a.Create(0, 0, 100, 20, &holder, 0);
    // Created between a and b so that Tab has to step over a sibling that does not take the focus.
    plain.Create(0, 30, 100, 50, &holder, 0);
    b.Create(0, 60, 100, 80, &holder, 0);
    c.Create(0, 90, 100, 110, &holder, 0);
    a.SetFocus(0);
    KeyDown(VK_TAB);
    PointAt(500, 500);
    EXPECT_EQ(keyFocusWnd, &b); // the plain window refuses
    // Tab arrives as a queued key message, but Shift is read from the keyboard state, so it has to
    // be set there and cleared again afterwards.
    gInput.keyDown[DIK_LSHIFT] = 0x80;
    KeyDown(VK_TAB);
    PointAt(500, 500);
    EXPECT_EQ(keyFocusWnd, &a);
    KeyDown(VK_TAB); // backward from the first wraps to the last
    PointAt(500, 500);
    EXPECT_EQ(keyFocusWnd, &c);
    gInput.keyDown[DIK_LSHIFT] = 0;
    // The edits go with their parent, and the focus with them, before the second half starts.
    holder.Destroy();

    // The only focusable window of its parent gives the focus up.
    CRecordingWnd lonely("lonely");
    lonely.Create(0, 200, 400, 400, nullptr, 0);
    CGuiEdit only;
    only.Create(0, 0, 100, 20, &lonely, 0);
    only.SetFocus(0);
    KeyDown(VK_TAB);
    PointAt(500, 500);
    // With no other candidate the search does not come back to the starting window; the focus ends
    // up empty.
    EXPECT_EQ(keyFocusWnd, nullptr);
    lonely.Destroy();
}

// Ticks that create and destroy windows.
class CSpawningWnd : public CGuiWnd {
public:
    CRecordingWnd* spawn = nullptr;
    CGuiWnd* victim = nullptr;
    void Tick() override {
        // Tick runs every frame, so the created flag keeps each action from being repeated while
        // it has nothing left to do.
        if (spawn && !spawn->created)
            spawn->Create(0, 0, 1, 1, nullptr, 0);
        if (victim && victim->created)
            victim->Destroy();
    }
};

// A new window is added at the end of the list, and the loop must see the grown list instead of a
// length taken at the start. A count of 1 also shows that nobody is ticked twice.
TEST_F(WndMgrTest, WindowsCreatedDuringTheTickLoopAreTickedInTheSamePass) {
    CRecordingWnd spawned("spawned"), behind("behind");
    CSpawningWnd spawner;
    spawner.spawn = &spawned;
    spawner.Create(0, 0, 1, 1, nullptr, 0);
    behind.Create(0, 0, 1, 1, nullptr, 0);
    PointAt(500, 500);
    EXPECT_EQ(spawned.ticks, 1);
    EXPECT_EQ(behind.ticks, 1);
    // The loop position is global, so that creating and destroying windows can take it into
    // account; it is back at 0 when no pass is running.
    EXPECT_EQ(gTickIndex, 0u);
    spawner.Destroy();
    spawned.Destroy();
    behind.Destroy();
}

// Removing left moves the later windows down one place, so behind slides into the killer's slot.
// If the loop then simply went on to the next index it would pass over behind; the position has to
// move down as well.
TEST_F(WndMgrTest, AWindowDestroyedDuringTheTickLoopDoesNotMakeTheNextOneSkip) {
    // left and right stand before the killer in the list; the killer destroys left.
    CSpawningWnd killer;
    CRecordingWnd behind("behind");
    killer.victim = &left;
    killer.Create(0, 0, 1, 1, nullptr, 0);
    behind.Create(0, 0, 1, 1, nullptr, 0);
    PointAt(500, 500);
    EXPECT_EQ(behind.ticks, 1);
    EXPECT_EQ(right.ticks, 1);
    killer.Destroy();
    behind.Destroy();
}

// A focus window that destroys itself on its first key: the rest of the frame's keys are
// not delivered to it.
class CSelfDestroyingWnd : public CRecordingWnd {
public:
    CSelfDestroyingWnd() : CRecordingWnd("self") {}
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override {
        // The message is recorded before the window destroys itself, so the test can count it.
        CRecordingWnd::OnMessage(msg, a, b);
        if (msg == GM_KEYDOWN)
            Destroy();
        return 1;
    }
};

TEST_F(WndMgrTest, ADestroyedKeyTargetGetsNoFurtherKeysOfTheFrame) {
    CSelfDestroyingWnd target;
    target.Create(0, 300, 50, 350, nullptr, 0);
    target.focusable = 1;
    keyFocusWnd = &target;
    KeyDown('A');
    KeyDown('B');
    Char('c');
    PointAt(500, 500);
    // Just the key down of 'A'. The 'B' and the character were already queued for the same frame,
    // so the target must be checked again before each key.
    EXPECT_EQ(target.received.size(), 1u);
}

// One role in which the manager can remember a window, with a function that puts a window into it.
struct SForgetCase {
    const char* name;
    void (*remember)(CGuiWnd* wnd);
};

TEST_F(WndMgrTest, ADeletedWindowIsNeverReachedAgain) {
    // Each row leaves the manager holding the window in one role, then deletes it; a
    // later frame must not touch it (AddressSanitizer reports any use).
    const SForgetCase cases[] = {
        {"hover", [](CGuiWnd*) {}},
        {"capture", [](CGuiWnd* wnd) { WndMgr_SetCapture(wnd); }},
        {"last click", [](CGuiWnd*) { gLastClickTime = gClockTime; }},
        {"key focus", [](CGuiWnd* wnd) { keyFocusWnd = wnd; }},
    };
    for (const SForgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // On the heap, so that the memory is really given back and a late access can be detected.
        CRecordingWnd* doomed = new CRecordingWnd("doomed");
        doomed->Create(0, 300, 100, 400, nullptr, 0);
        // The press already makes the window both the hovered and the last clicked one, which is
        // why the "hover" row has nothing to add.
        Press(50, 350);
        Release(50, 350);
        ASSERT_EQ(hoverWnd, doomed);
        // For "last click" the time is set to now, so the next press falls within the double-click
        // time and the manager compares against the remembered window.
        c.remember(doomed);
        // Deleted without calling Destroy first: the destructor has to clear the window out of
        // every role.
        delete doomed;
        EXPECT_NE(hoverWnd, doomed);
        EXPECT_NE(captureWnd, doomed);
        EXPECT_NE(gLastClickWnd, doomed);
        EXPECT_NE(keyFocusWnd, doomed);
        // Uses each role in turn: a key for the focus, a press for hover and last click, then a
        // release and a move for the capture.
        KeyDown('A');
        Press(50, 350);
        Release(60, 360);
        PointAt(250, 50);
        WndMgr_ReleaseCapture();
    }
}

TEST_F(WndMgrTest, ADeletedParentTakesItsChildrenOutOfEveryRole) {
    CRecordingWnd* panel = new CRecordingWnd("panel");
    CRecordingWnd* child = new CRecordingWnd("child");
    panel->Create(0, 300, 200, 500, nullptr, 0);
    child->Create(10, 10, 100, 100, panel, 0);
    Press(50, 350);
    ASSERT_EQ(hoverWnd, child);
    WndMgr_SetCapture(child);
    keyFocusWnd = child;
    // Destroys the parent only. The child held all four roles, so each has to be cleared for every
    // window in the branch, not just for the one destroyed.
    panel->Destroy();
    EXPECT_EQ(hoverWnd, nullptr);
    EXPECT_EQ(captureWnd, nullptr);
    EXPECT_EQ(gLastClickWnd, nullptr);
    EXPECT_EQ(keyFocusWnd, nullptr);
    // Destroying the panel ended the windows but did not free the objects; they still belong to
    // the test.
    delete child;
    delete panel;
    KeyDown('A');
    Press(50, 350);
}

TEST_F(WndMgrTest, TheWheelGoesOnlyToWindowsInsideTheModalWindow) {
    CRecordingWnd dialog("dialog"), inner("inner");
    dialog.Create(400, 0, 500, 100, nullptr, 0);
    inner.Create(0, 0, 10, 10, &dialog, 0);
    gInput.mouseWheel = 120 * 0.005f;
    EXPECT_EQ(WndMgr_GetWheelDelta(&left), 120);
    modalWnd = &dialog;
    EXPECT_EQ(WndMgr_GetWheelDelta(&left), 0);
    // The modal window itself gets nothing; the wheel is for its descendants, such as a list
    // inside a dialog.
    EXPECT_EQ(WndMgr_GetWheelDelta(&dialog), 0);
    EXPECT_EQ(WndMgr_GetWheelDelta(&inner), 120);
    dialog.Destroy();
}

TEST_F(WndMgrTest, LayoutInsetsTheClientAreaByStyle) {
    struct SInset {
        uint32_t style;
        SGuiRect client;
    };
    // Where styles meet, the thick frame's 5 wins over the outline's 1, and the outline's 1 over
    // the sunken edge's 4. The caption's 12 is added on top, so a dialog starts at 5 + 12 = 17.
    const SInset cases[] = {
        {0, {0, 0, 100, 50}},
        {WS_GUI_CAPTION, {0, 12, 100, 50}},
        {WS_GUI_THICKFRAME | WS_GUI_OUTLINE, {5, 5, 95, 45}},
        {WS_GUI_OUTLINE | WS_GUI_SUNKEN, {1, 1, 99, 49}},
        {WS_GUI_SUNKEN, {4, 4, 96, 46}},
        {WS_GUI_DIALOG, {5, 17, 95, 45}},
    };
    for (const SInset& c : cases) {
        // New windows for each row. inner is declared last and therefore destroyed before its
        // parent.
        CGuiWnd outer, inner;
        outer.Create(10, 20, 110, 70, nullptr, c.style);
        inner.Create(1, 2, 3, 4, &outer, 0);
        EXPECT_EQ(outer.clientRect.left, c.client.left) << c.style;
        EXPECT_EQ(outer.clientRect.top, c.client.top) << c.style;
        EXPECT_EQ(outer.clientRect.right, c.client.right) << c.style;
        EXPECT_EQ(outer.clientRect.bottom, c.client.bottom) << c.style;
        // A child's position counts from its parent's client area, not from the parent's corner:
        // in the dialog row that is 10 + 5 + 1 = 16 across and 20 + 17 + 2 = 39 down.
        EXPECT_EQ(inner.absRect.left, 10 + c.client.left + 1);
        EXPECT_EQ(inner.absRect.top, 20 + c.client.top + 2);
    }
}

} // namespace
