// Win32 windows, messages, timers, accelerators, cursor and message boxes: the subset
// the game calls, with the platform's names, types and constant values, written from its
// documented behaviour and implemented over SDL2 in platform/win32/window.cpp, messages.cpp,
// timers.cpp, accel.cpp, cursor.cpp and messagebox.cpp.
//
// How the layer maps the platform:
// - A top-level window is an SDL window (platform/win32/sdlwindow.h). Its rectangle is its
//   client area: the window manager's frame lies outside and is not counted, so
//   AdjustWindowRect leaves a rectangle as it is and GetWindowRect gives the client
//   area in screen coordinates. WS_THICKFRAME makes it resizable; a style without
//   WS_CAPTION makes it borderless. The minimum tracking size comes from
//   WM_GETMINMAXINFO, asked at creation and after every style change.
// - SDL events become queued messages for the window procedure when PeekMessageA or
//   GetMessageA pumps them: WM_SIZE and WM_MOVE for a resize or move, WM_ACTIVATE and
//   WM_ACTIVATEAPP on focus changes, WM_CLOSE for the close box, WM_PAINT on exposure,
//   WM_SETCURSOR before every WM_MOUSEMOVE, mouse buttons and wheel, WM_KEYDOWN /
//   WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held, and for Alt and F10
//   themselves) with virtual-key codes and the platform's lParam bits (repeat count 1,
//   scan code, extended key, context code, previous state, transition).
// - The window manager moves and resizes the window without telling where a drag starts
//   or ends: the first move or resize the user makes opens the size-move loop
//   (WM_ENTERSIZEMOVE), and the loop ends (WM_EXITSIZEMOVE) once the window has stayed
//   put for PLATFORM_SIZEMOVE_SETTLE_MS, measured on the timers' clock.
// - Sent, not queued, while messages are pumped, as the window system sends them:
//   WM_NCHITTEST for every pointer move (its answer goes into WM_SETCURSOR, and anything
//   but HTCLIENT turns WM_MOUSEMOVE into WM_NCMOUSEMOVE); WM_POWERBROADCAST with
//   PBT_APMSUSPEND and PBT_APMRESUMESUSPEND to every top-level window where SDL reports
//   the application going to the background and back (mobile systems; a Linux desktop
//   reports no suspend to SDL, so there it never comes).
// - Never made: WM_ENTERMENULOOP / WM_EXITMENULOOP. The system menu is the window
//   manager's, which takes the pointer and keyboard with a grab that SDL does not report.
// - Showing a top-level window sends WM_ERASEBKGND (wParam NULL: the layer has no device
//   contexts); its default fills the client area with the class background brush, until
//   an OpenGL context (the Direct3D device) is current on the window. The class icon
//   becomes the SDL window's icon.
// - WM_CHAR comes from SDL text input converted from UTF-8 to Windows-1252 (characters
//   the code page lacks are dropped); text typed with Alt held arrives as WM_SYSCHAR.
//   TranslateMessage adds the control characters 8, 9, 13 and 27 for Backspace, Tab,
//   Enter and Esc pressed without Ctrl or Alt.
// - Window timers are polled on the thread that pumps messages: WM_TIMER is made when
//   the queue holds nothing else, at most one pending per timer, as the platform does.
// - A quit asked of the application (SIGINT, SIGTERM, the session ending; SDL's
//   SDL_QUIT) posts WM_CLOSE to every window, as the platform does at session end: to
//   the dialogs first while a modal dialog runs, to the other windows once none is left.
// - No display: when SDL can reach none and would fall back to a driver that shows
//   nothing (offscreen, dummy), video does not start unless SDL_VIDEODRIVER names that
//   driver: no window or dialog can be made, and message boxes go to standard error.
// - PostMessageA may be called from any thread; everything else belongs to the main
//   thread.
#pragma once

#include "platform/base/win32.h"

#define CALLBACK
typedef WORD ATOM;

typedef LRESULT (*WNDPROC)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

// --- Messages ----------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_NCHITTEST 0x0084
#define WM_NCMOUSEMOVE 0x00A0
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_POWERBROADCAST 0x0218
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_USER 0x0400

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define HTNOWHERE 0
#define HTCLIENT 1

#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMESUSPEND 0x0007

// How long a window stays put after a move or resize before the size-move loop counts as
// ended (milliseconds).
#define PLATFORM_SIZEMOVE_SETTLE_MS 250

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120

#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Pumps SDL events, then takes the first queued message of the thread (hWnd NULL) or of
// one window. WM_QUIT is taken whatever the filter says.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits for a message (SDL events, posts from other threads, due timers). Returns 0 for
// WM_QUIT, -1 for an invalid window, else nonzero.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window procedure, or the TIMERPROC in lParam of a WM_TIMER.
LRESULT DispatchMessageA(const MSG* lpMsg);
// Queues a message; any thread. FALSE (ERROR_INVALID_WINDOW_HANDLE) for a window that
// does not exist. hWnd NULL posts to the thread.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once (main thread).
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// --- Window classes and windows ----------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// 0 (ERROR_ALREADY_EXISTS / ERROR_INVALID_PARAMETER) on failure.
ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass);
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008L

