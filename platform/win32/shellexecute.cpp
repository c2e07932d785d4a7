#include "platform/win32/shellexecute.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

HINSTANCE Result(intptr_t value) {
    return reinterpret_cast<HINSTANCE>(value);
}

// The opener's path from PATH, as execvp would find it; empty when it is not there.
std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::string();
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

} // namespace

HINSTANCE ShellExecuteA(HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT /*nShowCmd*/) {
    if (lpOperation && *lpOperation && std::strcmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (lpParameters && *lpParameters)
        return Result(SE_ERR_NOASSOC);
    // A leading '-' would be read as one of the opener's options, not as a document.
    if (!lpFile || !*lpFile || lpFile[0] == '-')
        return Result(SE_ERR_FNF);
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty())
        return Result(SE_ERR_FNF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (lpDirectory && *lpDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, lpDirectory);
    std::string program = opener;
    std::string document = lpFile;
    char* argv[] = {program.data(), document.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, opener.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return Result(SE_ERR_ACCESSDENIED);
    // The opener may run as long as it likes; a thread of its own reaps it.
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::exception&) {
        // Without a thread the child stays a zombie until the game ends; it was started.
    }
    return Result(42);
}
