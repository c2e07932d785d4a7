/*
 * Checks where per-user and common data folders end up by pointing XDG_DATA_HOME at chosen places
 * and changing the Windows version the platform layer reports. The cached getters are computed in
 * SetUp under the scratch home, while the other tests call GetDataFolder anew through Folder after
 * changing the environment. A folder that cannot be used gives the working folder, ".\". Both
 * settings are process-wide, so TearDown puts them back after each test.
 */
#include "core/datafolders.h"

#include "platform/win32/shell.h"
#include "platform/win32/sysinfo.h"
#include "tests/core/settingstesthome.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = &settingstest::TestHome();
        GetUserDataFolder(); // computed once, under the process's scratch home
        GetCommonDataFolder();
    }
    void TearDown() override {
        setenv("XDG_DATA_HOME", home->DataHome().c_str(), 1);
        Platform_SetReportedWindowsVersion(6, 1, 7601);
    }
    // The result is copied into a string before the local buffer goes out of scope.
    std::string Folder(int id, int fallback) {
        char buffer[DATA_FOLDER_LENGTH];
        return GetDataFolder(id, fallback, buffer);
    }

    settingstest::CTestHome* home = nullptr;
};

TEST_F(DataFoldersTest, BothFoldersAreTheUserFolderUnderTheDataHome) {
    // The returned paths use backslashes, while the checks on disk use forward slashes for the
    // same folder.
    const std::string expected = home->DataHome() + "\\Dremvo Interactive\\Tiltora to Win\\";
    EXPECT_EQ(std::string(GetUserDataFolder()), expected);
    EXPECT_EQ(std::string(GetCommonDataFolder()), expected) << "no common folder: per-user";
    EXPECT_EQ(GetUserDataFolder(), GetUserDataFolder()) << "one buffer, computed once";
    EXPECT_TRUE(fs::is_directory(home->UserFolder()));
    EXPECT_FALSE(fs::exists(home->UserFolder() + "/_")) << "the write test cleans up";
}

TEST_F(DataFoldersTest, FoldersAreCreatedUnderAFreshDataHome) {
    testsupport::ScratchDir scratch("datafolders_fresh");
    // Neither "deep" nor "share" exists yet, so the whole chain of parents has to be created.
    const std::string dataHome = scratch.path() + "/deep/share";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    EXPECT_EQ(Folder(CSIDL_APPDATA, DATA_FOLDER_NO_FALLBACK),
              dataHome + "\\Dremvo Interactive\\Tiltora to Win\\");
    EXPECT_TRUE(fs::is_directory(dataHome + "/Dremvo Interactive/Tiltora to Win"));
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA, CSIDL_APPDATA),
              dataHome + "\\Dremvo Interactive\\Tiltora to Win\\");
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA, DATA_FOLDER_NO_FALLBACK), ".\\") << "no fallback";
}

TEST_F(DataFoldersTest, UnusableFoldersFallBackToTheWorkingFolder) {
    testsupport::ScratchDir scratch("datafolders_unusable");
    struct Case {
        const char* name;
        std::string dataHome;
        std::string blockingFile; // a regular file where a folder would have to be
    };
    const Case cases[] = {
        {"data home cannot be created", scratch.path() + "/file/share", scratch.path() + "/file"},
        {"game folder is a file", scratch.path() + "/share2",
         scratch.path() + "/share2/Dremvo Interactive"},
        {"data home too long", "/" + std::string(300, 'x'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.blockingFile.empty()) {
            // Creates just the parent; the regular file then takes the name that a folder would
            // need, so creating that folder fails.
            fs::create_directories(fs::path(c.blockingFile).parent_path());
            testsupport::WriteFileBytes(c.blockingFile, {1});
        }
        setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
        EXPECT_EQ(Folder(CSIDL_APPDATA, DATA_FOLDER_NO_FALLBACK), ".\\");
    }
}

TEST_F(DataFoldersTest, BeforeVistaEverythingIsInTheWorkingFolder) {
    EXPECT_EQ(IsVistaOrLater(), 1);
    // XDG_DATA_HOME still names a usable folder here, so the version alone causes the change.
    // Version 6.0 below is the first that counts as Vista.
    Platform_SetReportedWindowsVersion(5, 1, 2600);
    EXPECT_EQ(IsVistaOrLater(), 0);
    EXPECT_EQ(Folder(CSIDL_APPDATA, DATA_FOLDER_NO_FALLBACK), ".\\");
    Platform_SetReportedWindowsVersion(6, 0, 6000);
    EXPECT_EQ(IsVistaOrLater(), 1);
}

} // namespace
