// Reading a JPEG image into a CPU-side pixel buffer, the way the game's bitmaps hold
// it: 24 bits per pixel (R8G8B8), rows top first, each pixel stored blue, green, red,
// and 4 spare bytes at the end because pixels are read as whole 32-bit words.
//
// Jpeg_DecodeRows is the one row loop of every JPEG load: Bitmap::LoadJPG (the game's
// textures) and Jpeg_LoadImage (a JpegImage, for tools, tests and benchmarks) differ
// only in where the rows are kept.
#pragma once

#include <cstdint>
#include <functional>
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

// Called once the frame header is read, with the image size (1 to 8192 each); returns
// width x height x 3 zero-filled bytes (plus the 4 spare ones), or null to refuse.
using JpegRowAllocator = std::function<uint8_t*(uint32_t width, uint32_t height)>;

// Decodes the whole image into the rows the allocator gives. S_OK when the decoder ended
// without an error code, else E_FAIL (decoderError, when given, receives the decoder's
// code; a refused allocation counts as out of memory). A grey image is written into all
// three channels.
HRESULT Jpeg_DecodeRows(CJpegStream* stream, const JpegRowAllocator& allocate,
                        int* decoderError = nullptr);

// Jpeg_DecodeRows into a JpegImage.
HRESULT Jpeg_LoadImage(CJpegStream* stream, JpegImage* image, int* decoderError = nullptr);

// One decoder line (bytesPerPixel 4: R, G, B and a spare byte; 1: grey) into width
// pixels of a row stored blue, green, red.
void Jpeg_StoreLineBgr(const uint8_t* line, int bytesPerPixel, uint32_t width, uint8_t* out);

// Opens the path through the file system ("rb"; disk first, then the packs) and
// decodes it. E_FAIL when the file cannot be opened or decoded; the file is closed on
// every path.
HRESULT Jpeg_LoadImageFile(const char* path, JpegImage* image, int* decoderError = nullptr);
