// System time, file times, the program file, version resources and the DxDiag provider as
// the reports and the DirectX check read them.
#include "platform/d3d8/dxdiag.h"
#include "platform/win32/machine.h"
#include "platform/win32/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// A FILETIME counts steps of 100 ns from the start of 1601, and 11644473600 seconds lie between
// that and the Unix epoch. Unix second 0 therefore becomes 116444736000000000 ticks. The first
// cast keeps the low 32 bits and the shift supplies the high ones.
FILETIME FromUnix(uint64_t seconds) {
    uint64_t ticks = (seconds + 11644473600ull) * 10000000ull;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

TEST(Machine, FileTimesBecomeCalendarDates) {
    struct {
        uint64_t unixSeconds;
        // Days of the week count from Sunday as 0, so 4 in the 1970 row is a Thursday.
        WORD year, month, day, hour, minute, second, dayOfWeek;
    } const rows[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4},
        {951782400, 2000, 2, 29, 0, 0, 0, 2}, // leap day
        {1772600773, 2026, 3, 4, 5, 6, 13, 3},
        {4102444799, 2099, 12, 31, 23, 59, 59, 4},
    };
    for (const auto& row : rows) {
        FILETIME time = FromUnix(row.unixSeconds);
        SYSTEMTIME s;
        ASSERT_TRUE(FileTimeToSystemTime(&time, &s));
        EXPECT_EQ(s.wYear, row.year) << row.unixSeconds;
        EXPECT_EQ(s.wMonth, row.month) << row.unixSeconds;
        EXPECT_EQ(s.wDay, row.day) << row.unixSeconds;
        EXPECT_EQ(s.wHour, row.hour) << row.unixSeconds;
        EXPECT_EQ(s.wMinute, row.minute) << row.unixSeconds;
        EXPECT_EQ(s.wSecond, row.second) << row.unixSeconds;
        EXPECT_EQ(s.wDayOfWeek, row.dayOfWeek) << row.unixSeconds;
    }
}

// SYSTEMTIME puts the day of the week third, between month and day. The rows leave it 0 even where
// that is wrong, such as 1 January 1970, so the conversion must ignore it. The last field is
// milliseconds: 5 of them add 50000 ticks.
TEST(Machine, CalendarDatesBecomeFileTimes) {
    struct {
        SYSTEMTIME date;
        uint64_t ticks; // 0: refused
    } const rows[] = {
        {{1601, 1, 0, 1, 0, 0, 0, 0}, 0ull},
        {{1970, 1, 0, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 0, 29, 0, 0, 0, 5}, (951782400ull + 11644473600ull) * 10000000ull + 50000ull},
        {{2026, 3, 0, 4, 5, 6, 13, 0}, (1772600773ull + 11644473600ull) * 10000000ull},
        {{2001, 2, 0, 29, 0, 0, 0, 0}, 0},  // no leap day that year
        {{1600, 12, 0, 31, 0, 0, 0, 0}, 0}, // before the epoch of file times
        {{2026, 13, 0, 1, 0, 0, 0, 0}, 0},
        {{2026, 4, 0, 31, 0, 0, 0, 0}, 0},
    };
    for (const auto& row : rows) {
        FILETIME time = {};
        const BOOL made = SystemTimeToFileTime(&row.date, &time);
        const uint64_t ticks =
            (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        // The first moment of 1601 is a valid date whose tick count really is 0, so a zero in the
        // table cannot mean refusal by itself. The year tells that row apart.
        const bool expectMade = row.ticks != 0 || row.date.wYear == 1601;
        EXPECT_EQ(made != 0, expectMade) << row.date.wYear << "-" << row.date.wMonth;
        if (expectMade) {
            EXPECT_EQ(ticks, row.ticks) << row.date.wYear << "-" << row.date.wMonth;
        }
    }
}

TEST(Machine, ASetWallClockHoldsTheSystemTime) {
    Platform_SetWallClock(1772600773);
    SYSTEMTIME s;
    GetSystemTime(&s);
    // Passing -1 lets the clock run again. The next test compares GetSystemTime with the real time
    // and would fail if the set second stayed in force.
    Platform_SetWallClock(-1);
    EXPECT_EQ(s.wYear, 2026);
    EXPECT_EQ(s.wMonth, 3);
    EXPECT_EQ(s.wDay, 4);
    EXPECT_EQ(s.wHour, 5);
    EXPECT_EQ(s.wMinute, 6);
    EXPECT_EQ(s.wSecond, 13);
}

TEST(Machine, SystemTimeIsNowInUtc) {
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    SYSTEMTIME s;
    GetSystemTime(&s);
    EXPECT_EQ(s.wYear, utc.tm_year + 1900);
    EXPECT_EQ(s.wMonth, utc.tm_mon + 1);
    // The two clocks are read one after the other, so a minute may turn over between them; a
    // difference of one is accepted.
    EXPECT_LE(std::abs((s.wHour * 60 + s.wMinute) - (utc.tm_hour * 60 + utc.tm_min)), 1);
}

TEST(Machine, ProgramFileAndSystemFacts) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    ASSERT_GT(length, 0u);
    char expected[MAX_PATH];
    // readlink does not terminate what it writes. One byte is held back so that the terminator at
    // index n still fits.
    ssize_t n = readlink("/proc/self/exe", expected, sizeof(expected) - 1);
    ASSERT_GT(n, 0);
    expected[n] = '\0';
    EXPECT_STREQ(path, expected);
    // A path that does not fit is cut: four bytes hold three characters and the terminator, and
    // the result counts only the characters.
    char small[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 3u);
    EXPECT_EQ(std::strlen(small), 3u);

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_EQ(info.dwProcessorType, static_cast<DWORD>(PROCESSOR_AMD_X8664));

    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    EXPECT_GT(memory.dwTotalPhys, 0u);
    EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);
    // The memory load is a percentage, hence the bound of 100.
    EXPECT_LE(memory.dwMemoryLoad, 100u);
    EXPECT_LE(memory.dwAvailVirtual, memory.dwTotalVirtual);
}

