// Files, folders and find-file: the Win32 subset the game calls, and the stream layer
// under every CVFile. Declared from the platform's documented behaviour, implemented
// over POSIX in platform/win32/files.cpp.
//
// Paths are the game's own: "\" and "/" both separate folders, and a component that does
// not exist as spelled is matched without case against the entries of its folder (the
// game mixes "Tmap\" and "tmap\"), as the Windows file system would.
#pragma once

#include "platform/base/win32.h"
#include "platform/win32/threads.h" // SECURITY_ATTRIBUTES

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Win32 files and find-file

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif

#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFF)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// 100-nanosecond intervals since 1601-01-01 (UTC).
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// The pattern is a folder, a separator and a mask of "*" and "?" (matched without case;
// "*.*" matches every name). The folder's entries come in name order, "." and ".."
// included, as the platform lists them. INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA findData);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData);
BOOL FindClose(HANDLE find);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributesA(LPCSTR path);
// Deletes a file (not a folder).
BOOL DeleteFileA(LPCSTR path);
// Creates one folder; FALSE when it exists already or its parent is missing.
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
// Copies a file. The target is replaced as a whole (temporary file, flush, rename), so a
// failed copy leaves an existing target as it was.
BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists);

// ---------------------------------------------------------------------------------------
// Path resolution

// Turns a game path into the path of this machine: separators become "/", and every
// component missing as spelled takes the spelling of the folder entry that matches it
// without case (the first in name order). Components that match nothing are kept as
// spelled, so a file can still be created. FALSE when the result does not fit.
bool Platform_ResolvePath(const char* path, char* out, size_t outSize);

// ---------------------------------------------------------------------------------------
// Streams (the buffered runtime stream under a disk CVFile)

struct PlatformFile;

// Opens a file like fopen with the usual modes ("rb", "wb", "r+b", "ab", "rt", "wt", ...;
// "t" is ignored). Folders never open. A mode beginning with "w" writes a temporary
// file in the target's folder; PlatformFile_Close commits it (flush, sync, rename over
// the target), so the old file stays whole until the new one is complete. NULL on
// failure.
PlatformFile* PlatformFile_Open(const char* path, const char* mode);
// Closes the stream. For a "w" stream: commits when every write succeeded, otherwise
// removes the temporary file and keeps the old one. Returns 1, or 0 when the commit
// failed (and the old file is unchanged).
int PlatformFile_Close(PlatformFile* file);
// A "w" stream whose new contents must not be committed (a copy whose source failed):
// its Close then removes the temporary file and keeps the old one.
void PlatformFile_Abandon(PlatformFile* file);
size_t PlatformFile_Read(PlatformFile* file, void* bytes, size_t count);
// Reads at an absolute offset without moving the stream (pread); any number of threads
// may read one file this way at once. Returns the bytes read (fewer at the end).
size_t PlatformFile_ReadAt(PlatformFile* file, void* bytes, size_t count, uint64_t offset);
size_t PlatformFile_Write(PlatformFile* file, const void* bytes, size_t count);
// origin 0 start, 1 current, 2 end; 0 on success, -1 on failure.
int PlatformFile_Seek(PlatformFile* file, int64_t offset, int origin);
int64_t PlatformFile_Tell(PlatformFile* file);
// The next byte, or -1 at the end.
int PlatformFile_Getc(PlatformFile* file);
// fgets: at most size - 1 bytes, the line end kept; NULL at the end.
char* PlatformFile_Gets(char* buffer, int size, PlatformFile* file);
int PlatformFile_Eof(PlatformFile* file);
int PlatformFile_Error(PlatformFile* file);
// The file's size in bytes from the file system (written bytes flushed first); -1 on
// failure.
int64_t PlatformFile_Size(PlatformFile* file);

// Writes a whole file through a temporary file in the same folder (write, fflush, fsync,
// rename over the target, sync the folder). Returns false when anything failed; the old
// file is then unchanged and no temporary file is left behind.
bool Platform_WriteFileReplacing(const char* path, const void* data, size_t size);

// Test knob: stream writes may put at most bytesLeft more bytes on the disk, then fail as
// on a full disk (the stream's commit then fails too). Negative: no limit (the default).
void Platform_SimulateDiskFull(int64_t bytesLeft);
