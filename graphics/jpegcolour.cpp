// YCbCr to RGB tables of the JPEG decoder (16-bit fixed point, rounded).
#include "graphics/jpegdecoder.h"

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
