// The file-system chain: the disk layer at its root, then the mounted packs.
#include "core/memtrack.h"
#include "core/packformat.h"
#include "core/trace.h"
#include "core/vfs.h"
#include "core/vfschain.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Guards the chain's links and every node's open-file list. Held only for list work,
// never across disk reads. A constant-initialised std::mutex is usable from static
// constructors of any file.
std::mutex gChainMutex;
// Serialises mounting and unmounting, which read the disk between list changes.
std::mutex gMountMutex;

PackProperty gRootProperties[1] = {{"VER", "1.0"}};

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsPack(const CPackArchive* node) {
    return node->packFile != nullptr;
}

bool HasEntry(const CPackArchive* node, const char* path) {
    for (uint32_t i = 0; i < node->entryCount; ++i) {
        if (ComparePackPath(path, node->entries[i].name) == 0)
            return true;
    }
    return false;
}

// Caller holds gChainMutex.
void LinkOpenFile(CPackArchive* node, CVFile* file) {
    file->owner = node;
    file->next = node->openFiles;
    node->openFiles = file;
}

// Caller holds gChainMutex.
void UnlinkOpenFile(CVFile* file) {
    CPackArchive* owner = file->owner;
    if (!owner)
        return;
    for (CVFile** link = &owner->openFiles; *link; link = &(*link)->next) {
        if (*link == file) {
            *link = file->next;
            break;
        }
    }
    file->next = nullptr;
}

// Frees a node that has left the chain. Caller holds no lock.
void ReleaseNode(CPackArchive* node) {
    if (node->packFile)
        gFileSystem.Close(node->packFile);
    node->packFile = nullptr;
    MemTrack_Free(node->entries);
    MemTrack_Free(node->properties);
    delete node;
}

// Takes a node out of use after it left the chain: at once when no file is open on it,
// else when its last file closes. Caller holds gChainMutex; returns whether the caller
// must release the node after unlocking.
bool RetireNode(CPackArchive* node) {
    node->next = nullptr;
    node->unmounted = 1;
    return node->openFiles == nullptr;
}

