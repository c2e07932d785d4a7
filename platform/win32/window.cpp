// Window classes and top-level windows over SDL windows.
#include "platform/win32/keymap.h"
#include "platform/win32/resourcetable.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/windowobject.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// CreateWindowExA copies these values into the window, so later changes to a window do not reach
// its class.
struct WindowClass {
    WNDPROC proc;
    UINT style;
    HCURSOR cursor;
    HICON icon;
    HBRUSH background;
};

// Keyed by ClassKey's lower-case form of the name, so every lookup has to go through that
// function.
std::map<std::string, WindowClass> gClasses;
// Live windows. Locked because PostMessageA checks its window from any thread.
std::mutex gWindowsLock;
// Kept in order of registration, and the searches below return the first match. A handle counts as
// valid only while it is in this list.
std::vector<HWND__*> gWindows;
PlatformGlAttributeHook gGlAttributeHook = nullptr;
bool gHeadless = false;
// Windows without an SDL window take their ids from here, so they can still be found by id.
unsigned int gNextHeadlessId = 0x10000; // far above SDL's ids
// This and the focus window are cleared by Window_Unregister when their window goes, and are read
// through Window_Find.
HWND__* gActiveWindow = nullptr;
HWND__* gFocusWindow = nullptr;

// A null name gives the empty key, which RegisterClassA refuses to store, so looking it up finds
// no class.
std::string ClassKey(LPCSTR name) {
    std::string key = name ? name : "";
    for (char& c : key)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); // names ignore case
    return key;
}

