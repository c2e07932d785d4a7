// Fatal signals as the platform's unhandled exceptions, and the safe reads a crash report
// needs. Everything the signal handler reaches is async-signal-safe (system calls, fixed
// buffers), except dl_iterate_phdr, which takes the loader's lock: a crash inside dlopen
// would hang the module list, a price every crash reporter on this system pays.
#include "platform/win32/crash.h"

#include "platform/base/wsprintf.h"
#include "platform/win32/machine.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
const size_t kAlternateStackSize = 256 * 1024;
const size_t kPageSize = 4096;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
// The installing thread's alternate stack (kept for the whole run) and those of the
// threads CreateThread starts.
void* gAlternateStack = nullptr;
thread_local void* tThreadStack = nullptr;
thread_local stack_t tPreviousStack;
// The thread whose crash is being handled; 0 when none is.
std::atomic<pid_t> gHandlingThread{0};
char gHomeFolder[MAX_PATH];
char gProgramPath[MAX_PATH];
char gReporterProgram[MAX_PATH];
// The lowest address of the argument and environment strings at the top of the main
// thread's stack.
ULONG_PTR gProcessStringsStart = 0;
std::atomic<PLATFORM_CRASH_REPORT_SINK> gSink{nullptr};

// The pipe of the fallback probe: write() of unreadable memory fails with EFAULT instead
// of faulting. Used only where process_vm_readv is not allowed.
int gProbePipe[2] = {-1, -1};
std::atomic<int> gUseProbePipe{0};

// The record handed to the filter; one crash at a time is reported.
EXCEPTION_RECORD gRecord;
CONTEXT gContext;
PLATFORM_SIGNAL_INFO gSignalInfo;
EXCEPTION_POINTERS gPointers;

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void ReadProgramPath() {
    ssize_t n = readlink("/proc/self/exe", gProgramPath, sizeof(gProgramPath) - 1);
    gProgramPath[n > 0 ? n : 0] = '\0';
}

void CopyText(char* out, size_t size, const char* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        out[i] = text[i];
    out[i] = '\0';
}

size_t ReadWithProbePipe(const uint8_t* address, uint8_t* out, size_t size) {
    if (gProbePipe[0] < 0 && pipe2(gProbePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 0;
    ssize_t written = write(gProbePipe[1], address, size);
    if (written <= 0)
        return 0;
    ssize_t got = read(gProbePipe[0], out, static_cast<size_t>(written));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// One chunk that does not cross a page: either all of it is readable or none.
size_t ReadChunk(const uint8_t* address, uint8_t* out, size_t size) {
    if (!gUseProbePipe.load()) {
        iovec local{out, size};
        iovec remote{const_cast<uint8_t*>(address), size};
        ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != ENOSYS && errno != EPERM)
            return 0;
        gUseProbePipe = 1;
    }
    return ReadWithProbePipe(address, out, size);
}

// The end of the mapping that holds address, from /proc/self/maps; 0 when none does.
ULONG_PTR MappingEnd(ULONG_PTR address) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[4096];
    char line[512];
    size_t lineLength = 0;
    ULONG_PTR found = 0;
    ssize_t got;
    while (!found && (got = read(fd, buffer, sizeof(buffer))) > 0) {
        for (ssize_t i = 0; i < got && !found; ++i) {
            if (buffer[i] != '\n') {
                if (lineLength + 1 < sizeof(line))
                    line[lineLength++] = buffer[i];
                continue;
            }
            line[lineLength] = '\0';
            lineLength = 0;
            // "start-end perms ..." in hex.
            ULONG_PTR start = 0, end = 0;
            const char* p = line;
            auto hex = [&p](ULONG_PTR& value) {
                for (;; ++p) {
                    char c = *p;
                    int digit = c >= '0' && c <= '9'   ? c - '0'
                                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                       : -1;
                    if (digit < 0)
                        return;
                    value = value * 16 + static_cast<ULONG_PTR>(digit);
                }
            };
            hex(start);
            if (*p++ != '-')
                continue;
            hex(end);
            if (address >= start && address < end)
                found = end;
        }
    }
    close(fd);
    return found;
}

DWORD ExceptionCodeFor(int signal, const siginfo_t* info, ULONG_PTR stackPointer) {
    switch (signal) {
    case SIGSEGV: {
        // A fault right at the stack pointer in memory that is not there: the stack ran
        // into its guard.
        ULONG_PTR address = reinterpret_cast<ULONG_PTR>(info->si_addr);
        uint8_t probe;
        ULONG_PTR distance =
            address > stackPointer ? address - stackPointer : stackPointer - address;
        if (address != 0 && distance < 65536 && Platform_ReadMemory(info->si_addr, &probe, 1) == 0)
            return EXCEPTION_STACK_OVERFLOW;
        return EXCEPTION_ACCESS_VIOLATION;
    }
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT
                                           : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                   ? EXCEPTION_PRIV_INSTRUCTION
                   : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
            return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default:
            return EXCEPTION_FLT_INVALID_OPERATION;
        }
    default:
        // abort(): what the C runtime of the platform reports for it.
        return STATUS_FATAL_APP_EXIT;
    }
}

