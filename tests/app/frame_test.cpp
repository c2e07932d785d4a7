// One frame (App_RenderFrame) against the recording device, and clean-up through
// WM_CLOSE.
#include "app/app.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "core/report.h"
#include "platform/d3d8/d3d8record.h"
#include "platform/d3d8/d3d8test.h"
#include "platform/win32/threads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for a game screen and counts how often the frame and clean-up call it. Each method
// returns 0, a success, so the state never makes a frame fail.
class CRecordingState : public CGameState {
public:
    int frameMoves = 0, renders = 0, closes = 0;
    HRESULT FrameMove() override {
        ++frameMoves;
        return 0;
    }
    HRESULT Render() override {
        ++renders;
        return 0;
    }
    HRESULT Close() override {
        ++closes;
        return 0;
    }
};

// Counts the recorded calls whose text contains part, each call once at most. It is a substring
// search, so an opening bracket in part pins the end of a method name: "DrawPrimitive(" does not
// match DrawPrimitiveUP.
int CountCalls(IDirect3DDevice8* device, const std::string& part) {
    int count = 0;
    for (const std::string& call : D3D8Record_Recorder(device)->Calls())
        count += call.find(part) != std::string::npos;
    return count;
}

// Puts the application's globals into the condition of a running, focused window with a recording
// device and a game state. Each test then changes only the globals its case is about.
class FrameTest : public ::testing::Test {
protected:
    CRecordingState state;
    IDirect3DDevice8* device = nullptr;

    void SetUp() override {
        Main_RegisterHooks();
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        // The application keeps its own copy of the parameters, and it must agree with the device
        // just created. The reset test below reads the back buffer format from here.
        gPresentParams = parameters;
        gD3DDevice = device;
        gD3D = nullptr;
        gAppActive = 1;
        gAppReady = 1;
        gAppHasFocus = 1;
        gBlackFrames = 0;
        gCrashed = 0;
        gWindowed = 1;
        gOptions.fullScreen = 0; // in step with the window: no save
        m_bUseDepthBuffer = 1;
        gStencilBits = 8;
        // The state is a member of the fixture, so TearDown clears this pointer before the object
        // goes away.
        gGameState = &state;
        gStateSwitchPhase = 0;
        Main_RestoreDeviceObjects(); // the 2D sprite buffer, as after a device restore
    }
    void TearDown() override {
        // Takes back any planted device loss or reset failure first, so that it cannot reach the
        // next test.
        D3D8Test_ResetControls();
        gGameState = nullptr;
        // The clean-up test leaves this global null, so the fixture's device is put back before
        // its objects are invalidated.
        gD3DDevice = device;
        Main_InvalidateDeviceObjects();
        gD3DDevice = nullptr;
        // Drops the fixture's own reference, after the objects made on the device were
        // invalidated.
        if (device)
            device->Release();
        gCrashed = 0;
        gBlackFrames = 0;
    }
};

// One row of the table: the globals and device condition before the frame, then the result and the
// number of recorded calls expected after it.
struct SFrameCase {
    const char* name;
    int active, withDevice, focus, blackFrames, crashed;
    HRESULT loss;
    HRESULT result;
    int scenes;      // BeginScene calls
    int blackClears; // clears to opaque black
    int stateFrames; // FrameMove and Render of the state
    int greyClears;  // the paused screen without a state
    int presents;
};

