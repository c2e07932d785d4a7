// The window layer without a display: headless windows, SDL events made up by the test
// and fed through the layer's one event pump, and the message loop the game runs.
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/keymap.h"
#include "platform/win32/sdlevents.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/window.h"
#include "platform/win32/windowobject.h"
#include "resources/resource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// One call of the window procedure. The answer is filled in after the default handling returns, so
// it stays 0 for a message that the procedure answers itself.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer; // what the procedure answered (DefWindowProcA's answer)
};

// Windows of every class registered with RecordingProc write to this one list. SetUp empties it,
// and tests clear it again wherever they want to count from a certain point.
std::vector<Received> gReceived;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The default handling may send further messages, which enter this procedure again and append
    // to the list. The index still finds the right entry afterwards, where a reference could
    // dangle after the vector grows and back() could be a later message.
    const size_t index = gReceived.size();
    gReceived.push_back({message, wParam, lParam, 0});
    if (message == WM_GETMINMAXINFO) {
        // The structure belongs to the sender, which reads the minimum size back from it. The
        // default handling is skipped here.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {800, 600};
        return 0;
    }
    const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
    gReceived[index].answer = answer;
    return answer;
}

// The tests move this clock forward by hand, so timers run out without any sleeping. It is not
// reset between tests and only grows.
DWORD gFakeNow = 1000;
DWORD FakeClock() {
    return gFakeNow;
}

class WindowMessages : public testing::Test {
protected:
    // Headless mode is set before the window is created, so no display is needed. The fake clock
    // is in place before a test can start a timer.
    void SetUp() override {
        Platform_SetWindowsHeadless(true);
        Platform_SetTimerClock(FakeClock);
        // The registered class outlives the fixture object, and registering the same name a second
        // time would fail. The flag therefore lasts for the whole process.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = RecordingProc;
            windowClass.lpszClassName = "Tiltora Test WndClass";
            ASSERT_NE(0, RegisterClassA(&windowClass));
            registered = true;
        }
        // The class name is given in another case than at registration, so each test also relies
        // on class lookup ignoring case.
        window = CreateWindowExA(0, "tiltora test wndclass", "Tiltora", 0x90CE0000, 0, 0, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(IDR_ACCELERATORS));
        ASSERT_NE(nullptr, accelerators);
        // Creating the window may leave messages behind. They are run through and the record is
        // cleared, so that each test sees only what it causes itself.
        RunLoop();
        gReceived.clear();
    }

    void TearDown() override {
        DestroyWindow(window);
        Platform_SetTimerClock(nullptr);
        Platform_SetWindowsHeadless(false);
        // The next test runs on the same thread, and messages left in the queue would turn up in
        // its record.
        MSG drained;
        while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The game's loop: accelerators first, then translate and dispatch.
    void RunLoop() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                break;
            // A key taken as an accelerator skips TranslateMessage too, so it makes neither a key
            // message at the window nor a character.
            if (TranslateAcceleratorA(window, accelerators, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // SDL events name their window by this number. An event made up for the window has to carry it
    // to be matched with the fixture's handle.
    unsigned int Id() const { return Platform_SdlWindowIdFromHwnd(window); }

    // Feeds a key press or release only. SDL reports typed text in a separate event, so a letter
    // gives WM_CHAR only when Text follows, whereas Enter, Esc, Tab and Backspace get theirs
    // through TranslateMessage.
    void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = Id();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        SdlEvents_Dispatch(event);
    }

    void Text(const char* utf8) {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = Id();
        // The event starts out zeroed and the copy stops one byte short of the field, so the text
        // is always terminated. Longer text is cut.
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        SdlEvents_Dispatch(event);
    }

    // The meaning of the two numbers depends on the event: width and height for a size change,
    // left and top for a move.
    void WindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = Id();
        event.window.event = what;
        event.window.data1 = data1;
        event.window.data2 = data2;
        SdlEvents_Dispatch(event);
    }

    // The position is relative to the client area, as SDL reports it, and not to the screen.
    void Motion(int x, int y) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = Id();
        event.motion.x = x;
        event.motion.y = y;
        SdlEvents_Dispatch(event);
    }

    void Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = Id();
        event.button.button = button;
        // Each press is reported as a single click.
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SdlEvents_Dispatch(event);
    }

    // Picks the recorded messages of the given kinds in the order they arrived. The result holds
    // copies, so it stays usable after gReceived is cleared. A kind listed twice would be picked
    // twice.
    std::vector<Received> Only(std::initializer_list<UINT> kinds) const {
        std::vector<Received> picked;
        for (const Received& received : gReceived)
            for (UINT kind : kinds)
                if (received.message == kind)
                    picked.push_back(received);
        return picked;
    }

    HWND window = nullptr;
    HACCEL accelerators = nullptr;
};

