/*
 * Loads plug-in libraries, looks up their exports and unloads them. The handle a caller gets is
 * the address of a heap record holding the dlopen handle and the path. A set under one mutex lists
 * the live records, and a handle is looked up there before it is dereferenced, so an unknown or
 * already freed one gives ERROR_INVALID_HANDLE.
 */
#include "platform/win32/plugins.h"

#include "platform/win32/files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

namespace {

struct Plugin {
    void* library;
    std::string path; // absolute, as given to dlopen
};

std::mutex gPluginLock;
std::unordered_set<Plugin*> gPlugins;

bool HasFolderPart(const char* path) {
    return std::strchr(path, '/') || std::strchr(path, '\\');
}

// The caller holds gPluginLock. The handle is only compared as an address here, so a stale one is
// never read through.
Plugin* FindPlugin(HMODULE module) {
    Plugin* plugin = reinterpret_cast<Plugin*>(module);
    return gPlugins.count(plugin) ? plugin : nullptr;
}

} // namespace

HMODULE Platform_LoadPlugin(const char* path) {
    if (!path || !HasFolderPart(path)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    char resolved[PATH_MAX];
    char absolute[PATH_MAX];
    struct stat info;
    // realpath follows symbolic links and fails for a missing file. The regular-file test then
    // turns away folders and devices before dlopen sees them.
    if (!Platform_ResolvePath(path, resolved, sizeof(resolved)) || !realpath(resolved, absolute) ||
        stat(absolute, &info) != 0 || !S_ISREG(info.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // An absolute path: dlopen searches nothing.
    void* library = dlopen(absolute, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Plugin* plugin = new Plugin{library, absolute};
    // Taken only after dlopen, so the library's initialisers run without the lock held.
    std::lock_guard<std::mutex> hold(gPluginLock);
    gPlugins.insert(plugin);
    return reinterpret_cast<HMODULE>(plugin);
}

FARPROC Platform_PluginSymbol(HMODULE module, const char* name) {
    std::lock_guard<std::mutex> hold(gPluginLock);
    Plugin* plugin = FindPlugin(module);
    if (!plugin || !name) {
        SetLastError(plugin ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(plugin->library, name);
    // dlsym also finds what the plug-in's own dependencies export; only the plug-in's
    // own exports count, as on the platform.
    Dl_info where;
    link_map* map = nullptr;
    if (!symbol || !dladdr(symbol, &where) || dlinfo(plugin->library, RTLD_DI_LINKMAP, &map) != 0 ||
        !map || !where.dli_fname || std::strcmp(where.dli_fname, map->l_name) != 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL Platform_FreePlugin(HMODULE module) {
    Plugin* plugin;
    {
        std::lock_guard<std::mutex> hold(gPluginLock);
        plugin = FindPlugin(module);
        if (!plugin) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Delisted under the lock before dlclose: a second free of the same handle finds nothing,
        // and the library's finalisers run unlocked.
        gPlugins.erase(plugin);
    }
    dlclose(plugin->library);
    delete plugin;
    return TRUE;
}
