// The settings file's "QLSY" block with arbitrary contents, as SyncBook_Load meets it.
#include "core/bytebuffer.h"
#include "records/syncbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    const uint8_t* end = SyncBook_Load(data, static_cast<uint32_t>(size));
    if (end && (end < data || end > data + size))
        __builtin_trap();
    if (SyncBook_GetStampMinute() > SyncBook_CurrentMinute())
        __builtin_trap(); // a stamp in the future holds records back
    CByteBuffer saved;
    // What was read is written back, never more (a clock set back drops the sent times).
    if (end && (!SyncBook_Save(&saved) || saved.GetLength() > end - data))
        __builtin_trap();
    return 0;
}
