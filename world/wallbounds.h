// Boxes round the walls for the physics' broad phase.
//
// A wall's contact box holds, in x and y, every point its ClosestPoint can return, for
// any ball position and radius, with room for the rounding of that arithmetic. A ball
// whose centre lies farther outside the box than its radius cannot get a closest point
// nearer than its radius, so the exact test would find no contact: the physics skips
// the wall there and nothing else changes (ClosestPoint has no side effects).
#pragma once

#include "core/vec3.h"

struct SWallBounds {
    float minX, minY, maxX, maxY;
};

// The box that skips nothing: for a wall whose reach is not known.
SWallBounds WallBounds_Everywhere();
// The box of the segment from a to b, grown by `grow` on every side.
SWallBounds WallBounds_OfSegment(const Vec3& a, const Vec3& b, float grow);
// The box of the disc of radius |r| about c.
SWallBounds WallBounds_OfDisc(const Vec3& c, float r);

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
