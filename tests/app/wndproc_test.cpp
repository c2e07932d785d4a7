// The window procedure on a headless game window with the recording device: the snap-back
// of a window resized below 800 x 600 (the settings' rectangle, the device reset), the
// mouse-leave emulation, losing and regaining the focus; and where the window opens.
#include "app/app.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/dxloader.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "gamescreen/gameresources.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"
#include "platform/d3d8/d3d8record.h"
#include "platform/d3d8/d3d8test.h"
#include "platform/dsound/dsound.h"
#include "platform/win32/sdlwindow.h"
#include "tests/support/sdltestevents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends window messages and SDL events to a headless window whose procedure is App_WndProc, then
// checks the globals, the options and the Direct3D calls that result. The fixture sets by hand the
// globals that describe the window and the device, and puts a recording device behind gD3DDevice;
// this helper counts the recorded calls whose text contains the given part. Time is faked twice:
// gFakeNow drives the window timers and gCounter the game clock, so no test has to wait. Sent
// messages reach the procedure at once, while timers and posted messages need RunLoop.
int CountCalls(IDirect3DDevice8* device, const std::string& part) {
    int count = 0;
    for (const std::string& call : D3D8Record_Recorder(device)->Calls())
        count += call.find(part) != std::string::npos;
    return count;
}

// Moves only when a test adds to it, so a timer comes due at an exact millisecond of the test's
// choosing.
DWORD gFakeNow = 1000;
DWORD FakeClock() {
    return gFakeNow;
}

std::vector<std::string> gShown;
int gCloses = 0;

class WndProcTest : public ::testing::Test {
protected:
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;

    void SetUp() override {
        Platform_SetWindowsHeadless(true);
        Platform_SetTimerClock(FakeClock);
        SDeviceHooks hooks = {};
        hooks.showErrorReport = [](const char* text) { gShown.push_back(text); };
        hooks.closeWindow = [](HWND) { ++gCloses; };
        Device_SetHooks(hooks);
        gShown.clear();
        gCloses = 0;
        // A window class stays registered for the process, and registering the same name again
        // would fail, so only the first test does it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = App_WndProc;
            windowClass.lpszClassName = "Tiltora WndProc Test";
            ASSERT_NE(0, RegisterClassA(&windowClass));
            registered = true;
        }
        window = CreateWindowExA(0, "Tiltora WndProc Test", APP_WINDOW_TITLE, APP_WINDOW_STYLE, 40,
                                 30, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        gHWnd = window;
        gWindowStyle = APP_WINDOW_STYLE;
        GetWindowRect(window, &gWindowRect);
        GetClientRect(window, &gClientRect);

        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = 800;
        parameters.BackBufferHeight = 600;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        ASSERT_NE(device, nullptr);
        gPresentParams = parameters;
        gD3DDevice = device;
        gBackBuffer = nullptr;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gBackBufferFormat = D3DFMT_X8R8G8B8;
        gAppActive = 1;
        gAppReady = 1;
        gAppHasFocus = 1;
        gWindowed = 1;
        // Zeros here show later whether the procedure stored a rectangle: the full-screen test
        // expects them untouched.
        std::fill(std::begin(gOptions.windowRect), std::end(gOptions.windowRect), 0);
        RunLoop();
    }

