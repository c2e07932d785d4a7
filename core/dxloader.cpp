/*
 * Loads the Direct3D 8, DirectSound 8 and DirectInput 8 libraries as one all-or-nothing set, and
 * works out which DirectX version is installed. DxRuntime_Load fills the global handles and
 * creation functions, and DxRuntime_Unload clears them, also when a load fails halfway.
 * DirectX_GetVersion asks the DxDiag COM provider first and turns to the version numbers of system
 * files only when that fails. Library calls and file version reads go through replaceable function
 * pointers, so a replacement has to be set before the call it is meant to affect.
 */
#include "core/dxloader.h"

#include "core/strsafe.h"
#include "platform/d3d8/dxdiag.h"
#include "platform/win32/libraries.h"
#include "platform/win32/version.h"

#include <cstdlib>
#include <cstring>

PFN_DIRECT3DCREATE8 gDirect3DCreate8 = nullptr;
PFN_DIRECTSOUNDCREATE8 gDirectSoundCreate8 = nullptr;
PFN_DIRECTINPUT8CREATE gDirectInput8Create = nullptr;
HMODULE gD3D8Library = nullptr;
HMODULE gDSoundLibrary = nullptr;
HMODULE gDInput8Library = nullptr;

namespace {

HMODULE RealLoadLibrary(LPCSTR name) {
    return LoadLibraryA(name);
}
FARPROC RealGetProcAddress(HMODULE module, LPCSTR name) {
    return GetProcAddress(module, name);
}
BOOL RealFreeLibrary(HMODULE module) {
    return FreeLibrary(module);
}

const SDxLibraryCalls kRealLibraryCalls = {RealLoadLibrary, RealGetProcAddress, RealFreeLibrary};
SDxLibraryCalls gLibraryCalls = kRealLibraryCalls;
DxFileVersionReader gFileVersionReader = File_GetVersion;

template <typename T>
T EntryPoint(HMODULE module, const char* name) {
    // A missing export stays null through both casts, and DxRuntime_Load tests for that.
    FARPROC address = gLibraryCalls.getProcAddress(module, name);
    return reinterpret_cast<T>(reinterpret_cast<void*>(address));
}

} // namespace

// The table is copied, so the caller's struct need not outlive the call. Modules are freed through
// whichever table is set at that moment, so change it only while nothing is loaded.
void DxRuntime_SetLibraryCalls(const SDxLibraryCalls* calls) {
    gLibraryCalls = calls ? *calls : kRealLibraryCalls;
}

int DxRuntime_Load() {
    gD3D8Library = gLibraryCalls.loadLibrary("d3d8.dll");
    gDSoundLibrary = gLibraryCalls.loadLibrary("dsound.dll");
    gDInput8Library = gLibraryCalls.loadLibrary("dinput8.dll");
    // All three loads have been tried by now, so any mix of null and valid handles can reach
    // DxRuntime_Unload.
    if (!gD3D8Library || !gDSoundLibrary || !gDInput8Library) {
        DxRuntime_Unload();
        return 0;
    }
    gDirect3DCreate8 = EntryPoint<PFN_DIRECT3DCREATE8>(gD3D8Library, "Direct3DCreate8");
    gDirectSoundCreate8 = EntryPoint<PFN_DIRECTSOUNDCREATE8>(gDSoundLibrary, "DirectSoundCreate8");
    gDirectInput8Create = EntryPoint<PFN_DIRECTINPUT8CREATE>(gDInput8Library, "DirectInput8Create");
    if (!gDirect3DCreate8 || !gDirectSoundCreate8 || !gDirectInput8Create) {
        DxRuntime_Unload();
        return 0;
    }
    return 1;
}

void DxRuntime_Unload() {
    // Pointers to the globals let the loop null the handles themselves. Null handles are skipped,
    // which makes a second call, or one after a partial load, harmless.
    HMODULE* libraries[] = {&gD3D8Library, &gDSoundLibrary, &gDInput8Library};
    for (HMODULE* library : libraries) {
        if (*library)
            gLibraryCalls.freeLibrary(*library);
        *library = nullptr;
    }
    // These addresses point into the modules just freed and would dangle if kept.
    gDirect3DCreate8 = nullptr;
    gDirectSoundCreate8 = nullptr;
    gDirectInput8Create = nullptr;
}

// --- Version detection -------------------------------------------------------------------

int Version_Compare(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh) {
    if (aHigh != bHigh)
        return aHigh < bHigh ? -1 : 1;
    if (aLow != bLow)
        return aLow < bLow ? -1 : 1;
    return 0;
}