TEST(Version, TheLayersLibrariesCarryDirectX81Versions) {
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof(folder));
    for (const char* name : {"d3d8.dll", "DSOUND.DLL", "dinput8.dll"}) {
        std::string path = std::string(folder) + "\\" + name;
        DWORD handle = 1;
        // The size has to be asked for first, because the caller provides the block.
        // VerQueryValueA then returns a pointer into that block, so fixed is valid only while
        // block lives.
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << name;
        std::string block(size, '\0');
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, &block[0]));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedLength = 0;
        ASSERT_TRUE(
            VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &fixedLength));
        EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
        // Each DWORD packs two parts of the version, the more significant one in the high word.
        // Together the two values read 5.1.2600.881.
        EXPECT_EQ(fixed->dwFileVersionMS, (5u << 16) | 1u) << name;
        EXPECT_EQ(fixed->dwFileVersionLS, (2600u << 16) | 881u) << name;
    }
    // Files the layer does not provide have no version resource.
    for (const char* name : {"d3d9.dll", "ddraw.dll"})
        EXPECT_EQ(GetFileVersionInfoSizeA((std::string(folder) + "\\" + name).c_str(), nullptr),
                  0u);
    // This file does exist, so the zero here comes from its having no version resource and not
    // from a missing path.
    EXPECT_EQ(GetFileVersionInfoSizeA("/proc/self/exe", nullptr), 0u);
}

TEST(DxDiag, ProviderReportsTheLayersDirectXLevel) {
    IDxDiagProvider* provider = nullptr;
    // Without COM entered the class cannot be created.
    EXPECT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDxDiagProvider, reinterpret_cast<LPVOID*>(&provider)),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated CoInitialize on the same thread answers S_FALSE but still counts. The
    // CoUninitialize below balances only this one, which leaves COM entered for the rest of the
    // test.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    ASSERT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDxDiagProvider, reinterpret_cast<LPVOID*>(&provider)),
              S_OK);
    IDxDiagContainer* root = nullptr;
    // A provider that has been created but not initialised gives out no containers. Initialize
    // must come first.
    EXPECT_EQ(provider->GetRootContainer(&root), CO_E_NOTINITIALIZED);
    DXDIAG_INIT_PARAMS params = {sizeof(DXDIAG_INIT_PARAMS), DXDIAG_DX9_SDK_VERSION, FALSE,
                                 nullptr};
    ASSERT_EQ(provider->Initialize(&params), S_OK);
    ASSERT_EQ(provider->GetRootContainer(&root), S_OK);
    IDxDiagContainer* system = nullptr;
    ASSERT_EQ(root->GetChildContainer(L"DxDiag_SystemInfo", &system), S_OK);
    // One VARIANT serves all the queries. The integer results own no memory and may simply be
    // overwritten, while the string result is a BSTR that VariantClear has to free.
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(system->GetProp(L"dwDirectXVersionMajor", &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 8u);
    ASSERT_EQ(system->GetProp(L"dwDirectXVersionMinor", &value), S_OK);
    EXPECT_EQ(value.ulVal, 1u);
    ASSERT_EQ(system->GetProp(L"szDirectXVersionLetter", &value), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    // The letter of the version is a blank, so major, minor and letter together read as plain 8.1.
    EXPECT_EQ(value.bstrVal[0], L' ');
    VariantClear(&value);
    EXPECT_EQ(system->GetProp(L"noSuchProperty", &value), E_INVALIDARG);
    system->Release();
    root->Release();
    provider->Release();
    // Another class is not registered.
    EXPECT_EQ(CoCreateInstance(IID_IDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDxDiagProvider, reinterpret_cast<LPVOID*>(&provider)),
              REGDB_E_CLASSNOTREG);
    // COM is left only after the system container, the root and the provider have been released.
    CoUninitialize();
}

} // namespace
