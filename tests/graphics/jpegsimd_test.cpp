// The SSE2 inverse DCT and colour conversion against the plain code they must equal byte
// for byte. The plain code is the one whose output matches the reference decoder
// (jpeg_test.cpp), so any difference here is a fault of the fast path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "graphics/jpegdecoder.h"
#include "graphics/jpegimage.h"
#include "graphics/jpeginternal.h"
#include "graphics/jpegstream.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fixed sequence of pseudo-random numbers, the same on every run.
class Sequence {
public:
    explicit Sequence(uint64_t seed) : state_(seed) {}
    int Range(int low, int high) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        int64_t span = int64_t(high) - low + 1;
        return static_cast<int>(low +
                                static_cast<int64_t>((state_ >> 16) % static_cast<uint64_t>(span)));
    }

private:
    uint64_t state_;
};

// Restores the decoder's SIMD setting when a test ends, however it ends.
class SimdSetting {
public:
    SimdSetting() : before_(CJpegDecoder::SimdEnabled()) {}
    ~SimdSetting() { CJpegDecoder::SetSimdEnabled(before_); }

private:
    bool before_;
};

struct Decoded {
    HRESULT result = E_FAIL;
    int error = 0;
    JpegImage image;
};

Decoded Decode(const Bytes& bytes, bool simd) {
    CJpegDecoder::SetSimdEnabled(simd);
    Decoded decoded;
    CJpegMemoryStream stream(bytes.data(), bytes.size());
    decoded.result = Jpeg_LoadImage(&stream, &decoded.image, &decoded.error);
    return decoded;
}

} // namespace

#if JPEG_HAVE_SSE2