// SDL reads these attributes when it creates an OpenGL window, so they must be in place before
// SDL_CreateWindow. The attribute hook runs later than this and can replace them.
void SetDefaultGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Resizable, bordered and minimum size follow the style, as the platform's frame does.
void ApplyStyle(HWND__* window) {
    if (window->sdlWindow) {
        SDL_SetWindowResizable(window->sdlWindow,
                               (window->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowBordered(window->sdlWindow,
                              (window->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    }
    // The limits start at zero, so a procedure that ignores the message leaves the minimum size
    // unset. The message goes out without an SDL window too, and the window must already be
    // registered, because its procedure may pass the handle to calls that look it up.
    MINMAXINFO limits = {};
    if (window->proc)
        window->proc(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (window->sdlWindow && limits.ptMinTrackSize.x > 0 && limits.ptMinTrackSize.y > 0)
        SDL_SetWindowMinimumSize(window->sdlWindow, limits.ptMinTrackSize.x,
                                 limits.ptMinTrackSize.y);
}

// SDL holds the true position, which the user can change at any time, so callers refresh before
// they read rect. A window at 100,50 of 640 by 480 gives {100, 50, 740, 530}. Without an SDL
// window the stored rectangle is itself the truth and stays as it is.
void RefreshRect(HWND__* window) {
    if (!window->sdlWindow)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    window->rect = {x, y, x + width, y + height};
}

bool IsTopLevel(HWND__* window) {
    return window && (window->kind == kTopLevelWindow || window->kind == kDialogWindow);
}

// The window system shows the class icon in the title bar and the task list.
void ApplyIcon(HWND__* window) {
    if (!window->sdlWindow || !window->icon)
        return;
    SDL_Surface* surface = Window_SurfaceFromPicture(window->icon->picture);
    if (!surface)
        return;
    // SDL keeps its own converted copy of the icon, so the surface can be freed right after this
    // call.
    SDL_SetWindowIcon(window->sdlWindow, surface);
    SDL_FreeSurface(surface);
}

// WM_ERASEBKGND's default: the client area in the class brush's colour. Only while the
// Direct3D device has not taken the window: once its OpenGL context is current on it,
// the device's frames are what the window shows.
BOOL EraseBackground(HWND__* window) {
    DWORD colour = 0;
    // A brush that yields no colour means nothing is erased, and FALSE tells the sender so.
    if (!Gdi_BrushColour(window->background, &colour))
        return FALSE;
    if (!window->sdlWindow)
        return TRUE;
    if (SDL_GL_GetCurrentWindow() == window->sdlWindow)
        return FALSE;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow);
    if (!surface)
        return FALSE;
    // The colour holds red in its lowest byte, then green, then blue: 0x00FF8000 is red 0, green
    // 128, blue 255. SDL_MapRGB turns it into whatever layout the surface has.
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, static_cast<Uint8>(colour & 0xFF),
                            static_cast<Uint8>((colour >> 8) & 0xFF),
                            static_cast<Uint8>((colour >> 16) & 0xFF)));
    return SDL_UpdateWindowSurface(window->sdlWindow) == 0 ? TRUE : FALSE;
}

} // namespace

// Tells whether windows on this SDL driver will be seen, or were meant not to be. The driver
// "offscreen" passes when requested is "x11,offscreen" and fails when requested is null. A null
// driver fails.
bool Window_DriverCanShow(const char* driver, const char* requested) {
    if (!driver)
        return false;
    static const char* const kInvisible[] = {"offscreen", "dummy", "evdev"};
    bool invisible = false;
    for (const char* name : kInvisible)
        invisible = invisible || SDL_strcasecmp(driver, name) == 0;
    if (!invisible)
        return true;
    // Asked for by name (a comma-separated list may name several): the caller wants
    // windows nobody sees, as the tests and the offscreen tools do.
    const size_t length = std::strlen(driver);
    for (const char* at = requested; at && *at;) {
        const char* end = std::strchr(at, ',');
        const size_t tokenLength = end ? static_cast<size_t>(end - at) : std::strlen(at);
        // Both lengths must agree before the text is compared, so a token that is only the
        // beginning of the driver's name, or longer than it, does not match.
        if (tokenLength == length && SDL_strncasecmp(at, driver, length) == 0)
            return true;
        // A null pointer ends the loop after the last token. An empty token between two commas has
        // length 0 and is passed over, while a comma at the very end leaves an empty string, which
        // also ends it.
        at = end ? end + 1 : nullptr;
    }
    return false;
}

// --- Layer internals ----------------------------------------------------------------------

namespace {
std::thread::id gVideoThread;
// Written after gVideoThread and atomic, so a thread that reads true here also sees the finished
// thread id.
std::atomic<bool> gVideoStarted{false};
} // namespace

// Until video has started, any thread may become the video thread, so the answer is true for all
// of them.
bool Platform_OnVideoThread() {
    return !gVideoStarted || std::this_thread::get_id() == gVideoThread;
}

// Can be called before each use of video. The call that starts video makes its own thread the
// video thread and sets the default GL attributes; later calls return early and change neither.
bool Platform_InitVideo() {
    // A window's background is filled through SDL's window surface. Left to SDL, that
    // surface may become a texture of a 2D renderer of its own, which would put a second
    // OpenGL context on the game window (and change the GL attributes the device set):
    // the plain surface the window system shows is asked for instead. The hint is read
    // when the first window surface is made, so it is set on every call.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // SDL_QUIT then means only that the application was asked to end (a signal, the
    // session ending), not that its last window closed: the window's own WM_CLOSE says
    // that.
    SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    if (!Window_DriverCanShow(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        // No display could be reached and SDL fell back to a driver that shows nothing:
        // a window there is one nobody sees, a dialog there one nobody can answer.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The message is set after the shutdown, so that nothing SDL does while closing can
        // replace it for the caller who reads SDL_GetError.
        SDL_SetError("no display to show windows on (DISPLAY and WAYLAND_DISPLAY reach none)");
        return false;
    }
    gVideoThread = std::this_thread::get_id();
    gVideoStarted = true;
    // Only when this call started video: GL attributes set earlier by the device stay.
    SetDefaultGlAttributes();
    return true;
}

// Gives null for dialogs and controls, although a dialog may have an SDL window of its own.
// Platform_SdlWindowIdFromHwnd makes no such distinction.
SDL_Window* Platform_SdlWindowFromHwnd(HWND window) {
    HWND__* found = Window_Find(window);
    return found && found->kind == kTopLevelWindow ? found->sdlWindow : nullptr;
}

HWND Platform_HwndFromSdlWindowId(unsigned int windowId) {
    HWND__* found = Window_FindBySdlId(windowId);
    return found && found->kind == kTopLevelWindow ? found : nullptr;
}

void Platform_SetGlAttributeHook(PlatformGlAttributeHook hook) {
    gGlAttributeHook = hook;
}

// Affects only windows created afterwards: CreateWindowExA reads the flag once per window, and
// later calls look at whether that window has an SDL window.
void Platform_SetWindowsHeadless(bool headless) {
    gHeadless = headless;
}

unsigned int Platform_SdlWindowIdFromHwnd(HWND window) {
    HWND__* found = Window_Find(window);
    return found ? found->sdlWindowId : 0;
}

bool Window_Headless() {
    return gHeadless;
}

// Turns a handle from outside into a window, or null. The handle is only compared, never followed,
// so a handle to a destroyed window is simply not found. It takes gWindowsLock, which is not
// recursive: code that already holds the lock must not call this. The lock is released on return,
// so the result stays usable only until the window is destroyed.
HWND__* Window_Find(HWND window) {
    if (!window)
        return nullptr;
    std::lock_guard<std::mutex> hold(gWindowsLock);
    return std::find(gWindows.begin(), gWindows.end(), window) != gWindows.end() ? window : nullptr;
}

// Id 0 stands for no window and is never matched. Controls are skipped, so the result is a
// top-level window or a dialog.
HWND__* Window_FindBySdlId(unsigned int sdlWindowId) {
    if (sdlWindowId == 0)
        return nullptr;
    std::lock_guard<std::mutex> hold(gWindowsLock);
    for (HWND__* window : gWindows)
        if (window->kind != kControlWindow && window->sdlWindowId == sdlWindowId)
            return window;
    return nullptr;
}

// The id is settled before the window enters the list. An SDL window brings its own; the others
// get 0x10000, 0x10001 and so on. Controls keep the id they came with.
void Window_Register(HWND__* window) {
    if (window->kind != kControlWindow && window->sdlWindowId == 0)
        window->sdlWindowId =
            window->sdlWindow ? SDL_GetWindowID(window->sdlWindow) : gNextHeadlessId++;
    std::lock_guard<std::mutex> hold(gWindowsLock);
    gWindows.push_back(window);
}

// Removes the window from the list but frees nothing: the caller still owns it and deletes it
// afterwards. Dropping the active and focus pointers here keeps them from outliving the window.
void Window_Unregister(HWND__* window) {
    std::lock_guard<std::mutex> hold(gWindowsLock);
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), window), gWindows.end());
    if (gActiveWindow == window)
        gActiveWindow = nullptr;
    if (gFocusWindow == window)
        gFocusWindow = nullptr;
}

