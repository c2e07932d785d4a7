// What the machine and the program are, as the crash and error reports describe them:
// the system time, the program file, processors and memory, and the time conversions of
// file times. Declared from the platform's documented behaviour, implemented over POSIX
// in platform/win32/machine.cpp. The file-time conversions are async-signal-safe.
#pragma once

#include "platform/base/win32.h"
#include "platform/win32/files.h" // FILETIME

#include <cstddef>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// The current time in UTC.
void GetSystemTime(LPSYSTEMTIME lpSystemTime);

// The time as 100-ns ticks since 1601-01-01; FALSE for fields out of range.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Applies the local time zone's current offset from UTC (as the platform does, whatever
// the date), read once and then kept.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);

// hModule NULL: the program file's full path. Returns the length copied (cut to nSize - 1
// and terminated), 0 on failure. Other modules are not addressed by handle here.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

#define PROCESSOR_INTEL_386 386
#define PROCESSOR_INTEL_486 486
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664

struct SYSTEM_INFO {
    WORD wProcessorArchitecture; // 9: x64
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    uintptr_t dwActiveProcessorMask;
    DWORD dwNumberOfProcessors; // online processors
    DWORD dwProcessorType;      // PROCESSOR_AMD_X8664
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// Sizes in bytes. The page file is the swap space; virtual memory is the process's
// address space (its limit, or the 47-bit user space) and what it has not mapped yet.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent of physical memory in use
    size_t dwTotalPhys;
    size_t dwAvailPhys;
    size_t dwTotalPageFile;
    size_t dwAvailPageFile;
    size_t dwTotalVirtual;
    size_t dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);
