// Baseline JPEG through libjpeg-turbo's TurboJPEG interface, with every component at full
// resolution (no chroma subsampling) and the exact integer DCT, so that the same pixels
// give the same bytes.
#include "imagefiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <turbojpeg.h>

std::vector<uint8_t> Jpeg_Encode(const Canvas& canvas, int quality) {
    std::vector<unsigned char> rgb(static_cast<size_t>(canvas.width()) * canvas.height() * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgba& p = canvas.At(x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * canvas.width() + x) * 3];
            out[0] = static_cast<unsigned char>(std::lround(Clamp01(p.r) * 255.0f));
            out[1] = static_cast<unsigned char>(std::lround(Clamp01(p.g) * 255.0f));
            out[2] = static_cast<unsigned char>(std::lround(Clamp01(p.b) * 255.0f));
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (!handle ||
        tjCompress2(handle, rgb.data(), canvas.width(), canvas.width() * 3, canvas.height(),
                    TJPF_RGB, &buffer, &size, TJSAMP_444, quality, TJFLAG_ACCURATEDCT) != 0) {
        std::fprintf(stderr, "texturemaker: JPEG encoding failed: %s\n", tjGetErrorStr());
        std::exit(1);
    }
    std::vector<uint8_t> out(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(handle);
    return out;
}