// The low 16 bits of lParam hold the repeat count and the next eight the scan code, so A with scan
// code 0x1E gives 0x001E0001. Bit 24 marks an extended key, bit 30 a key that was already down and
// bit 31 a release. A release sets both upper bits, which gives 0xC01E0001.
TEST_F(WindowMessages, KeysBecomeVirtualKeysWithTheirLParamBits) {
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    Text("a");
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 1);
    Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    Key(SDL_KEYDOWN, SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE);
    RunLoop();
    const auto keys = Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    // Five and not six: the repeated press of A came without a text event, so it makes no second
    // WM_CHAR.
    ASSERT_EQ(5u, keys.size());
    EXPECT_EQ(WM_KEYDOWN, keys[0].message);
    EXPECT_EQ(static_cast<WPARAM>('A'), keys[0].wParam);
    EXPECT_EQ(0x001E0001, static_cast<DWORD>(keys[0].lParam)); // scan code 0x1E, count 1
    EXPECT_EQ(WM_CHAR, keys[1].message);
    EXPECT_EQ(static_cast<WPARAM>('a'), keys[1].wParam);
    EXPECT_EQ(0x401E0001, static_cast<DWORD>(keys[2].lParam)); // auto-repeat: was down
    EXPECT_EQ(WM_KEYUP, keys[3].message);
    EXPECT_EQ(0xC01E0001, static_cast<DWORD>(keys[3].lParam)); // previous state, transition
    EXPECT_EQ(static_cast<WPARAM>(VK_RIGHT), keys[4].wParam);
    EXPECT_EQ(0x014D0001, static_cast<DWORD>(keys[4].lParam)); // extended key
}

// Modifiers must match an accelerator exactly. Shift+Esc gives a command, but with Ctrl added it
// is an ordinary key press again, and so is Alt+Enter once Shift is added. A row with a command
// expects no key message and no character.
TEST_F(WindowMessages, AcceleratorsAreConsumedBeforeDispatch) {
    struct Case {
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        WORD command;     // 0: no accelerator
        UINT keyMessage;  // what reaches the window procedure otherwise
        WPARAM character; // WM_CHAR made by TranslateMessage (0: none)
    };
    const Case cases[] = {
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, ID_TOGGLE_FULLSCREEN, 0, 0},
        {"Shift+Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LSHIFT, ID_CLOSE_GAME, 0, 0},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, WM_KEYDOWN, 27},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 0, WM_KEYDOWN, 13},
        {"Ctrl+Shift+Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LSHIFT | KMOD_LCTRL, 0,
         WM_KEYDOWN, 0},
        {"Alt+Shift+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT, 0,
         WM_SYSKEYDOWN, 0},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0, WM_KEYDOWN, 8},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, 0, WM_KEYDOWN, 9},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The release at the end of the previous row was recorded too and must not count for this
        // one.
        gReceived.clear();
        Key(SDL_KEYDOWN, test.sym, test.scancode, test.mod);
        RunLoop();
        const auto commands = Only({WM_COMMAND});
        const auto keys = Only({WM_KEYDOWN, WM_SYSKEYDOWN});
        const auto characters = Only({WM_CHAR, WM_SYSCHAR});
        if (test.command) {
            ASSERT_EQ(1u, commands.size());
            // The high word of 1 marks the command as coming from an accelerator; a menu would
            // send 0.
            EXPECT_EQ(MAKEWPARAM(test.command, 1), commands[0].wParam);
            EXPECT_TRUE(keys.empty());
        } else {
            EXPECT_TRUE(commands.empty());
            ASSERT_EQ(1u, keys.size());
            EXPECT_EQ(test.keyMessage, keys[0].message);
        }
        if (test.character) {
            ASSERT_EQ(1u, characters.size());
            EXPECT_EQ(test.character, characters[0].wParam);
        } else {
            EXPECT_TRUE(characters.empty());
        }
        // The key is let go before the next row. Esc and Enter come up in several rows, and each
        // of those has to start with the key up.
        Key(SDL_KEYUP, test.sym, test.scancode, KMOD_NONE);
        RunLoop();
    }
}

