// The charts of one level: the local chart (this installation's players) and the global
// chart (the best runs of everyone, as the sync server last sent them, merged with this
// installation's own), kept in one records file per level in the per-user folder
// "Records\". Both charts are sorted by time, fastest first; a run with a time equal to
// charted ones goes below them.
//
// Records file (extension "rec", scrambled by gRecordFilter), little-endian:
//   "QLRC", u32 installation stamp, u32 nLocal, u32 nGlobal,
//   nLocal then nGlobal records of 20 bytes (l, g, p, d, t).
// A file whose stamp is not the settings' installation stamp belongs to an earlier
// settings generation: it is deleted and the charts start empty.
#pragma once

#include "core/array.h"
#include "world/replay.h" // SReplayKey

#include <cstddef>
#include <cstdint>

class CLevelEntry;

#define RECORDS_PATH_LENGTH 256
#define RECORDS_MAGIC "QLRC"
#define RECORDS_HEAD_SIZE 16
#define RECORD_FILE_SIZE 20   // one record in the file and on the wire
#define RECORDS_LOCAL_KEEP 50 // TrimAndCheck cuts the local chart to this
#define RECORDS_LOCAL 0       // `which`: the local chart
#define RECORDS_GLOBAL 1      // `which`: the global chart

// One chart entry. l, g, p, d, t form the record key (all five equal: the same run); a
// player is known online by (g, p).
struct CRecord {
    uint32_t l = 0;         // level UID
    uint32_t g = 0;         // game id of the installation that made the run (0: none yet)
    uint32_t p = 0;         // local player id within that installation
    uint32_t d = 0;         // date: minutes since 1970-01-01 00:00 UTC
    uint32_t t = 0;         // finishing time in milliseconds
    uint32_t hasReplay = 0; // the level's replay store holds this run; memory only

    void SetKey(const SReplayKey& key);
    SReplayKey GetKey() const { return SReplayKey{l, g, p, d, t}; }
    bool HasKey(const SReplayKey& key) const;
};

class CRecordTable {
public:
    uint32_t stamp;                      // installation stamp at the last load or save
    char path[RECORDS_PATH_LENGTH] = {}; // empty: the table is never saved
    CArray<CRecord> local{16};
    CArray<CRecord> global{16};
    CLevelEntry* level = nullptr; // whose replay store tells the has-replay flags

    CRecordTable();
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    void Clear(int which);
    int GetCount(int which) const;
    CRecord* GetRecord(int which, int i);
    CRecord* FindRecord(int which, const SReplayKey& key);
    // Local: the index of the equal record or -1. Global: the index of the equal record;
    // at the first record slower than the key, ~index (where it would go); -1 at the end.
    int FindIndex(int which, const SReplayKey& key);
    CRecord* FindPlayerRecord(int which, uint32_t g, uint32_t p);
    // Charts a run; returns its position, or -1 when it is not in the chart.
    int AddRecord(int which, const CRecord& record);
    // Cuts the global chart to n and the local one to 50, saves, and returns whether the
    // global chart's checksum equals crc.
    int TrimAndCheck(uint32_t n, uint32_t crc);
    // g = oldId becomes newId in both charts; then saves.
    void ReplaceGameUID(uint32_t oldId, uint32_t newId);
    // A working copy that is never saved (empty path).
    void CopyFrom(const CRecordTable& other);
    void Save();
    void Load(const char* filePath, CLevelEntry* owner);

private:
    CArray<CRecord>& Chart(int which) { return which == RECORDS_GLOBAL ? global : local; }
    const CArray<CRecord>& Chart(int which) const {
        return which == RECORDS_GLOBAL ? global : local;
    }
    uint32_t HasReplayOf(const SReplayKey& key) const;
    int AddLocal(const CRecord& record);
    int AddGlobal(const CRecord& record);
    void CutTo(CArray<CRecord>& chart, uint32_t length);
};

// x ^= g - t + p + d over the global records in chart order (0 for an empty chart).
uint32_t Records_ChartChecksum(const CArray<CRecord>& chart);

// The path of a level's records without extension, e.g.
// "<user folder>Records\Pack A_Spiral-[000000ff]" for the directory "Levels\Pack A\",
// the name "Spiral" and the UID 255: every folder below "Levels\" becomes part of the
// file name. Then the extension ("rec" or "replayDB") is set. Returns 0, with out empty,
// when the path does not fit (such a level keeps no records file rather than a cut one).
int Records_BuildPath(char* out, size_t outSize, const char* userFolder, const char* directory,
                      const char* name, uint32_t uid, const char* extension);

// Creates the folder "Records" in the per-user folder (nothing when it exists).
void Records_CreateFolder();

// The installation was given a new game id: every record and stored replay of every
// level with g = oldId takes newId, and so do the key of the replay player (the run on
// screen) and every key handed to Records_FollowGameUID.
void Records_ChangeGameUID(uint32_t oldId, uint32_t newId);
// A record key kept outside the charts (a watched replay's, a clicked row's) that must go
// on naming its record after a change of game id. The key must live for the whole run;
// handing the same key again changes nothing.
void Records_FollowGameUID(SReplayKey* key);
