// WinMain's order against recording fakes of every step.
#include "app/app.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "frontend/intro.h"
#include "platform/win32/window.h"
#include "tests/core/settingstesthome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Calls WinMain with the start-up steps replaced by fakes that add their names to this list, so
// that a test can compare the whole order of calls and see which steps an early end leaves out.
// The fakes answer from the globals below, which a test sets before Run, and keep the arguments
// that the tests check. The FirstState tests at the end use no such fakes: they call
// App_RequestFirstState itself and read the state switch it leaves behind.
std::vector<std::string> gCalls;
// 0 lets the start go on; after 1, a report shown, the exit status is 0, and after -1, one nobody
// could see, it is 1.
int gReporterAnswer = 0;
int gDirectXAnswer = 1;
HRESULT gCreateAnswer = 0;
// Neither 0 nor 1, so a value still at -1 means that create never ran.
int gCreateFullScreen = -1;
DWORD gCreateWidth = 0, gCreateColour = 0;
std::string gMessageText, gMessageCaption;
UINT gMessageType = 0;

void Record(const char* name) {
    gCalls.push_back(name);
}

// Filled by position, so the entries must stand in the order of SAppStartupCalls's members; two
// entries of the same signature could be swapped without a compile error.
const SAppStartupCalls kFakes = {
    [] { Record("registerHooks"); },
    [](const char*) {
        Record("runReporter");
        return gReporterAnswer;
    },
    [] { Record("installCrashFilter"); },
    [](HWND, const char* text, const char* caption, UINT type) {
        Record("messageBox");
        gMessageText = text;
        gMessageCaption = caption;
        gMessageType = type;
        return IDOK;
    },
    [] {
        Record("checkDirectX");
        return gDirectXAnswer;
    },
    [] {
        Record("loadSettings");
        return 1;
    },
    [](HINSTANCE, const char*, int fullScreen, DWORD width, DWORD, DWORD, DWORD colour) {
        Record("create");
        gCreateFullScreen = fullScreen;
        gCreateWidth = width;
        gCreateColour = colour;
        return gCreateAnswer;
    },
    []() -> HRESULT {
        Record("initInput");
        return 0;
    },
    [] { Record("requestFirstState"); },
    []() -> WPARAM {
        Record("run");
        return 0;
    },
    [] { Record("closeInput"); },
    [] {
        Record("saveSettings");
        return 1;
    },
    [] { Record("destroyPacks"); },
    [] { Record("unloadDirectX"); },
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file left by an earlier test would make SettingsFileWritten answer true for a run that
        // saved nothing.
        std::filesystem::remove(settingstest::TestHome().SettingsFile());
        gCalls.clear();
        gReporterAnswer = 0;
        gDirectXAnswer = 1;
        gCreateAnswer = 0;
        gCreateFullScreen = -1;
        gMessageText.clear();
        gInstanceMutexError = 0;
        Options_Reset();
        App_SetStartupCalls(&kFakes);
    }
    void TearDown() override {
        App_SetStartupCalls(nullptr);
        gInstanceMutexError = 0;
    }
    int Run(const char* commandLine) {
        // WinMain takes a writable char pointer, so the literal is copied into a string that lives
        // until the call returns.
        std::string line = commandLine;
        return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
    }
    static bool SettingsFileWritten() {
        return std::filesystem::exists(settingstest::TestHome().SettingsFile());
    }
};

using Calls = std::vector<std::string>;

TEST_F(StartupTest, NormalRunInOrder) {
    // The count is checked as a difference, so the test doesn't depend on where Options_Reset
    // leaves it.
    const uint32_t startsBefore = gOptions.usage[USAGE_PROGRAM_STARTS];
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(gCalls, (Calls{"registerHooks", "runReporter", "installCrashFilter", "checkDirectX",
                             "loadSettings", "create", "initInput", "requestFirstState", "run",
                             "closeInput", "saveSettings", "destroyPacks", "unloadDirectX"}));
    EXPECT_EQ(gOptions.usage[USAGE_PROGRAM_STARTS], startsBefore + 1);
    EXPECT_EQ(gCreateFullScreen, (int)gOptions.fullScreen);
    EXPECT_EQ(gCreateWidth, gOptions.screenWidth);
    EXPECT_EQ(gCreateColour, 0xED9D54u);
}

TEST_F(StartupTest, SecondInstanceShowsTheWarningAndNothingElse) {
    gInstanceMutexError = ERROR_ALREADY_EXISTS;
    // The switch matters here: /w saves the settings at once when it is applied, so a missing file
    // proves that the run stopped before the command line took effect.
    EXPECT_EQ(Run("/w"), 0);
    EXPECT_EQ(gCalls, (Calls{"registerHooks", "runReporter", "installCrashFilter", "messageBox"}));
    EXPECT_EQ(gMessageText, "Tiltora is already running!");
    EXPECT_EQ(gMessageCaption, "Warning!");
    EXPECT_EQ(gMessageType, (UINT)MB_ICONHAND);
    EXPECT_FALSE(SettingsFileWritten()); // not even the "/w" switch was applied
}

