#include "core/memtrack.h"

#include "core/vfs.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

CMemTracker* gMemTracker = nullptr;

namespace {

// Constant-initialised, so it is usable by static constructors of any file.
std::mutex gMemTrackMutex;

uintptr_t KeyOf(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

// Caller holds the lock.
CMemTracker* Tracker() {
    if (!gMemTracker)
        gMemTracker = new CMemTracker();
    return gMemTracker;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Record lists

CMemTrackBlock::CMemTrackBlock(uint32_t trackerTag)
    : records(new (std::nothrow) CMemTrackRecord[kCapacity]), tag(trackerTag), count(0),
      capacity(records ? kCapacity : 0), next(nullptr) {}

CMemTrackBlock::~CMemTrackBlock() {
    delete[] records;
}

int CMemTrackBlock::Add(void* block, uintptr_t key, size_t size) {
    CMemTrackBlock* list = this;
    while (list->count == list->capacity) {
        if (!list->next) {
            CMemTrackBlock* follower = new (std::nothrow) CMemTrackBlock(tag);
            if (!follower || follower->capacity == 0) {
                delete follower; // out of memory: the record cannot be kept
                return 0;
            }
            list->next = follower;
        }
        list = list->next;
    }
    list->records[list->count++] = CMemTrackRecord{block, key, size};
    return 1;
}

CMemTrackRecord* CMemTrackBlock::Find(uintptr_t key) {
    for (CMemTrackBlock* list = this; list; list = list->next) {
        for (uint32_t i = 0; i < list->count; ++i) {
            if (list->records[i].key == key)
                return &list->records[i];
        }
    }
    return nullptr;
}

int CMemTrackBlock::Remove(uintptr_t key) {
    CMemTrackBlock* previous = nullptr;
    for (CMemTrackBlock* list = this; list; previous = list, list = list->next) {
        for (uint32_t i = 0; i < list->count; ++i) {
            if (list->records[i].key != key)
                continue;
            --list->count;
            std::memmove(&list->records[i], &list->records[i + 1],
                         (list->count - i) * sizeof(CMemTrackRecord));
            // The first list always stays; an emptied follower goes.
            if (previous && list->count == 0) {
                previous->next = list->next;
                delete list;
            }
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Tracker

CMemTracker::CMemTracker() : first(new CMemTrackBlock(tag)) {}

CMemTracker::~CMemTracker() {
    // Only the record lists go; the blocks they describe are left to the process' end.
    while (first) {
        CMemTrackBlock* follower = first->next;
        delete first;
        first = follower;
    }
}

namespace {

// Creates the tracker before main and discards it at exit, without a listing.
struct CMemTrackInit {
    CMemTrackInit() {
        std::lock_guard<std::mutex> lock(gMemTrackMutex);
        Tracker();
    }
    ~CMemTrackInit() {
        std::lock_guard<std::mutex> lock(gMemTrackMutex);
        delete gMemTracker;
        gMemTracker = nullptr;
    }
};

CMemTrackInit MemTrack_Init;

} // namespace

void MemTrack_Lock() {
    gMemTrackMutex.lock();
}
void MemTrack_Unlock() {
    gMemTrackMutex.unlock();
}

void* MemTrack_Alloc(size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    std::lock_guard<std::mutex> lock(gMemTrackMutex);
    if (!Tracker()->first->Add(block, KeyOf(block), size)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void* MemTrack_Realloc(void* pointer, size_t size) {
    if (!pointer)
        return nullptr;
    std::lock_guard<std::mutex> lock(gMemTrackMutex);
    CMemTrackRecord* record = Tracker()->first->Find(KeyOf(pointer));
    if (!record)
        return nullptr;
    void* grown = std::realloc(pointer, size ? size : 1);
    if (!grown)
        return nullptr;
    // The record is rewritten in place: the old one is gone and the new block recorded,
    // with no moment at which recording the new block could fail.
    record->block = grown;
    record->key = KeyOf(grown);
    record->size = size;
    return grown;
}

void MemTrack_Free(void* pointer) {
    if (!pointer)
        return;
    std::lock_guard<std::mutex> lock(gMemTrackMutex);
    if (Tracker()->first->Remove(KeyOf(pointer)))
        std::free(pointer);
}

void MemTrack_Zero(void* pointer, size_t n) {
    if (pointer && n)
        std::memset(pointer, 0, n);
}

void* MemTrack_LoadFile(const char* path, uint32_t* size) {
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return nullptr;
    const uint32_t fileSize = file->GetSize();
    uint8_t* block = static_cast<uint8_t*>(MemTrack_Alloc(fileSize));
    uint32_t got = 0;
    while (block && got < fileSize) {
        const uint32_t part = file->Read(block + got, fileSize - got);
        if (part == 0)
            break;
        got += part;
    }
    gFileSystem.Close(file);
    if (!block)
        return nullptr;
    // A file that ends early (a damaged pack entry, a read error) is not handed out as if
    // it were whole.
    if (got != fileSize) {
        MemTrack_Free(block);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(gMemTrackMutex);
        Tracker()->lastFileSize = fileSize;
    }
    if (size)
        *size = fileSize;
    return block;
}
