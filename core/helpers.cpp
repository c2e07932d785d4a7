/*
 * Provides stateless numeric helpers and a truth-value text; each result depends on the arguments
 * alone.
 */
#include "core/helpers.h"

#include <cmath>

namespace {

const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

} // namespace

const char* BoolToText(int value) {
    return value ? "TRUE" : "false";
}

float SignF(float x) {
    return x >= 0.0f ? 1.0f : -1.0f;
}

// For example, 4.0 lies above pi and comes back as about -2.283.
float WrapAngle(float a) {
    if (a > kPi)
        return a - kTwoPi;
    if (a < -kPi)
        return a + kTwoPi;
    return a;
}

float ClampF(float v, float lo, float hi) {
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

// If lo exceeds hi the result is hi, whatever v is.
int ClampI(int v, int lo, int hi) {
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

float FloorF(float x) {
    return std::floor(x);
}
