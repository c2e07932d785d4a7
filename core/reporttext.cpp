// The texts of the crash and error reports. What the crash filter calls here runs inside
// the signal handler: fixed buffers only, the platform's async-signal-safe formatter, and
// the crash buffer reserved at start-up.
#include "core/dxloader.h"
#include "core/report.h"
#include "core/strsafe.h"
#include "platform/base/wsprintf.h"
#include "platform/win32/registry.h"
#include "platform/win32/sysinfo.h"

#include <cstring>

namespace {

// A growable report gets this much free space before an append, so many short pieces share one
// allocation.
const int32_t kReserveAhead = 10000;
const int kMaxModules = 256;
// Equals 1024 words of 8 bytes, or 256 lines of the dump.
const size_t kMaxStackDump = 8192;
const WORD kBuild[4] = {1, 0, 0, 1};

CByteBuffer* gFixedBuffer = nullptr; // the crash buffer: never grown
char gPiece[1025];                   // one formatted piece (the platform's limit)
char gFixedPiece[1025];              // the crash filter's own, so it never tramples the other

// Only the two function pointers are read from this copy. The strings are taken from the buffers
// below, so the caller's strings need not outlive Report_SetSource.
SReportSource gSource = {nullptr, nullptr, nullptr, nullptr};
bool gSourceInjected = false;
char gSourceProgramPath[MAX_PATH];
char gSourceHomeFolder[MAX_PATH];

// Static storage keeps these large arrays off the stack of the signal handler. ModuleNameAt and
// Report_AppendModuleList both refill gModules, so its contents do not survive a call to either.
PLATFORM_MODULE gModules[kMaxModules];
uint8_t gStackWords[kMaxStackDump];

// An injected source without a readMemory function reads 0 bytes, which callers treat as
// unreadable memory; it does not fall back to the real process.
size_t ReadMemory(const void* address, void* out, size_t size) {
    if (gSourceInjected)
        return gSource.readMemory ? gSource.readMemory(address, out, size) : 0;
    return Platform_ReadMemory(address, out, size);
}

// As with ReadMemory, an injected source without the function counts as empty: the module list has
// no lines and ModuleNameAt answers "Unknown".
int GetModules(PLATFORM_MODULE* modules, int maxModules) {
    if (gSourceInjected)
        return gSource.getModules ? gSource.getModules(modules, maxModules) : 0;
    return Platform_GetModules(modules, maxModules);
}

const char* HomeFolder() {
    return gSourceInjected ? gSourceHomeFolder : Platform_HomeFolder();
}

const char* ProgramPath() {
    if (gSourceInjected)
        return gSourceProgramPath;
    static char path[MAX_PATH];
    // The path is looked up once and kept. If the lookup leaves it empty, the next call tries
    // again.
    if (!path[0])
        GetModuleFileNameA(nullptr, path, sizeof(path));
    return path;
}

// The part after the last separator.
const char* FileNameOf(const char* path) {
    // Whichever separator comes last counts, slash or backslash; a path that ends in one gives an
    // empty name.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

// Length of the home folder prefix that path starts with (followed by a separator or the
// end), else 0.
size_t HomePrefix(const char* text, const char* home) {
    // Trailing slashes are left out of the length, so the separator stays in the text behind the
    // "~": with home "/home/me/", the path "/home/me/x" gives 8 and becomes "~/x".
    size_t length = std::strlen(home);
    // A home of "/" would hide nothing but the root.
    while (length > 1 && home[length - 1] == '/')
        --length;
    // The length test also covers an empty home folder, which would otherwise match every text.
    if (length < 2 || std::strncmp(text, home, length) != 0)
        return 0;
    // The prefix must end at a component border: with home "/home/me", the path "/home/menu" has
    // 'n' here and stays as it is.
    char next = text[length];
    return next == '\0' || next == '/' || next == '\\' ? length : 0;
}

// Bytes the crash buffer can still take (without its NUL); unlimited otherwise.
int32_t RoomLeft(const CByteBuffer* report) {
    if (report != gFixedBuffer)
        return INT32_MAX;
    // One byte is kept for the NUL: capacity 100 with length 95 leaves 4. A buffer that is already
    // full gives 0, not a negative count.
    int32_t left = report->capacity - report->length - 1;
    return left > 0 ? left : 0;
}

// The common way into a report for formatted pieces and raw text. A growable buffer is enlarged
// first; the crash buffer is left at its size and the piece is cut to what RoomLeft allows, so a
// long report loses its end but keeps its beginning.
int AppendBytes(CByteBuffer* report, const char* bytes, int32_t length) {
    if (report != gFixedBuffer && report->capacity - report->length < kReserveAhead)
        report->Reserve(report->length + kReserveAhead);
    int32_t room = RoomLeft(report);
    if (length > room)
        length = room;
    // Reached for an empty piece, a negative length from the formatter or a full crash buffer. The
    // crash buffer is then not touched at all.
    if (length <= 0)
        return report == gFixedBuffer ? 0 : report->Append("", 0);
    return report->Append(bytes, length);
}

} // namespace

// Used by the crash filter to mark its buffer.
void Report_SetFixedBuffer(CByteBuffer* buffer) {
    // NULL removes the mark: a real report no longer equals gFixedBuffer, so its buffer may grow.
    gFixedBuffer = buffer;
}

int Text_AppendFormat(CByteBuffer* report, const char* format, ...) {
    if (!report || !format)
        return 0;
    // The crash filter may interrupt a call that is halfway through gPiece, so the choice of
    // buffer depends on the report written to. Both hold the formatter's limit of 1024 characters
    // and a NUL.
    char* piece = report == gFixedBuffer ? gFixedPiece : gPiece;
    va_list args;
    va_start(args, format);
    int length = wvsprintfA(piece, format, args);
    va_end(args);
    return AppendBytes(report, piece, length);
}

void Report_SetSource(const SReportSource* source) {
    // The flag, not the pointers, decides whether the platform is asked, so a source with NULL
    // members still replaces it entirely.
    gSourceInjected = source != nullptr;
    if (!source) {
        gSource = SReportSource{nullptr, nullptr, nullptr, nullptr};
        return;
    }
    gSource = *source;
    Str_CopyN(gSourceProgramPath, sizeof(gSourceProgramPath),
              source->programPath ? source->programPath : "");
    Str_CopyN(gSourceHomeFolder, sizeof(gSourceHomeFolder),
              source->homeFolder ? source->homeFolder : "");
}

void Report_HidePath(const char* path, char* out, size_t size) {
    if (!out || size == 0)
        return;
    if (!path)
        path = "";
    // A prefix of 0 means that the path lies outside the home folder, or that no usable home
    // folder is known; the path is then copied unchanged.
    size_t prefix = HomePrefix(path, HomeFolder());
    if (prefix == 0) {
        Str_CopyN(out, size, path);
        return;
    }
    out[0] = '~';
    // With size 1 both writes hit out[0] and the NUL wins, which leaves an empty string.
    out[size > 1 ? 1 : 0] = '\0';
    if (size > 1)
        Str_CopyN(out + 1, size - 1, path + prefix);
}

// Scans text once and appends it in runs: runStart is the first byte not yet written, and a match
// flushes the run before it, writes "~" and starts a new run behind the prefix. With home
// "/home/me", the text "open /home/me/a" goes out as "open ", "~" and "/a". Nothing is formatted,
// so percent signs in the text do no harm.
int Report_AppendHidingHome(CByteBuffer* report, const char* text) {
    if (!report || !text)
        return 1;
    const char* home = HomeFolder();
    const char* runStart = text;
    int ok = 1;
    for (const char* p = text; *p;) {
        // A home folder counts where a path can start: at the beginning, after a blank,
        // a quote or an opening bracket.
        bool canStart = p == text || p[-1] == ' ' || p[-1] == '\t' || p[-1] == '\n' ||
                        p[-1] == '"' || p[-1] == '\'' || p[-1] == '(' || p[-1] == '=';
        // HomePrefix compares a whole string, so it is called only where a path can start;
        // elsewhere the scan moves on by one byte.
        size_t prefix = canStart ? HomePrefix(p, home) : 0;
        if (prefix == 0) {
            ++p;
            continue;
        }
        ok &= AppendBytes(report, runStart, static_cast<int32_t>(p - runStart));
        ok &= AppendBytes(report, "~", 1);
        // A match is at least 2 bytes long, so the scan moves forward here as well.
        p += prefix;
        runStart = p;
    }
    const size_t rest = std::strlen(runStart);
    ok &= AppendBytes(report, runStart, static_cast<int32_t>(rest));
    return ok;
}

// The names carry their article because Report_AppendExceptionInfo puts them into the sentence
// "... caused %s in module ...". They are string literals, so the crash filter can use them
// without a buffer.
const char* Report_ExceptionName(DWORD code) {
    switch (code) {
    case 0x40010005u:
        return "a Control-C";
    case 0x40010008u:
        return "a Control-Break";
    case 0x80000002u:
        return "a Datatype Misalignment";
    case 0x80000003u:
        return "a Breakpoint";
    case 0xC0000005u:
        return "an Access Violation";
    case 0xC0000006u:
        return "an In Page Error";
    case 0xC0000017u:
        return "a No Memory";
    case 0xC000001Du:
        return "an Illegal Instruction";
    case 0xC0000025u:
        return "a Noncontinuable Exception";
    case 0xC0000026u:
        return "an Invalid Disposition";
    case 0xC000008Cu:
        return "a Array Bounds Exceeded";
    case 0xC000008Du:
        return "a Float Denormal Operand";
    case 0xC000008Eu:
        return "a Float Divide by Zero";
    case 0xC000008Fu:
        return "a Float Inexact Result";
    case 0xC0000090u:
        return "a Float Invalid Operation";
    case 0xC0000091u:
        return "a Float Overflow";
    case 0xC0000092u:
        return "a Float Stack Check";
    case 0xC0000093u:
        return "a Float Underflow";
    case 0xC0000094u:
        return "an Integer Divide by Zero";
    case 0xC0000095u:
        return "an Integer Overflow";
    case 0xC0000096u:
        return "a Privileged Instruction";
    case 0xC00000FDu:
        return "a Stack Overflow";
    case 0xC0000142u:
        return "a DLL Initialization Failed";
    case 0xE06D7363u:
        return "a Microsoft C++ Exception";
    default:
        return "Unknown exception type";
    }
}

void Report_FormatFileTime(char* text, size_t size, const FILETIME& fileTime) {
    if (!text || size == 0)
        return;
    // Cleared before the conversions, so a failure leaves an empty string and not old contents.
    text[0] = '\0';
    FILETIME local;
    SYSTEMTIME time;
    if (!FileTimeToLocalFileTime(&fileTime, &local) || !FileTimeToSystemTime(&local, &time))
        return;
    // Ample room: the longest year a WORD can hold gives "12/31/65535 23:59:58", 20 characters.
    char piece[64];
    // File times of the platform's old file systems had two-second steps.
    wsprintfA(piece, "%d/%d/%d %02d:%02d:%02d", time.wMonth, time.wDay, time.wYear, time.wHour,
              time.wMinute, time.wSecond & ~1);
    Str_CopyN(text, size, piece);
}

// Writes one complete line or nothing. The checks come first, so a skipped module leaves no trace
// in the report.
int Report_AppendModuleInfo(CByteBuffer* report, const PLATFORM_MODULE& module) {
    if (!module.Path[0])
        return 0;
    // The image must start with its executable header.
    uint8_t magic[4];
    // Read through ReadMemory, so a short count skips the module in the same way as wrong bytes.
    // The literal is split because the hex escape would otherwise take the 'E' as another digit.
    if (ReadMemory(reinterpret_cast<const void*>(module.Base), magic, 4) != 4 ||
        std::memcmp(magic,
                    "\x7f"
                    "ELF",
                    4) != 0)
        return 0;
    char path[MAX_PATH];
    Report_HidePath(module.Path, path, sizeof(path));
    // The initialiser zeroes the whole array, so the three characters written below are already
    // terminated. A module without a file keeps the empty string, and its line ends after the time
    // stamp.
    char fileTime[64] = "";
    if (module.HasFile) {
        fileTime[0] = ' ';
        fileTime[1] = '-';
        fileTime[2] = ' ';
        Report_FormatFileTime(fileTime + 3, sizeof(fileTime) - 3, module.LastWriteTime);
    }
    Text_AppendFormat(report, "%s, loaded at 0x%016llx - %lld bytes - %08x%s\n", path,
                      static_cast<unsigned long long>(module.Base),
                      static_cast<long long>(module.HasFile ? module.FileSize : 0),
                      static_cast<unsigned>(module.TimeStamp), fileTime);
    return 1;
}

void Report_AppendModuleList(CByteBuffer* report) {
    Text_AppendFormat(report,
                      "\nModule list: names, addresses, sizes, time stamps and file times:\n");
    // The list is fetched anew, because ModuleNameAt uses the same array.
    int count = GetModules(gModules, kMaxModules);
    for (int i = 0; i < count; ++i)
        Report_AppendModuleInfo(report, gModules[i]);
}

namespace {

// The name (without folder) of the module that holds address, or "Unknown".
void ModuleNameAt(ULONG_PTR address, char* out, size_t size) {
    // The answer is set first, so it holds when no module matches and also when the matching
    // module has no path.
    Str_CopyN(out, size, "Unknown");
    int count = GetModules(gModules, kMaxModules);
    for (int i = 0; i < count; ++i) {
        const PLATFORM_MODULE& module = gModules[i];
        // Subtracting the base avoids the sum of base and size, which could wrap at the top of the
        // address space. The end is exclusive: base 0x1000 with size 0x200 holds 0x11ff but not
        // 0x1200.
        if (address >= module.Base && address - module.Base < module.ImageSize) {
            if (module.Path[0])
                Str_CopyN(out, size, FileNameOf(module.Path));
            return;
        }
    }
}

// Prints the general registers as 16 hex digits and the segment registers as 4. The casts matter:
// the formatter takes variable arguments, so their types must match "%llx" and "%x" exactly.
void AppendRegisters(CByteBuffer* report, const CONTEXT& c) {
    typedef unsigned long long U64;
    Text_AppendFormat(report, "Registers:\n");
    Text_AppendFormat(report, "RAX=%016llx CS=%04x RIP=%016llx EFLGS=%08x\n", U64(c.Rax),
                      unsigned(c.SegCs), U64(c.Rip), unsigned(c.EFlags));
    Text_AppendFormat(report, "RBX=%016llx SS=%04x RSP=%016llx RBP=%016llx\n", U64(c.Rbx),
                      unsigned(c.SegSs), U64(c.Rsp), U64(c.Rbp));
    Text_AppendFormat(report, "RCX=%016llx DS=%04x RSI=%016llx FS=%04x\n", U64(c.Rcx),
                      unsigned(c.SegDs), U64(c.Rsi), unsigned(c.SegFs));
    Text_AppendFormat(report, "RDX=%016llx ES=%04x RDI=%016llx GS=%04x\n", U64(c.Rdx),
                      unsigned(c.SegEs), U64(c.Rdi), unsigned(c.SegGs));
    Text_AppendFormat(report, "R8=%016llx R9=%016llx R10=%016llx R11=%016llx\n", U64(c.R8),
                      U64(c.R9), U64(c.R10), U64(c.R11));
    Text_AppendFormat(report, "R12=%016llx R13=%016llx R14=%016llx R15=%016llx\n", U64(c.R12),
                      U64(c.R13), U64(c.R14), U64(c.R15));
}

void AppendCodeBytes(CByteBuffer* report, ULONG_PTR address) {
    Text_AppendFormat(report, "\nBytes at CS:RIP:\n");
    uint8_t bytes[16];
    size_t readable = ReadMemory(reinterpret_cast<const void*>(address), bytes, sizeof(bytes));
    for (size_t i = 0; i < sizeof(bytes); ++i) {
        if (i < readable)
            Text_AppendFormat(report, "%02x ", unsigned(bytes[i]));
        else
            Text_AppendFormat(report, "?? ");
    }
}

// 64-bit words from the stack pointer up to the stack's top (at most 8 KB), four to a
// line: the same 32 bytes a line as eight 32-bit words.
void AppendStackDump(CByteBuffer* report, ULONG_PTR stackPointer, ULONG_PTR stackTop) {
    Text_AppendFormat(report, "\n\nStack dump:\n");
    size_t wanted = kMaxStackDump;
    // A known top above the stack pointer limits the dump, a top of 0 means unknown and leaves the
    // full 8 KB, and a top at or below the pointer gives no dump.
    if (stackTop > stackPointer && stackTop - stackPointer < wanted)
        wanted = stackTop - stackPointer;
    else if (stackTop != 0 && stackTop <= stackPointer)
        wanted = 0;
    // Whole words only: pointer 0x1000 and top 0x1034 are 52 bytes apart, cut to 48, which makes
    // six words in lines of four and two.
    wanted &= ~size_t(7);
    size_t got = ReadMemory(reinterpret_cast<const void*>(stackPointer), gStackWords, wanted);
    size_t words = got / 8;
    const int kWordsPerLine = 4;
    for (size_t i = 0; i < words; ++i) {
        if (i % kWordsPerLine == 0)
            Text_AppendFormat(report,
                              "%016llx: ", static_cast<unsigned long long>(stackPointer + i * 8));
        uint64_t word;
        // Copied out because gStackWords is a byte array with no promised alignment for 64-bit
        // reads.
        std::memcpy(&word, gStackWords + i * 8, 8);
        // The last word also ends its line, so a partly filled line does not run into the text
        // that follows.
        bool lineEnds = i % kWordsPerLine == kWordsPerLine - 1 || i + 1 == words;
        Text_AppendFormat(report, lineEnds ? "%016llx\n" : "%016llx ",
                          static_cast<unsigned long long>(word));
    }
    // The words that could be read have been printed by now; this line tells that the dump stopped
    // short of the wanted size.
    if (got < wanted)
        Text_AppendFormat(report, "Exception encountered during stack dump.\n");
}

} // namespace

// Writes the body of a crash report from the exception record and the saved registers; without
// either it writes nothing. The sections go from short to long, and a full crash buffer cuts what
// comes last, so the cause and the registers outlast the stack dump and the module list.
void Report_AppendExceptionInfo(CByteBuffer* report, const EXCEPTION_POINTERS* pointers) {
    if (!report || !pointers || !pointers->ExceptionRecord || !pointers->ContextRecord)
        return;
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    const CONTEXT& context = *pointers->ContextRecord;
    const ULONG_PTR address = reinterpret_cast<ULONG_PTR>(record.ExceptionAddress);

    // The program's name without folder and extension.
    char program[MAX_PATH];
    Str_CopyN(program, sizeof(program), FileNameOf(ProgramPath()));
    char* dot = std::strrchr(program, '.');
    // A dot at the very start belongs to the name: ".game" stays whole, while "game.bin" becomes
    // "game".
    if (dot && dot != program)
        *dot = '\0';
    char module[MAX_PATH];
    ModuleNameAt(address, module, sizeof(module));
    Text_AppendFormat(report, "%s caused %s in module %s at %04x:%016llx.\n", program,
                      Report_ExceptionName(record.ExceptionCode), module, unsigned(context.SegCs),
                      static_cast<unsigned long long>(address));
    // SignalInfo is optional: without it this line is left out and the stack dump further down
    // runs with an unknown top.
    if (pointers->SignalInfo)
        Text_AppendFormat(report, "Signal:\t%s (%d), code %d\n",
                          pointers->SignalInfo->SignalName ? pointers->SignalInfo->SignalName : "",
                          pointers->SignalInfo->Signal, pointers->SignalInfo->SignalCode);
    // The access violation's two parameters are the kind of access, where 0 is a read, and the
    // address touched. The count is checked before either is used.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        Text_AppendFormat(report, "%s location %016llx caused an access violation.\n",
                          record.ExceptionInformation[0] ? "Write to" : "Read from",
                          static_cast<unsigned long long>(record.ExceptionInformation[1]));
        Text_AppendFormat(report, "\n");
    }
    AppendRegisters(report, context);
    AppendCodeBytes(report, static_cast<ULONG_PTR>(context.Rip));
    // Passes 0 for an unknown stack top, which AppendStackDump takes as permission to try the full
    // 8 KB.
    AppendStackDump(report, static_cast<ULONG_PTR>(context.Rsp),
                    pointers->SignalInfo ? pointers->SignalInfo->StackTop : 0);
    Report_AppendModuleList(report);
}

