// The device framework against a fake Direct3D object whose adapters, modes, formats and
// caps each test sets, with the recording device standing in for the real one.
#include "core/d3dapp.h"
#include "platform/win32/window.h"

#include "platform/d3d8/d3d8record.h"
#include "platform/d3d8/d3d8test.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Describes one display for CFakeD3D to answer from. The two caps defaults give hardware vertex
// processing and windowed rendering, so a test that wants an ordinary adapter leaves them alone
// and one that wants a limit clears a single field.
struct SFakeAdapter {
    D3DDISPLAYMODE desktop;
    std::vector<D3DDISPLAYMODE> modes;
    std::vector<D3DFORMAT> displayFormats; // CheckDeviceType passes for these
    std::vector<D3DFORMAT> depthFormats;   // CheckDeviceFormat passes for these
    std::vector<D3DFORMAT> depthMismatch;  // ... but CheckDepthStencilMatch fails
    DWORD devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    DWORD caps2 = D3DCAPS2_CANRENDERWINDOWED;
};

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
    return std::find(list.begin(), list.end(), format) != list.end();
}

// The adapter argument of a query indexes the adapters vector directly, without a range check, so
// an adapter's ordinal is its position there. Tests may assign a new vector between two
// BuildDeviceList calls to present different hardware.
class CFakeD3D : public IDirect3D8 {
public:
    std::vector<SFakeAdapter> adapters;
    // Release lowers the count but never deletes, because the fake is a member of the test fixture
    // and dies with it.
    ULONG references = 1;
    int devicesCreated = 0;
    DWORD lastBehaviour = 0;
    UINT lastAdapter = 0;
    D3DPRESENT_PARAMETERS lastParameters = {};
    // A failing value makes CreateDevice return it before a device exists; the adapter queries do
    // not look at it.
    HRESULT createResult = D3D_OK;

    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    UINT GetAdapterCount() override { return (UINT)adapters.size(); }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
        std::memset(id, 0, sizeof(*id));
        std::strcpy(id->Description, "fake");
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT a) override { return (UINT)adapters[a].modes.size(); }
    HRESULT EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* mode) override {
        *mode = adapters[a].modes[m];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* mode) override {
        *mode = adapters[a].desktop;
        return D3D_OK;
    }
    // The display format alone decides. The back buffer format and the windowed flag are ignored,
    // so a test that leaves a format out of displayFormats rules it out both in a window and in
    // full screen.
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT, BOOL) override {
        return Contains(adapters[a].displayFormats, display) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Without the depth-stencil usage bit the answer is "not available", whatever the format, so
    // texture and render target queries fail here.
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT format) override {
        return (usage & D3DUSAGE_DEPTHSTENCIL) && Contains(adapters[a].depthFormats, format)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT a, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                   D3DFORMAT depth) override {
        return Contains(adapters[a].depthMismatch, depth) ? D3DERR_NOTAVAILABLE : D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE, D3DCAPS8* caps) override {
        // Zeroing first makes the caps not filled in below read as absent instead of as stack
        // garbage.
        std::memset(caps, 0, sizeof(*caps));
        caps->DeviceType = D3DDEVTYPE_HAL;
        caps->DevCaps = adapters[a].devCaps;
        caps->Caps2 = adapters[a].caps2;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE, HWND, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
        // The arguments are kept before the result is decided, so a refused attempt can be
        // inspected too. The parameters are copied, since the caller's structure need not outlive
        // the call.
        lastBehaviour = behaviour;
        lastAdapter = a;
        lastParameters = *parameters;
        if (FAILED(createResult))
            return createResult;
        // Counted after the failure check, so a refused attempt does not count; a test can tell a
        // recreated device from a reset one by this number.
        ++devicesCreated;
        *device = D3D8Record_CreateDevice(this, parameters);
        return *device ? D3D_OK : D3DERR_INVALIDCALL;
    }
};

// The refresh rate is the last parameter here but the third member of D3DDISPLAYMODE, hence the
// changed order in the initialiser.
D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f, UINT hz = 60) {
    return {w, h, hz, f};
}

// Of these eight modes five survive filtering. Sorted, they are 0: 800x600 R5G6B5, 1: 1024x768
// R5G6B5, 2: 800x600 X8R8G8B8, 3: 1024x768 X8R8G8B8, 4: 1280x1024 X8R8G8B8. Several tests rely on
// these indexes, so a mode added or removed here shifts their expected values.
SFakeAdapter StandardAdapter() {
    SFakeAdapter a;
    a.desktop = Mode(1280, 1024, D3DFMT_X8R8G8B8);
    a.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8, 60),
               Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8, 75),
               Mode(1024, 768, D3DFMT_R5G6B5),  Mode(800, 600, D3DFMT_R5G6B5),
               Mode(799, 600, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_X8R8G8B8)};
    a.displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    // D24S8 has the stencil bit that SetUp asks for and D16 has none, so the standard adapter ends
    // up with D24S8.
    a.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
    return a;
}

