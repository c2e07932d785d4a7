/*
 * Chooses a Direct3D 8 adapter, display mode and depth format, creates the device, and moves it
 * between a window and full screen. BuildDeviceList fills gAdapters; Init3dEnv turns the current
 * entry into gPresentParams and a device; SetFullScreen and App_ToggleFullScreen later rewrite
 * those parameters and go through App_Reset3dEnv. Code that owns device resources takes part
 * through gHooks, which release before a reset and restore after it. The remaining functions set
 * the shared 2D states, report errors on a restored desktop and turn a Windows cursor into a
 * device cursor.
 */
#include "core/d3dapp.h"

#include "core/report.h"
#include "core/trace.h"
#include "platform/win32/gdi.h"
#include "platform/win32/threads.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Entries below m_dwNumAdapters are complete; the one after them may hold the remains of an
// adapter that BuildDeviceList gave up on.
D3DAdapterInfo gAdapters[DEVICE_MAX_ADAPTERS];
DWORD m_dwNumAdapters = 0;
DWORD gCurrentAdapter = 0;
int m_bUseDepthBuffer = 1;
// Working values, not constants: FindDepthFormat overwrites both minimums for each format it
// tries, and App_ChooseDepthFormat reads them from here.
DWORD m_dwMinDepthBits = 15;
DWORD m_dwMinStencilBits = 1;
int gWindowedCapable = 0;
DWORD gFullScreenWidth = 800, gFullScreenHeight = 600, gFullScreenBpp = 32;
D3DCOLOR gBackgroundColor = 0xED9D54;
D3DPRESENT_PARAMETERS gPresentParams;
// Points into the modes of an entry in gAdapters and is not owned. Init3dEnv and SetFullScreen set
// it.
D3DModeInfo* gCurrentMode = nullptr;
// A counted reference taken by App_RestoreDeviceObjects. Direct3D 8 refuses a Reset while it is
// held, so ReleaseBackBuffer has to come first.
IDirect3DSurface8* gBackBuffer = nullptr;
D3DSURFACE_DESC gBackBufferDesc;
D3DFORMAT gBackBufferFormat = D3DFMT_UNKNOWN;
int gBackBufferBpp = 0;
D3DSURFACE_DESC gDepthStencilDesc;
D3DCAPS8 gDeviceCaps;
int gStencilBits = 0;
UINT gTextureMemBefore = 0, gTextureMemAfter = 0;
int gScreenWidth = 800, gScreenHeight = 600;

namespace {

// Each hook is optional. The window, display-mode and report hooks replace a system or library
// call that runs when they are null; the others are simply skipped.
SDeviceHooks gHooks = {};

// A missing hook counts as success, so callers can test the result with FAILED without looking at
// the pointer.
HRESULT CallHook(HRESULT (*hook)()) {
    return hook ? hook() : 0;
}

// SendMessageA comes back only after the window procedure has handled WM_CLOSE, so the window may
// already be destroyed when this returns.
void CloseWindow(HWND window) {
    if (gHooks.closeWindow)
        gHooks.closeWindow(window);
    else if (window)
        SendMessageA(window, WM_CLOSE, 0, 0);
}

void RestoreDesktopMode() {
    if (gHooks.changeDisplaySettings)
        gHooks.changeDisplaySettings(nullptr, 0);
    else
        ChangeDisplaySettingsA(nullptr, 0);
}

void ShowErrorReport(const char* text) {
    if (gHooks.showErrorReport)
        gHooks.showErrorReport(text);
    else
        ErrorReport_Show(text);
}

// gCurrentAdapter is an index into gAdapters, not a Direct3D ordinal. The two differ once
// BuildDeviceList has skipped an adapter, which is why device creation uses AdapterOrdinal.
D3DAdapterInfo* CurrentAdapter() {
    return &gAdapters[gCurrentAdapter];
}

D3DDeviceInfo* CurrentDevice() {
    D3DAdapterInfo* adapter = CurrentAdapter();
    return &adapter->devices[adapter->dwCurrentDevice];
}

int StencilBitsOf(D3DFORMAT depthFormat) {
    switch (depthFormat) {
    case D3DFMT_D15S1:
        return 1;
    case D3DFMT_D24S8:
        return 8;
    case D3DFMT_D24X4S4:
        return 4;
    default:
        return 0;
    }
}

int SortModes(const void* a, const void* b) {
    return App_CompareModes(static_cast<const D3DDISPLAYMODE*>(a),
                            static_cast<const D3DDISPLAYMODE*>(b));
}

// The depth-stencil format for one display format: at least 24 depth bits, else at
// least 15, else at least 15 without stencil. Each try starts from the stencil minimum
// the application asked for.
int FindDepthFormat(UINT adapter, D3DFORMAT format, DWORD askedStencilBits,
                    D3DFORMAT* depthFormat) {
    // With 1 stencil bit asked, the first try can give D24S8 or D24X4S4, the second adds D15S1,
    // and the third, with the stencil minimum at 0, starts with D16. The globals keep the values
    // of the last try, so the asked minimum has to come in as a parameter.
    m_dwMinStencilBits = askedStencilBits;
    m_dwMinDepthBits = 24;
    if (App_ChooseDepthFormat(adapter, D3DDEVTYPE_HAL, format, depthFormat))
        return 1;
    m_dwMinDepthBits = 15;
    if (App_ChooseDepthFormat(adapter, D3DDEVTYPE_HAL, format, depthFormat))
        return 1;
    m_dwMinStencilBits = 0;
    return App_ChooseDepthFormat(adapter, D3DDEVTYPE_HAL, format, depthFormat);
}

// Direct3D accepts the pure-device flag only together with hardware vertex processing, so it is
// looked at only inside that branch. A pure device does not answer most state queries, so drawing
// code has to set states outright and not read them back.
DWORD BehaviourFlags(const D3DCAPS8& caps) {
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
            return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        return D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }
    return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// One adapter's distinct modes of at least 800 x 600, sorted, and their formats with the
// desktop format first.
struct SAdapterModes {
    D3DDISPLAYMODE modes[DEVICE_MAX_MODES];
    DWORD numModes;
    // BuildDeviceList keeps its own arrays of 32 entries indexed like this one, so these sizes
    // have to change together.
    D3DFORMAT formats[32];
    DWORD numFormats;
};

void CollectModes(UINT adapter, const D3DDISPLAYMODE& desktop, SAdapterModes* list) {
    list->numModes = 0;
    list->numFormats = 0;
    // The desktop format is listed even when no accepted mode uses it, because the test for
    // windowed use needs to know whether it works.
    list->formats[list->numFormats++] = desktop.Format;
    UINT count = gD3D->GetAdapterModeCount(adapter);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode;
        if (FAILED(gD3D->EnumAdapterModes(adapter, i, &mode)))
            continue;
        if (mode.Width < 800 || mode.Height < 600)
            continue;
        bool known = false;
        for (DWORD m = 0; m < list->numModes && !known; ++m)
            known = list->modes[m].Width == mode.Width && list->modes[m].Height == mode.Height &&
                    list->modes[m].Format == mode.Format;
        // Refresh rates are not told apart; beyond the list's room further modes are
        // left out (no display has that many distinct sizes).
        if (known || list->numModes >= DEVICE_MAX_MODES)
            continue;
        list->modes[list->numModes++] = mode;
        bool formatKnown = false;
        for (DWORD f = 0; f < list->numFormats && !formatKnown; ++f)
            formatKnown = list->formats[f] == mode.Format;
        // Once 32 formats are held, a mode in a further format stays in the mode list but finds no
        // partner in BuildDeviceList and is dropped there.
        if (!formatKnown && list->numFormats < 32)
            list->formats[list->numFormats++] = mode.Format;
    }
    std::qsort(list->modes, list->numModes, sizeof(D3DDISPLAYMODE), SortModes);
}

