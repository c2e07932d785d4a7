// Application-wide flags that the main loop owns and other modules read.
#pragma once

// 1 while the game is the active application, 0 at start until the first activation.
// The main loop sets it (activation, the menu loop's enter and exit); the frame clock
// reads it to stand still while the game is in the background.
extern int gAppHasFocus;

#include "platform/base/win32.h"

struct IDirect3D8;
struct IDirect3DDevice8;

extern IDirect3D8* gD3D;             // the Direct3D object (the device framework makes it)
extern IDirect3DDevice8* gD3DDevice; // the device; created and reset by the framework
extern HWND gHWnd;                   // the game window
extern int gAppActive;       // 1 while the window is not minimised; 0 stops frames and waits
extern int gAppReady;        // 1 while the device is usable; cleared around resets and clean-up
extern int gWindowed;        // 1 windowed, 0 full screen
extern int gBlackFrames;     // coming frames that only clear to black (3 after a mode change)
extern HANDLE gDeviceMutex;  // serialises device changes: window close, toggle, loading thread
extern DWORD gWindowStyle;   // the window's style while windowed
extern RECT gWindowRect;     // the window's outer rectangle while windowed
extern RECT gClientRect;     // its client rectangle
extern HCURSOR gArrowCursor; // the arrow cursor, also made the device cursor in full screen
extern int gShowCursor;      // whether a cursor is shown (1 at start)
