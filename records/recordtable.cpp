/*
 * Keeps a level's two time-sorted charts in memory and mirrors them to a records file. Load fills
 * the charts from the file if it fits the current installation, and flags the runs whose replay
 * the level's store holds. AddRecord finds a run's place by time, inserts it, cuts the chart to
 * the configured length and calls Save; an empty path turns saving off. The free functions build
 * the file's path and carry a change of game id through charts, replay stores and registered keys.
 */
#include "records/recordtable.h"

#include "core/datafolders.h"
#include "core/gameuid.h"
#include "core/options.h"
#include "core/pathutil.h"
#include "core/vfs.h"
#include "records/bytes.h"
#include "records/catalogue.h"
#include "records/levelentry.h"

#include <cstdio>
#include <cstring>
#include <vector>

using records_bytes::ReadU32;
using records_bytes::StoreU32;

namespace {

// hasReplay is left out of the file form because it depends on the replay store; Load looks it up
// again.
void StoreRecord(uint8_t* out, const CRecord& record) {
    StoreU32(out, record.l);
    StoreU32(out + 4, record.g);
    StoreU32(out + 8, record.p);
    StoreU32(out + 12, record.d);
    StoreU32(out + 16, record.t);
}

CRecord ReadRecord(const uint8_t* in) {
    CRecord record;
    record.l = ReadU32(in);
    record.g = ReadU32(in + 4);
    record.p = ReadU32(in + 8);
    record.d = ReadU32(in + 12);
    record.t = ReadU32(in + 16);
    return record;
}

// Add lengthens the chart first, so the last slot exists before the tail moves down. With 3
// records and position 1, count becomes 4 and 4 - 1 - 1 = 2 records move from index 1 to index 2.
void Insert(CArray<CRecord>& chart, uint32_t position, const CRecord& record) {
    chart.Add(record);
    std::memmove(static_cast<void*>(&chart.items[position + 1]), &chart.items[position],
                 (chart.count - 1 - position) * sizeof(CRecord));
    chart.items[position] = record;
}

} // namespace

void CRecord::SetKey(const SReplayKey& key) {
    l = key.l;
    g = key.g;
    p = key.p;
    d = key.d;
    t = key.t;
    hasReplay = 0;
}

bool CRecord::HasKey(const SReplayKey& key) const {
    return l == key.l && g == key.g && p == key.p && d == key.d && t == key.t;
}

CRecordTable::CRecordTable() : stamp(gOptions.installStamp) {}

void CRecordTable::Clear(int which) {
    Chart(which).Clear();
}

int CRecordTable::GetCount(int which) const {
    return static_cast<int>(Chart(which).count);
}

// The pointer is to a slot of the chart; after a later insertion or removal that slot may hold
// another run.
CRecord* CRecordTable::GetRecord(int which, int i) {
    CArray<CRecord>& chart = Chart(which);
    if (i < 0 || static_cast<uint32_t>(i) >= chart.count)
        return nullptr;
    return &chart[static_cast<uint32_t>(i)];
}

CRecord* CRecordTable::FindRecord(int which, const SReplayKey& key) {
    for (CRecord& record : Chart(which))
        if (record.HasKey(key))
            return &record;
    return nullptr;
}

// A global record with an equal time does not stop the search, so a key among ties is still found.
// If record 2 is the first slower one, the result is ~2 = -3, and ~(-3) gives 2 back.
int CRecordTable::FindIndex(int which, const SReplayKey& key) {
    CArray<CRecord>& chart = Chart(which);
    for (uint32_t i = 0; i < chart.count; ++i) {
        if (chart[i].HasKey(key))
            return static_cast<int>(i);
        if (which == RECORDS_GLOBAL && chart[i].t > key.t)
            return ~static_cast<int>(i);
    }
    return -1;
}

CRecord* CRecordTable::FindPlayerRecord(int which, uint32_t g, uint32_t p) {
    for (CRecord& record : Chart(which))
        if (record.g == g && record.p == p)
            return &record;
    return nullptr;
}

uint32_t CRecordTable::HasReplayOf(const SReplayKey& key) const {
    return level && level->replays.HasReplay(&key) ? 1u : 0u;
}

void CRecordTable::CutTo(CArray<CRecord>& chart, uint32_t length) {
    if (chart.count > length)
        chart.count = length;
}

int CRecordTable::AddRecord(int which, const CRecord& record) {
    return which == RECORDS_GLOBAL ? AddGlobal(record) : AddLocal(record);
}

// A player may hold several places here. With times 10000, 12000, 12000 and 15000, a new run of
// 12000 gets position 3, below its ties. A run already charted returns its index with nothing
// changed or saved.
int CRecordTable::AddLocal(const CRecord& record) {
    const SReplayKey key = record.GetKey();
    uint32_t position = local.count;
    for (uint32_t i = 0; i < local.count; ++i) {
        if (local[i].HasKey(key))
            return static_cast<int>(i);
        if (local[i].t > record.t) {
            position = i;
            break;
        }
    }
    // The rest of the chart cannot hold the key: it is sorted and every later time is
    // greater than the new one.
    CRecord added = record;
    added.hasReplay = HasReplayOf(key);
    Insert(local, position, added);
    const uint32_t length = gOptions.chartLength;
    // The cut follows the insertion, so a run slower than a full chart is added and dropped again:
    // with length 50 it lands at position 50 and the result is -1.
    CutTo(local, length);
    Save();
    return position >= length ? -1 : static_cast<int>(position);
}

