// Fuzzes the PS2T reader: whatever the bytes, the image is refused or read without
// touching memory outside its buffers, and resampling what was read stays inside too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"

namespace {

// Writes the image into a small target of two formats, with and without resampling.
void Exercise(Bitmap& bitmap) {
    if (!bitmap.pixels || static_cast<uint64_t>(bitmap.width) * bitmap.height > 512 * 512)
        return;
    std::vector<uint8_t> target(16 * 16 * 4);
    bitmap.SetTarget(D3DFMT_A8R8G8B8, 16, 16);
    bitmap.WriteTarget(target.data(), 16 * 4);
    bitmap.SetTarget(D3DFMT_R5G6B5, 3, 5);
    bitmap.WriteTarget(target.data(), 3 * 2);
    if (bitmap.width && bitmap.height) {
        bitmap.SetTarget(D3DFMT_X8R8G8B8, bitmap.width < 16 ? bitmap.width : 16,
                         bitmap.height < 16 ? bitmap.height : 16);
        bitmap.WriteTarget(target.data(), 16 * 4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that a read past the end is seen.
    std::vector<uint8_t> bytes(data, data + size);
    Bitmap bitmap;
    bitmap.LoadPS2TFromBytes(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    Exercise(bitmap);

    return 0;
}