// The flag is left set, so the same window is returned again until its WM_PAINT handling or
// ValidateRect clears it. A dialog or control is never returned.
HWND__* Window_FindNeedingPaint() {
    std::lock_guard<std::mutex> hold(gWindowsLock);
    for (HWND__* window : gWindows)
        if (window->kind == kTopLevelWindow && window->needsPaint)
            return window;
    return nullptr;
}

HWND__* Window_FirstTopLevel() {
    std::lock_guard<std::mutex> hold(gWindowsLock);
    for (HWND__* window : gWindows)
        if (window->kind == kTopLevelWindow)
            return window;
    return nullptr;
}

// The result is a copy, so the caller can send messages while going through it: their handlers
// call Window_Find, which would block if the lock were still held. A handler may destroy a window
// further along in the copy, so each pointer needs checking again after a message has been sent.
std::vector<HWND__*> Window_TopLevelWindows() {
    std::lock_guard<std::mutex> hold(gWindowsLock);
    std::vector<HWND__*> windows;
    for (HWND__* window : gWindows)
        if (window->kind == kTopLevelWindow)
            windows.push_back(window);
    return windows;
}

std::vector<HWND__*> Window_DialogWindows() {
    std::lock_guard<std::mutex> hold(gWindowsLock);
    std::vector<HWND__*> windows;
    for (HWND__* window : gWindows)
        if (window->kind == kDialogWindow)
            windows.push_back(window);
    return windows;
}

// A control's rectangle is relative to its parent, so the origins are added up the chain: a
// control at 10,20 in a window at 100,50 starts at 110,70. For other windows this also refreshes
// rect, which callers rely on.
POINT Window_ClientOrigin(HWND__* window) {
    if (window->kind == kControlWindow) {
        POINT origin = window->parent ? Window_ClientOrigin(window->parent) : POINT{0, 0};
        return {origin.x + window->rect.left, origin.y + window->rect.top};
    }
    RefreshRect(window);
    return {window->rect.left, window->rect.top};
}