TEST_F(FrameTest, DecisionTable) {
    const SFrameCase cases[] = {
        {"not active draws nothing", 0, 1, 1, 0, 0, D3D_OK, 0, 0, 0, 0, 0, 0},
        {"no device draws nothing", 1, 0, 1, 0, 0, D3D_OK, 0, 0, 0, 0, 0, 0},
        {"lost device waits", 1, 1, 1, 0, 0, D3DERR_DEVICELOST, 0, 0, 0, 0, 0, 0},
        {"focus runs the state", 1, 1, 1, 0, 0, D3D_OK, 0, 1, 0, 1, 0, 1},
        {"black frame after a mode change", 1, 1, 1, 2, 0, D3D_OK, 0, 1, 1, 0, 0, 1},
        {"crashed only clears", 1, 1, 1, 0, 1, D3D_OK, 0, 1, 1, 0, 0, 1},
        {"black frames win over the crash", 1, 1, 1, 1, 1, D3D_OK, 0, 1, 1, 0, 0, 1},
        {"no focus: paused screen", 1, 1, 0, 0, 0, D3D_OK, 0, 1, 0, 0, 0, 1},
    };
    for (const SFrameCase& c : cases) {
        D3D8Record_Recorder(device)->ClearCalls();
        D3D8Test_SetDeviceLoss(c.loss);
        gAppActive = c.active;
        gD3DDevice = c.withDevice ? device : nullptr;
        gAppHasFocus = c.focus;
        gBlackFrames = c.blackFrames;
        gCrashed = c.crashed;
        // Only the counters checked below start again; the state object itself is shared by all
        // rows.
        state.frameMoves = state.renders = 0;

        EXPECT_EQ(App_RenderFrame(), c.result) << c.name;
        EXPECT_EQ(CountCalls(device, "BeginScene"), c.scenes) << c.name;
        // Compared with the same number as BeginScene, so a scene that is begun and not ended
        // fails the row.
        EXPECT_EQ(CountCalls(device, "EndScene"), c.scenes) << c.name;
        EXPECT_EQ(CountCalls(device, "Clear(0, 7, 0xff000000"), c.blackClears) << c.name;
        EXPECT_EQ(state.frameMoves, c.stateFrames) << c.name;
        EXPECT_EQ(state.renders, c.stateFrames) << c.name;
        // Every row has a state, so the expected number is 0 throughout; the next test covers the
        // grey screen.
        EXPECT_EQ(CountCalls(device, "0xff4c4c4c"), c.greyClears) << c.name;
        EXPECT_EQ(CountCalls(device, "Present"), c.presents) << c.name;
        // The counter drops by one only in a frame that drew a scene: 2 becomes 1, while 0 stays 0
        // and does not go negative.
        EXPECT_EQ(gBlackFrames, c.blackFrames > 0 && c.scenes ? c.blackFrames - 1 : c.blackFrames)
            << c.name;
        // Ends the row's planted loss before the next row sets up its own.
        D3D8Test_ResetControls();
    }
}

TEST_F(FrameTest, PausedScreenWithoutAStateClearsGrey) {
    gGameState = nullptr;
    gAppHasFocus = 0;
    D3D8Record_Recorder(device)->ClearCalls();
    EXPECT_EQ(App_RenderFrame(), 0);
    // Here the clear must carry the grey colour itself, since there is no state whose picture
    // could be darkened.
    EXPECT_EQ(CountCalls(device, "Clear(0, 7, 0xff4c4c4c"), 1);
}

TEST_F(FrameTest, PausedScreenWithAStateDarkensWithoutRunningIt) {
    gAppHasFocus = 0;
    D3D8Record_Recorder(device)->ClearCalls();
    EXPECT_EQ(App_RenderFrame(), 0);
    // Without focus the state is not asked to render, so the picture under the darkening is not a
    // new one from the state.
    EXPECT_EQ(state.renders, 0);
    EXPECT_EQ(CountCalls(device, "DrawPrimitive("), 1); // the darkening, one sprite quad
}

TEST_F(FrameTest, DeviceThatNeedsAResetIsResetInsteadOfDrawn) {
    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    D3D8Record_Recorder(device)->ClearCalls();
    EXPECT_EQ(App_RenderFrame(), 0);
    EXPECT_EQ(CountCalls(device, "Reset("), 1);
    // The frame that resets the device draws nothing, so drawing has to wait for a later frame.
    EXPECT_EQ(CountCalls(device, "BeginScene"), 0);

    // A reset that fails is the frame's failure: the loop then closes the window.
    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    D3D8Test_FailResets(1);
    // A failing HRESULT is negative, so this accepts any failure code and not one in particular.
    EXPECT_LT(App_RenderFrame(), 0);
}

