// The report texts: the crash report from an injected process image (registers, code
// bytes, stack, modules), the system information and the error report.
#include "core/report.h"
#include "platform/win32/registry.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One readable stretch of the invented process memory: bytes[0] sits at base and the stretch ends
// just before base + bytes.size(). An address in no stretch counts as unreadable.
struct SFakeRegion {
    uintptr_t base;
    std::vector<uint8_t> bytes;
};

// FakeRead takes the first region that holds an address, so regions should not overlap; a later
// one would be hidden where they do.
std::vector<SFakeRegion> gRegions;
std::vector<PLATFORM_MODULE> gFakeModules;

// Returns how many bytes it copied: fewer than asked where the region ends early, 0 where no
// region holds the address. A read does not run on into a neighbouring region. With the fixture's
// library, 16 bytes asked at kCrashAddress give 8.
size_t FakeRead(const void* address, void* out, size_t size) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    for (const SFakeRegion& region : gRegions) {
        if (at < region.base || at >= region.base + region.bytes.size())
            continue;
        size_t readable = region.base + region.bytes.size() - at;
        size_t n = size < readable ? size : readable;
        std::memcpy(out, region.bytes.data() + (at - region.base), n);
        return n;
    }
    return 0;
}

// Fills at most maxModules entries and returns the number filled; modules beyond that limit are
// dropped and the caller is not told.
int FakeModules(PLATFORM_MODULE* modules, int maxModules) {
    int n = 0;
    for (const PLATFORM_MODULE& module : gFakeModules)
        if (n < maxModules)
            modules[n++] = module;
    return n;
}

PLATFORM_MODULE Module(uintptr_t base, uintptr_t size, const char* path, bool hasFile,
                       int64_t fileSize, DWORD stamp) {
    PLATFORM_MODULE module;
    // Clearing first matters for Path: strncpy below copies at most sizeof(Path) - 1 characters
    // and adds no terminator to a path that long, so the last byte must already be zero.
    std::memset(&module, 0, sizeof(module));
    module.Base = base;
    module.ImageSize = size;
    std::strncpy(module.Path, path, sizeof(module.Path) - 1);
    module.HasFile = hasFile;
    module.FileSize = fileSize;
    // 2026-03-04 05:06:13 UTC
    const uint64_t ticks = (1772600773ull + 11644473600ull) * 10000000ull;
    // FILETIME counts 100-nanosecond ticks from 1601, which lies 11644473600 seconds before the
    // Unix epoch. The first cast keeps the low 32 bits, the shift brings down the high ones.
    module.LastWriteTime.dwLowDateTime = static_cast<DWORD>(ticks);
    module.LastWriteTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    module.TimeStamp = stamp;
    return module;
}

// size must be at least 4, or the copy of the magic number writes past the vector. The bytes after
// it stay zero.
std::vector<uint8_t> ElfImage(size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    // The literal is split because a hex escape takes in the hex digits that follow it: written in
    // one piece, the E of ELF would become part of \x7f.
    std::memcpy(bytes.data(),
                "\x7f"
                "ELF",
                4);
    return bytes;
}

// Lays a word out low byte first, as x86-64 keeps it in memory: 0xabcdef becomes ef cd ab 00 00 00
// 00 00, and the stack dump has to print it as 0000000000abcdef again.
std::vector<uint8_t> Words(std::initializer_list<uint64_t> words) {
    std::vector<uint8_t> bytes;
    for (uint64_t word : words)
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return bytes;
}

// "%d/%d/%d %02d:%02d:%02d" with an even second, and nothing after it.
bool IsFileTime(const std::string& text, int year) {
    int month = 0, day = 0, y = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n stores the number of characters read so far and is not counted in the result, hence 6 for
    // seven arguments. Without it, text after the seconds would go unnoticed.
    if (std::sscanf(text.c_str(), "%d/%d/%d %2d:%2d:%2d%n", &month, &day, &y, &hour, &minute,
                    &second, &used) != 6)
        return false;
    // Month and day are held to their ranges and not to exact values, because the local zone can
    // move them. %2d also takes a single digit, so the colon three from the end is what proves
    // two-digit seconds: "05:06:2" has a 6 there.
    return static_cast<size_t>(used) == text.size() && y == year && month >= 1 && month <= 12 &&
           day >= 1 && day <= 31 && second % 2 == 0 && text[text.size() - 3] == ':';
}

