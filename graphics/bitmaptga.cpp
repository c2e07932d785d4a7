// TGA: colour-mapped (type 1), true-colour (type 2) and run-length true-colour (type 10).
#include <cstring>
#include <vector>

#include "core/memtrack.h"
#include "graphics/bitmap.h"
#include "graphics/imagereader.h"

namespace {

// The file's one-byte and two-byte fields are widened to 32 bits here, so the struct cannot be
// copied over the raw header and is filled field by field.
struct TgaHeader {
    uint32_t idLength, colourMapType, imageType;
    uint32_t mapFirst, mapLength, mapEntrySize;
    uint32_t xOrigin, yOrigin, width, height, depth, descriptor;
};

constexpr uint32_t kTgaHeaderSize = 18;
constexpr uint32_t kDescriptorTopFirst = 0x20;

// The order of the calls is the file layout: twelve fields, 18 bytes in all. The chain stops at
// the first read that fails. The last step passes over the image ID, which leaves the reader at
// the colour map or, without one, at the pixel data.
bool ReadHeader(ImageReader& reader, TgaHeader* header) {
    return reader.U8(&header->idLength) && reader.U8(&header->colourMapType) &&
           reader.U8(&header->imageType) && reader.U16(&header->mapFirst) &&
           reader.U16(&header->mapLength) && reader.U8(&header->mapEntrySize) &&
           reader.U16(&header->xOrigin) && reader.U16(&header->yOrigin) &&
           reader.U16(&header->width) && reader.U16(&header->height) && reader.U8(&header->depth) &&
           reader.U8(&header->descriptor) && reader.Skip(header->idLength);
}

// Depths other than 16, 24 and 32 give D3DFMT_UNKNOWN. The caller takes the pixel size from the
// depth, not from this result.
D3DFORMAT TrueColourFormat(uint32_t depth, uint32_t descriptor) {
    switch (depth) {
    case 32:
        return D3DFMT_A8R8G8B8;
    case 24:
        return D3DFMT_R8G8B8;
    case 16:
        return descriptor == 4 ? D3DFMT_A4R4G4B4 : D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

void FlipRows(uint8_t* rows, size_t rowBytes, uint32_t rowCount) {
    std::vector<uint8_t> swap(rowBytes);
    // Rows are swapped from both ends inwards: of 3 rows, 0 and 2 change places and 1 stays. Zero
    // rows give a bottom of 0 instead of a wrapped 0xFFFFFFFF, so the loop does not run.
    for (uint32_t top = 0, bottom = rowCount ? rowCount - 1 : 0; top < bottom; ++top, --bottom) {
        uint8_t* a = rows + top * rowBytes;
        uint8_t* b = rows + bottom * rowBytes;
        std::memcpy(swap.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, swap.data(), rowBytes);
    }
}

} // namespace

// Expects the reader at the first pixel byte. Type 2 is read as raw pixels and any other value as
// run-length packets, so callers must filter the type first. A failure after the allocation leaves
// a partly filled buffer, which both callers free on a negative result.
HRESULT Bitmap::ReadTrueColourTGA(ImageReader& reader, uint32_t imageType, uint32_t depth,
                                  uint32_t descriptor, uint32_t imageWidth, uint32_t imageHeight) {
    // Depths that are not whole bytes would make pixels overlap in the buffer.
    if (depth == 0 || depth % 8 != 0 || depth > 32 || imageWidth == 0 || imageHeight == 0)
        return E_FAIL;
    const uint32_t pixelSize = depth / 8;
    const uint64_t rowBytes = static_cast<uint64_t>(imageWidth) * pixelSize;
    const uint64_t imageBytes = rowBytes * imageHeight;
    // A run-length packet of 1 + pixelSize bytes gives at most 128 pixels.
    const uint64_t mostBytes = imageType == 2
                                   ? reader.Remaining()
                                   : reader.Remaining() / (1 + pixelSize) * 128 * pixelSize;
    // This bounds the allocation by what the remaining bytes could hold. With 10 bytes left at 24
    // bits, 10 / 4 = 2 packets give at most 2 * 128 * 3 = 768 bytes.
    if (imageBytes > mostBytes || imageWidth > kMaxDimension || imageHeight > kMaxDimension)
        return E_FAIL;

    FreePixels();
    pixels = static_cast<uint8_t*>(MemTrack_Alloc(static_cast<size_t>(imageBytes) + 4));
    if (!pixels)
        return E_FAIL;
    std::memset(pixels, 0, static_cast<size_t>(imageBytes) + 4);
    pixelBytes_ = static_cast<size_t>(imageBytes);
    width = imageWidth;
    height = imageHeight;
    bitsPerPixel = depth;
    bytesPerPixel = pixelSize;
    SetFormat(TrueColourFormat(depth, descriptor));

    // Pixels are read in file order and the rows flipped afterwards, so a run-length
    // packet that runs past the end of its row (which the format does not allow, but
    // some writers do) continues on the next file row; a packet is cut at the image end.
    const size_t pixelCount = static_cast<size_t>(imageWidth) * imageHeight;
    if (imageType == 2) {
        if (!reader.Bytes(pixels, static_cast<size_t>(imageBytes)))
            return E_FAIL;
    } else {
        size_t done = 0;
        while (done < pixelCount) {
            uint32_t packet = 0;
            if (!reader.U8(&packet))
                return E_FAIL;
            // A packet byte of 0x83 means one value repeated 4 times, and 0x03 means 4 pixels
            // stored one by one. If the image has 10 pixels and 8 are done, fit is 2, which keeps
            // the writes inside the buffer.
            const size_t count = (packet & 0x7F) + 1;
            const size_t fit = count < pixelCount - done ? count : pixelCount - done;
            uint8_t* out = pixels + done * pixelSize;
            if (packet & 0x80) {
                uint8_t value[4];
                // The value is stored once however many pixels it fills, so it is read whole even
                // when the packet is cut.
                if (!reader.Bytes(value, pixelSize))
                    return E_FAIL;
                for (size_t i = 0; i < fit; ++i)
                    std::memcpy(out + i * pixelSize, value, pixelSize);
            } else if (!reader.Bytes(out, fit * pixelSize)) {
                return E_FAIL;
            }
            done += fit;
        }
    }
    if ((descriptor & kDescriptorTopFirst) == 0)
        FlipRows(pixels, static_cast<size_t>(rowBytes), imageHeight);
    return S_OK;
}

HRESULT Bitmap::LoadTGAFromBytes(const uint8_t* data, size_t size) {
    FreePixels();
    ImageReader reader(data, size);
    TgaHeader header = {};
    if (!ReadHeader(reader, &header))
        return E_FAIL;
    HRESULT result = E_FAIL;
    if (header.colourMapType == 1 && header.imageType == 1) {
        // 256 entries of blue, green, red, whatever the header's map fields say.
        uint8_t entries[kPaletteSize * 3];
        const uint64_t indexBytes = static_cast<uint64_t>(header.width) * header.height;
        // The order of these tests matters. The 768 palette bytes are read first, so Remaining()
        // then counts from the first index, at one byte a pixel, and Allocate runs only when all
        // the indices are present. The row reads below rely on this and go unchecked.
        if (header.width != 0 && header.height != 0 && reader.Bytes(entries, sizeof(entries)) &&
            indexBytes <= reader.Remaining() && Allocate(header.width, header.height, D3DFMT_P8)) {
            palette = static_cast<uint32_t*>(MemTrack_Alloc(kPaletteSize * sizeof(uint32_t)));
            if (palette) {
                paletteSize = kPaletteSize;
                for (uint32_t i = 0; i < kPaletteSize; ++i) {
                    const uint8_t* entry = entries + i * 3;
                    // Bytes 0x10, 0x20, 0x30 (blue, green, red) become 0xFF302010, an opaque
                    // entry.
                    palette[i] = 0xFF000000u + entry[2] * 65536u + entry[1] * 256u + entry[0];
                }
                // The origin bit orders the rows as it does for true colour.
                const bool topFirst = (header.descriptor & kDescriptorTopFirst) != 0;
                for (uint32_t fileRow = 0; fileRow < height; ++fileRow) {
                    const uint32_t y = topFirst ? fileRow : height - 1 - fileRow;
                    reader.Bytes(pixels + static_cast<size_t>(y) * width, width);
                }
                SetFormat(D3DFMT_A8R8G8B8); // converts as its palette entries
                result = S_OK;
            }
        }
    } else if (header.colourMapType == 0 && (header.imageType == 2 || header.imageType == 10)) {
        result = ReadTrueColourTGA(reader, header.imageType, header.depth, header.descriptor,
                                   header.width, header.height);
    }
    // This also covers a palette that could not be allocated: result is still E_FAIL, and the
    // pixels already allocated must go.
    if (result < 0)
        FreePixels();
    return result;
}

HRESULT Bitmap::LoadTGAFromMemory(const uint8_t* data, uint32_t size) {
    FreePixels();
    if (!data || size < kTgaHeaderSize)
        return E_FAIL;
    ImageReader reader(data, size);
    TgaHeader header = {};
    if (!ReadHeader(reader, &header) || header.colourMapType != 0 || header.imageType != 2)
        return E_FAIL;
    const HRESULT result =
        ReadTrueColourTGA(reader, 2, header.depth, header.descriptor, header.width, header.height);
    if (result < 0)
        FreePixels();
    return result;
}

HRESULT Bitmap::LoadFromMemory(const uint8_t* data, uint32_t size) {
    const HRESULT result = LoadTGAFromMemory(data, size);
    return result < 0 ? 0 : result;
}

HRESULT Bitmap::LoadTGA(const char* path) {
    std::vector<uint8_t> bytes;
    if (!Image_ReadFile(path, &bytes)) {
        FreePixels();
        return E_FAIL;
    }
    // The decoder copies the pixels into the bitmap's own buffer, so bytes can be destroyed on
    // return.
    return LoadTGAFromBytes(bytes.data(), bytes.size());
}
