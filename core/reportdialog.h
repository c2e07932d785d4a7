// The report dialogs (template 112 for a crash, 114 for a fatal error) and the upload they
// drive: "Report Error" posts the report, a 50 ms timer moves the progress bar and polls
// the request, "Exit" / "Cancel" ends the dialog.
#pragma once

#include "core/bytebuffer.h"
#include "core/report.h"
#include "platform/win32/dialogs.h"

// What the upload steps do to the dialog; the dialogs do it to their controls, tests
// record it.
class IReportDialogView {
public:
    virtual ~IReportDialogView() = default;
    virtual void SetProgress(int position) = 0; // 0..1000
    virtual void SetButtonText(int id, const char* text) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual void StartTimer() = 0; // the 50 ms step timer
    virtual void StopTimer() = 0;
    virtual void ShowMessage(const char* text, const char* caption, UINT type) = 0;
    virtual void End(INT_PTR result) = 0;
    virtual void Wait(DWORD milliseconds) = 0;
};

#define REPORT_PROGRESS_MAX 1000
#define REPORT_TIMER_ID 1
#define REPORT_TIMER_MS 50

// The upload's states over one dialog: idle ("Report Error", "Exit") -> sending (timer
// running, button 1 disabled, button 2 "Cancel") -> success (the dialog ends with 0) or
// failure / time-out (back to idle with "Try again").
class CReportUploadFlow {
public:
    // The upload and the report stay owned by the caller.
    CReportUploadFlow(IReportDialogView* view, IReportUpload* upload, const CByteBuffer* report);

    void OnReportButton();
    void OnExitButton();
    void OnTimer();

    int Progress() const { return progress; }
    bool Sending() const { return sending; }

private:
    void BackToIdle(const char* message);

    IReportDialogView* view;
    IReportUpload* upload;
    const CByteBuffer* report;
    int progress = 0;
    bool sending = false;
};

// The two dialogs: the controls of their templates, an upload made by the registered
// factory, the report and (114) the error text.
class CReportDialog : public IReportDialogView {
public:
    CReportDialog(WORD templateId, const CByteBuffer* report);
    ~CReportDialog() override;
    CReportDialog(const CReportDialog&) = delete;
    CReportDialog& operator=(const CReportDialog&) = delete;

    // Runs the dialog modally; its result: 0 after a successful upload, 2 after Exit, -1
    // when it could not be shown.
    INT_PTR DoModal(HWND parent);
    virtual INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnDialogCreated() {}
    virtual void OnDialogEnded() {}

    // IReportDialogView over the dialog's controls.
    void SetProgress(int position) override;
    void SetButtonText(int id, const char* text) override;
    void EnableButton(int id, bool enable) override;
    void StartTimer() override;
    void StopTimer() override;
    void ShowMessage(const char* text, const char* caption, UINT type) override;
    void End(INT_PTR result) override;
    void Wait(DWORD milliseconds) override;

protected:
    virtual void OnInitDialog();

    HWND dialog = nullptr;
    HWND progressBar = nullptr;
    HWND cancelButton = nullptr; // button 2
    HWND reportButton = nullptr; // button 1

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    WORD templateId;
    IReportUpload* upload;
    CReportUploadFlow flow;
};

class CBugReportDlg : public CReportDialog {
public:
    explicit CBugReportDlg(const CByteBuffer* report);
};

class CErrorReportDlg : public CReportDialog {
public:
    CErrorReportDlg(const CByteBuffer* report, const char* errorText);

protected:
    void OnInitDialog() override;

private:
    HWND errorEdit = nullptr;
    const char* errorText;
};