// Blocks of every kind through both transforms. Blocks inside the range the 16-bit lanes
// hold must take the SSE2 path (or the test would prove nothing); blocks outside it must
// be refused with nothing written, for the plain code to do.
TEST(JpegInverseDct, Sse2GivesThePlainSamples) {
    struct Case {
        const char* name;
        int blocks;
        bool mustTakeSse2;
        std::function<void(Sequence&, int, int32_t*)> fill;
    };
    const Case cases[] = {
        // The column pass makes 4 x DC, which the lanes hold up to 4095 (a valid 8-bit
        // image stays within +-1024).
        {"DC only, as far as the lanes hold the column pass", 8191, true,
         [](Sequence&, int i, int32_t* b) { b[0] = i - 4095; }},
        {"DC only, beyond that", 4000, false,
         [](Sequence&, int i, int32_t* b) { b[0] = (i % 2 ? 1 : -1) * (4096 + i * 3); }},
        {"low frequencies of a photograph", 20000, true,
         [](Sequence& s, int, int32_t* b) {
             for (int k = 0; k < 64; ++k) {
                 int spread = 1024 >> ((k % 8 + k / 8) / 2);
                 b[k] = s.Range(0, 3) == 0 ? s.Range(-spread, spread) : 0;
             }
         }},
        {"one coefficient at a time, as large as a valid image has", 64 * 4, true,
         [](Sequence&, int i, int32_t* b) {
             const int values[] = {1024, -1024, 1, -1};
             b[i % 64] = values[i / 64];
         }},
        {"one coefficient at a time, at the edge of the range", 64 * 2, false,
         [](Sequence&, int i, int32_t* b) { b[i % 64] = i < 64 ? 16383 : -16383; }},
        {"every coefficient anywhere in the range", 20000, false,
         [](Sequence& s, int, int32_t* b) {
             for (int k = 0; k < 64; ++k)
                 b[k] = s.Range(-16383, 16383);
         }},
        {"every coefficient at +-16383", 20000, false,
         [](Sequence& s, int, int32_t* b) {
             for (int k = 0; k < 64; ++k)
                 b[k] = s.Range(0, 1) ? 16383 : -16383;
         }},
        {"values of a broken file", 20000, false,
         [](Sequence& s, int, int32_t* b) {
             for (int k = 0; k < 64; ++k)
                 b[k] = s.Range(0, 7) == 0 ? s.Range(-2147483647, 2147483647) : s.Range(-40, 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence sequence(1234);
        int takenBySse2 = 0;
        for (int i = 0; i < c.blocks; ++i) {
            alignas(16) int32_t block[64] = {};
            c.fill(sequence, i, block);
            uint8_t plain[8 * 16];
            uint8_t fast[8 * 16];
            std::memset(fast, 0xA5, sizeof(fast));
            Jpeg_InverseDct(block, plain, 16);
            if (!Jpeg_InverseDctSse2(block, fast, 16)) {
                for (uint8_t sample : fast)
                    ASSERT_EQ(sample, 0xA5) << "a refused block was written, block " << i;
                continue;
            }
            ++takenBySse2;
            for (int r = 0; r < 8; ++r) {
                ASSERT_EQ(std::memcmp(plain + r * 16, fast + r * 16, 8), 0)
                    << "block " << i << ", row " << r;
            }
        }
        if (c.mustTakeSse2) {
            EXPECT_EQ(takenBySse2, c.blocks);
        }
    }
    // Just outside the range, the block is refused.
    alignas(16) int32_t block[64] = {};
    uint8_t samples[64];
    for (int32_t value : {16384, -16384, 1 << 20}) {
        block[5] = value;
        EXPECT_FALSE(Jpeg_InverseDctSse2(block, samples, 8)) << value;
    }
}

#endif

// A block without AC coefficients is filled without the transform, with its result.
TEST(JpegInverseDct, FlatBlocksGiveTheFullTransform) {
    std::vector<int32_t> values = {std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max(), -(1 << 20), 1 << 20};
    for (int dc = -1100; dc <= 1100; ++dc)
        values.push_back(dc);
    for (int32_t dc : values) {
        alignas(16) int32_t block[64] = {};
        block[0] = dc;
        uint8_t full[64];
        uint8_t flat[64];
        Jpeg_InverseDct(block, full, 8);
        Jpeg_InverseDctFlat(dc, flat, 8);
        ASSERT_EQ(std::memcmp(full, flat, 64), 0) << "DC " << dc;
    }
}

#if JPEG_HAVE_SSE2

// Every luma, blue and red value, and lines of every short length (the last pixels of a
// line go one by one), with each chroma sample for one pixel or for two.
TEST(JpegColour, Sse2GivesTheTableResultForEveryColour) {
    // The tables as the decoder builds them (16-bit fixed point, rounded).
    int32_t crToRed[256], cbToBlue[256], crToGreen[256], cbToGreen[256];
    for (int i = 0; i < 256; ++i) {
        int chroma = i - 128;
        crToRed[i] = (91882 * chroma + 32768) >> 16;
        cbToBlue[i] = (116130 * chroma + 32768) >> 16;
        crToGreen[i] = -46802 * chroma;
        cbToGreen[i] = -22554 * chroma + 32768;
    }
    const JpegColourTables tables = {crToRed, cbToBlue, crToGreen, cbToGreen};

    uint8_t luma[256];
    uint8_t blue[256];
    uint8_t red[256];
    std::vector<uint8_t> plain(256 * 4);
    std::vector<uint8_t> fast(256 * 4);
    for (int i = 0; i < 256; ++i)
        luma[i] = static_cast<uint8_t>(i);
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            std::memset(blue, cb, sizeof(blue));
            std::memset(red, cr, sizeof(red));
            Jpeg_ConvertYCbCrLine(tables, luma, blue, red, 0, 256, plain.data());
            Jpeg_ConvertYCbCrLineSse2(luma, blue, red, 0, 256, fast.data());
            ASSERT_EQ(plain, fast) << "Cb " << cb << ", Cr " << cr;
        }
    }

    Sequence sequence(99);
    for (int chromaShift = 0; chromaShift <= 1; ++chromaShift) {
        for (int width = 1; width <= 40; ++width) {
            SCOPED_TRACE("width " + std::to_string(width) + ", chroma shift " +
                         std::to_string(chromaShift));
            for (int i = 0; i < 256; ++i) {
                luma[i] = static_cast<uint8_t>(sequence.Range(0, 255));
                blue[i] = static_cast<uint8_t>(sequence.Range(0, 255));
                red[i] = static_cast<uint8_t>(sequence.Range(0, 255));
            }
            std::fill(plain.begin(), plain.end(), 0x5A);
            std::fill(fast.begin(), fast.end(), 0x5A);
            Jpeg_ConvertYCbCrLine(tables, luma, blue, red, chromaShift, width, plain.data());
            Jpeg_ConvertYCbCrLineSse2(luma, blue, red, chromaShift, width, fast.data());
            ASSERT_EQ(plain, fast) << "nothing past the line may be written either";
        }
    }
}

#endif

// Whole files, damaged or not, give the same result with and without the SSE2 code: the
// same error code, the same pixels. The quality-100 picture has the largest
// coefficients; damaged, it makes the out-of-range blocks the plain code must take over.
TEST(JpegDecoder, SimdAndPlainCodeDecodeEveryFileAlike) {
    SimdSetting restore;
    for (const char* name :
         {"detail444.jpg", "detailprogressive420.jpg", "baseline422.jpg", "restart.jpg"}) {
        SCOPED_TRACE(name);
        Bytes file = testsupport::ReadFileBytes(std::string(TILTORA_SOURCE_DIR) +
                                                "/tests/graphics/fixtures/jpeg/" + name);
        ASSERT_FALSE(file.empty());
        for (size_t i = 0; i <= file.size(); i += 3) {
            Bytes damaged = file;
            if (i < file.size())
                damaged[i] = static_cast<uint8_t>(damaged[i] ^ (0x11 + i % 7 * 0x10));
            Decoded fast = Decode(damaged, true);
            Decoded plain = Decode(damaged, false);
            ASSERT_EQ(fast.result, plain.result) << "byte " << i;
            ASSERT_EQ(fast.error, plain.error) << "byte " << i;
            ASSERT_EQ(fast.image.pixels, plain.image.pixels) << "byte " << i;
        }
    }
}