// What the hooks saw, in order.
std::vector<std::string> gHookTrace;
// Texts handed to the error report hook, in order. The hooks are lambdas without captures and can
// reach nothing in the fixture, so what they see is kept at namespace scope and cleared in SetUp.
std::vector<std::string> gShown;
int gCloses = 0;
// The fatal path's outside steps in order: "desktop mode" (ChangeDisplaySettingsA(NULL,
// 0)), "report", "close".
std::vector<std::string> gFatalSteps;

// The lambda captures nothing, so the name has to be something usable without a capture, such as a
// string literal. Returning 0 reports success and lets the framework carry on to its next step.
#define TRACE_HOOK(name)                                                                           \
    [](void) -> HRESULT {                                                                          \
        gHookTrace.push_back(name);                                                                \
        return 0;                                                                                  \
    }

// The framework keeps its state in globals, so SetUp gives the ones used here a known value before
// each test. The usual order in a test is to fill fake.adapters, call BuildDeviceList to choose
// adapter and mode, then Init3dEnv to create the device; Calls, RenderState and StageState need
// that device.
class DeviceTest : public ::testing::Test {
protected:
    CFakeD3D fake;

    void SetUp() override {
        D3D8Test_ResetControls();
        gHookTrace.clear();
        gShown.clear();
        gCloses = 0;
        gFatalSteps.clear();
        // Value-initialised, so a hook that is not assigned below is null rather than an arbitrary
        // pointer.
        SDeviceHooks hooks = {};
        hooks.initResources = TRACE_HOOK("init");
        hooks.restoreResources = TRACE_HOOK("restore");
        hooks.invalidateResources = TRACE_HOOK("invalidate");
        hooks.deleteResources = TRACE_HOOK("delete");
        hooks.restoreMain = TRACE_HOOK("main restore");
        hooks.invalidateMain = TRACE_HOOK("main invalidate");
        hooks.changeDisplaySettings = [](DEVMODEA* mode, DWORD flags) -> LONG {
            // A null mode with zero flags is how Win32 is asked to return to the stored desktop
            // mode. Any other request is traced under a different name and so breaks the
            // comparison of steps.
            gFatalSteps.push_back(!mode && flags == 0 ? "desktop mode" : "other mode");
            return DISP_CHANGE_SUCCESSFUL;
        };
        // The text goes to gShown and the event to gFatalSteps, so one test can check the wording
        // and another the order.
        hooks.showErrorReport = [](const char* text) {
            gShown.push_back(text);
            gFatalSteps.push_back("report");
        };
        hooks.closeWindow = [](HWND) {
            ++gCloses;
            gFatalSteps.push_back("close");
        };
        Device_SetHooks(hooks);
        // Points into the fixture, so TearDown has to clear it before the fake is destroyed.
        gD3D = &fake;
        gD3DDevice = nullptr;
        gBackBuffer = nullptr;
        gHWnd = nullptr;
        gWindowed = 1;
        gAppReady = 0;
        gBlackFrames = 0;
        gShowCursor = 1;
        // With these minimums a depth format needs at least 15 depth bits and 1 stencil bit to be
        // a first choice.
        m_bUseDepthBuffer = 1;
        m_dwMinDepthBits = 15;
        m_dwMinStencilBits = 1;
        // The wanted full-screen mode, 1024x768 at 32 bits, which is entry 3 of the standard
        // adapter's sorted list.
        gFullScreenWidth = 1024;
        gFullScreenHeight = 768;
        gFullScreenBpp = 32;
        // The client area gives a windowed back buffer its size of 800 x 600. The window rectangle
        // has the same size but starts at (10, 20), so the two can be told apart.
        gClientRect = {0, 0, 800, 600};
        gWindowRect = {10, 20, 810, 620};
    }

    // The back buffer goes first because a surface keeps its device alive. Both pointers may
    // already be null, as after a failed CreateDevice. The hooks are emptied after the device is
    // gone.
    void TearDown() override {
        if (gBackBuffer)
            gBackBuffer->Release();
        gBackBuffer = nullptr;
        if (gD3DDevice)
            gD3DDevice->Release();
        gD3DDevice = nullptr;
        gD3D = nullptr;
        Device_SetHooks(SDeviceHooks{});
        D3D8Test_ResetControls();
    }

    // Reads gCurrentAdapter at the time of the call, so it follows the choice made by the latest
    // BuildDeviceList. The result refers into gAdapters, and a later rebuild changes what a kept
    // reference shows.
    const D3DDeviceInfo& Device() { return gAdapters[gCurrentAdapter].devices[0]; }

    std::vector<std::string> Calls() { return D3D8Record_Recorder(gD3DDevice)->Calls(); }

