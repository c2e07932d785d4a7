// Simulated ticks per second of the physics step on a one-ball level and on a stress
// level (8 balls, 40 walls of every kind, magnets, holes, springs, wind), the stress level
// again with the broad phase off (every ball against every wall and ball: what the broad
// phase saves), and the time to verify a full 600 s run by playing its replay back with
// the key-frame self-check.
#include "core/options.h"
#include "graphics/matstack.h"
#include "world/gameflow.h"
#include "world/headlessrun.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/replay.h"
#include "world/tiltplan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kOneBallLevel[] = "ball 0 0 0.28\nfinish 4 4 0.5 1\n";

const char kPlan[] = "0 0 0\n1 1 -1\n4 -1 -1\n7 -1 1\n10 1 1\n13 0.5 -0.5\n16 -0.8 0.2\n"
                     "19 0.3 1\n22 -1 -1\n25 1 0\n";

std::string StressLevel() {
    std::string text;
    char line[128];
    for (int i = 0; i < 8; ++i) {
        float x = -4.0f + static_cast<float>(i);
        std::snprintf(line, sizeof(line), "line %f 3.5 %f 2.8\n", x, x + 0.4f);
        text += line;
        std::snprintf(line, sizeof(line), "lineex %f -3.5 %f -2.8 0.2\n", x, x + 0.4f);
        text += line;
        std::snprintf(line, sizeof(line), "arc %f 1.5 0.4 %d 120\n", x + 0.5f, i * 45);
        text += line;
        std::snprintf(line, sizeof(line), "arcex %f -1.5 0.4 %d 140 0.15\n", x + 0.5f, i * 45);
        text += line;
        std::snprintf(line, sizeof(line), "circle %f 0 0.2\n", x + 0.5f);
        text += line;
        std::snprintf(line, sizeof(line), "ball %f 4.3 0.25 1 %f\n", x + 0.3f,
                      (i % 3 == 0) ? 1.0f : 0.0f);
        text += line;
    }
    text += "magnet -3 -4.5 1.5\nmagnet 3 4.5 -1\nmagnet 0 -0.8 0.8\n";
    text += "hole -2 2.2 0.6\nhole 2 -2.2 0.6\nhole 4.3 0.8 0.5\n";
    text += "mushroom -4.3 -0.8 0.4\nmushroom 4.3 -0.8 0.4 2\nmushroom 0 0.8 0.3\n";
    text += "wind -4.5 -4.5 0.7853982 3\nwind 4.5 4.5 3.926991 3\n";
    text += "finish 4.2 -4.2 0.6 8\n";
    return text;
}

void Prepare(const char* level, CTiltPlan* plan) {
    static bool stackReady = false;
    if (!stackReady) {
        MatStack_Init(64);
        stackReady = true;
    }
    gReplay.Close();
    Level_Parse(level, "");
    plan->Parse(kPlan, sizeof(kPlan) - 1);
    TiltPlan_Activate(plan);
    World_Reset();
    gCountdown = 0.0f;
}

void RunTicks(benchmark::State& state, const char* level) {
    CTiltPlan plan;
    Prepare(level, &plan);
    const float step = 1.0f / 250.0f;
    for (auto _ : state) {
        World_Step(step);
        gTickCount = gTickCount + 1;
        gLevelTime = gLevelTime + step;
        if (gTickCount >= 149905) { // keep the level clock within a run's range
            World_Reset();
            gCountdown = 0.0f;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["ticks_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    TiltPlan_Activate(nullptr);
}

void BM_TicksOneBall(benchmark::State& state) {
    RunTicks(state, kOneBallLevel);
}
BENCHMARK(BM_TicksOneBall);

void BM_TicksStress(benchmark::State& state) {
    std::string level = StressLevel();
    CTiltPlan plan;
    Prepare(level.c_str(), &plan);
    if (gWalls.count != 44u || gBalls.count != 8u)
        state.SkipWithError("stress level did not load as intended");
    RunTicks(state, level.c_str());
}
BENCHMARK(BM_TicksStress);

void BM_TicksStressNoBroadPhase(benchmark::State& state) {
    World_SetBroadPhase(0);
    RunTicks(state, StressLevel().c_str());
    World_SetBroadPhase(1);
}
BENCHMARK(BM_TicksStressNoBroadPhase);

// A full-length run (the stress level times out at 600 s) recorded once, then verified:
// played back from its stream with every key frame compared bit for bit.
void BM_Verify600sRun(benchmark::State& state) {
    std::string level = StressLevel();
    CTiltPlan plan;
    Prepare(level.c_str(), &plan);
    gReplay.StartRecording();
    SHeadlessResult live = Headless_Run(1 << 30);
    TiltPlan_Activate(nullptr);
    std::vector<uint8_t> stream(gReplay.GetStream(), gReplay.GetStream() + gReplay.GetStreamSize());
    int ticks = gReplay.totalTicks;
    if (live.outcome != HEADLESS_TIMED_OUT)
        state.SkipWithError("the stress run was expected to time out");
    int mismatches = 0;
    for (auto _ : state) {
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 8, ticks, nullptr);
        SHeadlessResult played = Headless_Run(1 << 30);
        mismatches += played.keyFrameMismatches;
        benchmark::DoNotOptimize(played.ticks);
    }
    state.counters["ticks"] = ticks;
    state.counters["mismatches"] = mismatches;
    gReplay.Close();
}
BENCHMARK(BM_Verify600sRun)->Unit(benchmark::kMillisecond);

} // namespace
