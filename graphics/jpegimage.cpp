#include "graphics/jpegimage.h"

#include <memory>

#include "core/vfs.h"
#include "graphics/jpegdecoder.h"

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
    const int step = decoder->bytesPerPixel;
    const bool colour = decoder->componentCount == 3;
    uint8_t* row = rows;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = nullptr;
        int length = 0;
        if (decoder->DecodeLine(&line, &length) != 0 || !line)
            break;
        uint8_t* out = row;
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
