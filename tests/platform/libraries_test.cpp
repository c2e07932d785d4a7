// The DirectX libraries the game loads by name are built in; other names are files.
#include "platform/d3d8/d3d8.h"
#include "platform/dinput/dinput.h"
#include "platform/dsound/dsound.h"
#include "platform/win32/libraries.h"

#include <gtest/gtest.h>

namespace {

// Each row runs a whole cycle of load, lookup and free. The upper-case DSOUND.DLL must load as
// well as the lower-case names. The expected value is the address of the linked-in function
// itself, so a lookup that answered with some other wrapper would fail.
TEST(Libraries, DirectXLibrariesGiveTheLayersEntryPoints) {
    struct Case {
        const char* library;
        const char* entry;
        FARPROC expected;
    };
    const Case cases[] = {
        {"d3d8.dll", "Direct3DCreate8", reinterpret_cast<FARPROC>(&Direct3DCreate8)},
        {"DSOUND.DLL", "DirectSoundCreate8", reinterpret_cast<FARPROC>(&DirectSoundCreate8)},
        {"dinput8.dll", "DirectInput8Create", reinterpret_cast<FARPROC>(&DirectInput8Create)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.library);
        HMODULE module = LoadLibraryA(test.library);
        ASSERT_NE(nullptr, module);
        EXPECT_EQ(test.expected, GetProcAddress(module, test.entry));
        // None of the three libraries has this entry. The error code is read straight after the
        // failed lookup, before another call can replace it.
        EXPECT_EQ(nullptr, GetProcAddress(module, "DirectDrawCreate"));
        EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(Libraries, LoadsAreCountedPerHandle) {
    HMODULE first = LoadLibraryA("d3d8.dll");
    HMODULE second = LoadLibraryA("D3D8.dll");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_NE(nullptr, GetProcAddress(first, "Direct3DCreate8")); // one load still holds it
    // This second free matches the second load and brings the count to zero. From here on the same
    // handle value is refused, both by FreeLibrary and by GetProcAddress.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(nullptr, GetProcAddress(first, "Direct3DCreate8"));
}

TEST(Libraries, OtherNamesAreFilesInTheWorkingFolderOnly) {
    EXPECT_EQ(nullptr, LoadLibraryA("ddraw.dll"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
    // A bare name is never looked for on the system's library path.
    EXPECT_EQ(nullptr, LoadLibraryA("libm.so.6"));
    // A null name has to fail like an unknown one instead of being read.
    EXPECT_EQ(nullptr, LoadLibraryA(nullptr));
}

} // namespace
