// CFileFind and the game's wildcard matching.
#include "core/vfs.h"
#include "core/vfschain.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Counts up to and including the last separator of either kind: "gfx/ui\*.png" gives 7, a path
// without one gives 0.
size_t FolderPartLength(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i]; ++i) {
        if (path[i] == '\\' || path[i] == '/')
            length = i + 1;
    }
    return length;
}

bool SameSeparator(char a, char b) {
    return a == b || ((a == '\\' || a == '/') && (b == '\\' || b == '/'));
}

} // namespace

// Walks name and mask together, case-sensitively; both must be used up for a match. With
// "map_01.lvl" and "map_*.lvl" the literals take "map_", the star finds ".lvl" at index 6, and
// both end there.
int MatchWildcard(const char* name, const char* mask) {
    if (!name || !mask)
        return 0;
    // Names without a dot must match "*.*" as well, as they do in Windows searches.
    if (std::strcmp(mask, "*.*") == 0)
        mask = "*";
    if (std::strchr(name, '\\'))
        return 0;
    const char* rest = name;
    while (*mask) {
        if (*mask == '*') {
            ++mask;
            if (*mask == 0 || *mask == '*' || *mask == '?') {
                rest += std::strlen(rest); // the rest of the name, at once
                continue;
            }
            // The first occurrence of the literal run that follows; no backtracking.
            size_t run = std::strcspn(mask, "*?");
            const char* found = nullptr;
            for (const char* at = rest; std::strlen(at) >= run; ++at) {
                if (std::strncmp(at, mask, run) == 0) {
                    found = at;
                    break;
                }
            }
            if (!found)
                return 0;
            rest = found + run;
            mask += run;
        } else if (*mask == '?') {
            if (!*rest)
                return 0;
            ++rest;
            ++mask;
        } else {
            if (*rest != *mask)
                return 0;
            ++rest;
            ++mask;
        }
    }
    return *rest == 0;
}

// Tries the masks between semicolons in turn, so "*.png;*.jpg" accepts either ending. Empty pieces
// are skipped and match nothing.
int CFileFind::MatchesMask(const char* name) {
    if (!name)
        return 0;
    const char* start = masks;
    for (;;) {
        const char* end = std::strchr(start, ';');
        std::string mask(start, end ? static_cast<size_t>(end - start) : std::strlen(start));
        if (!mask.empty() && MatchWildcard(name, mask.c_str()))
            return 1;
        if (!end)
            return 0;
        start = end + 1;
    }
}

namespace {

struct PackSearch {
    CFileFind* find;
    size_t folderLength; // of the pattern, separator included
};

void TakePackEntry(const PackEntry& entry, void* context) {
    PackSearch* search = static_cast<PackSearch*>(context);
    const char* lastSeparator = std::strrchr(entry.name, '\\');
    if (!lastSeparator) {
        if (search->folderLength == 0 && search->find->MatchesMask(entry.name))
            search->find->results.Add(entry);
        return;
    }
    // The folder parts must be equal, case and all.
    const size_t folderLength = static_cast<size_t>(lastSeparator - entry.name) + 1;
    // Equal lengths also keep the index in the loop below inside the folder part of pattern.
    if (folderLength != search->folderLength)
        return;
    for (size_t i = 0; i < folderLength; ++i) {
        if (!SameSeparator(entry.name[i], search->find->pattern[i]))
            return;
    }
    if (search->find->MatchesMask(lastSeparator + 1))
        search->find->results.Add(entry);
}

} // namespace

void CFileFind::Start(const char* searchPattern, int flags) {
    results.Clear();
    readIndex = 0;
    pattern[0] = 0;
    masks[0] = 0;
    // Everything was cleared first, so a null or overlong pattern leaves an empty result and Next
    // returns 0 at once.
    if (!searchPattern || std::strlen(searchPattern) >= sizeof(pattern))
        return;
    std::strcpy(pattern, searchPattern);
    const size_t folderLength = FolderPartLength(pattern);
    std::strcpy(masks, pattern + folderLength);

    if (flags & FILEFIND_DISK) {
        std::string folder(pattern, folderLength);
        // Lists the whole folder and filters here, because FindFirstFileA takes a single mask, not
        // a semicolon list, and ignores case.
        searchHandle = FindFirstFileA((folder + "*").c_str(), &findData);
        if (searchHandle != INVALID_HANDLE_VALUE) {
            do {
                const bool isFolder = (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                // Drops "." and "..", and with them every folder whose name starts with a dot. In
                // a do-while, continue still evaluates the condition, so the search moves on.
                if (isFolder && findData.cFileName[0] == '.')
                    continue;
                if (!MatchesMask(findData.cFileName))
                    continue;
                std::string found = folder + findData.cFileName;
                if (found.size() >= PACK_NAME_LENGTH)
                    continue;
                PackEntry result = {};
                std::memcpy(result.name, found.c_str(), found.size() + 1);
                result.flags = isFolder ? PACK_ENTRY_FOLDER : 0;
                results.Add(result);
            } while (FindNextFileA(searchHandle, &findData));
            FindClose(searchHandle);
            searchHandle = INVALID_HANDLE_VALUE;
        }
    }
    if (flags & FILEFIND_PACKS) {
        PackSearch search = {this, folderLength};
        VFS_ForEachPackEntry(TakePackEntry, &search);
    }
}

// readIndex counts the entries passed so far, so it stands one past the current one. A null buffer
// just advances; a name that does not fit with its terminator is passed over and the next one
// tried.
int CFileFind::Next(char* buffer, size_t bufferSize) {
    if (readIndex < 0)
        return 0;
    while (static_cast<uint32_t>(readIndex) < results.count) {
        const char* name = results[static_cast<uint32_t>(readIndex)].name;
        ++readIndex;
        if (!buffer)
            return 1;
        const size_t length = strnlen(name, PACK_NAME_LENGTH - 1);
        if (length < bufferSize) {
            std::memcpy(buffer, name, length);
            buffer[length] = 0;
            return 1;
        }
    }
    return 0;
}

// Gives the entry Next passed last, or null before the first call. After Next has returned 0 that
// is still the last entry. The pointer leads into results, which Start clears.
PackEntry* CFileFind::GetCurrent() {
    if (readIndex <= 0 || static_cast<uint32_t>(readIndex) > results.count)
        return nullptr;
    return &results[static_cast<uint32_t>(readIndex - 1)];
}

int CFileFind::IsDirectory() {
    PackEntry* current = GetCurrent();
    return current && (current->flags & PACK_ENTRY_FOLDER) ? 1 : 0;
}