    // Compares the whole text of a call, arguments included, and tells neither how often nor when
    // it was made. To prove that a call is not repeated, clear the recorder first.
    bool Recorded(const std::string& call) {
        std::vector<std::string> calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    DWORD RenderState(D3DRENDERSTATETYPE state) {
        // A marker that matches none of the expected values, so a Get call that writes nothing
        // fails the comparison instead of passing as zero.
        DWORD value = 0xDEADBEEF;
        gD3DDevice->GetRenderState(state, &value);
        return value;
    }

    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0xDEADBEEF;
        gD3DDevice->GetTextureStageState(stage, type, &value);
        return value;
    }
};

// The eight modes lose 640x480, 799x600 and the second 1024x768 X8R8G8B8, which leaves five. The
// 799-wide mode tests the edge of the limit: its height is enough and its width is one pixel
// short.
TEST_F(DeviceTest, ModesAreFilteredDeduplicatedAndSorted) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    const D3DDeviceInfo& device = Device();
    // Below 800 x 600 is dropped, 1024 x 768 at two refresh rates counts once; format
    // descending (R5G6B5 = 23 before X8R8G8B8 = 22), then width, then height.
    struct {
        DWORD w, h;
        D3DFORMAT f;
    } expected[] = {{800, 600, D3DFMT_R5G6B5},
                    {1024, 768, D3DFMT_R5G6B5},
                    {800, 600, D3DFMT_X8R8G8B8},
                    {1024, 768, D3DFMT_X8R8G8B8},
                    {1280, 1024, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(device.dwNumModes, 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(device.modes[i].Width, expected[i].w);
        EXPECT_EQ(device.modes[i].Height, expected[i].h);
        EXPECT_EQ(device.modes[i].Format, expected[i].f);
    }
    EXPECT_EQ(m_dwNumAdapters, 1u);
    EXPECT_EQ(gWindowedCapable, 1);
    EXPECT_EQ(device.bCanDoWindowed, 1);
    // The device is named after its type; the adapter's own description, "fake", does not show up
    // here.
    EXPECT_STREQ(device.strDesc, "HAL");
}

TEST_F(DeviceTest, UnusableFormatsLoseTheirModes) {
    SFakeAdapter adapter = StandardAdapter();
    // The adapter still enumerates its R5G6B5 modes, but CheckDeviceType now refuses the format.
    // The two 16-bit entries go and the three X8R8G8B8 entries stay.
    adapter.displayFormats = {D3DFMT_X8R8G8B8};
    fake.adapters = {adapter};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Device().dwNumModes, 3u);
    for (DWORD m = 0; m < Device().dwNumModes; ++m)
        EXPECT_EQ(Device().modes[m].Format, D3DFMT_X8R8G8B8);
}

// The expected values are indexes into the sorted list of five. No mode has 24 bits, so the third
// case takes the first 1024x768 entry deeper than 15 bits: entry 1 is R5G6B5 with 16 bits and
// comes before the 32-bit entry 3.
TEST_F(DeviceTest, StartModeChoice) {
    struct {
        const char* name;
        DWORD w, h, bpp;
        DWORD expected;
    } cases[] = {
        {"exact 1024x768x32", 1024, 768, 32, 3},
        {"exact 800x600x16", 800, 600, 16, 0},
        {"24 bits: first of that size above 15 bits", 1024, 768, 24, 1},
        {"unknown size: mode 0", 1600, 1200, 32, 0},
    };
    fake.adapters = {StandardAdapter()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gFullScreenWidth = c.w;
        gFullScreenHeight = c.h;
        gFullScreenBpp = c.bpp;
        // The start mode is chosen while the list is built, so the list has to be rebuilt after
        // the wanted size and depth change.
        ASSERT_EQ(BuildDeviceList(), 0);
        EXPECT_EQ(Device().dwCurrentMode, c.expected);
    }
}

