// System information: the Windows version query. The game treats this platform as
// Windows 7 (6.1, build 7601): its per-user data and registry value go to the per-user
// places, as they do from Windows Vista on.
#pragma once

#include "platform/base/win32.h"

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize; // set by the caller to sizeof(OSVERSIONINFOA)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

#define VER_PLATFORM_WIN32_NT 2

// Fills the record; FALSE when it is NULL or its size field is not sizeof(OSVERSIONINFOA).
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// Tests only: the version GetVersionExA reports from now on (to exercise the paths of
// older Windows versions).
void Platform_SetReportedWindowsVersion(DWORD major, DWORD minor, DWORD build);

typedef DWORD LCID;
// The system's default locale: US English (0x0409), the locale this platform runs as.
LCID GetSystemDefaultLCID();
