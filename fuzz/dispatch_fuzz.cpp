// A sync server's answer as the chunk dispatcher meets it. The first byte picks the mode
// (even: collecting, odd: applying); the rest is the answer.
#include "core/options.h"
#include "fuzz/recordsfuzz.h"
#include "records/records.h"
#include "sync/download.h"
#include "sync/netjob.h"

#include <cstddef>
#include <cstdint>

namespace {

class CFuzzJob : public CNetJob {};

recordsfuzz::SScratchCleanup gCleanup;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1u << 20)
        return 0;
    setenv("XDG_CONFIG_HOME", recordsfuzz::ScratchFolder().c_str(), 1);
    static CFuzzJob* job = new CFuzzJob;
    job->ResetSyncState();
    gGameUID = 5;
    CChunkReader reader;
    reader.SetData(data + 1, static_cast<uint32_t>(size - 1));
    const int result = job->DispatchChunks(&reader, data[0] & 1 ? NET_APPLY : NET_COLLECT);
    if (result < -1 || result > 1)
        __builtin_trap();
    if (gGameUID == 0)
        __builtin_trap(); // an answer never takes the installation's id away
    for (const UpdateEntry& entry : gUpdateList)
        if (entry.packFileName[0] && !UpdateList_IsSafePackName(entry.packFileName))
            __builtin_trap();
    job->ResetSyncState();
    UpdateList_Clear();
    Players_Reset();
    return 0;
}