// The choice follows the framework's order of preference, not the order in which the adapter
// offers formats: the first case lists D16 first and still gets D24S8. A stencil format beats D16
// even with 15 depth bits, and formats without stencil come into play when no stencil format
// passes both checks.
TEST_F(DeviceTest, DepthFormatChoice) {
    struct {
        const char* name;
        std::vector<D3DFORMAT> offered;
        std::vector<D3DFORMAT> mismatch;
        D3DFORMAT expected;
        int stencilBits;
    } cases[] = {
        {"24 bits with stencil first",
         {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8},
         {},
         D3DFMT_D24S8,
         8},
        {"24 bits with 4 stencil bits", {D3DFMT_D16, D3DFMT_D24X4S4}, {}, D3DFMT_D24X4S4, 4},
        {"15 bits with stencil next", {D3DFMT_D16, D3DFMT_D15S1}, {}, D3DFMT_D15S1, 1},
        {"no stencil at all: D16 before D24X8", {D3DFMT_D24X8, D3DFMT_D16}, {}, D3DFMT_D16, 0},
        {"only D32", {D3DFMT_D32}, {}, D3DFMT_D32, 0},
        {"a format that does not match is skipped",
         {D3DFMT_D24S8, D3DFMT_D24X4S4},
         {D3DFMT_D24S8},
         D3DFMT_D24X4S4,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SFakeAdapter adapter = StandardAdapter();
        adapter.depthFormats = c.offered;
        adapter.depthMismatch = c.mismatch;
        fake.adapters = {adapter};
        // Set again for each case, so that whatever an earlier case did to the minimums cannot
        // change the next choice.
        m_dwMinDepthBits = 15;
        m_dwMinStencilBits = 1;
        ASSERT_EQ(BuildDeviceList(), 0);
        EXPECT_EQ(Device().modes[0].DepthStencilFormat, c.expected);
        ASSERT_EQ(Init3dEnv(), 0);
        // The stencil depth is derived from the chosen format when the device is created: D24S8
        // gives 8, D24X4S4 gives 4, D15S1 gives 1 and D16 or D32 gives 0.
        EXPECT_EQ(gStencilBits, c.stencilBits);
        EXPECT_EQ(fake.lastParameters.AutoDepthStencilFormat, c.expected);
        // The back buffer holds the device, so it has to go first for the device's own release to
        // reach 0. That 0 also proves that Init3dEnv left no other reference behind.
        gBackBuffer->Release();
        gBackBuffer = nullptr;
        EXPECT_EQ(gD3DDevice->Release(), 0u);
        // Cleared so that TearDown does not release a destroyed device a second time.
        gD3DDevice = nullptr;
    }
}

// In Direct3D 8, 0x40 is hardware vertex processing, 0x20 software and 0x10 the pure device flag.
// A pure device needs hardware vertex processing, so the pure cap by itself still gives plain
// 0x20, while both caps together give 0x40 | 0x10 = 0x50.
TEST_F(DeviceTest, BehaviourFlagsFollowTheCaps) {
    struct {
        DWORD devCaps;
        DWORD expected;
    } cases[] = {
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, 0x50},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0x40},
        {D3DDEVCAPS_PUREDEVICE, 0x20},
        {0, 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devCaps);
        SFakeAdapter adapter = StandardAdapter();
        adapter.devCaps = c.devCaps;
        fake.adapters = {adapter};
        ASSERT_EQ(BuildDeviceList(), 0);
        EXPECT_EQ(Device().modes[0].dwBehavior, c.expected);
    }
}

// Each adapter is the standard one with a single thing spoiled, so the error code can be traced to
// that cause. The first group leaves nothing to render with; the second can still render, but in
// full screen only.
TEST_F(DeviceTest, NoUsableDeviceOrNoWindow) {
    SFakeAdapter small = StandardAdapter();
    small.modes = {Mode(640, 480, D3DFMT_X8R8G8B8)};
    SFakeAdapter noDepth = StandardAdapter();
    noDepth.depthFormats = {};
    SFakeAdapter noWindowCaps = StandardAdapter();
    noWindowCaps.caps2 = 0;
    SFakeAdapter desktopUnusable = StandardAdapter();
    // X1R5G5B5 is not among the adapter's displayFormats. Rendering in a window has to use the
    // desktop's format, so the window caps alone are not enough.
    desktopUnusable.desktop = Mode(1280, 1024, D3DFMT_X1R5G5B5);

    fake.adapters = {};
    EXPECT_EQ(BuildDeviceList(), D3DAPPERR_NOCOMPATIBLEDEVICES);
    fake.adapters = {small};
    EXPECT_EQ(BuildDeviceList(), D3DAPPERR_NOCOMPATIBLEDEVICES);
    fake.adapters = {noDepth};
    EXPECT_EQ(BuildDeviceList(), D3DAPPERR_NOCOMPATIBLEDEVICES);

    for (const SFakeAdapter& adapter : {noWindowCaps, desktopUnusable}) {
        fake.adapters = {adapter};
        // The previous round left this at 0; without setting it again, the check for forced full
        // screen would prove nothing the second time.
        gWindowed = 1;
        EXPECT_EQ(BuildDeviceList(), D3DAPPERR_NOWINDOWABLEDEVICES);
        EXPECT_EQ(gWindowed, 0); // full screen is forced
        EXPECT_EQ(gCurrentAdapter, 0u);
        EXPECT_EQ(gWindowedCapable, 0);
    }

    // Without a depth buffer the depth formats do not matter.
    m_bUseDepthBuffer = 0;
    fake.adapters = {noDepth};
    // The same adapter failed above while a depth buffer was wanted.
    EXPECT_EQ(BuildDeviceList(), 0);
}

