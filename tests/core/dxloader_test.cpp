// The DirectX runtime loader, the version detection and the start-up decision.
#include "core/dxloader.h"

#include "core/strsafe.h"
#include "platform/win32/dialogs.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// --- Loading ----------------------------------------------------------------------------

std::set<std::string> gMissingLibraries;
// Names listed here make FakeProc answer null, and the library set above does the same for
// FakeLoad.
std::set<std::string> gMissingEntryPoints;
// Successful loads minus frees, so 0 means that every module handed out has been released again.
int gLoadedCount = 0;

void FakeEntry() {}

// The handle is the address of a new string, which gives each module a distinct non-null value.
// FakeFree has to delete it, so each load needs exactly one matching free.
HMODULE FakeLoad(LPCSTR name) {
    if (gMissingLibraries.count(name))
        return nullptr;
    ++gLoadedCount;
    return reinterpret_cast<HMODULE>(new std::string(name));
}
FARPROC FakeProc(HMODULE, LPCSTR name) {
    // The module is ignored, so a listed name is missing from whichever library is asked for it.
    return gMissingEntryPoints.count(name) ? nullptr : reinterpret_cast<FARPROC>(FakeEntry);
}
BOOL FakeFree(HMODULE module) {
    --gLoadedCount;
    delete reinterpret_cast<std::string*>(module);
    return TRUE;
}

// Routes the loader through the fakes, with empty missing sets and a zero count for each test.
class DxRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        gMissingLibraries.clear();
        gMissingEntryPoints.clear();
        gLoadedCount = 0;
        SDxLibraryCalls calls = {FakeLoad, FakeProc, FakeFree};
        DxRuntime_SetLibraryCalls(&calls);
    }
    void TearDown() override {
        // Unloading has to come before the calls are reset: a module still loaded here is a heap
        // string that only FakeFree can release.
        DxRuntime_Unload();
        DxRuntime_SetLibraryCalls(nullptr);
    }
};

// Each failing row lacks a single library or entry point. An entry point can only be found missing
// after its library has loaded, so those rows also check that the modules already loaded are freed
// again.
TEST_F(DxRuntimeTest, AnythingMissingUnloadsEverything) {
    struct {
        const char* name;
        const char* missingLibrary;
        const char* missingEntry;
        int loaded;
    } const rows[] = {
        {"all there", nullptr, nullptr, 1},
        {"no d3d8", "d3d8.dll", nullptr, 0},
        {"no dinput8", "dinput8.dll", nullptr, 0},
        {"no DirectSoundCreate8", nullptr, "DirectSoundCreate8", 0},
        {"no Direct3DCreate8", nullptr, "Direct3DCreate8", 0},
    };
    for (const auto& row : rows) {
        gMissingLibraries.clear();
        gMissingEntryPoints.clear();
        if (row.missingLibrary)
            gMissingLibraries.insert(row.missingLibrary);
        if (row.missingEntry)
            gMissingEntryPoints.insert(row.missingEntry);
        EXPECT_EQ(DxRuntime_Load(), row.loaded) << row.name;
        if (row.loaded) {
            // One module each for Direct3D, DirectSound and DirectInput.
            EXPECT_EQ(gLoadedCount, 3) << row.name;
            EXPECT_NE(gDirect3DCreate8, nullptr);
            EXPECT_NE(gDirectSoundCreate8, nullptr);
            EXPECT_NE(gDirectInput8Create, nullptr);
        } else {
            EXPECT_EQ(gLoadedCount, 0) << row.name;
            EXPECT_EQ(gD3D8Library, nullptr);
            EXPECT_EQ(gDirect3DCreate8, nullptr);
            EXPECT_EQ(gDirectInput8Create, nullptr);
        }
        // This also runs after a failed load, where nothing is left to free. The count must then
        // stay 0 and not drop to -1.
        DxRuntime_Unload();
        EXPECT_EQ(gLoadedCount, 0) << row.name;
        EXPECT_EQ(gDirectSoundCreate8, nullptr);
    }
}

// Runs without the fixture and so without the fakes: the pointers found by name must equal the
// addresses of the functions linked into the test.
TEST(DxRuntime, TheLayersLibrariesGiveItsOwnCreateFunctions) {
    ASSERT_EQ(DxRuntime_Load(), 1);
    EXPECT_EQ(gDirect3DCreate8, &Direct3DCreate8);
    EXPECT_EQ(gDirectSoundCreate8, &DirectSoundCreate8);
    EXPECT_EQ(gDirectInput8Create, &DirectInput8Create);
    DxRuntime_Unload();
    EXPECT_EQ(gDirect3DCreate8, nullptr);
    EXPECT_EQ(gD3D8Library, nullptr);
}

// --- Versions ----------------------------------------------------------------------------

std::map<std::string, uint64_t> gFileVersions;