// Starts with the fixed heading and build, so even a crash without usable exception data leaves a
// recognisable report.
void Report_ComposeCrash(CByteBuffer* report, const EXCEPTION_POINTERS* pointers) {
    Text_AppendFormat(report, "BugReport\n");
    Text_AppendFormat(report, "---------\n");
    Text_AppendFormat(report, "Build:\t%i.%i.%i.%i\n", kBuild[0], kBuild[1], kBuild[2], kBuild[3]);
    Text_AppendFormat(report, "\n");
    Report_AppendExceptionInfo(report, pointers);
}

// --- System information ------------------------------------------------------------------

namespace {

// A text value of at most size - 1 bytes; "" when it is missing, of another type or longer.
void ReadTextValue(HKEY key, const char* name, char* text, DWORD size) {
    DWORD type = REG_NONE;
    // One byte is held back because a registry string need not be stored with a NUL. On return
    // length is the number of bytes received, which is where the terminator goes.
    DWORD length = size - 1;
    // A value that does not fit fails the call as well, so it ends as "" and not as a cut text.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &length) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        text[0] = '\0';
        return;
    }
    text[length] = '\0'; // no more than size - 1 were asked for
}

// The processor's name, identifier and clock, when its description key opens.
void ReadProcessorKey(SReportSystemInfo* info) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return;
    // Set as soon as the key opens, so the processor lines are printed even when single values are
    // missing; those show as empty text or 0 MHz.
    info->hasProcessorKey = true;
    ReadTextValue(key, "ProcessorNameString", info->processorName, sizeof(info->processorName));
    ReadTextValue(key, "Identifier", info->processorIdentifier, sizeof(info->processorIdentifier));
    DWORD type = REG_NONE, mhz = 0, length = sizeof(mhz);
    // The type and the size are both checked, as a value of another type could fill mhz only
    // partly.
    if (RegQueryValueExA(key, "~Mhz", nullptr, &type, reinterpret_cast<LPBYTE>(&mhz), &length) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && length == sizeof(mhz))
        info->processorMhz = mhz;
    RegCloseKey(key);
}

} // namespace

