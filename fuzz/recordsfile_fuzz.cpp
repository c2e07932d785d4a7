// A records file ("*.rec") with arbitrary contents, as CRecordTable::Load meets it.
#include "core/options.h"
#include "records/recordtable.h"
#include "recordsfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

static recordsfuzz::SScratchCleanup sCleanup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    const std::string path = recordsfuzz::ScratchFolder() + "/level-[00000001].rec";
    if (!recordsfuzz::WriteScrambled(path, data, size))
        return 0;
    // The input's own stamp, so that its counts are read rather than refused at once.
    gOptions.installStamp = 0;
    if (size >= 8)
        std::memcpy(&gOptions.installStamp, data + 4, 4);
    gOptions.chartLength = 20;
    gGameUID = 5;
    CRecordTable table;
    table.Load(path.c_str(), nullptr);
    const uint64_t held = uint64_t(table.GetCount(RECORDS_LOCAL)) + table.GetCount(RECORDS_GLOBAL);
    if (held && 16 + 20 * held > size)
        __builtin_trap(); // records the file does not hold
    CRecord record;
    record.SetKey(SReplayKey{1, 5, 1000, 1, 12345});
    table.AddRecord(RECORDS_LOCAL, record);
    table.AddRecord(RECORDS_GLOBAL, record);
    table.TrimAndCheck(20, 0);
    return 0;
}
