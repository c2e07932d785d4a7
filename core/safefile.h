// Rewriting a file without ever losing it. Every file the game rewrites (settings,
// records, replay stores, update list, downloads) is written to a temporary file in its
// own folder, flushed to the disk and renamed over the old file, so a crash or a full
// disk in the middle leaves the old file whole.
//
// Two ways lead there, both over the same platform writer:
// - SafeFile_Write below writes a whole buffer in one call;
// - a disk file opened for writing with a "w" mode through gFileSystem (core/vfs.h) is
//   written the same way: the new contents become visible at CPackArchive::Close, and
//   only when every write succeeded (Close then returns 1; else 0 and the old file
//   stays). Code that opens "Tiltora.cfg" with "wb" through gFileSystem gets this for
//   free.
#pragma once

#include <cstddef>

// Writes size bytes as the whole new contents of path (a game path: "\" or "/",
// components matched without case). Returns true when the new file is in place; false
// when anything failed, leaving the old file (if any) unchanged. No byte filter is
// applied.
bool SafeFile_Write(const char* path, const void* data, size_t size);