// Keeps a player, known by (g, p), to the best run. If A has 30000, B 40000 and C 50000, a run of
// 35000 by B goes in at 1 and B's old run, now at 2, is removed.
int CRecordTable::AddGlobal(const CRecord& record) {
    const SReplayKey key = record.GetKey();
    const uint32_t length = gOptions.chartLength;
    uint32_t position = global.count;
    bool playerAhead = false;
    for (uint32_t i = 0; i < global.count; ++i) {
        if (global[i].HasKey(key)) {
            CutTo(global, length);
            Save();
            return static_cast<int>(i);
        }
        if (global[i].t > record.t) {
            position = i;
            break;
        }
        // Reached for records no slower than the new one, so an equal time by the same player also
        // keeps the new run out.
        if (global[i].g == record.g && global[i].p == record.p)
            playerAhead = true;
    }
    if (!playerAhead) {
        CRecord added = record;
        added.hasReplay = HasReplayOf(key);
        // The sweep after this goes from the end back to position + 1, so RemoveAt shifts just
        // records that were already checked, and the new one is spared.
        Insert(global, position, added);
        // The player's slower runs below the new one leave the chart.
        for (uint32_t i = global.count; i-- > position + 1;)
            if (global[i].g == record.g && global[i].p == record.p)
                global.RemoveAt(static_cast<int>(i));
    }
    // Cutting after the sweep matters: in a full chart the player's old run frees a slot, so
    // another player's slowest run is not pushed out.
    CutTo(global, length);
    Save();
    return position >= length ? -1 : static_cast<int>(position);
}

// The arithmetic wraps modulo 2^32: g 255, t 60000, p 1000 and d 0 give 4294908551. Neither l nor
// hasReplay takes part, and XOR makes the result independent of the order.
uint32_t Records_ChartChecksum(const CArray<CRecord>& chart) {
    uint32_t x = 0;
    for (const CRecord& record : chart)
        x ^= record.g - record.t + record.p + record.d;
    return x;
}

// The checksum is taken after the cut, so it covers at most n records. The cut charts are saved
// even when it differs.
int CRecordTable::TrimAndCheck(uint32_t n, uint32_t crc) {
    CutTo(global, n);
    const uint32_t checksum = Records_ChartChecksum(global);
    CutTo(local, RECORDS_LOCAL_KEEP);
    Save();
    return checksum == crc ? 1 : 0;
}

// The order depends on t alone and so survives. The hasReplay flags are not looked up again; they
// stay right because Records_ChangeGameUID changes the replay store as well.
void CRecordTable::ReplaceGameUID(uint32_t oldId, uint32_t newId) {
    for (CRecord& record : local)
        if (record.g == oldId)
            record.g = newId;
    for (CRecord& record : global)
        if (record.g == oldId)
            record.g = newId;
    Save();
}

// other must be a different table, since both charts are cleared before the copying starts.
void CRecordTable::CopyFrom(const CRecordTable& other) {
    local.Clear();
    global.Clear();
    for (const CRecord& record : other.local)
        local.Add(record);
    for (const CRecord& record : other.global)
        global.Add(record);
    level = other.level;
    stamp = other.stamp;
    path[0] = 0;
}

void CRecordTable::Save() {
    if (!path[0])
        return;
    if (local.count == 0 && global.count == 0) {
        DeleteFileA(path);
        return;
    }
    stamp = gOptions.installStamp;
    std::vector<uint8_t> bytes(RECORDS_HEAD_SIZE +
                               size_t(RECORD_FILE_SIZE) * (local.count + global.count));
    std::memcpy(bytes.data(), RECORDS_MAGIC, 4);
    StoreU32(&bytes[4], stamp);
    StoreU32(&bytes[8], local.count);
    StoreU32(&bytes[12], global.count);
    uint8_t* out = bytes.data() + RECORDS_HEAD_SIZE;
    for (const CRecord& record : local) {
        StoreRecord(out, record);
        out += RECORD_FILE_SIZE;
    }
    for (const CRecord& record : global) {
        StoreRecord(out, record);
        out += RECORD_FILE_SIZE;
    }
    // A "w" file through the file system is replaced whole at Close, or not at all.
    CVFile* file = gFileSystem.Open(path, "wb");
    if (!file)
        return;
    file->filter = &gRecordFilter;
    file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    gFileSystem.Close(file);
}

