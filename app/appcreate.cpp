#include "app/app.h"

#include "app/glue.h"
#include "core/d3dapp.h"
#include "core/dxloader.h"
#include "core/options.h"
#include "core/trace.h"
#include "graphics/deviceresource.h"
#include "graphics/matstack.h"
#include "platform/win32/gdi.h"
#include "platform/win32/threads.h"
#include "resources/resource.h"

#include <cstring>

namespace {

int gCleanupDone = 0;
// The window class's background brush; the class keeps it for the whole run.
HBRUSH gBackgroundBrush = nullptr;

HRESULT FailDirect3D() {
    App_RestoreDisplayAndShow("Could not initialize Direct3D. Please check\r\n"
                              "that the latest version of DirectX is correctly\r\n"
                              "installed on your system.\r\n"
                              "\r\n\r\nThis application will now exit.",
                              "Error!", MB_ICONHAND);
    if (gHWnd)
        SendMessageA(gHWnd, WM_CLOSE, 0, 0);
    return D3DAPPERR_NODIRECT3D;
}

void ReleaseDirect3D() {
    if (gD3D) {
        gD3D->Release();
        gD3D = nullptr;
    }
}

HRESULT CreateGameWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = App_WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TILTORA));
    windowClass.hCursor = nullptr;
    // The background colour comes as 0xRRGGBB; a brush takes red in its low byte.
    if (!gBackgroundBrush)
        gBackgroundBrush =
            CreateSolidBrush(RGB((gBackgroundColor >> 16) & 0xFF, (gBackgroundColor >> 8) & 0xFF,
                                 gBackgroundColor & 0xFF));
    windowClass.hbrBackground = gBackgroundBrush;
    windowClass.lpszClassName = APP_WINDOW_CLASS;
    RegisterClassA(&windowClass);

    gWindowStyle = APP_WINDOW_STYLE;
    const RECT rect =
        App_InitialWindowRect(gOptions.useWindowRect, gOptions.windowRect,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    gHWnd = CreateWindowExA(0, APP_WINDOW_CLASS, APP_WINDOW_TITLE, gWindowStyle, rect.left,
                            rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                            nullptr, instance, nullptr);
    if (!gHWnd)
        return E_FAIL;
    gArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(gArrowCursor);
    return 0;
}

} // namespace

RECT App_InitialWindowRect(uint32_t useStoredRect, int32_t storedRect[4], int screenWidth,
                           int screenHeight) {
    RECT outer = {0, 0, APP_MIN_CLIENT_WIDTH, APP_MIN_CLIENT_HEIGHT};
    AdjustWindowRect(&outer, APP_WINDOW_STYLE, FALSE);
    const RECT atCorner = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
    if (!useStoredRect) {
        std::memset(storedRect, 0, 4 * sizeof(int32_t));
        return atCorner;
    }
    // Still on the screen, with 16 pixels of slack: a window dragged almost off it, or a
    // rectangle from a larger or second display, opens at the corner instead.
    const bool onScreen = storedRect[0] >= -16 && storedRect[1] >= -16 &&
                          storedRect[0] < screenWidth - 16 && storedRect[3] < screenHeight - 16;
    if (!onScreen)
        return atCorner;
    return {storedRect[0], storedRect[1], storedRect[2], storedRect[3]};
}

HRESULT App_Create(HINSTANCE instance, const char* /*commandLine*/, int fullScreen, DWORD width,
                   DWORD height, DWORD bitsPerPixel, DWORD backgroundColour) {
    gFullScreenWidth = width;
    gFullScreenHeight = height;
    gFullScreenBpp = bitsPerPixel;
    gBackgroundColor = backgroundColour;
    gDeviceMutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!gDeviceMutex)
        return E_FAIL;

    gCleanupDone = 0;
    gD3D = nullptr;
    gD3DDevice = nullptr;
    gHWnd = nullptr;
    gAppActive = 0;
    gAppReady = 0;
    m_dwNumAdapters = 0;
    m_bUseDepthBuffer = 1;
    m_dwMinDepthBits = 15;
    m_dwMinStencilBits = 1;
    gScreenWidth = APP_MIN_CLIENT_WIDTH;
    gScreenHeight = APP_MIN_CLIENT_HEIGHT;
    gWindowed = fullScreen ? 0 : 1;

    // Through the entry point the DirectX loader resolved: without it there is none.
    gD3D = gDirect3DCreate8 ? gDirect3DCreate8(D3D_SDK_VERSION) : nullptr;
    if (!gD3D)
        return FailDirect3D();

    HRESULT result = BuildDeviceList();
    if (result == D3DAPPERR_NOWINDOWABLEDEVICES) {
        gWindowed = 0;
    } else if (FAILED(result)) {
        ReleaseDirect3D();
        DisplayErrorMsg(result, 1);
        return result;
    }

    if (!gHWnd && FAILED(CreateGameWindow(instance))) {
        ReleaseDirect3D();
        App_RestoreDisplayAndShow("The game window could not be created.", "Error!", MB_ICONHAND);
        return E_FAIL;
    }
    gWindowStyle = (DWORD)GetWindowLongA(gHWnd, GWL_STYLE);
    GetWindowRect(gHWnd, &gWindowRect);
    GetClientRect(gHWnd, &gClientRect);

    // From here on every resource made with new is owned by the start-up scope, which
    // App_Cleanup frees; the static ones (texture table, fonts, state members) are not.
    Resources_NewScope();
    MatStack_Init(64);
    SetTimer(gHWnd, APP_POINTER_TIMER, 20, nullptr);

    result = Init3dEnv();
    if (FAILED(result)) {
        ReleaseDirect3D();
        DisplayErrorMsg(result, 1);
        return result;
    }

    gAppReady = 1;
    if (FAILED(Main_Init())) {
        App_Cleanup();
        return E_FAIL;
    }
    return 0;
}

void App_Cleanup() {
    // WM_CLOSE can come more than once (Shift+Esc, the quit request, a fatal path): the
    // second would release what the first already released.
    if (gCleanupDone)
        return;
    gCleanupDone = 1;

    HANDLE mutex = gDeviceMutex;
    if (mutex)
        WaitForSingleObject(mutex, INFINITE);
    if (gD3D) {
        Main_Close();
        Resources_FreeScope(gDeviceResources.scopeCounter, 1);
        gAppActive = 0;
        gAppReady = 0;
        if (gD3DDevice) {
            Glue_InvalidateResources();
            if (gBackBuffer) {
                gBackBuffer->Release();
                gBackBuffer = nullptr;
            }
            Main_InvalidateDeviceObjects();
            Glue_DeleteResources();
            const ULONG left = gD3DDevice->Release();
            if (left > 0)
                DebugTrace("$$ device released with %u references left\n", (unsigned)left);
            gD3DDevice = nullptr;
        }
        ReleaseDirect3D();
    }
    if (gHWnd)
        KillTimer(gHWnd, APP_POINTER_TIMER);
    MatStack_Free();
    // Released before it is closed, so that nothing is left owning a closed mutex.
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        gDeviceMutex = nullptr;
    }
}
