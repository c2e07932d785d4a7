#include "platform/win32/namedmutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string Platform_NamedMutexPath(LPCSTR name) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && *runtime && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        folder = runtime;
    // The name becomes a file name: anything but plain characters turns into '_', so a
    // name can neither leave the folder nor hide in a dot file.
    std::string file = "tiltora-mutex-";
    for (const char* at = name; *at; ++at) {
        const char c = *at;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '{' || c == '}' || c == '-';
        file += plain ? c : '_';
    }
    if (folder.empty()) {
        // /tmp is shared by every user: one file each, so nobody can hold another's name.
        folder = "/tmp";
        file += "-" + std::to_string(static_cast<unsigned long>(getuid()));
    }
    return folder + "/" + file + ".lock";
}

HANDLE Platform_CreateNamedMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = Platform_NamedMutexPath(name);
    // No symbolic links: a planted link must not make us create or lock another file.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    bool taken = false;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        taken = true;
        break;
    }
    if (taken)
        close(fd); // the other holder keeps the name; this handle only refers to it
    // The descriptor of a claimed name stays open, and the lock with it, until the
    // process ends.
    // As on the platform, a name held elsewhere gives a handle without ownership.
    HANDLE mutex = CreateMutexA(attributes, taken ? FALSE : initialOwner, nullptr);
    if (!mutex) {
        if (!taken)
            close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(taken ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return mutex;
}