    void TearDown() override {
        if (gBackBuffer)
            gBackBuffer->Release();
        gBackBuffer = nullptr;
        gD3DDevice = nullptr;
        device->Release();
        DestroyWindow(window);
        gHWnd = nullptr;
        Device_SetHooks(SDeviceHooks{});
        D3D8Test_ResetControls();
        Platform_SetTimerClock(nullptr);
        Platform_SetWindowsHeadless(false);
        // Empties the queue without dispatching, since the window is already destroyed; a leftover
        // WM_QUIT would otherwise end the next test's RunLoop early.
        MSG drained;
        while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The game's loop, less the frames.
    static void RunLoop() {
        // PeekMessageA doesn't wait, so the loop ends as soon as nothing is due, and a timer
        // counts only once gFakeNow has reached it.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // Coordinates are relative to the window's client area, as SDL reports them. The event goes
    // through the SDL layer, so its translation to a window message is exercised too.
    void Motion(int x, int y) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = Platform_SdlWindowIdFromHwnd(window);
        event.motion.x = x;
        event.motion.y = y;
        SdlEvents_Dispatch(event);
    }

    void PointerLeaves() {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = Platform_SdlWindowIdFromHwnd(window);
        event.window.event = SDL_WINDOWEVENT_LEAVE;
        SdlEvents_Dispatch(event);
    }
};

// The user lets go of the window's frame (WM_EXITSIZEMOVE) after it took this client
// rectangle; the window started at (40, 30) with 800 x 600.
TEST_F(WndProcTest, ResizeSnapsBackToTheLeastSizeStoresTheRectangleAndResetsTheDevice) {
    struct SCase {
        const char* name;
        int left, top, width, height; // where the user left the window
        int snappedWidth, snappedHeight;
        bool reset; // the client size differs from before: a back buffer of the new size
    };
    // Width and height are held to their minimum separately: 700 x 650 becomes 800 x 650, which
    // differs from the start in height and so needs a reset, while 640 x 480 ends at the starting
    // 800 x 600 and needs none.
    const SCase cases[] = {
        {"shrunk below 800 x 600 snaps back to it", 40, 30, 640, 480, 800, 600, false},
        {"narrowed only widens again", 40, 30, 700, 650, 800, 650, true},
        {"grown stays", 40, 30, 1024, 700, 1024, 700, true},
        {"moved only", 100, 80, 800, 600, 800, 600, false},
    };
    for (const SCase& c : cases) {
        // Each case starts from the same place. The two global rectangles are read again so that
        // they describe this start and not the end of the previous case, because whether a reset
        // is due depends on the size before.
        SetWindowPos(window, nullptr, 40, 30, 800, 600, SWP_NOZORDER);
        GetWindowRect(window, &gWindowRect);
        GetClientRect(window, &gClientRect);
        RunLoop();
        D3D8Record_Recorder(device)->ClearCalls();

        SetWindowPos(window, nullptr, c.left, c.top, c.width, c.height, SWP_NOZORDER);
        // SetWindowPos only places the window; the snap-back hangs on this message, which Windows
        // sends when a drag of the frame ends.
        SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);

        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, c.snappedWidth) << c.name;
        EXPECT_EQ(client.bottom, c.snappedHeight) << c.name;
        // The layer counts no frame: the outer rectangle is the client area on screen.
        EXPECT_EQ(gOptions.windowRect[0], c.left) << c.name;
        EXPECT_EQ(gOptions.windowRect[1], c.top) << c.name;
        // For the narrowed window the right edge is 40 + 800 = 840 and the bottom 30 + 650 = 680:
        // the snap-back keeps the top left corner and moves the other two edges.
        EXPECT_EQ(gOptions.windowRect[2], c.left + c.snappedWidth) << c.name;
        EXPECT_EQ(gOptions.windowRect[3], c.top + c.snappedHeight) << c.name;
        EXPECT_EQ(CountCalls(device, "Reset("), c.reset ? 1 : 0) << c.name;
        if (c.reset) {
            EXPECT_EQ(gPresentParams.BackBufferWidth, (UINT)c.snappedWidth) << c.name;
            EXPECT_EQ(gPresentParams.BackBufferHeight, (UINT)c.snappedHeight) << c.name;
            EXPECT_EQ(gScreenWidth, c.snappedWidth) << c.name;
        }
        EXPECT_EQ(gAppReady, 1) << c.name;
        EXPECT_TRUE(gShown.empty()) << c.name;
    }
}

TEST_F(WndProcTest, ResizeIsLeftAloneInFullScreenAndAFailedResetIsFatal) {
    gWindowed = 0;
    SetWindowPos(window, nullptr, 40, 30, 640, 480, SWP_NOZORDER);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(gOptions.windowRect[2], 0);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);

    gWindowed = 1;
    gAppActive = 1; // the resize's WM_SIZE already said so
    // Makes the next Reset fail. The client size has to change as well, here to 1024 x 700, or no
    // reset would be tried.
    D3D8Test_FailResets(1);
    SetWindowPos(window, nullptr, 40, 30, 1024, 700, SWP_NOZORDER);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(gShown, std::vector<std::string>{"Could not reset the Direct3D device."
                                               "\r\n\r\nThis application will now exit."});
    EXPECT_EQ(gCloses, 1);
    EXPECT_EQ(gAppReady, 0);
}

