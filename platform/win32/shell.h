// The shell folder query the game makes for its data folders. The per-user
// application-data folder is $XDG_DATA_HOME (default ~/.local/share), created when it
// is missing, as the Windows folder always exists. There is no all-users folder here:
// asking for it fails, so callers fall back to the per-user folder.
#pragma once

#include "platform/base/win32.h"

#define CSIDL_APPDATA 0x001A
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

typedef HRESULT (*PFNSHGETFOLDERPATHA)(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                                       LPSTR pszPath);

// Fills pszPath (MAX_PATH bytes) with the folder, without a trailing separator, and
// returns S_OK. A folder this layer does not provide gives E_FAIL, an unknown id
// E_INVALIDARG; pszPath is then empty.
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
