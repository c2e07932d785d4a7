// The report dialogs' upload: the steps against a recording view and a fake request, then
// the real dialog (headless) driven through its buttons and timer.
#include "core/reportdialog.h"

#include "platform/win32/dialogs.h"
#include "resources/resource.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the last fake upload was given to send (it may be gone when the test looks).
std::string gLastSentBody;

// Refuses a start while a request runs or its worker has not finished with it, as the
// HTTP client does: the worker of a cancelled request is busy until WaitForWorker.
class CFakeUpload : public IReportUpload {
public:
    // starts counts every call, accepted just those that began a request, so a test can tell a
    // refused start from one that was never tried.
    int Start(const char* url, const void* body, int32_t length) override {
        ++starts;
        if (!accept || state == kRunning || workerBusy)
            return 0;
        startedUrl = url ? url : "";
        // Copied by length, as the body need not end in a zero byte, and kept here so that it can
        // be checked after the caller's buffer has changed.
        startedBody.assign(static_cast<const char*>(body), static_cast<size_t>(length));
        gLastSentBody = startedBody;
        state = kRunning;
        // Stays set when a test moves state to an ending. A retry therefore needs WaitForWorker
        // first, even after a request that ended by itself.
        workerBusy = true;
        ++accepted;
        return 1;
    }
    void Cancel() override {
        ++cancels;
        // Cancelling without a running request leaves kFailed, so a test that expects kCancelled
        // also proves that the request was still running. The worker stays busy either way.
        state = state == kRunning ? kCancelled : kFailed;
    }
    int32_t GetState() const override { return state; }
    void WaitForWorker() override {
        ++waits;
        // A worker whose request still runs would never finish: the caller must cancel.
        EXPECT_NE(state, kRunning) << "waited for a worker that was not told to stop";
        workerBusy = false;
    }

    // The fields are public because the tests play the server: they write state to let a request
    // answer or fail, and clear accept to have starts refused.
    bool accept = true;
    int32_t state = kIdle;
    bool workerBusy = false;
    int starts = 0;
    int accepted = 0;
    int cancels = 0;
    int waits = 0;
    std::string startedUrl;
    std::string startedBody;
};

// Keeps what the flow asks of its dialog as plain values, so the steps can be tested without a
// window or a real timer.
class CRecordingView : public IReportDialogView {
public:
    void SetProgress(int position) override { progress.push_back(position); }
    void SetButtonText(int id, const char* text) override {
        (id == IDOK ? button1 : button2) = text;
    }
    // Keeps the state of the IDOK button; calls for other buttons are ignored.
    void EnableButton(int id, bool enable) override {
        if (id == IDOK)
            button1Enabled = enable;
    }
    void StartTimer() override { timerRunning = true; }
    void StopTimer() override { timerRunning = false; }
    void ShowMessage(const char* text, const char* caption, UINT type) override {
        messages.push_back(std::string(caption) + "|" + text);
        lastType = type;
    }
    void End(INT_PTR result) override { endedWith = result; }
    // Adds up the time and does not sleep, so a test can check the wait without spending it.
    void Wait(DWORD milliseconds) override { waited += milliseconds; }

    std::vector<int> progress;
    std::string button1 = "Report Error";
    std::string button2 = "Exit";
    bool button1Enabled = true;
    bool timerRunning = false;
    std::vector<std::string> messages;
    UINT lastType = 0;
    // -100 stands for "not ended": it differs from 0, the result after a successful upload, and
    // from IDCANCEL, which is 2.
    INT_PTR endedWith = -100;
    DWORD waited = 0;
};

class ReportUploadFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first address receives the report, the second is the page named in the success
        // message.
        Report_SetEndpoints("http://127.0.0.1:9/_trial/bugreport.php", "http://127.0.0.1/home");
        report.AppendString("BugReport\n---------\n");
    }
    CByteBuffer report;
    CFakeUpload upload;
    CRecordingView view;
};

