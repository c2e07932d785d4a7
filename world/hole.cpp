// The hole: a circular depression whose bowl is a sphere through the rim circle.
#include "world/levelobject.h"

#include "core/helpers.h"

#include <cmath>

CHole::CHole(const Vec3& holeCenter, float holeRadius, float factor)
    : center(holeCenter), radius(holeRadius) {
    // A factor of at least 2 keeps bowlRadius above radius, so the root in UpdateBowl never gets a
    // negative argument.
    bowlFactor = ClampF(factor, 2.0f, 10.0f);
    handleCenter = CHandle{};
    handleRadius = CHandle{};
    handleCenter.SetName("center");
    handleRadius.SetName("radius");
    handleRadius.isScale = 1;
    UpdateBowl();
}

void CHole::UpdateBowl() {
    bowlRadius = bowlFactor * radius;
    bowlCenter = center;
    // With radius 1 and factor 2.5 the centre lies sqrt(6.25 - 1), about 2.29, above the hole.
    bowlCenter.z = center.z + std::sqrt(bowlRadius * bowlRadius - radius * radius);
}

float CHole::DistanceTo(Vec3 p) {
    float length;
    Object_ToPolar(&p, &center, &length);
    return std::fabs(length - radius);
}