// *version is written only on success; on failure it keeps the caller's value.
HRESULT File_GetVersion(const char* path, uint64_t* version) {
    if (!path || !version)
        return E_INVALIDARG;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return E_FAIL;
    void* block = std::malloc(size);
    if (!block)
        return E_OUTOFMEMORY;
    HRESULT result = E_FAIL;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    // VerQueryValueA returns a pointer into block, so the numbers must be copied out before the
    // block is freed.
    if (GetFileVersionInfoA(path, handle, size, block) &&
        VerQueryValueA(block, "\\", reinterpret_cast<LPVOID*>(&fixed), &fixedLength) && fixed &&
        fixedLength >= sizeof(VS_FIXEDFILEINFO)) {
        *version = (static_cast<uint64_t>(fixed->dwFileVersionMS) << 32) | fixed->dwFileVersionLS;
        result = S_OK;
    }
    std::free(block);
    return result;
}

void DirectX_SetFileVersionReader(DxFileVersionReader reader) {
    gFileVersionReader = reader ? reader : File_GetVersion;
}

namespace {

constexpr uint64_t FileVersion(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | uint64_t(d);
}

struct SVersionRow {
    const char* file;
    uint64_t threshold;     // for a file of major part 4 (or the only one)
    uint64_t thresholdFive; // for a file of major part 5; 0: the row has one threshold
    DWORD major, minor;
    char letter;
};

// Later rows replace the answer of earlier ones.
const SVersionRow kVersionRows[] = {
    {"ddraw.dll", FileVersion(4, 2, 0, 95), 0, 1, 0, ' '},
    {"ddraw.dll", FileVersion(4, 3, 0, 1096), 0, 2, 0, ' '},
    {"ddraw.dll", FileVersion(4, 4, 0, 68), 0, 3, 0, ' '},
    {"d3drg8x.dll", FileVersion(4, 4, 0, 70), 0, 3, 0, 'a'},
    {"ddraw.dll", FileVersion(4, 5, 0, 155), 0, 5, 0, ' '},
    {"ddraw.dll", FileVersion(4, 6, 0, 318), 0, 6, 0, ' '},
    {"ddraw.dll", FileVersion(4, 6, 0, 436), 0, 6, 1, ' '},
    {"dplayx.dll", FileVersion(4, 6, 3, 518), 0, 6, 1, 'a'},
    {"ddraw.dll", FileVersion(4, 7, 0, 700), 0, 7, 0, ' '},
    {"dinput.dll", FileVersion(4, 7, 0, 716), 0, 7, 0, 'a'},
    {"ddraw.dll", FileVersion(4, 8, 0, 400), FileVersion(5, 1, 2258, 400), 8, 0, ' '},
    {"d3d8.dll", FileVersion(4, 8, 1, 881), FileVersion(5, 1, 2600, 881), 8, 1, ' '},
    {"d3d8.dll", FileVersion(4, 8, 1, 901), FileVersion(5, 1, 2600, 901), 8, 1, 'a'},
    {"mpg2splt.ax", FileVersion(6, 3, 1, 885), 0, 8, 1, 'b'},
    {"dpnet.dll", FileVersion(4, 9, 0, 134), FileVersion(5, 2, 3677, 134), 8, 2, ' '},
    {"d3d9.dll", 0, 0, 9, 0, ' '},
};

bool MeetsThreshold(const SVersionRow& row, uint64_t version) {
    uint64_t threshold = row.threshold;
    if (row.thresholdFive != 0 && (version >> 48) >= 5)
        threshold = row.thresholdFive;
    return Version_Compare(static_cast<DWORD>(version), static_cast<DWORD>(version >> 32),
                           static_cast<DWORD>(threshold), static_cast<DWORD>(threshold >> 32)) >= 0;
}

// The first character of a string property, as a narrow letter (' ' when none).
char LetterOf(const VARIANT& value) {
    if (value.vt != VT_BSTR || !value.bstrVal || value.bstrVal[0] == 0)
        return ' ';
    WCHAR c = value.bstrVal[0];
    return c > 0 && c < 128 ? static_cast<char>(c) : ' ';
}

} // namespace