TEST_F(DeviceTest, FirstAdapterThatRendersInAWindowBecomesCurrent) {
    SFakeAdapter noWindow = StandardAdapter();
    noWindow.caps2 = 0;
    SFakeAdapter tiny = StandardAdapter();
    tiny.modes = {Mode(640, 480, D3DFMT_X8R8G8B8)};
    // The full-screen-only adapter comes first, so the test fails if the framework simply takes
    // entry 0. That adapter is still kept in the list, because it has usable modes.
    fake.adapters = {noWindow, tiny, StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    // The adapter without modes is not kept, so the third adapter is list entry 1.
    EXPECT_EQ(m_dwNumAdapters, 2u);
    EXPECT_EQ(gCurrentAdapter, 1u);
    EXPECT_EQ(gAdapters[1].devices[0].bWindowed, 1);
    EXPECT_EQ(gAdapters[0].AdapterOrdinal, 0u);
    EXPECT_EQ(gAdapters[1].AdapterOrdinal, 2u);
    // The device is made on that display, not on the display numbered like the entry.
    ASSERT_EQ(Init3dEnv(), 0);
    EXPECT_EQ(fake.lastAdapter, 2u);
}

TEST_F(DeviceTest, Init3dEnvCreatesTheDeviceAndSetsTheDefaultStates) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    ASSERT_NE(gD3DDevice, nullptr);
    // Windowed: the client size and the desktop format.
    EXPECT_EQ(fake.lastParameters.BackBufferWidth, 800u);
    EXPECT_EQ(fake.lastParameters.BackBufferHeight, 600u);
    EXPECT_EQ(fake.lastParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(fake.lastParameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(fake.lastParameters.BackBufferCount, 1u);
    EXPECT_TRUE(fake.lastParameters.Windowed);
    // Masked rather than compared as a whole, so the vertex processing bits may be anything while
    // these two flags must be off.
    EXPECT_EQ(fake.lastBehaviour & (D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED), 0u);
    EXPECT_EQ(gScreenWidth, 800);
    EXPECT_EQ(gScreenHeight, 600);
    EXPECT_EQ(gBackBufferBpp, 32);
    EXPECT_EQ(gAppActive, 1);
    EXPECT_EQ(gBackBufferDesc.Width, 800u);
    EXPECT_EQ(gDepthStencilDesc.Format, D3DFMT_D24S8);
    // The game's resources are created once and then restored, and the framework's own states are
    // set last.
    EXPECT_EQ(gHookTrace, (std::vector<std::string>{"init", "restore", "main restore"}));
    // The flags value 3 is target plus depth buffer. The stencil bit, 4, is not part of it,
    // although the chosen D24S8 format has a stencil.
    EXPECT_TRUE(Recorded("Clear(0, 3, 0xffed9d54, 1, 0)"));

    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_DITHERENABLE, TRUE},
                  {D3DRS_ZENABLE, TRUE},
                  {D3DRS_LIGHTING, FALSE},
                  {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                  {D3DRS_ALPHABLENDENABLE, TRUE},
                  {D3DRS_CULLMODE, D3DCULL_CW},
                  {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}};
    for (const auto& s : states)
        EXPECT_EQ(RenderState(s.state), s.value) << s.state;
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(StageState(0, D3DTSS_MINFILTER), (DWORD)D3DTEXF_LINEAR);
    float bias;
    // This stage state carries a float in a DWORD, so its bits are copied into a float before
    // comparing. -2.0 has an exact binary form, which makes plain equality sound here.
    DWORD bits = StageState(0, D3DTSS_MIPMAPLODBIAS);
    std::memcpy(&bias, &bits, 4);
    EXPECT_EQ(bias, -2.0f);
}

TEST_F(DeviceTest, CreateDeviceFailureShowsItsMessage) {
    fake.adapters = {StandardAdapter()};
    fake.createResult = D3DERR_NOTAVAILABLE;
    ASSERT_EQ(BuildDeviceList(), 0);
    // The caller gets E_FAIL, not the code that CreateDevice returned.
    EXPECT_EQ(Init3dEnv(), E_FAIL);
    EXPECT_EQ(gD3DDevice, nullptr);
    // This message stands alone, without the "will now exit" ending that App_Fatal and
    // DisplayErrorMsg add.
    EXPECT_EQ(gShown, (std::vector<std::string>{"CreateDevice Failed.\n"}));
}

TEST_F(DeviceTest, ResetAfterDeviceLossInvalidatesResetsAndRestoresInOrder) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    gHookTrace.clear();

    // Device loss has two stages: first lost, when a reset is refused, then not reset, when a
    // reset can succeed. The test walks through both.
    D3D8Test_SetDeviceLoss(D3DERR_DEVICELOST);
    EXPECT_EQ(gD3DDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // A lost device cannot be reset yet.
    EXPECT_EQ(App_Reset3dEnv(), D3DERR_DEVICELOST);
    // Drops whatever the refused attempt traced, so that the comparison below covers the
    // successful reset alone.
    gHookTrace.clear();
    // The framework gives its back buffer up on the way; take it again as a frame would.
    gD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &gBackBuffer);

    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(gD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(App_Reset3dEnv(), 0);
    // A reset keeps the device, so neither "delete" nor "init" appears; compare App_ForceWindowed,
    // which goes through both.
    EXPECT_EQ(gHookTrace, (std::vector<std::string>{"invalidate", "main invalidate", "restore",
                                                    "main restore"}));
    EXPECT_EQ(gD3DDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(gBackBuffer, nullptr);
    // The reset put every state back to its default; the restore set the framework's again.
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);
}

TEST_F(DeviceTest, ResetFailureTakesTheFatalPath) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    gHookTrace.clear();

    // Arms a failure for one reset. The device itself stays in place, unlike with a failed
    // CreateDevice.
    D3D8Test_FailResets(1);
    HRESULT result = App_Reset3dEnv();
    EXPECT_TRUE(FAILED(result));
    // Nothing is restored on a device that did not reset.
    EXPECT_EQ(gHookTrace, (std::vector<std::string>{"invalidate", "main invalidate"}));

    // A failed reset ends the program with its message (the window procedure passes the
    // reset-failed code on).
    EXPECT_EQ(DisplayErrorMsg(D3DAPPERR_RESETFAILED, 1), D3DAPPERR_RESETFAILED);
    EXPECT_EQ(gShown,
              (std::vector<std::string>{
                  "Could not reset the Direct3D device.\r\n\r\nThis application will now exit."}));
    EXPECT_EQ(gCloses, 1);
    // exit = 0 shows nothing.
    DisplayErrorMsg(D3DAPPERR_RESETFAILED, 0);
    EXPECT_EQ(gShown.size(), 1u);
}