// Goes by the buffer's length and not by a terminator, so a comparison covers exactly the bytes
// appended.
std::string Text(const CByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

const uintptr_t kProgramBase = 0x555500000000;
const uintptr_t kLibraryBase = 0x7f0000000000;
// The crash lies inside the library's range and not at its base, so naming libgame.so takes a
// range check, not a match of addresses.
const uintptr_t kCrashAddress = kLibraryBase + 0x1234;
const uintptr_t kStackTop = 0x7ffc00000000;

// Describes a crashed process as plain data, so that the expected report can be written out as
// text. A test changes record, context, signal or gRegions after SetUp and then calls
// ComposeCrash.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRegions.clear();
        gFakeModules.clear();
        gRegions.push_back({kProgramBase, ElfImage(64)});
        std::vector<uint8_t> library = ElfImage(0x1234 + 8);
        const uint8_t code[8] = {0x55, 0x48, 0x89, 0xe5, 0xc7, 0x00, 0x2a, 0x00};
        std::memcpy(library.data() + 0x1234, code, sizeof(code));
        gRegions.push_back({kLibraryBase, library});
        gFakeModules.push_back(Module(kProgramBase, 0x10000, "/home/tester/games/tiltora/tiltora",
                                      true, 123456, 0xdeadbeef));
        // With HasFile false the module's line ends after the time stamp: 0 bytes and no file
        // time.
        gFakeModules.push_back(Module(
            kLibraryBase, 0x10000, "/home/tester/games/tiltora/libgame.so", false, 0, 0x01020304));
        // No name: never listed.
        gFakeModules.push_back(Module(0x7f0000100000, 0x10000, "", false, 0, 0));
        // No readable image header: skipped.
        gFakeModules.push_back(Module(0x7f0000200000, 0x10000, "/usr/lib/libc.so.6", true, 99, 0));

        SReportSource source = {FakeRead, FakeModules, "/home/tester/games/tiltora/tiltora",
                                "/home/tester"};
        Report_SetSource(&source);

        std::memset(&record, 0, sizeof(record));
        std::memset(&context, 0, sizeof(context));
        std::memset(&signal, 0, sizeof(signal));
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        record.ExceptionAddress = reinterpret_cast<PVOID>(kCrashAddress);
        record.NumberParameters = 2;
        // For an access violation the first parameter is the kind of access, 1 for a write, and
        // the second the address touched. Together they make the line "Write to location
        // 0000000000000010".
        record.ExceptionInformation[0] = 1;
        record.ExceptionInformation[1] = 0x10;
        // The registers set here all hold different values, so two swapped columns in the dump
        // would show.
        context.Rax = 0x1111111111111111;
        context.Rbx = 0x2222222222222222;
        context.Rcx = 0x3333333333333333;
        context.Rdx = 0x4444444444444444;
        context.Rsi = 0x5555;
        context.Rdi = 0x6666;
        context.Rbp = 0x7777;
        // 40 bytes below the stack's top leave five 8-byte words to dump, one more than fits on a
        // line.
        context.Rsp = kStackTop - 40;
        context.Rip = kCrashAddress;
        context.R8 = 8;
        context.R15 = 15;
        context.EFlags = 0x10246;
        context.SegCs = 0x33;
        context.SegSs = 0x2b;
        signal.Signal = 11;
        signal.SignalCode = 1;
        signal.SignalName = "SIGSEGV";
        signal.StackTop = kStackTop;
        // These point at the fixture's own members, so a field changed after SetUp is seen by the
        // next ComposeCrash.
        pointers = {&record, &context, &signal};
        // Has to stay the last region pushed: other tests take the stack away with pop_back and
        // push their own.
        gRegions.push_back({kStackTop - 40, Words({1, 2, 3, 4, 0xabcdef})});
    }
    void TearDown() override { Report_SetSource(nullptr); }

    std::string ComposeCrash() {
        CByteBuffer report;
        Report_ComposeCrash(&report, &pointers);
        return Text(report);
    }

    EXCEPTION_RECORD record;
    CONTEXT context;
    PLATFORM_SIGNAL_INFO signal;
    EXCEPTION_POINTERS pointers;
};

