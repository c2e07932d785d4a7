// Modal dialogs from dialog templates, with the platform's names and values: what the
// game's DirectX, crash and error dialogs call. Implemented in platform/win32/dialogs.cpp: each
// dialog is a small SDL window of its own drawn with an SDL2 software renderer and
// SDL2_ttf (DejaVu Sans), laid out from the template in dialog units (one horizontal
// unit is 6/4 pixels, one vertical unit 13/8 pixels, as for the 8-point dialog font).
//
// Controls: static texts, push buttons (the default one answers Enter), group boxes,
// read-only edit texts (multi-line ones wrap), progress bars (range and position),
// icons and bitmaps (the game's pictures of resources/, at their own size). A
// control is an HWND: GetDlgItem, SetWindowTextA / SetDlgItemTextA, EnableWindow,
// SendMessageA and the WM_SETTEXT / WM_GETTEXT / PBM_* messages work on it.
//
// The modal loop (DialogBoxParamA):
// - creates the dialog centred on its parent (or on the screen), disables the parent,
//   sends WM_INITDIALOG (wParam the first button, lParam dwInitParam);
// - pumps SDL events and dispatches the thread's messages for every window, as the
//   platform's modal loop does (so timers of other windows keep running), and WM_TIMER
//   of SetTimer(dialog, ...) reaches the dialog procedure;
// - a click on an enabled button sends WM_COMMAND (MAKEWPARAM(id, BN_CLICKED), button);
//   Esc and, when the procedure does not handle WM_CLOSE, the close box send WM_COMMAND
//   IDCANCEL; Enter sends WM_COMMAND with the default button's id;
// - ends after EndDialog, re-enables the parent and returns EndDialog's result.
// The dialog procedure returns TRUE for a message it handled.
//
// Without a video driver (or the font) a dialog cannot be shown: DialogBoxParamA returns
// -1, so that nothing waits for a click that cannot come. Tests run dialogs headless
// (Platform_SetDialogsHeadless, or headless windows): the same loop with the same
// controls and messages but no window, driven through the loop hook and
// Platform_DialogClickButton.
#pragma once

#include "platform/win32/window.h"

typedef INT_PTR (*DLGPROC)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

#define BN_CLICKED 0
#define IDC_STATIC (-1)

// Progress bar messages (class "msctls_progress32").
#define PBM_SETRANGE (WM_USER + 1)   // lParam MAKELPARAM(min, max); returns the old range
#define PBM_SETPOS (WM_USER + 2)     // wParam the position; returns the old one
#define PBM_DELTAPOS (WM_USER + 3)   // wParam added to the position; returns the old one
#define PBM_SETSTEP (WM_USER + 4)    // wParam the step; returns the old one
#define PBM_STEPIT (WM_USER + 5)     // adds the step (wrapping to min past max)
#define PBM_SETRANGE32 (WM_USER + 6) // wParam min, lParam max
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// --- Templates ---------------------------------------------------------------------------
// What a dialog resource holds. The game's templates live in resources/ (resources.h),
// which is linked into the platform library as a resource script is into a program.
enum DialogControlKind {
    DLGCTL_STATIC,
    DLGCTL_BUTTON,
    DLGCTL_DEFBUTTON,
    DLGCTL_GROUPBOX,
    DLGCTL_EDIT,           // read-only, one line
    DLGCTL_EDIT_MULTILINE, // read-only, wrapped
    DLGCTL_PROGRESS,
    DLGCTL_ICON,   // text: none; resourceId: the icon
    DLGCTL_BITMAP, // resourceId: the bitmap
};

struct DialogControlTemplate {
    DialogControlKind kind;
    int id;             // IDC_STATIC for controls nobody addresses
    short x, y, cx, cy; // dialog units
    const char* text;   // Windows-1252
    WORD resourceId;
};

struct DialogTemplate {
    WORD id;
    const char* title;
    short cx, cy; // dialog units
    const DialogControlTemplate* controls;
    int controlCount;
};

// --- Running dialogs ---------------------------------------------------------------------
// lpTemplateName: MAKEINTRESOURCEA(id) of a template in resources/. Returns the value
// given to EndDialog, or -1 when the template is unknown (ERROR_RESOURCE_NAME_NOT_FOUND)
// or the dialog cannot be made; the procedure is then never called.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The same from a template the caller holds.
INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, const DialogTemplate* dialogTemplate,
                                HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Marks the dialog to end once the message being handled returns.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

// --- For tests ---------------------------------------------------------------------------
// Runs dialogs without a window even where a video driver exists.
void Platform_SetDialogsHeadless(bool headless);
// Called on every pass of a modal loop with the dialog (after its messages were handled
// and before it waits); NULL removes the hook.
typedef void (*PlatformDialogLoopHook)(HWND dialog);
void Platform_SetDialogLoopHook(PlatformDialogLoopHook hook);
// Does what a click on the control does: WM_COMMAND for an enabled button (posted, so it
// is handled by the modal loop in order); FALSE for a disabled or missing button.
BOOL Platform_DialogClickButton(HWND hDlg, int id);
// The control's rectangle in the dialog window's client pixels (for injected clicks).
BOOL Platform_DialogControlRect(HWND hDlg, int id, RECT* rect);
