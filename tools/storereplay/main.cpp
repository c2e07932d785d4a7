// storereplay <store .replayDB> <output .trpl> [entry]
//
// Writes entry `entry` (default 0) of a replay store as the headless runner's replay file
// ("TRPL", world/replayfile.h), with the game's own store and blob code: the blob is checked
// against its index key and unpacked exactly as the game does before it plays a replay. Prints the
// entry's key and tick count. The store is opened read-only and never changed.
// Exit status: 0 written, 1 bad arguments, an unreadable store or entry, or a write error.
#include "core/safefile.h"
#include "records/replayblob.h"
#include "records/replaystore.h"
#include "world/replay.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

// The replay file of a loaded replay: its whole stream (ReplayFile_Encode writes what a
// recording has written so far, which for a loaded replay is nothing).
std::vector<uint8_t> EncodeLoaded(const CReplay& replay, const SReplayKey& key) {
    std::vector<uint8_t> out = {'T', 'R', 'P', 'L'};
    PutU32(&out, 1);
    PutU32(&out, static_cast<uint32_t>(replay.ballCount));
    PutU32(&out, static_cast<uint32_t>(replay.totalTicks));
    for (uint32_t field : {key.l, key.g, key.p, key.d, key.t})
        PutU32(&out, field);
    const uint32_t length = static_cast<uint32_t>(replay.streamEnd - replay.stream);
    PutU32(&out, length);
    out.insert(out.end(), replay.stream, replay.stream + length);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: storereplay <store .replayDB> <output .trpl> [entry]\n");
        return 1;
    }
    const int entryIndex = argc == 4 ? std::atoi(argv[3]) : 0;

    CReplayDB store;
    store.Open(argv[1], 1);
    const ReplayIndexEntry* entry = entryIndex >= 0 ? store.GetEntry(entryIndex) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "storereplay: %s has no entry %d (%u entries)\n", argv[1], entryIndex,
                     store.index.count);
        return 1;
    }
    const SReplayKey key = {entry->l, entry->g, entry->p, entry->d, entry->t};
    std::vector<uint8_t> blob(entry->size);
    if (blob.empty() || !store.ReadReplay(key, blob.data(), entry->size) ||
        !Replay_LoadBlob(&gReplay, key, blob.data(), entry->size)) {
        std::fprintf(stderr, "storereplay: entry %d of %s cannot be read\n", entryIndex, argv[1]);
        return 1;
    }
    const std::vector<uint8_t> file = EncodeLoaded(gReplay, key);
    gReplay.Close();
    if (!SafeFile_Write(argv[2], file.data(), file.size())) {
        std::fprintf(stderr, "storereplay: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("entry %d: key %08x %08x %08x %08x, %u ms\n", entryIndex, key.l, key.g, key.p,
                key.d, key.t);
    return 0;
}
