// The inverse DCT of jpegidct.cpp in SSE2: the same integers, eight columns (then eight
// rows) at a time in 16-bit lanes. The multiplications pair two inputs per 32-bit
// product (pmaddwd), with the constants of the plain code folded pairwise, so every
// sum is the one the plain code makes, only in another order.
//
// The plain code works in 64 bits and takes any input. Here the inputs and the values
// between the two passes live in 16 bits, and sums of two of them must still fit: so
// they must lie within +-16383, where no 32-bit sum can overflow either (the largest,
// an output before its shift, stays below 1.5 x 2^30). A block outside that range is
// left to the plain code: only broken files and extreme synthetic blocks have one.
#include "graphics/jpeginternal.h"

#if JPEG_HAVE_SSE2

#include <emmintrin.h>

namespace {

const int kConstBits = 13;
const int kPass1Bits = 2;

const int kFix_0_298631336 = 2446;
const int kFix_0_390180644 = 3196;
const int kFix_0_541196100 = 4433;
const int kFix_0_765366865 = 6270;
const int kFix_0_899976223 = 7373;
const int kFix_1_175875602 = 9633;
const int kFix_1_501321110 = 12299;
const int kFix_1_847759065 = 15137;
const int kFix_1_961570560 = 16069;
const int kFix_2_053119869 = 16819;
const int kFix_2_562915447 = 20995;
const int kFix_3_072711026 = 25172;

// A pmaddwd factor pair: lanes a, b of an unpacked (a, b) vector give a*first + b*second.
inline __m128i Pair(int first, int second) {
    return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(second) << 16) |
                                           (static_cast<uint32_t>(first) & 0xFFFF)));
}

// Lanes within +-16383: then v + 16384 stays positive and does not wrap.
inline __m128i InRange(__m128i v) {
    return _mm_cmpgt_epi16(_mm_add_epi16(v, _mm_set1_epi16(16384)), _mm_setzero_si128());
}

struct Halves {
    __m128i low;
    __m128i high;
};

inline Halves MultiplyPairs(__m128i a, __m128i b, __m128i factors) {
    return {_mm_madd_epi16(_mm_unpacklo_epi16(a, b), factors),
            _mm_madd_epi16(_mm_unpackhi_epi16(a, b), factors)};
}

inline Halves Add(Halves a, Halves b) {
    return {_mm_add_epi32(a.low, b.low), _mm_add_epi32(a.high, b.high)};
}

inline Halves Subtract(Halves a, Halves b) {
    return {_mm_sub_epi32(a.low, b.low), _mm_sub_epi32(a.high, b.high)};
}

// A 16-bit sum times 2^kConstBits in 32 bits: placed in the top half, shifted down.
inline Halves ScaleUp(__m128i v) {
    __m128i zero = _mm_setzero_si128();
    return {_mm_srai_epi32(_mm_unpacklo_epi16(zero, v), 16 - kConstBits),
            _mm_srai_epi32(_mm_unpackhi_epi16(zero, v), 16 - kConstBits)};
}

// (value + bias) >> shift, packed back to 16 bits (saturating; the range check catches
// what does not fit between the passes).
template <int kShift>
inline __m128i Descale(Halves v, __m128i bias) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(v.low, bias), kShift),
                           _mm_srai_epi32(_mm_add_epi32(v.high, bias), kShift));
}

