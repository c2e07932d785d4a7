// The crash filter, the reporter process, the error report and the report settings.
#include "core/report.h"
#include "core/reportdialog.h"
#include "core/strsafe.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

int gCrashed = 0;

namespace {

// Room for the crash part of a report: 8 KB of stack become about 20 KB of text, a few
// hundred modules as much again.
const int32_t kCrashBufferSize = 512 * 1024;
// What a reporter accepts from the crashed process.
const size_t kMaxHandedReport = 4 * 1024 * 1024;

const char kDefaultBugReportUrl[] = "http://bugs.tiltora.invalid/_trial/bugreport.php";
const char kDefaultHomePage[] = "http://www.tiltora.invalid/";

CByteBuffer gCrashReport;
std::atomic<int> gCrashReported{0};
std::atomic<int> gErrorReported{0};

char gBugReportUrl[512];
char gHomePage[512];
bool gEndpointsLoaded = false;
ReportUploadFactory gUploadFactory = nullptr;

void LoadEndpoints() {
    if (gEndpointsLoaded)
        return;
    gEndpointsLoaded = true;
    const char* url = std::getenv("TILTORA_BUGREPORT_URL");
    const char* home = std::getenv("TILTORA_HOMEPAGE");
    Str_CopyN(gBugReportUrl, sizeof(gBugReportUrl), url && url[0] ? url : kDefaultBugReportUrl);
    Str_CopyN(gHomePage, sizeof(gHomePage), home && home[0] ? home : kDefaultHomePage);
}

} // namespace

void Report_SetEndpoints(const char* bugReportUrl, const char* homePage) {
    LoadEndpoints();
    if (bugReportUrl)
        Str_CopyN(gBugReportUrl, sizeof(gBugReportUrl), bugReportUrl);
    if (homePage)
        Str_CopyN(gHomePage, sizeof(gHomePage), homePage);
}

const char* Report_GetBugReportUrl() {
    LoadEndpoints();
    return gBugReportUrl;
}

const char* Report_GetHomePage() {
    LoadEndpoints();
    return gHomePage;
}

ReportUploadFactory Report_GetUploadFactory() {
    return gUploadFactory;
}

void Report_SetUploadFactory(ReportUploadFactory factory) {
    gUploadFactory = factory;
}

IReportUpload* Report_CreateUpload() {
    return gUploadFactory ? gUploadFactory() : nullptr;
}

void BugReport_Install() {
    // The filter runs in a signal handler, where nothing may allocate: its buffer and the
    // settings it reads are ready before.
    if (gCrashReport.capacity < kCrashBufferSize)
        gCrashReport.Reserve(kCrashBufferSize);
    gCrashReport.Clear();
    Report_SetFixedBuffer(&gCrashReport);
    LoadEndpoints();
    SetUnhandledExceptionFilter(BugReport_Filter);
}

LONG BugReport_Filter(EXCEPTION_POINTERS* exceptionPointers) {
    // A second crash (another thread, or inside this filter) is the system's.
    if (gCrashReported.exchange(1) != 0)
        return EXCEPTION_CONTINUE_SEARCH;
    gCrashed = 1;
    gCrashReport.Clear();
    if (gCrashReport.data)
        gCrashReport.data[0] = 0;
    Report_ComposeCrash(&gCrashReport, exceptionPointers);
    // The dialog is shown by a fresh process: this one's state cannot be trusted. Its
    // window goes with it, which gives the desktop its display mode back.
    if (gCrashReport.data)
        Platform_StartCrashReporter(gCrashReport.data, static_cast<size_t>(gCrashReport.length));
    return EXCEPTION_EXECUTE_HANDLER;
}

int BugReport_RunReporter(const char* commandLine) {
    char* handed = nullptr;
    size_t handedLength = 0;
    if (!Platform_ReadCrashReport(commandLine, &handed, &handedLength, kMaxHandedReport))
        return 0;
    CByteBuffer report;
    report.Append(handed, static_cast<int32_t>(handedLength));
    std::free(handed);
    Text_AppendFormat(&report, "\nSystem Informations\n");
    Text_AppendFormat(&report, "-------------------\n");
    Report_AppendSystemInfo(&report);
    CBugReportDlg dialog(&report);
    if (dialog.DoModal(nullptr) < 0) {
        // Nobody can see a dialog (the display went away with the game, say): the
        // report still reaches whoever started the game.
        std::fputs("Fatal Error - Tiltora Trial: the game crashed; its report follows.\n", stderr);
        std::fwrite(report.GetData(), 1, static_cast<size_t>(report.GetLength()), stderr);
        std::fflush(stderr);
        return -1;
    }
    return 1;
}

void ErrorReport_Show(const char* text) {
    if (gErrorReported.exchange(1) != 0)
        return;
    SReportSystemInfo info;
    Report_GatherSystemInfo(&info);
    CByteBuffer report;
    Report_ComposeError(&report, text, info);
    CErrorReportDlg dialog(&report, text);
    if (dialog.DoModal(GetActiveWindow()) < 0)
        MessageBoxA(nullptr, text, "Error - Tiltora Trial", MB_ICONHAND);
}