TEST_F(ReportUploadFlowTest, SuccessfulUploadEndsTheDialog) {
    CReportUploadFlow flow(&view, &upload, &report);
    flow.OnReportButton();
    EXPECT_EQ(upload.startedUrl, "http://127.0.0.1:9/_trial/bugreport.php");
    EXPECT_EQ(upload.startedBody, "BugReport\n---------\n");
    EXPECT_FALSE(view.button1Enabled);
    EXPECT_EQ(view.button2, "Cancel");
    EXPECT_TRUE(view.timerRunning);
    EXPECT_EQ(view.progress.back(), 0);

    // The bar rises by (1000 - position) / 250 + 1 in whole numbers: 4 + 1 from the start, less as
    // it fills.
    flow.OnTimer(); // still running: 0 + 1000/250 + 1
    EXPECT_EQ(view.progress.back(), 5);
    upload.state = IReportUpload::kDone;
    int steps = 0;
    // The bound of 100 keeps a flow that never ends from hanging the test. From 5, the first step
    // with the answer gives 5 + 3 + 1 + 100 = 109; nine steps come to about 930 and the tenth
    // reaches the end.
    while (view.endedWith == -100 && steps < 100) {
        flow.OnTimer();
        ++steps;
    }
    // Each step with the answer adds 100 on top of the slow rise.
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(view.progress.back(), 1000);
    EXPECT_FALSE(view.timerRunning);
    // An ASSERT, because the next check indexes the list.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], "Report status|Successfull. We appreciate your help!\nVisit "
                                "http://127.0.0.1/home for new versions.");
    EXPECT_EQ(view.lastType, static_cast<UINT>(MB_OK));
    EXPECT_EQ(view.endedWith, 0);
}

TEST_F(ReportUploadFlowTest, FailedOrCancelledRequestOffersTryAgain) {
    // A request that failed and one that was cancelled from outside have to look the same to the
    // user. Each ending gets its own upload and view, so the counts start at zero.
    for (int32_t ending : {IReportUpload::kFailed, IReportUpload::kCancelled}) {
        CFakeUpload failing;
        CRecordingView shown;
        CReportUploadFlow flow(&shown, &failing, &report);
        flow.OnReportButton();
        flow.OnTimer();
        failing.state = ending;
        flow.OnTimer();
        EXPECT_FALSE(shown.timerRunning);
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0], "Finished|Network Error");
        EXPECT_EQ(shown.lastType, static_cast<UINT>(MB_ICONSTOP));
        EXPECT_EQ(shown.button1, "Try again");
        EXPECT_TRUE(shown.button1Enabled);
        // The dialog must stay open after a failure, or there would be nothing left to try again
        // with.
        EXPECT_EQ(shown.endedWith, -100);
        // Trying again starts a new request once the old worker has finished.
        flow.OnReportButton();
        // The fake's worker is still busy after the failure, so a second accepted start proves
        // that the flow waited for it before starting.
        EXPECT_EQ(failing.accepted, 2);
        EXPECT_TRUE(shown.timerRunning);
    }
}

TEST_F(ReportUploadFlowTest, SilentServerTimesOutAfter519Steps) {
    CReportUploadFlow flow(&view, &upload, &report);
    flow.OnReportButton();
    int steps = 0;
    while (view.timerRunning && steps < 2000) {
        flow.OnTimer();
        ++steps;
    }
    // The step shrinks as the bar fills: one step of 5, 62 of 4, 83 of 3, 125 of 2 and 248 of 1
    // make 519 steps to 1000. Reaching the end without an answer is the timeout, so changing the
    // rise also changes how long the server is given.
    EXPECT_EQ(steps, 519);
    EXPECT_EQ(view.progress.back(), 1000);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], "Finished|Timeout Error");
    EXPECT_EQ(view.button1, "Try again");
    EXPECT_TRUE(view.button1Enabled);
    // The progress only ever rises.
    for (size_t i = 1; i < view.progress.size(); ++i)
        EXPECT_GE(view.progress[i], view.progress[i - 1]);
}

TEST_F(ReportUploadFlowTest, TryAgainAfterATimeOutStartsANewRequest) {
    CReportUploadFlow flow(&view, &upload, &report);
    flow.OnReportButton();
    for (int steps = 0; view.timerRunning && steps < 2000; ++steps)
        flow.OnTimer();
    ASSERT_EQ(view.messages, std::vector<std::string>{"Finished|Timeout Error"});
    // The request given up on is told to stop.
    EXPECT_EQ(upload.cancels, 1);
    // Stopping has to come before waiting for the worker: the fake reports an error when it is
    // waited for while the request still runs.
    EXPECT_NE(upload.state, IReportUpload::kRunning);

    flow.OnReportButton();
    EXPECT_EQ(upload.accepted, 2);
    // A lower bound, since it does not matter how often the flow waits as long as it does so
    // before the new start.
    EXPECT_GE(upload.waits, 1);
    EXPECT_TRUE(flow.Sending());
    EXPECT_TRUE(view.timerRunning);
    EXPECT_FALSE(view.button1Enabled);
    // The bar goes back to 0 for a new request, so the rule that it only rises holds within one
    // request and not across retries.
    EXPECT_EQ(view.progress.back(), 0);
    // The new request answers: the dialog ends as after a first try.
    upload.state = IReportUpload::kDone;
    for (int steps = 0; view.endedWith == -100 && steps < 100; ++steps)
        flow.OnTimer();
    EXPECT_EQ(view.endedWith, 0);
}

