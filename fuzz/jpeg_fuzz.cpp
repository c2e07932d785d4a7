// Fuzzes the JPEG decoder with whole files: whatever the bytes, decoding ends in an
// image or an error code without touching memory outside its buffers.
#include <cstddef>
#include <cstdint>

#include "graphics/jpegdecoder.h"
#include "graphics/jpegimage.h"
#include "graphics/jpegstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Images up to 8192 x 8192 are valid; the fuzzer is kept to the smaller ones so that
    // it tries many inputs rather than a few huge ones. The frame header tells.
    {
        CJpegMemoryStream header(data, size);
        CJpegDecoder probe;
        if (probe.Open(&header, 0) == 0 &&
            static_cast<int64_t>(probe.width) * probe.height > 256 * 256)
            return 0;
        probe.Close();
    }
    // The image reader drives the decoder line by line and writes the pixel rows.
    CJpegMemoryStream stream(data, size);
    JpegImage image;
    int error = 0;
    if (Jpeg_LoadImage(&stream, &image, &error) == S_OK &&
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3 + 4)
        __builtin_trap();
    return 0;
}