// The UTF-8 input is turned into one byte per character. The e acute becomes 0xE9 and the euro
// sign 0x80, as in Windows-1252. The emoji has no place there and is dropped without a substitute,
// which leaves four characters.
TEST_F(WindowMessages, TextArrivesInTheGamesCodePage) {
    Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"); // a, e acute, euro sign, an emoji, z
    // From here on Alt is down, so the press itself arrives as WM_SYSKEYDOWN and the text after it
    // as WM_SYSCHAR. That is why q is missing among the WM_CHAR messages.
    Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    Text("q"); // typed with Alt held
    RunLoop();
    const auto characters = Only({WM_CHAR});
    ASSERT_EQ(4u, characters.size());
    EXPECT_EQ(static_cast<WPARAM>('a'), characters[0].wParam);
    EXPECT_EQ(0xE9u, characters[1].wParam);
    EXPECT_EQ(0x80u, characters[2].wParam);
    EXPECT_EQ(static_cast<WPARAM>('z'), characters[3].wParam);
    const auto system = Only({WM_SYSCHAR, WM_SYSKEYDOWN});
    ASSERT_EQ(2u, system.size());
    EXPECT_EQ(static_cast<WPARAM>(VK_MENU), system[0].wParam);
    EXPECT_EQ(static_cast<WPARAM>('q'), system[1].wParam);
}

