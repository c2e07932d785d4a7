// Crash and error reports: a plain-text report composed in memory, shown in a modal
// dialog (template 112 for a crash, 114 for a fatal error) that offers to upload it to the
// bug-report endpoint. Nothing is written to disk.
//
// A crash is caught by the platform's unhandled-exception filter inside the crashed
// process, which composes the crash part of the report (exception, registers, code bytes,
// stack, modules) into a buffer reserved at start-up and hands it to a fresh process of
// the game in reporter mode. That process adds the system description and shows dialog
// 112; the crashed process ends at once.
#pragma once

#include "core/bytebuffer.h"
#include "platform/win32/crash.h"
#include "platform/win32/machine.h"

#include <cstddef>
#include <cstdint>

// Set by the crash filter: from then on every frame only clears to black.
extern int gCrashed;

// --- Entry points ------------------------------------------------------------------------

// Installs BugReport_Filter as the unhandled-exception filter and reserves the crash
// report's buffer. First thing in WinMain (after BugReport_RunReporter).
void BugReport_Install();
// The crash report. The first call composes it, starts the reporter and answers
// EXCEPTION_EXECUTE_HANDLER (the process ends); any later call answers
// EXCEPTION_CONTINUE_SEARCH. Runs inside the signal handler: async-signal-safe.
LONG BugReport_Filter(EXCEPTION_POINTERS* exceptionPointers);
// Reporter mode: when the command line carries the platform's reporter switch, reads the
// crash report handed over, adds the system information, shows dialog 112 and returns 1
// (WinMain then returns at once). When no dialog can be shown (no display), the report
// goes to standard error and the result is -1. Returns 0 for an ordinary start.
int BugReport_RunReporter(const char* commandLine);

// The error report for a fatal error text (dialog 114); returns after the dialog closes.
// Only the first call of a run shows anything. The text is shown and reported as it
// stands (never used as a format). When the dialog cannot be shown, the text goes out in
// a message box, which writes it to standard error where no display can show one.
void ErrorReport_Show(const char* text);

// --- Settings ----------------------------------------------------------------------------

// The bug-report endpoint (a URL whose path is "/_trial/bugreport.php") and the home page
// named in the success message. They start from the environment variables
// TILTORA_BUGREPORT_URL and TILTORA_HOMEPAGE (inherited by the reporter process), else
// from the built-in defaults, and can be set by the program (NULL keeps a value).
void Report_SetEndpoints(const char* bugReportUrl, const char* homePage);
const char* Report_GetBugReportUrl();
const char* Report_GetHomePage();

// --- The upload --------------------------------------------------------------------------

// One HTTP POST of the report, with the request states of the HTTP client: 0 idle,
// 1 running, 2 done, 3 failed, 4 cancelled. The report dialogs poll it.
class IReportUpload {
public:
    enum { kIdle = 0, kRunning = 1, kDone = 2, kFailed = 3, kCancelled = 4 };
    virtual ~IReportUpload() = default;
    // 1 when the request runs; 0 when it could not be started, which includes while an
    // earlier request still runs or its worker has not yet finished with it.
    virtual int Start(const char* url, const void* body, int32_t length) = 0;
    virtual void Cancel() = 0;
    virtual int32_t GetState() const = 0;
    // Returns once the worker of the last start has finished with the request (at once
    // when none ran); after Cancel the worker stops at its next check.
    virtual void WaitForWorker() = 0;
};

// The HTTP client lives in a later subsystem; it registers how an upload is made
// (sync/reportupload.h). Without a factory "Report Error" cannot start and offers
// "Try again".
typedef IReportUpload* (*ReportUploadFactory)();
void Report_SetUploadFactory(ReportUploadFactory factory);
ReportUploadFactory Report_GetUploadFactory();
IReportUpload* Report_CreateUpload(); // NULL without a factory

// --- The pieces of the report ------------------------------------------------------------

// Formats one piece of at most 1024 characters and appends it, keeping 10,000 bytes
// reserved ahead. Appended into the crash buffer, it never allocates: a piece that does not
// fit is cut.
int Text_AppendFormat(CByteBuffer* report, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Marks the crash buffer: Text_AppendFormat never grows it (BugReport_Install).
void Report_SetFixedBuffer(CByteBuffer* buffer);

// Where the crash report reads the crashed process. Tests inject their own.
struct SReportSource {
    size_t (*readMemory)(const void* address, void* out, size_t size);
    int (*getModules)(PLATFORM_MODULE* modules, int maxModules);
    const char* programPath; // the program file's full path
    const char* homeFolder;  // shown as "~" in every path of a report
};
// NULL restores the platform's (the values are copied).
void Report_SetSource(const SReportSource* source);

// What the system information prints, gathered apart so that tests can inject it.
struct SReportSystemInfo {
    SYSTEMTIME date;            // UTC
    char programPath[MAX_PATH]; // "" when unknown
    DWORD osMajor, osMinor, osBuild, osPlatformId;
    char servicePack[128];
    DWORD processorCount, processorType;
    bool hasProcessorKey; // the processor's registry key opened
    char processorName[128];
    char processorIdentifier[128];
    DWORD processorMhz;
    MEMORYSTATUS memory;
    HRESULT directXResult;
    DWORD directXVersion; // packed
    char directXText[64];
};
void Report_GatherSystemInfo(SReportSystemInfo* info);
void Report_FormatSystemInfo(CByteBuffer* report, const SReportSystemInfo& info);
void Report_AppendSystemInfo(CByteBuffer* report); // gather, then format

void Report_AppendExceptionInfo(CByteBuffer* report, const EXCEPTION_POINTERS* exceptionPointers);
void Report_AppendModuleList(CByteBuffer* report);
// One module line; 0 when the module is skipped (no name, no image header readable).
int Report_AppendModuleInfo(CByteBuffer* report, const PLATFORM_MODULE& module);
const char* Report_ExceptionName(DWORD code);
// "%d/%d/%d %02d:%02d:%02d" (month, day, year, ...) of a UTC file time in local time, at
// two-second resolution; "" when the time cannot be converted.
void Report_FormatFileTime(char* text, size_t size, const FILETIME& fileTime);

// Copies path with a leading home folder replaced by "~".
void Report_HidePath(const char* path, char* out, size_t size);
// Appends text with every occurrence of the home folder replaced by "~".
int Report_AppendHidingHome(CByteBuffer* report, const char* text);

// The crash report as the filter composes it (without the system information).
void Report_ComposeCrash(CByteBuffer* report, const EXCEPTION_POINTERS* exceptionPointers);
// The error report of a fatal error text, complete.
void Report_ComposeError(CByteBuffer* report, const char* text, const SReportSystemInfo& info);