TEST_F(WndProcTest, TrackMouseLeaveRefusesIncompleteRequests) {
    struct SCase {
        const char* name;
        DWORD size, flags;
        bool validWindow;
        int result;
    };
    const SCase cases[] = {
        {"complete", 12, 1, true, 1},
        {"size too small", 11, 1, true, 0},
        {"not a window", 12, 1, false, 0},
        {"leave not asked for", 12, 2, true, 0},
    };
    for (const SCase& c : cases) {
        // The invalid handle is the address of the request itself: not null, but no window either,
        // so a null check alone wouldn't catch it.
        STrackMouseLeave request = {c.size, c.flags,
                                    c.validWindow ? window : reinterpret_cast<HWND>(&request)};
        EXPECT_EQ(App_TrackMouseLeave(&request), c.result) << c.name;
        // An accepted request starts this timer; stopping it keeps one case from running into the
        // next.
        KillTimer(window, APP_MOUSELEAVE_TIMER);
    }
    EXPECT_EQ(App_TrackMouseLeave(nullptr), 0);
}

// The pointer moves in the client area, stays a while, then leaves it: within a tenth of a
// second the input object holds the pointer's last position relative to the client area.
TEST_F(WndProcTest, PointerThatLeavesTheClientAreaReachesTheInputObject) {
    Motion(100, 120);
    RunLoop();
    EXPECT_EQ(gInput.pointerX, 100);
    EXPECT_EQ(gInput.pointerY, 120);
    EXPECT_EQ(CountCalls(device, "SetCursorPosition("), 1);

    gFakeNow += 100;
    RunLoop(); // still inside: nothing
    EXPECT_EQ(gInput.pointerX, 100);

    PointerLeaves();
    // The leave event carries no position, so the cursor is placed separately. The client area
    // starts at (40, 30), so the screen point (940, 40) is (900, 10) relative to it, beyond its
    // width of 800.
    SetCursorPos(40 + 900, 30 + 10); // screen coordinates, right of the window
    // 99 ms is one short of the period that began with the last check; the single millisecond
    // added below completes it.
    gFakeNow += 99;
    RunLoop();
    EXPECT_EQ(gInput.pointerX, 100); // not yet
    gFakeNow += 1;
    RunLoop();
    EXPECT_EQ(gInput.pointerX, 900);
    EXPECT_EQ(gInput.pointerY, 10);
    EXPECT_FALSE(KillTimer(window, APP_MOUSELEAVE_TIMER)); // the emulation stopped itself
}

class CRenderCountingState : public CGameState {
public:
    int renders = 0;
    HRESULT Render() override {
        ++renders;
        return 0;
    }
};

// FakeFrequency gives 1000 counts a second, so one count is a millisecond and 5000 are five
// seconds.
LARGE_INTEGER gCounter;
BOOL FakeCounter(LARGE_INTEGER* value) {
    *value = gCounter;
    return TRUE;
}
BOOL FakeFrequency(LARGE_INTEGER* value) {
    value->QuadPart = 1000;
    return TRUE;
}

