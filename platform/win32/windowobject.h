// Internal to the window layer: what an HWND stands for, shared by window.cpp,
// messages.cpp, timers.cpp and dialogs.cpp.
#pragma once

#include "platform/win32/window.h"

#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;
struct ResourcePicture;

// A cursor or an icon: the system cursors of cursor.cpp and the game's icons of gdi.cpp
// (LoadIconA).
struct HICON__ {
    int systemCursor;               // SDL_SystemCursor of a system cursor; -1 for an icon
    SDL_Cursor* cursor;             // made when video runs
    const ResourcePicture* picture; // an icon's pixels; nullptr for a system cursor
};

enum WindowKind { kTopLevelWindow, kDialogWindow, kControlWindow };

struct HWND__ {
    WindowKind kind = kTopLevelWindow;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    HICON icon = nullptr;            // the class icon, also the SDL window's icon
    HBRUSH background = nullptr;     // the class background brush
    SDL_Window* sdlWindow = nullptr; // nullptr for controls and headless windows
    unsigned int sdlWindowId = 0;    // SDL's id, or a made-up one of a headless window
    HWND__* parent = nullptr;        // owner of a dialog, dialog of a control
    DWORD style = 0;
    DWORD exStyle = 0;
    intptr_t userData = 0;
    intptr_t dialogUser = 0;
    intptr_t dialogResult = 0;
    std::string text; // Windows-1252
    int controlId = 0;
    bool enabled = true;
    bool visible = false;
    bool minimized = false;
    bool needsPaint = false;
    // Top-level: the client area in screen coordinates as last known (moves and resizes
    // reported by SDL are compared against it). Control: its rectangle in the dialog's
    // client pixels.
    RECT rect = {0, 0, 0, 0};
    // Set by the dialog runner: takes the SDL events of a dialog window itself.
    void (*eventHandler)(HWND__* window, const SDL_Event& event) = nullptr;
    void* dialogState = nullptr;
};

// Live windows only: nullptr for anything that is not one.
HWND__* Window_Find(HWND window);
HWND__* Window_FindBySdlId(unsigned int sdlWindowId);
// Adds a window made by the dialog runner to the live list (and removes it).
void Window_Register(HWND__* window);
void Window_Unregister(HWND__* window);
// The first live top-level window (the target of keyboard events without a window id).
HWND__* Window_FirstTopLevel();
// The live game windows (not dialogs) at this moment.
std::vector<HWND__*> Window_TopLevelWindows();
// The live dialogs of the dialog runner (modal loops running) at this moment.
std::vector<HWND__*> Window_DialogWindows();
// Whether SDL's video driver shows windows to someone: false for the drivers SDL falls
// back to when no display is reachable (offscreen, dummy), unless the requested driver
// list (SDL_VIDEODRIVER, comma-separated) names it.
bool Window_DriverCanShow(const char* driver, const char* requested);
HWND__* Window_FindNeedingPaint();
// Screen position of a window's client area.
POINT Window_ClientOrigin(HWND__* window);
// Whether windows are made without SDL (tests).
bool Window_Headless();

// Registers the SDL event listener of the window layer (done by every window creation,
// so events dispatched before the first pump are not lost).
void Messages_EnsureListener();
// Messages: queue removal for one window (DestroyWindow) and the key state kept for
// GetKeyState.
void Messages_DropWindow(HWND window);
// The application was asked to end (SDL_QUIT: SIGINT, SIGTERM, the session ending):
// every window is asked to close with WM_CLOSE (platform/win32/quitrequest.cpp).
void Messages_OnQuitRequest();
// Delivers what a quit request left for windows a modal dialog had disabled; called on
// every pump.
void Messages_DeliverPendingQuit();
void Timers_DropWindow(HWND window);
// The earliest due time of a timer matching the filter, as milliseconds from now (0 when
// one is due; -1 when none runs).
int Timers_MillisecondsUntilDue(HWND window);
// Takes a due timer as WM_TIMER.
bool Timers_Take(HWND window, UINT filterMin, UINT filterMax, bool remove, MSG* message);
bool Timers_IsLive(HWND window, UINT_PTR id, TIMERPROC proc);
DWORD Timers_Now();

// Text conversion between the game's code page and SDL's UTF-8.
std::string Text_1252ToUtf8(const char* text);
// Appends the Windows-1252 bytes of a UTF-8 text; characters the code page lacks and
// malformed sequences are dropped.
std::string Text_Utf8To1252(const char* text);

// An SDL surface (ARGB 8888) holding a copy of a picture, which the caller frees; nullptr
// when SDL cannot make one.
SDL_Surface* Window_SurfaceFromPicture(const ResourcePicture* picture);
// The colour (0x00BBGGRR) of a live brush of CreateSolidBrush.
bool Gdi_BrushColour(HBRUSH brush, DWORD* colour);

// WM_SETTEXT's default: stores the text (and a top-level window's title).
void Window_StoreText(HWND__* window, LPCSTR text);
// Activation as SDL reports it.
void Window_NoteActivation(HWND__* window, bool active);
