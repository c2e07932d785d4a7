// Reading a JPEG image into a CPU-side pixel buffer, the way the game's bitmaps hold
// it: 24 bits per pixel (R8G8B8), rows top first, each pixel stored blue, green, red,
// and 4 spare bytes at the end because pixels are read as whole 32-bit words.
//
// Until the Bitmap class is written, the rows live in a JpegImage. Bitmap::LoadJPG then
// does what Jpeg_LoadImageFile does, with the rows going into Bitmap::Allocate(width,
// height, R8G8B8) (tracked heap) instead of the vector, and E_FAIL for any decoder
// error; nothing in the decoder or the streams changes.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/jpegstream.h"
#include "platform/base/win32.h"

struct JpegImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t bytesPerPixel = 0;
    std::vector<uint8_t> pixels; // width x height x 3 + 4 bytes
};

// Decodes the whole image. S_OK when the decoder ended without an error code, else
// E_FAIL (decoderError, when given, receives the decoder's code). A grey image is
// written into all three channels.
HRESULT Jpeg_LoadImage(CJpegStream* stream, JpegImage* image, int* decoderError = nullptr);

// One decoder line (bytesPerPixel 4: R, G, B and a spare byte; 1: grey) into width
// pixels of a row stored blue, green, red.
void Jpeg_StoreLineBgr(const uint8_t* line, int bytesPerPixel, uint32_t width, uint8_t* out);

// Opens the path through the file system ("rb"; disk first, then the packs) and
// decodes it. E_FAIL when the file cannot be opened or decoded; the file is closed on
// every path.
HRESULT Jpeg_LoadImageFile(const char* path, JpegImage* image, int* decoderError = nullptr);
