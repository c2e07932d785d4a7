// The Direct3D device framework: the list of adapters, devices and display modes, the
// start mode and depth-stencil format, creating the device for the game window, resetting
// it (lost device, resize, display-mode change), switching between full screen and window,
// the device cursor, the default render states and the fatal error messages.
//
// The framework is free functions over globals. The window and the frame belong to the
// main loop (core/appstate.h holds the globals they share); the device resources of the
// graphics code and the main glue's own device objects are reached through hooks, since
// those modules are built on top of this one.
#pragma once

#include "core/appstate.h"
#include "platform/d3d8/d3d8.h"

// Framework result codes.
#define D3DAPPERR_NODIRECT3D ((HRESULT)0x82000001L)
#define D3DAPPERR_NOCOMPATIBLEDEVICES ((HRESULT)0x82000003L)
#define D3DAPPERR_NOWINDOWABLEDEVICES ((HRESULT)0x82000004L)
#define D3DAPPERR_NONZEROREFCOUNT ((HRESULT)0x8200000AL)
#define D3DAPPERR_RESETFAILED ((HRESULT)0x8200000CL)

#define DEVICE_MAX_ADAPTERS 10
#define DEVICE_MAX_DEVICES 5
#define DEVICE_MAX_MODES 150

struct D3DModeInfo {
    DWORD Width;
    DWORD Height;
    D3DFORMAT Format;
    DWORD dwBehavior; // D3DCREATE_* vertex processing flags for CreateDevice
    D3DFORMAT DepthStencilFormat;
};

struct D3DDeviceInfo {
    D3DDEVTYPE DeviceType;
    D3DCAPS8 d3dCaps;
    const char* strDesc; // "HAL"
    int bCanDoWindowed;
    DWORD dwNumModes;
    D3DModeInfo modes[DEVICE_MAX_MODES];
    DWORD dwCurrentMode;
    int bWindowed;
    D3DMULTISAMPLE_TYPE MultiSampleType;
};

struct D3DAdapterInfo {
    // Direct3D's number of the display. Adapters without a usable device are not kept,
    // so the index in gAdapters can differ from it.
    UINT AdapterOrdinal;
    D3DADAPTER_IDENTIFIER8 d3dAdapterIdentifier;
    D3DDISPLAYMODE d3ddmDesktop;
    DWORD dwNumDevices;
    D3DDeviceInfo devices[DEVICE_MAX_DEVICES];
    DWORD dwCurrentDevice;
};

extern D3DAdapterInfo gAdapters[DEVICE_MAX_ADAPTERS];
extern DWORD m_dwNumAdapters;
extern DWORD gCurrentAdapter;

extern int m_bUseDepthBuffer;  // 1: the device gets an automatic depth-stencil buffer
extern DWORD m_dwMinDepthBits; // least depth bits of the depth-stencil format
extern DWORD m_dwMinStencilBits;
extern int gWindowedCapable; // 1 when some device can render into a window on the desktop
extern DWORD gFullScreenWidth, gFullScreenHeight, gFullScreenBpp; // the requested mode
extern D3DCOLOR gBackgroundColor; // the window background, also a new device's first clear
extern D3DPRESENT_PARAMETERS gPresentParams;
extern D3DModeInfo* gCurrentMode;
extern IDirect3DSurface8* gBackBuffer;
extern D3DSURFACE_DESC gBackBufferDesc;
extern D3DFORMAT gBackBufferFormat;
extern int gBackBufferBpp;
extern D3DSURFACE_DESC gDepthStencilDesc;
extern D3DCAPS8 gDeviceCaps;
extern int gStencilBits;                         // 1 for D15S1, 8 for D24S8, 4 for D24X4S4, else 0
extern UINT gTextureMemBefore, gTextureMemAfter; // around the last restore
extern int gScreenWidth, gScreenHeight;          // the back buffer's size

// A cursor's pixels as the window system gives them: the AND mask (1 bit per pixel,
// rows top-down, each row padded to 32 bits) and, for a colour cursor, 32-bit colours;
// a cursor without colour bits has the AND and XOR masks stacked (height is twice the
// cursor's).
struct SCursorBits {
    int width;
    int maskHeight;
    int hotSpotX;
    int hotSpotY;
    const BYTE* mask;
    const DWORD* colour; // NULL for a monochrome cursor
};

struct DEVMODEA; // platform/win32/window.h

// What the framework calls in modules built on top of it. An unset hook does nothing and
// succeeds, which is what a run without those modules wants.
struct SDeviceHooks {
    HRESULT (*initResources)();       // every device resource's InitDeviceObjects
    HRESULT (*restoreResources)();    // ... RestoreDeviceObjects
    HRESULT (*invalidateResources)(); // ... InvalidateDeviceObjects
    HRESULT (*deleteResources)();     // ... DeleteDeviceObjects
    HRESULT (*restoreMain)();         // the main glue's device objects (the sprite buffer)
    HRESULT (*invalidateMain)();
    void (*probePixelFormats)();   // the texture-format table's probe
    void (*setFullScreenLayout)(); // the full-screen viewport layout
    // Unset: ChangeDisplaySettingsA, the error-report dialog (ErrorReport_Show) and
    // WM_CLOSE sent to the window. Tests watch the fatal path through them.
    LONG (*changeDisplaySettings)(DEVMODEA* mode, DWORD flags);
    void (*showErrorReport)(const char* text);
    void (*closeWindow)(HWND window);
};
void Device_SetHooks(const SDeviceHooks& hooks);
const SDeviceHooks& Device_GetHooks();

HRESULT BuildDeviceList();
HRESULT Init3dEnv();
HRESULT App_RestoreDeviceObjects();
HRESULT App_Reset3dEnv();
HRESULT SetFullScreen(DWORD width, DWORD height, DWORD bitsPerPixel);
HRESULT App_ToggleFullScreen();
void App_ForceWindowed();
void App_UpdateWindowStyle();
int App_GetNumModes();
void App_GetMode(int index, DWORD* width, DWORD* height, DWORD* bitsPerPixel);
int App_CompareModes(const D3DDISPLAYMODE* a, const D3DDISPLAYMODE* b);
int App_ChooseDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthFormat);
void App_Begin2D();
HRESULT DisplayErrorMsg(HRESULT code, int exit);
HRESULT App_Fatal(HRESULT code);
// The fatal path for a ready text: desktop mode back, window not top-most and minimised,
// the text in the error-report dialog. Returns 1.
int App_RestoreDisplayAndShow(const char* text, const char* caption, UINT flags);

void App_ShowCursor(int show);
void App_UpdateCursor();
void App_ClipCursor();
HRESULT App_SetDeviceCursor(IDirect3DDevice8* device, HCURSOR cursor);
// The cursor conversion on its own: mask and colour bits to an A8R8G8B8 device cursor.
HRESULT App_SetDeviceCursorBits(IDirect3DDevice8* device, const SCursorBits& bits);
void App_UpdateCursorInClient(int x, int y);

void App_LogScreenInfo();
void App_DumpSurfaceDesc(const char* name, const D3DSURFACE_DESC* desc);
void App_DumpCaps(const D3DCAPS8* caps);

// Bits per pixel of a back-buffer format (32, 16, 24), 0 for unknown ones.
int Device_FormatBpp(D3DFORMAT format);
