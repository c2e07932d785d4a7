// The main of every test program. A test that reaches a message box or a modal dialog it
// did not ask for (a fatal-error report, say) would wait for a click that never comes;
// here that becomes a failure of the test, and the box or dialog is answered at once.
// Tests that show boxes or dialogs on purpose install their own hooks over these. The
// game's resource tables are handed to the platform layer, as the program does.
#include "platform/win32/dialogs.h"
#include "platform/win32/window.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

namespace {

int UnexpectedMessageBox(HWND, const char* text, const char* caption, UINT) {
    ADD_FAILURE() << "unexpected message box \"" << (caption ? caption : "")
                  << "\": " << (text ? text : "");
    return IDOK;
}

void UnexpectedDialog(HWND dialog) {
    ADD_FAILURE() << "unexpected modal dialog";
    EndDialog(dialog, IDCANCEL);
}

// Put back before every test, since tests that install their own hooks remove them after.
class DefaultHooks : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Platform_SetMessageBoxHook(UnexpectedMessageBox);
        Platform_SetDialogLoopHook(UnexpectedDialog);
    }
};

} // namespace

// Under LeakSanitizer: what the system's D-Bus library keeps after SDL's video start-up
// opened it (SDL closes it only in SDL_Quit, which the layer never calls) is not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    // The game's dialog templates, icon and accelerators, as the program hands them over.
    Platform_SetResourceTable(&gGameResourceTable);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultHooks);
    return RUN_ALL_TESTS();
}
