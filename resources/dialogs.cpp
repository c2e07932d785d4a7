/*
 * Keeps the crash, DirectX and error dialogs and two keyboard shortcuts as constant tables, and
 * finds them by resource id. A kDialogs entry ties a dialog's id, title and size to its control
 * array, and GameResources_FindDialog searches those entries. gGameResourceTable bundles both
 * lookups with the picture lookup, so the tables themselves stay private here. The lookups return
 * pointers to static data, which callers must not free.
 */
#include "resources/resource.h"
#include "resources/resources.h"

#include <iterator>

namespace {

// A macro and not a constant, so that it can join the literal before it in the crash dialog's
// text.
#define REPORT_PLEA                                                                                \
    "Please support the game by reporting the problem with the collected information "             \
    "about the problem by clicking \"Report Error\".\n\nNo personal information will be "          \
    "sent.\n\nThank you!"

// Positions count from the dialog's corner: the progress bar spans 54 to 204 across and 90 to 104
// down, inside its group box of 48 to 210 and 78 to 108.
const DialogControlTemplate kCrashReportControls[] = {
    {DLGCTL_DEFBUTTON, IDOK, 72, 114, 50, 14, "Report Error", 0},
    {DLGCTL_BUTTON, IDCANCEL, 132, 114, 50, 14, "Exit", 0},
    {DLGCTL_ICON, IDC_STATIC, 7, 7, 21, 20, nullptr, IDI_TILTORA},
    {DLGCTL_STATIC, IDC_STATIC, 36, 6, 216, 66,
     "Tiltora detected an unhandled exception and has to close.\n\n" REPORT_PLEA, 0},
    {DLGCTL_PROGRESS, IDC_PROGRESS, 54, 90, 150, 14, nullptr, 0},
    {DLGCTL_GROUPBOX, IDC_STATIC, 48, 78, 162, 30, "Progress", 0},
};

const DialogControlTemplate kDirectXControls[] = {
    {DLGCTL_STATIC, IDC_STATIC, 90, 6, 168, 36,
     "DirectX 8.0 is missing and is required to run Tiltora.\n\nPlease install the latest "
     "DirectX from Microsoft using the link below.",
     0},
    {DLGCTL_BUTTON, IDC_DIRECTX_SITE, 90, 48, 162, 14, "Microsoft's DirectX site", 0},
    {DLGCTL_GROUPBOX, IDC_STATIC, 120, 66, 102, 30, "Detected DirectX version", 0},
    {DLGCTL_EDIT, IDC_DIRECTX_VERSION, 144, 78, 48, 14, "", 0},
    {DLGCTL_BITMAP, IDC_STATIC, 6, 6, 80, 59, nullptr, IDB_DIRECTX},
    {DLGCTL_BUTTON, IDC_CONTINUE, 90, 102, 78, 14, "Continue...", 0},
    {DLGCTL_BUTTON, IDCANCEL, 174, 102, 78, 14, "Exit", 0},
};

const DialogControlTemplate kErrorReportControls[] = {
    {DLGCTL_DEFBUTTON, IDOK, 72, 168, 50, 14, "Report Error", 0},
    {DLGCTL_BUTTON, IDCANCEL, 132, 168, 50, 14, "Exit", 0},
    {DLGCTL_ICON, IDC_STATIC, 7, 7, 21, 20, nullptr, IDI_TILTORA},
    {DLGCTL_GROUPBOX, IDC_STATIC, 36, 6, 210, 66, "The following error occured:", 0},
    {DLGCTL_EDIT_MULTILINE, IDC_ERROR_TEXT, 42, 18, 198, 48, "", 0},
    {DLGCTL_STATIC, IDC_STATIC, 36, 78, 216, 54, REPORT_PLEA, 0},
    {DLGCTL_PROGRESS, IDC_PROGRESS, 54, 143, 150, 14, nullptr, 0},
    {DLGCTL_GROUPBOX, IDC_STATIC, 48, 132, 162, 30, "Progress", 0},
};

const DialogTemplate kDialogs[] = {
    {IDD_CRASHREPORT, "Fatal Error - Tiltora Trial", 256, 135, kCrashReportControls,
     static_cast<int>(std::size(kCrashReportControls))},
    {IDD_DIRECTX, "Tiltora - DirectX Error", 258, 121, kDirectXControls,
     static_cast<int>(std::size(kDirectXControls))},
    {IDD_ERRORREPORT, "Error - Tiltora Trial", 256, 186, kErrorReportControls,
     static_cast<int>(std::size(kErrorReportControls))},
};

// Virtual keys of the two entries: Enter (0x0D) and Esc (0x1B).
const ACCEL kGameAccelerators[] = {
    {FVIRTKEY | FALT, 0x0D, ID_TOGGLE_FULLSCREEN},
    {FVIRTKEY | FSHIFT, 0x1B, ID_CLOSE_GAME},
};

} // namespace

// Id 114 is also the DirectX bitmap's; the two don't clash, as only dialogs are searched here.
const DialogTemplate* GameResources_FindDialog(WORD id) {
    for (const DialogTemplate& dialog : kDialogs)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

// count may be null. For another id it is left unwritten, so the returned pointer has to be tested
// first.
const ACCEL* GameResources_FindAccelerators(WORD id, int* count) {
    if (id != IDR_ACCELERATORS)
        return nullptr;
    if (count)
        *count = static_cast<int>(std::size(kGameAccelerators));
    return kGameAccelerators;
}

// The initialisers go by position and must follow the member order of SResourceTable.
const SResourceTable gGameResourceTable = {
    GameResources_FindDialog,
    GameResources_FindAccelerators,
    GameResources_FindPicture,
};
