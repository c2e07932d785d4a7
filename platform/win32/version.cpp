/*
 * Answers version queries from a fixed table, without opening a file. FindLibrary accepts a path
 * only in the folder GetSystemDirectoryA hands out, and both GetFileVersionInfo calls rest on its
 * answer. A caller asks for the size, has a buffer of that size filled with an SVersionBlock, then
 * gives it to VerQueryValueA, which returns a pointer into that same buffer, so the buffer must
 * outlive the pointer.
 */
#include "platform/win32/version.h"

#include <cstring>
#include <strings.h>

namespace {

const char kSystemFolder[] = "\\tiltora-platform\\system32";

struct SLibraryVersion {
    const char* name;
    DWORD versionMS;
    DWORD versionLS;
};

// What the layer implements (Direct3DCreate8 takes SDK version 220, that of DirectX 8.1).
const SLibraryVersion kLibraries[] = {
    {"d3d8.dll", (5u << 16) | 1u, (2600u << 16) | 881u},
    {"dsound.dll", (5u << 16) | 1u, (2600u << 16) | 881u},
    {"dinput8.dll", (5u << 16) | 1u, (2600u << 16) | 881u},
};

// The block GetFileVersionInfoA fills: a tag, then the fixed information.
struct SVersionBlock {
    char tag[4];
    VS_FIXEDFILEINFO fixed;
};

// Folder and name are compared without regard to case, and the name must be all that is left of
// the path: a further subfolder matches nothing.
const SLibraryVersion* FindLibrary(const char* path) {
    if (!path)
        return nullptr;
    const size_t folderLength = sizeof(kSystemFolder) - 1;
    if (strncasecmp(path, kSystemFolder, folderLength) != 0)
        return nullptr;
    const char* name = path + folderLength;
    // Without this check a folder that only begins alike, such as system32x, would pass the prefix
    // comparison.
    if (*name != '\\' && *name != '/')
        return nullptr;
    ++name;
    for (const SLibraryVersion& library : kLibraries)
        if (strcasecmp(name, library.name) == 0)
            return &library;
    return nullptr;
}

} // namespace

// Success returns the length without the terminator, failure the size with it: the folder has 26
// characters, so uSize 26 returns 27 and uSize 27 returns 26.
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    const UINT length = sizeof(kSystemFolder) - 1;
    if (!lpBuffer || uSize <= length) {
        if (lpBuffer && uSize > 0)
            lpBuffer[0] = '\0';
        return length + 1;
    }
    std::memcpy(lpBuffer, kSystemFolder, length + 1);
    return length;
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, DWORD* lpdwHandle) {
    if (lpdwHandle)
        *lpdwHandle = 0;
    if (!FindLibrary(lptstrFilename)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return sizeof(SVersionBlock);
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    const SLibraryVersion* library = FindLibrary(lptstrFilename);
    if (!library) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (!lpData || dwLen < sizeof(SVersionBlock)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    SVersionBlock block;
    std::memset(&block, 0, sizeof(block));
    std::memcpy(block.tag, "VERS", 4);
    block.fixed.dwSignature = VS_FFI_SIGNATURE;
    block.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    block.fixed.dwFileVersionMS = library->versionMS;
    block.fixed.dwFileVersionLS = library->versionLS;
    block.fixed.dwProductVersionMS = library->versionMS;
    block.fixed.dwProductVersionLS = library->versionLS;
    block.fixed.dwFileOS = VOS_NT_WINDOWS32;
    block.fixed.dwFileType = VFT_DLL;
    std::memcpy(lpData, &block, sizeof(block));
    return TRUE;
}

BOOL VerQueryValueA(const void* pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen)
        return FALSE;
    const SVersionBlock* block = static_cast<const SVersionBlock*>(pBlock);
    // The tag shows that the block was filled by GetFileVersionInfoA.
    if (std::memcmp(block->tag, "VERS", 4) != 0 || std::strcmp(lpSubBlock, "\\") != 0)
        return FALSE;
    *lplpBuffer = const_cast<VS_FIXEDFILEINFO*>(&block->fixed);
    *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