void FillContext(const ucontext_t* uc) {
    const greg_t* r = uc->uc_mcontext.gregs;
    std::memset(&gContext, 0, sizeof(gContext));
    gContext.Rax = static_cast<DWORD64>(r[REG_RAX]);
    gContext.Rbx = static_cast<DWORD64>(r[REG_RBX]);
    gContext.Rcx = static_cast<DWORD64>(r[REG_RCX]);
    gContext.Rdx = static_cast<DWORD64>(r[REG_RDX]);
    gContext.Rsi = static_cast<DWORD64>(r[REG_RSI]);
    gContext.Rdi = static_cast<DWORD64>(r[REG_RDI]);
    gContext.Rbp = static_cast<DWORD64>(r[REG_RBP]);
    gContext.Rsp = static_cast<DWORD64>(r[REG_RSP]);
    gContext.R8 = static_cast<DWORD64>(r[REG_R8]);
    gContext.R9 = static_cast<DWORD64>(r[REG_R9]);
    gContext.R10 = static_cast<DWORD64>(r[REG_R10]);
    gContext.R11 = static_cast<DWORD64>(r[REG_R11]);
    gContext.R12 = static_cast<DWORD64>(r[REG_R12]);
    gContext.R13 = static_cast<DWORD64>(r[REG_R13]);
    gContext.R14 = static_cast<DWORD64>(r[REG_R14]);
    gContext.R15 = static_cast<DWORD64>(r[REG_R15]);
    gContext.Rip = static_cast<DWORD64>(r[REG_RIP]);
    gContext.EFlags = static_cast<DWORD>(r[REG_EFL]);
    // cs, gs, fs and (on newer kernels) ss are packed into one word.
    const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    gContext.SegCs = static_cast<WORD>(segments);
    gContext.SegGs = static_cast<WORD>(segments >> 16);
    gContext.SegFs = static_cast<WORD>(segments >> 32);
    gContext.SegSs = static_cast<WORD>(segments >> 48);
    uint16_t ds = 0, es = 0;
    __asm__("mov %%ds, %0" : "=r"(ds));
    __asm__("mov %%es, %0" : "=r"(es));
    gContext.SegDs = ds;
    gContext.SegEs = es;
}

