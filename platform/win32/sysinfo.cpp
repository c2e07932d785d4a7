/*
 * Reports a fixed platform identity: a version held in three atomics, which can be replaced at run
 * time, and a constant locale.
 */
#include "platform/win32/sysinfo.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<DWORD> gReportedMajor{6};
std::atomic<DWORD> gReportedMinor{1};
std::atomic<DWORD> gReportedBuild{7601};
} // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    // The size is checked before any write, so a refused record keeps its contents.
    if (!lpVersionInformation ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    lpVersionInformation->dwMajorVersion = gReportedMajor.load();
    lpVersionInformation->dwMinorVersion = gReportedMinor.load();
    lpVersionInformation->dwBuildNumber = gReportedBuild.load();
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // strcpy writes just the text and its terminator; zeroing first clears the rest of the array.
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
    std::strcpy(lpVersionInformation->szCSDVersion, "Service Pack 1");
    return TRUE;
}

void Platform_SetReportedWindowsVersion(DWORD major, DWORD minor, DWORD build) {
    gReportedMajor = major;
    gReportedMinor = minor;
    gReportedBuild = build;
}

LCID GetSystemDefaultLCID() {
    return 0x0409;
}
