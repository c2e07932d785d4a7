// Inverse DCT of the JPEG decoder: the separable integer method of Loeffler, Ligtenberg
// and Moschytz (12 multiplications per 8-point pass) with 13-bit fixed-point constants.
// The column pass keeps two extra fraction bits for the row pass; every shift rounds by
// adding half a unit first. Intermediate values are 64-bit, so even the extreme
// coefficients of a broken file cannot overflow.
#include "graphics/jpeginternal.h"

#include <cstring>

#if JPEG_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

const int kConstBits = 13;
const int kPass1Bits = 2;

// cos/sin factors times 2^13, rounded.
const int64_t kFix_0_298631336 = 2446;
const int64_t kFix_0_390180644 = 3196;
const int64_t kFix_0_541196100 = 4433;
const int64_t kFix_0_765366865 = 6270;
const int64_t kFix_0_899976223 = 7373;
const int64_t kFix_1_175875602 = 9633;
const int64_t kFix_1_501321110 = 12299;
const int64_t kFix_1_847759065 = 15137;
const int64_t kFix_1_961570560 = 16069;
const int64_t kFix_2_053119869 = 16819;
const int64_t kFix_2_562915447 = 20995;
const int64_t kFix_3_072711026 = 25172;

inline int64_t Descale(int64_t value, int bits) {
    return (value + (int64_t(1) << (bits - 1))) >> bits;
}

// One 8-point pass. in and out are read and written with the given step, so the same
// code serves columns and rows; the results still carry the given extra scale bits.
inline void Transform8(const int64_t* in, int inStep, int64_t* out, int outStep, int shift) {
    // Even part.
    int64_t z2 = in[2 * inStep];
    int64_t z3 = in[6 * inStep];
    int64_t z1 = (z2 + z3) * kFix_0_541196100;
    int64_t tmp2 = z1 + z3 * -kFix_1_847759065;
    int64_t tmp3 = z1 + z2 * kFix_0_765366865;

    z2 = in[0];
    z3 = in[4 * inStep];
    int64_t tmp0 = (z2 + z3) * (int64_t(1) << kConstBits);
    int64_t tmp1 = (z2 - z3) * (int64_t(1) << kConstBits);

    int64_t tmp10 = tmp0 + tmp3;
    int64_t tmp13 = tmp0 - tmp3;
    int64_t tmp11 = tmp1 + tmp2;
    int64_t tmp12 = tmp1 - tmp2;

    // Odd part.
    tmp0 = in[7 * inStep];
    tmp1 = in[5 * inStep];
    tmp2 = in[3 * inStep];
    tmp3 = in[1 * inStep];

    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    int64_t z4 = tmp1 + tmp3;
    int64_t z5 = (z3 + z4) * kFix_1_175875602;

    tmp0 = tmp0 * kFix_0_298631336;
    tmp1 = tmp1 * kFix_2_053119869;
    tmp2 = tmp2 * kFix_3_072711026;
    tmp3 = tmp3 * kFix_1_501321110;
    z1 = z1 * -kFix_0_899976223;
    z2 = z2 * -kFix_2_562915447;
    z3 = z3 * -kFix_1_961570560;
    z4 = z4 * -kFix_0_390180644;

    z3 += z5;
    z4 += z5;

    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    out[0] = Descale(tmp10 + tmp3, shift);
    out[7 * outStep] = Descale(tmp10 - tmp3, shift);
    out[1 * outStep] = Descale(tmp11 + tmp2, shift);
    out[6 * outStep] = Descale(tmp11 - tmp2, shift);
    out[2 * outStep] = Descale(tmp12 + tmp1, shift);
    out[5 * outStep] = Descale(tmp12 - tmp1, shift);
    out[3 * outStep] = Descale(tmp13 + tmp0, shift);
    out[4 * outStep] = Descale(tmp13 - tmp0, shift);
}

inline uint8_t ClampToSample(int64_t value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

// The column pass turns a lone DC value into dc x 2^kPass1Bits; the row pass makes a
// flat row of it.
void Jpeg_InverseDctFlat(int32_t dc, uint8_t* output, int stride) {
    uint8_t flat =
        ClampToSample(Descale(int64_t(dc) * (int64_t(1) << kPass1Bits), kPass1Bits + 3) + 128);
    uint64_t row = 0x0101010101010101ull * flat;
    for (int r = 0; r < 8; ++r)
        std::memcpy(output + r * stride, &row, sizeof(row));
}

void Jpeg_ClearBlock(int32_t* coefficients) {
#if JPEG_HAVE_SSE2
    __m128i* out = reinterpret_cast<__m128i*>(coefficients);
    for (int i = 0; i < 16; ++i)
        _mm_store_si128(out + i, _mm_setzero_si128());
#else
    std::memset(coefficients, 0, 64 * sizeof(int32_t));
#endif
}

void Jpeg_InverseDct(const int32_t* coefficients, uint8_t* output, int stride) {
    int64_t input[64];
    int64_t workspace[64];
    int64_t row[8];

    for (int i = 0; i < 64; ++i)
        input[i] = coefficients[i];

    // Columns: the results keep kPass1Bits extra fraction bits. Most columns of a
    // typical block hold only their first coefficient; the full pass would give that
    // value times 2^kPass1Bits in all eight places, so it is written directly.
    for (int column = 0; column < 8; ++column) {
        const int64_t* in = input + column;
        if ((in[8] | in[16] | in[24] | in[32] | in[40] | in[48] | in[56]) == 0) {
            int64_t value = in[0] * (int64_t(1) << kPass1Bits);
            for (int r = 0; r < 8; ++r)
                workspace[r * 8 + column] = value;
            continue;
        }
        Transform8(in, 8, workspace + column, 8, kConstBits - kPass1Bits);
    }

    // Rows: remove those bits and the factor 8 of the two passes, then level-shift. A
    // row with only its first value is flat, exactly as the full pass would make it.
    for (int r = 0; r < 8; ++r) {
        const int64_t* in = workspace + r * 8;
        uint8_t* out = output + r * stride;
        if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
            uint8_t flat = ClampToSample(Descale(in[0], kPass1Bits + 3) + 128);
            for (int x = 0; x < 8; ++x)
                out[x] = flat;
            continue;
        }
        Transform8(in, 1, row, 1, kConstBits + kPass1Bits + 3);
        for (int x = 0; x < 8; ++x)
            out[x] = ClampToSample(row[x] + 128);
    }
}