uint32_t ReadLE32(const uint8_t* bytes) {
    return bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Reads the pack's tables through the pack file, never past `limit` (the end of the
// checksummed range): every count and length is checked against the bytes left.
class PackTableReader {
public:
    PackTableReader(CVFile* pack, uint32_t start, uint32_t limit)
        : file(pack), position(start), end(limit) {}

    bool failed = false;

    uint32_t Left() const { return failed ? 0 : end - position; }

    bool Bytes(void* out, uint32_t count) {
        if (failed || count > end - position) {
            failed = true;
            return false;
        }
        if (count && file->ReadAt(out, count, position) != count) {
            failed = true;
            return false;
        }
        position += count;
        return true;
    }

    bool U32(uint32_t& value) {
        uint8_t bytes[4];
        if (!Bytes(bytes, 4))
            return false;
        value = ReadLE32(bytes);
        return true;
    }

    // A u16-length string into a field of fieldSize bytes. A string that does not fit
    // (or holds a NUL, which would cut it short) fails the read.
    bool String(char* out, uint32_t fieldSize) {
        uint8_t lengthBytes[2];
        if (!Bytes(lengthBytes, 2))
            return false;
        uint32_t length = lengthBytes[0] | (static_cast<uint32_t>(lengthBytes[1]) << 8);
        if (length >= fieldSize || !Bytes(out, length)) {
            failed = true;
            return false;
        }
        out[length] = 0;
        if (std::strlen(out) != length) {
            failed = true;
            return false;
        }
        return true;
    }

private:
    CVFile* file;
    uint32_t position;
    uint32_t end;
};

// The prefix as the entries take it: without a trailing backslash; empty for none.
std::string FolderPrefix(const char* prefix) {
    std::string folder(prefix ? prefix : "");
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

// Reads header, checksum and tables of a pack into node. False for a damaged pack.
bool LoadPackTables(CPackArchive* node, const char* prefix) {
    CVFile* pack = node->packFile;
    const uint32_t fileSize = pack->GetSize();
    if (fileSize < PACK_HEADER_SIZE + 4 || fileSize == UINT32_MAX)
        return false;

    uint8_t headerBytes[PACK_HEADER_SIZE];
    if (pack->ReadAt(headerBytes, PACK_HEADER_SIZE, 0) != PACK_HEADER_SIZE)
        return false;
    PackHeader header;
    header.magic = ReadLE32(headerBytes + 0);
    header.checksum = ReadLE32(headerBytes + 4);
    header.version = ReadLE32(headerBytes + 8);
    header.checksumEnd = ReadLE32(headerBytes + 12);
    header.unused = ReadLE32(headerBytes + 16);

    // The tables are trusted only inside the checksummed range, so it must hold at least
    // the property count and lie inside the file.
    if (header.checksumEnd < PACK_HEADER_SIZE + 4 || header.checksumEnd > fileSize)
        return false;
    if (CVFile::Checksum(pack, PACK_HEADER_SIZE, header.checksumEnd - PACK_HEADER_SIZE) !=
        header.checksum) {
        DebugTrace("$$ pack %s: checksum mismatch\n", node->name);
        return false;
    }

    PackTableReader reader(pack, PACK_HEADER_SIZE, header.checksumEnd);
    uint32_t propertyCount = 0;
    // A property takes at least its two string lengths.
    if (!reader.U32(propertyCount) || propertyCount > reader.Left() / 4)
        return false;
    if (propertyCount) {
        node->properties =
            static_cast<PackProperty*>(MemTrack_Alloc(propertyCount * sizeof(PackProperty)));
        if (!node->properties)
            return false;
    }
    for (uint32_t i = 0; i < propertyCount; ++i) {
        PackProperty& property = node->properties[i];
        if (!reader.String(property.key, sizeof(property.key)) ||
            !reader.String(property.value, sizeof(property.value)))
            return false;
        node->propertyCount = i + 1;
    }

    uint32_t entryCount = 0;
    // An entry takes at least its name length and four words.
    if (!reader.U32(entryCount) || entryCount > reader.Left() / 18)
        return false;
    const std::string folder = FolderPrefix(prefix);
    const uint32_t tableCount = entryCount + (folder.empty() ? 0 : 1);
    if (tableCount) {
        node->entries = static_cast<PackEntry*>(MemTrack_Alloc(tableCount * sizeof(PackEntry)));
        if (!node->entries)
            return false;
    }
    for (uint32_t i = 0; i < entryCount; ++i) {
        char name[PACK_NAME_LENGTH];
        uint32_t words[4];
        if (!reader.String(name, sizeof(name)) || !reader.U32(words[0]) || !reader.U32(words[1]) ||
            !reader.U32(words[2]) || !reader.U32(words[3]))
            return false;
        if (!CPackWriter::IsValidEntryName(name))
            return false;
        PackEntry& entry = node->entries[i];
        entry.flags = words[0];
        entry.dataOffset = words[1];
        entry.unused = words[2];
        entry.size = words[3];
        if (static_cast<uint64_t>(entry.dataOffset) + entry.size > fileSize)
            return false;
        std::string full = folder.empty() ? std::string(name) : folder + "\\" + name;
        if (full.size() >= sizeof(entry.name))
            return false;
        std::memcpy(entry.name, full.c_str(), full.size() + 1);
        node->entryCount = i + 1;
    }
    if (!folder.empty()) {
        if (folder.size() >= PACK_NAME_LENGTH)
            return false;
        PackEntry& entry = node->entries[entryCount];
        std::memset(&entry, 0, sizeof(entry));
        std::memcpy(entry.name, folder.c_str(), folder.size() + 1);
        entry.flags = PACK_ENTRY_FOLDER;
        node->entryCount = entryCount + 1;
    }
    return true;
}

const char* PropertyOf(const CPackArchive* node, const char* path, const char* key) {
    if (IsPack(node) && path && !HasEntry(node, path))
        return nullptr;
    for (uint32_t i = 0; i < node->propertyCount; ++i) {
        if (std::strcmp(node->properties[i].key, key) == 0)
            return node->properties[i].value;
    }
    return nullptr;
}

} // namespace

CPackArchive gFileSystem(gRootProperties, 1);

int ComparePackPath(const char* a, const char* b) {
    if (!a || !b)
        return 1;
    for (;; ++a, ++b) {
        char ca = *a == '/' ? '\\' : FoldCase(*a);
        char cb = *b == '/' ? '\\' : FoldCase(*b);
        if (ca != cb)
            return 1;
        if (!ca)
            return 0;
    }
}

CVFile* CPackArchive::Open(const char* path, const char* mode) {
    if (!path || !*path || !mode || !*mode)
        return nullptr;
    PlatformFile* stream = PlatformFile_Open(path, mode);
    if (stream) {
        CVFile* file = new CVFile;
        file->InitDisk(stream, path);
        std::lock_guard<std::mutex> lock(gChainMutex);
        LinkOpenFile(this, file);
        return file;
    }
    // Pack entries are read-only; a write that fails on disk has nowhere else to go.
    if (std::strpbrk(mode, "wa+"))
        return nullptr;

    std::lock_guard<std::mutex> lock(gChainMutex);
    for (CPackArchive* node = this; node; node = node->next) {
        if (!IsPack(node))
            continue;
        for (uint32_t i = 0; i < node->entryCount; ++i) {
            if (ComparePackPath(path, node->entries[i].name) == 0) {
                CVFile* file = new CVFile;
                file->InitEntry(node->packFile, &node->entries[i], path);
                LinkOpenFile(node, file);
                return file;
            }
        }
    }
    return nullptr;
}

int CPackArchive::Close(CVFile* file) {
    if (!file)
        return 0;
    CPackArchive* releaseOwner = nullptr;
    {
        std::lock_guard<std::mutex> lock(gChainMutex);
        CPackArchive* owner = file->owner;
        UnlinkOpenFile(file);
        if (owner && owner->unmounted && !owner->openFiles)
            releaseOwner = owner;
    }
    int result = file->CloseStream();
    delete file;
    if (releaseOwner)
        ReleaseNode(releaseOwner);
    return result;
}

int CPackArchive::Exists(const char* path) {
    if (!path || !*path)
        return 0;
    if (PlatformFile* stream = PlatformFile_Open(path, "rb")) {
        PlatformFile_Close(stream);
        return 1;
    }
    std::lock_guard<std::mutex> lock(gChainMutex);
    for (CPackArchive* node = this; node; node = node->next) {
        if (IsPack(node) && HasEntry(node, path))
            return 1;
    }
    return 0;
}

CPackArchive* CPackArchive::MountPack(const char* path, const char* prefix, CByteFilter* filter) {
    if (!path || !*path || std::strlen(path) >= sizeof(name))
        return nullptr;
    std::lock_guard<std::mutex> mountLock(gMountMutex);

    // Mounting a path again replaces the earlier mount.
    Unmount(path);
    if (!Exists(path))
        return nullptr;

    CPackArchive* node = new CPackArchive;
    std::strcpy(node->name, path);
    node->packFile = Open(path, "rb");
    if (!node->packFile) {
        ReleaseNode(node);
        return nullptr;
    }
    node->packFile->filter = filter;
    if (!LoadPackTables(node, prefix)) {
        DebugTrace("$$ pack %s refused\n", path);
        ReleaseNode(node);
        return nullptr;
    }

    std::lock_guard<std::mutex> lock(gChainMutex);
    CPackArchive* last = this;
    while (last->next)
        last = last->next;
    last->next = node;
    return node;
}

void CPackArchive::Unmount(const char* path) {
    if (!path)
        return;
    std::vector<CPackArchive*> release;
    {
        std::lock_guard<std::mutex> lock(gChainMutex);
        for (CPackArchive** link = &next; *link; link = &(*link)->next) {
            CPackArchive* node = *link;
            if (std::strcmp(node->name, path) == 0) {
                *link = node->next;
                if (RetireNode(node))
                    release.push_back(node);
                break;
            }
        }
    }
    for (CPackArchive* node : release)
        ReleaseNode(node);
}

CPackArchive* CPackArchive::FindByName(const char* packName) {
    if (!packName)
        return nullptr;
    std::lock_guard<std::mutex> lock(gChainMutex);
    for (CPackArchive* node = this; node; node = node->next) {
        if (std::strcmp(node->name, packName) == 0)
            return node;
    }
    return nullptr;
}

const char* CPackArchive::GetProperty(const char* path, const char* key, int thisNodeOnly) {
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(gChainMutex);
    if (thisNodeOnly)
        return PropertyOf(this, path, key);
    // Later nodes answer first: a pack mounted last overrides what came before.
    std::vector<const CPackArchive*> chain;
    for (const CPackArchive* node = this; node; node = node->next)
        chain.push_back(node);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        if (const char* value = PropertyOf(*node, path, key))
            return value;
    }
    return nullptr;
}

void CPackArchive::DestroyChain() {
    std::lock_guard<std::mutex> mountLock(gMountMutex);
    std::vector<CPackArchive*> release;
    {
        std::lock_guard<std::mutex> lock(gChainMutex);
        CPackArchive* node = next;
        next = nullptr;
        while (node) {
            CPackArchive* following = node->next;
            // A node with files still open stays allocated so that they stay valid.
            if (RetireNode(node))
                release.push_back(node);
            node = following;
        }
    }
    for (CPackArchive* node : release)
        ReleaseNode(node);
}

void VFS_ForEachPackEntry(void (*visit)(const PackEntry& entry, void* context), void* context) {
    std::lock_guard<std::mutex> lock(gChainMutex);
    for (CPackArchive* node = &gFileSystem; node; node = node->next) {
        if (!IsPack(node))
            continue;
        for (uint32_t i = 0; i < node->entryCount; ++i)
            visit(node->entries[i], context);
    }
}