// Collects what Report_FormatSystemInfo prints, with no output of its own. The steps are
// independent: one that fails leaves its fields at zero or empty, and the rest are still filled.
void Report_GatherSystemInfo(SReportSystemInfo* info) {
    if (!info)
        return;
    // This is what gives failed queries their defaults, so it must come before the first of them.
    std::memset(info, 0, sizeof(*info));
    GetSystemTime(&info->date);
    Str_CopyN(info->programPath, sizeof(info->programPath), ProgramPath());
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof(version));
    // GetVersionExA reads this size to tell which form of the structure it was given, so it is set
    // before the call.
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version)) {
        info->osMajor = version.dwMajorVersion;
        info->osMinor = version.dwMinorVersion;
        info->osBuild = version.dwBuildNumber;
        info->osPlatformId = version.dwPlatformId;
        Str_CopyN(info->servicePack, sizeof(info->servicePack), version.szCSDVersion);
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    info->processorCount = system.dwNumberOfProcessors;
    info->processorType = system.dwProcessorType;
    ReadProcessorKey(info);
    GlobalMemoryStatus(&info->memory);
    // The result is kept beside the version, so that a failed query can be told from an answer of
    // "not installed".
    info->directXResult =
        DirectX_GetVersion(&info->directXVersion, info->directXText, sizeof(info->directXText));
}

