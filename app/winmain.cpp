/*
 * Takes the program from its start to its exit in a fixed order: crash reporter, instance check,
 * DirectX check, settings, command line, device, first state, main loop, teardown. WinMain makes
 * its larger calls through a table of function pointers that begins with the real functions;
 * App_SetStartupCalls replaces entries and has to run before WinMain to have an effect.
 * App_CreateInstanceMutex also belongs before WinMain, which only looks at the error code it left.
 * WinMain returns 0 on every path, so a failed start shows only in App_ExitStatus.
 */
#include "app/app.h"

#include "core/dxloader.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "core/report.h"
#include "core/trace.h"
#include "core/vfs.h"
#include "inputaudio/input.h"
#include "platform/win32/threads.h"
#include "platform/win32/threads.h"
#include "records/players.h"
#include "sync/reportupload.h"

#include <cstdlib>
#include <ctime>

HINSTANCE gHInstance = nullptr;
const char* gCmdLine = "";
HANDLE gInstanceMutex = nullptr;
DWORD gInstanceMutexError = 0;

namespace {

int gExitStatus = 0;

// Reads gHInstance and gHWnd at the time of the call, so WinMain runs it only after the create
// step has succeeded.
HRESULT InitInput() {
    return gInput.Init(gHInstance, gHWnd);
}

void CloseInput() {
    gInput.Close();
}

int CheckDirectX() {
    return DirectX_CheckAtStartup(nullptr, nullptr);
}

// The roster's current player is chosen once the whole file is read.
int LoadSettings() {
    const int loaded = Settings_Load();
    Players_SelectDefault();
    return loaded;
}

void DestroyPacks() {
    gFileSystem.DestroyChain();
}

// Filled by position, so the order here must follow the fields of SAppStartupCalls.
const SAppStartupCalls kRealStartup = {
    Main_RegisterHooks,
    BugReport_RunReporter,
    BugReport_Install,
    MessageBoxA,
    CheckDirectX,
    LoadSettings,
    App_Create,
    InitInput,
    App_RequestFirstState,
    App_Run,
    CloseInput,
    Settings_Save,
    DestroyPacks,
    DxRuntime_Unload,
};

SAppStartupCalls gStartup = kRealStartup;

template <typename F>
void Keep(F* member, F real) {
    if (!*member)
        *member = real;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Copies the caller's table, then fills its null entries with the real functions: a table with
// only run set keeps the other thirteen real. Null restores the whole real table. A new field
// needs its own Keep line, or a null in it would be called.
void App_SetStartupCalls(const SAppStartupCalls* calls) {
    gStartup = calls ? *calls : kRealStartup;
    Keep(&gStartup.registerHooks, kRealStartup.registerHooks);
    Keep(&gStartup.runReporter, kRealStartup.runReporter);
    Keep(&gStartup.installCrashFilter, kRealStartup.installCrashFilter);
    Keep(&gStartup.messageBox, kRealStartup.messageBox);
    Keep(&gStartup.checkDirectX, kRealStartup.checkDirectX);
    Keep(&gStartup.loadSettings, kRealStartup.loadSettings);
    Keep(&gStartup.create, kRealStartup.create);
    Keep(&gStartup.initInput, kRealStartup.initInput);
    Keep(&gStartup.requestFirstState, kRealStartup.requestFirstState);
    Keep(&gStartup.run, kRealStartup.run);
    Keep(&gStartup.closeInput, kRealStartup.closeInput);
    Keep(&gStartup.saveSettings, kRealStartup.saveSettings);
    Keep(&gStartup.destroyPacks, kRealStartup.destroyPacks);
    Keep(&gStartup.unloadDirectX, kRealStartup.unloadDirectX);
}

int App_ExitStatus() {
    return gExitStatus;
}

void App_CreateInstanceMutex() {
    gInstanceMutex = CreateMutexA(nullptr, FALSE, APP_INSTANCE_MUTEX_NAME);
    // Read at once, before another call can overwrite it: CreateMutexA also returns a valid handle
    // when the mutex exists already, and only the error code tells the two cases apart.
    gInstanceMutexError = GetLastError();
}

// Splits at spaces and tabs and skips unknown tokens: "/w foo /d" gives windowed, then 800 x 600.
// Letters are case-sensitive, so "/W" is ignored.
int CommandLine_Parse(const char* commandLine, ECommandLineSwitch* switches, int maxSwitches) {
    int count = 0;
    const char* cursor = commandLine ? commandLine : "";
    while (*cursor) {
        while (IsBlank(*cursor))
            ++cursor;
        const char* token = cursor;
        while (*cursor && !IsBlank(*cursor))
            ++cursor;
        // The token is empty when the line ends in blanks. Once the array is full, the remaining
        // tokens are walked but not stored.
        if (cursor == token || count >= maxSwitches)
            continue;
        // Only the first two characters count: "/dx" is "/d".
        if (token[0] == '/' && token[1] == 'd')
            switches[count++] = CMDLINE_DISPLAY_800X600X32;
        else if (token[0] == '/' && token[1] == 'w')
            switches[count++] = CMDLINE_WINDOWED;
    }
    return count;
}

void CommandLine_Apply(const char* commandLine) {
    ECommandLineSwitch switches[CMDLINE_MAX_SWITCHES];
    const int count = CommandLine_Parse(commandLine, switches, CMDLINE_MAX_SWITCHES);
    for (int i = 0; i < count; ++i) {
        Options_Push();
        if (switches[i] == CMDLINE_DISPLAY_800X600X32) {
            gOptions.screenWidth = 800;
            gOptions.screenHeight = 600;
            gOptions.screenBits = 32;
        } else {
            gOptions.fullScreen = 0;
        }
        Options_Pop(1);
    }
}

int WinMain(HINSTANCE instance, HINSTANCE /*previous*/, char* commandLine, int /*show*/) {
    gHInstance = instance;
    gCmdLine = commandLine ? commandLine : "";
    gExitStatus = 0;

    // A crash report is shown by a fresh process of the game in reporter mode; that
    // process shows the report and nothing else.
    gStartup.registerHooks();
    // Comes before the instance check, so the reporter can open while the crashed process still
    // holds the mutex. Zero means a normal start; a negative result becomes exit status 1.
    const int reporter = gStartup.runReporter(gCmdLine);
    if (reporter) {
        gExitStatus = reporter < 0 ? 1 : 0;
        return 0;
    }
    gStartup.installCrashFilter();

    // The runtime's generator is seeded from the time; the first two draws are thrown away.
    std::srand((unsigned)std::time(nullptr));
    std::rand();
    std::rand();

    if (gInstanceMutexError == ERROR_ALREADY_EXISTS) {
        gStartup.messageBox(nullptr, "Tiltora is already running!", "Warning!", MB_ICONHAND);
        return 0;
    }

    if (!gStartup.checkDirectX()) {
        gStartup.unloadDirectX();
        return 0;
    }

    // Constructing a global state makes it current, so that leftover is cleared before the first
    // state is requested.
    gGameState = nullptr;
    gStartup.loadSettings();
    ++gOptions.usage[USAGE_PROGRAM_STARTS];
    // Follows the load so that the switches override the stored settings, and precedes create,
    // which takes the screen values from gOptions.
    CommandLine_Apply(gCmdLine);

    const HRESULT created =
        gStartup.create(gHInstance, gCmdLine, (int)gOptions.fullScreen, gOptions.screenWidth,
                        gOptions.screenHeight, gOptions.screenBits, APP_BACKGROUND_COLOUR);
    if (SUCCEEDED(created)) {
        gStartup.initInput();
        gStartup.requestFirstState();
        gStartup.run();
        gStartup.closeInput();
        DebugTrace("WinMain: settings saved (%d)\n", gStartup.saveSettings());
    } else {
        DebugTrace("App_Create failed (0x%08x): the settings are not saved\n", (unsigned)created);
        gExitStatus = 1;
    }

    gStartup.destroyPacks();
    gStartup.unloadDirectX();
    return 0;
}