TEST_F(WindowMessages, SdlEventsBecomeTheMessagesTheSystemWouldSend) {
    struct Expected {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // A step feeds one event, or lets time pass on the timers' clock; the game's loop
    // runs after each.
    struct Step {
        SDL_Event event;
        // When this is not zero the step only moves the clock and its event is ignored.
        DWORD wait;
    };
    // The helpers only build steps. The events are fed later, one at a time, when the loop below
    // reaches their row.
    const auto windowEvent = [this](Uint8 what, int data1 = 0, int data2 = 0) {
        Step step = {};
        step.event.type = SDL_WINDOWEVENT;
        step.event.window.windowID = Id();
        step.event.window.event = what;
        step.event.window.data1 = data1;
        step.event.window.data2 = data2;
        return step;
    };
    const auto motion = [this](int x, int y) {
        Step step = {};
        step.event.type = SDL_MOUSEMOTION;
        step.event.motion.windowID = Id();
        step.event.motion.x = x;
        step.event.motion.y = y;
        return step;
    };
    const auto application = [](Uint32 type) {
        Step step = {};
        step.event.type = type;
        return step;
    };
    const auto wait = [](DWORD milliseconds) {
        Step step = {};
        step.wait = milliseconds;
        return step;
    };
    // The system reports the end of a drag, but SDL does not, so the layer closes the size-move
    // loop once the window has been left alone for this long. In the drag row two waits of half
    // this time, with a resize between them, must not end it early.
    const DWORD settle = PLATFORM_SIZEMOVE_SETTLE_MS;
    // A row starts from the state the earlier ones left. After the drag the window is 850 x 640 at
    // (30, 20), so a pointer at client (10, 20) is hit-tested at screen (40, 40). Client x 900
    // lies beyond the width of 850 and arrives as screen x 930, outside the client area. Moving or
    // reordering rows changes these numbers.
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<Expected> expected;
    };
    // The rows run in order on one window of 800 x 600 at (0, 0).
    const Row rows[] = {
        {"a resize opens the size-move loop, which ends once the window stays put",
         {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 700), wait(settle - 1), wait(1)},
         {{WM_ENTERSIZEMOVE, 0, 0},
          {WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 700)},
          {WM_EXITSIZEMOVE, 0, 0}}},
        {"the same size again is no news",
         {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 700)},
         {}},
        {"a drag of moves and resizes is one loop",
         {windowEvent(SDL_WINDOWEVENT_MOVED, 30, 20), wait(settle / 2),
          windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 650), wait(settle / 2),
          windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 850, 640), wait(settle)},
         {{WM_ENTERSIZEMOVE, 0, 0},
          {WM_MOVE, 0, MAKELPARAM(30, 20)},
          {WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 650)},
          {WM_SIZE, SIZE_RESTORED, MAKELPARAM(850, 640)},
          {WM_EXITSIZEMOVE, 0, 0}}},
        {"minimise and restore are no size-move loop",
         {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED),
          wait(settle)},
         {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(850, 640)}}},
        {"focus leaves and comes back",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{WM_ACTIVATEAPP, FALSE, 0}, {WM_ACTIVATEAPP, TRUE, 0}}},
        {"a move over the client area is hit-tested in screen coordinates",
         {motion(10, 20)},
         {{WM_NCHITTEST, 0, MAKELPARAM(40, 40)},
          {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
          {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}}},
        {"a move beyond the window (a grabbed pointer) is no client move",
         {motion(900, 20)},
         {{WM_NCHITTEST, 0, MAKELPARAM(930, 40)},
          {WM_SETCURSOR, 0, MAKELPARAM(HTNOWHERE, WM_MOUSEMOVE)},
          {WM_NCMOUSEMOVE, HTNOWHERE, MAKELPARAM(930, 40)}}},
        {"going to the background and back is suspend and resume",
         {application(SDL_APP_WILLENTERBACKGROUND), application(SDL_APP_DIDENTERFOREGROUND)},
         {{WM_POWERBROADCAST, PBT_APMSUSPEND, 0}, {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0}}},
        {"the close box", {windowEvent(SDL_WINDOWEVENT_CLOSE)}, {{WM_CLOSE, 0, 0}}},
    };
    // Only these kinds are compared, and other messages in the record are ignored. A new row that
    // expects another kind needs it added here, or the counts will not match.
    const UINT watched[] = {WM_SIZE,        WM_MOVE,        WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE,
                            WM_ACTIVATEAPP, WM_CLOSE,       WM_NCHITTEST,     WM_SETCURSOR,
                            WM_MOUSEMOVE,   WM_NCMOUSEMOVE, WM_POWERBROADCAST};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gReceived.clear();
        for (const Step& step : row.steps) {
            if (step.wait)
                gFakeNow += step.wait;
            else
                SdlEvents_Dispatch(step.event);
            // The loop runs after every step, so a timer that falls due during a wait is handled
            // before the next event is fed.
            RunLoop();
        }
        std::vector<Received> picked;
        for (const Received& received : gReceived)
            if (std::find(std::begin(watched), std::end(watched), received.message) !=
                std::end(watched))
                picked.push_back(received);
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the same number.
        ASSERT_EQ(row.expected.size(), picked.size());
        for (size_t index = 0; index < picked.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(row.expected[index].message, picked[index].message);
            // WM_SETCURSOR's wParam is the window itself.
            if (picked[index].message != WM_SETCURSOR) {
                EXPECT_EQ(row.expected[index].wParam, picked[index].wParam);
            }
            EXPECT_EQ(row.expected[index].lParam, picked[index].lParam);
        }
    }
    // DefWindowProcA destroyed the window on WM_CLOSE.
    EXPECT_FALSE(IsWindow(window));
    // The handle is dead by now, and TearDown should not pass it to DestroyWindow again.
    window = nullptr;
}