// The start mode: the requested size and depth; else the requested size above 15 bits;
// else the first.
DWORD ChooseStartMode(const D3DDeviceInfo& device) {
    for (DWORD m = 0; m < device.dwNumModes; ++m) {
        const D3DModeInfo& mode = device.modes[m];
        if (mode.Width == gFullScreenWidth && mode.Height == gFullScreenHeight &&
            (DWORD)Device_FormatBpp(mode.Format) == gFullScreenBpp)
            return m;
    }
    // This pass takes the first match in sorted order, which puts higher format numbers first. If
    // 24 bits are asked and the display offers 16 and 32, R5G6B5 (23) stands before X8R8G8B8 (22),
    // so the 16-bit mode is chosen.
    for (DWORD m = 0; m < device.dwNumModes; ++m) {
        const D3DModeInfo& mode = device.modes[m];
        if (mode.Width == gFullScreenWidth && mode.Height == gFullScreenHeight &&
            Device_FormatBpp(mode.Format) > 15)
            return m;
    }
    // This is also the answer for an empty list; BuildDeviceList then leaves dwNumDevices at 0 and
    // does not count the adapter.
    return 0;
}

// Fills presentation parameters for full screen in the current mode, or for the window
// at its client size in the desktop format.
void FillPresentParams(int windowed) {
    // Writes only what depends on the mode and window. The back-buffer count, swap effect and
    // depth-buffer switch stay as Init3dEnv set them, and gCurrentMode must already point to a
    // mode, even for a window, because the depth format comes from it.
    D3DDeviceInfo* device = CurrentDevice();
    gPresentParams.Windowed = windowed;
    gPresentParams.MultiSampleType = device->MultiSampleType;
    gPresentParams.AutoDepthStencilFormat = gCurrentMode->DepthStencilFormat;
    gPresentParams.hDeviceWindow = gHWnd;
    if (windowed) {
        gPresentParams.BackBufferWidth = (UINT)(gClientRect.right - gClientRect.left);
        gPresentParams.BackBufferHeight = (UINT)(gClientRect.bottom - gClientRect.top);
        gPresentParams.BackBufferFormat = CurrentAdapter()->d3ddmDesktop.Format;
    } else {
        gPresentParams.BackBufferWidth = gCurrentMode->Width;
        gPresentParams.BackBufferHeight = gCurrentMode->Height;
        gPresentParams.BackBufferFormat = gCurrentMode->Format;
    }
}

// Used after the device has been created or reset for a window, when the desktop's own mode is
// back and gWindowRect applies again. HWND_NOTOPMOST drops any topmost state left from full
// screen.
void PlaceWindow() {
    SetWindowPos(gHWnd, HWND_NOTOPMOST, gWindowRect.left, gWindowRect.top,
                 gWindowRect.right - gWindowRect.left, gWindowRect.bottom - gWindowRect.top,
                 SWP_SHOWWINDOW);
}

// Clearing the pointer allows a call when nothing is held, for example after
// App_RestoreDeviceObjects failed to get the surface.
void ReleaseBackBuffer() {
    if (gBackBuffer) {
        gBackBuffer->Release();
        gBackBuffer = nullptr;
    }
}

// Frees every device object short of the device itself (a change of device follows).
void ReleaseDeviceObjects() {
    // The hooks' results are ignored because the device is given up whatever they say. The device
    // pointer itself is not used here, so this also runs when there is none.
    CallHook(gHooks.invalidateResources);
    CallHook(gHooks.deleteResources);
    ReleaseBackBuffer();
    CallHook(gHooks.invalidateMain);
}

