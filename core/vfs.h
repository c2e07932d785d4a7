// The virtual file system: every file of the game is opened and closed through one root
// object, gFileSystem. A path is looked up on disk first, then in the mounted data packs
// ("Tiltora.dat" and the level packs), in mount order. An open file is a CVFile, which
// reads the same way from a disk file or from an entry inside a pack and passes its
// bytes through an optional CByteFilter. CFileFind lists what a folder holds on disk and
// in the packs.
//
// Threads: the main thread, the loading thread and the network-job threads open and
// close files at once. The chain of packs and every open-file list are guarded by one
// lock inside the file system; entries are read with positioned reads, so any number of
// threads can read entries of one pack at the same time. One CVFile belongs to one
// thread at a time.
//
// Pack file layout (little-endian; everything after the first 4 bytes is stored through
// the pack filter keyed by the pack's own file name): see core/packformat.h.
#pragma once

#include "core/array.h"
#include "platform/win32/files.h"

#include <cstddef>
#include <cstdint>

class CVFile;
class CPackArchive;

#define VFS_PATH_LENGTH 260     // CVFile::path, CPackArchive::name
#define VFS_NAMEPART_LENGTH 264 // CVFile::namePart
#define PACK_NAME_LENGTH 256    // PackEntry::name, CFileFind pattern and masks
#define PACK_KEY_LENGTH 64      // PackProperty::key
#define PACK_VALUE_LENGTH 256   // PackProperty::value
#define PACK_ENTRY_FOLDER 0x1u  // PackEntry::flags bit 0: the entry is a folder

// One file (or folder) inside a pack. The name is the full path inside the pack with the
// mount prefix, folders separated by backslashes.
struct PackEntry {
    char name[PACK_NAME_LENGTH];
    uint32_t dataOffset; // from the start of the pack file
    uint32_t size;
    uint32_t unused; // stored in the pack, not interpreted
    uint32_t flags;  // bit 0 folder; the other bits are kept, not interpreted
};
static_assert(sizeof(PackEntry) == 272, "PackEntry layout");

struct PackProperty {
    char key[PACK_KEY_LENGTH];
    char value[PACK_VALUE_LENGTH];
};
static_assert(sizeof(PackProperty) == 320, "PackProperty layout");

// A position-keyed byte scrambler: every byte at file position p (counted from the start
// of the file) is XORed with a key byte made from p and the file's name part; positions
// 0 to 3 stay as they are. Applying it twice gives the bytes back, so reading and
// writing use the same operation. Stateless: one filter serves any number of files and
// threads at once.
class CByteFilter {
public:
    explicit constexpr CByteFilter(uint32_t keySalt) : salt(keySalt) {}

    // After reading (and to restore a caller's buffer after writing).
    virtual void Apply(CVFile* file, uint8_t* bytes, uint32_t position, uint32_t count);
    // Before writing; the same operation as Apply.
    virtual void ApplyBeforeWrite(CVFile* file, uint8_t* bytes, uint32_t position, uint32_t count);

    // The filter itself, keyed by a file name part ("Tiltora.dat"; compared without case,
    // as the game's file names are). Used by both operations above and by the pack
    // builder, which scrambles a pack it builds in memory.
    void ApplyKeyed(const char* namePart, uint8_t* bytes, uint32_t position, uint32_t count) const;

private:
    uint32_t salt; // tells the key functions of the instances apart
};

extern CByteFilter gPackFilter;   // "*.dat" packs
extern CByteFilter gRecordFilter; // records files and replay stores

// An open file: a disk stream, or an entry inside a pack. Fields in this order; the
// opener may set `filter` (and, before the first read or write, the name part that keys
// it) right after opening.
class CVFile {
public:
    PlatformFile* stream = nullptr; // disk file; NULL for a pack entry
    PackEntry* entry = nullptr;     // pack entry
    CVFile* packFile = nullptr;     // the open pack that holds the entry
    uint32_t position = 0;          // current position (disk: in step with the stream)
    CByteFilter* filter = nullptr;
    char path[VFS_PATH_LENGTH] = {};
    char namePart[VFS_NAMEPART_LENGTH] = {}; // after the last "\" or "/"; keys the filter
    CVFile* next = nullptr;                  // link in the owner's open-file list
    CPackArchive* owner = nullptr;           // the node whose open-file list holds this

    void InitDisk(PlatformFile* diskStream, const char* filePath);
    void InitEntry(CVFile* pack, PackEntry* packEntry, const char* filePath);
    // Sets the name part from a path, e.g. so that a temporary file is scrambled the way
    // the file it will be copied over would be.
    void SetNamePart(const char* filePath);

    // Returns the bytes read and advances the position by them. A pack entry's read is
    // cut at the entry's end (0 at or past the end). This file's own filter is applied.
    uint32_t Read(void* bytes, uint32_t count);
    // A read at an absolute position that leaves this file's position alone. For a pack
    // entry and a disk file alike it is a positioned read, safe from several threads.
    uint32_t ReadAt(void* bytes, uint32_t count, uint32_t at);
    // Disk only: returns the count written (0 for a pack entry). With a filter the bytes
    // are scrambled on the way; the caller's buffer is never changed.
    uint32_t Write(const void* bytes, uint32_t count);
    // origin 0 from the start, 1 from the current position, 2 from the end. Returns 0 on
    // success; -1 when the target is before the start, the origin is unknown, or the
    // stream refuses.
    int Seek(int32_t offset, int origin);
    uint32_t Tell();
    uint32_t GetSize();
    int Eof();
    int Error();
    // The next byte. At the end: -1 for a disk file, 255 for a pack entry.
    int Getc();
    // Disk: one line of at most size - 1 bytes with its line end kept (fgets). Pack
    // entry: the bytes up to a CR (a following LF is consumed too), an LF or the entry's
    // end, at most size - 1 of them, without the line end; NULL at the end. A longer
    // line is returned in pieces; nothing is dropped.
    char* GetLine(char* buffer, int size);
    // A u16 length, then that many bytes, stored with a NUL. Returns 1; returns 0 when
    // the string does not fit (length >= size: size - 1 bytes kept, the rest skipped) or
    // when the file ends before the string does.
    int ReadString(char* buffer, uint32_t size);
    // Formats at most 255 characters and writes them (disk only). Returns the count
    // written.
    int Printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Closes only the disk stream (a "w" file is committed here). Returns the result of
    // PlatformFile_Close, or 1 when there was no stream.
    int CloseStream();
    // The pack header checksum of count bytes from start, read through the file (and
    // its filter); the position is restored afterwards.
    static uint32_t Checksum(CVFile* file, uint32_t start, uint32_t count);
};