// --- Classes -------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string key = ClassKey(lpWndClass->lpszClassName);
    // An existing class is left untouched, because the assignment below would otherwise overwrite
    // it.
    if (gClasses.count(key)) {
        SetLastError(1410); // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    gClasses[key] = {lpWndClass->lpfnWndProc, lpWndClass->style, lpWndClass->hCursor,
                     lpWndClass->hIcon, lpWndClass->hbrBackground};
    // The size is taken after the insertion, so the first class gets 0xC001. The value only
    // reports success: classes are found by name, and the atom is not stored.
    return static_cast<ATOM>(0xC000 + gClasses.size()); // atoms of registered classes
}

ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass) {
    // cbSize tells which layout the caller filled in, so any other size is refused before the
    // remaining fields are read.
    if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The extended structure's small icon has no place in the plain one and is dropped.
    WNDCLASSA plain = {lpWndClass->style,        lpWndClass->lpfnWndProc,
                       lpWndClass->cbClsExtra,   lpWndClass->cbWndExtra,
                       lpWndClass->hInstance,    lpWndClass->hIcon,
                       lpWndClass->hCursor,      lpWndClass->hbrBackground,
                       lpWndClass->lpszMenuName, lpWndClass->lpszClassName};
    return RegisterClassA(&plain);
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE /*hInstance*/) {
    const std::string key = ClassKey(lpClassName);
    std::lock_guard<std::mutex> hold(gWindowsLock);
    // A window does not remember its class name, so a class counts as in use while a top-level
    // window has its procedure. The count comes before the index because indexing a map with a
    // missing key would insert an empty class.
    for (HWND__* window : gWindows)
        if (window->kind == kTopLevelWindow && gClasses.count(key) &&
            window->proc == gClasses[key].proc) {
            SetLastError(1412); // ERROR_CLASS_HAS_WINDOWS
            return FALSE;
        }
    if (gClasses.erase(key) == 0) {
        SetLastError(1411); // ERROR_CLASS_DOES_NOT_EXIST
        return FALSE;
    }
    return TRUE;
}

