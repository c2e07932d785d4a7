// Pieces the decoder's source files share and no caller needs.
#pragma once

#include <cstdint>

// Thrown by CJpegDecoder::Fail and caught by the entry point the caller called, so an
// error deep inside a scan unwinds in one step. Everything it passes is plain data.
struct JpegAbort {
    int code;
};

// Natural (row-major) position of each coefficient in zig-zag order.
extern const uint8_t kJpegNaturalOrder[64];

// Inverse DCT of one block: 64 dequantised coefficients in natural order to 8 x 8
// samples, rows stride bytes apart.
void Jpeg_InverseDct(const int32_t* coefficients, uint8_t* output, int stride);

// Coefficients of progressive frames are kept in 16 bits as the format intends. Values
// that do not fit come only from broken files; they wrap instead of overflowing.
inline int16_t Jpeg_ToCoefficient(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}
