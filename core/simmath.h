// The one place where the simulation takes sines, cosines and arc tangents.
//
// A replay must play back bit for bit on every build and every machine, and the C
// library's trigonometry may differ between library versions. These routines evaluate
// in double precision with fixed argument reduction and fixed series, using only IEEE
// basic operations and square roots, and round to float once at the end. Arc walls,
// winds, the matrix rotations and the camera all call them.
#pragma once

#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

double SimSinD(double x);
double SimCosD(double x);
double SimAtan2D(double y, double x);

inline float SimSin(float x) {
    return static_cast<float>(SimSinD(static_cast<double>(x)));
}
inline float SimCos(float x) {
    return static_cast<float>(SimCosD(static_cast<double>(x)));
}
// r x cos a and r x sin a with the product taken before rounding: one rounding to float,
// as the extended-precision unit the simulation's replays were made with gives. Rounding
// the cosine first and the product again is one unit in the last place off for about a
// quarter of all products.
inline float SimScaledCos(float r, float a) {
    return static_cast<float>(static_cast<double>(r) * SimCosD(static_cast<double>(a)));
}
inline float SimScaledSin(float r, float a) {
    return static_cast<float>(static_cast<double>(r) * SimSinD(static_cast<double>(a)));
}
inline float SimAtan2(float y, float x) {
    return static_cast<float>(SimAtan2D(static_cast<double>(y), static_cast<double>(x)));
}