// A node of the file-system chain: the root (disk layer) or one mounted pack.
class CPackArchive {
public:
    char name[VFS_PATH_LENGTH] = {}; // the pack's path as mounted; empty for the root
    uint32_t entryCount = 0;
    PackEntry* entries = nullptr;
    uint32_t propertyCount = 0;
    PackProperty* properties = nullptr;
    CVFile* packFile = nullptr; // NULL for the root
    CPackArchive* next = nullptr;
    CVFile* openFiles = nullptr; // files opened through this node
    uint32_t unmounted = 0;      // left the chain; released when its last file closes

    constexpr CPackArchive() = default;
    // The root: its built-in properties live outside the tracked heap.
    constexpr CPackArchive(PackProperty* builtInProperties, uint32_t builtInCount)
        : propertyCount(builtInCount), properties(builtInProperties) {}
    CPackArchive(const CPackArchive&) = delete;
    CPackArchive& operator=(const CPackArchive&) = delete;

    // A new CVFile, or NULL. Disk first (with the mode), then the packs in mount order
    // (path compared with ComparePackPath). Pack entries are read-only: a mode that
    // writes ("w", "a" or "+") is tried on disk only.
    CVFile* Open(const char* path, const char* mode);
    // Closes the disk stream, unlinks the file from its open-file list and deletes it.
    // Returns 1; 0 when the file was a "w" disk file whose new contents could not be
    // committed (the old file is unchanged). NULL is ignored (returns 0).
    int Close(CVFile* file);
    // 1 when the path can be opened for reading (disk or a pack entry, folders of packs
    // included).
    int Exists(const char* path);
    // Mounts a pack at the end of the chain; called on gFileSystem. A pack mounted under
    // the same path before is unmounted first. With a prefix every entry name becomes
    // prefix + "\" + name and a folder entry for the prefix is added. NULL when the file
    // is missing, its header checksum differs, or its tables are damaged (counts beyond
    // the file, names that do not fit their fields, data outside the file).
    CPackArchive* MountPack(const char* path, const char* prefix, CByteFilter* filter);
    // Removes the first node after this one whose name equals the path (case-sensitive)
    // and releases it (once its open files are closed).
    void Unmount(const char* path);
    // The first node from this one on whose name equals the argument (case-sensitive).
    CPackArchive* FindByName(const char* packName);
    // The value of a property, or NULL. Unless thisNodeOnly is set, the last mounted
    // pack is asked first. A pack answers only for a path one of its entries has (any
    // path when path is NULL); the root answers for any path. The pointer stays valid
    // while the node is mounted.
    const char* GetProperty(const char* path, const char* key, int thisNodeOnly = 0);
    // Releases every node after the root (their pack files closed, tables freed). At exit.
    void DestroyChain();
};

// The root of the chain; one built-in property "VER" = "1.0".
extern CPackArchive gFileSystem;

// 0 when the paths are equal ignoring case, "\" and "/" counted as equal; else 1.
int ComparePackPath(const char* a, const char* b);

#define FILEFIND_DISK 1  // CFileFind::Start flag: list files on disk
#define FILEFIND_PACKS 2 // CFileFind::Start flag: list entries of the mounted packs

// Lists a folder on disk and in the packs. Results keep the order found: disk first (in
// the platform's order), then pack entries in chain and table order.
class CFileFind {
public:
    char pattern[PACK_NAME_LENGTH] = {}; // folder part and masks
    char masks[PACK_NAME_LENGTH] = {};   // after the last "\" or "/"; separated by ";"
    int32_t readIndex = 0;
    uint32_t started = 1;
    HANDLE searchHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA findData = {};
    CArray<PackEntry> results{16}; // disk results carry only the name and flag bit 0

    CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // pattern: folder part, a backslash, masks ("Levels\*.lev", "*.*", "a*;b?c").
    // flags: FILEFIND_DISK and/or FILEFIND_PACKS. Folders of the pattern are matched
    // case-sensitively against pack entries. A pattern that does not fit gives no results.
    void Start(const char* searchPattern, int flags);
    // Copies the next result's name (folder part included) into the buffer of
    // bufferSize bytes and returns 1; 0 when the list is exhausted. A name that does not
    // fit is passed over rather than cut, which could name another file.
    int Next(char* buffer, size_t bufferSize);
    // About the result Next returned last (0 / NULL before the first).
    int IsDirectory();
    PackEntry* GetCurrent();
    int MatchesMask(const char* name);
};

// "*" and "?" masks, case-sensitive, "*" takes the first occurrence of what follows it
// (no backtracking); "*.*" counts as "*"; a name with a backslash never matches.
int MatchWildcard(const char* name, const char* mask);
