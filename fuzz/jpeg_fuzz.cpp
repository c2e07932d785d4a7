// Fuzzes the JPEG decoder with whole files: whatever the bytes, decoding ends in an
// image or an error code without touching memory outside its buffers, and the SSE2 code
// gives exactly what the plain code gives.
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
    const bool simdBefore = CJpegDecoder::SimdEnabled();
    JpegImage images[2];
    int errors[2] = {};
    HRESULT results[2] = {};
    for (int plain = 0; plain < 2; ++plain) {
        CJpegDecoder::SetSimdEnabled(plain == 0 && simdBefore);
        CJpegMemoryStream stream(data, size);
        results[plain] = Jpeg_LoadImage(&stream, &images[plain], &errors[plain]);
        if (results[plain] == S_OK &&
            images[plain].pixels.size() !=
                static_cast<size_t>(images[plain].width) * images[plain].height * 3 + 4)
            __builtin_trap();
    }
    CJpegDecoder::SetSimdEnabled(simdBefore);
    if (results[0] != results[1] || errors[0] != errors[1] || images[0].pixels != images[1].pixels)
        __builtin_trap();
    return 0;
}
