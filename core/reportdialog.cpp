/*
 * Runs the report dialogs and the upload started from them. CReportDialog turns window messages
 * into calls on CReportUploadFlow, and the flow acts on the window only through IReportDialogView,
 * which the dialog implements itself. The report button starts the request and a timer; the timer
 * steps then poll the request's state and move the bar until success, failure, time-out or exit
 * stops them. The flow's handlers run on the dialog's thread, so a wait inside them stalls the
 * window.
 */
#include "core/reportdialog.h"

#include "core/strsafe.h"
#include "resources/resource.h"

CReportUploadFlow::CReportUploadFlow(IReportDialogView* view, IReportUpload* upload,
                                     const CByteBuffer* report)
    : view(view), upload(upload), report(report) {}

void CReportUploadFlow::OnReportButton() {
    if (sending)
        return;
    // A request given up on (a time-out) may still be running, and its worker holds the
    // request until it notices: the client refuses a new start until then.
    if (upload) {
        if (upload->GetState() == IReportUpload::kRunning)
            upload->Cancel();
        upload->WaitForWorker();
    }
    const void* body = report ? report->GetData() : nullptr;
    const int32_t length = report ? report->GetLength() : 0;
    // Also taken when no upload factory is registered, since upload is then NULL. sending stays
    // false and the button enabled, so the user can press it again.
    if (!upload || !upload->Start(Report_GetBugReportUrl(), body, length)) {
        view->SetButtonText(IDOK, "Try again");
        return;
    }
    sending = true;
    progress = 0;
    view->SetProgress(progress);
    view->EnableButton(IDOK, false);
    view->SetButtonText(IDCANCEL, "Cancel");
    view->StartTimer();
}

// Serves both captions of the second button: while sending, "Cancel" abandons the request and
// closes the dialog too, without returning to idle.
void CReportUploadFlow::OnExitButton() {
    view->StopTimer();
    sending = false;
    if (upload)
        upload->Cancel();
    // Gives the request's worker a moment to see the cancel before the dialog goes.
    view->Wait(100);
    view->End(IDCANCEL);
}

// The timer is stopped and sending cleared before the message box opens, because the box's own
// message loop would otherwise deliver further timer steps and stack up more messages. The report
// button stays disabled until the box is closed.
void CReportUploadFlow::BackToIdle(const char* message) {
    view->StopTimer();
    sending = false;
    view->ShowMessage(message, "Finished", MB_ICONSTOP);
    view->SetButtonText(IDOK, "Try again");
    view->EnableButton(IDOK, true);
}

void CReportUploadFlow::OnTimer() {
    // A timer message can still be queued after StopTimer.
    if (!sending)
        return;
    // Slows down as it nears the end: without an answer the bar is full after 519 steps
    // (about 26 s), which is the time-out.
    progress += (REPORT_PROGRESS_MAX - progress) / 250 + 1;
    const int32_t state = upload ? upload->GetState() : IReportUpload::kFailed;
    if (state == IReportUpload::kDone) {
        // Together with the step above this is at least 101 per tick, so a finished request fills
        // the bar within ten ticks, about half a second. As this state is tested before the
        // time-out, an answer seen on the last step still counts as success.
        progress += 100;
        if (progress >= REPORT_PROGRESS_MAX) {
            progress = REPORT_PROGRESS_MAX;
            view->SetProgress(progress);
            view->StopTimer();
            sending = false;
            char text[512];
            Str_FormatN(text, sizeof(text),
                        "Successfull. We appreciate your help!\nVisit %s for new versions.",
                        Report_GetHomePage());
            view->ShowMessage(text, "Report status", MB_OK);
            view->End(0);
            return;
        }
    } else if (state == IReportUpload::kFailed || state == IReportUpload::kCancelled) {
        view->SetProgress(progress);
        BackToIdle("Network Error");
        return;
    } else if (progress >= REPORT_PROGRESS_MAX) {
        progress = REPORT_PROGRESS_MAX;
        view->SetProgress(progress);
        // The request is given up on: it stops while the message is read.
        if (upload)
            upload->Cancel();
        BackToIdle("Timeout Error");
        return;
    }
    view->SetProgress(progress);
}

