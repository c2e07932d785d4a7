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

// SSE2 is part of every x86-64 processor; elsewhere only the plain code is built.
#if defined(__SSE2__) || defined(_M_X64)
#define JPEG_HAVE_SSE2 1
#else
#define JPEG_HAVE_SSE2 0
#endif

// Inverse DCT of one block: 64 dequantised coefficients in natural order to 8 x 8
// samples, rows stride bytes apart. This is the reference the SSE2 code must equal.
void Jpeg_InverseDct(const int32_t* coefficients, uint8_t* output, int stride);

// The same for a block whose AC coefficients are all zero: every sample is the value
// the full transform gives.
void Jpeg_InverseDctFlat(int32_t dc, uint8_t* output, int stride);

// All 64 coefficients of a 16-byte aligned block back to zero for the next block.
void Jpeg_ClearBlock(int32_t* coefficients);

#if JPEG_HAVE_SSE2
// The same samples as Jpeg_InverseDct. False, with nothing written, for a block whose
// values leave the range the 16-bit lanes hold exactly.
bool Jpeg_InverseDctSse2(const int32_t* coefficients, uint8_t* output, int stride);
#endif

// YCbCr to RGB of one output line from the three sample rows: R, G, B in bytes 0-2 of
// every 4 (byte 3 zero). chromaShift is 1 when each chroma sample covers two pixels
// across. The plain version works from the decoder's four tables.
struct JpegColourTables {
    const int32_t* crToRed;
    const int32_t* cbToBlue;
    const int32_t* crToGreen;
    const int32_t* cbToGreen;
};
void Jpeg_ConvertYCbCrLine(const JpegColourTables& tables, const uint8_t* y, const uint8_t* cb,
                           const uint8_t* cr, int chromaShift, int width, uint8_t* out);
#if JPEG_HAVE_SSE2
// The same bytes, computed instead of looked up; the tables' fixed-point constants are
// split so that every product fits 16-bit lanes.
void Jpeg_ConvertYCbCrLineSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               int chromaShift, int width, uint8_t* out);
#endif

// Coefficients of progressive frames are kept in 16 bits as the format intends. Values
// that do not fit come only from broken files; they wrap instead of overflowing.
inline int16_t Jpeg_ToCoefficient(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}
