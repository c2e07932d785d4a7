// YCbCr to RGB of the JPEG decoder: the tables (16-bit fixed point, rounded) and the
// plain conversion of one line through them.
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

namespace {

inline uint8_t ClampSample(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

void CJpegDecoder::BuildColourTables() {
    crToRed_ = static_cast<int32_t*>(AllocateBlock(256 * sizeof(int32_t)));
    cbToBlue_ = static_cast<int32_t*>(AllocateBlock(256 * sizeof(int32_t)));
    crToGreen_ = static_cast<int32_t*>(AllocateBlock(256 * sizeof(int32_t)));
    cbToGreen_ = static_cast<int32_t*>(AllocateBlock(256 * sizeof(int32_t)));
    for (int i = 0; i < 256; ++i) {
        int chroma = i - 128;
        crToRed_[i] = (91882 * chroma + 32768) >> 16;
        cbToBlue_[i] = (116130 * chroma + 32768) >> 16;
        // The green sum is shifted after both halves are added; the rounding half sits
        // in the blue half.
        crToGreen_[i] = -46802 * chroma;
        cbToGreen_[i] = -22554 * chroma + 32768;
    }
}

// Chroma samples are repeated over the luma samples they cover.
void Jpeg_ConvertYCbCrLine(const JpegColourTables& tables, const uint8_t* y, const uint8_t* cb,
                           const uint8_t* cr, int chromaShift, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        int luminance = y[x];
        int chromaBlue = cb[x >> chromaShift];
        int chromaRed = cr[x >> chromaShift];
        out[0] = ClampSample(luminance + tables.crToRed[chromaRed]);
        out[1] = ClampSample(luminance +
                             ((tables.crToGreen[chromaRed] + tables.cbToGreen[chromaBlue]) >> 16));
        out[2] = ClampSample(luminance + tables.cbToBlue[chromaBlue]);
        out[3] = 0;
        out += 4;
    }
}
