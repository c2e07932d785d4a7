// LoadLibraryA / GetProcAddress / FreeLibrary. The DirectX libraries the game loads by
// name ("d3d8.dll", "dsound.dll", "dinput8.dll", compared without case) are built into
// the layer: loading one gives a handle whose exports are the layer's own creation
// functions (Direct3DCreate8, DirectSoundCreate8, DirectInput8Create). Any other name is
// a shared object on disk, opened with dlopen by explicit path: a name without a folder
// is looked for in the working folder (never on the library search path), and a
// trailing ".dll" becomes ".so" (the controller plug-ins).
#pragma once

#include "platform/base/win32.h"

// Counted per handle, as on the platform: every load needs a FreeLibrary. NULL with
// ERROR_MOD_NOT_FOUND when the library does not exist or cannot be loaded.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
// Exports by name only; NULL with ERROR_PROC_NOT_FOUND (ordinals are not supported).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
