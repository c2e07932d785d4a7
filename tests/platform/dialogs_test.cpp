// The modal dialog runner without a window: the same controls, messages and timers, a
// test procedure standing in for the game's report dialogs.
#include "platform/win32/dialogs.h"
#include "platform/win32/sdlevents.h"
#include "platform/win32/sdlwindow.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Record of one dialog run, filled by the dialog procedure and the loop hooks while
// DialogBoxParamA is running and read by the tests once it has returned. The hooks play the user
// by clicking, posting messages or feeding SDL events, and ReportLikeProc notes the commands and
// timer ticks that result. The AtEnd fields are taken just before the dialog ends with 5;
// okEnabledAtEnd and progressAtEnd start at values the sending flow must change, so a run that
// never gets there cannot pass for a finished one.
struct DialogRun {
    std::vector<UINT> commands;
    LPARAM initParam = 0;
    int ticks = 0;
    int loopPasses = 0;
    bool clicked = false;
    std::string buttonTextAtEnd;
    BOOL okEnabledAtEnd = TRUE;
    LRESULT progressAtEnd = -1;
    std::string errorText;
};
// Global because the dialog procedure and the hooks are plain functions with no context argument
// of their own.
DialogRun gRun;

// The report dialogs' sending flow in small: Report Error disables itself, Exit becomes
// Cancel, a 50 ms timer moves the bar; two ticks later the dialog ends with 5.
INT_PTR CALLBACK ReportLikeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        gRun.initParam = lParam;
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 0, 0);
        SetDlgItemTextA(dialog, IDC_ERROR_TEXT, "Could not reset the Direct3D device.");
        return TRUE;
    case WM_COMMAND:
        // Logged before it is acted on, so the list keeps the order of arrival, including the
        // command that ends the dialog.
        gRun.commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK) {
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
            SetDlgItemTextA(dialog, IDCANCEL, "Cancel");
            // With no callback given, the timer arrives as WM_TIMER in this same procedure.
            SetTimer(dialog, 1, 50, nullptr);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    case WM_TIMER: {
        ++gRun.ticks;
        // PBM_DELTAPOS returns the position before the step. The first tick gets 0, and 600 is
        // short of 1000; the second gets 600, and 1200 ends the run with the bar held at 1000.
        const LRESULT old = SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_DELTAPOS, 600, 0);
        if (old + 600 >= 1000) {
            KillTimer(dialog, 1);
            char text[64];
            // The controls have to be read before EndDialog, while the dialog still exists. The
            // buffer is reused below, which works because the std::string has already copied the
            // text.
            GetDlgItemTextA(dialog, IDCANCEL, text, sizeof(text));
            gRun.buttonTextAtEnd = text;
            gRun.okEnabledAtEnd = IsWindowEnabled(GetDlgItem(dialog, IDOK));
            gRun.progressAtEnd = SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_GETPOS, 0, 0);
            GetDlgItemTextA(dialog, IDC_ERROR_TEXT, text, sizeof(text));
            gRun.errorText = text;
            EndDialog(dialog, 5);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The second pass already expects the button to be disabled, so the first click's WM_COMMAND must
// reach ReportLikeProc before the loop comes round again.
void ClickReportOnce(HWND dialog) {
    ++gRun.loopPasses;
    if (!gRun.clicked) {
        gRun.clicked = true;
        EXPECT_TRUE(Platform_DialogClickButton(dialog, IDOK));
    } else {
        // Disabled while sending: a click does nothing.
        EXPECT_FALSE(Platform_DialogClickButton(dialog, IDOK));
    }
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override {
        // Clears what the previous test left; the tests compare whole command lists and tick
        // counts.
        gRun = DialogRun();
        Platform_SetDialogsHeadless(true);
    }
    void TearDown() override {
        // The hook and the headless switch outlive a single test, so both are put back here or
        // they would carry over into the next one.
        Platform_SetDialogLoopHook(nullptr);
        Platform_SetDialogsHeadless(false);
    }
};

TEST_F(Dialogs, ErrorReportRunsItsSendingFlow) {
    Platform_SetDialogLoopHook(ClickReportOnce);
    const INT_PTR result =
        DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_ERRORREPORT), nullptr, ReportLikeProc, 77);
    // 5 comes from the timer branch, not from a button, so it shows that the flow ran to its end.
    EXPECT_EQ(5, result);
    EXPECT_EQ(77, gRun.initParam);
    // A single IDOK, although the hook clicks on every pass: refused clicks must not turn into
    // commands.
    EXPECT_EQ(std::vector<UINT>{IDOK}, gRun.commands);
    EXPECT_EQ(2, gRun.ticks);
    EXPECT_EQ("Cancel", gRun.buttonTextAtEnd);
    EXPECT_FALSE(gRun.okEnabledAtEnd);
    EXPECT_EQ(1000, gRun.progressAtEnd); // clamped to the range
    EXPECT_EQ("Could not reset the Direct3D device.", gRun.errorText);
}

