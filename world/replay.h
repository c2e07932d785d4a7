// The replay recorder and player.
//
// A run is stored as the stream of its tilt codes: a 2-byte sample every fifth tick (the
// change of each code, modulo 256) and, every 250th tick, a key frame of the board tilt
// and every ball's position and velocity as they were at the start of that tick. There
// is no header, count or terminator: the stream's length is known from where it ends.
// One global recorder and player, gReplay, keeps the stream in one 1 MiB buffer that is
// allocated once and reused for every run.
#pragma once

#include "world/physics.h"

#include <cstdint>

class CLevelEntry;
class CPlayerProfile;

#define REPLAY_BUFFER_SIZE 1048576
#define REPLAY_KEYFRAME_BASE_BYTES 12 // the board tilt
#define REPLAY_KEYFRAME_BALL_BYTES 24 // pos and vel of one ball

enum EReplayState {
    REPLAY_IDLE = 0,
    REPLAY_RECORDING = 1,
    REPLAY_PLAYING = 2,
};

// The record key: level UID, game id, local player id, date (minutes since 1970) and
// time in milliseconds. A chart record and a stored replay share it.
struct SReplayKey {
    uint32_t l, g, p, d, t;
};

class CReplay {
public:
    int state = REPLAY_IDLE;
    int tick = 0;
    int ballCount = 0;  // balls when the recording started
    int totalTicks = 0; // length of a stopped recording or a loaded replay
    uint8_t* stream = nullptr;
    uint8_t* cursor = nullptr;
    int finished = 0;
    STiltCode lastCode = {0, 0};
    CLevelEntry* level = nullptr;
    CPlayerProfile* player = nullptr;
    uint32_t timeMs = 0;
    uint32_t l = 0, g = 0, p = 0, d = 0, t = 0;

    // End of the data while playing; playback never reads beyond it.
    uint8_t* streamEnd = nullptr;
    // Set when the buffer filled during a recording: the stream then holds the first
    // recordedTicks ticks only, and recording wrote nothing more.
    int truncated = 0;
    int recordedTicks = 0;
    // The player's self-check: before a key frame is restored, the simulated state is
    // compared with it bit for bit. Counts key frames checked and those that differed.
    // Counted from the last rewind; a seek skips the check up to its key frame, whose
    // balls did not move while skipped.
    int keyFramesChecked = 0;
    int keyFrameMismatches = 0;
    int firstMismatchTick = -1;
    int checkFromTick = 0;

    CReplay() = default;
    CReplay(const CReplay&) = delete;
    CReplay& operator=(const CReplay&) = delete;

    void StartRecording();
    // Every tick while recording; writes a sample every fifth tick and a key frame every
    // 250th. Returns 1.
    int RecordTick();
    void StopRecording();
    // Every tick while playing. Returns 0 when the stream has ended.
    int PlayTick();
    void Rewind();
    void Close();
    // The key-frame tick a seek to tick t restores from.
    int FindKeyframe(int t) const;

    int IsRecording() const { return state == REPLAY_RECORDING; }
    int IsPlaying() const { return state == REPLAY_PLAYING; }
    int IsFinished() const { return finished; }
    int GetTick() const { return tick; }
    // The run's time in seconds.
    float GetTime() const;
    void GetKey(SReplayKey* key) const;

    // What the replay store saves: the stream bytes up to the cursor, ballCount, the
    // ticks and the key.
    const uint8_t* GetStream() const { return stream; }
    uint32_t GetStreamSize() const;
    // What the replay store hands back when a replay is loaded. The tick and ball counts
    // must match the stream's length exactly, else nothing changes and 0 is returned.
    // On success the state is playing; playback starts with the next World_Reset.
    int LoadStream(const uint8_t* data, uint32_t size, int balls, int ticks, const SReplayKey* key);

    // Bytes of a stream of n ticks with the given ball count.
    static uint64_t StreamSize(int64_t ticks, int balls);

    // The binding to a level's replay store, which the records library defines
    // (records/replayblob.cpp). Init takes the key's l from the level, g from the
    // installation and p from the player; Save packs the recorded stream into the bound
    // level's store; Load reads, checks and unpacks a stored run (tutorial keys from the
    // tutorials' store) and returns 1 when it is ready to play.
    void Init(CLevelEntry* levelEntry, CPlayerProfile* profile);
    int Save();
    int Load(const SReplayKey& key);

private:
    int EnsureBuffer();
};

extern CReplay gReplay;
