#include "core/clock.h"

#include "core/appstate.h"

float gFrameDelta = 1.0f / 60.0f;
float gClockTime = 0.0f;
float gTotalTime = 0.0f;
int gClockMeasured = 0;
int gClockFps = 60;
float gTimeScale = 1.0f;
int gFrameCount = 0;
int gTotalFrames = 0;
float gPreciseDelta = 0.0f;
double gPreciseTime = 0.0;
float gFps = 0.0f;
float gFpsSmoothed = 0.0f;
int64_t gPrecisionFrequency = 0;

namespace {

// Longest frame that gClockTime follows, longest the game steps, and the step used
// instead of a frame that took no time or too long (a stall, a debugger break).
const float kMaxClockStep = 0.5f;
const float kMaxFrameDelta = 0.1f;
const float kSubstituteFrameDelta = 0.09876f;

TimerCounterFunction gReadCounter = QueryPerformanceCounter;
TimerCounterFunction gReadFrequency = QueryPerformanceFrequency;

int64_t gLastCounter = 0;
bool gHaveLastCounter = false; // the first measurement has nothing to measure from

int64_t ReadCounter() {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    gReadCounter(&value);
    return value.QuadPart;
}

void ReadFrequency() {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    gReadFrequency(&value);
    gPrecisionFrequency = value.QuadPart;
}

void RestartCounterBase() {
    gLastCounter = ReadCounter();
    gHaveLastCounter = true;
}

bool HasFocus() {
    return gAppHasFocus != 0;
}

// With focus, a step that took no time or longer than the game may step becomes the
// substitute step.
void LimitFrameDelta() {
    if (HasFocus() && (gFrameDelta <= 0.0f || gFrameDelta > kMaxFrameDelta))
        gFrameDelta = kSubstituteFrameDelta;
}

void UpdateFps(float frameSeconds) {
    if (frameSeconds <= 0.0f)
        return; // no rate from a frame that took no time
    gFps = 1.0f / frameSeconds;
    if (gFpsSmoothed == 0.0f)
        gFpsSmoothed = gFps;
    else
        gFpsSmoothed = 0.9f * gFpsSmoothed + 0.1f * gFps;
}

} // namespace

void Timer_SetCounterSource(TimerCounterFunction counter, TimerCounterFunction frequency) {
    gReadCounter = counter ? counter : QueryPerformanceCounter;
    gReadFrequency = frequency ? frequency : QueryPerformanceFrequency;
    gPrecisionFrequency = 0;
    gHaveLastCounter = false;
}

void Timer_Start() {
    gClockMeasured = 1;
    gFps = gFpsSmoothed = static_cast<float>(gClockFps);
    Timer_Reset();
    ReadFrequency();
    RestartCounterBase();
    gPreciseTime = 0.0;
}

void Timer_Reset() {
    gClockTime = 0.0f;
    gFrameCount = 0;
    RestartCounterBase();
    gPreciseTime = 0.0;
}

void Timer_MeasureDelta() {
    if (gPrecisionFrequency <= 0)
        ReadFrequency();
    const int64_t now = ReadCounter();
    double seconds = 0.0;
    if (gHaveLastCounter && gPrecisionFrequency > 0)
        seconds =
            static_cast<double>(now - gLastCounter) / static_cast<double>(gPrecisionFrequency);
    gLastCounter = now;
    gHaveLastCounter = true;
    gPreciseDelta = static_cast<float>(seconds);
    gPreciseTime += gPreciseDelta;
}

void Timer_Update() {
    ++gFrameCount;
    ++gTotalFrames;
    if (!gClockMeasured && gClockFps > 0) {
        // Until a state starts measured time, the clocks count frames at gClockFps.
        gClockTime = static_cast<float>(gFrameCount) / static_cast<float>(gClockFps) * gTimeScale;
        gTotalTime = static_cast<float>(gTotalFrames) / static_cast<float>(gClockFps) * gTimeScale;
    }

    Timer_MeasureDelta();
    float step = gPreciseDelta;
    if (step > kMaxClockStep)
        step = kMaxClockStep;
    if (!HasFocus())
        step = 0.0f;

    gClockTime += step;
    gTotalTime += step;

    gFrameDelta = step;
    LimitFrameDelta();
    UpdateFps(gPreciseDelta);
}

void Timer_SetDelta(float delta) {
    gFrameDelta = HasFocus() ? delta : 0.0f;
    gClockTime += gFrameDelta;
    gTotalTime += gFrameDelta;
    LimitFrameDelta(); // after the clocks were advanced by the given step
    UpdateFps(delta);
}
