// The thread's message queue and the translation of SDL events into window messages.
#include "platform/win32/keymap.h"
#include "platform/win32/sdlevents.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/windowobject.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct QueuedMessage {
    MSG msg;
    Uint16 modifiers; // SDL's modifier state when the event was made (key messages)
    bool isKey;
    bool down;
    int virtualKey;
};

std::mutex gQueueLock;
std::deque<QueuedMessage> gQueue;
bool gQuitPosted = false;
int gQuitCode = 0;
bool gListenerAdded = false;

// Keyboard state as of the last key message taken from the queue (GetKeyState).
BYTE gKeyState[256];
Uint16 gTakenModifiers = 0;

// What the listener has seen so far (events arrive in order).
Uint16 gEventModifiers = 0;
Uint32 gButtons = 0;              // SDL_BUTTON_LMASK ...
HWND__* gPointerWindow = nullptr; // our window the pointer is in
POINT gPointerScreen = {0, 0};
// Any thread may set or release the capture (the GUI starts on the loading thread).
std::atomic<HWND__*> gCaptureWindow{nullptr};

// Windows the user is moving or resizing, and when each last changed (timers' clock).
struct SizeMove {
    HWND__* window;
    DWORD lastChange;
};
std::vector<SizeMove> gSizeMoves;

bool InFilter(UINT message, UINT filterMin, UINT filterMax) {
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message >= filterMin && message <= filterMax;
}

bool ForWindow(HWND target, HWND window) {
    if (!window)
        return true;
    return target == window || (Window_Find(target) && Window_Find(target)->parent == window &&
                                Window_Find(target)->kind == kControlWindow);
}

void Enqueue(const QueuedMessage& queued) {
    std::lock_guard<std::mutex> hold(gQueueLock);
    gQueue.push_back(queued);
}

// A message made from an SDL event (main thread): it carries the pointer position and
// the modifiers of that moment.
void Post(HWND__* window, UINT message, WPARAM wParam, LPARAM lParam, bool isKey = false,
          bool down = false, int virtualKey = 0) {
    QueuedMessage queued = {};
    queued.msg.hwnd = window;
    queued.msg.message = message;
    queued.msg.wParam = wParam;
    queued.msg.lParam = lParam;
    queued.msg.time = timeGetTime();
    queued.msg.pt = gPointerScreen;
    queued.modifiers = gEventModifiers;
    queued.isKey = isKey;
    queued.down = down;
    queued.virtualKey = virtualKey;
    Enqueue(queued);
}

