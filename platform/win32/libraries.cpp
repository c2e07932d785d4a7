/*
 * Hands out library handles that stand either for a fixed set of built-in functions or for a
 * shared object opened with dlopen. All live handles are kept in one list under one mutex. Freeing
 * a library or asking for an export first looks the handle up there, so an unknown or already
 * freed handle is refused without being read. Repeated loads share one record, whose count decides
 * when it goes away.
 */
#include "platform/win32/libraries.h"

#include "platform/d3d8/d3d8.h"
#include "platform/dinput/dinput.h"
#include "platform/dsound/dsound.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct BuiltinExport {
    const char* name;
    FARPROC proc;
};

struct BuiltinLibrary {
    // Must be written in lower case, as the comparison folds only the name the caller passes.
    const char* name;
    std::vector<BuiltinExport> exports;
};

// The DirectX libraries, with the layer's own entry points.
const std::vector<BuiltinLibrary>& Builtins() {
    // Built on first use and never changed afterwards. Loaded modules keep pointers to these
    // elements and are recognised by them, so the vector must not grow or be rebuilt.
    static const std::vector<BuiltinLibrary> builtins = {
        {"d3d8.dll", {{"Direct3DCreate8", reinterpret_cast<FARPROC>(&Direct3DCreate8)}}},
        {"dsound.dll", {{"DirectSoundCreate8", reinterpret_cast<FARPROC>(&DirectSoundCreate8)}}},
        {"dinput8.dll", {{"DirectInput8Create", reinterpret_cast<FARPROC>(&DirectInput8Create)}}},
    };
    return builtins;
}

} // namespace

// The record an HMODULE points to. Exactly one of builtin and shared is set, and that choice
// decides how exports are found and whether dlclose is due.
struct HINSTANCE__ {
    const BuiltinLibrary* builtin = nullptr;
    void* shared = nullptr; // dlopen handle
    // At least 1 for as long as the record is in gLoaded.
    int loads = 0;
    std::string path;
};

namespace {

// Guards gLoaded and the load counts of its records.
std::mutex gLock;
std::vector<HINSTANCE__*> gLoaded;

// Folds A to Z in the first name only: "D3D8.DLL" matches "d3d8.dll", but an upper-case second
// name would never match.
bool SameNameNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    for (size_t index = 0; index < a.size(); ++index) {
        const char x = a[index] >= 'A' && a[index] <= 'Z' ? a[index] - 'A' + 'a' : a[index];
        if (x != b[index])
            return false;
    }
    return true;
}

// "Pads\One.DLL" becomes "Pads/One.so", and "one.dll" becomes "./one.so".
std::string SharedObjectPath(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() > 4 && SameNameNoCase(path.substr(path.size() - 4), ".dll"))
        path = path.substr(0, path.size() - 4) + ".so";
    // dlopen searches the system's library folders for a bare name: a path never does.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    return path;
}

// Compares pointer values without following them, so a stale handle can be passed in. The caller
// holds gLock.
HINSTANCE__* FindLoaded(HMODULE module) {
    return std::find(gLoaded.begin(), gLoaded.end(), module) != gLoaded.end() ? module : nullptr;
}

} // namespace

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gLock);
    std::string name = lpLibFileName;
    const size_t slash = name.find_last_of("\\/");
    // Built-in libraries are matched without their folder, so a full path to d3d8.dll also gives
    // the built-in one. The disk lookup below keeps the folder.
    const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    for (const BuiltinLibrary& builtin : Builtins()) {
        if (!SameNameNoCase(bare, builtin.name))
            continue;
        for (HINSTANCE__* loaded : gLoaded)
            if (loaded->builtin == &builtin) {
                ++loaded->loads;
                return loaded;
            }
        HINSTANCE__* module = new HINSTANCE__;
        module->builtin = &builtin;
        module->loads = 1;
        module->path = builtin.name;
        gLoaded.push_back(module);
        return module;
    }
    const std::string path = SharedObjectPath(name);
    // RTLD_NOW makes a missing function dependency fail here, rather than at a later call into the
    // library.
    void* shared = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!shared) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // dlopen returns the same handle for an object that is already open, so two spellings of one
    // path meet in one record.
    for (HINSTANCE__* loaded : gLoaded)
        if (loaded->shared == shared) {
            dlclose(shared); // dlopen counted it too; our count stands for it
            ++loaded->loads;
            return loaded;
        }
    HINSTANCE__* module = new HINSTANCE__;
    module->shared = shared;
    module->loads = 1;
    module->path = path;
    gLoaded.push_back(module);
    return module;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    std::lock_guard<std::mutex> hold(gLock);
    HINSTANCE__* module = FindLoaded(hLibModule);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--module->loads > 0)
        return TRUE;
    if (module->shared)
        dlclose(module->shared);
    gLoaded.erase(std::remove(gLoaded.begin(), gLoaded.end(), module), gLoaded.end());
    delete module;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    std::lock_guard<std::mutex> hold(gLock);
    HINSTANCE__* module = FindLoaded(hModule);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An ordinal is a small number in place of a pointer, so it must be turned away before the
    // name is read as a string.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (module->builtin) {
        for (const BuiltinExport& entry : module->builtin->exports)
            if (std::strcmp(entry.name, lpProcName) == 0)
                return entry.proc;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module->shared, lpProcName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}
