// A click at the right end of the replay timeline: the watched replay runs again from its
// start to its end (ticks before the last key frame skipped, the rest stepped), all inside
// one frame. Measured on a 600 s replay of a busy level (8 balls, 40 walls, magnets,
// holes, springs, wind), in ms beside the 7 ms a frame may take.
#include "core/d3dapp.h"
#include "frontend/gameplay.h"
#include "graphics/matstack.h"
#include "inputaudio/input.h"
#include "world/gameflow.h"
#include "world/headlessrun.h"
#include "world/level.h"
#include "world/replay.h"
#include "world/tiltplan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kPlan[] = "0 0 0\n1 1 -1\n4 -1 -1\n7 -1 1\n10 1 1\n13 0.5 -0.5\n16 -0.8 0.2\n"
                     "19 0.3 1\n22 -1 -1\n25 1 0\n";

std::string BusyLevel() {
    std::string text;
    char line[128];
    for (int i = 0; i < 8; ++i) {
        const float x = -4.0f + static_cast<float>(i);
        std::snprintf(line, sizeof(line), "line %f 3.5 %f 2.8\nlineex %f -3.5 %f -2.8 0.2\n", x,
                      x + 0.4f, x, x + 0.4f);
        text += line;
        std::snprintf(line, sizeof(line), "arc %f 1.5 0.4 %d 120\narcex %f -1.5 0.4 %d 140 0.15\n",
                      x + 0.5f, i * 45, x + 0.5f, i * 45);
        text += line;
        std::snprintf(line, sizeof(line), "circle %f 0 0.2\nball %f 4.3 0.25 1 %f\n", x + 0.5f,
                      x + 0.3f, (i % 3 == 0) ? 1.0f : 0.0f);
        text += line;
    }
    text += "magnet -3 -4.5 1.5\nmagnet 3 4.5 -1\nmagnet 0 -0.8 0.8\n";
    text += "hole -2 2.2 0.6\nhole 2 -2.2 0.6\nhole 4.3 0.8 0.5\n";
    text += "mushroom -4.3 -0.8 0.4\nmushroom 4.3 -0.8 0.4 2\nmushroom 0 0.8 0.3\n";
    text += "wind -4.5 -4.5 0.7853982 3\nwind 4.5 4.5 3.926991 3\n";
    text += "finish 4.2 -4.2 0.6 8\n";
    return text;
}

void BM_SeekToTheEndOf600sReplay(benchmark::State& state) {
    MatStack_Init(64);
    gReplay.Close();
    const std::string level = BusyLevel();
    Level_Parse(level.c_str(), "");
    CTiltPlan plan;
    plan.Parse(kPlan, sizeof(kPlan) - 1);
    TiltPlan_Activate(&plan);
    World_Reset();
    gReplay.StartRecording();
    const SHeadlessResult live = Headless_Run(1 << 30);
    TiltPlan_Activate(nullptr);
    if (live.outcome != HEADLESS_TIMED_OUT)
        state.SkipWithError("the busy run was expected to time out");
    const std::vector<uint8_t> stream(gReplay.GetStream(),
                                      gReplay.GetStream() + gReplay.GetStreamSize());
    const int ticks = gReplay.totalTicks;
    const SReplayKey key = {1, 0, 0, 0, static_cast<uint32_t>(ticks * 4)};
    gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 8, ticks, &key);
    gReplay.timeMs = static_cast<uint32_t>(ticks * 4);
    World_Reset();

    gScreenWidth = 800;
    gScreenHeight = 600;
    Replay_ChooseTickStep();
    const SScreenZone bar = Replay_SeekZone();
    gInput = CInput();
    gInput.pointerX = bar.right;
    gInput.pointerY = bar.top + 4;
    gInput.buttonPressed[0] = 1;
    for (auto _ : state) {
        Replay_HandleSeekAndSpeed();
        benchmark::DoNotOptimize(gTickCount);
    }
    state.counters["ticks_run"] = gTickCount;
    state.counters["frame_cap_ms"] = 7;
    gReplay.Close();
}
BENCHMARK(BM_SeekToTheEndOf600sReplay)->Unit(benchmark::kMillisecond);

} // namespace
