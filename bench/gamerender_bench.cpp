// Frames per second of the game screen on Mesa's software renderer at 800 x 600: one
// Game_Render of a busy level (walls of every kind, holes, magnets, springs, winds) and of
// a crowded one (many balls), presented, with stencil effects and without. The main loop
// renders at most one frame per 7 ms, so 143 frames per second is what the game can use.
//
// Runs on SDL's offscreen driver without a display. The game folder is the build's own
// unless the environment variable TILTORA_GAME_DIR names another one.
#include "tests/gamescreen/renderharness.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

const double kFrameCapMs = 7.0;

std::string GameFolder() {
    if (const char* folder = std::getenv("TILTORA_GAME_DIR"))
        return folder;
    return TILTORA_GAME_DIR;
}

void RenderLevel(benchmark::State& state, const char* level, int stencilBits) {
    renderharness::CRenderHarness harness;
    if (!harness.Open(GameFolder().c_str(), stencilBits)) {
        state.SkipWithError(harness.error.c_str());
        harness.Close();
        return;
    }
    harness.LoadLevelFile(level);
    for (auto _ : state) {
        harness.Frame();
        // Presenting waits for the renderer, so the frame is counted whole.
        harness.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frame_cap_ms"] = kFrameCapMs;
    state.counters["fps_cap"] = 1000.0 / kFrameCapMs;
    harness.Close();
}

void BM_RenderBusyLevel(benchmark::State& state) {
    RenderLevel(state, "Levels/Chapter 3 - Wind and Crowds/08 Grand Finale.lev",
                static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RenderBusyLevel)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderCrowdedLevel(benchmark::State& state) {
    RenderLevel(state, "Levels/Chapter 3 - Wind and Crowds/07 Crowd Control.lev",
                static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RenderCrowdedLevel)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
