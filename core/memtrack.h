// The tracked heap: large buffers (images, sounds, level files, packs, replays) are
// allocated here. Every block handed out keeps a record, so that freeing or
// reallocating a pointer the heap never gave out leaves it alone instead of corrupting
// the runtime heap. The main thread, the loading thread and the network-job threads
// all use it; every operation takes the heap's lock.
#pragma once

#include <cstddef>
#include <cstdint>

// One record: the block as allocated, the lookup key (the same address) and its size.
struct CMemTrackRecord {
    void* block;
    uintptr_t key;
    size_t size;
};

// A list of up to kCapacity records; full lists chain to a follower list.
class CMemTrackBlock {
public:
    static constexpr uint32_t kCapacity = 4096;

    CMemTrackRecord* records;
    uint32_t tag; // copied from the tracker's first field
    uint32_t count;
    uint32_t capacity;
    CMemTrackBlock* next;

    explicit CMemTrackBlock(uint32_t trackerTag);
    ~CMemTrackBlock();
    CMemTrackBlock(const CMemTrackBlock&) = delete;
    CMemTrackBlock& operator=(const CMemTrackBlock&) = delete;

    // The operations below work on the chain that starts at this list.
    // Puts the record into the first list with room, appending a new follower list when
    // every list is full. Returns 0 when no follower list could be allocated.
    int Add(void* block, uintptr_t key, size_t size);
    // The first record whose key matches, in chain order; NULL when there is none.
    CMemTrackRecord* Find(uintptr_t key);
    // Removes the first record with the key; a follower list left empty is unlinked and
    // freed. Returns 1 when a record was removed.
    int Remove(uintptr_t key);
};

class CMemTracker {
public:
    uint32_t tag = 0; // always 0
    CMemTrackBlock* first = nullptr;
    uint32_t lastFileSize = 0; // size of the last file read by MemTrack_LoadFile

    CMemTracker();
    ~CMemTracker();
    CMemTracker(const CMemTracker&) = delete;
    CMemTracker& operator=(const CMemTracker&) = delete;
};

// Created on first use or by the static initialiser; deleted at exit without listing
// or freeing the blocks still allocated. Reach the records only under MemTrack_Lock.
extern CMemTracker* gMemTracker;

// A new recorded block of size bytes, or NULL when memory runs out.
void* MemTrack_Alloc(size_t size);
// Reallocates a block this heap handed out and returns the new block. A pointer it
// does not know gives NULL and is left untouched; so does a failed reallocation (the
// old block stays valid and recorded).
void* MemTrack_Realloc(void* pointer, size_t size);
// Frees a block this heap handed out; NULL and unknown pointers are left alone.
void MemTrack_Free(void* pointer);
// Reads a whole file through the virtual file system into a new recorded block. Returns
// NULL when the file cannot be opened or read completely; stores the size when asked.
void* MemTrack_LoadFile(const char* path, uint32_t* size);
void MemTrack_Zero(void* pointer, size_t n);

// The lock every MemTrack_ operation holds. Tests that walk gMemTracker take it too.
void MemTrack_Lock();
void MemTrack_Unlock();