// Every fatal path gives the desktop its display mode back before the report shows, so
// that a full-screen game does not hide the report; the window closes after it.
TEST_F(DeviceTest, FatalPathsRestoreTheDesktopModeBeforeTheReport) {
    using Steps = std::vector<std::string>;
    // The failing action is a plain function pointer, so its lambda cannot capture the fixture and
    // gets the fake as a parameter instead.
    struct SCase {
        const char* name;
        void (*fail)(CFakeD3D& fake);
        Steps steps;
    };
    const SCase cases[] = {
        {"DisplayErrorMsg",
         [](CFakeD3D&) { DisplayErrorMsg(D3DAPPERR_RESETFAILED, 1); },
         {"desktop mode", "report", "close"}},
        {"App_Fatal",
         [](CFakeD3D&) { App_Fatal(E_OUTOFMEMORY); },
         {"desktop mode", "report", "close"}},
        {"a ready text",
         [](CFakeD3D&) {
             // A ready text goes through the display change and the report but does not close the
             // window, so its step list ends one earlier.
             App_RestoreDisplayAndShow("Missing/corrupted game file(s)", "Error!", 0);
         },
         {"desktop mode", "report"}},
        {"CreateDevice fails",
         [](CFakeD3D& fake) {
             // This case changes the fake's adapters and create result and does not undo it, which
             // is harmless because it is the last one. An ASSERT in here leaves the lambda, not
             // the whole test.
             fake.adapters = {StandardAdapter()};
             ASSERT_EQ(BuildDeviceList(), 0);
             fake.createResult = D3DERR_NOTAVAILABLE;
             EXPECT_EQ(Init3dEnv(), E_FAIL);
         },
         {"desktop mode", "report"}},
    };
    for (const SCase& c : cases) {
        gFatalSteps.clear();
        c.fail(fake);
        EXPECT_EQ(gFatalSteps, c.steps) << c.name;
    }
    // Without a fatal error the desktop mode is left alone.
    gFatalSteps.clear();
    DisplayErrorMsg(D3DAPPERR_RESETFAILED, 0);
    EXPECT_TRUE(gFatalSteps.empty());
}

// Direct3D 8 refuses a reset while a back buffer reference is outstanding. The framework gives up
// its own, so the extra one taken here is what blocks it. The second call succeeds with nothing
// else changed, which shows that a refused reset can be tried again.
TEST_F(DeviceTest, ResetRefusesWhileTheBackBufferIsHeld) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    IDirect3DSurface8* held = nullptr;
    gD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &held);
    EXPECT_EQ(App_Reset3dEnv(), D3DERR_INVALIDCALL);
    held->Release();
    EXPECT_EQ(App_Reset3dEnv(), 0);
}

TEST_F(DeviceTest, ErrorMessages) {
    struct {
        HRESULT code;
        const char* text;
    } cases[] = {
        {D3DAPPERR_NODIRECT3D, "Could not initialize Direct3D. Please check\r\nthat the latest "
                               "version of DirectX is correctly\r\ninstalled on your system.\r\n"},
        {D3DAPPERR_NOCOMPATIBLEDEVICES, "Could not find any compatible Direct3D devices.\r\n"},
        {D3DAPPERR_NONZEROREFCOUNT, "A D3D object has a non-zero reference\r\ncount."},
        {E_OUTOFMEMORY, "Not enough memory."},
        {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
        {E_FAIL, "Generic application error."},
    };
    for (const auto& c : cases) {
        // Emptied for each code, so that the size check means exactly one report per error.
        gShown.clear();
        // App_Fatal hands its code back unchanged, so a caller can report and return in one
        // statement.
        EXPECT_EQ(App_Fatal(c.code), c.code);
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0], std::string(c.text) + "\r\n\r\nThis application will now exit.");
    }
}

