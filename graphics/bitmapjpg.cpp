// JPEG through the decoder: rows of R8G8B8, top first, each pixel blue, green, red.
#include <memory>

#include "core/vfs.h"
#include "graphics/bitmap.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpegstream.h"

HRESULT Bitmap::LoadJPG(const char* path) {
    FreePixels();
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return E_FAIL;
    CJpegFileStream stream(file); // closes the file
    std::unique_ptr<CJpegDecoder> decoder(new CJpegDecoder());
    int error = decoder->Open(&stream, 0);
    if (error == 0 && decoder->Begin() != 0)
        error = decoder->errorCode;
    if (error != 0 || decoder->width <= 0 || decoder->height <= 0 ||
        !Allocate(static_cast<uint32_t>(decoder->width), static_cast<uint32_t>(decoder->height),
                  D3DFMT_R8G8B8)) {
        decoder->Close();
        FreePixels();
        return E_FAIL;
    }

    const int step = decoder->bytesPerPixel;
    const bool colour = decoder->componentCount == 3;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = nullptr;
        int length = 0;
        if (decoder->DecodeLine(&line, &length) != 0 || !line)
            break;
        uint8_t* out = pixels + y * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = line + static_cast<size_t>(x) * step;
            if (colour) {
                out[0] = pixel[2];
                out[1] = pixel[1];
                out[2] = pixel[0];
            } else {
                // A grey image carries its value in every channel, not a black picture.
                out[0] = out[1] = out[2] = pixel[0];
            }
            out += 3;
        }
    }
    error = decoder->errorCode;
    decoder->Close();
    if (error != 0) {
        FreePixels();
        return E_FAIL;
    }
    return S_OK;
}