// Holds gDeviceMutex for the length of a scope, so early returns give it back too; without a mutex
// it does nothing. A Win32 mutex can be taken again by the thread that owns it, so nested locking
// on one thread does not block.
class CDeviceMutexLock {
public:
    CDeviceMutexLock() {
        if (gDeviceMutex)
            WaitForSingleObject(gDeviceMutex, INFINITE);
    }
    ~CDeviceMutexLock() {
        if (gDeviceMutex)
            ReleaseMutex(gDeviceMutex);
    }
};

} // namespace

const SDeviceHooks& Device_GetHooks() {
    return gHooks;
}

// Replaces the whole set. To change a single hook, copy the result of Device_GetHooks, edit the
// copy and pass it in, or the others are lost.
void Device_SetHooks(const SDeviceHooks& hooks) {
    gHooks = hooks;
}

// Counts stored bits, not colour bits: X8R8G8B8 gives 32 and X1R5G5B5 gives 16. An unlisted format
// gives 0, which fails the above-15 test in ChooseStartMode.
int Device_FormatBpp(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
        return 8;
    default:
        return 0;
    }
}

// Formats run from high number to low, sizes from small to large: 800 x 600 precedes 1024 x 768
// within one format. The mode searches depend on this order when several modes fit. Refresh rate
// is not compared.
int App_CompareModes(const D3DDISPLAYMODE* a, const D3DDISPLAYMODE* b) {
    if (a->Format != b->Format)
        return (int)a->Format > (int)b->Format ? -1 : 1;
    if (a->Width != b->Width)
        return a->Width < b->Width ? -1 : 1;
    if (a->Height != b->Height)
        return a->Height < b->Height ? -1 : 1;
    return 0;
}

// Returns 1 with the first candidate that meets both global minimums and that the driver accepts
// for this format, or 0 with *depthFormat left as it was.
int App_ChooseDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthFormat) {
    struct SCandidate {
        D3DFORMAT depth;
        DWORD depthBits;
        DWORD stencilBits; // the most stencil the format satisfies
        bool noStencilOnly;
    };
    // The order is the preference. With minimums of 15 depth bits and no stencil, D16 is tried
    // first and wins even on hardware that also offers 24 or 32 bits.
    static const SCandidate kCandidates[] = {
        {D3DFMT_D16, 16, 0, true},    {D3DFMT_D15S1, 15, 1, false},   {D3DFMT_D24X8, 24, 0, true},
        {D3DFMT_D24S8, 24, 8, false}, {D3DFMT_D24X4S4, 24, 4, false}, {D3DFMT_D32, 32, 0, true},
    };
    for (const SCandidate& c : kCandidates) {
        if (m_dwMinDepthBits > c.depthBits)
            continue;
        // A stencil minimum of 1 rules out D16, D24X8 and D32 but lets D15S1 through; a minimum of
        // 5 leaves only D24S8.
        if (c.noStencilOnly ? m_dwMinStencilBits != 0 : m_dwMinStencilBits > c.stencilBits)
            continue;
        // Two questions: whether the format exists as a depth surface on this display, and whether
        // it may be paired with a render target of the display's own format. Either can fail
        // alone.
        if (SUCCEEDED(gD3D->CheckDeviceFormat(adapter, type, format, D3DUSAGE_DEPTHSTENCIL,
                                              D3DRTYPE_SURFACE, c.depth)) &&
            SUCCEEDED(gD3D->CheckDepthStencilMatch(adapter, type, format, format, c.depth))) {
            *depthFormat = c.depth;
            return 1;
        }
    }
    return 0;
}

