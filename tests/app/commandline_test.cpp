/*
 * Checks the command line in two stages: the parser alone, which turns text into an ordered list
 * of switches in the caller's array, and the apply step, which changes gOptions and writes the
 * settings file. The parse cases need no set-up. The apply cases share the global options and one
 * test home, so each deletes the settings file first and then judges by whether it exists.
 */
#include "app/app.h"
#include "core/options.h"
#include "tests/core/settingstesthome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

struct SParseCase {
    const char* name;
    const char* commandLine;
    std::vector<ECommandLineSwitch> expected;
};

TEST(CommandLine, ParsesSwitchesByTheirFirstTwoCharactersInOrder) {
    const ECommandLineSwitch d = CMDLINE_DISPLAY_800X600X32, w = CMDLINE_WINDOWED;
    const SParseCase cases[] = {
        {"empty", "", {}},
        {"display", "/d", {d}},
        {"windowed", "/w", {w}},
        {"longer token counts by two characters", "/dx /windowed", {d, w}},
        {"order kept", "/w\t/d", {w, d}},
        {"both twice", "/d /w /d", {d, w, d}},
        {"blanks and tabs around", "  \t/w  ", {w}},
        {"no slash", "d w", {}},
        {"slash alone", "/", {}},
        {"other switches ignored", "/x /crashreport:3 -d", {}},
        {"capital letters are other switches", "/D /W", {}},
        {"glued tokens are one token", "/d/w", {d}},
    };
    for (const SParseCase& c : cases) {
        ECommandLineSwitch got[CMDLINE_MAX_SWITCHES];
        const int count = CommandLine_Parse(c.commandLine, got, CMDLINE_MAX_SWITCHES);
        // Only the first count entries are compared, so a wrong order and a wrong number both
        // fail.
        EXPECT_EQ(std::vector<ECommandLineSwitch>(got, got + count), c.expected) << c.name;
    }
}

TEST(CommandLine, ParseStopsAtTheCallersRoom) {
    ECommandLineSwitch got[2];
    EXPECT_EQ(CommandLine_Parse("/d /w /d /w", got, 2), 2);
    EXPECT_EQ(CommandLine_Parse(nullptr, got, 2), 0);
}

TEST(CommandLine, ApplyingCommitsAndSavesEachSwitch) {
    const settingstest::CTestHome& home = settingstest::TestHome();
    std::filesystem::remove(home.SettingsFile());
    Options_Reset();
    // Every starting value differs from what the two switches set, so a switch that did nothing
    // would show.
    gOptions.screenWidth = 1280;
    gOptions.screenHeight = 1024;
    gOptions.screenBits = 16;
    gOptions.fullScreen = 1;

    // Only two characters count: "/wide" acts as /w and "/dx" as /d.
    CommandLine_Apply("/wide /dx");

    EXPECT_EQ(gOptions.fullScreen, 0u);
    EXPECT_EQ(gOptions.screenWidth, 800u);
    EXPECT_EQ(gOptions.screenHeight, 600u);
    EXPECT_EQ(gOptions.screenBits, 32u);
    EXPECT_EQ(gOptionsStackDepth, 0);
    EXPECT_TRUE(std::filesystem::exists(home.SettingsFile()));

    // What was saved is what was applied.
    Options_Reset();
    // The reset wiped the applied values, so the ones below can only come from the file.
    ASSERT_EQ(Settings_Load(), 1);
    EXPECT_EQ(gOptions.fullScreen, 0u);
    EXPECT_EQ(gOptions.screenWidth, 800u);
}

TEST(CommandLine, NoSwitchSavesNothing) {
    const settingstest::CTestHome& home = settingstest::TestHome();
    std::filesystem::remove(home.SettingsFile());
    CommandLine_Apply("level.lev /x");
    EXPECT_FALSE(std::filesystem::exists(home.SettingsFile()));
}

} // namespace