// Packs four 16-bit parts with the most significant first, so that plain integer comparison orders
// versions. V(4, 7, 0, 700) gives 0x00040007000002BC. A part above 65535 would spill into its
// neighbour.
uint64_t V(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | uint64_t(d);
}

// Looks up the bare file name, so the table works whatever folder the path names. A file without
// an entry fails with E_FAIL, which is how a row says that it is absent.
HRESULT FakeFileVersion(const char* path, uint64_t* version) {
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    auto found = gFileVersions.find(name);
    if (found == gFileVersions.end())
        return E_FAIL;
    *version = found->second;
    return S_OK;
}

// The rows sit on the thresholds: ddraw 5.1.2258.399 still means 7.0, while build part 400 means
// 8.0. A d3d9.dll of version 0 is enough for 9.0, so its presence decides and not its number.
TEST(DxVersion, FileTable) {
    struct {
        const char* name;
        std::map<std::string, uint64_t> files;
        DWORD major, minor;
        char letter;
    } const rows[] = {
        {"nothing", {}, 0, 0, ' '},
        {"DirectX 7 ddraw", {{"ddraw.dll", V(4, 7, 0, 700)}}, 7, 0, ' '},
        {"8.0 on a 5.x ddraw", {{"ddraw.dll", V(5, 1, 2258, 400)}}, 8, 0, ' '},
        {"5.x ddraw below 8.0", {{"ddraw.dll", V(5, 1, 2258, 399)}}, 7, 0, ' '},
        {"8.1", {{"d3d8.dll", V(5, 1, 2600, 881)}}, 8, 1, ' '},
        {"8.1a", {{"d3d8.dll", V(5, 1, 2600, 901)}}, 8, 1, 'a'},
        {"8.1a on a 4.x file", {{"d3d8.dll", V(4, 8, 1, 901)}}, 8, 1, 'a'},
        {"d3d9 of any version", {{"d3d8.dll", V(5, 1, 2600, 881)}, {"d3d9.dll", 0}}, 9, 0, ' '},
    };
    DirectX_SetFileVersionReader(FakeFileVersion);
    for (const auto& row : rows) {
        gFileVersions = row.files;
        // Values that no row expects, so an output left unwritten shows up, even in the row
        // without files.
        DWORD major = 99, minor = 99;
        char letter = '?';
        EXPECT_EQ(DirectX_VersionFromFiles(&major, &minor, &letter), S_OK) << row.name;
        EXPECT_EQ(major, row.major) << row.name;
        EXPECT_EQ(minor, row.minor) << row.name;
        EXPECT_EQ(letter, row.letter) << row.name;
    }
    // The reader is global, and the next test needs the real one.
    DirectX_SetFileVersionReader(nullptr);
}

TEST(DxVersion, ThisPlatformReportsDirectX81BothWays) {
    DWORD major = 0, minor = 0;
    char letter = '?';
    ASSERT_EQ(DirectX_VersionFromDxDiag(&major, &minor, &letter), S_OK);
    EXPECT_EQ(major, 8u);
    EXPECT_EQ(minor, 1u);
    EXPECT_EQ(letter, ' ');
    ASSERT_EQ(DirectX_VersionFromFiles(&major, &minor, &letter), S_OK);
    EXPECT_EQ(major, 8u);
    EXPECT_EQ(minor, 1u);
    DWORD packed = 0;
    char text[64];
    ASSERT_EQ(DirectX_GetVersion(&packed, text, sizeof(text)), S_OK);
    // The major version is in the high word and the minor in bits 8 to 15, so 8.1 becomes
    // 0x00080100.
    EXPECT_EQ(packed, 0x00080100u);
    EXPECT_STREQ(text, "8.1");
    // Cut to the text size.
    char small[3];
    // Three bytes hold two characters and the terminator. Unlike Str_CopyN, this call reports
    // success for a cut text.
    ASSERT_EQ(DirectX_GetVersion(&packed, small, sizeof(small)), S_OK);
    EXPECT_STREQ(small, "8.");
}