TEST_F(DeviceTest, ForceWindowedRecreatesTheDeviceOrReportsALeak) {
    fake.adapters = {StandardAdapter()};
    // Set before the list is built so that the device starts in full screen and the switch to a
    // window has something to change.
    gWindowed = 0;
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    EXPECT_FALSE(fake.lastParameters.Windowed);
    EXPECT_EQ(fake.lastParameters.BackBufferWidth, 1024u); // the start mode's size

    gHookTrace.clear();
    App_ForceWindowed();
    // The device is replaced here, not reset, so resources are deleted as well as invalidated and
    // then initialised again on the new device.
    EXPECT_EQ(gHookTrace, (std::vector<std::string>{"invalidate", "delete", "main invalidate",
                                                    "init", "restore", "main restore"}));
    EXPECT_EQ(fake.devicesCreated, 2);
    EXPECT_EQ(gWindowed, 1);
    EXPECT_EQ(gAppReady, 1);
    EXPECT_TRUE(fake.lastParameters.Windowed);
    EXPECT_TRUE(gShown.empty());

    // A surface someone forgot to release keeps the device alive: fatal.
    IDirect3DSurface8* leaked = nullptr;
    // The surface holds a reference to its device, so releasing the device cannot bring the count
    // to 0.
    ASSERT_EQ(gD3DDevice->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &leaked), D3D_OK);
    App_ForceWindowed();
    EXPECT_EQ(gShown, (std::vector<std::string>{"A D3D object has a non-zero reference\r\ncount."
                                                "\r\n\r\nThis application will now exit."}));
    EXPECT_EQ(gCloses, 1);
    // The framework drops its pointer even though the leaked surface still keeps the device alive,
    // so no new device exists after the error.
    EXPECT_EQ(gD3DDevice, nullptr);
    EXPECT_EQ(leaked->Release(), 0u); // the last reference: the device goes with it
}

TEST_F(DeviceTest, SetFullScreenFindsTheModeOnce) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);

    // No such size: nothing changes.
    EXPECT_EQ(SetFullScreen(1600, 1200, 32), 0);
    EXPECT_EQ(gWindowed, 1);

    // 24 bits do not exist: the last 1024 x 768 mode of the sorted list (X8R8G8B8).
    EXPECT_EQ(SetFullScreen(1024, 768, 24), 0);
    EXPECT_EQ(gWindowed, 0);
    EXPECT_EQ(gCurrentMode->Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(gBlackFrames, 3);
    EXPECT_EQ(gAppReady, 1);
    EXPECT_TRUE(Recorded("Reset(1024x768, format 22, windowed 0)"));
    EXPECT_EQ(gScreenWidth, 1024);

    // The mode in use: nothing happens, no black frames.
    gBlackFrames = 0;
    // The earlier reset is still in the recorder and would make the check below fail, so the calls
    // are cleared first.
    D3D8Record_Recorder(gD3DDevice)->ClearCalls();
    EXPECT_EQ(SetFullScreen(1024, 768, 32), 0);
    EXPECT_EQ(gBlackFrames, 0);
    EXPECT_FALSE(Recorded("Reset(1024x768, format 22, windowed 0)"));

    EXPECT_EQ(SetFullScreen(800, 600, 16), 0);
    EXPECT_EQ(gCurrentMode->Format, D3DFMT_R5G6B5);
    EXPECT_EQ(App_GetNumModes(), 5);
    DWORD w = 0, h = 0, bpp = 0;
    // Index 4 is the last of the five sorted modes, 1280x1024 in X8R8G8B8, which counts as 32
    // bits.
    App_GetMode(4, &w, &h, &bpp);
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(bpp, 32u);
}

TEST_F(DeviceTest, ToggleFullScreenAndBack) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    // Going to full screen takes the size from the start mode, 1024 x 768; coming back takes it
    // from the 800 x 600 client area.
    ASSERT_EQ(App_ToggleFullScreen(), 0);
    EXPECT_EQ(gWindowed, 0);
    EXPECT_TRUE(Recorded("Reset(1024x768, format 22, windowed 0)"));
    ASSERT_EQ(App_ToggleFullScreen(), 0);
    EXPECT_EQ(gWindowed, 1);
    EXPECT_TRUE(Recorded("Reset(800x600, format 22, windowed 1)"));
    EXPECT_EQ(gAppReady, 1);

    // A reset that fails on the way to full screen is the caller's to end the program.
    D3D8Test_FailResets(1);
    EXPECT_EQ(App_ToggleFullScreen(), E_FAIL);
    // Without a device that can render windowed, toggling does nothing.
    gWindowedCapable = 0;
    EXPECT_EQ(App_ToggleFullScreen(), 0);
}

