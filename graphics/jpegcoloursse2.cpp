// YCbCr to RGB in SSE2, eight pixels at a time, giving the bytes of the table-driven
// conversion in jpegcolour.cpp. With c = chroma - 128 the tables hold
//   red   (91882 c + 32768) >> 16
//   blue  (116130 c + 32768) >> 16
//   green (-46802 cr - 22554 cb + 32768) >> 16
// Each factor is split into a multiple of 65536, which leaves whole multiples of c
// outside the shift exactly, and a rest that fits 16 bits:
//   91882 = 65536 + 26346, 116130 = 2 x 65536 - 14942, -46802 = -65536 + 18734.
// Red and blue then need (f c + 32768) >> 16 = floor(f c / 65536 + 1/2), which is
// (floor(f (2c) / 65536) + 1) >> 1: the high half of a 16-bit product (pmulhw), plus one,
// halved. Green's two products are summed in 32 bits (pmaddwd).
#include "graphics/jpeginternal.h"

#if JPEG_HAVE_SSE2

#include <emmintrin.h>

#include <cstring>

namespace {

inline __m128i RoundedHighHalf(__m128i twiceChroma, __m128i factor) {
    __m128i high = _mm_mulhi_epi16(twiceChroma, factor);
    return _mm_srai_epi16(_mm_add_epi16(high, _mm_set1_epi16(1)), 1);
}

// Eight chroma samples for eight pixels: either the next eight, or the next four each
// twice.
inline __m128i LoadChroma(const uint8_t* chroma, int x, int chromaShift) {
    if (chromaShift == 0)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chroma + x));
    int four;
    std::memcpy(&four, chroma + (x >> 1), sizeof(four));
    __m128i samples = _mm_cvtsi32_si128(four);
    return _mm_unpacklo_epi8(samples, samples);
}

} // namespace

void Jpeg_ConvertYCbCrLineSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               int chromaShift, int width, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias128 = _mm_set1_epi16(128);
    const __m128i redRest = _mm_set1_epi16(26346);
    const __m128i blueRest = _mm_set1_epi16(-14942);
    const __m128i greenFactors =
        _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(-22554) << 16) | 18734u));
    const __m128i greenRounding = _mm_set1_epi32(32768);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m128i luma =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x)), zero);
        __m128i blue =
            _mm_sub_epi16(_mm_unpacklo_epi8(LoadChroma(cb, x, chromaShift), zero), bias128);
        __m128i red =
            _mm_sub_epi16(_mm_unpacklo_epi8(LoadChroma(cr, x, chromaShift), zero), bias128);

        __m128i r = _mm_add_epi16(_mm_add_epi16(luma, red),
                                  RoundedHighHalf(_mm_add_epi16(red, red), redRest));
        __m128i b = _mm_add_epi16(_mm_add_epi16(luma, _mm_add_epi16(blue, blue)),
                                  RoundedHighHalf(_mm_add_epi16(blue, blue), blueRest));
        __m128i greenLow = _mm_srai_epi32(
            _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(red, blue), greenFactors),
                          greenRounding),
            16);
        __m128i greenHigh = _mm_srai_epi32(
            _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(red, blue), greenFactors),
                          greenRounding),
            16);
        __m128i g = _mm_add_epi16(_mm_sub_epi16(luma, red), _mm_packs_epi32(greenLow, greenHigh));

        // Packing clamps to 0..255; then R, G, B, 0 per pixel.
        __m128i r8 = _mm_packus_epi16(r, r);
        __m128i g8 = _mm_packus_epi16(g, g);
        __m128i b8 = _mm_packus_epi16(b, b);
        __m128i redGreen = _mm_unpacklo_epi8(r8, g8);
        __m128i blueZero = _mm_unpacklo_epi8(b8, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                         _mm_unpacklo_epi16(redGreen, blueZero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4 + 16),
                         _mm_unpackhi_epi16(redGreen, blueZero));
    }
    // The last pixels one at a time, with the same arithmetic.
    for (; x < width; ++x) {
        int luminance = y[x];
        int blue = cb[x >> chromaShift] - 128;
        int red = cr[x >> chromaShift] - 128;
        int values[3] = {luminance + ((91882 * red + 32768) >> 16),
                         luminance + ((-46802 * red - 22554 * blue + 32768) >> 16),
                         luminance + ((116130 * blue + 32768) >> 16)};
        for (int c = 0; c < 3; ++c)
            out[x * 4 + c] =
                static_cast<uint8_t>(values[c] < 0 ? 0 : (values[c] > 255 ? 255 : values[c]));
        out[x * 4 + 3] = 0;
    }
}

#endif
