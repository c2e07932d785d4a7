// The reporter process's side of a crash report: the crashed process hands the report
// over in an inherited in-memory file named on the command line, and the reporter reads
// it, adds the system description and offers it in dialog 112 for upload. The bytes of
// that file are outside input (the crashed process's state cannot be trusted), so any
// bytes must be read, shown and sent without reading outside them: the report sent is
// the handed bytes as they are, followed by the system description.
#include "core/report.h"
#include "platform/win32/crash.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/window.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Records what "Report Error" sends and answers at once.
class CRecordingUpload : public IReportUpload {
public:
    int Start(const char*, const void* body, int32_t length) override {
        sent.assign(static_cast<const char*>(body), static_cast<size_t>(length));
        state = kDone;
        return 1;
    }
    void Cancel() override { state = kCancelled; }
    int32_t GetState() const override { return state; }
    void WaitForWorker() override {} // no worker: Start finishes at once

    static std::string sent;
    int32_t state = kIdle;
};
std::string CRecordingUpload::sent;

IReportUpload* MakeUpload() {
    return new CRecordingUpload;
}

DWORD gNow = 0;
int gPasses = 0;

DWORD Clock() {
    return gNow;
}

int AnswerBox(HWND, const char*, const char*, UINT) {
    return IDOK;
}

// Clicks "Report Error" at once; every pass is one step of the 50 ms timer.
void Drive(HWND dialog) {
    ++gPasses;
    gNow += 50;
    if (gPasses == 1)
        Platform_DialogClickButton(dialog, IDOK);
    if (gPasses > 1000)
        std::abort(); // the dialog never ended
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // The report dialog's template, as the program hands the tables over.
        Platform_SetResourceTable(&gGameResourceTable);
        Platform_SetDialogsHeadless(true);
        Platform_SetTimerClock(Clock);
        Platform_SetMessageBoxHook(AnswerBox);
        Platform_SetDialogLoopHook(Drive);
        Report_SetUploadFactory(MakeUpload);
        Report_SetEndpoints("http://127.0.0.1:9/_trial/bugreport.php", "http://127.0.0.1/");
        return true;
    }();
    (void)ready;
    if (size > (1u << 20))
        return 0;
    const int fd = Platform_CreateCrashReportFile(data, size);
    if (fd < 0)
        return 0;
    const std::string commandLine = PLATFORM_REPORTER_SWITCH + std::to_string(fd);
    gPasses = 0;
    CRecordingUpload::sent.clear();
    // Reading the report closes the descriptor.
    if (BugReport_RunReporter(commandLine.c_str()) != 1)
        std::abort();
    const std::string& sent = CRecordingUpload::sent;
    if (sent.size() < size || (size > 0 && std::memcmp(sent.data(), data, size) != 0) ||
        sent.compare(size, 21, "\nSystem Informations\n") != 0)
        std::abort();
    return 0;
}
