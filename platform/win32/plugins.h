// Plug-in libraries (the tilt controllers "TiltoraController_*.so"): loaded from a file
// on disk by its explicit path, never by a bare name, so the library search path cannot
// choose which code runs. Their exports are looked up by name in the library itself.
//
// The DirectX libraries of the game are a different matter (LoadLibraryA by name, from a
// built-in table); these calls are for plug-ins only.
#pragma once

#include "platform/base/win32.h"

// Loads the library at path (a game path: "\" or "/" separators, resolved as
// platform/win32/files.h resolves paths). The path must name a folder ("./x.so",
// "Plugins\x.so" or an absolute path) and an existing regular file. NULL on failure,
// with GetLastError: ERROR_INVALID_PARAMETER for a bare name, ERROR_MOD_NOT_FOUND for a
// missing file or one that is not a loadable library.
HMODULE Platform_LoadPlugin(const char* path);

// The export of that name defined in the plug-in itself (not one of the libraries it
// depends on); NULL with ERROR_PROC_NOT_FOUND when there is none.
FARPROC Platform_PluginSymbol(HMODULE plugin, const char* name);

// Unloads a plug-in; FALSE (ERROR_INVALID_HANDLE) for a handle that is not a loaded one.
BOOL Platform_FreePlugin(HMODULE plugin);