// Losing the focus silences the game and keeps its last frame; regaining it brings the
// volumes back, and neither the time away nor the input meanwhile reaches the next frame.
TEST_F(WndProcTest, LosingAndRegainingTheFocusPausesAndResumes) {
    DSoundMixer_SetManualOutput(true);
    // The game reaches DirectSound, and DirectInput further down, through function pointers; the
    // test points them at the functions directly.
    gDirectSoundCreate8 = DirectSoundCreate8;
    ASSERT_EQ(Sound_Init(window), 1);
    gOptions.soundVolume = 0.8f;
    gOptions.musicVolume = 0.6f;
    Sound_SetSfxVolume(gOptions.soundVolume);
    Sound_SetMusicVolume(gOptions.musicVolume);
    gDirectInput8Create = DirectInput8Create;
    ASSERT_EQ(gInput.Init(nullptr, window), 0);
    testsupport::SendFocus(false);
    testsupport::SendFocus(true);
    gInput.Activate(1);
    gInput.Update();
    ASSERT_EQ(gD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &gBackBuffer), D3D_OK);
    PauseImage_Create();
    ASSERT_NE(gPauseImage, nullptr);
    CRenderCountingState state;
    gGameState = &state;
    gCounter.QuadPart = 5000;
    Timer_SetCounterSource(FakeCounter, FakeFrequency);
    Timer_Start();
    // One ordinary 10 ms frame comes first, so the clock is already running when the focus goes.
    gCounter.QuadPart += 10;
    Timer_Update();
    D3D8Record_Recorder(device)->ClearCalls();

    SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(gAppHasFocus, 0);
    EXPECT_EQ(Sound_GetSfxVolume(), 0.0f);
    EXPECT_EQ(Sound_GetMusicVolume(), 0.0f);
    EXPECT_EQ(state.renders, 1); // the last frame, drawn once more for the pause image
    EXPECT_EQ(CountCalls(device, "CopyRects("), 1);

    gCounter.QuadPart += 5000; // five seconds away
    // Movement made while away; the mouseDX check after the next Update expects it to be gone.
    testsupport::SendMotion(40, 0);
    SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(gAppHasFocus, 1);
    EXPECT_EQ(Sound_GetSfxVolume(), 0.8f);
    EXPECT_EQ(Sound_GetMusicVolume(), 0.6f);

    // The next frame, 10 ms later.
    const float clockBefore = gClockTime;
    gCounter.QuadPart += 10;
    Timer_Update();
    gInput.Update();
    // 10 counts at 1000 a second are 0.01 s; had the time away been counted, the delta would be
    // 5.01 s.
    EXPECT_FLOAT_EQ(gFrameDelta, 0.01f);
    EXPECT_NEAR(gClockTime - clockBefore, 0.01f, 1e-6f); // not the five seconds away
    EXPECT_EQ(gInput.mouseDX, 0.0f);

    // The system menu's loop pauses and resumes the same way.
    SendMessageA(window, WM_ENTERMENULOOP, 0, 0);
    EXPECT_EQ(gAppHasFocus, 0);
    EXPECT_EQ(Sound_GetSfxVolume(), 0.0f);
    SendMessageA(window, WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(gAppHasFocus, 1);
    EXPECT_EQ(Sound_GetSfxVolume(), 0.8f);

    // The state is a local object, so the global must let go of it before the test returns.
    gGameState = nullptr;
    PauseImage_Delete();
    Timer_SetCounterSource(nullptr, nullptr);
    gInput.Close();
    testsupport::SendFocus(false);
    Sound_Close();
    DSoundMixer_SetManualOutput(false);
}

TEST(InitialWindowRect, TheStoredRectangleOnlyWhileItLiesOnTheScreen) {
    struct SCase {
        const char* name;
        uint32_t use;
        int32_t stored[4];
        RECT expected;
    };
    const RECT corner = {0, 0, 800, 600}; // the layer counts no frame
    // A margin of 16 pixels decides: left and top may go down to -16, and on a 1024 x 768 screen
    // the left edge must stay below 1024 - 16 = 1008 and the bottom below 768 - 16 = 752.
    const SCase cases[] = {
        {"on screen", 1, {100, 50, 900, 650}, {100, 50, 900, 650}},
        {"16 left of the screen is still on it", 1, {-16, -16, 784, 584}, {-16, -16, 784, 584}},
        {"17 left of the screen is off it", 1, {-17, 0, 783, 600}, corner},
        {"17 above the screen is off it", 1, {0, -17, 800, 583}, corner},
        {"left edge in the last 16 pixels", 1, {1008, 0, 1808, 600}, corner},
        {"bottom in the last 16 pixels", 1, {0, 152, 800, 752}, corner},
        {"bottom just above them", 1, {0, 151, 800, 751}, {0, 151, 800, 751}},
        {"flag clear", 0, {100, 50, 900, 650}, corner},
    };
    for (const SCase& c : cases) {
        // App_InitialWindowRect may zero the array it is given, so it works on a copy of the
        // constant case.
        int32_t stored[4] = {c.stored[0], c.stored[1], c.stored[2], c.stored[3]};
        const RECT rect = App_InitialWindowRect(c.use, stored, 1024, 768);
        EXPECT_EQ(rect.left, c.expected.left) << c.name;
        EXPECT_EQ(rect.top, c.expected.top) << c.name;
        EXPECT_EQ(rect.right, c.expected.right) << c.name;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.name;
        // A clear flag forgets the rectangle; a set one keeps it for the next start.
        const bool zeroed = stored[0] == 0 && stored[1] == 0 && stored[2] == 0 && stored[3] == 0;
        // The off-screen cases are held to this as well: the corner is returned, yet the stored
        // rectangle isn't cleared.
        EXPECT_EQ(zeroed, c.use == 0) << c.name;
    }
}

} // namespace
