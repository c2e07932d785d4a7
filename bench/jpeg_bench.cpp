// Decode time of the game's JPEG decoder beside libjpeg-turbo on the same files, in the
// same run: a 1024 x 1024 baseline (4:2:0) and a progressive image, both made at start
// by libjpeg-turbo from a synthetic picture. libjpeg-turbo decodes with its integer
// inverse DCT and plain upsampling, the same work as ours. The "ratio" counter is our
// time over libjpeg-turbo's (below 1 would mean we are faster); the two decoders take
// turns within every iteration, so a busy machine slows both alike.
//
// libjpeg-turbo picks its SIMD code once per process, from JSIMD_FORCENONE. So after
// its own benchmarks the bench runs itself again as a child with JSIMD_FORCENONE=1 and
// the same arguments, and prints both sets of ratios side by side: min, median and max
// over the repetitions (--benchmark_repetitions=5 gives a spread worth reading).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/jpegimage.h"
#include "graphics/jpegstream.h"

namespace {

const int kSize = 1024;

// Set in the child run; names the file the child writes its figures to.
const char* const kChildVariable = "TILTORA_JPEG_BENCH_CHILD";

// One repetition of one benchmark.
struct Figure {
    double oursMs;
    double turboMs;
    double ratio;
};

// By benchmark name ("baseline_1024"), in the order of the repetitions.
std::map<std::string, std::vector<Figure>>& Figures() {
    static std::map<std::string, std::vector<Figure>> figures;
    return figures;
}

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

// Our rows are blue, green, red; libjpeg-turbo's red, green, blue.
bool SamePixels(const JpegImage& ours, const std::vector<uint8_t>& turbo) {
    if (ours.width != static_cast<uint32_t>(kSize) || ours.height != static_cast<uint32_t>(kSize))
        return false;
    for (size_t i = 0; i < turbo.size(); i += 3) {
        if (ours.pixels[i] != turbo[i + 2] || ours.pixels[i + 1] != turbo[i + 1] ||
            ours.pixels[i + 2] != turbo[i])
            return false;
    }
    return true;
}

void BM_JpegDecode(benchmark::State& state, bool progressive, const char* name) {
    using Clock = std::chrono::steady_clock;
    const std::vector<uint8_t>& file = File(progressive);
    std::vector<uint8_t> turboPixels(static_cast<size_t>(kSize) * kSize * 3);
    tjhandle decompressor = tjInitDecompress();

    // Both decoders must give the same bytes, or the times compare different work.
    {
        CJpegMemoryStream stream(file.data(), file.size());
        JpegImage image;
        if (Jpeg_LoadImage(&stream, &image) != S_OK ||
            tjDecompress2(decompressor, file.data(), file.size(), turboPixels.data(), kSize, 0,
                          kSize, TJPF_RGB, TJFLAG_ACCURATEDCT | TJFLAG_FASTUPSAMPLE) != 0 ||
            !SamePixels(image, turboPixels)) {
            state.SkipWithError("the decoders disagree");
            tjDestroy(decompressor);
            return;
        }
    }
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
        Figures()[name].push_back({oursSeconds / iterations * 1000.0,
                                   turboSeconds / iterations * 1000.0, oursSeconds / turboSeconds});
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void WriteFigures(const char* path) {
    std::ofstream out(path);
    for (const auto& entry : Figures()) {
        for (const Figure& figure : entry.second)
            out << entry.first << ' ' << figure.oursMs << ' ' << figure.turboMs << ' '
                << figure.ratio << '\n';
    }
}

std::map<std::string, std::vector<Figure>> ReadFigures(const std::string& path) {
    std::map<std::string, std::vector<Figure>> figures;
    std::ifstream in(path);
    std::string name;
    Figure figure;
    while (in >> name >> figure.oursMs >> figure.turboMs >> figure.ratio)
        figures[name].push_back(figure);
    return figures;
}

// "median (min-max)" of one field over the repetitions.
std::string Spread(std::vector<Figure> figures, double Figure::*field) {
    if (figures.empty())
        return "-";
    std::sort(figures.begin(), figures.end(),
              [field](const Figure& a, const Figure& b) { return a.*field < b.*field; });
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f (%.2f-%.2f)", figures[figures.size() / 2].*field,
                  figures.front().*field, figures.back().*field);
    return text;
}

void PrintSummary(const std::map<std::string, std::vector<Figure>>& simdOn,
                  const std::map<std::string, std::vector<Figure>>& simdOff) {
    struct Row {
        const char* name;
        const char* label;
    };
    const Row rows[] = {{"baseline_1024", "baseline 4:2:0"},
                        {"progressive_1024", "progressive 4:2:0"}};
    std::printf(
        "\nJPEG 1024 x 1024, ours / libjpeg-turbo: median (min-max) over the repetitions\n");
    std::printf("%-18s %-22s %-22s %-22s %-22s %-22s\n", "figure", "ours ms", "turbo SIMD ms",
                "ratio, SIMD on", "turbo no-SIMD ms", "ratio, SIMD off");
    auto find = [](const std::map<std::string, std::vector<Figure>>& figures, const char* name) {
        auto found = figures.find(name);
        return found == figures.end() ? std::vector<Figure>() : found->second;
    };
    for (const Row& row : rows) {
        std::vector<Figure> on = find(simdOn, row.name);
        std::vector<Figure> off = find(simdOff, row.name);
        std::printf("%-18s %-22s %-22s %-22s %-22s %-22s\n", row.label,
                    Spread(on, &Figure::oursMs).c_str(), Spread(on, &Figure::turboMs).c_str(),
                    Spread(on, &Figure::ratio).c_str(), Spread(off, &Figure::turboMs).c_str(),
                    Spread(off, &Figure::ratio).c_str());
    }
    std::printf("goals: ratio <= 1.5 against libjpeg-turbo with SIMD, <= 1.0 without\n");
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

BENCHMARK_CAPTURE(BM_JpegDecode, baseline_1024, false, "baseline_1024")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegDecode, progressive_1024, true, "progressive_1024")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* childFile = std::getenv(kChildVariable);
    if (childFile) {
        benchmark::RunSpecifiedBenchmarks();
        WriteFigures(childFile);
        return 0;
    }
    std::printf("libjpeg-turbo with its SIMD code:\n");
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nlibjpeg-turbo without SIMD (JSIMD_FORCENONE=1, a child run of this bench):\n");
    std::fflush(stdout);
    std::string figuresPath = arguments[0] + ".simd-off.txt";
    std::remove(figuresPath.c_str());
    std::string command =
        "JSIMD_FORCENONE=1 " + std::string(kChildVariable) + "=" + Quoted(figuresPath);
    for (const std::string& argument : arguments) {
        // The parent's report file stays the parent's.
        if (argument.rfind("--benchmark_out", 0) == 0)
            continue;
        command += " " + Quoted(argument);
    }
    if (std::system(command.c_str()) != 0)
        std::printf("the child run failed\n");
    std::map<std::string, std::vector<Figure>> simdOff = ReadFigures(figuresPath);
    std::remove(figuresPath.c_str());
    PrintSummary(Figures(), simdOff);
    benchmark::Shutdown();
    return 0;
}
