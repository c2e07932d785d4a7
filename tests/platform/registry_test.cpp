#include "platform/registry.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ctest runs the tests side by side: each gets a scratch folder of its own.
const char* TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

const char kGameKey[] = "Software\\Dremvo Interactive\\Tiltora to Win";

// Points XDG_CONFIG_HOME at a scratch folder for the test and back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : scratch(std::string("registry_") + TestName()) {}
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        if (old)
            oldValue = old;
        setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
    }
    void TearDown() override {
        for (HKEY key : opened)
            RegCloseKey(key);
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    HKEY Open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS,
              DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &key, disposition),
                  ERROR_SUCCESS);
        if (key)
            opened.push_back(key);
        return key;
    }
    std::string GameKeyFile(const char* root) const {
        return scratch.path() + "/Dremvo Interactive/Tiltora to Win/" + root + ".reg";
    }

    testsupport::ScratchDir scratch;
    bool hadOld = false;
    std::string oldValue;
    std::vector<HKEY> opened;
};

TEST_F(RegistryTest, KeyIsCreatedOnceAsAFileOfItsRoot) {
    DWORD disposition = 0;
    Open(HKEY_CURRENT_USER, kGameKey, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_TRUE(fs::exists(GameKeyFile("HKEY_CURRENT_USER")));
    EXPECT_FALSE(fs::exists(GameKeyFile("HKEY_LOCAL_MACHINE")));
    Open(HKEY_CURRENT_USER, kGameKey, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    Open(HKEY_LOCAL_MACHINE, kGameKey, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY) << "the roots are separate";
}

TEST_F(RegistryTest, DwordRoundTripAndReadableFile) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    const DWORD written = 42;
    ASSERT_EQ(RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), 4),
              ERROR_SUCCESS);

    // A fresh handle reads what the file holds.
    HKEY again = Open(HKEY_CURRENT_USER, kGameKey);
    DWORD type = 0, value = 0, size = sizeof(value);
    ASSERT_EQ(
        RegQueryValueExA(again, "GID", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS)
        << "value names compare without case";
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, 42u);

    const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(GameKeyFile("HKEY_CURRENT_USER"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\"gid\"=dword:0000002a\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, QueryFollowsTheBufferRules) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    const char text[] = "hello";
    ASSERT_EQ(RegSetValueExA(key, "greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)),
              ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof(text)) << "size only";

    BYTE small[2];
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof(text));

    char buffer[16] = {};
    size = sizeof(buffer);
    EXPECT_EQ(
        RegQueryValueExA(key, "greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "hello");

    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, nullptr, small, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, AwkwardNamesAndBinaryDataSurviveTheFile) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    const std::string names[] = {"with \"quotes\"", "back\\slash", "line\nbreak", ""};
    const BYTE data[] = {0x00, 0xFF, 0x10, 0x0A};
    for (const std::string& name : names)
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_BINARY, data, sizeof(data)),
                  ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);

    HKEY again = Open(HKEY_CURRENT_USER, kGameKey);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        BYTE got[8] = {};
        DWORD type = 0, size = sizeof(got);
        ASSERT_EQ(RegQueryValueExA(again, name.c_str(), nullptr, &type, got, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY);
        ASSERT_EQ(size, sizeof(data));
        EXPECT_EQ(std::memcmp(got, data, sizeof(data)), 0);
    }
    DWORD size = 99;
    EXPECT_EQ(RegQueryValueExA(again, "empty", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
}

TEST_F(RegistryTest, AccessRightsAndHandlesAreChecked) {
    HKEY reader = Open(HKEY_CURRENT_USER, kGameKey, KEY_READ);
    const DWORD value = 1;
    EXPECT_EQ(RegSetValueExA(reader, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_ACCESS_DENIED);
    HKEY writer = Open(HKEY_CURRENT_USER, kGameKey, KEY_WRITE);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(writer, "gid", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);

    HKEY closed = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &closed, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(closed, "gid", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, SubkeysNestAndBadPathsAreRefused) {
    HKEY parent = Open(HKEY_CURRENT_USER, kGameKey);
    Open(parent, "Child");
    EXPECT_TRUE(fs::exists(scratch.path() +
                           "/Dremvo Interactive/Tiltora to Win/Child/HKEY_CURRENT_USER.reg"));

    const char* badPaths[] = {"Software\\..\\..\\escape", "Software\\a\\\\b", "Software\\a/b",
                              "\\Software\\x", "Software\\.\\x"};
    for (const char* path : badPaths) {
        SCOPED_TRACE(path);
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_BAD_PATHNAME);
        EXPECT_EQ(key, nullptr);
    }
    EXPECT_FALSE(fs::exists(fs::path(scratch.path()).parent_path() / "escape"));
}

TEST_F(RegistryTest, DamagedKeyFilesAreReadAroundAndNeverOverwrittenBlindly) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    const std::string junk = "; header\n\"gid\"=dword:00000007\nnot a value\n\"x\"=dword:zz\n"
                             "\"y\"=hex(3):0\n\"half\n";
    testsupport::WriteFileBytes(GameKeyFile("HKEY_CURRENT_USER"),
                                std::vector<uint8_t>(junk.begin(), junk.end()));
    DWORD value = 0, size = 4;
    EXPECT_EQ(
        RegQueryValueExA(key, "gid", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Far too large to be a key file: refused, and left as it is.
    std::vector<uint8_t> huge((1u << 20) + 16, ';');
    testsupport::WriteFileBytes(GameKeyFile("HKEY_CURRENT_USER"), huge);
    EXPECT_EQ(RegQueryValueExA(key, "gid", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
    value = 9;
    EXPECT_EQ(RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_BADDB);
    EXPECT_EQ(testsupport::ReadFileBytes(GameKeyFile("HKEY_CURRENT_USER")).size(), huge.size());
}

TEST_F(RegistryTest, RewritesLeaveOnlyTheKeyFile) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    for (DWORD value = 0; value < 5; ++value)
        ASSERT_EQ(
            RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_SUCCESS);
    std::vector<std::string> names;
    for (const auto& entry :
         fs::directory_iterator(scratch.path() + "/Dremvo Interactive/Tiltora to Win"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
}

TEST_F(RegistryTest, UnwritableConfigFolderFailsTheCreate) {
    testsupport::WriteFileBytes(scratch.File("blocker"), {1});
    setenv("XDG_CONFIG_HOME", scratch.File("blocker").c_str(), 1);
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
}

} // namespace