TEST_F(StartupTest, ReporterModeShowsOnlyTheReport) {
    gReporterAnswer = 1;
    EXPECT_EQ(Run("/crashreport:5"), 0);
    EXPECT_EQ(gCalls, (Calls{"registerHooks", "runReporter"}));
}

TEST_F(StartupTest, ExitInTheDirectXDialogEndsStartUp) {
    gDirectXAnswer = 0;
    EXPECT_EQ(Run("/d"), 0);
    EXPECT_EQ(gCalls, (Calls{"registerHooks", "runReporter", "installCrashFilter", "checkDirectX",
                             "unloadDirectX"}));
    EXPECT_FALSE(SettingsFileWritten());
}

TEST_F(StartupTest, FailedCreateRunsNoLoopAndSavesNothing) {
    // The top bit is set, which makes the HRESULT negative and so a failure.
    gCreateAnswer = (HRESULT)0x82000001L;
    EXPECT_EQ(Run(""), 0);
    // Input was never opened, so closeInput is absent along with run and saveSettings, while the
    // packs and DirectX are still let go.
    EXPECT_EQ(gCalls, (Calls{"registerHooks", "runReporter", "installCrashFilter", "checkDirectX",
                             "loadSettings", "create", "destroyPacks", "unloadDirectX"}));
    EXPECT_FALSE(SettingsFileWritten());
}

// WinMain answers 0 in every case; the process's status tells whoever started the
// program whether it could run.
TEST_F(StartupTest, ExitStatusSaysWhetherTheGameCouldStart) {
    struct SCase {
        const char* name;
        HRESULT create;
        int reporter;
        int status;
    };
    const SCase cases[] = {
        {"a normal run", 0, 0, 0},
        {"no window or device", (HRESULT)0x82000003L, 0, 1},
        {"Main_Init failed (no game data)", E_FAIL, 0, 1},
        {"a report shown", 0, 1, 0},
        {"a report nobody could see", 0, -1, 1},
    };
    // The runs share one process, so each must set the status afresh: the shown report expects 0
    // straight after two failed runs that left 1.
    for (const SCase& c : cases) {
        gCreateAnswer = c.create;
        gReporterAnswer = c.reporter;
        EXPECT_EQ(Run(""), 0) << c.name;
        EXPECT_EQ(App_ExitStatus(), c.status) << c.name;
    }
}

TEST_F(StartupTest, CommandLineAppliesBeforeTheWindowIsCreated) {
    // Full screen is set first, so the 0 that create receives can only come from the switch.
    gOptions.fullScreen = 1;
    EXPECT_EQ(Run("/w"), 0);
    EXPECT_EQ(gCreateFullScreen, 0);
    EXPECT_TRUE(SettingsFileWritten()); // the switch commits and saves at once
}

} // namespace

namespace {

std::string gBoxText;
int CaptureBox(HWND, const char* text, const char*, UINT) {
    gBoxText = text;
    return IDOK;
}

TEST(FirstState, ANormalRunStartsOnTheLoadingScreen) {
    unsetenv("TILTORA_TEST_STATE");
    gBoxText.clear();
    Platform_SetMessageBoxHook(CaptureBox);
    gGameState = nullptr;
    App_RequestFirstState();
    Platform_SetMessageBoxHook(nullptr);
    EXPECT_TRUE(gBoxText.empty());
    EXPECT_EQ(gStateSwitchPhase, 2);
    EXPECT_EQ(gNextState, &gsIntro);
    // The request lives in globals and would otherwise still be pending for the next test in this
    // process.
    gStateSwitchPhase = 0;
    gNextState = nullptr;
}

TEST(FirstState, TestStateIsRequestedWhenAsked) {
    setenv("TILTORA_TEST_STATE", "run", 1);
    gBoxText.clear();
    Platform_SetMessageBoxHook(CaptureBox);
    gGameState = nullptr;
    App_RequestFirstState();
    Platform_SetMessageBoxHook(nullptr);
    unsetenv("TILTORA_TEST_STATE");
    EXPECT_TRUE(gBoxText.empty());
    EXPECT_EQ(gGameState, nullptr); // only requested; the switch runs in the next frames
    EXPECT_EQ(gStateSwitchPhase, 2);
    EXPECT_NE(gNextState, nullptr);
    gStateSwitchPhase = 0;
    gNextState = nullptr;
}

} // namespace