// With valid pointers this returns S_OK even when no row matches; 0.0 with letter ' ' then means
// nothing was recognised.
HRESULT DirectX_VersionFromFiles(DWORD* major, DWORD* minor, char* letter) {
    if (!major || !minor || !letter)
        return E_INVALIDARG;
    *major = 0;
    *minor = 0;
    *letter = ' ';
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    // When the buffer is too small the call returns the size it needs, so a length at or above the
    // buffer size means the folder was not written.
    if (length == 0 || length >= sizeof(folder))
        return S_OK;
    // A row that fails does not end the search. The d3d9.dll row has threshold 0, so any readable
    // version of that file gives 9.0 whatever the earlier rows found.
    for (const SVersionRow& row : kVersionRows) {
        char path[MAX_PATH];
        if (Str_FormatN(path, sizeof(path), "%s\\%s", folder, row.file) != S_OK)
            continue;
        uint64_t version = 0;
        if (FAILED(gFileVersionReader(path, &version)) || !MeetsThreshold(row, version))
            continue;
        *major = row.major;
        *minor = row.minor;
        *letter = row.letter;
    }
    return S_OK;
}

// On E_FAIL some outputs may already be set. DirectX_GetVersion can still pass the same variables
// on, because DirectX_VersionFromFiles resets all three first.
HRESULT DirectX_VersionFromDxDiag(DWORD* major, DWORD* minor, char* letter) {
    if (!major || !minor || !letter)
        return E_INVALIDARG;
    HRESULT comResult = CoInitialize(nullptr);
    // S_FALSE, for COM already initialised on this thread, counts as success and also needs its
    // CoUninitialize. A failed call must not be balanced, but the query is still tried, since COM
    // may be running in another mode.
    bool enteredCom = SUCCEEDED(comResult);
    bool haveMajor = false, haveMinor = false, haveLetter = false;
    IDxDiagProvider* provider = nullptr;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* systemInfo = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDxDiagProvider, reinterpret_cast<LPVOID*>(&provider)))) {
        DXDIAG_INIT_PARAMS params;
        std::memset(&params, 0, sizeof(params));
        params.dwSize = sizeof(params);
        params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
        params.bAllowWHQLChecks = FALSE;
        if (SUCCEEDED(provider->Initialize(&params)) &&
            SUCCEEDED(provider->GetRootContainer(&root)) &&
            SUCCEEDED(root->GetChildContainer(L"DxDiag_SystemInfo", &systemInfo))) {
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(systemInfo->GetProp(L"dwDirectXVersionMajor", &value)) &&
                value.vt == VT_UI4) {
                *major = value.ulVal;
                haveMajor = true;
            }
            // Clearing between queries frees what the last property held; for the letter, LetterOf
            // has already copied the character out.
            VariantClear(&value);
            if (SUCCEEDED(systemInfo->GetProp(L"dwDirectXVersionMinor", &value)) &&
                value.vt == VT_UI4) {
                *minor = value.ulVal;
                haveMinor = true;
            }
            VariantClear(&value);
            if (SUCCEEDED(systemInfo->GetProp(L"szDirectXVersionLetter", &value)) &&
                value.vt == VT_BSTR) {
                *letter = LetterOf(value);
                // An empty string counts as an answer too: the version simply has no letter.
                haveLetter = true;
            }
            VariantClear(&value);
        }
    }
    // The interfaces must be released before CoUninitialize, which can unload the library that
    // implements them.
    if (systemInfo)
        systemInfo->Release();
    if (root)
        root->Release();
    if (provider)
        provider->Release();
    if (enteredCom)
        CoUninitialize();
    return haveMajor && haveMinor && haveLetter ? S_OK : E_FAIL;
}

HRESULT DirectX_GetVersion(DWORD* packed, char* text, size_t textSize) {
    if (packed)
        *packed = 0;
    if (text && textSize > 0)
        text[0] = '\0';
    DWORD major = 0, minor = 0;
    char letter = ' ';
    if (FAILED(DirectX_VersionFromDxDiag(&major, &minor, &letter)) &&
        FAILED(DirectX_VersionFromFiles(&major, &minor, &letter)))
        return E_FAIL;
    // Lower case first, so 'A' and 'a' both become number 1.
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    // For 8.1b the letter number is 2 and the packed value 0x00080102. A character outside a to z
    // packs as 0 but still appears in the text unless it is a space or null.
    const DWORD letterNumber = letter >= 'a' && letter <= 'z' ? DWORD(letter - 'a' + 1) : 0;
    if (packed)
        *packed = (major << 16) | (minor << 8) | letterNumber;
    if (text && textSize > 0) {
        if (letter == ' ' || letter == '\0')
            Str_FormatN(text, textSize, "%d.%d", int(major), int(minor));
        else
            Str_FormatN(text, textSize, "%d.%d%c", int(major), int(minor), letter);
    }
    return S_OK;
}
