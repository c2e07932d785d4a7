/*
 * Works out the per-user base folders and creates folder paths. XdgConfigHome and XdgDataHome both
 * go through XdgBaseFolder, which takes an absolute environment value or else joins a default onto
 * HomeFolder's result. An empty string means no folder was found, and MakeFolders turns it into
 * ENOENT.
 */
#include "platform/win32/xdgfolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

static std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // Also reached when HOME is set but relative, since a relative home would depend on the
    // working folder.
    const passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return std::string();
}

static void DropTrailingSlashes(std::string* path) {
    // Stops at one character so that the root "/" stays intact.
    while (path->size() > 1 && path->back() == '/')
        path->pop_back();
}

std::string XdgBaseFolder(const char* variable, const char* homeRelative) {
    // The XDG rules ignore a relative value: it would depend on the working folder.
    const char* value = std::getenv(variable);
    std::string folder;
    if (value && value[0] == '/') {
        folder = value;
    } else {
        folder = HomeFolder();
        if (folder.empty())
            return folder;
        folder += "/";
        folder += homeRelative;
    }
    DropTrailingSlashes(&folder);
    return folder;
}

std::string XdgConfigHome() {
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config");
}

std::string XdgDataHome() {
    return XdgBaseFolder("XDG_DATA_HOME", ".local/share");
}

int MakeFolders(const std::string& path) {
    if (path.empty())
        return ENOENT;
    // For "/a/b" the prefixes tried are "/a" and "/a/b". Starting at 1 skips the leading slash,
    // which would give an empty prefix.
    for (size_t cut = 1; cut <= path.size(); ++cut) {
        if (cut != path.size() && path[cut] != '/')
            continue;
        const std::string prefix = path.substr(0, cut);
        if (mkdir(prefix.c_str(), 0700) == 0)
            continue;
        // Saved before stat, which may overwrite errno.
        const int error = errno;
        struct stat info;
        if (error == EEXIST && stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

} // namespace platform