// ReportLikeProc does not handle WM_CLOSE and returns FALSE for it, so the dialog runner itself
// has to turn it into an IDCANCEL command.
void CloseAtOnce(HWND dialog) {
    PostMessageA(dialog, WM_CLOSE, 0, 0); // the close box
}

TEST_F(Dialogs, TheCloseBoxCancels) {
    Platform_SetDialogLoopHook(CloseAtOnce);
    EXPECT_EQ(IDCANCEL,
              DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_DIRECTX), nullptr, ReportLikeProc, 0));
    EXPECT_EQ(std::vector<UINT>{IDCANCEL}, gRun.commands);
}

TEST_F(Dialogs, UnknownTemplatesFailWithoutCallingTheProcedure) {
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, ReportLikeProc, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    EXPECT_EQ(0, gRun.initParam);
    // A missing procedure fails with -1 as well, even though this template exists.
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_DIRECTX), nullptr, nullptr, 0));
}

// Input as the dialog's window would get it, fed through the layer's event pump.
void SendKey(HWND dialog, SDL_Keycode key) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    // The window id is what ties the event to this dialog.
    event.key.windowID = Platform_SdlWindowIdFromHwnd(dialog);
    event.key.keysym.sym = key;
    SdlEvents_Dispatch(event);
}

// Presses at the centre of one control and releases at the centre of another; passing the same id
// twice makes an ordinary click. A failed ASSERT leaves only this helper, not the calling test.
void SendClick(HWND dialog, int downId, int upId) {
    RECT down, up;
    ASSERT_TRUE(Platform_DialogControlRect(dialog, downId, &down));
    ASSERT_TRUE(Platform_DialogControlRect(dialog, upId, &up));
    for (int step = 0; step < 2; ++step) {
        const RECT& at = step == 0 ? down : up;
        SDL_Event event = {};
        event.type = step == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = Platform_SdlWindowIdFromHwnd(dialog);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = (at.left + at.right) / 2;
        event.button.y = (at.top + at.bottom) / 2;
        SdlEvents_Dispatch(event);
    }
}

// Pass by pass: a press on one button released on another, Enter (the default button,
// Report Error, which then disables itself), a click on the now disabled button, Esc.
void ScriptedInput(HWND dialog) {
    // The counter moves on with each pass, so every step's effects can settle before the next
    // input. Only passes 1 and 3 should produce commands. Enter also starts the 50 ms timer, whose
    // second tick would end the dialog with 5, so Esc has to arrive before that.
    switch (gRun.loopPasses++) {
    case 0:
        SendClick(dialog, IDOK, IDCANCEL);
        break;
    case 1:
        SendKey(dialog, SDLK_RETURN);
        break;
    case 2:
        SendClick(dialog, IDOK, IDOK);
        break;
    case 3:
        SendKey(dialog, SDLK_ESCAPE);
        break;
    default:
        break;
    }
}

TEST_F(Dialogs, KeysAndClicksReachTheProcedureAsCommands) {
    Platform_SetDialogLoopHook(ScriptedInput);
    EXPECT_EQ(IDCANCEL, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_CRASHREPORT), nullptr,
                                        ReportLikeProc, 0));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<UINT>{IDOK, IDCANCEL}), gRun.commands);
}

TEST(DialogTemplates, HoldTheControlsTheGameAddresses) {
    struct Case {
        WORD dialog;
        const char* title;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {IDD_CRASHREPORT, "Fatal Error - Tiltora Trial", {IDOK, IDCANCEL, IDC_PROGRESS}},
        {IDD_DIRECTX,
         "Tiltora - DirectX Error",
         {IDC_DIRECTX_SITE, IDC_DIRECTX_VERSION, IDC_CONTINUE, IDCANCEL}},
        {IDD_ERRORREPORT, "Error - Tiltora Trial", {IDOK, IDCANCEL, IDC_ERROR_TEXT, IDC_PROGRESS}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        const DialogTemplate* dialog = Resources_FindDialog(test.dialog);
        ASSERT_NE(nullptr, dialog);
        EXPECT_STREQ(test.title, dialog->title);
        for (int id : test.ids) {
            int found = 0;
            // Counts matches rather than stopping at the first, so a duplicate id fails just as a
            // missing one does; lookups by id need exactly one.
            for (int index = 0; index < dialog->controlCount; ++index)
                found += dialog->controls[index].id == id;
            EXPECT_EQ(1, found) << "control " << id;
        }
    }
    int count = 0;
    const ACCEL* table = Resources_FindAccelerators(IDR_ACCELERATORS, &count);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, count);
}

} // namespace
