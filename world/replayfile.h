// The replay file of the headless runner and the tests: a small header and the stream.
// The game's own replay stores keep streams in their packed blobs; this file carries one
// stream on its own, for level solutions, golden runs and tools.
//
// Layout (little-endian): "TRPL", u32 version 1, u32 ball count, u32 tick count, the
// five u32 of the record key (l, g, p, d, t), u32 stream length, then the stream.
#pragma once

#include "world/replay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SReplayFileHeader {
    char magic[4];
    uint32_t version;
    uint32_t ballCount;
    uint32_t tickCount;
    uint32_t key[5];
    uint32_t streamLength;
};
static_assert(sizeof(SReplayFileHeader) == 40, "replay file header layout");

// The stream of a stopped recording (or a loaded replay) and its counts.
std::vector<uint8_t> ReplayFile_Encode(const CReplay& replay);
// Reads a replay file into the replay (ready to play). 0 when the bytes are not a
// complete replay file or its counts do not fit its stream; the replay is then unchanged.
int ReplayFile_Decode(const uint8_t* bytes, size_t size, CReplay* replay);
