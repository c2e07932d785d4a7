/*
 * Checks how the game's id is kept in step between the options and the registry, using real files
 * in a test home folder. Each case prepares the registry value, the stored flag and the id, runs
 * GameUID_Sync, and then reads the registry and settings file back. A clear flag leads to a store,
 * and a set flag to a comparison that resets the settings on a mismatch. Options, id, reported
 * Windows version and environment are process-wide, so the fixture restores them after each test.
 */
#include "core/options.h"

#include "platform/win32/sysinfo.h"
#include "tests/core/settingstesthome.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class GameUidTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = &settingstest::TestHome();
        GetUserDataFolder(); // fixed for the process before anything else moves
        Clean();
        gOptions = gDefaultOptions;
        gGameUID = 0;
    }
    void TearDown() override {
        // One test points this variable at an unusable path, and the registry of later tests
        // depends on it.
        setenv("XDG_CONFIG_HOME", home->ConfigHome().c_str(), 1);
        // Back to a version from Vista on, where the value belongs under the current user's key.
        Platform_SetReportedWindowsVersion(6, 1, 7601);
        Clean();
        gOptions = gDefaultOptions;
        gGameUID = 0;
    }
    // Removes the registry files and the saved settings. The error code keeps a missing file from
    // throwing, so this also works before anything has been written.
    void Clean() {
        std::error_code ignored;
        fs::remove_all(home->ConfigHome(), ignored);
        fs::remove(home->SettingsFile(), ignored);
    }
    bool GidInRegistry(uint32_t* value) {
        return Reg_ReadDword(HKEY_CURRENT_USER, GAME_REGISTRY_KEY, GAME_REGISTRY_GID, value);
    }

    settingstest::CTestHome* home = nullptr;
};

TEST_F(GameUidTest, ReadDwordNeedsAnExistingKeyAndADword) {
    uint32_t value = 5;
    EXPECT_FALSE(GidInRegistry(&value)) << "missing key";
    // A failed read leaves the caller's value untouched.
    EXPECT_EQ(value, 5u);
    // Reading has a side effect: the key now exists, so the second read fails for want of the
    // value and not of the key.
    EXPECT_TRUE(fs::exists(home->RegistryFile("HKEY_CURRENT_USER"))) << "reading created the key";
    EXPECT_FALSE(GidInRegistry(&value)) << "key without the value";

    EXPECT_TRUE(
        Reg_WriteDword(HKEY_CURRENT_USER, GAME_REGISTRY_KEY, GAME_REGISTRY_GID, 0xDEADBEEF));
    EXPECT_TRUE(GidInRegistry(&value));
    EXPECT_EQ(value, 0xDEADBEEFu);

    struct Case {
        const char* name;
        DWORD type;
        DWORD size;
    };
    // Each row is wrong in one respect only: text and binary have the right size but another type,
    // and the two-byte row has the right type but is too short.
    const Case others[] = {
        {"text", REG_SZ, 4}, {"two bytes", REG_DWORD, 2}, {"binary", REG_BINARY, 4}};
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        HKEY key;
        // The key exists by now, so this opens it, and each row overwrites the value left by the
        // one before.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, GAME_REGISTRY_KEY, 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const BYTE bytes[4] = {'a', 'b', 'c', 0};
        ASSERT_EQ(RegSetValueExA(key, GAME_REGISTRY_GID, 0, c.type, bytes, c.size), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_FALSE(GidInRegistry(&value));
    }
}

