/*
 * Packs a recorded run into a blob that carries its own key, and unpacks it again. CReplay::Save
 * has Replay_BuildBlob compress and checksum the stream, then hands the blob to the level's store.
 * CReplay::Load fetches a blob from a store and passes it to Replay_LoadBlob, which checks the
 * header before decoding the stream. Save needs a bound level, which Init provides, and so does
 * Load unless the key is a tutorial's.
 */
#include "records/replayblob.h"

#include "core/gameuid.h"
#include "core/lzhuf.h"
#include "core/memtrack.h"
#include "records/bytes.h"
#include "records/levelentry.h"
#include "records/players.h"
#include "records/replaystore.h"

#include <climits>
#include <cstring>

using records_bytes::ReadU32;
using records_bytes::StoreU32;

// Works on whole 32-bit words; 1 to 3 trailing bytes are not covered. The low half is XORed in and
// the high half added, with shifts that vary by position, and bit 31 is masked off. The single
// word 0x00020001 gives 1, then 1 + 0x200 = 0x201.
uint32_t Replay_Checksum(const uint8_t* data, uint32_t length) {
    const uint32_t words = length / 4;
    uint32_t s = 0;
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t v = ReadU32(data + 4 * i);
        s = ((v & 0xFFFFu) << (i & 15)) ^ s;
        s = (s + (((v >> 8) & 0xFFFF00u) << ((i / 3) & 7))) & 0x7FFFFFFFu;
    }
    return s;
}

bool Replay_BuildBlob(const SReplayKey& key, uint32_t ballCount, uint32_t ticks,
                      const uint8_t* stream, uint32_t streamSize, std::vector<uint8_t>* blob) {
    const uint32_t capacity = streamSize + 256;
    blob->assign(capacity, 0);
    uint8_t* out = blob->data();
    std::memcpy(out, REPLAY_BLOB_MAGIC, 4);
    const uint32_t head[7] = {key.l, key.g, key.p, key.d, key.t, ballCount, ticks};
    for (int i = 0; i < 7; ++i)
        StoreU32(out + 4 + 4 * i, head[i]);
    const uint32_t packed = Lzhuf_Encode(stream, streamSize, out + REPLAY_BLOB_HEAD_SIZE,
                                         capacity - REPLAY_BLOB_HEAD_SIZE);
    if (packed == 0) {
        blob->clear();
        return false;
    }
    std::memcpy(out + 32, REPLAY_PACKED_MAGIC, 4);
    StoreU32(out + 36, packed);
    StoreU32(out + 40, Replay_Checksum(out + REPLAY_BLOB_HEAD_SIZE, packed));
    // Trimmed to the exact size, because Replay_LoadBlob demands that the stored packed size equal
    // the blob's size less the head.
    blob->resize(REPLAY_BLOB_HEAD_SIZE + packed);
    return true;
}

int Replay_LoadBlob(CReplay* replay, const SReplayKey& key, const uint8_t* blob, uint32_t size) {
    if (!blob || size < REPLAY_BLOB_MIN_SIZE)
        return 0;
    if (std::memcmp(blob, REPLAY_BLOB_MAGIC, 4) != 0 ||
        std::memcmp(blob + 32, REPLAY_PACKED_MAGIC, 4) != 0)
        return 0;
    // The key inside must equal the requested one, so a blob filed under another run's key is
    // refused.
    const SReplayKey stored = {ReadU32(blob + 4), ReadU32(blob + 8), ReadU32(blob + 12),
                               ReadU32(blob + 16), ReadU32(blob + 20)};
    if (stored.l != key.l || stored.g != key.g || stored.p != key.p || stored.d != key.d ||
        stored.t != key.t)
        return 0;
    const uint32_t packedSize = ReadU32(blob + 36);
    if (packedSize != size - REPLAY_BLOB_HEAD_SIZE)
        return 0;
    const uint8_t* packed = blob + REPLAY_BLOB_HEAD_SIZE;
    // A stored checksum of 0 skips the comparison.
    const uint32_t checksum = ReadU32(blob + 40);
    if (checksum != 0 && checksum != Replay_Checksum(packed, packedSize))
        return 0;
    const uint32_t balls = ReadU32(blob + 24);
    const uint32_t ticks = ReadU32(blob + 28);
    if (balls > INT_MAX || ticks > INT_MAX)
        return 0;
    // The unpacked length comes from the data itself, so it is bounded before memory is requested.
    const uint32_t length = Lzhuf_GetLength(packed, packedSize);
    if (length > REPLAY_BUFFER_SIZE)
        return 0;
    uint8_t* unpacked = static_cast<uint8_t*>(MemTrack_Alloc(length ? length : 1));
    if (!unpacked)
        return 0;
    const int32_t produced = Lzhuf_Decode(packed, packedSize, unpacked, length);
    int loaded = 0;
    // A stream that does not decode to its stated length is dropped. The buffer is freed right
    // afterwards, so LoadStream must not keep the pointer.
    if (produced == static_cast<int32_t>(length))
        loaded = replay->LoadStream(unpacked, length, static_cast<int>(balls),
                                    static_cast<int>(ticks), &key);
    MemTrack_Free(unpacked);
    return loaded;
}

// ---------------------------------------------------------------------------------------
// The recorder bound to a level's store.

void CReplay::Init(CLevelEntry* levelEntry, CPlayerProfile* profile) {
    level = levelEntry;
    player = profile;
    l = levelEntry ? levelEntry->uid : 0;
    g = gGameUID;
    p = profile ? profile->id : 0;
}

int CReplay::Save() {
    if (!level || !stream || !cursor)
        return 0;
    SReplayKey key;
    GetKey(&key);
    std::vector<uint8_t> blob;
    if (!Replay_BuildBlob(key, static_cast<uint32_t>(ballCount), static_cast<uint32_t>(tick),
                          stream, GetStreamSize(), &blob))
        return 0;
    return level->replays.AddReplay(key, blob.data(), static_cast<uint32_t>(blob.size()), 1);
}

// Tutorial keys go to the shared tutorial store even when a level is bound; other keys without a
// level have no store and give 0.
int CReplay::Load(const SReplayKey& key) {
    const CReplayDB* store = Replay_IsTutorialKey(key) ? &gTutorialReplayDB
                             : level                   ? &level->replays
                                                       : nullptr;
    if (!store || store->FindEntry(key) < 0)
        return 0;
    const uint32_t size = store->GetReplaySize(key);
    // Refused before anything is read: no header fits.
    if (size < REPLAY_BLOB_MIN_SIZE)
        return 0;
    uint8_t* blob = static_cast<uint8_t*>(MemTrack_Alloc(size));
    if (!blob)
        return 0;
    int loaded = 0;
    if (store->ReadReplay(key, blob, size))
        loaded = Replay_LoadBlob(this, key, blob, size);
    MemTrack_Free(blob);
    return loaded;
}
