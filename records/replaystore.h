// The replay store of one level: one file holding the blobs of the level's charted
// runs, found by their record key. New blobs are appended behind the last; the space of
// dropped ones is reclaimed by rewriting the file without gaps (compaction).
//
// Store file (extension "replayDB", scrambled by gRecordFilter), little-endian:
//   "QLRD", u32 installation stamp, u32 data start, u32 count,
//   count index entries of 28 bytes (l, g, p, d, t, offset, size),
//   zero bytes up to data start (room for more entries), then the blobs.
// The store keeps no file open between operations. Every write keeps the file readable
// as the last complete store if it stops half-way: a blob is written behind the data end
// first, then its index entry, and the count last.
#pragma once

#include "core/array.h"
#include "world/replay.h" // SReplayKey

#include <cstdint>
#include <vector>

class CRecordTable;
class CVFile;

#define REPLAYDB_MAGIC "QLRD"
#define REPLAYDB_HEAD_SIZE 16
#define REPLAYDB_ENTRY_SIZE 28
#define REPLAYDB_FIRST_DATA_START 1024
#define REPLAYDB_PATH_LENGTH 256
#define REPLAYDB_COMPACT_GAP_BYTES 102400 // more gap bytes than this compact the store
#define REPLAYDB_COMPACT_GAPS 11          // so do this many gaps
#define REPLAYDB_TEMP_NAME "_tempDB_"     // in the per-user folder while compacting
#define TUTORIAL_REPLAYDB_PATH "Levels\\tutorials.replayDB"

struct ReplayIndexEntry {
    uint32_t l, g, p, d, t; // record key
    uint32_t offset;        // of the blob in the file
    uint32_t size;          // of the blob
};
static_assert(sizeof(ReplayIndexEntry) == REPLAYDB_ENTRY_SIZE, "index entry layout");

class CReplayDB {
public:
    CArray<ReplayIndexEntry> index{16};
    uint32_t stamp;
    uint32_t dataStart = 0;
    uint32_t dataEnd = 0;
    char path[REPLAYDB_PATH_LENGTH] = {};
    // Opened with the stamp check off (the tutorials' store, which may lie inside a
    // pack), or a file there that could not be read: such a store is only ever read.
    uint32_t readOnly = 0;

    CReplayDB();
    CReplayDB(const CReplayDB&) = delete;
    CReplayDB& operator=(const CReplayDB&) = delete;

    // Reads the store at filePath. Returns 1 when an existing store was read, 0 when it
    // starts empty. A short, foreign or other-generation store is deleted; an index that
    // does not fit below its data start, or a data start beyond the file, makes the store
    // foreign; an entry whose blob lies outside the file is dropped. With ignoreStamp the
    // store is read-only: never written, compacted or deleted.
    int Open(const char* filePath, int ignoreStamp);
    // Appends a blob under a key the store does not hold yet. A full index area compacts
    // the store first (and, with allowRetry, adds once more). Returns 1 when stored.
    int AddReplay(const SReplayKey& key, const uint8_t* data, uint32_t size, int allowRetry);
    // Drops the entries that neither chart of the table refers to.
    void RemoveOrphans(CRecordTable* table);
    // Rewrites the store without gaps. Returns 1 when the new file is in place.
    int Compact();
    int FindEntry(const SReplayKey& key) const;
    int HasReplay(const SReplayKey* key) const;
    uint32_t GetReplaySize(const SReplayKey& key) const;
    // Reads the key's blob into buffer; 0 when it is absent, larger than bufferSize or
    // cannot be read whole.
    int ReadReplay(const SReplayKey& key, uint8_t* buffer, uint32_t bufferSize) const;
    const ReplayIndexEntry* GetEntry(int i) const;
    // Relabels g = oldId in the index and in each blob's header.
    void ReplaceGameUID(uint32_t oldId, uint32_t newId);

    // The gaps between data start and the blobs, in index order.
    void MeasureGaps(uint64_t* gapBytes, uint32_t* gapCount) const;

private:
    static bool ReadHeadAndIndex(CVFile* file, uint32_t fileSize, int ignoreStamp, uint8_t* head,
                                 std::vector<uint8_t>* table);
    void TakeEntries(const std::vector<uint8_t>& table, uint32_t fileSize);
    void RelabelBlobHeaders(const std::vector<uint32_t>& entries);
    void CompactIfGappy();
    void Reset(bool deleteFile);
    bool WriteIndex(bool zeroTail);
    int AddReplayOnce(const SReplayKey& key, const uint8_t* data, uint32_t size);
    int CompactLocked();
};

// The demonstration replays of the three tutorial levels; entry i is tutorial i. Keys
// with g = 1, p = 2 and d = 3 are read from here, never from a level's own store.
extern CReplayDB gTutorialReplayDB;
#define TUTORIAL_REPLAY_G 1
#define TUTORIAL_REPLAY_P 2
#define TUTORIAL_REPLAY_D 3

int Replay_IsTutorialKey(const SReplayKey& key);
