/*
 * Opens a scrambled store file, checks it and mirrors its index in memory, then answers lookups
 * from that index and opens the file only for the length of one operation. Open must come first,
 * because it sets the path and the read-only mark that the writing methods test. From there data
 * goes one of two ways: AddReplay puts a blob at the data end and its entry into the index area,
 * while RemoveOrphans drops entries and leaves their blobs behind as gaps. Compaction closes those
 * gaps by building a new file aside and copying it over the old one.
 */
#include "records/replaystore.h"

#include "core/datafolders.h"
#include "core/gameuid.h"
#include "core/options.h"
#include "core/vfs.h"
#include "records/bytes.h"
#include "records/recordtable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

using records_bytes::ReadU32;
using records_bytes::StoreU32;

CReplayDB gTutorialReplayDB;

namespace {

// "_tempDB_" is one name for every store: one compaction at a time.
std::mutex sCompactionLock;

const uint32_t kBlobHeadBytes = 32; // magic, key, ball count, tick count
const uint32_t kBlobKeyG = 8;       // offset of g in a blob

// The word order here must match ReadEntry and is the file format itself: seven little-endian
// words, 28 bytes, with offset at byte 20 and size at byte 24.
void StoreEntry(uint8_t* out, const ReplayIndexEntry& entry) {
    const uint32_t words[7] = {entry.l, entry.g,      entry.p,   entry.d,
                               entry.t, entry.offset, entry.size};
    for (int i = 0; i < 7; ++i)
        StoreU32(out + 4 * i, words[i]);
}

ReplayIndexEntry ReadEntry(const uint8_t* in) {
    return ReplayIndexEntry{ReadU32(in),      ReadU32(in + 4),  ReadU32(in + 8), ReadU32(in + 12),
                            ReadU32(in + 16), ReadU32(in + 20), ReadU32(in + 24)};
}

bool SameKey(const ReplayIndexEntry& entry, const SReplayKey& key) {
    return entry.l == key.l && entry.g == key.g && entry.p == key.p && entry.d == key.d &&
           entry.t == key.t;
}

SReplayKey KeyOf(const ReplayIndexEntry& entry) {
    return SReplayKey{entry.l, entry.g, entry.p, entry.d, entry.t};
}

// Each store handle is opened through here, because the filter has to be set before the first byte
// is read or written. Returns null when the file cannot be opened.
CVFile* OpenStore(const char* path, const char* mode) {
    CVFile* file = gFileSystem.Open(path, mode);
    if (file)
        file->filter = &gRecordFilter;
    return file;
}

// A short write counts as failure, so callers can chain several of these with && and stop at the
// first that did not go through whole.
bool WriteAt(CVFile* file, uint32_t at, const void* bytes, uint32_t count) {
    return file->Seek(static_cast<int32_t>(at), 0) == 0 && file->Write(bytes, count) == count;
}

bool ReadAtExactly(CVFile* file, uint32_t at, void* bytes, uint32_t count) {
    return file->Seek(static_cast<int32_t>(at), 0) == 0 && file->Read(bytes, count) == count;
}

bool WriteZeros(CVFile* file, uint32_t count) {
    static const uint8_t kZeros[256] = {};
    while (count > 0) {
        // Writes in pieces of at most 256 bytes: a count of 600 goes out as 256, 256 and 88.
        const uint32_t piece = std::min<uint32_t>(count, sizeof(kZeros));
        if (file->Write(kZeros, piece) != piece)
            return false;
        count -= piece;
    }
    return true;
}

// The header and the index as one block, zero up to data start.
std::vector<uint8_t> HeaderBlock(uint32_t stamp, uint32_t dataStart,
                                 const CArray<ReplayIndexEntry>& index) {
    // dataStart must be at least 16 + 28 * count, or the entries would be stored past the end of
    // the block. An empty store has 1024 here, and CompactLocked computes a start that leaves room
    // to spare.
    std::vector<uint8_t> bytes(dataStart, 0);
    std::memcpy(bytes.data(), REPLAYDB_MAGIC, 4);
    StoreU32(&bytes[4], stamp);
    StoreU32(&bytes[8], dataStart);
    StoreU32(&bytes[12], index.count);
    for (uint32_t i = 0; i < index.count; ++i)
        StoreEntry(&bytes[REPLAYDB_HEAD_SIZE + REPLAYDB_ENTRY_SIZE * i], index[i]);
    return bytes;
}

bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// Only g, p and d decide; l and t may hold anything.
int Replay_IsTutorialKey(const SReplayKey& key) {
    return key.g == TUTORIAL_REPLAY_G && key.p == TUTORIAL_REPLAY_P && key.d == TUTORIAL_REPLAY_D;
}

CReplayDB::CReplayDB() : stamp(gOptions.installStamp) {}

// Empties the store in memory but keeps the path, so that a later AddReplay can create the file
// anew. The file itself is deleted only when the store may be written.
void CReplayDB::Reset(bool deleteFile) {
    index.Clear();
    dataStart = dataEnd = REPLAYDB_FIRST_DATA_START;
    stamp = gOptions.installStamp;
    if (deleteFile && !readOnly && path[0])
        DeleteFileA(path);
}

int CReplayDB::Open(const char* filePath, int ignoreStamp) {
    // Set before anything can fail, since Reset, TakeEntries and the compaction check below all
    // depend on it.
    readOnly = ignoreStamp ? 1u : 0u;
    const int n = std::snprintf(path, sizeof(path), "%s", filePath ? filePath : "");
    // A path that does not fit is treated as no path at all, not cut short: a cut path could name
    // some other file. Without a path the store stays empty and AddReplay refuses.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path))
        path[0] = 0;
    index.Clear();
    if (!path[0]) {
        Reset(false);
        return 0;
    }
    CVFile* file = OpenStore(path, "rb");
    if (!file) {
        // Nothing to read. A file that exists but cannot be read is left alone, and the
        // store stays read-only: an append would write over what it holds.
        Reset(false);
        if (FileExists(path))
            readOnly = 1;
        return 0;
    }
    const uint32_t fileSize = file->GetSize();
    uint8_t head[REPLAYDB_HEAD_SIZE];
    std::vector<uint8_t> table;
    const bool read = ReadHeadAndIndex(file, fileSize, ignoreStamp, head, &table);
    // Closed before going on, because Reset may delete the file and TakeEntries may open it again
    // for writing.
    gFileSystem.Close(file);
    if (!read) {
        Reset(true);
        return 0;
    }
    stamp = ReadU32(head + 4);
    // The data end starts at data start and is raised by TakeEntries to the end of the furthest
    // blob it keeps.
    dataStart = dataEnd = ReadU32(head + 8);
    TakeEntries(table, fileSize);
    if (!readOnly && index.count > 0)
        CompactIfGappy();
    return 1;
}

bool CReplayDB::ReadHeadAndIndex(CVFile* file, uint32_t fileSize, int ignoreStamp, uint8_t* head,
                                 std::vector<uint8_t>* table) {
    if (fileSize <= REPLAYDB_HEAD_SIZE ||
        file->Read(head, REPLAYDB_HEAD_SIZE) != REPLAYDB_HEAD_SIZE ||
        std::memcmp(head, REPLAYDB_MAGIC, 4) != 0 ||
        (!ignoreStamp && ReadU32(head + 4) != gOptions.installStamp))
        return false;
    // The index must lie below data start, and data start inside the file.
    const uint32_t storedStart = ReadU32(head + 8);
    // Computed in 64 bits because the count comes from the file. With 153391690 entries, 28 *
    // count would wrap to 24 in 32 bits and seem to fit below any data start.
    const uint64_t indexEnd =
        REPLAYDB_HEAD_SIZE + uint64_t(REPLAYDB_ENTRY_SIZE) * ReadU32(head + 12);
    // Equality is allowed: with data start 1024, 36 entries end at 16 + 1008 = 1024 and fill the
    // index area exactly.
    if (indexEnd > storedStart || storedStart > fileSize)
        return false;
    table->resize(static_cast<size_t>(indexEnd - REPLAYDB_HEAD_SIZE));
    return table->empty() ||
           file->Read(table->data(), static_cast<uint32_t>(table->size())) == table->size();
}

void CReplayDB::TakeEntries(const std::vector<uint8_t>& table, uint32_t fileSize) {
    bool dropped = false;
    std::vector<uint32_t> relabelled; // entries whose g was 0
    for (size_t at = 0; at < table.size(); at += REPLAYDB_ENTRY_SIZE) {
        ReplayIndexEntry entry = ReadEntry(&table[at]);
        // A blob outside the blob area is never followed, and never rewritten.
        if (entry.offset < dataStart || uint64_t(entry.offset) + entry.size > fileSize) {
            dropped = true;
            continue;
        }
        // An entry stored with g = 0 takes over gGameUID once there is one. The position noted is
        // the one in the kept index, taken before Add, so dropped entries do not shift it.
        if (entry.g == 0 && gGameUID != 0 && !readOnly) {
            entry.g = gGameUID;
            relabelled.push_back(index.count);
        }
        index.Add(entry);
        // The maximum is taken because entries need not be in offset order. The sum cannot wrap,
        // as the check above held it to the file size.
        dataEnd = std::max(dataEnd, entry.offset + entry.size);
    }
    // A read-only store keeps its file as it is and only leaves the bad entries out in memory.
    if (readOnly || (!dropped && relabelled.empty()))
        return;
    // The file's index is made to match: later appends count on it.
    WriteIndex(dropped);
    if (!relabelled.empty())
        RelabelBlobHeaders(relabelled);
}

// Writes the new g into blob headers that still hold 0; other headers and unreadable ones are
// passed over. The blob checksum covers only the packed bytes, so changing the key does not
// invalidate it.
void CReplayDB::RelabelBlobHeaders(const std::vector<uint32_t>& entries) {
    CVFile* file = OpenStore(path, "r+b");
    if (!file)
        return;
    for (uint32_t i : entries) {
        uint8_t blobHead[kBlobHeadBytes];
        if (!ReadAtExactly(file, index[i].offset, blobHead, sizeof(blobHead)) ||
            ReadU32(blobHead + kBlobKeyG) != 0)
            continue;
        StoreU32(blobHead + kBlobKeyG, gGameUID);
        WriteAt(file, index[i].offset, blobHead, sizeof(blobHead));
    }
    gFileSystem.Close(file);
}

void CReplayDB::CompactIfGappy() {
    uint64_t gapBytes = 0;
    uint32_t gaps = 0;
    MeasureGaps(&gapBytes, &gaps);
    // Either limit is enough: more than 102400 bytes lost, or 11 gaps however small. The result is
    // not needed, since the store goes on with its present index if compaction returns 0.
    if (gapBytes > REPLAYDB_COMPACT_GAP_BYTES || gaps >= REPLAYDB_COMPACT_GAPS)
        Compact();
}

void CReplayDB::MeasureGaps(uint64_t* gapBytes, uint32_t* gapCount) const {
    *gapBytes = 0;
    *gapCount = 0;
    // Walks the blobs in index order, with p at the end of the previous one. With data start 1024
    // and blobs at 1024 (500 bytes) and 2000 (300 bytes), p is 1524 at the second, giving one gap
    // of 476 bytes. Neighbouring dropped blobs make a single gap, and space behind the last blob
    // is not counted.
    uint64_t p = dataStart;
    for (const ReplayIndexEntry& entry : index) {
        if (entry.offset > p) {
            *gapBytes += entry.offset - p;
            ++*gapCount;
        }
        p = uint64_t(entry.offset) + entry.size;
    }
}

bool CReplayDB::WriteIndex(bool zeroTail) {
    CVFile* file = OpenStore(path, "r+b");
    if (!file)
        return false;
    std::vector<uint8_t> table(size_t(REPLAYDB_ENTRY_SIZE) * index.count);
    for (uint32_t i = 0; i < index.count; ++i)
        StoreEntry(&table[size_t(REPLAYDB_ENTRY_SIZE) * i], index[i]);
    // Entries first, the count last: a write that stops half-way leaves a count that
    // still names only whole entries.
    bool ok = table.empty() ||
              WriteAt(file, REPLAYDB_HEAD_SIZE, table.data(), static_cast<uint32_t>(table.size()));
    const uint32_t tailStart = REPLAYDB_HEAD_SIZE + static_cast<uint32_t>(table.size());
    if (ok && zeroTail && tailStart < dataStart)
        ok = WriteZeros(file, dataStart - tailStart);
    uint8_t countBytes[4];
    StoreU32(countBytes, index.count);
    ok = ok && WriteAt(file, 12, countBytes, 4);
    gFileSystem.Close(file);
    return ok;
}

int CReplayDB::AddReplay(const SReplayKey& key, const uint8_t* data, uint32_t size,
                         int allowRetry) {
    // A key already held is refused, not replaced, so the index never gains a second entry for it
    // here.
    if (readOnly || !path[0] || !data || FindEntry(key) >= 0)
        return 0;
    const int added = AddReplayOnce(key, data, size);
    if (added != 2)
        return added;
    // The index area is full: make room first.
    Compact();
    // The second call passes 0 for allowRetry, which ends the recursion after one more try.
    // Without a retry the blob is not stored, but the compaction has been done for the next call.
    return allowRetry ? AddReplay(key, data, size, 0) : 0;
}

// 1 stored, 0 not stored, 2 the index area is full.
int CReplayDB::AddReplayOnce(const SReplayKey& key, const uint8_t* data, uint32_t size) {
    CVFile* file = OpenStore(path, "r+b");
    // A file no longer than the header holds no usable store; it is treated like a missing one and
    // created again below. Open applies the same limit.
    if (file && file->GetSize() <= REPLAYDB_HEAD_SIZE) {
        gFileSystem.Close(file);
        file = nullptr;
    } else if (!file && FileExists(path)) {
        return 0; // an existing store that cannot be written is never replaced
    }
    if (!file) {
        // With the file gone, the offsets in memory point at nothing, so the index starts over
        // together with the file.
        index.Clear();
        dataStart = dataEnd = REPLAYDB_FIRST_DATA_START;
        stamp = gOptions.installStamp;
        const std::vector<uint8_t> header = HeaderBlock(stamp, dataStart, index);
        CVFile* created = OpenStore(path, "wb");
        if (!created)
            return 0;
        const bool written =
            created->Write(header.data(), static_cast<uint32_t>(header.size())) == header.size();
        if (!gFileSystem.Close(created) || !written)
            return 0;
        // The new file was written and closed whole first, so from here on a fresh store and an
        // existing one are handled alike.
        file = OpenStore(path, "r+b");
        if (!file)
            return 0;
    }
    // Tests for one entry more than there are now. With data start 1024 the 36th still fits
    // (1024), while the 37th would need 1052 and reports a full index.
    if (uint64_t(index.count + 1) * REPLAYDB_ENTRY_SIZE + REPLAYDB_HEAD_SIZE > dataStart) {
        gFileSystem.Close(file);
        return 2;
    }
    // Offsets are stored as u32, so the end of the new blob must stay within 32 bits.
    if (uint64_t(dataEnd) + size > 0xFFFFFFFFu) {
        gFileSystem.Close(file);
        return 0;
    }
    const ReplayIndexEntry entry = {key.l, key.g, key.p, key.d, key.t, dataEnd, size};
    uint8_t entryBytes[REPLAYDB_ENTRY_SIZE];
    StoreEntry(entryBytes, entry);
    // Stamp, data start and count lie side by side from byte 4, so one 12-byte write covers them
    // and leaves the magic alone.
    uint8_t headerWords[12];
    StoreU32(headerWords, stamp);
    StoreU32(headerWords + 4, dataStart);
    StoreU32(headerWords + 8, index.count + 1);
    // Blob, entry, then the count: until the count is written the file is the old store.
    const bool ok = WriteAt(file, entry.offset, data, size) &&
                    WriteAt(file, REPLAYDB_HEAD_SIZE + REPLAYDB_ENTRY_SIZE * index.count,
                            entryBytes, sizeof(entryBytes)) &&
                    WriteAt(file, 4, headerWords, sizeof(headerWords));
    const bool closed = gFileSystem.Close(file) != 0;
    if (!ok || !closed)
        return 0;
    // Memory follows only after the writes and the close have succeeded. After a failure dataEnd
    // is unchanged, and the next add writes over the same place.
    index.Add(entry);
    dataEnd += size;
    return 1;
}

int CReplayDB::Compact() {
    // Held for the whole rewrite, from creating the temporary file to deleting it. The mutex is
    // not recursive, so CompactLocked must not call Compact.
    std::lock_guard<std::mutex> lock(sCompactionLock);
    return CompactLocked();
}

int CReplayDB::CompactLocked() {
    if (readOnly || !path[0])
        return 0;
    // Counts attempts, including those that fail later, and stops at 255 instead of wrapping.
    if (gOptions.compactionCount < 255)
        ++gOptions.compactionCount;
    // With nothing to keep, the file goes; the next AddReplayOnce creates it again and resets data
    // start and data end.
    if (index.count == 0) {
        DeleteFileA(path);
        return 1;
    }
    // Rounded down to a multiple of 1024 after adding 2439, which leaves room for at least 50 more
    // entries. For 36 entries: 1008 + 2439 = 3447, giving 3072, enough for 109 entries.
    const uint32_t newStart = ((index.count * REPLAYDB_ENTRY_SIZE + 2439) / 1024) * 1024;
    // The new layout is built beside the index, which must keep the old offsets for reading until
    // the new file is in place.
    CArray<ReplayIndexEntry> laidOut(index.count);
    uint64_t offset = newStart;
    for (const ReplayIndexEntry& entry : index) {
        ReplayIndexEntry moved = entry;
        moved.offset = static_cast<uint32_t>(offset);
        offset += entry.size;
        laidOut.Add(moved);
    }
    // The sum is kept in 64 bits so that an end beyond the u32 range shows here, before any file
    // is touched and before the shortened offsets are used.
    if (offset > 0xFFFFFFFFu)
        return 0;

    char tempPath[DATA_FOLDER_LENGTH + 16];
    std::snprintf(tempPath, sizeof(tempPath), "%s%s", GetUserDataFolder(), REPLAYDB_TEMP_NAME);
    CVFile* out = OpenStore(tempPath, "wb");
    if (!out)
        return 0;
    // Scrambled as the store's own name, so the bytes stay valid once copied over it.
    out->SetNamePart(path);
    CVFile* in = OpenStore(path, "rb");
    bool ok = in != nullptr;
    if (ok) {
        const std::vector<uint8_t> header = HeaderBlock(stamp, newStart, laidOut);
        ok = out->Write(header.data(), static_cast<uint32_t>(header.size())) == header.size();
    }
    std::vector<uint8_t> buffer(REPLAYDB_COMPACT_GAP_BYTES);
    for (uint32_t i = 0; ok && i < index.count; ++i) {
        const uint32_t size = index[i].size;
        if (buffer.size() < size)
            buffer.resize(size);
        // The header block is exactly newStart bytes long and the blobs follow back to back in
        // index order, so each one lands at the offset laidOut gives it.
        ok = size == 0 || (in->ReadAt(buffer.data(), size, index[i].offset) == size &&
                           out->Write(buffer.data(), size) == size);
    }
    if (in)
        gFileSystem.Close(in);
    // Close stands first in the expression so that the file is closed even when an earlier step
    // failed.
    ok = gFileSystem.Close(out) != 0 && ok;
    if (ok)
        ok = CopyFileA(tempPath, path, FALSE) != 0;
    DeleteFileA(tempPath);
    if (!ok)
        return 0;
    // Reached only once the store file has been replaced; from now on the new offsets are the
    // valid ones.
    index.Clear();
    for (const ReplayIndexEntry& entry : laidOut)
        index.Add(entry);
    dataStart = newStart;
    dataEnd = static_cast<uint32_t>(offset);
    return 1;
}

void CReplayDB::RemoveOrphans(CRecordTable* table) {
    if (!table)
        return;
    bool removed = false;
    // Runs from the back so that removing an entry does not move those still to be looked at. A
    // key found in either chart is kept.
    for (uint32_t i = index.count; i-- > 0;) {
        const SReplayKey key = KeyOf(index[i]);
        if (!table->FindRecord(RECORDS_LOCAL, key) && !table->FindRecord(RECORDS_GLOBAL, key)) {
            index.RemoveAt(static_cast<int>(i));
            removed = true;
        }
    }
    if (!removed || readOnly || !path[0])
        return;
    if (index.count == 0)
        DeleteFileA(path);
    else
        WriteIndex(true);
}

int CReplayDB::FindEntry(const SReplayKey& key) const {
    for (uint32_t i = 0; i < index.count; ++i)
        if (SameKey(index[i], key))
            return static_cast<int>(i);
    return -1;
}

int CReplayDB::HasReplay(const SReplayKey* key) const {
    return key && FindEntry(*key) >= 0 ? 1 : 0;
}

// Returns 0 for an absent key and for an empty blob alike; HasReplay tells the two apart.
uint32_t CReplayDB::GetReplaySize(const SReplayKey& key) const {
    const int i = FindEntry(key);
    return i < 0 ? 0 : index[static_cast<uint32_t>(i)].size;
}

int CReplayDB::ReadReplay(const SReplayKey& key, uint8_t* buffer, uint32_t bufferSize) const {
    const int i = FindEntry(key);
    if (i < 0 || !buffer)
        return 0;
    const ReplayIndexEntry& entry = index[static_cast<uint32_t>(i)];
    // A blob that does not fit is refused, never cut short.
    if (entry.size > bufferSize)
        return 0;
    CVFile* file = OpenStore(path, "rb");
    if (!file)
        return 0;
    const bool ok = entry.size == 0 || file->ReadAt(buffer, entry.size, entry.offset) == entry.size;
    gFileSystem.Close(file);
    return ok ? 1 : 0;
}

const ReplayIndexEntry* CReplayDB::GetEntry(int i) const {
    if (i < 0 || static_cast<uint32_t>(i) >= index.count)
        return nullptr;
    // Points into the index itself, so it must not be kept across a call that adds, removes or
    // compacts.
    return &index[static_cast<uint32_t>(i)];
}

void CReplayDB::ReplaceGameUID(uint32_t oldId, uint32_t newId) {
    if (readOnly || !path[0])
        return;
    if (index.count == 0) {
        DeleteFileA(path);
        return;
    }
    CVFile* file = OpenStore(path, "r+b");
    if (!file)
        return;
    // The index entry is relabelled in memory and in the file at its own slot. The blob header is
    // changed only if it still carries oldId.
    for (uint32_t i = 0; i < index.count; ++i) {
        ReplayIndexEntry& entry = index[i];
        if (entry.g != oldId)
            continue;
        entry.g = newId;
        uint8_t entryBytes[REPLAYDB_ENTRY_SIZE];
        StoreEntry(entryBytes, entry);
        WriteAt(file, REPLAYDB_HEAD_SIZE + REPLAYDB_ENTRY_SIZE * i, entryBytes, sizeof(entryBytes));
        uint8_t blobHead[kBlobHeadBytes];
        if (ReadAtExactly(file, entry.offset, blobHead, sizeof(blobHead)) &&
            ReadU32(blobHead + kBlobKeyG) == oldId) {
            // gGameUID holds the new id by the time the sync relabels.
            StoreU32(blobHead + kBlobKeyG, gGameUID);
            WriteAt(file, entry.offset, blobHead, sizeof(blobHead));
        }
    }
    gFileSystem.Close(file);
}