// The answer to WM_ERASEBKGND is what tells the cases apart: TRUE when the default handling filled
// the window with the class brush, FALSE when it had none to fill with. No entry at all means that
// the message was not sent.
TEST_F(WindowMessages, ClassIconAndBrushGoToTheWindowAndEraseItWhenShown) {
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TILTORA));
    ASSERT_NE(nullptr, icon);
    HBRUSH brush = CreateSolidBrush(RGB(237, 157, 84));
    ASSERT_NE(nullptr, brush);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hIcon = icon;
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = "Tiltora Brush Test WndClass";
    static bool registered = false; // kept: it shares the fixture window's procedure
    if (!registered) {
        ASSERT_NE(0, RegisterClassA(&windowClass));
        registered = true;
    }
    const auto erases = [] {
        std::vector<LRESULT> answers;
        for (const Received& received : gReceived)
            if (received.message == WM_ERASEBKGND)
                answers.push_back(received.answer);
        return answers;
    };
    // Cleared before the window is created, because the erase expected below happens during the
    // creation itself.
    gReceived.clear();
    HWND painted = CreateWindowExA(0, windowClass.lpszClassName, "Tiltora", 0x90CE0000, 0, 0, 800,
                                   600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, painted);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(icon), GetClassLongPtrA(painted, GCLP_HICON));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(brush), GetClassLongPtrA(painted, GCLP_HBRBACKGROUND));
    EXPECT_EQ(icon, Window_Find(painted)->icon); // what the SDL window shows
    // Shown at creation: erased at once, before any WM_PAINT, with the brush.
    ASSERT_EQ(std::vector<LRESULT>{TRUE}, erases());
    // No message loop has run yet, so the erase was sent directly to the procedure and did not
    // wait for painting.
    EXPECT_TRUE(Only({WM_PAINT}).empty());

    struct Case {
        const char* name;
        int show;
        bool deleteBrushFirst;
        std::vector<LRESULT> answers;
    };
    // The order matters: the last row deletes the brush that the rows before it need.
    const Case cases[] = {
        {"shown again", SW_SHOW, false, {TRUE}},
        {"shown minimised: nothing to erase", SW_SHOWMINIMIZED, false, {}},
        {"the brush is gone: nothing is filled", SW_SHOW, true, {FALSE}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Hiding first makes the ShowWindow below a real change from hidden to shown. The record
        // is cleared in between, so only the showing is counted.
        ShowWindow(painted, SW_HIDE);
        if (test.deleteBrushFirst) {
            EXPECT_TRUE(DeleteObject(brush));
        }
        gReceived.clear();
        ShowWindow(painted, test.show);
        EXPECT_EQ(test.answers, erases());
    }
    // A window without a class brush is not erased by the default handling.
    gReceived.clear();
    // The fixture's class was registered without a background brush. The erase is still sent when
    // the window is shown, but the answer is FALSE.
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(std::vector<LRESULT>{FALSE}, erases());
    // TearDown destroys only the fixture's own window.
    EXPECT_TRUE(DestroyWindow(painted));
}

TEST_F(WindowMessages, MouseMessagesCarryClientPositionAndButtons) {
    Motion(10, 20);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 21);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 22);
    // There is no helper for the wheel, so its event is built here. SDL counts notches and Windows
    // counts 120 per notch, so two notches towards the user become -240.
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = Id();
    wheel.wheel.y = -2;
    SdlEvents_Dispatch(wheel);
    RunLoop();
    const auto picked = Only(
        {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MOUSEWHEEL});
    // The single WM_SETCURSOR belongs to the move. The button events and the wheel add none.
    ASSERT_EQ(6u, picked.size());
    EXPECT_EQ(WM_SETCURSOR, picked[0].message); // before every move, as the system sends it
    EXPECT_EQ(MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), picked[0].lParam);
    EXPECT_EQ(MAKELPARAM(10, 20), picked[1].lParam);
    // The wParam tells which buttons are down after the event. The left press therefore carries
    // its own flag and its release carries 0, and the right press shows only the right button
    // because the left one is already up.
    EXPECT_EQ(static_cast<WPARAM>(MK_LBUTTON), picked[2].wParam);
    EXPECT_EQ(MAKELPARAM(11, 21), picked[2].lParam);
    EXPECT_EQ(0u, picked[3].wParam);
    EXPECT_EQ(static_cast<WPARAM>(MK_RBUTTON), picked[4].wParam);
    EXPECT_EQ(-240, GET_WHEEL_DELTA_WPARAM(picked[5].wParam));
}

// The game's mouse-leave emulation: timer 1 with a callback that posts 0x402 once the
// pointer is no longer over the client area.
HWND gLeaveWindow = nullptr;
// The client rectangle is moved to screen coordinates, because GetCursorPos answers in those. The
// right and bottom edges are outside: in a window 800 wide at the origin, x 799 is still inside
// and 800 is not.
void MouseLeaveTimer(HWND window, UINT, UINT_PTR id, DWORD) {
    RECT client;
    GetClientRect(window, &client);
    POINT topLeft = {0, 0};
    ClientToScreen(window, &topLeft);
    POINT cursor;
    GetCursorPos(&cursor);
    const bool inside = cursor.x >= topLeft.x && cursor.x < topLeft.x + client.right &&
                        cursor.y >= topLeft.y && cursor.y < topLeft.y + client.bottom;
    // Both tests are needed. After the pointer leaves, its last known position can still lie
    // within the rectangle, and then only WindowFromPoint tells that it is gone.
    if (inside && WindowFromPoint(cursor) == window)
        return;
    // The timer is stopped before the message is posted, so one departure is reported once. The
    // position goes out in client coordinates, x in wParam and y in lParam, not packed together as
    // in mouse messages.
    KillTimer(window, id);
    PostMessageA(window, WM_USER + 2, static_cast<WPARAM>(cursor.x - topLeft.x),
                 cursor.y - topLeft.y);
}

