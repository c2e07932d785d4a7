// Dialog 113 and the start-up decision around it.
#include "core/dxloader.h"
#include "core/strsafe.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/shellexecute.h"
#include "resources/resource.h"

#include <cstdlib>

namespace {

char gDownloadPage[512];
bool gDownloadPageSet = false;

const char kDefaultDownloadPage[] = "https://www.microsoft.com/en-us/download/details.aspx?id=35";

// DoModal passes the object as the init parameter, which WM_INITDIALOG brings in lParam; it is
// parked in DWLP_USER so that later messages find it. Messages sent earlier, such as WM_SETFONT,
// find 0 there and get FALSE, which asks for default handling.
INT_PTR DxVersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<intptr_t>(lParam));
    CDxVersionDlg* self = reinterpret_cast<CDxVersionDlg*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return self ? self->HandleMessage(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR ShowDxVersionDialog(HWND parent, const char* versionText) {
    CDxVersionDlg dialog(versionText);
    return dialog.DoModal(parent);
}

} // namespace

void DirectX_SetDownloadPage(const char* url) {
    if (!url)
        return;
    Str_CopyN(gDownloadPage, sizeof(gDownloadPage), url);
    gDownloadPageSet = true;
}

// The first call settles the page: one set beforehand wins, then a non-empty environment value,
// then the default. The result is kept, so later changes to the environment have no effect.
const char* DirectX_GetDownloadPage() {
    if (!gDownloadPageSet) {
        const char* fromEnvironment = std::getenv("TILTORA_DIRECTX_PAGE");
        DirectX_SetDownloadPage(fromEnvironment && fromEnvironment[0] ? fromEnvironment
                                                                      : kDefaultDownloadPage);
    }
    return gDownloadPage;
}

CDxVersionDlg::CDxVersionDlg(const char* text) {
    Str_CopyN(versionText, sizeof(versionText), text ? text : "");
}

CDxVersionDlg::~CDxVersionDlg() = default;

INT_PTR CDxVersionDlg::DoModal(HWND parent) {
    // A null module takes the template from the executable itself. The call blocks until
    // EndDialog, so the pointer to this stays valid throughout, even for an object on the stack.
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_DIRECTX), parent, DxVersionDlgProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDxVersionDlg::OnInitDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_DIRECTX_VERSION, versionText);
}

INT_PTR CDxVersionDlg::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_DIRECTX_SITE:
            // The dialog stays open: the player may still go on or exit.
            ShellExecuteA(nullptr, "open", DirectX_GetDownloadPage(), nullptr, nullptr,
                          SW_SHOWNORMAL);
            return TRUE;
        case IDC_CONTINUE:
            EndDialog(dialog, IDC_CONTINUE);
            return TRUE;
        // Windows sends IDCANCEL for Esc and the close box too, so they need no case of their own.
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Each step falls back on its own, so a caller may pass null or replace just one of the three.
int DirectX_CheckAtStartup(HWND parent, const SDxCheckSteps* steps) {
    int (*loadRuntime)() = steps && steps->loadRuntime ? steps->loadRuntime : DxRuntime_Load;
    HRESULT(*getVersion)
    (DWORD*, char*, size_t) = steps && steps->getVersion ? steps->getVersion : DirectX_GetVersion;
    INT_PTR(*showDialog)
    (HWND, const char*) = steps && steps->showDialog ? steps->showDialog : ShowDxVersionDialog;

    const int loaded = loadRuntime();
    DWORD packed = 0;
    char text[DXVERSION_TEXT_SIZE] = "";
    // The result is not looked at: packed starts at 0, so a query that writes nothing fails the
    // version test below, and the dialog gets an empty text.
    getVersion(&packed, text, sizeof(text));
    if (loaded && packed >= DIRECTX_VERSION_8_0)
        return 1;
    // Only "Continue..." goes on; Exit, Esc, the close box and a dialog that could not be
    // shown end start-up.
    return showDialog(parent, text) == IDC_CONTINUE ? 1 : 0;
}
