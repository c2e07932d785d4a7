// The solver's search: a beam search over tilt moves. A move holds one controller tilt
// (a direction and a strength) for a fixed number of ticks; every state of the beam is
// tried with every move, the results are scored by how far the balls still have to go
// to the finish circles they are assigned to (and how fast they move near them), like
// states are merged, and the best few go on. The first move sequence that finishes the
// level wins. Everything runs on the game's own physics, single-threaded and
// deterministic: the same level and settings always give the same moves.
#pragma once

#include <cstdint>
#include <vector>

struct SSearchSettings {
    int beamWidth = 96;
    int segmentTicks = 20;
    float maxSeconds = 300.0f;
    std::vector<float> strengths = {1.0f, 0.45f};
    float speedWeight = 0.35f; // cost per unit of speed for a ball near its finish
    bool verbose = false;
};

struct SMove {
    float x, y; // controller axes, -1..1
};

// The moves the search may pick from: still, and eight directions per strength.
std::vector<SMove> Search_MoveSet(const SSearchSettings& settings);

// The tilt controller both the search and the final recording play: the move of the
// segment the current tick lies in.
void Search_ActivateController();
void Search_SetFixedMove(const SMove& move);
void Search_SetPlan(const std::vector<SMove>* plan, int segmentTicks);

// Searches the loaded level from its reset state. Returns the moves, one per segment, or
// an empty list when no finish was found within the time.
std::vector<SMove> Search_Run(const SSearchSettings& settings);