TEST_F(ReportTest, CrashReportHoldsExceptionRegistersCodeStackAndModules) {
    const std::string text = ComposeCrash();
    const std::string expectedHead =
        "BugReport\n"
        "---------\n"
        "Build:\t1.0.0.1\n"
        "\n"
        "tiltora caused an Access Violation in module libgame.so at 0033:00007f0000001234.\n"
        "Signal:\tSIGSEGV (11), code 1\n"
        "Write to location 0000000000000010 caused an access violation.\n"
        "\n"
        "Registers:\n"
        "RAX=1111111111111111 CS=0033 RIP=00007f0000001234 EFLGS=00010246\n"
        "RBX=2222222222222222 SS=002b RSP=00007ffbffffffd8 RBP=0000000000007777\n"
        "RCX=3333333333333333 DS=0000 RSI=0000000000005555 FS=0000\n"
        "RDX=4444444444444444 ES=0000 RDI=0000000000006666 GS=0000\n"
        "R8=0000000000000008 R9=0000000000000000 R10=0000000000000000 R11=0000000000000000\n"
        "R12=0000000000000000 R13=0000000000000000 R14=0000000000000000 R15=000000000000000f\n"
        "\n"
        "Bytes at CS:RIP:\n"
        "55 48 89 e5 c7 00 2a 00 ?? ?? ?? ?? ?? ?? ?? ?? \n"
        "\n"
        "Stack dump:\n"
        // Five words up to the stack's top: the last line holds one and still ends.
        "00007ffbffffffd8: 0000000000000001 0000000000000002 0000000000000003 0000000000000004\n"
        "00007ffbfffffff8: 0000000000abcdef\n"
        "\n"
        "Module list: names, addresses, sizes, time stamps and file times:\n";
    // An ASSERT, because the substr below throws when the text is shorter than the head.
    ASSERT_EQ(text.substr(0, expectedHead.size()), expectedHead);
    const std::string modules = text.substr(expectedHead.size());
    const std::string first = "~/games/tiltora/tiltora, loaded at 0x0000555500000000 - 123456 "
                              "bytes - deadbeef - ";
    const std::string second = "~/games/tiltora/libgame.so, loaded at 0x00007f0000000000 - 0 "
                               "bytes - 01020304\n";
    // The first module line is checked in two parts: the fixed start as text, the file time after
    // it by its form, since that depends on the local zone. rfind from position 0 can match at the
    // very start and nowhere else.
    ASSERT_EQ(modules.rfind(first, 0), 0u) << modules;
    const size_t lineEnd = modules.find('\n');
    EXPECT_TRUE(IsFileTime(modules.substr(first.size(), lineEnd - first.size()), 2026)) << modules;
    // Comparing the whole rest also proves that the nameless module and the one without a readable
    // header add no line, and that nothing follows the list.
    EXPECT_EQ(modules.substr(lineEnd + 1), second);
    EXPECT_EQ(text.find("/home/tester"), std::string::npos);
}