WPARAM MouseKeyFlags() {
    WPARAM flags = 0;
    if (gButtons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (gButtons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (gButtons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (gEventModifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (gEventModifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

LPARAM ClientPoint(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

void NotePointer(HWND__* window, int x, int y) {
    const POINT origin = Window_ClientOrigin(window);
    gPointerScreen = {origin.x + x, origin.y + y};
    gPointerWindow = window;
}

// The window that takes keyboard events: SDL's id, else the first game window.
HWND__* KeyTarget(unsigned int windowId) {
    HWND__* window = Window_FindBySdlId(windowId);
    return window ? window : Window_FirstTopLevel();
}

// A move or resize by the user: the first of a run opens the size-move loop.
void NoteSizeMove(HWND__* window) {
    const DWORD now = Timers_Now();
    for (SizeMove& moving : gSizeMoves)
        if (moving.window == window) {
            moving.lastChange = now;
            return;
        }
    gSizeMoves.push_back({window, now});
    Post(window, WM_ENTERSIZEMOVE, 0, 0);
}

// The window manager does not say when a drag ends: a window that has stayed put for a
// while has been let go.
void EndSettledSizeMoves() {
    const DWORD now = Timers_Now();
    for (auto it = gSizeMoves.begin(); it != gSizeMoves.end();) {
        if (now - it->lastChange < PLATFORM_SIZEMOVE_SETTLE_MS) {
            ++it;
            continue;
        }
        Post(it->window, WM_EXITSIZEMOVE, 0, 0);
        it = gSizeMoves.erase(it);
    }
}

// The application is put in the background and brought back (SDL reports that only on
// mobile systems): as the system's suspend and resume, sent to every game window.
void BroadcastPower(WPARAM event) {
    for (HWND__* window : Window_TopLevelWindows())
        if (Window_Find(window))
            SendMessageA(window, WM_POWERBROADCAST, event, 0);
}

void TranslateWindowEvent(HWND__* window, const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const LONG width = window->rect.right - window->rect.left;
        const LONG height = window->rect.bottom - window->rect.top;
        if (event.data1 == width && event.data2 == height)
            break; // the echo of our own SetWindowPos
        window->rect.right = window->rect.left + event.data1;
        window->rect.bottom = window->rect.top + event.data2;
        const bool maximized =
            window->sdlWindow && (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MAXIMIZED);
        NoteSizeMove(window);
        Post(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
             MAKELPARAM(event.data1, event.data2));
        break;
    }
    case SDL_WINDOWEVENT_MOVED: {
        if (event.data1 == window->rect.left && event.data2 == window->rect.top)
            break;
        const LONG width = window->rect.right - window->rect.left;
        const LONG height = window->rect.bottom - window->rect.top;
        window->rect = {event.data1, event.data2, event.data1 + width, event.data2 + height};
        NoteSizeMove(window);
        Post(window, WM_MOVE, 0, ClientPoint(event.data1, event.data2));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!window->minimized) {
            window->minimized = true;
            Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        const bool wasMinimized = window->minimized;
        window->minimized = false;
        if (wasMinimized || event.event == SDL_WINDOWEVENT_MAXIMIZED) {
            const LONG width = window->rect.right - window->rect.left;
            const LONG height = window->rect.bottom - window->rect.top;
            Post(window, WM_SIZE,
                 event.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(width, height));
        }
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Window_NoteActivation(window, true);
        Post(window, WM_ACTIVATEAPP, TRUE, 0);
        Post(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        Window_NoteActivation(window, false);
        // Losing the focus ends the mouse capture, as on the platform.
        if (gCaptureWindow == window)
            ReleaseCapture();
        Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
        // Focus that went to another window of ours (a dialog) leaves the application
        // active, as the platform sends WM_ACTIVATEAPP only between applications.
        SDL_Window* focus = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
        HWND__* focusWindow = focus ? Window_FindBySdlId(SDL_GetWindowID(focus)) : nullptr;
        if (!focusWindow || focusWindow == window)
            Post(window, WM_ACTIVATEAPP, FALSE, 0);
        break;
    }
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        window->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_ENTER:
        gPointerWindow = window;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (gPointerWindow == window)
            gPointerWindow = nullptr;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& event) {
    HWND__* window = KeyTarget(event.windowID);
    gEventModifiers = static_cast<Uint16>(event.keysym.mod);
    if (!window)
        return;
    const int virtualKey =
        static_cast<int>(Platform_VirtualKeyFromSdl(event.keysym.sym, event.keysym.scancode));
    if (virtualKey == 0)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    // The DirectInput code is the keyboard's scan code, extended keys at 0x80 and up.
    const int scanCode = Platform_DikFromSdlScancode(event.keysym.scancode);
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    // lParam: repeat count, scan code, extended key, context code (Alt), previous state,
    // transition state.
    DWORD bits = 1u | (static_cast<DWORD>(scanCode & 0x7F) << 16);
    if (scanCode & 0x80)
        bits |= 1u << 24;
    if (alt)
        bits |= 1u << 29;
    if (!down || event.repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    // Keys typed with Alt held, and Alt and F10 themselves, are system keys.
    const bool system = alt || virtualKey == VK_MENU || virtualKey == VK_F10;
    const UINT message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(window, message, static_cast<WPARAM>(virtualKey),
         static_cast<LPARAM>(static_cast<int32_t>(bits)), true, down, virtualKey);
}

void TranslateText(const SDL_TextInputEvent& event) {
    HWND__* window = KeyTarget(event.windowID);
    if (!window)
        return;
    const bool alt = (gEventModifiers & KMOD_ALT) != 0;
    const std::string text = Text_Utf8To1252(event.text);
    for (char c : text)
        Post(window, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)),
             alt ? (1 << 29) | 1 : 1);
}

void TranslateMouse(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        HWND__* window = Window_FindBySdlId(event.motion.windowID);
        if (!window)
            return;
        NotePointer(window, event.motion.x, event.motion.y);
        HWND__* captured = gCaptureWindow;
        HWND__* target = captured ? captured : window;
        POINT client = gPointerScreen;
        ScreenToClient(target, &client);
        // The window says what lies under the pointer, unless it has captured the mouse.
        LRESULT hit = HTCLIENT;
        if (!gCaptureWindow)
            hit = SendMessageA(target, WM_NCHITTEST, 0,
                               ClientPoint(gPointerScreen.x, gPointerScreen.y));
        Post(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
             MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
        if (hit == HTCLIENT)
            Post(target, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(client.x, client.y));
        else
            Post(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                 ClientPoint(gPointerScreen.x, gPointerScreen.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND__* window = Window_FindBySdlId(event.button.windowID);
        if (!window)
            return;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const Uint32 mask = SDL_BUTTON(event.button.button);
        if (down)
            gButtons |= mask;
        else
            gButtons &= ~mask;
        NotePointer(window, event.button.x, event.button.y);
        UINT message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            return;
        }
        // A second click counts as a double click only for classes that ask for it.
        if (down && event.button.clicks == 2 && (window->classStyle & CS_DBLCLKS) &&
            message != WM_MBUTTONDOWN)
            message = message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        HWND__* captured = gCaptureWindow;
        HWND__* target = captured ? captured : window;
        POINT client = gPointerScreen;
        ScreenToClient(target, &client);
        Post(target, message, MouseKeyFlags(), ClientPoint(client.x, client.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        HWND__* window = Window_FindBySdlId(event.wheel.windowID);
        if (!window || event.wheel.y == 0)
            return;
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        Post(window, WM_MOUSEWHEEL,
             MAKEWPARAM(MouseKeyFlags(),
                        static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))),
             ClientPoint(gPointerScreen.x, gPointerScreen.y));
        break;
    }
    default:
        break;
    }
}

// No SDL event stands for the system menu's loop (WM_ENTERMENULOOP / WM_EXITMENULOOP):
// the window manager runs that menu under a grab that SDL does not report.
void OnSdlEvent(const SDL_Event& event) {
    unsigned int windowId = 0;
    switch (event.type) {
    case SDL_APP_WILLENTERBACKGROUND:
        BroadcastPower(PBT_APMSUSPEND);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        BroadcastPower(PBT_APMRESUMESUSPEND);
        return;
    case SDL_QUIT:
        Messages_OnQuitRequest();
        return;
    case SDL_WINDOWEVENT:
        windowId = event.window.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        windowId = event.key.windowID;
        break;
    case SDL_TEXTINPUT:
        windowId = event.text.windowID;
        break;
    case SDL_MOUSEMOTION:
        windowId = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        windowId = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        windowId = event.wheel.windowID;
        break;
    default:
        return;
    }
    // The dialog runner takes the events of its own windows.
    HWND__* window = Window_FindBySdlId(windowId);
    if (window && window->eventHandler) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            gEventModifiers = static_cast<Uint16>(event.key.keysym.mod);
        window->eventHandler(window, event);
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (window)
            TranslateWindowEvent(window, event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
    default:
        TranslateMouse(event);
        break;
    }
}

void EnsureListener() {
    if (!gListenerAdded) {
        SdlEvents_AddListener(OnSdlEvent);
        gListenerAdded = true;
    }
}

void PumpSdl() {
    EnsureListener();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SdlEvents_Pump();
    Messages_DeliverPendingQuit();
}

void NoteTaken(const QueuedMessage& queued) {
    if (!queued.isKey)
        return;
    gTakenModifiers = queued.modifiers;
    BYTE& state = gKeyState[queued.virtualKey & 0xFF];
    if (queued.down) {
        if (!(state & 0x80))
            state ^= 0x01; // toggles on each press
        state |= 0x80;
    } else {
        state &= static_cast<BYTE>(~0x80);
    }
}

// Paint requests come after posted messages and before timers, as on the platform.
bool TakePaint(HWND window, UINT filterMin, UINT filterMax, bool remove, MSG* message);

} // namespace

// A listener must exist before the first event arrives, whoever pumps first.
void Messages_EnsureListener() {
    EnsureListener();
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg)
        return FALSE;
    PumpSdl();
    EndSettledSizeMoves();
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    {
        std::unique_lock<std::mutex> hold(gQueueLock);
        for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
            if (!ForWindow(it->msg.hwnd, hWnd) ||
                !InFilter(it->msg.message, wMsgFilterMin, wMsgFilterMax))
                continue;
            const QueuedMessage queued = *it;
            if (remove)
                gQueue.erase(it);
            hold.unlock();
            *lpMsg = queued.msg;
            if (remove)
                NoteTaken(queued);
            return TRUE;
        }
        if (gQuitPosted) {
            *lpMsg = {};
            lpMsg->message = WM_QUIT;
            lpMsg->wParam = static_cast<WPARAM>(gQuitCode);
            lpMsg->time = timeGetTime();
            if (remove)
                gQuitPosted = false;
            return TRUE;
        }
    }
    if (TakePaint(hWnd, wMsgFilterMin, wMsgFilterMax, remove, lpMsg))
        return TRUE;
    return Timers_Take(hWnd, wMsgFilterMin, wMsgFilterMax, remove, lpMsg) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || (hWnd && !Window_Find(hWnd))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        if (PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        // Wake for SDL events, timers and posts from other threads (polled).
        int wait = Timers_MillisecondsUntilDue(hWnd);
        if (wait < 0 || wait > 10)
            wait = 10;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_WaitEventTimeout(nullptr, wait);
        else
            Sleep(static_cast<DWORD>(wait > 0 ? wait : 1));
    }
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || lpMsg->message != WM_KEYDOWN)
        return FALSE;
    // Text comes from SDL's text input; the keys that type control characters are added
    // here, as the platform makes WM_CHAR of them.
    if (gTakenModifiers & (KMOD_CTRL | KMOD_ALT))
        return FALSE;
    int character = 0;
    switch (lpMsg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        character = static_cast<int>(lpMsg->wParam);
        break;
    default:
        return FALSE;
    }
    HWND__* window = Window_Find(lpMsg->hwnd);
    if (!window)
        return FALSE;
    QueuedMessage queued = {};
    queued.msg = *lpMsg;
    queued.msg.message = WM_CHAR;
    queued.msg.wParam = static_cast<WPARAM>(character);
    queued.msg.lParam = lpMsg->lParam;
    std::lock_guard<std::mutex> hold(gQueueLock);
    gQueue.push_front(queued); // the character comes next, before later input
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        // Only a timer that still runs with that callback calls it.
        if (!Timers_IsLive(lpMsg->hwnd, lpMsg->wParam, proc))
            return 0;
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        return 0;
    }
    HWND__* window = Window_Find(lpMsg->hwnd);
    if (!window || !window->proc)
        return 0;
    return window->proc(window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !Window_Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Any thread may post: only the queue is touched (the main thread's pointer and key
    // state are not read).
    QueuedMessage queued = {};
    queued.msg.hwnd = hWnd;
    queued.msg.message = Msg;
    queued.msg.wParam = wParam;
    queued.msg.lParam = lParam;
    queued.msg.time = timeGetTime();
    Enqueue(queued);
    return TRUE;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND__* window = Window_Find(hWnd);
    if (!window || !window->proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->proc(window, Msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
    std::lock_guard<std::mutex> hold(gQueueLock);
    gQuitPosted = true;
    gQuitCode = nExitCode;
}

void Messages_DropWindow(HWND window) {
    std::lock_guard<std::mutex> hold(gQueueLock);
    for (auto it = gQueue.begin(); it != gQueue.end();)
        it = it->msg.hwnd == window ? gQueue.erase(it) : it + 1;
    if (gPointerWindow == window)
        gPointerWindow = nullptr;
    if (gCaptureWindow == window)
        gCaptureWindow = nullptr;
    gSizeMoves.erase(
        std::remove_if(gSizeMoves.begin(), gSizeMoves.end(),
                       [window](const SizeMove& moving) { return moving.window == window; }),
        gSizeMoves.end());
}

namespace {

bool TakePaint(HWND window, UINT filterMin, UINT filterMax, bool remove, MSG* message) {
    if (!InFilter(WM_PAINT, filterMin, filterMax))
        return false;
    HWND__* target = nullptr;
    if (window) {
        HWND__* found = Window_Find(window);
        target = found && found->needsPaint && found->kind == kTopLevelWindow ? found : nullptr;
    } else {
        target = Window_FindNeedingPaint();
    }
    if (!target)
        return false;
    *message = {};
    message->hwnd = target;
    message->message = WM_PAINT;
    message->time = timeGetTime();
    message->pt = gPointerScreen;
    // One WM_PAINT per request: the game draws every frame anyway.
    if (remove)
        target->needsPaint = false;
    return true;
}

} // namespace

// --- Keyboard state and capture -------------------------------------------------------------

short GetKeyState(int nVirtKey) {
    const int key = nVirtKey & 0xFF;
    // The generic modifier keys follow the modifiers of the last key message taken.
    Uint16 mask = 0;
    if (key == VK_SHIFT)
        mask = KMOD_SHIFT;
    else if (key == VK_CONTROL)
        mask = KMOD_CTRL;
    else if (key == VK_MENU)
        mask = KMOD_ALT;
    if (mask)
        return static_cast<short>((gTakenModifiers & mask) ? 0x8000 | (gKeyState[key] & 1)
                                                           : (gKeyState[key] & 1));
    return static_cast<short>(((gKeyState[key] & 0x80) ? 0x8000 : 0) | (gKeyState[key] & 1));
}

short GetAsyncKeyState(int vKey) {
    return static_cast<short>(GetKeyState(vKey) & 0x8000);
}

HWND SetCapture(HWND hWnd) {
    HWND previous = Window_Find(gCaptureWindow);
    HWND__* window = Window_Find(hWnd);
    if (window) {
        gCaptureWindow = window;
        if (SDL_WasInit(SDL_INIT_VIDEO) && window->sdlWindow && Platform_OnVideoThread())
            SDL_CaptureMouse(SDL_TRUE);
    }
    return previous;
}

HWND GetCapture() {
    return Window_Find(gCaptureWindow);
}

BOOL ReleaseCapture() {
    HWND__* released = gCaptureWindow.exchange(nullptr);
    if (released && SDL_WasInit(SDL_INIT_VIDEO) && Platform_OnVideoThread())
        SDL_CaptureMouse(SDL_FALSE);
    return TRUE;
}

// --- Pointer position -----------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint)
        return FALSE;
    *lpPoint = gPointerScreen;
    // Outside our windows SDL sends no motion: ask the window system where it went.
    if (!Window_Find(gPointerWindow) && SDL_WasInit(SDL_INIT_VIDEO) && !Window_Headless()) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        *lpPoint = {x, y};
    }
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    gPointerScreen = {X, Y};
    if (SDL_WasInit(SDL_INIT_VIDEO) && !Window_Headless())
        return SDL_WarpMouseGlobal(X, Y) == 0 ? TRUE : FALSE;
    return TRUE;
}

HWND WindowFromPoint(POINT Point) {
    HWND__* window = Window_Find(gPointerWindow);
    if (!window)
        return nullptr;
    RECT rect;
    GetWindowRect(window, &rect);
    const bool inside = Point.x >= rect.left && Point.x < rect.right && Point.y >= rect.top &&
                        Point.y < rect.bottom;
    return inside ? window : nullptr;
}
