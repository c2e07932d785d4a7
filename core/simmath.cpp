#include "core/simmath.h"

#include <cmath>

namespace {

// pi/2 in three pieces of 33 significant bits each: n times a piece is exact for the
// multiples the reduction below meets, so the reduced argument keeps its accuracy.
const double kHalfPi1 = 0x1.921fb544p+0;
const double kHalfPi2 = 0x1.0b4611a6p-34;
const double kHalfPi3 = 0x1.3198a2ep-69;
const double kHalfPi = 0x1.921fb54442d18p+0;
const double kPi = 0x1.921fb54442d18p+1;
const double kTwoOverPi = 0x1.45f306dc9c883p-1;
const double kTwoPi = 0x1.921fb54442d18p+2;
// Beyond this the multiple of pi/2 would no longer be exact in the pieces above.
const double kDirectReductionLimit = 1048576.0;

// Taylor series on |r| <= pi/4, nested from the highest term; the first omitted term
// is below 1e-19.
double SinKernel(double r) {
    double r2 = r * r;
    double sum = 1.0 / 355687428096000.0; // 1/17!
    sum = 1.0 / 1307674368000.0 - r2 * sum;
    sum = 1.0 / 6227020800.0 - r2 * sum;
    sum = 1.0 / 39916800.0 - r2 * sum;
    sum = 1.0 / 362880.0 - r2 * sum;
    sum = 1.0 / 5040.0 - r2 * sum;
    sum = 1.0 / 120.0 - r2 * sum;
    sum = 1.0 / 6.0 - r2 * sum;
    return r - r * (r2 * sum);
}

double CosKernel(double r) {
    double r2 = r * r;
    double sum = 1.0 / 6402373705728000.0; // 1/18!
    sum = 1.0 / 20922789888000.0 - r2 * sum;
    sum = 1.0 / 87178291200.0 - r2 * sum;
    sum = 1.0 / 479001600.0 - r2 * sum;
    sum = 1.0 / 3628800.0 - r2 * sum;
    sum = 1.0 / 40320.0 - r2 * sum;
    sum = 1.0 / 720.0 - r2 * sum;
    sum = 1.0 / 24.0 - r2 * sum;
    sum = 0.5 - r2 * sum;
    return 1.0 - r2 * sum;
}

// 1.5 x 2^52: adding and subtracting it rounds a double below 2^51 in magnitude to the
// nearest integer (ties to even), as nearbyint does in the default rounding mode, without
// a library call.
const double kRoundingShift = 6755399441055744.0;

// x = quadrant * pi/2 + reduced, |reduced| <= about pi/4.
void Reduce(double x, int* quadrant, double* reduced) {
    if (std::fabs(x) > kDirectReductionLimit)
        x = std::fmod(x, kTwoPi); // exact, so still the same everywhere
    double n = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
    *reduced = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
    long long whole = static_cast<long long>(n);
    *quadrant = static_cast<int>(whole & 3);
}

// The alternating series of atan: 1/(2k + 1) for k = 0..12.
const double kAtanTerms[13] = {1.0,        1.0 / 3.0,  1.0 / 5.0,  1.0 / 7.0,  1.0 / 9.0,
                               1.0 / 11.0, 1.0 / 13.0, 1.0 / 15.0, 1.0 / 17.0, 1.0 / 19.0,
                               1.0 / 21.0, 1.0 / 23.0, 1.0 / 25.0};

// atan on 0 <= t <= 1: two half-angle steps bring t below tan(pi/16), then the series.
double AtanUnit(double t) {
    for (int step = 0; step < 2; ++step)
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    double t2 = t * t;
    double sum = 0.0;
    for (int k = 12; k >= 0; --k)
        sum = ((k & 1) ? -kAtanTerms[k] : kAtanTerms[k]) + t2 * sum;
    return 4.0 * (t * sum);
}

double AtanPositive(double t) {
    if (t > 1.0)
        return kHalfPi - AtanUnit(1.0 / t);
    return AtanUnit(t);
}

} // namespace

double SimSinD(double x) {
    if (!std::isfinite(x))
        return NAN;
    int quadrant;
    double r;
    Reduce(x, &quadrant, &r);
    switch (quadrant) {
    case 0:
        return SinKernel(r);
    case 1:
        return CosKernel(r);
    case 2:
        return -SinKernel(r);
    default:
        return -CosKernel(r);
    }
}

double SimCosD(double x) {
    if (!std::isfinite(x))
        return NAN;
    int quadrant;
    double r;
    Reduce(x, &quadrant, &r);
    switch (quadrant) {
    case 0:
        return CosKernel(r);
    case 1:
        return -SinKernel(r);
    case 2:
        return -CosKernel(r);
    default:
        return SinKernel(r);
    }
}

double SimAtan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y))
        return NAN;
    double ay = std::fabs(y);
    double ax = std::fabs(x);
    double angle;
    if (ay == 0.0)
        angle = 0.0;
    else if (ax == 0.0)
        angle = kHalfPi;
    else if (std::isinf(ax) && std::isinf(ay))
        angle = kHalfPi * 0.5;
    else
        angle = AtanPositive(ay / ax);
    if (std::signbit(x))
        angle = kPi - angle;
    return std::signbit(y) ? -angle : angle;
}