// --- The dialogs -------------------------------------------------------------------------

CReportDialog::CReportDialog(WORD templateId, const CByteBuffer* report)
    : templateId(templateId), upload(Report_CreateUpload()), flow(this, upload, report) {}

CReportDialog::~CReportDialog() {
    // An upload still running is cancelled and its worker waited for by its destructor.
    delete upload;
}

INT_PTR CReportDialog::DoModal(HWND parent) {
    INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(templateId), parent, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    // The window no longer exists once the modal call returns, so its handle is dropped.
    dialog = nullptr;
    return result;
}

INT_PTR CALLBACK CReportDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The pointer passed by DoModal arrives only with WM_INITDIALOG. Messages sent earlier,
        // such as WM_SETFONT, find no object below and get FALSE.
        SetWindowLongPtrA(window, DWLP_USER, static_cast<intptr_t>(lParam));
        reinterpret_cast<CReportDialog*>(lParam)->dialog = window;
    }
    CReportDialog* self = reinterpret_cast<CReportDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

void CReportDialog::OnInitDialog() {
    progressBar = GetDlgItem(dialog, IDC_PROGRESS);
    cancelButton = GetDlgItem(dialog, IDCANCEL);
    reportButton = GetDlgItem(dialog, IDOK);
    SendMessageA(progressBar, PBM_SETRANGE32, 0, REPORT_PROGRESS_MAX);
    SendMessageA(progressBar, PBM_SETPOS, 0, 0);
}

INT_PTR CReportDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The controls are looked up first, so OnDialogCreated can use them.
        OnInitDialog();
        OnDialogCreated();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            flow.OnReportButton();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            flow.OnExitButton();
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
        if (wParam == REPORT_TIMER_ID) {
            flow.OnTimer();
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void CReportDialog::SetProgress(int position) {
    SendMessageA(progressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void CReportDialog::SetButtonText(int id, const char* text) {
    SetWindowTextA(id == IDOK ? reportButton : cancelButton, text);
}

void CReportDialog::EnableButton(int id, bool enable) {
    EnableWindow(id == IDOK ? reportButton : cancelButton, enable ? TRUE : FALSE);
}

void CReportDialog::StartTimer() {
    SetTimer(dialog, REPORT_TIMER_ID, REPORT_TIMER_MS, nullptr);
}

void CReportDialog::StopTimer() {
    // Also called by OnExitButton when no timer runs; KillTimer then merely reports failure.
    KillTimer(dialog, REPORT_TIMER_ID);
}

void CReportDialog::ShowMessage(const char* text, const char* caption, UINT type) {
    MessageBoxA(dialog, text, caption, type);
}

void CReportDialog::End(INT_PTR result) {
    // The hook runs while the window and its controls still exist.
    OnDialogEnded();
    EndDialog(dialog, result);
}

void CReportDialog::Wait(DWORD milliseconds) {
    Sleep(milliseconds);
}

CBugReportDlg::CBugReportDlg(const CByteBuffer* report) : CReportDialog(IDD_CRASHREPORT, report) {}

// Keeps the errorText pointer, not a copy, so the string must stay valid until the dialog has been
// initialised.
CErrorReportDlg::CErrorReportDlg(const CByteBuffer* report, const char* errorText)
    : CReportDialog(IDD_ERRORREPORT, report), errorText(errorText) {}

void CErrorReportDlg::OnInitDialog() {
    CReportDialog::OnInitDialog();
    errorEdit = GetDlgItem(dialog, IDC_ERROR_TEXT);
    SetWindowTextA(errorEdit, errorText && errorText[0] ? errorText : "Unknown");
}
