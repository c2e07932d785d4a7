// Boxes round the walls for the physics' broad phase.
//
// A wall's contact box holds, in x and y, every point its ClosestPoint can return, for
// any ball position and radius, with room for the rounding of that arithmetic. A ball
// whose centre lies farther outside the box than its radius cannot get a closest point
// nearer than its radius, so the exact test would find no contact: the physics skips
// the wall there and nothing else changes (ClosestPoint has no side effects).
//
// Why the margins hold: ClosestPoint sets the point's z to the ball's, so its distance
// is sqrt(dy^2 + dx^2) in single precision, which is at least |dx| (1 - 2^-24)^3 and the
// same for dy. A contact (distance < radius) therefore needs |dx| and |dy| below
// radius x (1 + 2^-21), and the reach below is 10^-3 of the radius wider; the boxes'
// own padding (WallBounds_Padding) covers the rounding of the points and of the comparison.
#pragma once

#include "core/vec3.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

struct SWallBounds {
    float minX, minY, maxX, maxY;
};

// The box that skips nothing: for a wall whose reach is not known.
inline SWallBounds WallBounds_Everywhere() {
    const float infinity = std::numeric_limits<float>::infinity();
    return SWallBounds{-infinity, -infinity, infinity, infinity};
}

// The padding of a box for rounding, from a bound on the size of its coordinates: the
// closest points are computed in single precision from coordinates of that size, so each
// lies within a few units in the last place of its exact value, far inside 10^-5 of it.
// The 10^-3 besides keeps the distances of the skipped balls well above the range where
// squares lose precision.
inline float WallBounds_Padding(float magnitude) {
    return 1.0e-3f + magnitude * 1.0e-5f;
}

// A sum of the inputs that is not a number when any of them is not, or when infinities
// of both signs meet: such a wall is never skipped (comparisons would drop a NaN).
inline bool WallBounds_AllNumbers(float sum) {
    return sum == sum;
}

// The box of the segment from a to b, grown by |grow| on every side.
inline SWallBounds WallBounds_OfSegment(const Vec3& a, const Vec3& b, float grow) {
    if (!WallBounds_AllNumbers(((a.x + b.x) + (a.y + b.y)) + grow))
        return WallBounds_Everywhere();
    float g = std::fabs(grow);
    float largeX = std::fabs(a.x) > std::fabs(b.x) ? std::fabs(a.x) : std::fabs(b.x);
    float largeY = std::fabs(a.y) > std::fabs(b.y) ? std::fabs(a.y) : std::fabs(b.y);
    // At least as large as every coordinate of the grown box.
    float reach = (largeX > largeY ? largeX : largeY) + g;
    float pad = WallBounds_Padding(reach) + g;
    return SWallBounds{(a.x < b.x ? a.x : b.x) - pad, (a.y < b.y ? a.y : b.y) - pad,
                       (a.x > b.x ? a.x : b.x) + pad, (a.y > b.y ? a.y : b.y) + pad};
}

// The box of the disc of radius |r| about c.
inline SWallBounds WallBounds_OfDisc(const Vec3& c, float r) {
    if (!WallBounds_AllNumbers((c.x + c.y) + r))
        return WallBounds_Everywhere();
    float g = std::fabs(r);
    float large = std::fabs(c.x) > std::fabs(c.y) ? std::fabs(c.x) : std::fabs(c.y);
    float pad = WallBounds_Padding(large + g) + g;
    return SWallBounds{c.x - pad, c.y - pad, c.x + pad, c.y + pad};
}

// A ball's radius as the broad phase widens a box by it: a little more than the radius,
// so that the rounding of the distance the exact test takes can never bring a ball the
// box excludes into contact.
inline float WallBounds_Reach(float ballRadius) {
    return ballRadius * 1.001f;
}

// 1 when a ball centre at p, with the reach above, lies outside the box by more than the
// reach in x or y. Every comparison is false on a NaN, so a box or a ball that is not a
// number is never excluded: the exact test decides.
inline int WallBounds_Excludes(const SWallBounds& box, const Vec3& p, float reach) {
    return p.x < box.minX - reach || p.x > box.maxX + reach || p.y < box.minY - reach ||
           p.y > box.maxY + reach;
}

class CWall;

// The boxes of a list of walls, stored by coordinate so that one ball is held against
// four boxes at once, and answered for up to 64 walls at a time.
class CWallBoxes {
public:
    static const uint32_t kChunk = 64;

    // Takes the box of every wall, in list order. Storage grows only when the list is
    // longer than any before.
    void Take(CWall* const* walls, uint32_t count);
    uint32_t Count() const { return count_; }
    // Bit k set when wall kChunk x chunk + k exists and its box does not exclude a ball
    // at p with the reach (as WallBounds_Excludes).
    uint64_t Kept(uint32_t chunk, const Vec3& p, float reach) const;

private:
    uint32_t count_ = 0;
    std::vector<float> minX_, minY_, maxX_, maxY_;
};
