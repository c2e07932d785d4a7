/*
 * Splits and edits path strings in storage the caller supplies, without allocating. DirectoryEnd
 * decides where the file name starts, and the name, directory, extension and comparison functions
 * build on that one position, so they agree on what belongs to the folder. Bounded copies go
 * through CopyCut; SetExtension checks the room itself before it writes.
 */
#include "core/pathutil.h"

#include <cstring>

namespace {

// Does nothing without room for a NUL. memmove lets dst overlap src, so a path can be cut down
// within its own buffer.
void CopyCut(char* dst, size_t dstSize, const char* src, size_t n) {
    if (!dst || dstSize == 0)
        return;
    if (n > dstSize - 1)
        n = dstSize - 1;
    std::memmove(dst, src, n);
    dst[n] = 0;
}

// One past the separator that ends the directory part, or NULL when there is none.
const char* DirectoryEnd(const char* path) {
    const char* separator = std::strrchr(path, '\\');
    if (!separator)
        separator = std::strrchr(path, '/');
    return separator ? separator + 1 : nullptr;
}

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

const char* GetFileName(const char* path) {
    const char* end = DirectoryEnd(path);
    return end ? end : path;
}

char* GetFileName(char* path) {
    // Carries the offset found by the const overload over to the writable pointer.
    return path + (GetFileName(static_cast<const char*>(path)) - path);
}

void CopyFileNamePart(char* dst, const char* path, size_t dstSize) {
    const char* name = GetFileName(path);
    CopyCut(dst, dstSize, name, std::strlen(name));
}

void GetDirectoryPart(char* dst, const char* path, size_t dstSize) {
    const char* end = DirectoryEnd(path);
    CopyCut(dst, dstSize, path, end ? static_cast<size_t>(end - path) : 0);
}

const char* GetExtension(const char* path) {
    // Only a dot in the file name counts: "Levels/v1.2/level" has no extension.
    const char* dot = std::strrchr(GetFileName(path), '.');
    return dot ? dot + 1 : path + std::strlen(path);
}

int SetExtension(char* path, const char* ext, size_t pathSize) {
    const size_t pathLength = std::strlen(path);
    const size_t extLength = ext ? std::strlen(ext) : 0;
    char* dot = std::strrchr(GetFileName(path), '.');
    // Without a dot this is the position of the path's NUL. Example: "a.txt" with "tga" has dotAt
    // 1 and resultLength 1 + 1 + 3 = 5, so pathSize must be at least 6.
    const size_t dotAt = dot ? static_cast<size_t>(dot - path) : pathLength;
    // An empty extension overwrites the dot; any other goes behind it.
    const size_t resultLength = extLength == 0 ? dotAt : dotAt + 1 + extLength;
    if (resultLength + 1 > pathSize)
        return 0;
    if (extLength == 0) {
        path[dotAt] = 0;
        return 1;
    }
    path[dotAt] = '.';
    std::memcpy(path + dotAt + 1, ext, extLength + 1);
    return 1;
}

int SameFileName(const char* a, const char* b) {
    const char* x = GetFileName(a);
    const char* y = GetFileName(b);
    for (; *x && *y; ++x, ++y) {
        if (FoldCase(*x) != FoldCase(*y))
            return 0;
    }
    // At least one name has ended here, so they are equal only when both have: "map" against
    // "map2" compares NUL with '2'.
    return *x == *y ? 1 : 0;
}
