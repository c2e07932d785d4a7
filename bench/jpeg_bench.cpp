// Decode time of the game's JPEG decoder beside libjpeg-turbo on the same files, in the
// same run: a 1024 x 1024 baseline (4:2:0) and a progressive image, both made at start
// by libjpeg-turbo from a synthetic picture. libjpeg-turbo decodes with its integer
// inverse DCT and plain upsampling, the same work as ours. The "ratio" counter is our
// time over libjpeg-turbo's (below 1 would mean we are faster).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/jpegimage.h"
#include "graphics/jpegstream.h"

namespace {

const int kSize = 1024;

// Smooth gradients, rings and a checkerboard: some flat areas, some detail, like a
// texture of the game.
std::vector<uint8_t> SyntheticPicture() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
            int dx = x - kSize / 2;
            int dy = y - kSize / 3;
            int ring = ((dx * dx + dy * dy) / 700) & 1;
            int checker = ((x / 32) + (y / 32)) & 1;
            p[0] = static_cast<uint8_t>(ring ? x / 4 : 255 - x / 4);
            p[1] = static_cast<uint8_t>(y / 4);
            p[2] = static_cast<uint8_t>(checker ? 200 : (x ^ y) & 0xFF);
        }
    }
    return rgb;
}

std::vector<uint8_t> Encode(bool progressive) {
    static const std::vector<uint8_t> picture = SyntheticPicture();
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int flags = TJFLAG_ACCURATEDCT | (progressive ? TJFLAG_PROGRESSIVE : 0);
    if (tjCompress2(compressor, picture.data(), kSize, 0, kSize, TJPF_RGB, &jpeg, &size, TJSAMP_420,
                    90, flags) != 0) {
        std::fprintf(stderr, "tjCompress2: %s\n", tjGetErrorStr2(compressor));
        std::abort();
    }
    std::vector<uint8_t> file(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(compressor);
    return file;
}

const std::vector<uint8_t>& File(bool progressive) {
    static const std::vector<uint8_t> baseline = Encode(false);
    static const std::vector<uint8_t> progressiveFile = Encode(true);
    return progressive ? progressiveFile : baseline;
}

void BM_JpegDecode(benchmark::State& state, bool progressive) {
    using Clock = std::chrono::steady_clock;
    const std::vector<uint8_t>& file = File(progressive);
    std::vector<uint8_t> turboPixels(static_cast<size_t>(kSize) * kSize * 3);
    tjhandle decompressor = tjInitDecompress();
    double oursSeconds = 0.0;
    double turboSeconds = 0.0;

    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        CJpegMemoryStream stream(file.data(), file.size());
        JpegImage image;
        if (Jpeg_LoadImage(&stream, &image) != S_OK) {
            state.SkipWithError("our decoder failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels.data());
        Clock::time_point middle = Clock::now();
        if (tjDecompress2(decompressor, file.data(), file.size(), turboPixels.data(), kSize, 0,
                          kSize, TJPF_RGB, TJFLAG_ACCURATEDCT | TJFLAG_FASTUPSAMPLE) != 0) {
            state.SkipWithError("libjpeg-turbo failed");
            break;
        }
        benchmark::DoNotOptimize(turboPixels.data());
        Clock::time_point end = Clock::now();

        double ours = std::chrono::duration<double>(middle - start).count();
        oursSeconds += ours;
        turboSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(ours);
    }
    tjDestroy(decompressor);

    double iterations = static_cast<double>(state.iterations());
    if (iterations > 0 && turboSeconds > 0) {
        state.counters["ours_ms"] = oursSeconds / iterations * 1000.0;
        state.counters["turbo_ms"] = turboSeconds / iterations * 1000.0;
        state.counters["ratio"] = oursSeconds / turboSeconds;
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_JpegDecode, baseline_1024, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegDecode, progressive_1024, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
