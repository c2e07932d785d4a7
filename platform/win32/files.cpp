/*
 * Provides a small Win32 file and folder API, and a buffered stream layer, on top of POSIX calls.
 * Game paths pass through ResolveToString, which turns backslashes into slashes and repairs the
 * case of components that don't exist as spelled. Streams opened with "w" write a temporary file
 * beside the target, and PlatformFile_Close renames it into place or removes it, so new contents
 * only land at the close. CopyFileA and Platform_WriteFileReplacing are built on those streams and
 * inherit this all-or-nothing behaviour.
 */
#include "platform/win32/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Allocated by PlatformFile_Open and freed by PlatformFile_Close. The two paths are filled only
// when replacing is set. The failure flags aren't cleared once set, so one failure lasts until the
// close.
struct PlatformFile {
    FILE* stream = nullptr;
    bool replacing = false;              // a "w" stream writing tempPath, renamed over targetPath
    bool writeFailed = false;            // a write fell short: the new contents are not complete
    bool dirty = false;                  // written since the last flush
    std::atomic<bool> readFailed{false}; // a positioned read failed (any thread)
    std::string tempPath;
    std::string targetPath;
};

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII only: Windows-1252 letters above 127 compare exactly, as they would under the
// game's own comparisons.
bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    }
    // The loop stops at the first terminator, so this holds only when both strings ended together:
    // "ab" against "abc" compares 0 with 'c' and fails.
    return *a == *b;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The entry of folder that equals name without case; the first in name order when there
// are several (a case-sensitive disk may hold "a" and "A"). Empty when none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (dirent* entry = readdir(dir)) {
        // readdir promises no order, so the smallest name is kept to make the choice repeatable:
        // with "tmap" and "TMAP" both on disk, "Tmap" resolves to "TMAP", as capitals sort first.
        if (EqualNoCase(entry->d_name, name.c_str()) && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    closedir(dir);
    return best;
}

// Walks the path one component at a time and asks the disk for the spelling of each one that is
// missing. With "tmap/foo.bmp" on disk, "Tmap\Foo.bmp" becomes "Tmap/Foo.bmp", then "tmap/", then
// "tmap/foo.bmp". A null path is treated as empty.
std::string ResolveToString(const char* path) {
    std::string spelled(path ? path : "");
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    if (spelled.empty() || PathExists(spelled))
        return spelled;

    const bool absolute = spelled[0] == '/';
    const bool trailingSlash = spelled.back() == '/';
    std::vector<std::string> parts = SplitComponents(spelled);
    std::string resolved = absolute ? "/" : "";
    bool folderExists = true; // below a missing folder there is nothing to match
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = resolved + part;
        if (folderExists && part != "." && part != ".." && !PathExists(candidate)) {
            std::string match = FindEntryNoCase(resolved, part);
            // From here on the caller's spelling is kept, so a file about to be created gets the
            // name the caller chose.
            if (match.empty())
                folderExists = false;
            else
                candidate = resolved + match;
        }
        resolved = candidate;
        if (i + 1 < parts.size() || trailingSlash)
            resolved += '/';
    }
    return resolved;
}

std::string FolderOf(const std::string& resolved) {
    size_t slash = resolved.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return resolved.substr(0, slash);
}

// Test knob: bytes that stream writes may still put on the disk before they fail as on
// a full disk; negative means no limit.
std::atomic<int64_t> gDiskSpaceLeft{-1};

// Charges the whole write or nothing. With 100 bytes left, a write of 60 leaves 40, and a
// following write of 50 is refused with the 40 untouched.
bool TakeDiskSpace(size_t count) {
    int64_t left = gDiskSpaceLeft.load();
    while (left >= 0) {
        if (static_cast<uint64_t>(left) < count)
            return false;
        // A failed exchange reloads left, so the budget is checked again before the retry and two
        // threads can't spend the same bytes.
        if (gDiskSpaceLeft.compare_exchange_weak(left, left - static_cast<int64_t>(count)))
            return true;
    }
    return true;
}

// Makes a finished rename durable, since the folder entry is stored apart from the file's data.
// Failures are ignored: by then the new file is already in place.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::atomic<uint32_t> gTempCounter{0};

