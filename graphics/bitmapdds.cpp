// DDS: uncompressed 32-bit images with their mip levels. The bitmap keeps the whole
// file image; level 0 starts right after the 4-byte magic and the 124-byte header.
#include <cstring>
#include <vector>

#include "core/memtrack.h"
#include "graphics/bitmap.h"
#include "graphics/imagereader.h"

namespace {

constexpr uint32_t kMagicSize = 4;
constexpr uint32_t kLevelZeroOffset = 128;
// Offsets in the file.
constexpr uint32_t kHeightOffset = 12;
constexpr uint32_t kWidthOffset = 16;
constexpr uint32_t kMipCountOffset = 28;
constexpr uint32_t kRgbBitCountOffset = 88;

} // namespace

HRESULT Bitmap::LoadDDSFromBytes(const uint8_t* data, size_t size) {
    FreePixels();
    if (!data || size < kLevelZeroOffset)
        return E_FAIL;
    const uint32_t imageWidth = ReadLE32(data + kWidthOffset);
    const uint32_t imageHeight = ReadLE32(data + kHeightOffset);
    const uint32_t mipCount = ReadLE32(data + kMipCountOffset);
    const uint32_t rgbBits = ReadLE32(data + kRgbBitCountOffset);
    if (imageWidth == 0 || imageHeight == 0 || imageWidth > kMaxDimension ||
        imageHeight > kMaxDimension || rgbBits > 32)
        return E_FAIL;
    // Level 0 must be there whole, as 32-bit pixels and at the header's own bit count.
    const size_t available = size - kLevelZeroOffset;
    const uint64_t levelZeroBytes = static_cast<uint64_t>(imageWidth) * imageHeight * 4;
    if (levelZeroBytes > available)
        return E_FAIL;

    pixels = static_cast<uint8_t*>(MemTrack_Alloc(size + 4));
    if (!pixels)
        return E_FAIL;
    std::memcpy(pixels, data, size);
    std::memset(pixels + size, 0, 4);
    pixelBytes_ = size;
    std::memcpy(ddsHeader, data + kMagicSize, kDdsHeaderSize);
    ddsPixels = pixels + kLevelZeroOffset;
    width = imageWidth;
    height = imageHeight;
    bitsPerPixel = rgbBits;
    bytesPerPixel = rgbBits / 8;
    SetFormat(D3DFMT_A8R8G8B8);

    // Only the levels that lie wholly inside the file are used.
    uint64_t offset = 0;
    uint32_t levelWidth = imageWidth;
    uint32_t levelHeight = imageHeight;
    ddsLevels_ = 0;
    while (ddsLevels_ < mipCount && ddsLevels_ < 32) {
        const uint64_t levelBytes = static_cast<uint64_t>(levelWidth) * levelHeight * 4;
        if (offset + levelBytes > available)
            break;
        offset += levelBytes;
        ++ddsLevels_;
        levelWidth /= 2;
        levelHeight /= 2;
    }
    return S_OK;
}

HRESULT Bitmap::LoadDDS(const char* path) {
    std::vector<uint8_t> bytes;
    if (!Image_ReadFile(path, &bytes)) {
        FreePixels();
        return E_FAIL;
    }
    return LoadDDSFromBytes(bytes.data(), bytes.size());
}