// One 8-point pass over the eight lanes of in[0..7] (in[k] holds coefficient k).
template <int kShift>
inline void Transform8(const __m128i* in, __m128i* out, __m128i bias) {
    // Even part: tmp3 = z2 (c0541 + c0765) + z3 c0541, tmp2 = z2 c0541 + z3 (c0541 - c1847).
    Halves tmp3 =
        MultiplyPairs(in[2], in[6], Pair(kFix_0_541196100 + kFix_0_765366865, kFix_0_541196100));
    Halves tmp2 =
        MultiplyPairs(in[2], in[6], Pair(kFix_0_541196100, kFix_0_541196100 - kFix_1_847759065));
    Halves tmp0 = ScaleUp(_mm_add_epi16(in[0], in[4]));
    Halves tmp1 = ScaleUp(_mm_sub_epi16(in[0], in[4]));
    Halves tmp10 = Add(tmp0, tmp3);
    Halves tmp13 = Subtract(tmp0, tmp3);
    Halves tmp11 = Add(tmp1, tmp2);
    Halves tmp12 = Subtract(tmp1, tmp2);

    // Odd part, with t0..t3 = in 7, 5, 3, 1. z5 = (z3 + z4) c1175 is folded into the
    // pairs: z3' = z3 (c1175 - c1961) + z4 c1175, z4' = z3 c1175 + z4 (c1175 - c0390).
    __m128i t0 = in[7];
    __m128i t1 = in[5];
    __m128i t2 = in[3];
    __m128i t3 = in[1];
    __m128i z3 = _mm_add_epi16(t0, t2);
    __m128i z4 = _mm_add_epi16(t1, t3);
    Halves z3Folded =
        MultiplyPairs(z3, z4, Pair(kFix_1_175875602 - kFix_1_961570560, kFix_1_175875602));
    Halves z4Folded =
        MultiplyPairs(z3, z4, Pair(kFix_1_175875602, kFix_1_175875602 - kFix_0_390180644));
    // z1 = t0 + t3 and z2 = t1 + t2 are folded the same way.
    Halves odd0 =
        Add(MultiplyPairs(t0, t3, Pair(kFix_0_298631336 - kFix_0_899976223, -kFix_0_899976223)),
            z3Folded);
    Halves odd3 =
        Add(MultiplyPairs(t0, t3, Pair(-kFix_0_899976223, kFix_1_501321110 - kFix_0_899976223)),
            z4Folded);
    Halves odd1 =
        Add(MultiplyPairs(t1, t2, Pair(kFix_2_053119869 - kFix_2_562915447, -kFix_2_562915447)),
            z4Folded);
    Halves odd2 =
        Add(MultiplyPairs(t1, t2, Pair(-kFix_2_562915447, kFix_3_072711026 - kFix_2_562915447)),
            z3Folded);

    out[0] = Descale<kShift>(Add(tmp10, odd3), bias);
    out[7] = Descale<kShift>(Subtract(tmp10, odd3), bias);
    out[1] = Descale<kShift>(Add(tmp11, odd2), bias);
    out[6] = Descale<kShift>(Subtract(tmp11, odd2), bias);
    out[2] = Descale<kShift>(Add(tmp12, odd1), bias);
    out[5] = Descale<kShift>(Subtract(tmp12, odd1), bias);
    out[3] = Descale<kShift>(Add(tmp13, odd0), bias);
    out[4] = Descale<kShift>(Subtract(tmp13, odd0), bias);
}

inline void Transpose8x8(__m128i* rows) {
    __m128i a0 = _mm_unpacklo_epi16(rows[0], rows[1]);
    __m128i a1 = _mm_unpackhi_epi16(rows[0], rows[1]);
    __m128i a2 = _mm_unpacklo_epi16(rows[2], rows[3]);
    __m128i a3 = _mm_unpackhi_epi16(rows[2], rows[3]);
    __m128i a4 = _mm_unpacklo_epi16(rows[4], rows[5]);
    __m128i a5 = _mm_unpackhi_epi16(rows[4], rows[5]);
    __m128i a6 = _mm_unpacklo_epi16(rows[6], rows[7]);
    __m128i a7 = _mm_unpackhi_epi16(rows[6], rows[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    rows[0] = _mm_unpacklo_epi64(b0, b4);
    rows[1] = _mm_unpackhi_epi64(b0, b4);
    rows[2] = _mm_unpacklo_epi64(b1, b5);
    rows[3] = _mm_unpackhi_epi64(b1, b5);
    rows[4] = _mm_unpacklo_epi64(b2, b6);
    rows[5] = _mm_unpackhi_epi64(b2, b6);
    rows[6] = _mm_unpacklo_epi64(b3, b7);
    rows[7] = _mm_unpackhi_epi64(b3, b7);
}

} // namespace

bool Jpeg_InverseDctSse2(const int32_t* coefficients, uint8_t* output, int stride) {
    __m128i rows[8];
    __m128i inRange = _mm_set1_epi16(-1);
    const __m128i* source = reinterpret_cast<const __m128i*>(coefficients);
    for (int r = 0; r < 8; ++r) {
        rows[r] =
            _mm_packs_epi32(_mm_loadu_si128(source + 2 * r), _mm_loadu_si128(source + 2 * r + 1));
        inRange = _mm_and_si128(inRange, InRange(rows[r]));
    }
    if (_mm_movemask_epi8(inRange) != 0xFFFF)
        return false;

    // Columns: the lanes are the eight columns, rows[k] their coefficient k.
    __m128i workspace[8];
    Transform8<kConstBits - kPass1Bits>(rows, workspace,
                                        _mm_set1_epi32(1 << (kConstBits - kPass1Bits - 1)));
    for (int r = 0; r < 8; ++r)
        inRange = _mm_and_si128(inRange, InRange(workspace[r]));
    if (_mm_movemask_epi8(inRange) != 0xFFFF)
        return false;

    // Rows: after the transpose the lanes are the eight rows. The level shift of +128
    // rides on the rounding bias; packing to bytes clamps to 0..255.
    Transpose8x8(workspace);
    __m128i samples[8];
    const int rowShift = kConstBits + kPass1Bits + 3;
    Transform8<rowShift>(workspace, samples,
                         _mm_set1_epi32((1 << (rowShift - 1)) + (128 << rowShift)));
    Transpose8x8(samples);
    for (int r = 0; r < 8; r += 2) {
        __m128i bytes = _mm_packus_epi16(samples[r], samples[r + 1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(output + r * stride), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(output + (r + 1) * stride),
                         _mm_unpackhi_epi64(bytes, bytes));
    }
    return true;
}

#endif
