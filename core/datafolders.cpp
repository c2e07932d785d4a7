#include "core/datafolders.h"

#include "core/vfs.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"
#include "platform/win32/sysinfo.h"

#include <cstdio>
#include <cstring>
#include <mutex>

static const char kWorkingFolder[] = ".\\";

int IsVistaOrLater() {
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version))
        return 0;
    return version.dwMajorVersion >= 6 ? 1 : 0;
}

// Appends text; false (buffer unchanged) when the result would not fit.
static bool AppendToFolder(char* buffer, const char* text) {
    const size_t length = std::strlen(buffer);
    const size_t extra = std::strlen(text);
    if (length + extra >= DATA_FOLDER_LENGTH)
        return false;
    std::memcpy(buffer + length, text, extra + 1);
    return true;
}

// The folder must take a file: create folder + "_", close it and delete it again.
static bool FolderIsWritable(const char* folder) {
    char probe[DATA_FOLDER_LENGTH];
    const int n = std::snprintf(probe, sizeof(probe), "%s_", folder);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(probe))
        return false;
    CVFile* file = gFileSystem.Open(probe, "wb");
    if (!file)
        return false;
    const bool committed = gFileSystem.Close(file) != 0;
    DeleteFileA(probe);
    return committed;
}

char* GetDataFolder(int folderId, int fallbackId, char* buffer) {
    std::strcpy(buffer, kWorkingFolder);
    if (!IsVistaOrLater())
        return buffer;

    // The shell's query comes straight from the platform layer, which provides the
    // function itself; there is no shfolder.dll or shell32.dll to load it from here.
    PFNSHGETFOLDERPATHA getFolderPath = SHGetFolderPathA;
    char folder[DATA_FOLDER_LENGTH] = {};
    HRESULT result = getFolderPath(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(result) && fallbackId != DATA_FOLDER_NO_FALLBACK)
        result = getFolderPath(nullptr, fallbackId, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(result) || folder[0] == '\0')
        return buffer;

    // A folder that already exists is fine; one that cannot be made fails the test below.
    if (!AppendToFolder(folder, "\\Dremvo Interactive"))
        return buffer;
    CreateDirectoryA(folder, nullptr);
    if (!AppendToFolder(folder, "\\Tiltora to Win"))
        return buffer;
    CreateDirectoryA(folder, nullptr);
    if (!AppendToFolder(folder, "\\") || !FolderIsWritable(folder))
        return buffer;
    std::strcpy(buffer, folder);
    return buffer;
}

const char* GetUserDataFolder() {
    static char folder[DATA_FOLDER_LENGTH];
    static std::once_flag computed;
    std::call_once(computed, [] { GetDataFolder(CSIDL_APPDATA, DATA_FOLDER_NO_FALLBACK, folder); });
    return folder;
}

const char* GetCommonDataFolder() {
    static char folder[DATA_FOLDER_LENGTH];
    static std::once_flag computed;
    std::call_once(computed, [] { GetDataFolder(CSIDL_COMMON_APPDATA, CSIDL_APPDATA, folder); });
    return folder;
}
