// A replay store ("*.replayDB") with arbitrary contents, as CReplayDB::Open meets it,
// then every replay it lists read back and loaded.
#include "core/options.h"
#include "records/replayblob.h"
#include "records/replaystore.h"
#include "recordsfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

static recordsfuzz::SScratchCleanup sCleanup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    const std::string path = recordsfuzz::ScratchFolder() + "/level-[00000001].replayDB";
    if (!recordsfuzz::WriteScrambled(path, data, size))
        return 0;
    gOptions.installStamp = 0;
    if (size >= 8)
        std::memcpy(&gOptions.installStamp, data + 4, 4);
    gGameUID = 7; // entries with g = 0 are relabelled in place
    CReplayDB store;
    store.Open(path.c_str(), 0);
    for (const ReplayIndexEntry& entry : store.index) {
        if (entry.offset < store.dataStart)
            __builtin_trap(); // a blob inside the header
    }
    static CReplay replay; // its stream buffer is kept for the next input
    for (uint32_t i = 0; i < store.index.count && i < 8; ++i) {
        const ReplayIndexEntry& entry = store.index[i];
        const SReplayKey key = {entry.l, entry.g, entry.p, entry.d, entry.t};
        std::vector<uint8_t> blob(entry.size);
        if (entry.size <= 65536 && store.ReadReplay(key, blob.data(), entry.size))
            Replay_LoadBlob(&replay, key, blob.data(), entry.size);
    }
    replay.Close();
    const std::vector<uint8_t> extra(100, 0x5A);
    store.AddReplay(SReplayKey{1, 7, 1000, 2, 3}, extra.data(), 100, 1);
    return 0;
}
