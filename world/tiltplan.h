// A scripted tilt plan: a small text list of tilt targets over time, played as a tilt
// controller. Tools and tests use it to drive live runs without a player (level
// solutions, golden replays, benchmarks); the recording of such a run is an ordinary
// replay.
//
// Text: one point per line, "time x y" (seconds, then the controller axes in -1..1);
// lines starting with "#" and lines that do not hold three finite numbers are skipped.
// The tilt moves linearly from point to point and holds the last point's value.
#pragma once

#include "world/physics.h"

#include <cstddef>
#include <vector>

struct STiltPlanPoint {
    float time, x, y;
};

class CTiltPlan {
public:
    std::vector<STiltPlanPoint> points; // in increasing time

    // Returns the number of points read; points out of time order are dropped.
    int Parse(const char* text, size_t length);
    // The controller axes at level time t.
    void Sample(float t, float* x, float* y) const;
    // The time of the last point (0 without points).
    float EndTime() const;
};

// Makes the plan the selected tilt controller (gTiltController); NULL gives the mouse
// back. The plan must outlive its use.
void TiltPlan_Activate(const CTiltPlan* plan);
