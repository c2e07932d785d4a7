// BMP: uncompressed 24-bit and 8-bit (palettised) images, rows stored bottom first and
// padded to 4 bytes.
#include <vector>

#include "core/memtrack.h"
#include "graphics/bitmap.h"
#include "graphics/imagereader.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kLeastInfoBytes = 20; // up to and including the compression field
// The palette follows the info header, whose own size is its first field: 40 bytes for
// the plain header, 108 or 124 for the V4 and V5 headers that common tools write.
constexpr uint32_t kLeastPaletteHeader = 40;
constexpr uint32_t kColoursUsedOffset = 32; // 0: all 256 entries are stored

} // namespace

HRESULT Bitmap::LoadBMPFromBytes(const uint8_t* data, size_t size) {
    FreePixels();
    ImageReader reader(data, size);
    uint32_t magic = 0, fileSize = 0, reserved = 0, pixelOffset = 0;
    if (!reader.U16(&magic) || magic != 0x4D42 || !reader.U32(&fileSize) ||
        !reader.U32(&reserved) || !reader.U32(&pixelOffset))
        return E_FAIL;
    // The info header is every byte between the file header and the pixel data.
    if (pixelOffset < kFileHeaderSize + kLeastInfoBytes || pixelOffset > size)
        return E_FAIL;
    const uint8_t* info = data + kFileHeaderSize;
    const uint32_t infoBytes = pixelOffset - kFileHeaderSize;
    const uint32_t imageWidth = ReadLE32(info + 4);
    const uint32_t imageHeight = ReadLE32(info + 8);
    const uint32_t bitCount =
        static_cast<uint32_t>(info[14]) | (static_cast<uint32_t>(info[15]) << 8);
    const uint32_t compression = ReadLE32(info + 16);
    // A negative height (rows top first) is refused like any other header it does not
    // take; the large unsigned value fails the size checks below.
    if (compression != 0 || (bitCount != 24 && bitCount != 8))
        return E_FAIL;
    // An 8-bit image stores as many entries as its header says it uses (tools write
    // only the colours of the picture); indices past them are opaque black.
    const uint32_t headerSize = ReadLE32(info);
    uint32_t paletteEntries = 0;
    if (bitCount == 8) {
        if (headerSize < kLeastPaletteHeader || headerSize > infoBytes)
            return E_FAIL;
        paletteEntries = ReadLE32(info + kColoursUsedOffset);
        if (paletteEntries == 0)
            paletteEntries = kPaletteSize;
        if (paletteEntries > kPaletteSize || paletteEntries * 4 > infoBytes - headerSize)
            return E_FAIL;
    }
    if (imageWidth == 0 || imageHeight == 0 || imageWidth > kMaxDimension ||
        imageHeight > kMaxDimension)
        return E_FAIL;
    const uint32_t pixelSize = bitCount / 8;
    const uint64_t rowBytes = static_cast<uint64_t>(imageWidth) * pixelSize;
    const uint64_t paddedRow = (rowBytes + 3) & ~static_cast<uint64_t>(3);
    if (!reader.SeekTo(pixelOffset) || paddedRow * imageHeight > reader.Remaining())
        return E_FAIL;

    if (!Allocate(imageWidth, imageHeight, bitCount == 8 ? D3DFMT_P8 : D3DFMT_R8G8B8))
        return E_FAIL;
    if (bitCount == 8) {
        palette = static_cast<uint32_t*>(MemTrack_Alloc(kPaletteSize * sizeof(uint32_t)));
        if (!palette) {
            FreePixels();
            return E_FAIL;
        }
        paletteSize = kPaletteSize;
        // Entries are blue, green, red and a reserved byte that ordinary files leave 0:
        // the entries are opaque, or the image would be invisible.
        const uint8_t* entries = info + headerSize;
        for (uint32_t i = 0; i < kPaletteSize; ++i)
            palette[i] =
                0xFF000000u | (i < paletteEntries ? ReadLE32(entries + i * 4) & 0x00FFFFFFu : 0);
        SetFormat(D3DFMT_A8R8G8B8); // converts as its palette entries
    }
    for (uint32_t fileRow = 0; fileRow < imageHeight; ++fileRow) {
        uint8_t* row = pixels + static_cast<size_t>(imageHeight - 1 - fileRow) * rowBytes;
        reader.Bytes(row, static_cast<size_t>(rowBytes));
        reader.Skip(static_cast<size_t>(paddedRow - rowBytes));
    }
    return S_OK;
}

HRESULT Bitmap::LoadBMP(const char* path) {
    std::vector<uint8_t> bytes;
    if (!Image_ReadFile(path, &bytes)) {
        FreePixels();
        return E_FAIL;
    }
    return LoadBMPFromBytes(bytes.data(), bytes.size());
}
