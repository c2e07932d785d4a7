// File version information and the system folder, as the DirectX version check reads
// them. Declared from the platform's documented behaviour; implemented in
// platform/win32/version.cpp.
//
// On this platform the DirectX libraries are the layer's own (built into the program, see
// LoadLibraryA). They live in the layer's system folder, a folder that exists only for
// these calls, and carry the version resource of what the layer implements: Direct3D 8,
// DirectSound 8 and DirectInput 8 of DirectX 8.1 (file version 5.1.2600.881). Any other
// file has no version resource: programs of this system carry none.
#pragma once

#include "platform/base/win32.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_DLL 0x00000002u

#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS; // major << 16 | minor
    DWORD dwFileVersionLS; // build << 16 | revision
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The layer's system folder ("" and 0 when uSize is too small, with the size needed).
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);

// 0 (with the error ERROR_FILE_NOT_FOUND or ERROR_RESOURCE_TYPE_NOT_FOUND) when the file
// has no version resource.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, DWORD* lpdwHandle);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// lpSubBlock "\\": the VS_FIXEDFILEINFO of a block GetFileVersionInfoA filled. Other
// blocks (string tables) are not provided: FALSE.
BOOL VerQueryValueA(const void* pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