void CRecordTable::Load(const char* filePath, CLevelEntry* owner) {
    level = owner;
    std::snprintf(path, sizeof(path), "%s", filePath ? filePath : "");
    local.Clear();
    global.Clear();
    if (!path[0])
        return;
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return;
    file->filter = &gRecordFilter;
    const uint32_t fileSize = file->GetSize();
    uint8_t head[RECORDS_HEAD_SIZE];
    bool foreign =
        fileSize < RECORDS_HEAD_SIZE || file->Read(head, RECORDS_HEAD_SIZE) != RECORDS_HEAD_SIZE ||
        std::memcmp(head, RECORDS_MAGIC, 4) != 0 || ReadU32(head + 4) != gOptions.installStamp;
    std::vector<uint8_t> body;
    if (!foreign) {
        // The counts decide how much is read: they must describe this very file.
        const uint64_t needed =
            RECORDS_HEAD_SIZE +
            uint64_t(RECORD_FILE_SIZE) * (uint64_t(ReadU32(head + 8)) + ReadU32(head + 12));
        // The sum is made in 64 bits, so huge counts cannot wrap to a small size. Counts of 3 and
        // 2 need 16 + 20 * 5 = 116 bytes; extra bytes in a longer file are ignored.
        foreign = needed > fileSize;
        if (!foreign) {
            body.resize(static_cast<size_t>(needed - RECORDS_HEAD_SIZE));
            foreign = !body.empty() &&
                      file->Read(body.data(), static_cast<uint32_t>(body.size())) != body.size();
        }
    }
    // Closed before the Save calls below, which delete or replace this same path.
    gFileSystem.Close(file);
    if (foreign) {
        stamp = gOptions.installStamp;
        Save(); // both charts are empty: the file is deleted
        return;
    }
    stamp = ReadU32(head + 4);
    const uint32_t nLocal = ReadU32(head + 8);
    bool relabelled = false;
    // The first nLocal records go to the local chart, the rest to the global one. Nothing sorts
    // them here, so the file must hold them in chart order.
    for (size_t offset = 0, i = 0; offset < body.size(); offset += RECORD_FILE_SIZE, ++i) {
        CRecord record = ReadRecord(&body[offset]);
        // A run made before the installation had a game id carries 0 and takes the id now. The
        // replay lookup follows, so it uses the new key.
        if (record.g == 0 && gGameUID != 0) {
            record.g = gGameUID;
            relabelled = true;
        }
        record.hasReplay = HasReplayOf(record.GetKey());
        (i < nLocal ? local : global).Add(record);
    }
    if ((local.count == 0 && global.count == 0) || relabelled)
        Save();
}

// Just the length of directory is compared with the base folder's; a shorter one counts as no
// folder. The UID keeps levels apart whose folders and names flatten to the same text. A null
// extension adds none.
int Records_BuildPath(char* out, size_t outSize, const char* userFolder, const char* directory,
                      const char* name, uint32_t uid, const char* extension) {
    out[0] = 0;
    const size_t base = std::strlen(LEVELS_BASE_FOLDER);
    const char* below = std::strlen(directory) >= base ? directory + base : "";
    const int n =
        std::snprintf(out, outSize, "%sRecords\\%s%s-[%08x]", userFolder, below, name, uid);
    if (n < 0 || static_cast<size_t>(n) >= outSize) {
        out[0] = 0;
        return 0;
    }
    // Starts behind "Records\" so that the separators of the user folder survive.
    for (char* c = out + std::strlen(userFolder) + std::strlen("Records\\"); *c; ++c)
        if (*c == '\\')
            *c = '_';
    if (extension && !SetExtension(out, extension, outSize)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

void Records_CreateFolder() {
    char folder[DATA_FOLDER_LENGTH + 16];
    std::snprintf(folder, sizeof(folder), "%sRecords", GetUserDataFolder());
    CreateDirectoryA(folder, nullptr);
}

namespace {

// The keys belong to their callers; beyond eight, further ones are not followed.
const int kMaxFollowedKeys = 8;
SReplayKey* gFollowedKeys[kMaxFollowedKeys] = {};
int gFollowedKeyCount = 0;

void FollowGameUID(uint32_t* g, uint32_t oldId, uint32_t newId) {
    if (*g == oldId)
        *g = newId;
}

} // namespace

void Records_FollowGameUID(SReplayKey* key) {
    for (int i = 0; i < gFollowedKeyCount; ++i)
        if (gFollowedKeys[i] == key)
            return;
    if (key && gFollowedKeyCount < kMaxFollowedKeys)
        gFollowedKeys[gFollowedKeyCount++] = key;
}

// Charts and replay stores change together, so a record's key still finds its replay. Keys that
// carry another id than oldId are left alone.
void Records_ChangeGameUID(uint32_t oldId, uint32_t newId) {
    for (CLevelEntry* entry : gLevelList) {
        entry->records.ReplaceGameUID(oldId, newId);
        entry->replays.ReplaceGameUID(oldId, newId);
    }
    // The finished page finds the run's positions by the replay player's key.
    FollowGameUID(&gReplay.g, oldId, newId);
    for (int i = 0; i < gFollowedKeyCount; ++i)
        FollowGameUID(&gFollowedKeys[i]->g, oldId, newId);
}