TEST_F(DeviceTest, Begin2DStates) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    App_Begin2D();
    // The alpha test with GREATER and reference 0 drops just the fully transparent pixels: alpha 0
    // fails and alpha 1 passes.
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                  {D3DRS_ALPHATESTENABLE, TRUE},
                  {D3DRS_ALPHAREF, 0},
                  {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
                  {D3DRS_TEXTUREFACTOR, 0x7FFFFFFF},
                  {D3DRS_SPECULARENABLE, TRUE},
                  {D3DRS_ZWRITEENABLE, TRUE},
                  {D3DRS_ZBIAS, 0},
                  {D3DRS_LIGHTING, FALSE}};
    for (const auto& s : states)
        EXPECT_EQ(RenderState(s.state), s.value) << s.state;
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG2), (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), (DWORD)D3DTEXF_NONE);
    // Disabling stage 1 ends the texture cascade after stage 0, so a second texture left by 3D
    // drawing cannot tint the 2D output.
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), (DWORD)D3DTOP_DISABLE);
    // The material is full ambient with black diffuse; its diffuse alpha stays at 1 so that it
    // remains opaque.
    D3DMATERIAL8 material;
    gD3DDevice->GetMaterial(&material);
    EXPECT_EQ(material.Ambient.r, 1.0f);
    EXPECT_EQ(material.Diffuse.r, 0.0f);
    EXPECT_EQ(material.Diffuse.a, 1.0f);
    EXPECT_EQ(material.Power, 0.0f);
}

TEST_F(DeviceTest, DeviceCursorFromCursorBits) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    ID3D8Recorder* recorder = D3D8Record_Recorder(gD3DDevice);

    // Monochrome 2 x 2: AND rows, then XOR rows, each padded to 4 bytes. Pixel (0,0) is
    // transparent (AND set); (1,0) white; (0,1) and (1,1) black.
    const BYTE mono[4 * 4] = {0x80, 0, 0, 0, 0x00, 0, 0, 0, 0x40, 0, 0, 0, 0x00, 0, 0, 0};
    // The height is 4 for a 2 x 2 cursor, since a monochrome bitmap stacks both masks. The
    // leftmost pixel is the highest bit: 0x80 in the first AND row is pixel 0, and 0x40 in the
    // first XOR row is pixel 1. The null colour pointer marks the cursor as monochrome.
    SCursorBits bits = {2, 4, 1, 0, mono, nullptr};
    EXPECT_EQ(App_SetDeviceCursorBits(gD3DDevice, bits), D3D_OK);
    EXPECT_TRUE(Recorded("SetCursorProperties(1, 0, 2x2)"));
    EXPECT_EQ(recorder->CursorPixels(),
              (std::vector<DWORD>{0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000}));

    // Colour 2 x 1: the mask picks transparency, the colour bits the rest (opaque).
    const BYTE mask[4] = {0x40, 0, 0, 0};
    // The top byte is 0 in the source and must become 0xFF for an opaque pixel. The mask's 0x40
    // marks pixel 1, so its colour is discarded and it arrives as 0.
    const DWORD colour[2] = {0x00123456, 0x00ABCDEF};
    SCursorBits colourBits = {2, 1, 0, 0, mask, colour};
    EXPECT_EQ(App_SetDeviceCursorBits(gD3DDevice, colourBits), D3D_OK);
    EXPECT_EQ(recorder->CursorPixels(), (std::vector<DWORD>{0xFF123456, 0x00000000}));

    // No cursor, no bits.
    EXPECT_EQ(App_SetDeviceCursor(gD3DDevice, nullptr), E_FAIL);
}

TEST_F(DeviceTest, TheArrowCursorReachesTheDevice) {
    fake.adapters = {StandardAdapter()};
    ASSERT_EQ(BuildDeviceList(), 0);
    ASSERT_EQ(Init3dEnv(), 0);
    ID3D8Recorder* recorder = D3D8Record_Recorder(gD3DDevice);
    // A stock cursor is shared by the system, so the test does not destroy it.
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);

    // A full-screen game draws the pointer through the device: the arrow's own pixels,
    // hot spot at its tip, must arrive there.
    ASSERT_EQ(App_SetDeviceCursor(gD3DDevice, arrow), D3D_OK);
    EXPECT_TRUE(Recorded("SetCursorProperties(0, 0, 32x32)"));
    const std::vector<DWORD> pixels = recorder->CursorPixels();
    // Has to stop the test on a mismatch, because the lines below index the vector directly as row
    // * 32 + column; row 2, column 1 is element 65.
    ASSERT_EQ(pixels.size(), 32u * 32u);
    EXPECT_EQ(pixels[0 * 32 + 0], 0xFF000000u); // the outline at the tip
    EXPECT_EQ(pixels[2 * 32 + 1], 0xFFFFFFFFu); // the white fill below it
    EXPECT_EQ(pixels[2 * 32 + 2], 0xFF000000u); // the outline beside the fill
    EXPECT_EQ(pixels[0 * 32 + 5], 0x00000000u); // right of the tip: transparent
    EXPECT_EQ(pixels[31 * 32 + 31], 0x00000000u);
}

} // namespace
