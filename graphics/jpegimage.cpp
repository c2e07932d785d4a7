#include "graphics/jpegimage.h"

#include <cstring>
#include <memory>

#include "core/vfs.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

#if JPEG_HAVE_SSE2
#include <emmintrin.h>
#endif

#if JPEG_HAVE_SSE2
namespace {

// R, G, B, spare in memory is the 32-bit value 0xXXBBGGRR; byte-swapped and shifted it
// is 0x00RRGGBB, the three bytes blue, green, red in memory.
inline uint32_t BgrOf(const uint8_t* pixel) {
    uint32_t value;
    std::memcpy(&value, pixel, sizeof(value));
    return __builtin_bswap32(value) >> 8;
}

} // namespace
#endif

void Jpeg_StoreLineBgr(const uint8_t* line, int bytesPerPixel, uint32_t width, uint8_t* out) {
    uint32_t x = 0;
    if (bytesPerPixel == 1) {
        // A grey image carries its value in every channel, not a black picture.
        for (; x < width; ++x) {
            out[0] = out[1] = out[2] = line[x];
            out += 3;
        }
        return;
    }
#if JPEG_HAVE_SSE2
    // Four pixels make three whole 32-bit words. The rows of a large image are written
    // once and read much later (by the upload), so they bypass the caches: a store that
    // first had to fetch its line cost more than the rest of the row's work.
    for (; x + 4 <= width; x += 4) {
        const uint8_t* pixels = line + static_cast<size_t>(x) * 4;
        uint32_t p0 = BgrOf(pixels);
        uint32_t p1 = BgrOf(pixels + 4);
        uint32_t p2 = BgrOf(pixels + 8);
        uint32_t p3 = BgrOf(pixels + 12);
        int* words = reinterpret_cast<int*>(out);
        _mm_stream_si32(words, static_cast<int>(p0 | p1 << 24));
        _mm_stream_si32(words + 1, static_cast<int>(p1 >> 8 | p2 << 16));
        _mm_stream_si32(words + 2, static_cast<int>(p2 >> 16 | p3 << 8));
        out += 12;
    }
    _mm_sfence(); // the streamed stores are ordered before whatever follows
#endif
    for (; x < width; ++x) {
        const uint8_t* pixel = line + static_cast<size_t>(x) * 4;
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
        out += 3;
    }
}

HRESULT Jpeg_DecodeRows(CJpegStream* stream, const JpegRowAllocator& allocate, int* decoderError) {
    std::unique_ptr<CJpegDecoder> decoder(new CJpegDecoder());
    int error = decoder->Open(stream, 0);
    if (error == 0 && decoder->Begin() != 0)
        error = decoder->errorCode;
    uint8_t* rows = nullptr;
    if (error == 0) {
        rows =
            allocate(static_cast<uint32_t>(decoder->width), static_cast<uint32_t>(decoder->height));
        if (!rows)
            error = JPEG_ERR_OUT_OF_MEMORY;
    }
    if (error != 0) {
        decoder->Close();
        if (decoderError)
            *decoderError = error;
        return E_FAIL;
    }

    const uint32_t width = static_cast<uint32_t>(decoder->width);
    const uint32_t height = static_cast<uint32_t>(decoder->height);
    uint8_t* row = rows;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = nullptr;
        int length = 0;
        if (decoder->DecodeLine(&line, &length) != 0 || !line)
            break;
        Jpeg_StoreLineBgr(line, decoder->bytesPerPixel, width, row);
        row += static_cast<size_t>(width) * 3;
    }

    error = decoder->errorCode;
    decoder->Close();
    if (decoderError)
        *decoderError = error;
    return error == 0 ? S_OK : E_FAIL;
}

HRESULT Jpeg_LoadImage(CJpegStream* stream, JpegImage* image, int* decoderError) {
    *image = JpegImage();
    const HRESULT result = Jpeg_DecodeRows(
        stream,
        [image](uint32_t width, uint32_t height) {
            image->width = width;
            image->height = height;
            image->bitsPerPixel = 24;
            image->bytesPerPixel = 3;
            image->pixels.assign(static_cast<size_t>(width) * height * 3 + 4, 0);
            return image->pixels.data();
        },
        decoderError);
    return result;
}

HRESULT Jpeg_LoadImageFile(const char* path, JpegImage* image, int* decoderError) {
    *image = JpegImage();
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return E_FAIL;
    CJpegFileStream stream(file); // closes the file
    return Jpeg_LoadImage(&stream, image, decoderError);
}
