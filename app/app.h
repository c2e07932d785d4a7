// The executable's main glue: process entry and start-up (WinMain), the window and the
// device (App_Create), the message loop and one frame (App_Run, App_RenderFrame), the
// window procedure (App_WndProc), and the game-level calls around the framework
// (Main_Init, Main_FrameMove, Main_RenderPaused, Main_PAUSE / Main_Resume, Main_Close).
//
// The glue links every library: it is where start-up reaches the later subsystems
// (sound, input, controllers, the first game state) and where those subsystems' hooks
// into the core are registered. The framework is free functions over module globals;
// the globals shared with the device framework live in core/appstate.h.
#pragma once

#include "core/appstate.h"
#include "platform/win32/window.h"

// --- Framework globals -------------------------------------------------------------------
extern HINSTANCE gHInstance;
extern const char* gCmdLine;
// The single-instance mutex, made during static initialisation of the executable
// (App_CreateInstanceMutex), and the last error read right after making it.
extern HANDLE gInstanceMutex;
extern DWORD gInstanceMutexError;
extern int gQuitRequested; // set by App_RequestQuit; the loop then sends WM_CLOSE once

// The request handed to App_TrackMouseLeave.
struct STrackMouseLeave {
    DWORD cbSize;  // 12
    DWORD dwFlags; // bit 0: track the leave
    HWND hwndTrack;
};
extern STrackMouseLeave gMouseLeaveTrack;

#define APP_INSTANCE_MUTEX_NAME "Global\\TiltoraTrial{3305}"
#define APP_WINDOW_CLASS "Tiltora WndClass"
#define APP_WINDOW_TITLE "Tiltora"
#define APP_WINDOW_STYLE 0x90CE0000u // popup, visible, caption, system menu, sizing, minimise
#define APP_BACKGROUND_COLOUR 0xED9D54u
#define APP_MIN_CLIENT_WIDTH 800
#define APP_MIN_CLIENT_HEIGHT 600
#define APP_ACCELERATORS 101
#define APP_CMD_TOGGLE_FULLSCREEN 40001 // Alt+Enter
#define APP_CMD_CLOSE 40002             // Shift+Esc
#define APP_MSG_MOUSELEAVE (WM_USER + 2)
#define APP_FRAME_INTERVAL_MS 7u // at most one frame per 7 ms
#define APP_UNFOCUSED_FRAME_SLEEP_MS 100u
#define APP_POINTER_TIMER 0    // window timer 0: the pointer position, every 20 ms
#define APP_MOUSELEAVE_TIMER 1 // window timer 1: the mouse-leave emulation, every 100 ms

// --- Entry and framework -----------------------------------------------------------------
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);
// The process's exit status after WinMain (which returns 0 in every case): 1 when the
// game could not start (no window or device, no game data) or a reporter could not show
// its report, so that whoever started the program sees the failure; else 0.
int App_ExitStatus();
void App_CreateInstanceMutex();
HRESULT App_Create(HINSTANCE instance, const char* commandLine, int fullScreen, DWORD width,
                   DWORD height, DWORD bitsPerPixel, DWORD backgroundColour);
WPARAM App_Run();
HRESULT App_RenderFrame();
LRESULT App_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void App_RequestQuit();
void App_Pause();
void App_Resume();
// Runs once per App_Create, however often WM_CLOSE arrives.
void App_Cleanup();
// Where the game window opens: the stored rectangle when the settings' flag says to use
// it and it lies on the screen (left and top >= -16, left < screen width - 16, bottom <
// screen height - 16), else the top-left corner with the outer size of an 800 x 600
// client area. A clear flag zeroes the stored rectangle.
RECT App_InitialWindowRect(uint32_t useStoredRect, int32_t storedRect[4], int screenWidth,
                           int screenHeight);
int App_TrackMouseLeave(STrackMouseLeave* request);
void App_MouseLeaveTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

// --- The command line --------------------------------------------------------------------
// Tokens split at blanks and tabs; the first two characters pick the switch.
enum ECommandLineSwitch {
    CMDLINE_DISPLAY_800X600X32, // "/d"
    CMDLINE_WINDOWED,           // "/w"
};
#define CMDLINE_MAX_SWITCHES 64
// The switches in command-line order; returns how many (at most maxSwitches).
int CommandLine_Parse(const char* commandLine, ECommandLineSwitch* switches, int maxSwitches);
// Applies them to the settings, each committed and saved as it applies.
void CommandLine_Apply(const char* commandLine);

// --- Game glue ---------------------------------------------------------------------------
HRESULT Main_Init();
HRESULT Main_FrameMove();
HRESULT Main_RenderPaused();
void Main_PAUSE();
void Main_Resume();
HRESULT Main_Close();
int Main_MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HRESULT Main_RestoreDeviceObjects();
HRESULT Main_InvalidateDeviceObjects();
// Registers the glue with the core: game-state hooks, device hooks, the sound block of
// the settings file. Start-up calls it before the settings are loaded.
void Main_RegisterHooks();
// Clears target, depth and (when the depth format has it) stencil to one colour.
void Main_ClearScreen(DWORD argb);
// Covers the whole back buffer with one colour (alpha blended), as pre-transformed
// vertices: the screen fade and the paused screen's darkening.
void Main_FillScreen(DWORD argb);

// --- The first game state ----------------------------------------------------------------
// Requests the first state of the run: the loading screen (gsIntro). TILTORA_TEST_STATE selects the start-up
// test state instead ("run": it clears the screen and counts frames; "crash": the same,
// then it crashes on purpose so that the crash report can be seen).
void App_RequestFirstState();

// --- Seams for tests ---------------------------------------------------------------------
// What WinMain calls, in its order. NULL (or a NULL member) keeps the real call.
struct SAppStartupCalls {
    void (*registerHooks)();
    int (*runReporter)(const char* commandLine);
    void (*installCrashFilter)();
    int (*messageBox)(HWND window, const char* text, const char* caption, UINT type);
    int (*checkDirectX)(); // 1: start-up goes on
    int (*loadSettings)();
    HRESULT(*create)
    (HINSTANCE instance, const char* commandLine, int fullScreen, DWORD width, DWORD height,
     DWORD bitsPerPixel, DWORD backgroundColour);
    HRESULT (*initInput)();
    void (*requestFirstState)();
    WPARAM (*run)();
    void (*closeInput)();
    int (*saveSettings)();
    void (*destroyPacks)();
    void (*unloadDirectX)();
};
void App_SetStartupCalls(const SAppStartupCalls* calls);

// What the message loop calls. NULL (or a NULL member) keeps the real call.
struct SAppLoopCalls {
    BOOL (*peekMessage)(MSG* message, UINT removeFlags);
    BOOL (*getMessage)(MSG* message); // > 0 a message, 0 WM_QUIT, -1 an error
    // TRUE when the message was an accelerator (then it is not dispatched).
    int (*translateAccelerator)(MSG* message);
    void (*dispatch)(MSG* message); // TranslateMessage and DispatchMessageA
    DWORD (*time)();
    void (*sleep)(DWORD milliseconds);
    HRESULT (*renderFrame)();
    void (*closeWindow)(); // WM_CLOSE to the game window
};
void App_SetLoopCalls(const SAppLoopCalls* calls);
