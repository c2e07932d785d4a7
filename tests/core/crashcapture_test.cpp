// A real crash: a child process installs the crash filter and crashes on purpose. Its
// report is taken from the reporter hand-over (a test sink writing to a pipe) instead of
// starting a reporter, so no dialog is ever shown.
#include "core/report.h"
#include "platform/win32/threads.h"

#include "tests/support/crashfaults.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int gReportPipe = -1;

void WriteReportToPipe(const void* report, size_t length) {
    const char* bytes = static_cast<const char*>(report);
    while (length > 0) {
        ssize_t n = write(gReportPipe, bytes, length);
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

using testsupport::OverflowTheStack;
using testsupport::WriteToNull;

void Abort() {
    std::abort();
}
void DivideByZero() {
    __asm__ volatile("xorl %%ecx, %%ecx\n\tmovl $10, %%eax\n\tcltd\n\tidivl %%ecx"
                     :
                     :
                     : "eax", "ecx", "edx");
}

// A worker thread of the game (the HTTP request's, the sound watchdog's) that runs out of
// stack: its report needs the alternate stack CreateThread gave it.
void OverflowOnAWorkerThread() {
    HANDLE worker = CreateThread(nullptr, 0, OverflowTheStack, nullptr, 0, nullptr);
    if (worker)
        WaitForSingleObject(worker, INFINITE);
}

struct SCrash {
    int signal;
    std::string report;
};

SCrash CrashInChild(void (*crash)()) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        gReportPipe = fds[1];
        Platform_SetCrashReportSink(WriteReportToPipe);
        BugReport_Install();
        crash();
        _exit(0); // not reached
    }
    close(fds[1]);
    SCrash result{0, ""};
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        result.report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

bool Holds(const std::string& text, const char* piece) {
    return text.find(piece) != std::string::npos;
}

TEST(CrashCapture, NullWriteGivesAnAccessViolationReport) {
    SCrash crash = CrashInChild(WriteToNull);
    const std::string& text = crash.report;
    // The process still ends by its signal.
    EXPECT_EQ(crash.signal, SIGSEGV);
    EXPECT_EQ(text.rfind("BugReport\n---------\nBuild:\t1.0.0.1\n\n", 0), 0u) << text;
    EXPECT_TRUE(Holds(text, "core_tests caused an Access Violation in module core_tests at "))
        << text;
    EXPECT_TRUE(Holds(text, "Signal:\tSIGSEGV (11)"));
    EXPECT_TRUE(Holds(text, "Write to location 0000000000000000 caused an access violation.\n"));
    EXPECT_TRUE(Holds(text, "Registers:\nRAX="));
    EXPECT_TRUE(Holds(text, " RIP="));
    EXPECT_TRUE(Holds(text, "\nBytes at CS:RIP:\n"));
    EXPECT_FALSE(Holds(text, "Bytes at CS:RIP:\n??")); // the faulting code is readable
    EXPECT_TRUE(Holds(text, "\n\nStack dump:\n"));
    EXPECT_TRUE(
        Holds(text, "\nModule list: names, addresses, sizes, time stamps and file times:\n"));
    EXPECT_TRUE(Holds(text, "core_tests, loaded at 0x"));
    EXPECT_TRUE(Holds(text, "libc.so.6, loaded at 0x"));
    // The system information is the reporter's to add.
    EXPECT_FALSE(Holds(text, "System Informations"));
    const char* home = std::getenv("HOME");
    if (home && std::string(home).size() > 1) {
        EXPECT_FALSE(Holds(text, (std::string(home) + "/").c_str()));
    }
}

TEST(CrashCapture, AbortDivisionByZeroAndAWorkerOutOfStack) {
    struct {
        const char* name;
        void (*crash)();
        int signal;
        const char* what;
    } const rows[] = {
        {"abort", Abort, SIGABRT, "caused Unknown exception type in module "},
        {"divide", DivideByZero, SIGFPE, "caused an Integer Divide by Zero in module core_tests"},
        {"worker thread out of stack", OverflowOnAWorkerThread, SIGSEGV,
         "caused a Stack Overflow in module core_tests"},
    };
    for (const auto& row : rows) {
        SCrash crash = CrashInChild(row.crash);
        EXPECT_EQ(crash.signal, row.signal) << row.name;
        EXPECT_TRUE(Holds(crash.report, row.what)) << row.name << "\n" << crash.report;
        EXPECT_TRUE(Holds(crash.report, "Registers:\nRAX=")) << row.name;
        EXPECT_TRUE(Holds(crash.report, "\nModule list: ")) << row.name;
        EXPECT_FALSE(Holds(crash.report, "access violation")) << row.name;
    }
}

TEST(CrashCapture, OnlyTheFirstCrashIsReported) {
    // The filter itself: a second call passes the crash on.
    pid_t child = fork();
    if (child == 0) {
        Platform_SetCrashReportSink([](const void*, size_t) {});
        BugReport_Install();
        EXCEPTION_RECORD record = {};
        CONTEXT context = {};
        EXCEPTION_POINTERS pointers = {&record, &context, nullptr};
        const LONG first = BugReport_Filter(&pointers);
        const LONG second = BugReport_Filter(&pointers);
        _exit(first == EXCEPTION_EXECUTE_HANDLER && second == EXCEPTION_CONTINUE_SEARCH &&
                      gCrashed == 1
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrashCapture, ReporterProcessReceivesTheReportInMemory) {
    // The real hand-over: an in-memory file inherited by a fresh process started with the
    // reporter switch. A small script stands in for the game in reporter mode and copies
    // what it was handed into a file of the scratch folder.
    testsupport::ScratchDir scratch("crash-reporter");
    const std::string script = scratch.File("reporter.sh");
    const std::string output = scratch.File("received.txt");
    const std::string text = "#!/bin/sh\n"
                             "fd=${1#" PLATFORM_REPORTER_SWITCH "}\n"
                             "cat /proc/$$/fd/$fd > '" +
                             output +
                             ".part'\n"
                             "mv '" +
                             output + ".part' '" + output + "'\n";
    testsupport::WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);

    pid_t child = fork();
    if (child == 0) {
        Platform_SetCrashReporterProgram(script.c_str());
        BugReport_Install();
        WriteToNull();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    // The reporter runs on by itself; give it a moment.
    struct stat info;
    for (int i = 0; i < 200 && stat(output.c_str(), &info) != 0; ++i)
        usleep(20000);
    ASSERT_EQ(stat(output.c_str(), &info), 0) << "the reporter never wrote its report";
    std::vector<uint8_t> bytes = testsupport::ReadFileBytes(output);
    const std::string report(bytes.begin(), bytes.end());
    EXPECT_EQ(report.rfind("BugReport\n", 0), 0u);
    EXPECT_TRUE(Holds(report, "caused an Access Violation"));
    EXPECT_TRUE(Holds(report, "\nModule list: "));
}

} // namespace