TEST_F(ReportUploadFlowTest, CancelStopsTheRequestAndEndsWithTwo) {
    CReportUploadFlow flow(&view, &upload, &report);
    flow.OnReportButton();
    flow.OnTimer();
    // The same button is labelled "Cancel" while a request runs. Pressing it then stops the
    // request and the timer, waits 100 milliseconds in all and closes the dialog without a
    // message.
    flow.OnExitButton();
    EXPECT_EQ(upload.cancels, 1);
    EXPECT_EQ(upload.state, IReportUpload::kCancelled);
    EXPECT_FALSE(view.timerRunning);
    EXPECT_EQ(view.waited, 100u);
    EXPECT_EQ(view.endedWith, IDCANCEL);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(ReportUploadFlowTest, RequestThatCannotStartOnlyRelabelsTheButton) {
    // Start now returns 0, and the flow must leave timer, progress bar and second button as they
    // were.
    upload.accept = false;
    CReportUploadFlow flow(&view, &upload, &report);
    flow.OnReportButton();
    EXPECT_EQ(view.button1, "Try again");
    EXPECT_TRUE(view.button1Enabled);
    EXPECT_EQ(view.button2, "Exit");
    EXPECT_FALSE(view.timerRunning);
    EXPECT_TRUE(view.progress.empty());
    // Without any upload at all (no factory registered) it is the same.
    CRecordingView other;
    // A null upload is a valid state for the flow, and pressing the button must not use the
    // pointer.
    CReportUploadFlow noUpload(&other, nullptr, &report);
    noUpload.OnReportButton();
    EXPECT_EQ(other.button1, "Try again");
    EXPECT_FALSE(other.timerRunning);
}

// --- The real dialog, headless -------------------------------------------------------------

CFakeUpload* gDialogUpload = nullptr;
// The platform hooks are plain functions and cannot carry state, so the script and its results are
// kept in globals that the fixture's SetUp resets. The clock is the exception: it is not set back
// and just moves on.
DWORD gFakeNow = 0;
int gLoopPasses = 0;
std::vector<std::string> gBoxes;
std::string gErrorEditText;
std::string gButton1Text;

// The new object passes to the caller. gDialogUpload is a second, non-owning pointer, to be
// followed only while the dialog lives.
IReportUpload* MakeFakeUpload() {
    gDialogUpload = new CFakeUpload;
    return gDialogUpload;
}

DWORD FakeClock() {
    return gFakeNow;
}

// Answers at once with IDOK, so no box holds up a test.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
    gBoxes.push_back(std::string(caption) + "|" + text);
    return IDOK;
}

// Clicks "Report Error" at once, lets the request answer after a few timer steps.
void DriveSuccess(HWND dialog) {
    ++gLoopPasses;
    // One pass of the dialog loop counts as 50 milliseconds. The dialog's timer comes due by this
    // clock, without real waiting.
    gFakeNow += 50;
    // The text is read on the first pass, while the dialog is known to be open; after DoModal
    // returns it could no longer be asked for.
    if (gLoopPasses == 1) {
        char text[256] = "";
        GetDlgItemTextA(dialog, IDC_ERROR_TEXT, text, sizeof(text));
        gErrorEditText = text;
        Platform_DialogClickButton(dialog, IDOK);
    }
    if (gLoopPasses == 5 && gDialogUpload)
        gDialogUpload->state = IReportUpload::kDone;
    if (gLoopPasses > 5000)
        EndDialog(dialog, 99); // the test failed: do not hang
}

// A script by pass number: click on pass 1, let the request fail on pass 4, then read the button's
// label and leave on pass 40. The passes between, 36 times 50 milliseconds, give the timer time to
// notice the failure.
void DriveFailure(HWND dialog) {
    ++gLoopPasses;
    gFakeNow += 50;
    if (gLoopPasses == 1)
        Platform_DialogClickButton(dialog, IDOK);
    if (gLoopPasses == 4 && gDialogUpload)
        gDialogUpload->state = IReportUpload::kFailed;
    if (gLoopPasses == 40) {
        char text[64] = "";
        GetDlgItemTextA(dialog, IDOK, text, sizeof(text));
        gButton1Text = text;
        Platform_DialogClickButton(dialog, IDCANCEL);
    }
    if (gLoopPasses > 5000)
        EndDialog(dialog, 99);
}