TEST_F(WindowMessages, MouseLeaveIsEmulatedWithATimerCallback) {
    Motion(700, 500);
    RunLoop();
    // The window sits at the screen's origin, so client and screen coordinates are the same here.
    ASSERT_EQ(window, WindowFromPoint({700, 500}));
    ASSERT_NE(0u, SetTimer(window, 1, 100, MouseLeaveTimer));
    gLeaveWindow = window;
    gReceived.clear();
    gFakeNow += 100;
    RunLoop(); // the pointer is still inside: nothing
    EXPECT_TRUE(Only({WM_USER + 2}).empty());
    // The last position is the bottom right corner pixel, still inside the rectangle, so only the
    // leave event after it can make the callback post its message.
    Motion(799, 599);
    WindowEvent(SDL_WINDOWEVENT_LEAVE);
    gFakeNow += 100;
    RunLoop();
    const auto left = Only({WM_USER + 2});
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(799u, left[0].wParam);
    EXPECT_EQ(599, left[0].lParam);
    EXPECT_EQ(nullptr, WindowFromPoint({799, 599}));
    EXPECT_FALSE(KillTimer(window, 1)); // the callback stopped it
}

TEST_F(WindowMessages, TimersArePolledOncePerElapseAfterPostedMessages) {
    ASSERT_EQ(7u, SetTimer(window, 7, 20, nullptr));
    MSG message;
    // One millisecond short of the 20 the timer was set to, so nothing is due yet.
    gFakeNow += 19;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    gFakeNow += 1;
    // By now the timer is due as well, but the posted message must be handed out ahead of it.
    PostMessageA(window, WM_USER + 5, 1, 2);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_USER + 5), message.message); // posted first
    gFakeNow += 200; // ten elapses missed: still one WM_TIMER
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_TIMER), message.message);
    EXPECT_EQ(7u, message.wParam);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    gFakeNow += 20;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)); // no-remove left it there
    EXPECT_TRUE(KillTimer(window, 7));
    // Five elapses go by after the timer was stopped, and none of them may give a message.
    gFakeNow += 100;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // Elapses below the platform's resolution are raised to 10 ms.
    SetTimer(window, 8, 1, nullptr);
    gFakeNow += 9;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    gFakeNow += 1;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    KillTimer(window, 8);
}

TEST_F(WindowMessages, QuitComesAfterQueuedMessagesAndPostsCrossThreads) {
    std::thread poster([this] { PostMessageA(window, WM_USER + 9, 0, 0); });
    // Waiting for the thread makes sure its message is in the queue before anything is read.
    // Otherwise the first GetMessageA could already find the quit request.
    poster.join();
    PostQuitMessage(3);
    MSG message;
    ASSERT_EQ(TRUE, GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(static_cast<UINT>(WM_USER + 9), message.message);
    EXPECT_EQ(FALSE, GetMessageA(&message, nullptr, 0, 0));
    // The exit code given to PostQuitMessage comes back in wParam.
    EXPECT_EQ(3u, message.wParam);
    // The address of a local variable stands for a handle that no window has. The post must fail
    // with an error code.
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&message), WM_USER, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

// SIGINT, SIGTERM and the end of the session reach the layer as SDL_QUIT.
void SendQuitRequest() {
    // A quit event names no window, so the layer has to work out for itself what should be asked
    // to close.
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SdlEvents_Dispatch(event);
}

TEST_F(WindowMessages, AQuitRequestAsksTheWindowToClose) {
    SendQuitRequest();
    RunLoop();
    ASSERT_EQ(1u, Only({WM_CLOSE}).size());
    EXPECT_FALSE(IsWindow(window)); // the default answer to WM_CLOSE destroys it
    // The second run shows that the request was used up and does not bring another WM_CLOSE.
    RunLoop();
    EXPECT_EQ(1u, Only({WM_CLOSE}).size()); // asked once
}

// Shared by the dialog procedure and the loop hook below. Both are plain functions without access
// to the test object, so what they see is kept in a global that the test resets before it starts.
struct SQuitDuringDialog {
    int passes = 0;
    bool cancelled = false;
    size_t windowClosesWhileUp = 0;
} gQuitRun;

INT_PTR CALLBACK CancelOnlyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        gQuitRun.cancelled = true;
        // Counted while the dialog is still up. A WM_CLOSE already in the record here would mean
        // that the window was asked too early.
        for (const Received& received : gReceived)
            gQuitRun.windowClosesWhileUp += received.message == WM_CLOSE;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Runs on the passes of the dialog's own loop. The first call sends the quit request and later
// ones only count. The 101st call ends the dialog with 99, so a lost request shows up as a wrong
// result where IDCANCEL is expected.
void QuitOnTheFirstPass(HWND dialog) {
    if (gQuitRun.passes++ == 0)
        SendQuitRequest();
    else if (gQuitRun.passes > 100)
        EndDialog(dialog, 99); // the request was not seen: do not hang
}

// The code that opened a dialog waits for it: the dialog is cancelled first (its close
// box), and the window under it is asked only once the dialog has ended.
TEST_F(WindowMessages, AQuitRequestCancelsADialogBeforeClosingTheWindow) {
    gQuitRun = SQuitDuringDialog();
    Platform_SetDialogLoopHook(QuitOnTheFirstPass);
    // The call returns only after EndDialog, so the quit request has to be sent from inside the
    // dialog's loop, through the hook.
    EXPECT_EQ(IDCANCEL, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_CRASHREPORT), window,
                                        CancelOnlyProc, 0));
    Platform_SetDialogLoopHook(nullptr);
    EXPECT_TRUE(gQuitRun.cancelled);
    EXPECT_EQ(0u, gQuitRun.windowClosesWhileUp);
    // The window's turn comes only now, with the dialog gone: the loop delivers the one WM_CLOSE
    // that was held back.
    RunLoop();
    EXPECT_EQ(1u, Only({WM_CLOSE}).size());
}