TEST(DxVersion, CompareAndBoundedText) {
    // Each version is passed low word first. Here the high words are both 1, so the low words 5
    // and 4 decide.
    EXPECT_EQ(Version_Compare(5, 1, 4, 1), 1);
    EXPECT_EQ(Version_Compare(9, 1, 0, 2), -1); // the high word decides first
    EXPECT_EQ(Version_Compare(3, 3, 3, 3), 0);
    uint64_t version = 0;
    EXPECT_EQ(File_GetVersion(nullptr, &version), E_INVALIDARG);
    // The file exists but is no Windows module with a version resource, so the result is E_FAIL
    // and not E_INVALIDARG.
    EXPECT_EQ(File_GetVersion("/proc/self/exe", &version), E_FAIL);
    char out[4];
    // "abc" and its terminator fill the four bytes exactly. One more character is cut off and
    // reported, with the buffer still terminated.
    EXPECT_EQ(Str_CopyN(out, sizeof(out), "abc"), S_OK);
    EXPECT_EQ(Str_CopyN(out, sizeof(out), "abcd"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(Str_CopyN(out, 0, "a"), E_INVALIDARG);
    EXPECT_EQ(Str_FormatN(out, sizeof(out), "%d", 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(out, "123");
    // A size above INT_MAX is refused outright, which matters here because the real buffer has
    // only four bytes.
    EXPECT_EQ(Str_FormatN(out, size_t(0x80000000u), "%d", 1), E_INVALIDARG);
}

// --- The start-up decision -----------------------------------------------------------------

int gRuntimeLoads = 1;
// Same layout as the packed result of DirectX_GetVersion: 0x00080100 is 8.1.
DWORD gPackedVersion = 0x00080100;
INT_PTR gDialogAnswer = IDC_CONTINUE;
int gDialogsShown = 0;
std::string gDialogVersionText;

int FakeLoadRuntime() {
    return gRuntimeLoads;
}
HRESULT FakeGetVersion(DWORD* packed, char* text, size_t size) {
    *packed = gPackedVersion;
    // The low byte is not printed, so 0x00070100 reads "7.1".
    Str_FormatN(text, size, "%d.%d", int(gPackedVersion >> 16), int((gPackedVersion >> 8) & 0xFF));
    return S_OK;
}
// Stands in for the modal dialog: it counts the call, keeps a copy of the text and returns the
// prepared answer at once.
INT_PTR FakeDialog(HWND, const char* text) {
    ++gDialogsShown;
    gDialogVersionText = text;
    return gDialogAnswer;
}

// The user is asked when a library is missing, even at version 9.0, or when the version is below
// 8.0. In the 8.0 row the prepared answer is IDCANCEL, yet start-up goes on, because no dialog is
// shown. An answer of -1 counts as Exit.
TEST(DxCheck, DecisionTable) {
    struct {
        const char* name;
        int loads;
        DWORD packed;
        INT_PTR answer;
        int dialogs;
        int goesOn;
    } const rows[] = {
        {"all there, 8.1", 1, 0x00080100, IDC_CONTINUE, 0, 1},
        {"all there, exactly 8.0", 1, 0x00080000, IDCANCEL, 0, 1},
        {"library missing, Continue", 0, 0x00090000, IDC_CONTINUE, 1, 1},
        {"library missing, Exit", 0, 0x00090000, IDCANCEL, 1, 0},
        {"version 7.0, Continue", 1, 0x00070000, IDC_CONTINUE, 1, 1},
        {"version 7.0, Exit", 1, 0x00070000, IDCANCEL, 1, 0},
        {"no DirectX, dialog not shown", 1, 0, -1, 1, 0},
    };
    SDxCheckSteps steps = {FakeLoadRuntime, FakeGetVersion, FakeDialog};
    for (const auto& row : rows) {
        gRuntimeLoads = row.loads;
        gPackedVersion = row.packed;
        gDialogAnswer = row.answer;
        gDialogsShown = 0;
        EXPECT_EQ(DirectX_CheckAtStartup(nullptr, &steps), row.goesOn) << row.name;
        EXPECT_EQ(gDialogsShown, row.dialogs) << row.name;
    }
    gRuntimeLoads = 1;
    // A version below 8.0 forces the dialog, so that the text handed to it can be checked.
    gPackedVersion = 0x00070100;
    DirectX_CheckAtStartup(nullptr, &steps);
    EXPECT_EQ(gDialogVersionText, "7.1");
}

// --- Dialog 113 itself, headless -----------------------------------------------------------

int gClickId = 0;
std::string gShownVersion;

// Runs from the dialog loop in place of a user. The text is read before the click, because the
// click ends the dialog.
void ClickThrough(HWND dialog) {
    char text[64] = "";
    GetDlgItemTextA(dialog, IDC_DIRECTX_VERSION, text, sizeof(text));
    gShownVersion = text;
    Platform_DialogClickButton(dialog, gClickId);
}

TEST(DxVersionDialog, ShowsTheVersionAndAnswersWithTheButton) {
    Platform_SetDialogsHeadless(true);
    Platform_SetDialogLoopHook(ClickThrough);
    // Both buttons are tried, since DoModal has to return the id of the one clicked.
    for (int id : {IDC_CONTINUE, IDCANCEL}) {
        gClickId = id;
        gShownVersion.clear();
        CDxVersionDlg dialog("7.0a");
        EXPECT_EQ(dialog.DoModal(nullptr), id);
        EXPECT_EQ(gShownVersion, "7.0a");
    }
    // The hook is global and would otherwise click through dialogs of later tests.
    Platform_SetDialogLoopHook(nullptr);
}

} // namespace
