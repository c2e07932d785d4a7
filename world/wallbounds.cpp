#include "world/wallbounds.h"

#include <cmath>
#include <limits>

namespace {

float Larger(float a, float b) {
    return a > b ? a : b;
}

float Smaller(float a, float b) {
    return a < b ? a : b;
}

// The closest points are computed in single precision from coordinates of this box's
// size: each lies within a few units in the last place of its exact value, far inside
// this margin (10^-5 of the largest coordinate, and 10^-3 besides, so that the distances
// of the skipped balls stay well above the range where squares lose precision).
SWallBounds Padded(float minX, float minY, float maxX, float maxY) {
    float magnitude =
        Larger(Larger(std::fabs(minX), std::fabs(maxX)), Larger(std::fabs(minY), std::fabs(maxY)));
    float pad = 1.0e-3f + magnitude * 1.0e-5f;
    return SWallBounds{minX - pad, minY - pad, maxX + pad, maxY + pad};
}

} // namespace

SWallBounds WallBounds_Everywhere() {
    const float infinity = std::numeric_limits<float>::infinity();
    return SWallBounds{-infinity, -infinity, infinity, infinity};
}

SWallBounds WallBounds_OfSegment(const Vec3& a, const Vec3& b, float grow) {
    // A coordinate that is not a number would drop out of the comparisons.
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y) ||
        std::isnan(grow))
        return WallBounds_Everywhere();
    float g = std::fabs(grow);
    return Padded(Smaller(a.x, b.x) - g, Smaller(a.y, b.y) - g, Larger(a.x, b.x) + g,
                  Larger(a.y, b.y) + g);
}

SWallBounds WallBounds_OfDisc(const Vec3& c, float r) {
    if (std::isnan(c.x) || std::isnan(c.y) || std::isnan(r))
        return WallBounds_Everywhere();
    float g = std::fabs(r);
    return Padded(c.x - g, c.y - g, c.x + g, c.y + g);
}