TEST_F(WindowMessages, StyleChangesAskForTheMinimumSizeAgain) {
    // The expected style contains WS_VISIBLE, and adding that bit to the value read keeps the
    // comparison independent of whether the layer stores it.
    EXPECT_EQ(static_cast<LONG>(0x90CE0000), GetWindowLongA(window, GWL_STYLE) | WS_VISIBLE);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_VISIBLE), GetWindowLongA(window, GWL_STYLE));
    // The record was cleared in SetUp, so this one request comes from the style change alone.
    EXPECT_EQ(1u, Only({WM_GETMINMAXINFO}).size());
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 40, 30, 900, 700, SWP_SHOWWINDOW));
    RECT outer;
    ASSERT_TRUE(GetWindowRect(window, &outer));
    EXPECT_EQ(40, outer.left);
    // The top of 30 and the height of 700 put the bottom edge at 730.
    EXPECT_EQ(730, outer.bottom);
    // No message loop has run since the change, so WM_SIZE was sent to the procedure directly and
    // not queued.
    const auto sizes = Only({WM_SIZE});
    ASSERT_EQ(1u, sizes.size());
    EXPECT_EQ(MAKELPARAM(900, 700), sizes[0].lParam);
    RECT adjusted = {0, 0, 800, 600};
    ASSERT_TRUE(AdjustWindowRect(&adjusted, 0x90CE0000, FALSE));
    EXPECT_EQ(800, adjusted.right); // the layer counts no frame
}

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_ALREADY_EXISTS);
    // Starts at 1, so that the 0 expected below can only come from the new thread's own error
    // value.
    DWORD seenElsewhere = 1;
    std::thread other([&] { seenElsewhere = GetLastError(); });
    other.join();
    EXPECT_EQ(0u, seenElsewhere);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
}

} // namespace

// The capture must be gone as soon as the event has been dispatched; no message loop runs before
// the check.
TEST_F(WindowMessages, LosingTheFocusEndsTheMouseCapture) {
    SetCapture(window);
    ASSERT_EQ(GetCapture(), window);
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = Id();
    SdlEvents_Dispatch(event);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The fixture's window belongs to the main thread. On Windows the capture is tied to the thread
// that owns the window, but here another thread must be able to set it, see it and release it,
// with nothing left over for the main thread.
TEST_F(WindowMessages, TheCaptureCanBeTakenAndReleasedFromAnotherThread) {
    // The GUI starts on the loading thread and releases the capture there.
    std::thread loader([this] {
        SetCapture(window);
        EXPECT_EQ(GetCapture(), window);
        ReleaseCapture();
    });
    loader.join();
    EXPECT_EQ(GetCapture(), nullptr);
}
