// The replay blob: the unit the replay store keeps and the sync moves.
//
//   0 "QLRY", 4 key l, g, p, d, t, 24 ball count, 28 tick count,
//   32 "LZHH", 36 packed length n, 40 checksum of the packed bytes (0: not tested),
//   44 the tick stream packed by Lzhuf_Encode (its own u32 unpacked length first).
// A blob is always 44 + n bytes long.
#pragma once

#include "world/replay.h"

#include <cstdint>
#include <vector>

#define REPLAY_BLOB_MAGIC "QLRY"
#define REPLAY_PACKED_MAGIC "LZHH"
#define REPLAY_BLOB_HEAD_SIZE 44
// The header and the packed stream's own length word: nothing shorter can be a blob.
#define REPLAY_BLOB_MIN_SIZE 48

// Over the packed bytes as little-endian u32 words (a trailing part word is ignored).
// Never has bit 31 set.
uint32_t Replay_Checksum(const uint8_t* data, uint32_t length);

// Packs a stream into a blob. False when the packed stream would not fit the working
// buffer of streamSize + 256 bytes.
bool Replay_BuildBlob(const SReplayKey& key, uint32_t ballCount, uint32_t ticks,
                      const uint8_t* stream, uint32_t streamSize, std::vector<uint8_t>* blob);

// Checks a blob against the key it was asked for and unpacks it into the replay (then
// playing). 0, with the replay unchanged, when the blob is refused: too short, a wrong
// magic or key, a packed length other than size - 44, a checksum that differs, an
// unpacked length beyond the replay buffer, or counts that do not fit the stream.
int Replay_LoadBlob(CReplay* replay, const SReplayKey& key, const uint8_t* blob, uint32_t size);
