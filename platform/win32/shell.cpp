/*
 * Answers the folder query by stripping the flag bits from the id; the one id that leads to a path
 * has its folders made before the path is copied out.
 */
#include "platform/win32/shell.h"

#include "platform/win32/xdgfolders.h"

#include <cstring>
#include <string>

HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath) {
    (void)hwnd;
    (void)hToken;
    (void)dwFlags;
    if (!pszPath)
        return E_INVALIDARG;
    pszPath[0] = '\0';
    // For example, 0x801A & ~0xFF00 leaves 0x001A.
    const int folder = csidl & ~CSIDL_FLAG_MASK;
    if (folder == CSIDL_COMMON_APPDATA)
        return E_FAIL;
    if (folder != CSIDL_APPDATA)
        return E_INVALIDARG;
    const std::string path = platform::XdgDataHome();
    // A path of MAX_PATH characters would leave no room for the terminating zero.
    if (path.empty() || path.size() >= MAX_PATH)
        return E_FAIL;
    if (platform::MakeFolders(path) != 0)
        return E_FAIL;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return S_OK;
}