void RestoreDefaultAction(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The record handed to the filter is shared: a crash on a second thread waits until the
// first one's report is done, and the process normally ends with that. A crash inside the
// handler on the same thread goes on (the filter passes it to the system).
void WaitForOtherCrash() {
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    for (;;) {
        pid_t expected = 0;
        if (gHandlingThread.compare_exchange_strong(expected, self) || expected == self)
            return;
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void CrashSignalHandler(int signal, siginfo_t* info, void* rawContext) {
    const int savedErrno = errno;
    WaitForOtherCrash();
    const ucontext_t* uc = static_cast<const ucontext_t*>(rawContext);
    FillContext(uc);

    std::memset(&gRecord, 0, sizeof(gRecord));
    gRecord.ExceptionCode = ExceptionCodeFor(signal, info, gContext.Rsp);
    gRecord.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    gRecord.ExceptionAddress = reinterpret_cast<PVOID>(gContext.Rip);
    if (signal == SIGSEGV || signal == SIGBUS) {
        // Bit 1 of the page-fault error code: the access was a write.
        gRecord.NumberParameters = 2;
        gRecord.ExceptionInformation[0] =
            (static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_ERR]) & 2) ? 1 : 0;
        gRecord.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
    }

    gSignalInfo.Signal = signal;
    gSignalInfo.SignalCode = info->si_code;
    gSignalInfo.SignalName = SignalName(signal);
    gSignalInfo.StackTop = Platform_StackDumpEnd(static_cast<ULONG_PTR>(gContext.Rsp));

    gPointers.ExceptionRecord = &gRecord;
    gPointers.ContextRecord = &gContext;
    gPointers.SignalInfo = &gSignalInfo;

    LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load();
    LONG answer = filter ? filter(&gPointers) : EXCEPTION_CONTINUE_SEARCH;
    if (answer == EXCEPTION_CONTINUE_EXECUTION) {
        gHandlingThread = 0;
        errno = savedErrno;
        return;
    }
    // End the process the way the signal would have without us.
    RestoreDefaultAction(signal);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// An alternate stack with an inaccessible page below it: a handler that overflows it
// faults at once instead of writing over whatever lies beneath.
void* MapAlternateStack() {
    void* block = mmap(nullptr, kPageSize + kAlternateStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    mprotect(block, kPageSize, PROT_NONE);
    return block;
}

bool UseAlternateStack(void* block, stack_t* previous) {
    stack_t stack;
    stack.ss_sp = static_cast<uint8_t*>(block) + kPageSize;
    stack.ss_size = kAlternateStackSize;
    stack.ss_flags = 0;
    return sigaltstack(&stack, previous) == 0;
}

bool InstallAlternateStack() {
    if (tThreadStack)
        return true; // a thread of CreateThread installing the filter has its own already
    if (!gAlternateStack)
        gAlternateStack = MapAlternateStack();
    return gAlternateStack && UseAlternateStack(gAlternateStack, nullptr);
}

// --- modules ---------------------------------------------------------------------------

struct SModuleWalk {
    PLATFORM_MODULE* modules;
    int maxModules;
    int count;
};

DWORD BuildIdStamp(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const uint8_t* notes = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
        size_t offset = 0;
        while (offset + sizeof(ElfW(Nhdr)) <= header.p_memsz) {
            ElfW(Nhdr) note;
            if (Platform_ReadMemory(notes + offset, &note, sizeof(note)) != sizeof(note))
                break;
            size_t nameSize = (note.n_namesz + 3u) & ~3u;
            size_t descSize = (note.n_descsz + 3u) & ~3u;
            size_t desc = offset + sizeof(note) + nameSize;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_descsz >= 4 &&
                desc + 4 <= header.p_memsz) {
                uint8_t id[4];
                if (Platform_ReadMemory(notes + desc, id, 4) != 4)
                    break;
                return (DWORD(id[0]) << 24) | (DWORD(id[1]) << 16) | (DWORD(id[2]) << 8) | id[3];
            }
            offset = desc + descSize;
        }
    }
    return 0;
}

int CollectModule(dl_phdr_info* info, size_t, void* data) {
    SModuleWalk* walk = static_cast<SModuleWalk*>(data);
    if (walk->count >= walk->maxModules)
        return 1;
    ULONG_PTR low = ~ULONG_PTR(0), high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        ULONG_PTR start = info->dlpi_addr + header.p_vaddr;
        if (start < low)
            low = start;
        if (start + header.p_memsz > high)
            high = start + header.p_memsz;
    }
    if (high <= low)
        return 0;
    PLATFORM_MODULE& module = walk->modules[walk->count];
    std::memset(&module, 0, sizeof(module));
    module.Base = low & ~(ULONG_PTR(kPageSize) - 1);
    module.ImageSize = high - module.Base;
    // The program itself has no name in the list.
    const char* name = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : gProgramPath;
    CopyText(module.Path, sizeof(module.Path), name);
    struct stat status;
    if (module.Path[0] == '/' && stat(module.Path, &status) == 0 && S_ISREG(status.st_mode)) {
        module.HasFile = true;
        module.FileSize = status.st_size;
        uint64_t ticks =
            (static_cast<uint64_t>(status.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
            static_cast<uint64_t>(status.st_mtim.tv_nsec) / 100u;
        module.LastWriteTime.dwLowDateTime = static_cast<DWORD>(ticks);
        module.LastWriteTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    }
    module.TimeStamp = BuildIdStamp(info);
    ++walk->count;
    return 0;
}

void FindProcessStrings() {
    ULONG_PTR lowest = reinterpret_cast<ULONG_PTR>(program_invocation_name);
    for (char** variable = environ; variable && *variable; ++variable) {
        ULONG_PTR at = reinterpret_cast<ULONG_PTR>(*variable);
        if (at < lowest)
            lowest = at;
    }
    // Only strings on the main thread's stack matter; setenv puts later ones on the heap,
    // far below it, which the stack-range check in the handler ignores.
    gProcessStringsStart = lowest;
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    ReadProgramPath();
    FindProcessStrings();
    // The first local-time conversion reads the time zone, which the handler must not do.
    FILETIME epoch = {0, 0}, local;
    FileTimeToLocalFileTime(&epoch, &local);
    CopyText(gHomeFolder, sizeof(gHomeFolder), getenv("HOME"));
    if (gProbePipe[0] < 0 && pipe2(gProbePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gProbePipe[0] = gProbePipe[1] = -1;
    LPTOP_LEVEL_EXCEPTION_FILTER previous = gFilter.exchange(filter);
    for (int signal : kFatalSignals) {
        if (!filter) {
            RestoreDefaultAction(signal);
            continue;
        }
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = CrashSignalHandler;
        action.sa_flags = SA_SIGINFO | (InstallAlternateStack() ? SA_ONSTACK : 0);
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    return previous;
}

bool Platform_InstallThreadCrashStack() {
    if (tThreadStack)
        return true;
    void* block = MapAlternateStack();
    if (!block)
        return false;
    if (!UseAlternateStack(block, &tPreviousStack)) {
        munmap(block, kPageSize + kAlternateStackSize);
        return false;
    }
    tThreadStack = block;
    return true;
}

void Platform_RemoveThreadCrashStack() {
    if (!tThreadStack)
        return;
    // What the thread had before (none, or a sanitizer's own), so that whoever made that
    // one finds it when the thread ends.
    tPreviousStack.ss_flags &= SS_DISABLE;
    sigaltstack(&tPreviousStack, nullptr);
    munmap(tThreadStack, kPageSize + kAlternateStackSize);
    tThreadStack = nullptr;
}

ULONG_PTR Platform_StackDumpEnd(ULONG_PTR stackPointer) {
    if (!gProcessStringsStart)
        FindProcessStrings();
    ULONG_PTR end = MappingEnd(stackPointer);
    if (gProcessStringsStart > stackPointer && gProcessStringsStart < end)
        end = gProcessStringsStart;
    return end;
}

size_t Platform_ReadMemory(const void* address, void* out, size_t size) {
    const uint8_t* from = static_cast<const uint8_t*>(address);
    uint8_t* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        ULONG_PTR at = reinterpret_cast<ULONG_PTR>(from + done);
        size_t toPageEnd = kPageSize - (at & (kPageSize - 1));
        size_t chunk = size - done < toPageEnd ? size - done : toPageEnd;
        size_t got = ReadChunk(from + done, to + done, chunk);
        done += got;
        if (got < chunk)
            break;
    }
    return done;
}

int Platform_GetModules(PLATFORM_MODULE* modules, int maxModules) {
    if (!modules || maxModules <= 0)
        return 0;
    if (!gProgramPath[0])
        ReadProgramPath();
    SModuleWalk walk{modules, maxModules, 0};
    dl_iterate_phdr(CollectModule, &walk);
    // Ascending base addresses, as a walk through the address space finds them.
    for (int i = 1; i < walk.count; ++i) {
        for (int j = i; j > 0 && modules[j - 1].Base > modules[j].Base; --j) {
            PLATFORM_MODULE swap;
            std::memcpy(&swap, &modules[j], sizeof(swap));
            std::memcpy(&modules[j], &modules[j - 1], sizeof(swap));
            std::memcpy(&modules[j - 1], &swap, sizeof(swap));
        }
    }
    return walk.count;
}

const char* Platform_HomeFolder() {
    if (!gHomeFolder[0])
        CopyText(gHomeFolder, sizeof(gHomeFolder), getenv("HOME"));
    return gHomeFolder;
}

void Platform_SetCrashReportSink(PLATFORM_CRASH_REPORT_SINK sink) {
    gSink = sink;
}

void Platform_SetCrashReporterProgram(const char* path) {
    CopyText(gReporterProgram, sizeof(gReporterProgram), path);
}

int Platform_CreateCrashReportFile(const void* report, size_t length) {
    // Not close-on-exec: the reporter inherits it.
    int fd = static_cast<int>(syscall(SYS_memfd_create, "tiltora-crash-report", 0u));
    if (fd < 0)
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(report);
    size_t written = 0;
    while (written < length) {
        ssize_t n = write(fd, bytes + written, length - written);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            close(fd);
            return -1;
        }
        written += static_cast<size_t>(n);
    }
    return fd;
}

int Platform_StartCrashReporter(const void* report, size_t length) {
    PLATFORM_CRASH_REPORT_SINK sink = gSink.load();
    if (sink) {
        sink(report, length);
        return 1;
    }
    if (!gProgramPath[0])
        ReadProgramPath();
    const int fd = Platform_CreateCrashReportFile(report, length);
    if (fd < 0)
        return 0;
    char argument[64];
    wsprintfA(argument, PLATFORM_REPORTER_SWITCH "%d", fd);
    char* program = gReporterProgram[0] ? gReporterProgram : gProgramPath;
    char* arguments[] = {program, argument, nullptr};
    pid_t child = static_cast<pid_t>(syscall(SYS_fork));
    if (child == 0) {
        // The crashed thread's signals are blocked in the handler; the reporter starts clean.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program, arguments, environ);
        _exit(127);
    }
    close(fd);
    return child > 0 ? 1 : 0;
}

int Platform_ReadCrashReport(const char* commandLine, char** report, size_t* length,
                             size_t maxLength) {
    if (!commandLine || !report || !length)
        return 0;
    const size_t switchLength = sizeof(PLATFORM_REPORTER_SWITCH) - 1;
    const char* at = nullptr;
    for (const char* p = commandLine; *p; ++p) {
        bool tokenStart = p == commandLine || p[-1] == ' ' || p[-1] == '\t';
        if (tokenStart && std::strncmp(p, PLATFORM_REPORTER_SWITCH, switchLength) == 0) {
            at = p + switchLength;
            break;
        }
    }
    if (!at || *at < '0' || *at > '9')
        return 0;
    long fd = 0;
    for (; *at >= '0' && *at <= '9' && fd < 1000000; ++at)
        fd = fd * 10 + (*at - '0');
    struct stat status;
    if (fstat(static_cast<int>(fd), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    size_t size = static_cast<size_t>(status.st_size);
    if (size > maxLength)
        size = maxLength;
    char* block = static_cast<char*>(malloc(size + 1));
    if (!block)
        return 0;
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(static_cast<int>(fd), block + got, size - got, static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(static_cast<int>(fd));
    block[got] = '\0';
    *report = block;
    *length = got;
    return 1;
}