#define CW_USEDEFAULT ((int)0x80000000)

// A top-level window of a registered class; hWndParent and hMenu must be NULL (the game
// has no child windows outside dialogs). Sends WM_GETMINMAXINFO, then WM_CREATE (a -1
// answer destroys the window and gives NULL); shows it when the style has WS_VISIBLE.
// NULL on failure: ERROR_INVALID_PARAMETER for an unknown class, ERROR_ACCESS_DENIED when
// no SDL window can be made (no video driver).
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
// Sends WM_DESTROY, kills the window's timers and drops its queued messages.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL UpdateWindow(HWND hWnd);
BOOL IsIconic(HWND hWnd);

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
// Position and size are of the client area (see above). HWND_TOPMOST / HWND_NOTOPMOST
// set and clear SDL's always-on-top flag.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
// The frame is not counted: the rectangle stays as it is.
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// Our top-level window under a screen point that the pointer is in, else NULL.
HWND WindowFromPoint(POINT Point);

#define GWLP_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_USER 16
// GWL_STYLE applies the style at once (resizable, borderless, minimum size).
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
intptr_t GetWindowLongPtrA(HWND hWnd, int nIndex);
intptr_t SetWindowLongPtrA(HWND hWnd, int nIndex, intptr_t dwNewLong);

#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
// The class's icon, background brush or cursor of a top-level window.
uintptr_t GetClassLongPtrA(HWND hWnd, int nIndex);

// Texts are Windows-1252 bytes.
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable); // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HMENU GetMenu(HWND hWnd);      // the game's windows have no menu: NULL
BOOL DestroyMenu(HMENU hMenu); // FALSE (ERROR_INVALID_HANDLE) for every menu
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);

// Display modes: the game only ever puts the desktop's mode back (lpDevMode NULL), which
// takes every window of ours out of full screen. Any other request is refused with
// DISP_CHANGE_BADMODE: full-screen modes are the Direct3D device's business.
struct DEVMODEA;
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
// The primary display's size (SM_CXSCREEN, SM_CYSCREEN); 0 for anything else.
int GetSystemMetrics(int nIndex);

// --- Timers ------------------------------------------------------------------------------
// A nonzero window timer id is the caller's; with hWnd NULL a new id is returned. An
// elapse below 10 ms is raised to 10 ms, as the platform does. A timer with a TIMERPROC
// calls it from DispatchMessageA.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// --- Keyboard state, capture, accelerators -----------------------------------------------
// Virtual keys: platform/win32/keymap.h holds the whole table.
// Bit 15 set while down, bit 0 toggles: the state as of the last key message taken from
// the queue.
short GetKeyState(int nVirtKey);
short GetAsyncKeyState(int vKey);
HWND SetCapture(HWND hWnd);
HWND GetCapture();
BOOL ReleaseCapture();

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
// Tables by resource id from resources/ (101: the game's), or made from entries.
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL CreateAcceleratorTableA(ACCEL* paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// For WM_KEYDOWN / WM_SYSKEYDOWN with a matching entry (virtual key and exactly the
// entry's Shift, Ctrl and Alt state): sends WM_COMMAND (MAKEWPARAM(cmd, 1), 0) to hWnd
// and returns TRUE, so the caller neither translates nor dispatches the message.
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// --- Cursor ------------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)
// System cursors only (hInstance NULL).
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// NULL hides the system cursor over our windows. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The display counter: the cursor shows while it is 0 or more.
int ShowCursor(BOOL bShow);
// Screen coordinates of the pointer as SDL last reported it (or as the window system
// knows it, where SDL can ask).
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
// Confines the pointer to a rectangle of one of our windows (SDL's mouse grab of the
// window that holds it); NULL frees it.
BOOL ClipCursor(const RECT* lpRect);

// --- Message boxes -----------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// An SDL message box (texts Windows-1252); returns the button pressed, or 0 when no box
// can be shown (no video driver), after writing the caption and text to stderr so that
// the message is not lost.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// Tests replace the message box (and see what would have been shown): the hook returns
// the button pressed. NULL restores the real one.
typedef int (*PlatformMessageBoxHook)(HWND window, const char* text, const char* caption,
                                      UINT type);
void Platform_SetMessageBoxHook(PlatformMessageBoxHook hook);

// Tests drive timers with their own clock (milliseconds, as timeGetTime); NULL restores
// timeGetTime.
typedef DWORD (*PlatformClock)();
void Platform_SetTimerClock(PlatformClock clock);
