// The unhandled-exception filter and what a crash report reads from the crashed process.
//
// On this platform a crash is a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT).
// The layer catches it on an alternate stack, turns the signal and its context into the
// platform's EXCEPTION_POINTERS record and calls the filter that SetUnhandledExceptionFilter
// installed, on the crashed thread, inside the signal handler. Whatever the filter does
// there must be async-signal-safe: no heap, no locks, no stdio; the functions below that
// say so may be called.
//
// After the filter the process ends with the signal's default action (its exit status
// names the signal), unless the filter answered EXCEPTION_CONTINUE_EXECUTION. Threads that
// crash while another thread's crash is being reported wait for it: the process ends with
// the first report.
//
// Each thread has an alternate stack of its own, so that a thread that ran out of stack
// is still reported: the thread that installs the filter, and every thread CreateThread
// starts (platform/win32/threads.h). Threads started any other way (SDL's audio thread) run
// the handler on their own stack.
#pragma once

#include "platform/base/win32.h"
#include "platform/win32/files.h" // FILETIME

#include <cstddef>
#include <cstdint>

typedef uint64_t DWORD64;
typedef uintptr_t ULONG_PTR;
typedef void* PVOID;

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_NONCONTINUABLE 0x1
#define EXCEPTION_MAXIMUM_PARAMETERS 15

#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
// What the C runtime's abort() reports to the filter.
#define STATUS_FATAL_APP_EXIT 0x40000015u

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord; // a nested exception; always NULL here
    PVOID ExceptionAddress;            // the faulting instruction
    DWORD NumberParameters;
    // For an access violation: [0] 0 read, 1 write; [1] the address that was accessed.
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// The thread context of x86-64, with the platform's names for its registers.
struct CONTEXT {
    DWORD ContextFlags;
    WORD SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
    DWORD EFlags;
    DWORD64 Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
    DWORD64 R8, R9, R10, R11, R12, R13, R14, R15;
    DWORD64 Rip;
};

// What this platform knows beyond the exception record: the signal, and the extent of the
// crashed thread's stack (the stack dump reads from the stack pointer up to its top).
struct PLATFORM_SIGNAL_INFO {
    int Signal;             // SIGSEGV ...
    int SignalCode;         // si_code
    const char* SignalName; // "SIGSEGV" ...
    ULONG_PTR StackTop;     // one past the highest address of the stack mapping; 0 unknown
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
    PLATFORM_SIGNAL_INFO* SignalInfo; // NULL where the record did not come from a signal
};

typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* exceptionInfo);

// Installs the filter for the fatal signals (and an alternate stack for the calling
// thread) and returns the previous filter. NULL restores the signals' default actions.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// The calling thread's own alternate stack for the crash handler, made when the thread
// starts and freed before it ends (whatever alternate stack the thread had before is put
// back). Returns false when none could be made; the thread then reports crashes on its
// own stack. Calls pair up per thread; a second install without a removal does nothing.
bool Platform_InstallThreadCrashStack();
void Platform_RemoveThreadCrashStack();

// ---------------------------------------------------------------------------------------
// Reading the crashed process (async-signal-safe)

// Copies up to size bytes from address without ever faulting; the result is the number of
// bytes from the start that could be read (0 when the first byte cannot).
size_t Platform_ReadMemory(const void* address, void* out, size_t size);

// Where a stack dump that starts at stackPointer must end: the end of the stack mapping
// that holds it, and on the main thread no further than the start of the program's
// argument and environment strings. 0 when no mapping holds the address.
ULONG_PTR Platform_StackDumpEnd(ULONG_PTR stackPointer);

// One loaded object (the program, a shared library, the vDSO).
struct PLATFORM_MODULE {
    ULONG_PTR Base;      // lowest address of its loaded segments
    ULONG_PTR ImageSize; // bytes from Base to the end of its highest segment
    char Path[MAX_PATH]; // full path; "" when the object has no name
    bool HasFile;        // the path names a file that could be examined
    int64_t FileSize;
    FILETIME LastWriteTime; // UTC
    DWORD TimeStamp;        // first four bytes of the object's build id, 0 without one
};

// Fills up to maxModules entries sorted by base address; returns the number filled.
int Platform_GetModules(PLATFORM_MODULE* modules, int maxModules);

// The user's home folder as it was when the filter was installed ("" when unknown), so
// that reports can hide it.
const char* Platform_HomeFolder();

// ---------------------------------------------------------------------------------------
// The reporter: a fresh process of the game that shows the report

// Hands the report to a new process of the program started in reporter mode: the text is
// put into an anonymous in-memory file that the new process inherits; nothing is written
// to disk. Returns 1 when the reporter was started. Async-signal-safe.
int Platform_StartCrashReporter(const void* report, size_t length);
// The anonymous in-memory file holding the report that Platform_StartCrashReporter hands
// over (its descriptor, inherited by child processes; -1 on failure). Async-signal-safe.
// Tests and the fuzz target make the reporter's input with it.
int Platform_CreateCrashReportFile(const void* report, size_t length);

// Tests: instead of starting a process, Platform_StartCrashReporter hands the report to
// this function (called inside the signal handler; NULL restores the real reporter).
typedef void (*PLATFORM_CRASH_REPORT_SINK)(const void* report, size_t length);
void Platform_SetCrashReportSink(PLATFORM_CRASH_REPORT_SINK sink);
// Tests: the program the reporter runs instead of this one (NULL: this program again).
void Platform_SetCrashReporterProgram(const char* path);

// The switch that starts the program in reporter mode, followed by the descriptor number
// of the report ("/crashreport:7"). The game's own command-line switches never begin so.
#define PLATFORM_REPORTER_SWITCH "/crashreport:"

// When the command line carries the reporter switch: reads the report it names (at most
// maxLength bytes) into a block from malloc, sets *report and *length and returns 1; the
// caller frees the block. 0 without the switch or when the report cannot be read.
int Platform_ReadCrashReport(const char* commandLine, char** report, size_t* length,
                             size_t maxLength);