// Needs gD3D. Rebuilds the list and picks the current adapter and device.
// D3DAPPERR_NOCOMPATIBLEDEVICES means the list is empty, whereas D3DAPPERR_NOWINDOWABLEDEVICES
// comes with a filled list whose first entry is set up for full screen, so a caller can still go
// on from it.
HRESULT BuildDeviceList() {
    // Read once before the loop because FindDepthFormat may leave the global at 0, which would
    // otherwise become the request for the next format.
    const DWORD askedStencilBits = m_dwMinStencilBits;
    m_dwNumAdapters = 0;
    gWindowedCapable = 0;
    UINT adapterCount = gD3D->GetAdapterCount();
    if (adapterCount > DEVICE_MAX_ADAPTERS)
        adapterCount = DEVICE_MAX_ADAPTERS;
    SAdapterModes* list = new SAdapterModes;
    for (UINT adapter = 0; adapter < adapterCount; ++adapter) {
        // Indexed by the number accepted so far, so an adapter that fails a later step is
        // overwritten by the next one and the list has no gaps.
        D3DAdapterInfo* info = &gAdapters[m_dwNumAdapters];
        std::memset(info, 0, sizeof(*info));
        info->AdapterOrdinal = adapter;
        gD3D->GetAdapterIdentifier(adapter, D3DENUM_NO_WHQL_LEVEL, &info->d3dAdapterIdentifier);
        if (FAILED(gD3D->GetAdapterDisplayMode(adapter, &info->d3ddmDesktop)))
            continue;
        CollectModes(adapter, info->d3ddmDesktop, list);

        // Only the hardware device is listed.
        D3DDeviceInfo* device = &info->devices[0];
        device->DeviceType = D3DDEVTYPE_HAL;
        device->strDesc = "HAL";
        device->MultiSampleType = D3DMULTISAMPLE_NONE;
        if (FAILED(gD3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &device->d3dCaps)))
            continue;
        bool usable[32] = {};
        DWORD behaviour[32] = {};
        D3DFORMAT depth[32] = {};
        bool desktopUsable = false;
        for (DWORD f = 0; f < list->numFormats; ++f) {
            D3DFORMAT format = list->formats[f];
            // The final FALSE asks about full-screen use; windowed use is decided after the loops
            // from desktopUsable and the device caps.
            usable[f] =
                SUCCEEDED(gD3D->CheckDeviceType(adapter, D3DDEVTYPE_HAL, format, format, FALSE));
            behaviour[f] = BehaviourFlags(device->d3dCaps);
            // Without a depth buffer, depth[f] stays 0, which is D3DFMT_UNKNOWN, and no format is
            // turned down for lack of a depth match.
            if (usable[f] && m_bUseDepthBuffer)
                usable[f] = FindDepthFormat(adapter, format, askedStencilBits, &depth[f]) != 0;
            if (usable[f] && format == info->d3ddmDesktop.Format)
                desktopUsable = true;
        }
        // Looping over modes on the outside keeps the sorted order in device->modes. The formats
        // are distinct, so a mode matches at most one and the break ends a finished search.
        for (DWORD m = 0; m < list->numModes; ++m) {
            for (DWORD f = 0; f < list->numFormats; ++f) {
                if (list->formats[f] != list->modes[m].Format || !usable[f])
                    continue;
                D3DModeInfo& mode = device->modes[device->dwNumModes++];
                mode.Width = list->modes[m].Width;
                mode.Height = list->modes[m].Height;
                mode.Format = list->modes[m].Format;
                mode.dwBehavior = behaviour[f];
                mode.DepthStencilFormat = depth[f];
                break;
            }
        }
        device->dwCurrentMode = ChooseStartMode(*device);
        // A window shares the desktop's display mode, so the desktop format must have passed the
        // checks above in addition to the driver's caps bit.
        if (desktopUsable && (device->d3dCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) {
            device->bCanDoWindowed = 1;
            device->bWindowed = 1;
            gWindowedCapable = 1;
        }
        if (device->dwNumModes > 0)
            info->dwNumDevices = 1;
        if (info->dwNumDevices > 0)
            ++m_dwNumAdapters;
    }
    delete list;

    if (m_dwNumAdapters == 0)
        return D3DAPPERR_NOCOMPATIBLEDEVICES;
    if (!gWindowedCapable) {
        gWindowed = 0;
        gCurrentAdapter = 0;
        gAdapters[0].dwCurrentDevice = 0;
        gAdapters[0].devices[0].bWindowed = 0;
        return D3DAPPERR_NOWINDOWABLEDEVICES;
    }
    // The first device that can run in a window becomes current even when the game starts in full
    // screen, which keeps later toggling on the same device.
    for (DWORD a = 0; a < m_dwNumAdapters; ++a) {
        for (DWORD d = 0; d < gAdapters[a].dwNumDevices; ++d) {
            if (gAdapters[a].devices[d].bCanDoWindowed) {
                gCurrentAdapter = a;
                gAdapters[a].dwCurrentDevice = d;
                gAdapters[a].devices[d].bWindowed = gWindowed;
                return 0;
            }
        }
    }
    return 0;
}

// The style call replaces all style bits, so WS_VISIBLE is named for full screen; without it the
// window would lose its visible bit.
void App_UpdateWindowStyle() {
    if (!gHWnd)
        return;
    if (gWindowed)
        SetWindowLongA(gHWnd, GWL_STYLE, (LONG)gWindowStyle);
    else
        SetWindowLongA(gHWnd, GWL_STYLE, (LONG)(WS_POPUP | WS_VISIBLE));
}

