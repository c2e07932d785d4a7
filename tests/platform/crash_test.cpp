// What the crash report reads: safe memory reads, the module list, the reporter hand-over;
// crashes on the threads CreateThread starts.
#include "platform/win32/crash.h"
#include "platform/win32/threads.h"
#include "tests/support/crashfaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

TEST(CrashMemory, ReadsStopAtTheFirstUnreadablePage) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    uint8_t* block = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 0x5a, page);
    ASSERT_EQ(mprotect(block + page, page, PROT_NONE), 0);

    uint8_t out[64];
    // Across the boundary: the readable part only.
    EXPECT_EQ(Platform_ReadMemory(block + page - 16, out, sizeof(out)), 16u);
    EXPECT_EQ(out[0], 0x5a);
    EXPECT_EQ(out[15], 0x5a);
    EXPECT_EQ(Platform_ReadMemory(block + page, out, sizeof(out)), 0u);
    EXPECT_EQ(Platform_ReadMemory(nullptr, out, sizeof(out)), 0u);
    EXPECT_EQ(Platform_ReadMemory(block, out, sizeof(out)), sizeof(out));
    munmap(block, 2 * page);
}

TEST(CrashMemory, StackDumpEndsBelowTheEnvironmentStrings) {
    // The environment the program started with lies at the top of the main thread's stack;
    // a dump starting just below it must not reach it.
    ASSERT_NE(environ, nullptr);
    ASSERT_NE(environ[0], nullptr);
    uintptr_t lowest = reinterpret_cast<uintptr_t>(program_invocation_name);
    for (char** variable = environ; *variable; ++variable)
        lowest = std::min(lowest, reinterpret_cast<uintptr_t>(*variable));
    const uintptr_t end = Platform_StackDumpEnd(lowest - 256);
    EXPECT_GT(end, lowest - 256);
    EXPECT_LE(end, lowest);
    // An ordinary stack address of this thread ends at most there as well.
    int local = 0;
    const uintptr_t here = reinterpret_cast<uintptr_t>(&local);
    EXPECT_GT(Platform_StackDumpEnd(here), here);
    EXPECT_LE(Platform_StackDumpEnd(here), lowest);
    EXPECT_EQ(Platform_StackDumpEnd(0), 0u);
}

TEST(CrashModules, ListHoldsTheProgramAndItsLibrariesInAddressOrder) {
    static PLATFORM_MODULE modules[256];
    const int count = Platform_GetModules(modules, 256);
    ASSERT_GT(count, 1);
    char program[4096];
    ssize_t n = readlink("/proc/self/exe", program, sizeof(program) - 1);
    ASSERT_GT(n, 0);
    program[n] = '\0';
    bool sawProgram = false, sawLibc = false;
    const uintptr_t here = reinterpret_cast<uintptr_t>(&Platform_GetModules);
    bool programHoldsCode = false;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LT(modules[i - 1].Base, modules[i].Base);
        }
        if (std::strcmp(modules[i].Path, program) == 0) {
            sawProgram = true;
            EXPECT_TRUE(modules[i].HasFile);
            EXPECT_GT(modules[i].FileSize, 0);
            programHoldsCode =
                here >= modules[i].Base && here - modules[i].Base < modules[i].ImageSize;
            uint8_t magic[4];
            ASSERT_EQ(Platform_ReadMemory(reinterpret_cast<void*>(modules[i].Base), magic, 4), 4u);
            EXPECT_EQ(std::memcmp(magic,
                                  "\x7f"
                                  "ELF",
                                  4),
                      0);
        }
        if (std::strstr(modules[i].Path, "libc.so"))
            sawLibc = true;
    }
    EXPECT_TRUE(sawProgram);
    EXPECT_TRUE(programHoldsCode);
    EXPECT_TRUE(sawLibc);
}