// A new file next to the target, created exclusively so that two writers never share
// one. The name is short and fixed-length, so it fits wherever the target fits.
int CreateTempBeside(const std::string& folder, std::string& tempPath) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        // The shifted counter separates two calls that fall on the same clock value. The mix only
        // makes collisions rare; O_EXCL below is what guarantees a new file.
        uint32_t mix = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(now) ^
                       (gTempCounter.fetch_add(1) << 20);
        char name[32];
        std::snprintf(name, sizeof(name), "~tmp%08x", mix);
        tempPath = (folder == "/" ? std::string() : folder) + "/" + name;
        int fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name collision is worth another attempt. Other errors, such as a missing folder,
        // would repeat, so they return at once with errno intact.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// FILETIME counts 100-nanosecond ticks, so seconds are moved to the 1601 epoch and scaled by ten
// million: second 0 of 1970 gives 116444736000000000. Times before 1970 work too, because the
// unsigned addition wraps back to the right value.
void FillFileTime(FILETIME& out, int64_t seconds, int64_t nanoseconds) {
    // 369 years between 1601 and 1970, in seconds.
    uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull +
                     static_cast<uint64_t>(nanoseconds) / 100u;
    out.dwLowDateTime = static_cast<DWORD>(ticks);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

DWORD AttributesOf(const struct stat& info) {
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Windows masks: "*" any run, "?" one character, compared without case; "*.*" is "*".
bool MatchFindMask(const char* name, const char* mask) {
    if (std::strcmp(mask, "*.*") == 0)
        mask = "*";
    // Only the latest star needs remembering. After a mismatch it takes in one more character and
    // matching resumes behind it: "aab" against "*ab" pairs the first a, fails on b, then restarts
    // at the second a and succeeds.
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
        } else if (*mask == '?' || (*mask && FoldCase(*mask) == FoldCase(*name))) {
            ++mask;
            ++name;
        } else if (starMask) {
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}

// The object behind a find HANDLE: a snapshot of the matching names taken by FindFirstFileA, and
// the position of the next one.
struct FindHandle {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

// Reports the first remaining name that can still be examined; false means the snapshot is used
// up. next advances before the stat call, so a skipped name isn't tried again.
bool FillFindData(FindHandle* find, LPWIN32_FIND_DATAA data) {
    while (find->next < find->names.size()) {
        const std::string& name = find->names[find->next++];
        struct stat info;
        if (stat((find->folder + "/" + name).c_str(), &info) != 0)
            continue; // vanished since the folder was read, or a dangling link
        std::memset(data, 0, sizeof(*data));
        data->dwFileAttributes = AttributesOf(info);
        FillFileTime(data->ftCreationTime, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
        FillFileTime(data->ftLastAccessTime, info.st_atim.tv_sec, info.st_atim.tv_nsec);
        FillFileTime(data->ftLastWriteTime, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        // The size is split into two halves: 5368709120 bytes are stored as high 1 and low
        // 1073741824. Folders keep the zeros from the memset.
        if (!S_ISDIR(info.st_mode)) {
            uint64_t size = static_cast<uint64_t>(info.st_size);
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data->nFileSizeLow = static_cast<DWORD>(size);
        }
        // The terminator fits because FindFirstFileA admits only names shorter than MAX_PATH.
        std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Path resolution

bool Platform_ResolvePath(const char* path, char* out, size_t outSize) {
    std::string resolved = ResolveToString(path);
    if (!out || resolved.size() + 1 > outSize)
        return false;
    std::memcpy(out, resolved.c_str(), resolved.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------------------
// Win32 files and find-file

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA findData) {
    if (!pattern || !findData)
        return INVALID_HANDLE_VALUE;
    std::string spelled(pattern);
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    size_t slash = spelled.find_last_of('/');
    // The separator stays with the folder, so "\*" searches "/" rather than an empty name.
    // "save\*.sav" splits into "save/" and "*.sav".
    std::string folder = slash == std::string::npos ? "." : spelled.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? spelled : spelled.substr(slash + 1);
    if (mask.empty())
        return INVALID_HANDLE_VALUE;

    FindHandle* find = new FindHandle;
    find->folder = ResolveToString(folder.c_str());
    DIR* dir = opendir(find->folder.c_str());
    if (dir) {
        while (dirent* entry = readdir(dir)) {
            if (std::strlen(entry->d_name) < MAX_PATH && MatchFindMask(entry->d_name, mask.c_str()))
                find->names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(find->names.begin(), find->names.end());
    if (!FillFindData(find, findData)) {
        delete find;
        return INVALID_HANDLE_VALUE;
    }
    return static_cast<HANDLE>(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA findData) {
    if (!handle || handle == INVALID_HANDLE_VALUE || !findData)
        return FALSE;
    return FillFindData(static_cast<FindHandle*>(handle), findData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindHandle*>(handle);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (stat(ResolveToString(path).c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(info);
}

BOOL DeleteFileA(LPCSTR path) {
    if (!path)
        return FALSE;
    std::string resolved = ResolveToString(path);
    struct stat info;
    // lstat looks at the link itself, so a link to a folder isn't mistaken for a folder, and
    // unlink removes the link, not its target.
    if (lstat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return FALSE;
    return unlink(resolved.c_str()) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path)
        return FALSE;
    std::string resolved = ResolveToString(path);
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    return mkdir(resolved.c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists) {
    if (!existingPath || !newPath)
        return FALSE;
    if (failIfExists && PathExists(ResolveToString(newPath)))
        return FALSE;
    PlatformFile* source = PlatformFile_Open(existingPath, "rb");
    if (!source)
        return FALSE;
    PlatformFile* target = PlatformFile_Open(newPath, "wb");
    if (!target) {
        PlatformFile_Close(source);
        return FALSE;
    }
    std::vector<char> block(65536);
    bool ok = true;
    for (;;) {
        // A short read ends the loop, be it the end of the file or an error; PlatformFile_Error
        // tells them apart afterwards. A 150000-byte file comes in blocks of 65536, 65536 and
        // 18928 bytes.
        size_t got = PlatformFile_Read(source, block.data(), block.size());
        if (got && PlatformFile_Write(target, block.data(), got) != got) {
            ok = false;
            break;
        }
        if (got < block.size())
            break;
    }
    ok = ok && !PlatformFile_Error(source);
    PlatformFile_Close(source);
    if (!ok)
        target->writeFailed = true; // an incomplete copy is never committed
    // The close stands first because it has to run even when ok is false: it frees the stream and
    // removes the temporary file.
    return PlatformFile_Close(target) && ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Streams

PlatformFile* PlatformFile_Open(const char* path, const char* mode) {
    if (!path || !mode || !*path || !*mode)
        return nullptr;
    std::string streamMode;
    for (const char* m = mode; *m; ++m) {
        if (*m != 't')
            streamMode += *m;
    }
    std::string resolved = ResolveToString(path);

    PlatformFile* file = new PlatformFile;
    if (streamMode[0] == 'w') {
        struct stat old;
        bool hadOld = stat(resolved.c_str(), &old) == 0;
        if (hadOld && S_ISDIR(old.st_mode)) {
            delete file;
            errno = EISDIR;
            return nullptr;
        }
        int fd = CreateTempBeside(FolderOf(resolved), file->tempPath);
        if (fd < 0) {
            delete file;
            return nullptr;
        }
        if (hadOld)
            fchmod(fd, old.st_mode & 07777); // the new file keeps the old one's rights
        file->stream = fdopen(fd, streamMode.find('+') != std::string::npos ? "w+b" : "wb");
        if (!file->stream) {
            close(fd);
            unlink(file->tempPath.c_str());
            delete file;
            return nullptr;
        }
        file->replacing = true;
        file->targetPath = resolved;
        return file;
    }

    file->stream = std::fopen(resolved.c_str(), streamMode.c_str());
    if (!file->stream) {
        delete file;
        return nullptr;
    }
    struct stat info;
    // On POSIX, fopen for reading can succeed on a folder and only the later reads fail, so
    // folders are turned away here.
    if (fstat(fileno(file->stream), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file->stream);
        delete file;
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

int PlatformFile_Close(PlatformFile* file) {
    if (!file)
        return 0;
    int result = 1;
    if (file->replacing) {
        // fflush hands the stdio buffer to the system and fsync pushes it to the disk, both before
        // the rename; otherwise a crash could leave the target name on a half-written file.
        bool complete = !file->writeFailed && std::fflush(file->stream) == 0 &&
                        !std::ferror(file->stream) && fsync(fileno(file->stream)) == 0;
        // fclose stands first so that the stream is closed even when complete is already false.
        complete = std::fclose(file->stream) == 0 && complete;
        if (complete && std::rename(file->tempPath.c_str(), file->targetPath.c_str()) == 0) {
            SyncFolder(FolderOf(file->targetPath));
        } else {
            unlink(file->tempPath.c_str());
            result = 0;
        }
    } else if (std::fclose(file->stream) != 0) {
        result = 0;
    }
    delete file;
    return result;
}

void PlatformFile_Abandon(PlatformFile* file) {
    if (file)
        file->writeFailed = true;
}

size_t PlatformFile_Read(PlatformFile* file, void* bytes, size_t count) {
    if (!file || !bytes || !count)
        return 0;
    return std::fread(bytes, 1, count, file->stream);
}

// Repeats pread until count bytes have arrived, the file ends or a read fails, because one call
// may return less than asked. pread leaves the stream's own error flag alone, hence readFailed.
size_t PlatformFile_ReadAt(PlatformFile* file, void* bytes, size_t count, uint64_t offset) {
    if (!file || !bytes || !count)
        return 0;
    if (file->dirty) {
        std::fflush(file->stream); // a writer reading back its own bytes
        file->dirty = false;
    }
    int fd = fileno(file->stream);
    size_t done = 0;
    while (done < count) {
        ssize_t got = pread(fd, static_cast<char*>(bytes) + done, count - done,
                            static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            file->readFailed = true;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t PlatformFile_Write(PlatformFile* file, const void* bytes, size_t count) {
    if (!file)
        return 0;
    // Nothing to write isn't a failure, so writeFailed stays as it was and an empty "w" stream can
    // still be committed.
    if (!count)
        return 0;
    // A refused write touches neither the stream nor its error flag; writeFailed alone carries the
    // failure to PlatformFile_Error and PlatformFile_Close.
    if (!bytes || !TakeDiskSpace(count)) {
        file->writeFailed = true;
        return 0;
    }
    size_t written = std::fwrite(bytes, 1, count, file->stream);
    file->dirty = true;
    if (written < count)
        file->writeFailed = true;
    return written;
}

int PlatformFile_Seek(PlatformFile* file, int64_t offset, int origin) {
    if (!file || origin < 0 || origin > 2)
        return -1;
    static const int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return fseeko(file->stream, static_cast<off_t>(offset), kOrigins[origin]) == 0 ? 0 : -1;
}

int64_t PlatformFile_Tell(PlatformFile* file) {
    return file ? static_cast<int64_t>(ftello(file->stream)) : -1;
}

int PlatformFile_Getc(PlatformFile* file) {
    return file ? std::fgetc(file->stream) : -1;
}

char* PlatformFile_Gets(char* buffer, int size, PlatformFile* file) {
    if (!file || !buffer || size < 1)
        return nullptr;
    return std::fgets(buffer, size, file->stream);
}

// The flag turns true only after a read has tried to go past the end, not on reaching it. A null
// file counts as ended, so read loops stop.
int PlatformFile_Eof(PlatformFile* file) {
    return file ? std::feof(file->stream) != 0 : 1;
}

int PlatformFile_Error(PlatformFile* file) {
    return file ? (std::ferror(file->stream) != 0 || file->writeFailed || file->readFailed) : 1;
}

// For a "w" stream this is the size of the temporary file so far, not of the target.
int64_t PlatformFile_Size(PlatformFile* file) {
    if (!file)
        return -1;
    if (file->dirty) {
        std::fflush(file->stream);
        file->dirty = false;
    }
    struct stat info;
    if (fstat(fileno(file->stream), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool Platform_WriteFileReplacing(const char* path, const void* data, size_t size) {
    PlatformFile* file = PlatformFile_Open(path, "wb");
    if (!file)
        return false;
    // size is tested first because an empty file is valid, and data may then be null.
    if (size && PlatformFile_Write(file, data, size) != size) {
        PlatformFile_Close(file); // not committed: the write failed
        return false;
    }
    return PlatformFile_Close(file) == 1;
}

// The budget is shared by all streams and counts from this call on; bytes written earlier don't
// matter.
void Platform_SimulateDiskFull(int64_t bytesLeft) {
    gDiskSpaceLeft.store(bytesLeft);
}
