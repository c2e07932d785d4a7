/*
 * Parses a text of timed tilt targets and feeds them to the game as a tilt controller. Once
 * TiltPlan_Activate has selected a plan, ReadPlan samples it at gLevelTime, so the tilt follows
 * the level clock and not the number of reads.
 */
#include "world/tiltplan.h"

#include "world/gameflow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const CTiltPlan* gActivePlan = nullptr;

int ReadPlan(float* x, float* y) {
    if (!gActivePlan)
        return 0;
    gActivePlan->Sample(gLevelTime, x, y);
    return 1;
}

const STiltController kPlanController = {ReadPlan, nullptr};

} // namespace

int CTiltPlan::Parse(const char* text, size_t length) {
    points.clear();
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        char line[256];
        // A line longer than 255 characters is cut, and its rest is skipped, not read as another
        // line.
        size_t count = end - start < sizeof(line) - 1 ? end - start : sizeof(line) - 1;
        std::memcpy(line, text + start, count);
        line[count] = '\0';
        start = end + 1;

        STiltPlanPoint point;
        if (line[0] == '#' || std::sscanf(line, "%f %f %f", &point.time, &point.x, &point.y) != 3)
            continue;
        // sscanf accepts "nan" and "inf" as floats, hence the separate test.
        if (!std::isfinite(point.time) || !std::isfinite(point.x) || !std::isfinite(point.y))
            continue;
        // Equal times are kept: two points at the same time make Sample jump to the later one.
        if (!points.empty() && point.time < points.back().time)
            continue;
        points.push_back(point);
    }
    return static_cast<int>(points.size());
}

void CTiltPlan::Sample(float t, float* x, float* y) const {
    if (points.empty()) {
        *x = *y = 0.0f;
        return;
    }
    if (t <= points.front().time) {
        *x = points.front().x;
        *y = points.front().y;
        return;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        const STiltPlanPoint& a = points[i - 1];
        const STiltPlanPoint& b = points[i];
        if (t < b.time) {
            float span = b.time - a.time;
            // Between x = 0 at time 2 and x = 1 at time 4, t = 3 gives f = 0.5 and x = 0.5.
            float f = span > 0.0f ? (t - a.time) / span : 1.0f;
            *x = a.x + (b.x - a.x) * f;
            *y = a.y + (b.y - a.y) * f;
            return;
        }
    }
    *x = points.back().x;
    *y = points.back().y;
}

float CTiltPlan::EndTime() const {
    return points.empty() ? 0.0f : points.back().time;
}

// Keeps the pointer without copying the plan.
void TiltPlan_Activate(const CTiltPlan* plan) {
    gActivePlan = plan;
    gTiltController = plan ? &kPlanController : nullptr;
}
