// Runs the loaded level without a window, a device or sound: the way tools, tests and
// benchmarks play a level to its end, live (under a tilt plan) or from a replay.
#pragma once

#include <cstdint>
#include <vector>

enum EHeadlessOutcome {
    HEADLESS_STOPPED = 0,      // the tick limit was reached first
    HEADLESS_FINISHED = 1,     // live play: every finish circle stayed full
    HEADLESS_TIMED_OUT = 2,    // live play: 600 s
    HEADLESS_REPLAY_ENDED = 3, // playback reached the end of the stream
};

struct SKeyFrameHash {
    int tick;
    uint64_t hash; // World_StateHash at the start of the tick
};

struct SHeadlessResult {
    int outcome = HEADLESS_STOPPED;
    int ticks = 0;
    float levelTime = 0.0f;
    float finalTime = 0.0f;
    std::vector<SKeyFrameHash> keyFrames;
    int keyFramesChecked = 0;   // playback: key frames compared before they were restored
    int keyFrameMismatches = 0; // playback: of those, the ones that differed
};

// From World_Reset on: the countdown, then one tick per frame of 1/250 s until the level
// is over or maxTicks ticks have run. The caller has loaded the level and either started
// a recording (live play, e.g. with a tilt plan active) or loaded a replay. A recording
// still running at the end is stopped, so its stream is complete.
// afterFrame, when given, is called after every frame (tests look at the state there).
SHeadlessResult Headless_Run(int maxTicks, void (*afterFrame)(void* context) = nullptr,
                             void* context = nullptr);

const char* Headless_OutcomeName(int outcome);