// Creates the device for the current list entry and loads its resources, so BuildDeviceList must
// have run. Failures come back as E_FAIL with gD3DDevice null. Success sets gAppActive but not
// gAppReady, which App_ForceWindowed raises itself afterwards.
HRESULT Init3dEnv() {
    D3DAdapterInfo* adapter = CurrentAdapter();
    D3DDeviceInfo* device = CurrentDevice();
    gCurrentMode = &device->modes[device->dwCurrentMode];
    App_UpdateWindowStyle();

    // Fields not set below stay 0, which asks Direct3D for the default refresh rate and
    // presentation interval.
    std::memset(&gPresentParams, 0, sizeof(gPresentParams));
    gPresentParams.BackBufferCount = 1;
    // With this swap effect the back buffer's content is undefined after each Present, so a frame
    // cannot build on the previous one.
    gPresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    gPresentParams.EnableAutoDepthStencil = m_bUseDepthBuffer;
    gPresentParams.Flags = 0;
    FillPresentParams(gWindowed);
    gScreenWidth = (int)gPresentParams.BackBufferWidth;
    gScreenHeight = (int)gPresentParams.BackBufferHeight;
    gBackBufferBpp = Device_FormatBpp(gPresentParams.BackBufferFormat);
    gStencilBits = m_bUseDepthBuffer ? StencilBitsOf(gPresentParams.AutoDepthStencilFormat) : 0;

    // Never D3DCREATE_FPU_PRESERVE or D3DCREATE_MULTITHREADED: the simulation's results
    // were recorded with the floating-point unit as the device leaves it.
    HRESULT result = gD3D->CreateDevice(adapter->AdapterOrdinal, device->DeviceType, gHWnd,
                                        gCurrentMode->dwBehavior, &gPresentParams, &gD3DDevice);
    if (FAILED(result)) {
        gD3DDevice = nullptr;
        App_RestoreDisplayAndShow("CreateDevice Failed.\n", "Error!", 0);
        return E_FAIL;
    }
    if (gWindowed)
        PlaceWindow();

    gD3DDevice->GetDeviceCaps(&gDeviceCaps);
    IDirect3DSurface8* surface = nullptr;
    // Only the description is wanted here, so the reference is returned at once; the lasting one
    // is taken in App_RestoreDeviceObjects.
    if (SUCCEEDED(gD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        surface->GetDesc(&gBackBufferDesc);
        gBackBufferFormat = gBackBufferDesc.Format;
        surface->Release();
    }
    // Cleared first so that a device without a depth surface leaves an empty description and not
    // that of an earlier device.
    std::memset(&gDepthStencilDesc, 0, sizeof(gDepthStencilDesc));
    if (SUCCEEDED(gD3DDevice->GetDepthStencilSurface(&surface))) {
        surface->GetDesc(&gDepthStencilDesc);
        surface->Release();
    }
    if (gHooks.probePixelFormats)
        gHooks.probePixelFormats();
    App_UpdateCursor();
    // Taken before the resources are loaded and again at the end, so the two values that
    // App_LogScreenInfo prints show what loading used.
    gTextureMemBefore = gD3DDevice->GetAvailableTextureMem();

    // initResources runs once for each new device, while the restore hooks inside
    // App_RestoreDeviceObjects run again after each reset. A resource that a Reset destroys
    // belongs in the latter.
    HRESULT init = CallHook(gHooks.initResources);
    HRESULT restore = SUCCEEDED(init) ? App_RestoreDeviceObjects() : init;
    if (FAILED(restore)) {
        // Device resources hold references to the device, so they are let go before it; otherwise
        // its Release would not be the last and the device would live on.
        CallHook(gHooks.invalidateResources);
        ReleaseBackBuffer();
        CallHook(gHooks.invalidateMain);
        CallHook(gHooks.deleteResources);
        gD3DDevice->Release();
        gD3DDevice = nullptr;
        return E_FAIL;
    }

    // Clear fails when asked for D3DCLEAR_ZBUFFER without a depth buffer. The colour constant has
    // no alpha byte, so the call below adds a full one.
    DWORD flags = D3DCLEAR_TARGET | (m_bUseDepthBuffer ? D3DCLEAR_ZBUFFER : 0);
    gD3DDevice->Clear(0, nullptr, flags, 0xFF000000 | gBackgroundColor, 1.0f, 0);
    gTextureMemAfter = gD3DDevice->GetAvailableTextureMem();
    gAppActive = 1;
    return 0;
}

// Shared by creation and reset. GetBackBuffer adds a reference, so an older gBackBuffer must be
// released before this call. The layout hook runs before the resource hooks, which can therefore
// rely on the new screen size. If a resource hook fails, the back-buffer reference is still held
// on return.
HRESULT App_RestoreDeviceObjects() {
    HRESULT result = gD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &gBackBuffer);
    if (FAILED(result)) {
        gBackBuffer = nullptr;
        return result;
    }
    gBackBuffer->GetDesc(&gBackBufferDesc);
    gBackBufferFormat = gBackBufferDesc.Format;
    if (gHooks.setFullScreenLayout)
        gHooks.setFullScreenLayout();

    // A Reset puts render and texture states back to Direct3D's defaults, so they are set here
    // each time and not just once at creation.
    IDirect3DDevice8* d = gD3DDevice;
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha comes from the texture alone here; App_Begin2D switches to texture times vertex alpha.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    const float lodBias = -2.0f;
    DWORD lodBiasBits;
    // The state takes a DWORD holding the float's bits, so -2.0f travels as 0xC0000000. A plain
    // cast would convert the number instead. The negative bias picks more detailed mip levels.
    std::memcpy(&lodBiasBits, &lodBias, sizeof(lodBiasBits));
    d->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, lodBiasBits);

    d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

    result = CallHook(gHooks.restoreResources);
    if (FAILED(result))
        return result;
    return CallHook(gHooks.restoreMain);
}

// Applies gPresentParams, which the caller has to fill beforehand, to the existing device. A Reset
// fails while default-pool resources or the back buffer are held, hence the releases first. An
// error returns at once and does not bring the former mode or the released resources back.
HRESULT App_Reset3dEnv() {
    HRESULT result = CallHook(gHooks.invalidateResources);
    if (FAILED(result))
        return result;
    ReleaseBackBuffer();
    result = CallHook(gHooks.invalidateMain);
    if (FAILED(result))
        return result;
    result = gD3DDevice->Reset(&gPresentParams);
    if (FAILED(result))
        return result;
    IDirect3DSurface8* surface = nullptr;
    result = gD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
    if (FAILED(result))
        return result;
    surface->GetDesc(&gBackBufferDesc);
    surface->Release();
    // Taken from the real surface because Direct3D chooses the size itself when a windowed request
    // has a width or height of 0.
    gScreenWidth = (int)gBackBufferDesc.Width;
    gScreenHeight = (int)gBackBufferDesc.Height;
    App_UpdateCursor();
    gTextureMemBefore = gD3DDevice->GetAvailableTextureMem();
    result = App_RestoreDeviceObjects();
    if (FAILED(result))
        return result;
    gTextureMemAfter = gD3DDevice->GetAvailableTextureMem();
    return 0;
}