// --- Windows -------------------------------------------------------------------------------

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE /*hInstance*/, LPVOID lpParam) {
    // Only top-level windows are made here: a parent, a menu or WS_CHILD is refused, as is a name
    // that was not registered.
    const auto found = gClasses.find(ClassKey(lpClassName));
    if (found == gClasses.end() || hWndParent || hMenu || (dwStyle & WS_CHILD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A default size becomes 800 by 600, and a zero or negative one becomes 1, so the window
    // always has an area.
    const int width = nWidth == CW_USEDEFAULT ? 800 : std::max(nWidth, 1);
    const int height = nHeight == CW_USEDEFAULT ? 600 : std::max(nHeight, 1);
    const int x = X == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : X;
    // The default in X decides for both coordinates, and Y is then ignored, as on the platform.
    const int y = X == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : Y;

    HWND__* window = new HWND__;
    window->kind = kTopLevelWindow;
    window->proc = found->second.proc;
    window->classStyle = found->second.style;
    window->classCursor = found->second.cursor;
    window->icon = found->second.icon;
    window->background = found->second.background;
    // WS_VISIBLE is held back until ShowWindow sets it at the end. Otherwise the style would claim
    // a visible window while WM_CREATE is still running.
    window->style = dwStyle & ~WS_VISIBLE;
    window->exStyle = dwExStyle;
    window->text = lpWindowName ? lpWindowName : "";

    if (!gHeadless) {
        if (!Platform_InitVideo()) {
            // The window is not registered yet and its procedure has seen no message, so it is
            // simply deleted. DestroyWindow would not find it.
            delete window;
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // The place matters: after the video start, whose defaults the hook may replace, and
        // before SDL_CreateWindow, which reads the attributes.
        if (gGlAttributeHook)
            gGlAttributeHook();
        // Created hidden, so nothing appears on screen before WM_CREATE has been accepted.
        Uint32 flags = PLATFORM_SDL_WINDOW_FLAGS | SDL_WINDOW_HIDDEN;
        if (dwStyle & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        if (!(dwStyle & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        if (dwExStyle & WS_EX_TOPMOST)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        window->sdlWindow = SDL_CreateWindow(Text_1252ToUtf8(window->text.c_str()).c_str(), x, y,
                                             width, height, flags);
        if (!window->sdlWindow) {
            delete window;
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // SDL may have placed or sized the window differently from what was asked, so the
        // rectangle is read back.
        RefreshRect(window);
        ApplyIcon(window);
    } else {
        // The undefined position is a marker and not a coordinate. No window system resolves it
        // here, so it becomes 0.
        const int left = x == static_cast<int>(SDL_WINDOWPOS_UNDEFINED) ? 0 : x;
        const int top = y == static_cast<int>(SDL_WINDOWPOS_UNDEFINED) ? 0 : y;
        window->rect = {left, top, left + width, top + height};
    }
    // Registration must come before the first message: the procedure may call DefWindowProcA or
    // any other function that looks the handle up, and these would fail for an unlisted window.
    Window_Register(window);
    Messages_EnsureListener();

    ApplyStyle(window);
    // Holds just lpCreateParams, the first field of the platform's CREATESTRUCT. A procedure must
    // not read any further field through lParam.
    struct CreateParams {
        LPVOID lpCreateParams;
    } create = {lpParam};
    // A procedure refuses its window by returning -1. The window is registered by now, so it goes
    // through the full DestroyWindow and also receives WM_DESTROY.
    if (window->proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

// The order matters. WM_DESTROY is sent while the handle is still valid, so the procedure can use
// its window one last time. Timers and messages are dropped next, so that none is left to name a
// deleted window, and only then does the window leave the list and get freed. Controls are
// refused.
BOOL DestroyWindow(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    if (!window || window->kind == kControlWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    Timers_DropWindow(window);
    Messages_DropWindow(window);
    Window_Unregister(window);
    if (window->sdlWindow)
        SDL_DestroyWindow(window->sdlWindow);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return Window_Find(hWnd) ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return 0;
    switch (Msg) {
    case WM_SETTEXT:
        Window_StoreText(window, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        // For this message wParam is the size of the buffer, terminator included.
        return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_CLOSE:
        // The window has been deleted when this returns, so nothing after it may touch the
        // pointer.
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        // A procedure that passes WM_PAINT on gets its paint request cleared here. Left set, it
        // would make Window_FindNeedingPaint return the window again and again.
        window->needsPaint = false;
        return 0;
    case WM_ERASEBKGND:
        return window->kind == kTopLevelWindow ? EraseBackground(window) : FALSE;
    case WM_SETCURSOR:
        if (window->classCursor)
            SetCursor(window->classCursor);
        // TRUE says that the cursor has been chosen, FALSE that the class has none to set.
        return window->classCursor ? TRUE : FALSE;
    case WM_NCHITTEST: {
        // The frame belongs to the window manager: all of our window is its client area.
        RECT area;
        GetWindowRect(window, &area);
        // lParam packs two signed 16-bit screen coordinates, so a position left of or above the
        // main screen stays negative. Right and bottom are exclusive: in {100, 50, 740, 530} the
        // point 739,529 is inside and 740,529 is not.
        const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return at.x >= area.left && at.x < area.right && at.y >= area.top && at.y < area.bottom
                   ? HTCLIENT
                   : HTNOWHERE;
    }
    case WM_SYSKEYDOWN:
        // Posting WM_CLOSE, instead of destroying the window here, lets the procedure handle it
        // first, for example to ask before closing.
        if (wParam == VK_F4) // Alt+F4 closes the window, as the system menu's Close does
            PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

// The result tells whether the window was visible before, not whether the call worked: FALSE also
// comes back when a hidden window is shown.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (window->kind == kControlWindow) {
        // A control only records the flag. Its style bits are not changed here, and no message is
        // sent.
        window->visible = nCmdShow != SW_HIDE;
        return wasVisible;
    }
    SDL_Window* sdl = window->sdlWindow;
    switch (nCmdShow) {
    case SW_HIDE:
        window->visible = false;
        if (sdl)
            SDL_HideWindow(sdl);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        window->visible = true;
        if (sdl) {
            // Shown first, because the window may still be hidden from its creation.
            SDL_ShowWindow(sdl);
            SDL_MinimizeWindow(sdl);
        } else if (!window->minimized) {
            // Without an SDL window no window event will report the change, so the flag is kept
            // here for IsIconic and WM_SIZE is posted directly. The check on the flag means that
            // minimizing twice posts only one message.
            window->minimized = true;
            PostMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SW_SHOWMAXIMIZED:
        window->visible = true;
        if (sdl) {
            SDL_ShowWindow(sdl);
            SDL_MaximizeWindow(sdl);
        }
        break;
    case SW_RESTORE:
        window->visible = true;
        if (sdl) {
            SDL_ShowWindow(sdl);
            SDL_RestoreWindow(sdl);
        }
        break;
    default:
        window->visible = true;
        if (sdl)
            SDL_ShowWindow(sdl);
        break;
    }
    // Keeps the style bit equal to the flag, so GWL_STYLE and IsWindowVisible give the same
    // answer.
    if (window->visible)
        window->style |= WS_VISIBLE;
    else
        window->style &= ~WS_VISIBLE;
    // Only the step from hidden to visible asks for a paint. Showing a window that is already
    // visible does not.
    if (window->visible && !wasVisible) {
        window->needsPaint = true;
        // Showing a window erases its background at once, as the window system does
        // before the first WM_PAINT.
        const bool minimised = nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_MINIMIZE ||
                               nCmdShow == SW_SHOWMINNOACTIVE;
        if (window->kind == kTopLevelWindow && !minimised)
            SendMessageA(window, WM_ERASEBKGND, 0, 0);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    // The message is sent at once and not queued. The flag is left for the handler to clear,
    // through DefWindowProcA or ValidateRect.
    if (window->needsPaint && window->proc)
        SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsIconic(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    // With an SDL window its flags decide, since the user can minimize or restore it without any
    // call here. The stored flag serves only windows without one.
    if (window->sdlWindow)
        return (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MINIMIZED) ? TRUE : FALSE;
    return window->minimized ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    HWND__* window = Window_Find(hWnd);
    if (!IsTopLevel(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SDL_Window* sdl = window->sdlWindow;
    // The user may have moved or resized the window since the last call, and both the kept part of
    // the rectangle and the size comparison at the end depend on the current values.
    RefreshRect(window);
    const RECT before = window->rect;
    RECT after = before;
    // A move keeps the size: {100, 50, 740, 530} moved to 0,0 becomes {0, 0, 640, 480}.
    if (!(uFlags & SWP_NOMOVE))
        after = {X, Y, X + (before.right - before.left), Y + (before.bottom - before.top)};
    if (!(uFlags & SWP_NOSIZE)) {
        // Measured from the left and top just set, so the move has to be worked out before the
        // size. Sizes below 1 become 1.
        after.right = after.left + std::max(cx, 1);
        after.bottom = after.top + std::max(cy, 1);
    }
    if (sdl) {
        if (!(uFlags & SWP_NOMOVE))
            SDL_SetWindowPosition(sdl, after.left, after.top);
        if (!(uFlags & SWP_NOSIZE))
            SDL_SetWindowSize(sdl, after.right - after.left, after.bottom - after.top);
        // Of the insert positions only these two have an effect, and each one needs SWP_NOZORDER
        // to be absent.
        if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_TOPMOST)
            SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
        if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_NOTOPMOST)
            SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
    }
    // The rectangle we asked for is what SDL's echo of the change will report: that echo
    // is then no user move or resize.
    window->rect = after;
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    const int width = after.right - after.left, height = after.bottom - after.top;
    // WM_SIZE is sent before this call returns, and only when the size differs: a plain move sends
    // none. For 800 by 600 the low word of lParam is 800 and the high word 600.
    if (width != before.right - before.left || height != before.bottom - before.top)
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL /*bRepaint*/) {
    // SWP_NOZORDER makes the null insert position irrelevant, so only place and size change.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    HWND__* window = Window_Find(hWnd);
    if (!window || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Must run before the width and height are taken: for a top-level window or dialog it also
    // brings rect up to date.
    const POINT origin = Window_ClientOrigin(window);
    const LONG width = window->rect.right - window->rect.left;
    const LONG height = window->rect.bottom - window->rect.top;
    *lpRect = {origin.x, origin.y, origin.x + width, origin.y + height};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    HWND__* window = Window_Find(hWnd);
    if (!window || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A control's rectangle is set relative to its parent and not by SDL, so there is nothing to
    // refresh.
    if (window->kind != kControlWindow)
        RefreshRect(window);
    *lpRect = {0, 0, window->rect.right - window->rect.left,
               window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD /*dwStyle*/, BOOL /*bMenu*/) {
    // The rectangle stays unchanged because client area and window are treated as the same size
    // here, whatever the style.
    return lpRect ? TRUE : FALSE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD /*dwStyle*/, BOOL /*bMenu*/, DWORD /*dwExStyle*/) {
    return lpRect ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    HWND__* window = Window_Find(hWnd);
    if (!window || !lpPoint)
        return FALSE;
    // The client area starts at the window's own corner, so adding the origin is the whole
    // conversion; ScreenToClient subtracts the same origin.
    const POINT origin = Window_ClientOrigin(window);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    HWND__* window = Window_Find(hWnd);
    if (!window || !lpPoint)
        return FALSE;
    const POINT origin = Window_ClientOrigin(window);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

LONG GetWindowLongA(HWND hWnd, int nIndex) {
    // Only the part that fits a LONG is returned, so pointers and pointer-sized user data need
    // GetWindowLongPtrA.
    return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    // Going through an unsigned value keeps a wider intptr_t from being sign-extended: -1 arrives
    // as 0xFFFFFFFF and not with all 64 bits set.
    const DWORD value = static_cast<DWORD>(dwNewLong);
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, static_cast<intptr_t>(value)));
}

intptr_t GetWindowLongPtrA(HWND hWnd, int nIndex) {
    HWND__* window = Window_Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<intptr_t>(window->style);
    case GWL_EXSTYLE:
        return static_cast<intptr_t>(window->exStyle);
    case GWLP_USERDATA:
        return window->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<intptr_t>(window->proc);
    case DWLP_USER:
        // Only dialogs have this slot. For other windows the index counts as invalid and ends in
        // the error below.
        if (window->kind == kDialogWindow)
            return window->dialogUser;
        break;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// Returns the value that was replaced. That can itself be 0, so a result of 0 does not prove
// failure.
intptr_t SetWindowLongPtrA(HWND hWnd, int nIndex, intptr_t dwNewLong) {
    HWND__* window = Window_Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    intptr_t previous = 0;
    switch (nIndex) {
    case GWL_STYLE: {
        previous = static_cast<intptr_t>(window->style);
        const DWORD style = static_cast<DWORD>(dwNewLong);
        // Read before the style is overwritten. The new style has to be stored before ApplyStyle,
        // which takes the frame from it, and ShowWindow then runs only if the visible bit changed.
        const bool wasVisible = (window->style & WS_VISIBLE) != 0;
        window->style = style;
        if (window->kind != kControlWindow) {
            ApplyStyle(window);
            if (((style & WS_VISIBLE) != 0) != wasVisible)
                ShowWindow(window, (style & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
        } else {
            // The query functions read these flags and not the style, so for a control they are
            // set from the new bits here.
            window->enabled = (style & WS_DISABLED) == 0;
            window->visible = (style & WS_VISIBLE) != 0;
        }
        return previous;
    }
    case GWL_EXSTYLE:
        previous = static_cast<intptr_t>(window->exStyle);
        window->exStyle = static_cast<DWORD>(dwNewLong);
        if (window->sdlWindow)
            SDL_SetWindowAlwaysOnTop(window->sdlWindow,
                                     (window->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
        return previous;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = dwNewLong;
        return previous;
    case GWLP_WNDPROC:
        previous = reinterpret_cast<intptr_t>(window->proc);
        // A null procedure is ignored, so the window keeps its current one, which is still
        // returned.
        if (dwNewLong)
            window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return previous;
    case DWLP_USER:
        if (window->kind == kDialogWindow) {
            previous = window->dialogUser;
            window->dialogUser = dwNewLong;
            return previous;
        }
        break;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// The answers come from the copies the window took at creation, so they do not depend on the class
// still being registered.
uintptr_t GetClassLongPtrA(HWND hWnd, int nIndex) {
    HWND__* window = Window_Find(hWnd);
    if (!window || window->kind == kControlWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
    case GCLP_HICON:
        return reinterpret_cast<uintptr_t>(window->icon);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<uintptr_t>(window->background);
    case GCLP_HCURSOR:
        return reinterpret_cast<uintptr_t>(window->classCursor);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// The caller owns the returned surface and must free it. A missing or empty picture gives null.
// Rows are copied one by one because SDL may pad them, making pitch larger than width times 4.
SDL_Surface* Window_SurfaceFromPicture(const ResourcePicture* picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture->width, picture->height, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    // ARGB 8888 is a 32-bit 0xAARRGGBB per pixel, as the pictures are kept.
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) +
                        static_cast<size_t>(y) * surface->pitch,
                    picture->pixels + static_cast<size_t>(y) * picture->width,
                    static_cast<size_t>(picture->width) * 4);
    return surface;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    // Sent as a message so that the window's procedure can act on the text or refuse it. The
    // default handling ends in Window_StoreText, and the handler's result becomes this call's
    // result.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    HWND__* window = Window_Find(hWnd);
    if (!window || !lpString || nMaxCount <= 0)
        return 0;
    // One byte is reserved for the terminator: with nMaxCount 4 the text "Window" gives "Win" and
    // the result 3.
    const int length = std::min(static_cast<int>(window->text.size()), nMaxCount - 1);
    std::memcpy(lpString, window->text.data(), static_cast<size_t>(length));
    lpString[length] = '\0';
    return length;
}

int GetWindowTextLengthA(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    return window ? static_cast<int>(window->text.size()) : 0;
}

// The text itself, for WM_SETTEXT's default handling (window.cpp and the dialog runner).
void Window_StoreText(HWND__* window, LPCSTR text) {
    // A null text is stored as an empty one. The text is kept in its original encoding, and only
    // the SDL title is converted.
    window->text = text ? text : "";
    if (window->sdlWindow && window->kind != kControlWindow)
        SDL_SetWindowTitle(window->sdlWindow, Text_1252ToUtf8(window->text.c_str()).c_str());
    window->needsPaint = true;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    // The result is the earlier state, TRUE if the window was disabled, and not a sign of success.
    const BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    window->enabled = bEnable != FALSE;
    if (window->enabled)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    // Window_FindNeedingPaint does not return controls, so a change in a control's look has to be
    // marked on its parent.
    if (window->kind == kControlWindow && window->parent)
        window->parent->needsPaint = true;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    return window && window->enabled ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    // Only the window's own flag counts: a control in a hidden parent still reports TRUE.
    HWND__* window = Window_Find(hWnd);
    return window && window->visible ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    return window ? window->parent : nullptr;
}

HWND GetActiveWindow() {
    return Window_Find(gActiveWindow);
}

HWND GetForegroundWindow() {
    // Active and foreground window are the same here, so this is null when the active window has
    // lost activation to another program.
    return Window_Find(gActiveWindow);
}

HWND SetActiveWindow(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    // Looked up before the change, so the result is the window that was active until now. A
    // control or an unknown handle changes nothing, but the active window is still returned.
    HWND previous = Window_Find(gActiveWindow);
    if (IsTopLevel(window)) {
        gActiveWindow = window;
        if (window->sdlWindow)
            SDL_RaiseWindow(window->sdlWindow);
    }
    return previous;
}

// Activation as the window system reports it (messages.cpp).
void Window_NoteActivation(HWND__* window, bool active) {
    // A window losing activation clears the pointer only if it is still the active one. If window
    // B has already become active when the report for window A arrives late, B stays active.
    if (active)
        gActiveWindow = window;
    else if (gActiveWindow == window)
        gActiveWindow = nullptr;
}

HWND SetFocus(HWND hWnd) {
    HWND previous = Window_Find(gFocusWindow);
    HWND__* window = Window_Find(hWnd);
    // A null handle clears the focus on purpose, while a handle that is no longer valid leaves it
    // where it was. No focus message is sent from here.
    if (window || !hWnd)
        gFocusWindow = window;
    return previous;
}

HWND GetFocus() {
    return Window_Find(gFocusWindow);
}

HMENU GetMenu(HWND /*hWnd*/) {
    // CreateWindowExA refuses menus, so no window made there has one to return.
    return nullptr;
}

BOOL DestroyMenu(HMENU /*hMenu*/) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* /*lpRect*/, BOOL /*bErase*/) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    // No region is tracked: whatever rectangle is given, the whole window is marked. A control
    // marks its parent as well.
    window->needsPaint = true;
    if (window->kind == kControlWindow && window->parent)
        window->parent->needsPaint = true;
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* /*lpRect*/) {
    HWND__* window = Window_Find(hWnd);
    if (!window)
        return FALSE;
    // Clears only this window's own flag. A parent that was marked on behalf of a control stays
    // marked.
    window->needsPaint = false;
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    // Only the screen size is known, and any other index gives 0.
    if (nIndex != SM_CXSCREEN && nIndex != SM_CYSCREEN)
        return 0;
    // The headless check comes first so that asking for the screen size does not start video.
    // Callers must expect 0 here and when no display can be used.
    if (gHeadless || !Platform_InitVideo())
        return 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    return nIndex == SM_CXSCREEN ? mode.w : mode.h;
}

LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD /*dwFlags*/) {
    // A null mode asks to return to the desktop's own mode, the only request accepted. Any
    // particular mode is refused, because the screen's mode is not switched here.
    if (lpDevMode)
        return DISP_CHANGE_BADMODE;
    // Returning to the desktop means taking each top-level window out of fullscreen. SDL's desktop
    // fullscreen flag contains the plain one, so this test catches both kinds. The first failure
    // ends the loop, and windows handled before it stay out of fullscreen.
    std::lock_guard<std::mutex> hold(gWindowsLock);
    for (HWND__* window : gWindows)
        if (window->sdlWindow && window->kind == kTopLevelWindow &&
            (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_FULLSCREEN) &&
            SDL_SetWindowFullscreen(window->sdlWindow, 0) != 0)
            return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
}
