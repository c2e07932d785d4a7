// LZHUF packing and unpacking speed on 1 MB of mixed data: text like a settings body, a
// repetitive part like a replay's tick stream, and incompressible random bytes.
#include "core/lzhuf.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Measures both directions of the codec on one in-memory buffer. MixedInput builds it from a fixed
// starting state, so every run and both benchmarks see identical bytes. The encoder packs it again
// on each pass, while the decoder packs it once before its timed loop and then only unpacks. Both
// report throughput in unpacked bytes, which makes the two speeds comparable.
constexpr size_t kInputSize = 1 << 20;

std::vector<uint8_t> MixedInput() {
    static const char* const kWords[] = {"tilt ",  "the ",  "table ",  "ball ", "finish ",
                                         "level ", "wall ", "magnet ", "\r\n",  "12.5 "};
    std::vector<uint8_t> bytes;
    bytes.reserve(kInputSize);
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of a generator modulo 2^32 repeat after very
        // short cycles.
        return state >> 24;
    };
    while (bytes.size() < kInputSize / 3) {
        const char* word = kWords[next() % 10];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
    }
    // Tilt samples that change slowly, as a replay records them.
    int x = 0, y = 0;
    while (bytes.size() < 2 * kInputSize / 3) {
        const uint32_t step = next();
        // The step is -1, 0, 1 or 2, so x climbs by 0.5 a sample on average. Divided by 8, the
        // stored byte moves about once in 16 samples and wraps past 255.
        x += int(step & 3) - 1;
        y += int((step >> 2) & 3) - 1;
        bytes.push_back(uint8_t(x / 8));
        bytes.push_back(uint8_t(y / 8));
    }
    while (bytes.size() < kInputSize)
        bytes.push_back(uint8_t(next()));
    bytes.resize(kInputSize);
    return bytes;
}

void BM_LzhufEncode(benchmark::State& state) {
    const std::vector<uint8_t> input = MixedInput();
    // Half as much room again as the input, since the random third may grow when packed.
    std::vector<uint8_t> packed(kInputSize * 3 / 2);
    uint32_t packedSize = 0;
    for (auto _ : state) {
        packedSize = Lzhuf_Encode(input.data(), uint32_t(input.size()), packed.data(),
                                  uint32_t(packed.size()));
        benchmark::DoNotOptimize(packedSize);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInputSize));
    state.counters["ratio"] = double(packedSize) / double(kInputSize);
}
BENCHMARK(BM_LzhufEncode)->Unit(benchmark::kMillisecond);

void BM_LzhufDecode(benchmark::State& state) {
    const std::vector<uint8_t> input = MixedInput();
    std::vector<uint8_t> packed(kInputSize * 3 / 2);
    const uint32_t packedSize =
        Lzhuf_Encode(input.data(), uint32_t(input.size()), packed.data(), uint32_t(packed.size()));
    std::vector<uint8_t> output(kInputSize);
    for (auto _ : state) {
        const int32_t produced =
            Lzhuf_Decode(packed.data(), packedSize, output.data(), uint32_t(output.size()));
        benchmark::DoNotOptimize(produced);
        // Makes the compiler treat the output buffer as read, so the writes to it count as needed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInputSize));
}
BENCHMARK(BM_LzhufDecode)->Unit(benchmark::kMillisecond);

} // namespace