// An exact depth match ends the search; otherwise the last mode of that size is used. If 24 bits
// are asked and 16 and 32 exist, the sort puts X8R8G8B8 last, so the 32-bit mode is taken, unlike
// in ChooseStartMode.
HRESULT SetFullScreen(DWORD width, DWORD height, DWORD bitsPerPixel) {
    D3DDeviceInfo* device = CurrentDevice();
    int newMode = -1, okMode = -1;
    for (DWORD m = 0; m < device->dwNumModes; ++m) {
        const D3DModeInfo& mode = device->modes[m];
        if (mode.Width != width || mode.Height != height)
            continue;
        okMode = (int)m;
        if ((DWORD)Device_FormatBpp(mode.Format) == bitsPerPixel) {
            newMode = (int)m;
            break;
        }
    }
    if (newMode < 0)
        newMode = okMode;
    // A size that is not in the list is no error: the result is 0 and nothing has changed, so
    // callers cannot tell it from a switch by the result.
    if (newMode < 0)
        return 0;
    if (!gWindowed && gCurrentMode == &device->modes[newMode])
        return 0;

    device->dwCurrentMode = (DWORD)newMode;
    gCurrentMode = &device->modes[newMode];
    gScreenWidth = (int)gCurrentMode->Width;
    gScreenHeight = (int)gCurrentMode->Height;
    // Lowered before any shared state changes and raised only after a successful reset, so a
    // failed switch leaves it at 0.
    gAppReady = 0;
    gWindowed = 0;
    device->bWindowed = 0;
    App_UpdateWindowStyle();
    FillPresentParams(0);
    if (FAILED(App_Reset3dEnv()))
        return E_FAIL;
    gAppReady = 1;
    gBlackFrames = 3;
    return 0;
}

HRESULT App_ToggleFullScreen() {
    if (!gWindowedCapable)
        return 0;
    CDeviceMutexLock lock;
    D3DDeviceInfo* device = CurrentDevice();
    // The current device cannot draw in a window, so a reset would not help; App_ForceWindowed
    // moves to one that can and builds a new device there.
    if (!gWindowed && !device->bCanDoWindowed) {
        App_ForceWindowed();
        return 0;
    }
    gAppReady = 0;
    gWindowed = !gWindowed;
    device->bWindowed = gWindowed;
    App_UpdateWindowStyle();
    FillPresentParams(gWindowed);
    if (FAILED(App_Reset3dEnv())) {
        // gWindowed already has its new value, so this is the case of failing to enter full
        // screen, which is left to the caller. A failure on the way to a window is met by
        // rebuilding the device.
        if (!gWindowed)
            return E_FAIL;
        App_ForceWindowed();
        return 0;
    }
    if (gWindowed)
        PlaceWindow();
    gAppReady = 1;
    return 0;
}

// Replaces the device with a new windowed one, moving to the first windowable device if the
// current one is not. When there is none it returns with everything as it was. Other failures are
// shown to the user and close the window.
void App_ForceWindowed() {
    if (!CurrentDevice()->bCanDoWindowed) {
        bool found = false;
        for (DWORD a = 0; a < m_dwNumAdapters && !found; ++a) {
            for (DWORD d = 0; d < gAdapters[a].dwNumDevices && !found; ++d) {
                if (gAdapters[a].devices[d].bCanDoWindowed) {
                    gCurrentAdapter = a;
                    gAdapters[a].dwCurrentDevice = d;
                    found = true;
                }
            }
        }
        if (!found)
            return;
    }
    CurrentDevice()->bWindowed = 1;
    gWindowed = 1;
    gAppReady = 0;
    ReleaseDeviceObjects();
    if (gD3DDevice) {
        ULONG left = gD3DDevice->Release();
        gD3DDevice = nullptr;
        // Release returns the references that remain. Any left over mean that something still uses
        // the old device, so no second one is created and the game exits.
        if (left > 0) {
            DisplayErrorMsg(D3DAPPERR_NONZEROREFCOUNT, 1);
            return;
        }
    }
    HRESULT result = Init3dEnv();
    if (FAILED(result)) {
        DisplayErrorMsg(result, 1);
        return;
    }
    gAppReady = 1;
}

int App_GetNumModes() {
    return (int)CurrentDevice()->dwNumModes;
}

// Indices run from 0 to App_GetNumModes() - 1. For any other index the three outputs are not
// written, so the caller should set them beforehand.
void App_GetMode(int index, DWORD* width, DWORD* height, DWORD* bitsPerPixel) {
    const D3DDeviceInfo* device = CurrentDevice();
    if (index < 0 || (DWORD)index >= device->dwNumModes)
        return;
    const D3DModeInfo& mode = device->modes[index];
    *width = mode.Width;
    *height = mode.Height;
    *bitsPerPixel = (DWORD)Device_FormatBpp(mode.Format);
}

// Sets states outright and saves none of the old ones, so drawing that follows the 2D pass and
// needs other values has to set its own.
void App_Begin2D() {
    IDirect3DDevice8* d = gD3DDevice;
    if (!d)
        return;
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    // Without a mip filter only the top level is sampled, so the bias from
    // App_RestoreDeviceObjects does not blend in smaller levels.
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);

    d->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    // A disabled colour operation ends the texture stages here, so the result of stage 0 is what
    // reaches the blend.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Fully transparent pixels are not drawn (nor written to depth).
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Neither stage above reads the factor; it counts only for drawing that selects D3DTA_TFACTOR
    // as an argument.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x7FFFFFFF);
    d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ZBIAS, 0);

    D3DMATERIAL8 material;
    // Lighting is turned off below, so this material has no effect until something turns it on;
    // from then on only ambient light shows, as the other colours are black.
    std::memset(&material, 0, sizeof(material));
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 0.0f;
    d->SetMaterial(&material);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// --- Errors ------------------------------------------------------------------------------

