// Inside the file system: what CFileFind needs of the chain that core/vfs.h keeps to
// itself.
#pragma once

#include "core/vfs.h"

// Visits every entry of every mounted pack in chain and table order, holding the
// file system's lock (visit must not open or close files).
void VFS_ForEachPackEntry(void (*visit)(const PackEntry& entry, void* context), void* context);