TEST_F(ReportTest, CrashOutsideEveryModuleAndUnreadableMemory) {
    // A crash in memory no module holds, with an unreadable instruction and a stack that
    // cannot be read past its first two words.
    record.ExceptionCode = EXCEPTION_ILLEGAL_INSTRUCTION;
    // Without parameters there is neither a kind of access nor an address to tell, so the line
    // about the location has to be left out.
    record.NumberParameters = 0;
    record.ExceptionAddress = reinterpret_cast<PVOID>(uintptr_t(0x1000));
    context.Rip = 0x1000;
    // With no known top the dump has no end to aim for and goes on until a read fails or the size
    // limit is reached.
    signal.StackTop = 0;
    gRegions.pop_back();
    gRegions.push_back({kStackTop - 40, Words({7, 8})});
    const std::string text = ComposeCrash();
    EXPECT_NE(text.find("tiltora caused an Illegal Instruction in module Unknown at "
                        "0033:0000000000001000.\nSignal:"),
              std::string::npos)
        << text;
    // The lower-case words belong to the line about the location; the exception's own name is
    // spelt with capitals and would not match.
    EXPECT_EQ(text.find("access violation"), std::string::npos);
    EXPECT_NE(text.find("Bytes at CS:RIP:\n?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? \n"),
              std::string::npos);
    // The read fails in the middle of a line of four words. That line must still be ended, so that
    // the message starts on its own.
    EXPECT_NE(text.find("Stack dump:\n00007ffbffffffd8: 0000000000000007 0000000000000008\n"
                        "Exception encountered during stack dump.\n"),
              std::string::npos)
        << text;
}

TEST_F(ReportTest, LongStackIsCutAtEightKilobytes) {
    signal.StackTop = 0;
    gRegions.pop_back();
    // Twice the limit is readable here, so it is the limit that has to end the dump and not a
    // failed read.
    gRegions.push_back({kStackTop - 40, std::vector<uint8_t>(16384, 0x11)});
    const std::string text = ComposeCrash();
    const size_t dump = text.find("Stack dump:\n");
    const size_t end = text.find("\nModule list");
    ASSERT_NE(dump, std::string::npos);
    // 12 is the length of "Stack dump:\n". end is the newline of the blank line, so the slice
    // keeps the one that closes the last dump line and the count below equals the number of lines.
    const std::string lines = text.substr(dump + 12, end - dump - 12);
    // 8192 bytes are 1024 words, four a line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 256);
    EXPECT_EQ(lines.find("Exception"), std::string::npos);
}

// A name brings its own article, because the crash sentence puts it straight after "caused". A
// code without a name, 0 included, gets the fallback text and not a null pointer.
TEST(ReportNames, ExceptionNames) {
    struct {
        DWORD code;
        const char* name;
    } const rows[] = {
        {0xC0000005u, "an Access Violation"},     {0x80000002u, "a Datatype Misalignment"},
        {0xC000008Cu, "a Array Bounds Exceeded"}, {0xC0000094u, "an Integer Divide by Zero"},
        {0xC00000FDu, "a Stack Overflow"},        {0xE06D7363u, "a Microsoft C++ Exception"},
        {0x40000015u, "Unknown exception type"},  {0u, "Unknown exception type"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(Report_ExceptionName(row.code), row.name) << std::hex << row.code;
}

SReportSystemInfo SampleSystemInfo() {
    SReportSystemInfo info;
    std::memset(&info, 0, sizeof(info));
    // SYSTEMTIME puts the weekday third: 5 is Friday and 18 is the day of the month.
    info.date = {2026, 12, 5, 18, 7, 8, 9, 0};
    std::strcpy(info.programPath, "/home/tester/games/tiltora/tiltora");
    info.osMajor = 6;
    info.osMinor = 1;
    info.osBuild = 7601;
    // Printed as the fourth part of the system's number, 6.1.7601.2.
    info.osPlatformId = 2;
    std::strcpy(info.servicePack, "Service Pack 1");
    info.processorCount = 8;
    info.processorType = 8664;
    info.memory.dwTotalPhys = size_t(2048) * 1024 * 1024;
    info.memory.dwAvailPhys = size_t(1024) * 1024 * 1024 + 1; // rounds up
    info.memory.dwTotalPageFile = 0;
    info.memory.dwAvailPageFile = 0;
    info.memory.dwTotalVirtual = size_t(4096) * 1024 * 1024;
    info.memory.dwAvailVirtual = size_t(4000) * 1024 * 1024;
    info.memory.dwMemoryLoad = 50;
    info.directXResult = S_OK;
    // The line shows directXText and not this number: DirectXLineByDetection sets 0x00090000 and
    // still expects 8.1. Zero, however, turns the line into "not installed".
    info.directXVersion = 0x00080100;
    std::strcpy(info.directXText, "8.1");
    return info;
}

// Sets no memory reader and no module list, since the tests here compose no crash report. What
// they need is the home folder, which is shown as ~.
class ReportSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        SReportSource source = {nullptr, nullptr, "/home/tester/games/tiltora/tiltora",
                                "/home/tester"};
        Report_SetSource(&source);
    }
    void TearDown() override { Report_SetSource(nullptr); }
};