// With the flag clear the id is written whatever the registry holds, so 7 is replaced by 42
// without a mismatch. With the flag set, a different value, a missing value and a missing key all
// count as a mismatch.
TEST_F(GameUidTest, SyncCases) {
    enum Outcome { NOTHING, STORE, MISMATCH };
    struct Case {
        const char* name;
        bool keyExists;
        bool valueExists;
        uint32_t registryValue;
        uint32_t storedFlag;
        uint32_t gameUid;
        Outcome outcome;
    };
    const Case cases[] = {
        {"first start", false, false, 0, 0, 0, STORE},
        {"value matches", true, true, 42, 1, 42, NOTHING},
        {"value differs", true, true, 43, 1, 42, MISMATCH},
        {"value deleted", true, false, 0, 1, 42, MISMATCH},
        {"key deleted", false, false, 0, 1, 42, MISMATCH},
        {"not stored yet", true, true, 7, 0, 42, STORE},
        {"not stored and no value", true, false, 0, 0, 42, STORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        if (c.keyExists) {
            HKEY key;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, GAME_REGISTRY_KEY, 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        if (c.valueExists) {
            ASSERT_TRUE(Reg_WriteDword(HKEY_CURRENT_USER, GAME_REGISTRY_KEY, GAME_REGISTRY_GID,
                                       c.registryValue));
        }
        gOptions = gDefaultOptions;
        gOptions.gameUidStored = c.storedFlag;
        // Differs from the default of 800, so a reset of the settings can be seen.
        gOptions.screenWidth = 1280;
        gGameUID = c.gameUid;

        GameUID_Sync();

        // No case expects this value, so a failed read cannot pass for a stored 0.
        uint32_t registry = 0xFFFFFFFF;
        const bool present = GidInRegistry(&registry);
        switch (c.outcome) {
        case NOTHING:
            EXPECT_FALSE(fs::exists(home->SettingsFile())) << "nothing to save";
            EXPECT_EQ(gOptions.gameUidStored, 1u);
            EXPECT_EQ(gGameUID, c.gameUid);
            EXPECT_EQ(registry, c.registryValue);
            break;
        case STORE:
            EXPECT_TRUE(fs::exists(home->SettingsFile()));
            EXPECT_EQ(gOptions.gameUidStored, 1u);
            EXPECT_EQ(gOptions.screenWidth, 1280u) << "no reset";
            EXPECT_EQ(gOptions.mismatchCount, 0);
            EXPECT_TRUE(present);
            EXPECT_EQ(registry, c.gameUid);
            break;
        // The counters are raised and survive the reset. Id and flag go back to 0, and 0 is
        // written to the registry even if the key had been deleted, so the next sync would take
        // the store path.
        case MISMATCH:
            EXPECT_TRUE(fs::exists(home->SettingsFile()));
            EXPECT_EQ(gOptions.mismatchCount, 1);
            EXPECT_EQ(gOptions.resetCount, 1);
            EXPECT_EQ(gOptions.screenWidth, 800u) << "settings reset";
            EXPECT_EQ(gOptions.gameUidStored, 0u);
            EXPECT_EQ(gGameUID, 0u);
            EXPECT_TRUE(present);
            EXPECT_EQ(registry, 0u);
            break;
        }
    }
}

TEST_F(GameUidTest, MismatchCounterStopsAt255) {
    gOptions.gameUidStored = 1;
    // The counter has to stay at 255 and not wrap to 0.
    gOptions.mismatchCount = 255;
    gGameUID = 9;
    GameUID_Sync(); // no key: mismatch
    EXPECT_EQ(gOptions.mismatchCount, 255);
    EXPECT_EQ(gGameUID, 0u);
}

// No rights to write the registry: the flag stays clear, the next start tries again,
// and the settings are never reset because of it.
TEST_F(GameUidTest, UnwritableRegistryNeverResets) {
    // A path below a regular file cannot be created even by root, whom plain permission bits would
    // not stop.
    const std::string blocker = home->Root() + "/not_a_folder";
    testsupport::WriteFileBytes(blocker, {1});
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    gGameUID = 42;
    gOptions.screenWidth = 1280;
    // The second round starts from what the first left behind, so a failed write must not look
    // like a mismatch later.
    for (int start = 0; start < 2; ++start) {
        GameUID_Sync();
        EXPECT_EQ(gOptions.gameUidStored, 0u);
        EXPECT_EQ(gOptions.screenWidth, 1280u);
        EXPECT_EQ(gOptions.resetCount, 0);
        EXPECT_EQ(gGameUID, 42u);
    }
}

TEST_F(GameUidTest, BeforeVistaTheValueLivesUnderTheMachineKey) {
    Platform_SetReportedWindowsVersion(5, 1, 2600);
    EXPECT_EQ(GameUID_RegistryRoot(), HKEY_LOCAL_MACHINE);
    gGameUID = 31;
    GameUID_Sync();
    EXPECT_EQ(gOptions.gameUidStored, 1u);
    uint32_t value = 0;
    EXPECT_TRUE(Reg_ReadDword(HKEY_LOCAL_MACHINE, GAME_REGISTRY_KEY, GAME_REGISTRY_GID, &value));
    EXPECT_EQ(value, 31u);
    // Even a read would have created this file, so its absence shows that the user's key was not
    // touched at all.
    EXPECT_FALSE(fs::exists(home->RegistryFile("HKEY_CURRENT_USER")));
}

} // namespace
