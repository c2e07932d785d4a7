// A replay blob with arbitrary contents, as CReplay::Load checks and unpacks it (the
// key asked for is the blob's own, so the checks behind the key are reached).
#include "core/lzhuf.h"
#include "records/replayblob.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    // Unpacking a megabyte from a few input bytes would spend the time in the decoder;
    // the 1 MiB limit itself is pinned by the unit tests.
    if (size >= 48 && Lzhuf_GetLength(data + 44, static_cast<uint32_t>(size - 44)) > 65536u)
        return 0;
    SReplayKey key = {};
    if (size >= 24)
        std::memcpy(&key, data + 4, sizeof(key));
    static CReplay replay;
    if (Replay_LoadBlob(&replay, key, data, static_cast<uint32_t>(size))) {
        if (!replay.IsPlaying() || replay.streamEnd < replay.stream ||
            replay.streamEnd - replay.stream > REPLAY_BUFFER_SIZE)
            __builtin_trap();
        replay.Close();
    }
    return 0;
}