TEST_F(ReportSystemTest, SystemInformationLines) {
    CByteBuffer report;
    Report_FormatSystemInfo(&report, SampleSystemInfo());
    // A memory pair is total/available in whole megabytes: 1024 MB and one byte show as 1025. A
    // page file of size zero must print as 0/0MB.
    EXPECT_EQ(Text(report), "Date:\t2026-12-18 07:08:09\n"
                            "Module:\t~/games/tiltora/tiltora\n"
                            "OS:\t6.1.7601.2 Service Pack 1\n"
                            "CPU:\t8 processor(s), type 8664.\n"
                            "MEM:\t2048/1025MB, 0/0MB, 4096/4000MB, 50%\n"
                            "DX:\tDirectX 8.1 installed.\n");
}

TEST_F(ReportSystemTest, DirectXLineByDetection) {
    struct {
        const char* name;
        HRESULT result;
        DWORD version;
        const char* line;
    } const rows[] = {
        {"detected", S_OK, 0x00090000, "DX:\tDirectX 8.1 installed.\n"},
        {"none found", S_OK, 0, "DX:\tDirectX not installed.\n"},
        {"detection failed", E_FAIL, 0, "DX:\tUnknown version of DirectX installed\n"},
    };
    for (const auto& row : rows) {
        // A new sample for each row, so that no row sees the values of the one before.
        SReportSystemInfo info = SampleSystemInfo();
        info.directXResult = row.result;
        info.directXVersion = row.version;
        CByteBuffer report;
        Report_FormatSystemInfo(&report, info);
        const std::string text = Text(report);
        // The slice runs to the end of the text, so this also checks that the DirectX line is the
        // last.
        EXPECT_EQ(text.substr(text.find("DX:")), row.line) << row.name;
    }
}

TEST_F(ReportSystemTest, ErrorReportKeepsTheTextLiteralAndHidesTheHomeFolder) {
    // A text with conversions: appended as it stands, never used as a format.
    const char* errorText = "Could not open /home/tester/.local/share/x %s%n%x%d\r\n";
    CByteBuffer report;
    Report_ComposeError(&report, errorText, SampleSystemInfo());
    const std::string text = Text(report);
    // The home folder stands in the middle of a sentence here, so it has to be replaced inside
    // running text as well, not just at the start of a path.
    const std::string expectedHead = "Error Report\n"
                                     "------------\n"
                                     "Build:\t256.1\n"
                                     "\n"
                                     "\n"
                                     "Error\n"
                                     "-----\n"
                                     "Could not open ~/.local/share/x %s%n%x%d\r\n"
                                     "\n"
                                     "\n"
                                     "\nSystem Informations\n"
                                     "-------------------\n"
                                     "Date:\t2026-12-18 07:08:09\n";
    EXPECT_EQ(text.substr(0, expectedHead.size()), expectedHead);
    EXPECT_EQ(text.find("/home/tester"), std::string::npos);
}

// Comparing the first characters alone would turn /home/testers/a into ~s/a. The folder counts as
// a match where the path ends or a slash follows.
TEST_F(ReportSystemTest, HomeFolderOnlyAsAWholePathPrefix) {
    struct {
        const char* path;
        const char* shown;
    } const rows[] = {
        {"/home/tester", "~"},
        {"/home/tester/a", "~/a"},
        {"/home/testers/a", "/home/testers/a"}, // another user's folder
        {"/usr/lib/x.so", "/usr/lib/x.so"},
        {"", ""},
    };
    for (const auto& row : rows) {
        char out[MAX_PATH];
        Report_HidePath(row.path, out, sizeof(out));
        EXPECT_STREQ(out, row.shown) << row.path;
    }
}

