// Path-string helpers on NUL-terminated 8-bit paths. The game writes paths with either
// separator ("Levels\level1.txt", "Tmap/finish.tga"); the backslash is looked for
// first, so in "a\b/c" the file name is "b/c".
#pragma once

#include <cstddef>

// The file-name part: behind the last backslash if there is one, else behind the last
// slash, else the whole path.
const char* GetFileName(const char* path);
char* GetFileName(char* path);

// Copies the file-name part into dst, which has room for dstSize bytes (the copy is cut
// to fit and always terminated).
void CopyFileNamePart(char* dst, const char* path, size_t dstSize);

// Copies the path up to and including the last backslash (else the last slash) into
// dst (dstSize bytes, cut to fit); an empty string when the path has neither.
void GetDirectoryPart(char* dst, const char* path, size_t dstSize);

// The extension: behind the last dot of the file-name part, else the path's NUL.
const char* GetExtension(const char* path);

// Changes the extension in place. A file name without a dot gets a dot first; an empty
// ext removes the extension with its dot. path has room for pathSize bytes; when the
// result would not fit, the path is left unchanged and 0 is returned, else 1.
int SetExtension(char* path, const char* ext, size_t pathSize);

// 1 when the file-name parts of a and b are equal, ignoring ASCII case.
int SameFileName(const char* a, const char* b);