TEST(CrashReporter, ReportHandedOverThroughAnInheritedMemoryFile) {
    const std::string report = "BugReport\n---------\nline two\n";
    int fd = memfd_create("test-report", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    const std::string commandLine = "/w " PLATFORM_REPORTER_SWITCH + std::to_string(fd);
    char* got = nullptr;
    size_t length = 0;
    ASSERT_EQ(Platform_ReadCrashReport(commandLine.c_str(), &got, &length, 1 << 20), 1);
    EXPECT_EQ(std::string(got, length), report);
    std::free(got);
    // The descriptor was closed after reading.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(CrashReporter, OrdinaryCommandLinesAreNoReporter) {
    const char* const lines[] = {"", "/w /d", "x/crashreport:3", "/crashreport:", "/crashreport:x"};
    for (const char* line : lines) {
        char* got = nullptr;
        size_t length = 0;
        EXPECT_EQ(Platform_ReadCrashReport(line, &got, &length, 1 << 20), 0) << line;
    }
    // A number that is no open file.
    char* got = nullptr;
    size_t length = 0;
    EXPECT_EQ(Platform_ReadCrashReport(PLATFORM_REPORTER_SWITCH "987654", &got, &length, 100), 0);
}

TEST(CrashReporter, HandedReportIsCutAtTheLimit) {
    int fd = memfd_create("test-report", 0);
    ASSERT_GE(fd, 0);
    const std::string report(1000, 'r');
    ASSERT_EQ(write(fd, report.data(), report.size()), 1000);
    const std::string commandLine = PLATFORM_REPORTER_SWITCH + std::to_string(fd);
    char* got = nullptr;
    size_t length = 0;
    ASSERT_EQ(Platform_ReadCrashReport(commandLine.c_str(), &got, &length, 100), 1);
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(got[100], '\0');
    std::free(got);
}

// --- Crashes on worker threads ------------------------------------------------------------

int gVerdictPipe = -1;
DWORD gMainThreadId = 0;

// The filter of the child process: tells whether it runs on an alternate stack, for which
// exception and on which thread, then lets the process end.
LONG ReportWhereTheFilterRuns(EXCEPTION_POINTERS* pointers) {
    stack_t current;
    const bool onAlternateStack =
        sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK) != 0;
    struct {
        int onAlternateStack;
        DWORD code;
        int onWorker;
    } verdict = {onAlternateStack, pointers->ExceptionRecord->ExceptionCode,
                 GetCurrentThreadId() != gMainThreadId};
    if (write(gVerdictPipe, &verdict, sizeof(verdict)) != sizeof(verdict))
        _exit(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI WriteToNull(LPVOID) {
    testsupport::WriteToNull();
    return 0;
}

TEST(CrashThreads, CrashOnACreateThreadWorkerIsCaughtOnItsOwnAlternateStack) {
    struct Case {
        const char* name;
        LPTHREAD_START_ROUTINE crash;
        DWORD code;
    };
    const Case cases[] = {
        {"ran out of stack", testsupport::OverflowTheStack, EXCEPTION_STACK_OVERFLOW},
        {"wrote to NULL", WriteToNull, EXCEPTION_ACCESS_VIOLATION},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            gVerdictPipe = fds[1];
            gMainThreadId = GetCurrentThreadId();
            SetUnhandledExceptionFilter(ReportWhereTheFilterRuns);
            HANDLE worker = CreateThread(nullptr, 0, test.crash, nullptr, 0, nullptr);
            if (!worker)
                _exit(4);
            WaitForSingleObject(worker, INFINITE);
            _exit(0); // not reached: the crash ends the process
        }
        close(fds[1]);
        struct {
            int onAlternateStack;
            DWORD code;
            int onWorker;
        } verdict = {0, 0, 0};
        const ssize_t got = read(fds[0], &verdict, sizeof(verdict));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_EQ(static_cast<ssize_t>(sizeof(verdict)), got) << "the filter never ran";
        EXPECT_TRUE(verdict.onAlternateStack);
        EXPECT_TRUE(verdict.onWorker);
        EXPECT_EQ(test.code, verdict.code);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    }
}

TEST(CrashThreads, ThreadStackIsFreedAndWhatWasThereBeforeIsPutBack) {
    // A thread that had an alternate stack of its own (as a sanitizer gives every thread)
    // finds it again once the crash stack is removed.
    std::thread([] {
        static char before[64 * 1024];
        stack_t original;
        ASSERT_EQ(0, sigaltstack(nullptr, &original));
        stack_t own = {};
        own.ss_sp = before;
        own.ss_size = sizeof(before);
        ASSERT_EQ(0, sigaltstack(&own, nullptr));
        ASSERT_TRUE(Platform_InstallThreadCrashStack());
        ASSERT_TRUE(Platform_InstallThreadCrashStack()); // the second install does nothing
        stack_t current;
        ASSERT_EQ(0, sigaltstack(nullptr, &current));
        EXPECT_NE(static_cast<void*>(before), current.ss_sp);
        EXPECT_GE(current.ss_size, 64u * 1024);
        void* crashStack = current.ss_sp;
        Platform_RemoveThreadCrashStack();
        ASSERT_EQ(0, sigaltstack(nullptr, &current));
        EXPECT_EQ(static_cast<void*>(before), current.ss_sp);
        // The crash stack's memory went back to the system.
        EXPECT_EQ(-1, msync(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(crashStack) &
                                                    ~uintptr_t(4095)),
                            4096, MS_ASYNC));
        original.ss_flags &= SS_DISABLE;
        sigaltstack(&original, nullptr);
    }).join();
    // Without one of its own, the thread has what it started with again (none, or the
    // one a sanitizer gives every thread).
    std::thread([] {
        stack_t before, after;
        ASSERT_EQ(0, sigaltstack(nullptr, &before));
        ASSERT_TRUE(Platform_InstallThreadCrashStack());
        Platform_RemoveThreadCrashStack();
        ASSERT_EQ(0, sigaltstack(nullptr, &after));
        EXPECT_EQ(before.ss_flags, after.ss_flags);
        EXPECT_EQ(before.ss_sp, after.ss_sp);
    }).join();
}

} // namespace
