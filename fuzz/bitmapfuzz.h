// What every image-reader fuzz target does with the bitmap it read: whatever the bytes,
// the image is refused or read without touching memory outside its buffers, and
// resampling what was read stays inside too.
#pragma once

#include "graphics/bitmap.h"

#include <cstdint>
#include <vector>

// Writes the image into a small target of two formats, with and without resampling.
inline void Fuzz_ExerciseBitmap(Bitmap& bitmap) {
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

// Reads the input with one of Bitmap's byte readers from an exact-size copy, so that a
// read past the end is seen, and exercises the result.
template <typename Reader>
void Fuzz_ReadBitmap(const uint8_t* data, size_t size, Reader read) {
    std::vector<uint8_t> bytes(data, data + size);
    Bitmap bitmap;
    read(bitmap, bytes.empty() ? nullptr : bytes.data(), bytes.size());
    Fuzz_ExerciseBitmap(bitmap);
}