namespace {

const char* ErrorText(HRESULT code) {
    // A failure HRESULT is negative as a signed number, so it is cast to match the unsigned case
    // labels. The returned texts are literals and must not be freed.
    switch ((uint32_t)code) {
    case 0x82000001u:
        return "Could not initialize Direct3D. Please check\r\nthat the latest version of DirectX "
               "is correctly\r\ninstalled on your system.\r\n";
    case 0x82000003u:
        return "Could not find any compatible Direct3D devices.\r\n";
    case 0x8200000Au:
        return "A D3D object has a non-zero reference\r\ncount.";
    case 0x8200000Cu:
        return "Could not reset the Direct3D device.";
    case 0x8007000Eu:
        return "Not enough memory.";
    case 0x8876017Cu:
        return "Not enough video memory.";
    default:
        return "Generic application error.";
    }
}

} // namespace

// The caption and flags are accepted but not used, and the result is 1 in every case.
int App_RestoreDisplayAndShow(const char* text, const char* /*caption*/, UINT /*flags*/) {
    // The desktop gets its own mode back before anything is shown, so that the report
    // is not hidden behind (or drawn into) a full-screen game.
    RestoreDesktopMode();
    if (gHWnd) {
        SetWindowPos(gHWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(gHWnd, SW_SHOWMINIMIZED);
    }
    ShowErrorReport(text);
    return 1;
}

// With exit at 0 this shows nothing and only hands the code back. Otherwise it reports first and
// closes the window afterwards, since closing may end the window that the report step minimises.
HRESULT DisplayErrorMsg(HRESULT code, int exit) {
    if (!exit)
        return code;
    static const char kExitText[] = "\r\n\r\nThis application will now exit.";
    const char* message = ErrorText(code);
    size_t length = std::strlen(message);
    // sizeof(kExitText) includes the terminating zero, so the sum needs no extra byte and the
    // second copy ends the string.
    char* text = static_cast<char*>(std::malloc(length + sizeof(kExitText)));
    if (!text)
        return code;
    std::memcpy(text, message, length);
    std::memcpy(text + length, kExitText, sizeof(kExitText));
    App_RestoreDisplayAndShow(text, "Error!", 0);
    std::free(text);
    CloseWindow(gHWnd);
    return code;
}

HRESULT App_Fatal(HRESULT code) {
    DisplayErrorMsg(code, 1);
    return code;
}

// --- Cursor ------------------------------------------------------------------------------

void App_ShowCursor(int show) {
    // Without a device only the wish is stored; Init3dEnv calls App_UpdateCursor after creation
    // and applies it then.
    gShowCursor = show;
    App_UpdateCursor();
}

void App_ClipCursor() {
    if (!gHWnd)
        return;
    RECT client;
    if (!GetClientRect(gHWnd, &client))
        return;
    // ClipCursor wants screen coordinates, but the client rectangle starts at 0, 0. An 800 x 600
    // client area whose corner is at 100, 50 on the screen gives 100, 50, 900, 650.
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(gHWnd, &topLeft);
    ClientToScreen(gHWnd, &bottomRight);
    RECT screen = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    ClipCursor(&screen);
}

// In full screen the device shows the cursor and the pointer is confined to the client area; in a
// window the device cursor is hidden, Windows shows its own and the confinement is lifted.
// Creation and reset both call this again.
void App_UpdateCursor() {
    if (!gD3DDevice)
        return;
    if (!gWindowed) {
        if (gArrowCursor)
            App_SetDeviceCursor(gD3DDevice, gArrowCursor);
        gD3DDevice->ShowCursor(gShowCursor ? TRUE : FALSE);
        App_ClipCursor();
    } else {
        gD3DDevice->ShowCursor(FALSE);
        SetCursor(gShowCursor ? gArrowCursor : nullptr);
        ClipCursor(nullptr);
    }
}

// A null colour pointer marks a monochrome cursor, whose mask stacks two halves: 64 mask rows then
// describe a cursor 32 high. Returns E_FAIL for a missing device or mask or an empty size.
HRESULT App_SetDeviceCursorBits(IDirect3DDevice8* device, const SCursorBits& bits) {
    const bool monochrome = bits.colour == nullptr;
    const int height = monochrome ? bits.maskHeight / 2 : bits.maskHeight;
    if (!device || !bits.mask || bits.width <= 0 || height <= 0)
        return E_FAIL;
    IDirect3DSurface8* surface = nullptr;
    HRESULT result =
        device->CreateImageSurface((UINT)bits.width, (UINT)height, D3DFMT_A8R8G8B8, &surface);
    if (FAILED(result))
        return result;
    D3DLOCKED_RECT locked;
    result = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(result)) {
        surface->Release();
        return result;
    }
    // Mask rows are padded to whole 32-bit words: a width of 32 needs 4 bytes, a width of 33 needs
    // 8.
    const int maskPitch = ((bits.width + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        // Rows are stepped in bytes by the surface's own pitch, which may be larger than four
        // times the width.
        DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) +
                                              (size_t)y * (size_t)locked.Pitch);
        for (int x = 0; x < bits.width; ++x) {
            // The leftmost pixel sits in the highest bit of its byte: x = 10 is read from byte 1,
            // bit 5.
            const int bit = 7 - (x & 7);
            const bool transparent = (bits.mask[y * maskPitch + x / 8] >> bit) & 1;
            DWORD colour;
            if (monochrome) {
                // The XOR half below the AND half: a set bit is white, a clear one black.
                bool white = (bits.mask[(y + height) * maskPitch + x / 8] >> bit) & 1;
                colour = white ? 0x00FFFFFF : 0x00000000;
            } else {
                colour = bits.colour[y * bits.width + x] & 0x00FFFFFF;
            }
            // Alpha comes from the mask alone; the source's top byte was dropped above. A
            // monochrome pixel with both bits set, which Windows would draw by inverting the
            // screen, becomes plain transparent.
            row[x] = transparent ? 0x00000000 : (0xFF000000 | colour);
        }
    }
    surface->UnlockRect();
    result = device->SetCursorProperties((UINT)bits.hotSpotX, (UINT)bits.hotSpotY, surface);
    surface->Release();
    return result;
}

