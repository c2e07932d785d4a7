// ".ps2t": the game's chunked image format. Chunks of a 16-byte head (a five-byte tag
// with its zero, 7 unused bytes, the body length) and a body; "$BMP" gives size and
// format, "$RAW" the pixel rows top first, "$END" or the end of the file ends it.
#include <cstring>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/imagereader.h"

namespace {

constexpr uint32_t kChunkHeadSize = 16;
constexpr uint32_t kBodyLengthOffset = 12;

bool IsTag(const uint8_t* head, const char* tag) {
    return std::memcmp(head, tag, 5) == 0;
}

D3DFORMAT FormatFromCode(uint32_t code) {
    switch (code) {
    case 0:
        return D3DFMT_A1R5G5B5;
    case 1:
        return D3DFMT_X1R5G5B5;
    case 2:
        return D3DFMT_R8G8B8;
    case 3:
        return D3DFMT_A8R8G8B8;
    case 6:
        return D3DFMT_A4R4G4B4;
    default:
        return D3DFMT_R5G6B5;
    }
}

} // namespace

HRESULT Bitmap::LoadPS2TFromBytes(const uint8_t* data, size_t size) {
    FreePixels();
    ImageReader reader(data, size);
    bool haveHeader = false;
    uint32_t imageWidth = 0, imageHeight = 0, fileBits = 0;
    D3DFORMAT imageFormat = D3DFMT_UNKNOWN;
    while (reader.Remaining() >= kChunkHeadSize) {
        const uint8_t* head = reader.Current();
        const uint32_t bodyLength = ReadLE32(head + kBodyLengthOffset);
        reader.Skip(kChunkHeadSize);
        if (IsTag(head, "$END"))
            break;
        // A body cut short by the end of the file is taken as far as it goes.
        const size_t bodyBytes = bodyLength < reader.Remaining() ? bodyLength : reader.Remaining();
        ImageReader body(reader.Current(), bodyBytes);
        reader.Skip(bodyBytes);
        if (IsTag(head, "$BMP")) {
            uint32_t code = 0;
            if (body.U16(&imageWidth) && body.U16(&imageHeight) && body.U8(&fileBits) &&
                body.U8(&code)) {
                imageFormat = FormatFromCode(code);
                haveHeader = true;
            }
        } else if (IsTag(head, "$RAW") && haveHeader) {
            // The pixels are laid out as the format says (the stored bit count is not
            // trusted: one that differs from the format would read past the rows).
            const PixelFormatInfo* record = PixelFormat_Find(imageFormat);
            const uint64_t imageBytes = static_cast<uint64_t>(imageWidth) * imageHeight *
                                        (record ? record->bitsPerPixel / 8 : 0);
            // An empty image, or a body too short for the image, is skipped.
            if (imageBytes == 0 || imageBytes > body.Remaining())
                continue;
            if (Allocate(imageWidth, imageHeight, imageFormat))
                body.Bytes(pixels, static_cast<size_t>(imageBytes));
        }
    }
    return S_OK;
}

HRESULT Bitmap::LoadPS2T(const char* path) {
    std::vector<uint8_t> bytes;
    if (!Image_ReadFile(path, &bytes)) {
        FreePixels();
        return E_FAIL;
    }
    return LoadPS2TFromBytes(bytes.data(), bytes.size());
}
