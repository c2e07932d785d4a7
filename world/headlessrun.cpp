/*
 * Plays the loaded level by calling Game_Update in a loop with a fixed frame time, so a run
 * depends on no real clock. World_Reset comes first, the loop gathers state hashes at key-frame
 * ticks, and the game-flow globals are read into the result once the loop has ended.
 */
#include "world/headlessrun.h"

#include "core/clock.h"
#include "world/gameflow.h"
#include "world/physics.h"
#include "world/replay.h"

SHeadlessResult Headless_Run(int maxTicks, void (*afterFrame)(void* context), void* context) {
    SHeadlessResult result;
    const float frame = 1.0f / 250.0f;
    World_Reset();
    while (!gLevelOver && gTickCount < maxTicks) {
        // A key frame of every tick that will run (a replay's last tick has ended).
        bool tickRuns = !gReplay.IsPlaying() || gTickCount < gReplay.totalTicks;
        // The countdown holds gTickCount at 0 for many frames, so the last entry is checked to
        // keep one hash per tick.
        if (tickRuns && gTickCount % gTicksPerKeyFrame == 0 &&
            (result.keyFrames.empty() || result.keyFrames.back().tick != gTickCount))
            result.keyFrames.push_back(SKeyFrameHash{gTickCount, World_StateHash()});
        // One frame of exactly one tick (the countdown frames run none).
        gFrameDelta = frame;
        Game_Update();
        if (afterFrame)
            afterFrame(context);
    }
    if (gReplay.IsRecording() && !gReplay.IsFinished())
        gReplay.StopRecording();

    // Playback is tested first because its end also sets gLevelOver; at the tick limit the outcome
    // keeps its default.
    if (gReplay.IsPlaying() && gLevelOver)
        result.outcome = HEADLESS_REPLAY_ENDED;
    else if (gTimedOut)
        result.outcome = HEADLESS_TIMED_OUT;
    else if (gLevelOver)
        result.outcome = HEADLESS_FINISHED;
    result.ticks = gTickCount;
    result.levelTime = gLevelTime;
    result.finalTime = gFinalTime;
    result.keyFramesChecked = gReplay.keyFramesChecked;
    result.keyFrameMismatches = gReplay.keyFrameMismatches;
    return result;
}

const char* Headless_OutcomeName(int outcome) {
    switch (outcome) {
    case HEADLESS_FINISHED:
        return "finished";
    case HEADLESS_TIMED_OUT:
        return "timeout";
    case HEADLESS_REPLAY_ENDED:
        return "replay-ended";
    default:
        return "stopped";
    }
}
