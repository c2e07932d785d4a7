// Fuzzes the DDS reader (see fuzz/bitmapfuzz.h).
#include "fuzz/bitmapfuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader's result is ignored; Fuzz_ExerciseBitmap itself skips a bitmap without pixels or
    // above its size limit.
    Fuzz_ReadBitmap(data, size, [](Bitmap& bitmap, const uint8_t* bytes, size_t length) {
        bitmap.LoadDDSFromBytes(bytes, length);
    });
    return 0;
}
