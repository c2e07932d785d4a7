// Fuzzes the JPEG reader the game's textures use (Bitmap::LoadJPG's path, through the
// decoder and the one row loop): whatever the bytes, decoding ends in an image or an
// error code without touching memory outside its buffers (see fuzz/bitmapfuzz.h), and the
// SSE2 code gives exactly what the plain code gives.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    const bool simdBefore = CJpegDecoder::SimdEnabled();
    Fuzz_ReadBitmap(data, size, [simdBefore](Bitmap& bitmap, const uint8_t* bytes, size_t length) {
        CJpegDecoder::SetSimdEnabled(simdBefore);
        const HRESULT result = bitmap.LoadJPGFromBytes(bytes, length);
        if (result == S_OK &&
            (bitmap.format != D3DFMT_R8G8B8 || bitmap.width == 0 || bitmap.height == 0))
            __builtin_trap();
        // The plain code is the reference: it must read the same image, or refuse alike.
        CJpegDecoder::SetSimdEnabled(false);
        Bitmap plain;
        const HRESULT plainResult = plain.LoadJPGFromBytes(bytes, length);
        CJpegDecoder::SetSimdEnabled(simdBefore);
        if (plainResult != result)
            __builtin_trap();
        if (result == S_OK &&
            (plain.width != bitmap.width || plain.height != bitmap.height ||
             std::memcmp(plain.pixels, bitmap.pixels,
                         static_cast<size_t>(bitmap.width) * bitmap.height * 3) != 0))
            __builtin_trap();
    });
    return 0;
}
