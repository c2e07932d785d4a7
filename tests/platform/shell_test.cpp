/*
 * Checks the lookup of the application data folder and the reported Windows version.
 * ShellFolderTest saves XDG_DATA_HOME and HOME, points HOME at a scratch path and puts both back
 * afterwards, so the folders that the lookup creates stay out of the user's real home. The folder
 * tests then set XDG_DATA_HOME themselves, case by case. The version test needs no environment and
 * so uses no fixture.
 */
#include "platform/win32/shell.h"
#include "platform/win32/sysinfo.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// ctest runs the tests side by side: each gets a scratch folder of its own.
const char* TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Points XDG_DATA_HOME and HOME at scratch folders for the test and back afterwards.
class ShellFolderTest : public ::testing::Test {
protected:
    ShellFolderTest() : scratch(std::string("shellfolder_") + TestName()) {}
    void SetUp() override {
        Remember("XDG_DATA_HOME", &oldData);
        Remember("HOME", &oldHome);
        // The folder is only named here and not created, so the lookup has to make it along with
        // the levels below it.
        setenv("HOME", scratch.File("home").c_str(), 1);
    }
    void TearDown() override {
        Restore("XDG_DATA_HOME", oldData);
        Restore("HOME", oldHome);
    }
    // The pair holds whether the variable was set and its text, so that Restore can tell an unset
    // variable from an empty one.
    static void Remember(const char* name, std::pair<bool, std::string>* slot) {
        const char* value = std::getenv(name);
        *slot = {value != nullptr, value ? value : ""};
    }
    static void Restore(const char* name, const std::pair<bool, std::string>& slot) {
        if (slot.first)
            setenv(name, slot.second.c_str(), 1);
        else
            unsetenv(name);
    }

    testsupport::ScratchDir scratch;
    std::pair<bool, std::string> oldData, oldHome;
};

TEST_F(ShellFolderTest, AppDataFollowsTheXdgRules) {
    struct Case {
        const char* name;
        bool set;
        std::string dataHome;
        std::string expected;
    };
    const std::string homeShare = scratch.File("home") + "/.local/share";
    // A relative XDG_DATA_HOME is treated as if it were unset, as the XDG rules ask, and so leads
    // to the same folder below HOME as the row before it.
    const Case cases[] = {
        {"set, trailing slash dropped", true, scratch.File("data/share") + "/",
         scratch.File("data/share")},
        {"unset", false, "", homeShare},
        {"relative is ignored", true, "relative/share", homeShare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& expected = c.expected;
        if (c.set)
            setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The text planted here would show up in the comparison if the call reported success
        // without filling the buffer.
        char path[MAX_PATH] = "junk";
        ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path),
                  S_OK);
        EXPECT_EQ(std::string(path), expected);
        EXPECT_TRUE(fs::is_directory(expected)) << "created, as the Windows folder always exists";
    }
}

TEST_F(ShellFolderTest, OtherFoldersFail) {
    // A usable data folder is set, so the failures below come from the requested folder id and not
    // from the environment.
    setenv("XDG_DATA_HOME", scratch.File("share").c_str(), 1);
    char path[MAX_PATH] = "junk";
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path),
              E_FAIL);
    // A failed lookup empties the buffer, so a caller that ignores the result does not go on with
    // stale text.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
    // The slash makes the path absolute, so it is not passed over as relative. With MAX_PATH at
    // 260 it has 261 characters, too many even before the terminator.
    setenv("XDG_DATA_HOME", ("/" + std::string(MAX_PATH, 'x')).c_str(), 1);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL)
        << "does not fit MAX_PATH";
}

TEST(PlatformVersion, ReportsWindowsSevenAndChecksTheRecordSize) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    // The caller states the record's size and the call checks it before filling anything in; 12 is
    // shorter than the whole structure and is refused.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

} // namespace
