// Shared set-up of the world tests: a clean world, a level from text, ticks on demand.
#pragma once

#include "core/clock.h"
#include "core/options.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/replay.h"
#include "world/simevents.h"
#include "world/tiltplan.h"
#include "world/worldstate.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace worldtest {

// Every test starts from the same global state: no level, the simulation as the program
// starts it (no replay, the board level, the clocks at zero), settings at their defaults,
// no controller, no keys, no hooks.
inline void ResetGlobals() {
    Level_Clear();
    // Taken at the first call, before any test has run a level in this program.
    static const SWorldState startState = [] {
        SWorldState state;
        World_SaveState(&state);
        return state;
    }();
    World_RestoreState(startState);
    gOptions = gDefaultOptions;
    TiltPlan_Activate(nullptr);
    gWorldInput = SWorldInput{};
    World_SetInputFlushHook(nullptr);
    gReplaySpeed = 1.0f;
    gWatchingReplay = 0;
    gGamePaused = 0;
    gCameraMode = 0;
    gSoundsMuted = 0;
    Sound_SetImpactHook(nullptr);
    Game_SetEventHook(nullptr);
}

inline void LoadLevel(const char* text) {
    Level_Parse(text, "");
}

// World_Reset, then the countdown is skipped: the next Tick runs tick 0.
inline void StartPlay() {
    World_Reset();
    gCountdown = 0.0f;
}

// One tick through the game's tick loop (one frame of exactly one tick step).
inline void Tick() {
    Game_Advance(1.0f / 250.0f);
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string SourcePath(const std::string& relative) {
    return std::string(TILTORA_SOURCE_DIR) + "/" + relative;
}

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace worldtest
