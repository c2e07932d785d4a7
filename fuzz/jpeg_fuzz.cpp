// Fuzzes the JPEG reader the game's textures use (Bitmap::LoadJPG's path, through the
// decoder and the one row loop): whatever the bytes, decoding ends in an image or an
// error code without touching memory outside its buffers (see fuzz/bitmapfuzz.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/bitmapfuzz.h"
#include "graphics/jpegdecoder.h"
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
    Fuzz_ReadBitmap(data, size, [](Bitmap& bitmap, const uint8_t* bytes, size_t length) {
        if (bitmap.LoadJPGFromBytes(bytes, length) == S_OK &&
            (bitmap.format != D3DFMT_R8G8B8 || bitmap.width == 0 || bitmap.height == 0))
            __builtin_trap();
    });
    return 0;
}