TEST_F(ReportSystemTest, ProcessorLinesComeFromTheHardwareKey) {
    testsupport::ScratchDir scratch("report-cpuinfo");
    const std::string cpuinfo = scratch.File("cpuinfo");
    // The model name has spaces at both ends, which must be trimmed, and 3191.998 must be rounded
    // to 3192 MHz; cutting off the fraction would give 3191.
    const std::string text = "processor\t: 0\n"
                             "vendor_id\t: GenuineIntel\n"
                             "cpu family\t: 6\n"
                             "model\t\t: 158\n"
                             "model name\t:  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz \n"
                             "stepping\t: 10\n"
                             "cpu MHz\t\t: 3191.998\n";
    testsupport::WriteFileBytes(cpuinfo, std::vector<uint8_t>(text.begin(), text.end()));
    struct {
        const char* name;
        std::string path;
        const char* lines; // what follows the "CPU:" line, up to "MEM:"
    } const rows[] = {
        {"the key opens", cpuinfo,
         "\tIntel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
         "\tIntel64 Family 6 Model 158 Stepping 10\n"
         "\t3192 MHz\n"},
        {"no processor is described", scratch.File("missing"), ""},
    };
    for (const auto& row : rows) {
        Platform_SetCpuInfoPath(row.path.c_str());
        SReportSystemInfo info;
        Report_GatherSystemInfo(&info);
        // Reset before the checks: the ASSERT below leaves the test at once, and later tests would
        // then still read this path.
        Platform_SetCpuInfoPath(nullptr);
        CByteBuffer report;
        Report_FormatSystemInfo(&report, info);
        const std::string shown = Text(report);
        const size_t cpu = shown.find("CPU:\t");
        ASSERT_NE(std::string::npos, cpu) << row.name;
        // Starts behind the newline of the "CPU:" line. For the row without a processor "MEM:"
        // follows directly, so the slice is empty.
        const size_t lines = shown.find('\n', cpu) + 1;
        EXPECT_EQ(row.lines, shown.substr(lines, shown.find("MEM:\t") - lines)) << row.name;
    }
}

// The limit holds for one append: a formatted piece of 3000 characters leaves its first 1024 in
// the buffer.
TEST(ReportText, PiecesAreCutAt1024Characters) {
    CByteBuffer report;
    std::string longText(3000, 'x');
    Text_AppendFormat(&report, "%s", longText.c_str());
    EXPECT_EQ(report.length, 1024);
    // The buffer keeps room ahead for the next pieces.
    EXPECT_GE(report.capacity - report.length, 10000 - 1024);
}

TEST(ReportText, FixedBufferNeverGrows) {
    CByteBuffer fixed;
    ASSERT_EQ(fixed.Reserve(64), 1);
    Report_SetFixedBuffer(&fixed);
    // Ten pieces of 10 characters do not fit in 64 bytes. An unchanged block and capacity show
    // that the buffer was not reallocated on the way.
    uint8_t* const block = fixed.data;
    for (int i = 0; i < 10; ++i)
        Text_AppendFormat(&fixed, "%s", "0123456789");
    EXPECT_EQ(fixed.data, block);
    EXPECT_EQ(fixed.capacity, 64);
    // Six pieces fit whole, 60 characters, and the seventh is cut to 3. The rest add nothing, and
    // the length stops one short of the capacity.
    EXPECT_EQ(fixed.length, 63);
    // The registered buffer is a local and must be unregistered before it goes. The checks since
    // then are EXPECTs, so a failure still reaches this line.
    Report_SetFixedBuffer(nullptr);
}

TEST(ReportText, FileTimeAtTwoSecondSteps) {
    // 2026-03-04 05:06:13 UTC; whatever the local zone, the odd second becomes even.
    const uint64_t ticks = (1772600773ull + 11644473600ull) * 10000000ull;
    FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    char text[64];
    Report_FormatFileTime(text, sizeof(text), time);
    EXPECT_TRUE(IsFileTime(text, 2026)) << text;
    // 13 seconds go down to 12, not up to 14. Present-day zones differ by whole minutes, so the
    // seconds are the same in all of them.
    EXPECT_EQ(std::string(text).substr(std::strlen(text) - 2), "12") << text;
}

} // namespace
