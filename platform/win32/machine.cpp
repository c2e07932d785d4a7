/*
 * Answers the Windows calls for dates, file times, the program's path, the processor and memory
 * from what Linux offers: the C library, sysconf, sysinfo and /proc. Dates meet in Unix seconds,
 * which one helper splits into calendar fields for both the clock and file times; the way back to
 * a file time has its own matching arithmetic. The one thing remembered between calls is the local
 * time offset.
 */
#include "platform/win32/machine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// A file time counts steps of 100 nanoseconds, so a millisecond is 10000 of them.
const uint64_t kTicksPerSecond = 10000000ull;
// Seconds from 1601-01-01 to 1970-01-01.
const uint64_t kEpochDifference = 11644473600ull;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int* year, unsigned* month, unsigned* day) {
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last, so
    // it shifts no other month. 1970-01-01 becomes day 719468.
    days += 719468;
    // The calendar repeats every 400 years, or 146097 days. The adjustment rounds negative days
    // down, which keeps dayOfEra in 0 to 146096. Day 719468 gives era 4 and dayOfEra 135080.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    // Continuing with 135080: yearOfEra is 369, and its start is day 134774, which leaves
    // dayOfYear 306.
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counted from March, every five months have 153 days, so this gives the month without a
    // table. Day 306 gives index 10, which is January, day 1; January and February then belong to
    // the next calendar year, 1600 + 369 + 1 = 1970.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

void SystemTimeFromUnix(int64_t seconds, unsigned milliseconds, SYSTEMTIME* out) {
    // Rounds down for times before 1970 as well. Second -1 gives day -1 and secondOfDay 86399,
    // which is 23:59:59 on 31 December 1969; plain division would give day 0 and a negative time.
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t secondOfDay = seconds - days * 86400;
    int year;
    unsigned month, day;
    CivilFromDays(days, &year, &month, &day);
    out->wYear = static_cast<WORD>(year);
    out->wMonth = static_cast<WORD>(month);
    out->wDay = static_cast<WORD>(day);
    // The remainder can be as low as -6, and adding 11 keeps it positive. Day 0 gives 4, Thursday
    // with Sunday as 0.
    out->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    out->wHour = static_cast<WORD>(secondOfDay / 3600);
    out->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    out->wSecond = static_cast<WORD>(secondOfDay % 60);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// Set only after the offset is stored, so a thread that sees it set also reads the finished
// offset. Two threads may both work it out the first time.
std::atomic<int> gLocalOffsetKnown{0};
std::atomic<int64_t> gLocalOffsetSeconds{0};

// Takes the offset in force at the first call, daylight saving included, and keeps it for the run.
// It is positive east of Greenwich, and stays 0 if the local time cannot be had.
int64_t LocalOffsetSeconds() {
    if (!gLocalOffsetKnown.load()) {
        time_t now = time(nullptr);
        struct tm local;
        if (localtime_r(&now, &local))
            gLocalOffsetSeconds = static_cast<int64_t>(local.tm_gmtoff);
        gLocalOffsetKnown = 1;
    }
    return gLocalOffsetSeconds.load();
}

// A /proc/meminfo value in bytes ("MemAvailable:  123 kB"); -1 when missing.
int64_t MemInfoBytes(const char* key) {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return -1;
    char line[256];
    int64_t result = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof(line), file)) {
        // The colon test makes the whole name match, so a key that is only the beginning of a
        // longer name is passed over.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            long long kilobytes = 0;
            if (std::sscanf(line + keyLength + 1, "%lld", &kilobytes) == 1)
                result = kilobytes * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

// Bytes of address space the process has mapped (VmSize of /proc/self/status).
int64_t MappedBytes() {
    // Gives 0 when the file or the line is missing, which the caller counts as nothing mapped.
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    int64_t result = 0;
    while (std::fgets(line, sizeof(line), file)) {
        long long kilobytes = 0;
        if (std::sscanf(line, "VmSize: %lld", &kilobytes) == 1) {
            result = kilobytes * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

} // namespace

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime)
        return;
    // A set wall clock replaces the system's and has whole seconds only, so the milliseconds are
    // 0.
    if (Platform_WallClockIsSet()) {
        SystemTimeFromUnix(Platform_TimeSeconds(), 0, lpSystemTime);
        return;
    }
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    SystemTimeFromUnix(static_cast<int64_t>(sinceEpoch / 1000),
                       static_cast<unsigned>(sinceEpoch % 1000), lpSystemTime);
}

// Runs the calendar arithmetic of CivilFromDays backwards. The day of the week is ignored, and a
// field out of range gives FALSE with the output untouched.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime) {
    if (!lpSystemTime || !lpFileTime)
        return FALSE;
    const SYSTEMTIME& t = *lpSystemTime;
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > 31 || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
        return FALSE;
    // Days since 1970-01-01 of the civil date (proleptic Gregorian calendar).
    const int64_t year = t.wMonth <= 2 ? t.wYear - 1 : t.wYear;
    // The year is at least 1600 here, so plain division already rounds down.
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t month = t.wMonth > 2 ? t.wMonth - 3 : t.wMonth + 9;
    // For 1970-01-01 the year is 1969 and the month 10, so this is 306; dayOfEra becomes 135080
    // and days comes out as 0.
    const int64_t dayOfYear = (153 * month + 2) / 5 + t.wDay - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = era * 146097 + dayOfEra - 719468;
    const int64_t seconds = days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    const uint64_t ticks =
        static_cast<uint64_t>(seconds + static_cast<int64_t>(kEpochDifference)) * kTicksPerSecond +
        static_cast<uint64_t>(t.wMilliseconds) * 10000u;
    lpFileTime->dwLowDateTime = static_cast<DWORD>(ticks);
    lpFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime)
        return FALSE;
    uint64_t ticks =
        (static_cast<uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
    // The platform refuses times past 30827; those are not dates a file has.
    if (ticks >= 0x8000000000000000ull)
        return FALSE;
    // Subtracted as signed numbers, since a time before 1970 must come out negative.
    int64_t seconds =
        static_cast<int64_t>(ticks / kTicksPerSecond) - static_cast<int64_t>(kEpochDifference);
    SystemTimeFromUnix(seconds, static_cast<unsigned>(ticks % kTicksPerSecond / 10000),
                       lpSystemTime);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime)
        return FALSE;
    uint64_t ticks =
        (static_cast<uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
    // Signed, so that zones west of Greenwich move the time back: five hours west is -180000000000
    // ticks.
    int64_t offset = LocalOffsetSeconds() * static_cast<int64_t>(kTicksPerSecond);
    ticks = static_cast<uint64_t>(static_cast<int64_t>(ticks) + offset);
    lpLocalFileTime->dwLowDateTime = static_cast<DWORD>(ticks);
    lpLocalFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

// Answers only for the program itself, which is the null handle; any other handle gives 0.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule || !lpFilename || nSize == 0)
        return 0;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) {
        lpFilename[0] = '\0';
        return 0;
    }
    // readlink gives a length and no terminator, so the copy goes by length. A path too long for
    // the buffer is cut to nSize - 1 characters to leave room for the terminator.
    size_t copied = static_cast<size_t>(n) < nSize - 1 ? static_cast<size_t>(n) : nSize - 1;
    std::memcpy(lpFilename, path, copied);
    lpFilename[copied] = '\0';
    return static_cast<DWORD>(copied);
}

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
    if (!lpSystemInfo)
        return;
    std::memset(lpSystemInfo, 0, sizeof(*lpSystemInfo));
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    long pageSize = sysconf(_SC_PAGESIZE);
    lpSystemInfo->wProcessorArchitecture = 9;
    lpSystemInfo->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096;
    lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x10000));
    lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x7FFFFFFEFFFF));
    lpSystemInfo->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // One bit per processor: four give 15. Shifting a 64-bit value by 64 is undefined, so that
    // many processors get a full mask directly.
    lpSystemInfo->dwActiveProcessorMask =
        lpSystemInfo->dwNumberOfProcessors >= 64
            ? ~uintptr_t(0)
            : (uintptr_t(1) << lpSystemInfo->dwNumberOfProcessors) - 1;
    lpSystemInfo->dwProcessorType = PROCESSOR_AMD_X8664;
    lpSystemInfo->dwAllocationGranularity = 65536;
}

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
    if (!lpBuffer)
        return;
    std::memset(lpBuffer, 0, sizeof(*lpBuffer));
    lpBuffer->dwLength = sizeof(*lpBuffer);
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        lpBuffer->dwTotalPhys = static_cast<size_t>(info.totalram * unit);
        lpBuffer->dwAvailPhys = static_cast<size_t>(info.freeram * unit);
        lpBuffer->dwTotalPageFile = static_cast<size_t>(info.totalswap * unit);
        lpBuffer->dwAvailPageFile = static_cast<size_t>(info.freeswap * unit);
    }
    // Free memory counts the page cache as used; what a program can still get is this.
    int64_t available = MemInfoBytes("MemAvailable");
    if (available >= 0)
        lpBuffer->dwAvailPhys = static_cast<size_t>(available);
    // The comparison keeps the percentage within 0 to 100 and the division away from 0. With 4 of
    // 16 GB available the load is 100 - 25 = 75.
    if (lpBuffer->dwTotalPhys > 0 && lpBuffer->dwAvailPhys <= lpBuffer->dwTotalPhys)
        lpBuffer->dwMemoryLoad = static_cast<DWORD>(
            100 - (static_cast<uint64_t>(lpBuffer->dwAvailPhys) * 100) / lpBuffer->dwTotalPhys);
    // Starts from 128 TiB, and a lower limit set on the process's address space replaces it.
    size_t addressSpace = size_t(1) << 47;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < addressSpace)
        addressSpace = static_cast<size_t>(limit.rlim_cur);
    int64_t mapped = MappedBytes();
    lpBuffer->dwTotalVirtual = addressSpace;
    // Stops at 0 where more is mapped than the limit allows, as the unsigned subtraction would
    // wrap to a huge value.
    lpBuffer->dwAvailVirtual =
        static_cast<size_t>(mapped) < addressSpace ? addressSpace - static_cast<size_t>(mapped) : 0;
}