namespace {

// A cursor's bitmaps as GDI gives them, in the layout App_SetDeviceCursorBits reads: the
// mask as 1-bit rows padded to 4 bytes (the AND rows, then for a monochrome cursor the XOR
// rows) and the colour pixels of a colour cursor.
struct SCursorImage {
    std::vector<BYTE> mask;
    std::vector<DWORD> colour;
    // Its pointers lead into the two vectors above, so they hold only while this object lives and
    // the vectors are not resized. A copy would still point into the original.
    SCursorBits bits = {};
};

// The 32-bit pixels of a bitmap, rows top-down; false when GDI cannot read it.
bool ReadBitmapPixels(HDC dc, HBITMAP bitmap, std::vector<DWORD>* pixels, int* width, int* height) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Without a pixel buffer and with a bit count of 0, GetDIBits only fills in the header, which
    // is how the size is learned.
    if (!GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS))
        return false;
    *width = info.bmiHeader.biWidth;
    *height = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    // The height limit is twice the width limit because a monochrome cursor's mask holds two
    // halves: a 256 x 256 cursor has 512 rows.
    if (*width <= 0 || *height <= 0 || *width > 256 || *height > 512)
        return false;
    pixels->assign((size_t)*width * (size_t)*height, 0);
    info.bmiHeader.biHeight = -*height; // top-down
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // GetDIBits returns the number of rows it copied, so a partial read also counts as failure.
    return GetDIBits(dc, bitmap, 0, (UINT)*height, pixels->data(), &info, DIB_RGB_COLORS) ==
           *height;
}

// GetIconInfo creates bitmaps that the caller has to delete. After it succeeds, failures are
// therefore carried in read down to the cleanup at the end and do not return early.
bool ReadCursorImage(HCURSOR cursor, SCursorImage* image) {
    ICONINFO icon;
    if (!cursor || !GetIconInfo(cursor, &icon))
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<DWORD> maskPixels;
    int width = 0, maskHeight = 0;
    bool read =
        dc && icon.hbmMask && ReadBitmapPixels(dc, icon.hbmMask, &maskPixels, &width, &maskHeight);
    // A colour cursor's mask has a single half, so both bitmaps must have the same size;
    // App_SetDeviceCursorBits indexes them with the same x and y.
    if (read && icon.hbmColor) {
        int colourWidth = 0, colourHeight = 0;
        read = ReadBitmapPixels(dc, icon.hbmColor, &image->colour, &colourWidth, &colourHeight) &&
               colourWidth == width && colourHeight == maskHeight;
    }
    if (read) {
        // Packs the 32-bit mask pixels back to one bit each, with the same row padding as the
        // reader expects. A pixel that is not black at x = 10 sets 0x20 in byte 1.
        const int pitch = ((width + 31) / 32) * 4;
        image->mask.assign((size_t)pitch * (size_t)maskHeight, 0);
        for (int y = 0; y < maskHeight; ++y)
            for (int x = 0; x < width; ++x)
                if (maskPixels[(size_t)y * width + x] & 0x00FFFFFF)
                    image->mask[(size_t)y * pitch + x / 8] |= (BYTE)(0x80 >> (x & 7));
        image->bits.width = width;
        image->bits.maskHeight = maskHeight;
        image->bits.hotSpotX = (int)icon.xHotspot;
        image->bits.hotSpotY = (int)icon.yHotspot;
        image->bits.mask = image->mask.data();
        image->bits.colour = icon.hbmColor ? image->colour.data() : nullptr;
    }
    if (dc)
        DeleteDC(dc);
    if (icon.hbmMask)
        DeleteObject(icon.hbmMask);
    if (icon.hbmColor)
        DeleteObject(icon.hbmColor);
    return read;
}

} // namespace

HRESULT App_SetDeviceCursor(IDirect3DDevice8* device, HCURSOR cursor) {
    SCursorImage image;
    if (!ReadCursorImage(cursor, &image))
        return E_FAIL; // no icon information
    // The image must outlive this call, because its bits only point into it.
    return App_SetDeviceCursorBits(device, image.bits);
}

void App_UpdateCursorInClient(int /*x*/, int /*y*/) {}

// --- Trace -------------------------------------------------------------------------------

void App_LogScreenInfo() {
    // The two memory figures date from the last device creation or reset, before and after
    // loading; they are not measured now.
    DebugTrace("Screen: %i x %i, texture memory %u / %u\n", gScreenWidth, gScreenHeight,
               gTextureMemBefore, gTextureMemAfter);
}

void App_DumpSurfaceDesc(const char* name, const D3DSURFACE_DESC* desc) {
    // Usage is a set of flags and is printed in hex; format and pool appear as their enum numbers.
    DebugTrace("%s: %u x %u format %d usage 0x%x pool %d\n", name, desc->Width, desc->Height,
               (int)desc->Format, desc->Usage, (int)desc->Pool);
}

void App_DumpCaps(const D3DCAPS8* caps) {
    DebugTrace("Caps: dev 0x%x caps2 0x%x texture 0x%x max %u x %u raster 0x%x\n", caps->DevCaps,
               caps->Caps2, caps->TextureCaps, caps->MaxTextureWidth, caps->MaxTextureHeight,
               caps->RasterCaps);
}