namespace {

// Rounds up to whole megabytes: 0 stays 0, 1 byte gives 1 and 1048577 bytes give 2. Widening to 64
// bits first keeps the added amount from wrapping where size_t has 32 bits.
int MegabytesUp(size_t bytes) {
    return static_cast<int>((static_cast<uint64_t>(bytes) + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

// Prints from info and asks the system for nothing but the home folder, so a filled-in structure
// gives the same text on any machine with that folder.
void Report_FormatSystemInfo(CByteBuffer* report, const SReportSystemInfo& info) {
    Text_AppendFormat(report, "Date:\t%d-%02d-%02d %02d:%02d:%02d\n", info.date.wYear,
                      info.date.wMonth, info.date.wDay, info.date.wHour, info.date.wMinute,
                      info.date.wSecond);
    char path[MAX_PATH];
    // The program path usually lies below the user's folder, so it is shortened before it enters
    // the report.
    Report_HidePath(info.programPath, path, sizeof(path));
    Text_AppendFormat(report, "Module:\t%s\n", path[0] ? path : "Unknown");
    Text_AppendFormat(report, "OS:\t%i.%i.%i.%i %s\n", int(info.osMajor), int(info.osMinor),
                      int(info.osBuild), int(info.osPlatformId), info.servicePack);
    Text_AppendFormat(report, "CPU:\t%d processor(s), type %d.\n", int(info.processorCount),
                      int(info.processorType));
    if (info.hasProcessorKey) {
        // Surrounding blanks of the name are dropped.
        const char* name = info.processorName;
        while (*name == ' ' || *name == '\t')
            ++name;
        char trimmed[128];
        // The copy is needed because info is const. It is as large as processorName, so the name
        // is not cut.
        Str_CopyN(trimmed, sizeof(trimmed), name);
        size_t length = std::strlen(trimmed);
        // The length test stops at the start, so a name made only of blanks ends as an empty line.
        while (length > 0 && (trimmed[length - 1] == ' ' || trimmed[length - 1] == '\t'))
            trimmed[--length] = '\0';
        Text_AppendFormat(report, "\t%s\n", trimmed);
        Text_AppendFormat(report, "\t%s\n", info.processorIdentifier);
        Text_AppendFormat(report, "\t%i MHz\n", int(info.processorMhz));
    }
    const MEMORYSTATUS& m = info.memory;
    // The three pairs are total and available memory: physical, page file and virtual. The last
    // figure is the share of physical memory in use.
    Text_AppendFormat(report, "MEM:\t%d/%dMB, %d/%dMB, %d/%dMB, %i%%\n", MegabytesUp(m.dwTotalPhys),
                      MegabytesUp(m.dwAvailPhys), MegabytesUp(m.dwTotalPageFile),
                      MegabytesUp(m.dwAvailPageFile), MegabytesUp(m.dwTotalVirtual),
                      MegabytesUp(m.dwAvailVirtual), int(m.dwMemoryLoad));
    // The failure is tested first, because the version number means something only after a
    // successful query.
    if (FAILED(info.directXResult))
        Text_AppendFormat(report, "DX:\tUnknown version of DirectX installed\n");
    else if (info.directXVersion == 0)
        Text_AppendFormat(report, "DX:\tDirectX not installed.\n");
    else
        Text_AppendFormat(report, "DX:\tDirectX %s installed.\n", info.directXText);
}

void Report_AppendSystemInfo(CByteBuffer* report) {
    SReportSystemInfo info;
    Report_GatherSystemInfo(&info);
    Report_FormatSystemInfo(report, info);
}

// Composes the whole report in one go, with the system information supplied by the caller. A NULL
// text leaves the error section empty, and the rest still follows.
void Report_ComposeError(CByteBuffer* report, const char* text, const SReportSystemInfo& info) {
    Text_AppendFormat(report, "Error Report\n");
    Text_AppendFormat(report, "------------\n");
    Text_AppendFormat(report, "Build:\t%i.%i\n", 256, 1);
    Text_AppendFormat(report, "\n");
    Text_AppendFormat(report, "\n");
    Text_AppendFormat(report, "Error\n");
    Text_AppendFormat(report, "-----\n");
    // The text is data: appended as it stands, never formatted.
    Report_AppendHidingHome(report, text ? text : "");
    Text_AppendFormat(report, "\n");
    Text_AppendFormat(report, "\n");
    Text_AppendFormat(report, "\nSystem Informations\n");
    Text_AppendFormat(report, "-------------------\n");
    Report_FormatSystemInfo(report, info);
}
