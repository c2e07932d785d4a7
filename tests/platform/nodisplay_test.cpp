// A machine whose display cannot be reached: SDL would fall back to a driver that shows
// nothing, where a window or dialog is one nobody sees and nobody can answer. The layer
// refuses that fallback: no window, no dialog, and message boxes go to standard error.
#include "platform/d3d8/d3d8.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/window.h"
#include "platform/win32/windowobject.h"
#include "resources/resource.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VideoDriver, OnlyDriversThatShowSomethingAreTakenUnlessNamed) {
    struct SCase {
        const char* driver;
        const char* requested; // SDL_VIDEODRIVER
        bool canShow;
    };
    const SCase cases[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, true},
        {"KMSDRM", nullptr, true},
        {"offscreen", nullptr, false}, // SDL's fallback when no display answers
        {"dummy", nullptr, false},
        {"offscreen", "offscreen", true}, // the tests and the offscreen tools ask for it
        {"offscreen", "x11,Offscreen", true},
        {"dummy", "DUMMY", true},
        {"offscreen", "offscreen2", false}, // names are compared whole
        {"offscreen", "x11", false},
        {"offscreen", "", false},
        {nullptr, nullptr, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Window_DriverCanShow(c.driver, c.requested), c.canShow)
            << (c.driver ? c.driver : "(none)") << " asked " << (c.requested ? c.requested : "-");
}

INT_PTR CALLBACK NeverCalled(HWND, UINT, WPARAM, LPARAM) {
    ADD_FAILURE() << "a dialog nobody can see ran its procedure";
    return FALSE;
}

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(NoDisplay, NothingIsShownAndMessagesGoToStandardError) {
    testsupport::UnreachableDisplay unreachable;
    if (!unreachable.Ready())
        GTEST_SKIP() << "every display number tried has a server";
    Platform_SetMessageBoxHook(nullptr); // the real message box, as the game has it

    EXPECT_FALSE(Platform_InitVideo());
    // Direct3D finds no display, so the game's start-up reports its error and ends.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = "Tiltora NoDisplay WndClass";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    EXPECT_EQ(CreateWindowExA(0, "Tiltora NoDisplay WndClass", "Tiltora", 0x90CE0000, 0, 0, 800,
                              600, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_ERRORREPORT), nullptr, NeverCalled, 0),
              -1);

    testing::internal::CaptureStderr();
    const int pressed = MessageBoxA(nullptr, "Could not find any compatible Direct3D devices.",
                                    "Error - Tiltora Trial", MB_ICONHAND);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pressed, 0);
    EXPECT_NE(
        written.find("Error - Tiltora Trial: Could not find any compatible Direct3D devices."),
        std::string::npos)
        << written;
}

} // namespace