class ReportDialogTest : public ::testing::Test {
protected:
    // Runs before each test and sets headless mode again, so a test that turns it off does not
    // affect the next one here. The loop hook is left to the test, as it decides what the user
    // does.
    void SetUp() override {
        Platform_SetDialogsHeadless(true);
        Platform_SetTimerClock(FakeClock);
        Platform_SetMessageBoxHook(RecordBox);
        Report_SetUploadFactory(MakeFakeUpload);
        Report_SetEndpoints("http://127.0.0.1:9/_trial/bugreport.php", "http://127.0.0.1/home");
        gDialogUpload = nullptr;
        gLoopPasses = 0;
        gBoxes.clear();
        gErrorEditText.clear();
        gButton1Text.clear();
        report.AppendString("Error Report\n");
    }
    void TearDown() override {
        Platform_SetDialogLoopHook(nullptr);
        Platform_SetMessageBoxHook(nullptr);
        Platform_SetTimerClock(nullptr);
        Report_SetUploadFactory(nullptr);
    }
    CByteBuffer report;
};

TEST_F(ReportDialogTest, ErrorDialogUploadsAndEndsWithZero) {
    // The hook must be in place before DoModal, which returns only once the dialog has ended; the
    // hook is the one that clicks.
    Platform_SetDialogLoopHook(DriveSuccess);
    CErrorReportDlg dialog(&report, "Not enough video memory.");
    EXPECT_EQ(dialog.DoModal(nullptr), 0);
    EXPECT_EQ(gErrorEditText, "Not enough video memory.");
    ASSERT_NE(gDialogUpload, nullptr);
    // The upload may still be read here because the dialog object is in scope.
    EXPECT_EQ(gDialogUpload->startedBody, "Error Report\n");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].rfind("Report status|Successfull.", 0), 0u);
}

TEST_F(ReportDialogTest, CrashDialogFailureThenExit) {
    Platform_SetDialogLoopHook(DriveFailure);
    CBugReportDlg dialog(&report);
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    // Exactly one box: leaving after a failed upload must not bring up another message.
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "Finished|Network Error");
    EXPECT_EQ(gButton1Text, "Try again");
}

TEST_F(ReportDialogTest, ErrorReportIsShownOncePerRun) {
    Platform_SetDialogLoopHook(DriveSuccess);
    // The real home folder, as ErrorReport_Show is used here without a report source of the test's
    // own. The sent report must show it as ~, while the dialog keeps the full path.
    const std::string home = Platform_HomeFolder();
    const std::string text = "Could not open " + home + "/Tiltora.dat %s%n";
    gLastSentBody.clear();
    ErrorReport_Show(text.c_str());
    // The dialog and its upload are gone once ErrorReport_Show returns.
    ASSERT_NE(gDialogUpload, nullptr);
    // Read from the global copy, because gDialogUpload now points to a destroyed object and is
    // good for a null check at most.
    const std::string sent = gLastSentBody;
    EXPECT_EQ(sent.rfind("Error Report\n------------\nBuild:\t256.1\n", 0), 0u);
    EXPECT_NE(sent.find("Error\n-----\nCould not open ~/Tiltora.dat %s%n\n"), std::string::npos)
        << sent;
    EXPECT_NE(sent.find("\nSystem Informations\n-------------------\nDate:\t"), std::string::npos);
    EXPECT_NE(sent.find("DX:\tDirectX 8.1 installed.\n"), std::string::npos);
    // The dialog shows the text as it stands.
    EXPECT_EQ(gErrorEditText, text);

    // Cleared so that a second upload would show. It has to stay null, and the pass count has to
    // stand still, which means that no dialog loop ran either.
    gDialogUpload = nullptr;
    const int passes = gLoopPasses;
    ErrorReport_Show("a second fatal error");
    EXPECT_EQ(gDialogUpload, nullptr);
    EXPECT_EQ(gLoopPasses, passes);
}

// Where no dialog can be shown (no display), the error still reaches whoever started the
// game: as a plain message box, which the platform writes to standard error there.
TEST_F(ReportDialogTest, ErrorThatNoDialogCanShowGoesOutAsAMessageBox) {
    testsupport::UnreachableDisplay unreachable;
    if (!unreachable.Ready())
        GTEST_SKIP() << "every display number tried has a server";
    // Headless mode would let the dialog succeed without a display, so it is turned off to make
    // showing it fail.
    Platform_SetDialogsHeadless(false);
    ErrorReport_Show("Could not find any compatible Direct3D devices.\r\n");
    // The box carries the caller's text unchanged, line ending included, and there is exactly one.
    EXPECT_EQ(gBoxes, std::vector<std::string>{"Error - Tiltora Trial|Could not find any "
                                               "compatible Direct3D devices.\r\n"});
}

} // namespace
