/*
 * Gives the application-wide flags, window handles and device pointers their storage and their
 * start values, windowed with the cursor shown.
 */
#include "core/appstate.h"

int gAppHasFocus = 0;

IDirect3D8* gD3D = nullptr;
IDirect3DDevice8* gD3DDevice = nullptr;
HWND gHWnd = nullptr;
int gAppActive = 0;
int gAppReady = 0;
int gWindowed = 1;
int gBlackFrames = 0;
HANDLE gDeviceMutex = nullptr;
DWORD gWindowStyle = 0;
RECT gWindowRect = {0, 0, 0, 0};
RECT gClientRect = {0, 0, 0, 0};
HCURSOR gArrowCursor = nullptr;
int gShowCursor = 1;
