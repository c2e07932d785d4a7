// The DirectX runtime: Direct3D 8, DirectSound 8 and DirectInput 8 are loaded by library
// name at start-up and their creation functions taken from them; the installed DirectX
// version is detected, and dialog 113 lets the player exit or go on when a library is
// missing or the version is below 8.0.
#pragma once

#include "platform/base/win32.h"
#include "platform/d3d8/d3d8.h"
#include "platform/dinput/dinput.h"
#include "platform/dsound/dsound.h"

#include <cstddef>
#include <cstdint>

// The creation functions, taken from the loaded libraries (NULL until DxRuntime_Load).
// The platform's own functions carry the bare names, so these keep the g prefix.
typedef decltype(&Direct3DCreate8) PFN_DIRECT3DCREATE8;
typedef decltype(&DirectSoundCreate8) PFN_DIRECTSOUNDCREATE8;
typedef decltype(&DirectInput8Create) PFN_DIRECTINPUT8CREATE;
extern PFN_DIRECT3DCREATE8 gDirect3DCreate8;
extern PFN_DIRECTSOUNDCREATE8 gDirectSoundCreate8;
extern PFN_DIRECTINPUT8CREATE gDirectInput8Create;
extern HMODULE gD3D8Library, gDSoundLibrary, gDInput8Library;

// 1 when all three libraries loaded and all three entry points were found; otherwise
// whatever was loaded is unloaded again and the result is 0.
int DxRuntime_Load();
// Frees the libraries and clears the entry points (last thing WinMain does).
void DxRuntime_Unload();

// Packed version: (major << 16) | (minor << 8) | letter number (1 "a" .. 26 "z", 0 none);
// 8.0 is 0x00080000, 8.1a 0x00080101. Text "%d.%d" or "%d.%d%c".
#define DIRECTX_VERSION_8_0 0x00080000u

// 0, or E_FAIL when no method answered. Sets *packed = 0 and text = "" first.
HRESULT DirectX_GetVersion(DWORD* packed, char* text, size_t textSize);
// The two detection methods; the letter is ' ' when the version has none.
HRESULT DirectX_VersionFromDxDiag(DWORD* major, DWORD* minor, char* letter);
HRESULT DirectX_VersionFromFiles(DWORD* major, DWORD* minor, char* letter);

// The version resource of a file: most significant 32-bit word in the high half.
// E_INVALIDARG for a missing argument, E_FAIL without a version resource, E_OUTOFMEMORY.
HRESULT File_GetVersion(const char* path, uint64_t* version);
// -1, 0 or 1, comparing the high words first.
int Version_Compare(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh);

// Tests: where the file method reads a file's version (NULL restores File_GetVersion).
typedef HRESULT (*DxFileVersionReader)(const char* path, uint64_t* version);
void DirectX_SetFileVersionReader(DxFileVersionReader reader);
// Tests: how the libraries are loaded (NULL restores LoadLibraryA / GetProcAddress /
// FreeLibrary).
struct SDxLibraryCalls {
    HMODULE (*loadLibrary)(LPCSTR name);
    FARPROC (*getProcAddress)(HMODULE module, LPCSTR name);
    BOOL (*freeLibrary)(HMODULE module);
};
void DxRuntime_SetLibraryCalls(const SDxLibraryCalls* calls);

// --- The start-up check and dialog 113 ---------------------------------------------------

#define DXVERSION_TEXT_SIZE 64

class CDxVersionDlg {
public:
    explicit CDxVersionDlg(const char* versionText);
    virtual ~CDxVersionDlg();
    // 1005 for "Continue...", 2 for "Exit" (also Esc and the close box), -1 when the
    // dialog could not be shown.
    INT_PTR DoModal(HWND parent);
    virtual INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnInitDialog(HWND dialog);
    char versionText[DXVERSION_TEXT_SIZE];
};

// The address "Microsoft's DirectX site" opens: a setting, from TILTORA_DIRECTX_PAGE or the
// built-in default; NULL keeps it.
void DirectX_SetDownloadPage(const char* url);
const char* DirectX_GetDownloadPage();

// What start-up does: load the runtime, detect the version, and when a library or entry
// point is missing or the version is below 8.0 show dialog 113. Returns 1 when start-up
// goes on (nothing missing, or "Continue..."), 0 when it ends. The hooks replace the
// steps in tests (NULL, or a NULL member: the real step).
struct SDxCheckSteps {
    int (*loadRuntime)();
    HRESULT (*getVersion)(DWORD* packed, char* text, size_t textSize);
    INT_PTR (*showDialog)(HWND parent, const char* versionText);
};
int DirectX_CheckAtStartup(HWND parent, const SDxCheckSteps* steps);