TEST_F(FrameTest, FocusedFrameCommitsAFullScreenToggle) {
    // Alt+Enter switched to full screen; the frame brings the setting in step once.
    gWindowed = 0;
    // The window flag and the setting now disagree, unlike in SetUp, where both say windowed. That
    // disagreement is what the focused frame has to settle.
    gOptions.fullScreen = 0;
    App_RenderFrame();
    EXPECT_EQ(gOptions.fullScreen, 1u);
}

// A Direct3D object that only counts its references: enough for clean-up.
class CCountingD3D : public IDirect3D8 {
public:
    // Starts with the one reference that the application is taken to hold through gD3D. Release
    // only counts and never deletes, so a test can keep the object on the stack and read the count
    // afterwards.
    ULONG references = 1;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // No displays are reported and the queries below fail, so code that asks this object for a
    // real device gets nothing.
    UINT GetAdapterCount() override { return 0; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return E_FAIL; }
    UINT GetAdapterModeCount(UINT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override {
        return E_FAIL;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                              D3DFORMAT) override {
        return E_FAIL;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
        return E_FAIL;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_FAIL; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice8**) override {
        return E_FAIL;
    }
};

TEST_F(FrameTest, RepeatedCloseCleansUpOnce) {
    CCountingD3D direct3d;
    // Clean-up gives back one reference to this object and clears the global, which is checked
    // below.
    gD3D = &direct3d;
    device->AddRef(); // the reference clean-up releases; the fixture keeps its own
    gDeviceMutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(gDeviceMutex, nullptr);
    // A fresh App_Create would arm clean-up again; this test arms it the same way by
    // running clean-up's first pass here.
    App_WndProc(nullptr, WM_CLOSE, 0, 0);
    App_WndProc(nullptr, WM_CLOSE, 0, 0);
    App_WndProc(nullptr, WM_CLOSE, 0, 0);

    // Three closes reached the window procedure, but the state was closed once: the later passes
    // found nothing left to clean up.
    EXPECT_EQ(state.closes, 1);
    EXPECT_EQ(gGameState, nullptr);
    EXPECT_EQ(gD3DDevice, nullptr);
    EXPECT_EQ(gD3D, nullptr);
    // The count is unsigned, so a second release would wrap round to a huge number. Exactly 0
    // therefore proves a single release.
    EXPECT_EQ(direct3d.references, 0u);
    EXPECT_EQ(gDeviceMutex, nullptr);
    EXPECT_EQ(gAppReady, 0);

    // Drain the quit messages the closes posted.
    MSG message;
    // Messages left in this thread's queue would be seen by whatever reads it next, in a later
    // test.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// A Direct3D object whose displays report a desktop mode, remembering which was asked.
class CDesktopD3D : public CCountingD3D {
public:
    // The adapter numbers in the order of the queries, so a test can check both which display was
    // asked and how often.
    std::vector<UINT> asked;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        asked.push_back(adapter);
        *mode = {1280, 1024, 60, adapter == 2 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
};

TEST_F(FrameTest, ResetAfterALostDeviceReadsTheDesktopOfTheDisplayInUse) {
    CDesktopD3D direct3d;
    gD3D = &direct3d;
    // The display in use is Direct3D's number 2, kept as entry 0 (the first two displays
    // had no usable device).
    gCurrentAdapter = 0;
    // The entry's index (0) and Direct3D's number (2) differ on purpose. Code that passed the
    // index would ask display 0 and get the 32-bit format instead of R5G6B5.
    gAdapters[0].AdapterOrdinal = 2;
    // Starts with the format the other displays report, so the change to R5G6B5 can only come from
    // display 2.
    gPresentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(App_RenderFrame(), 0);
    // Comparing the whole list also proves that the desktop was read once in this frame.
    EXPECT_EQ(direct3d.asked, std::vector<UINT>{2u});
    // The fresh mode must reach both places: the adapter's entry here and the present parameters
    // below.
    EXPECT_EQ(gAdapters[0].d3ddmDesktop.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(gPresentParams.BackBufferFormat, D3DFMT_R5G6B5);
    // The object is local to this test, so the global must not keep pointing at it.
    gD3D = nullptr;
}

} // namespace
