// The game's sound effects, each made by code from a few damped partials, a pitch curve
// and a little seeded noise. Every sound is a pure function of its recipe: no clock and
// no shared random state, so a run writes the same samples every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const uint32_t kEffectSampleRate = 44100;

struct SEffect {
    std::string path;      // as the game opens it, "/" between folders
    uint16_t channels = 1; // 1 mono, 2 stereo (interleaved)
    std::vector<float> samples;
};

// Every sound file the game opens: the four GUI clicks, the finish chime and the three
// impact groups (walls, ball against ball, springs; a later file is a stronger hit).
std::vector<SEffect> Effects_MakeAll();
