// The magnet: attracts (positive strength) or repels (negative) balls.
#include "world/levelobject.h"

#include <cmath>

CMagnet::CMagnet(const Vec3& magnetCenter, float magnetStrength)
    : center(magnetCenter), strength(magnetStrength) {
    // A strength of zero becomes 1, so the circle DistanceTo measures to starts with a radius.
    if (strength == 0.0f)
        strength = 1.0f;
    handleCenter = CHandle{};
    handleStrength = CHandle{};
    handleCenter.SetName("center");
    handleStrength.SetName("strength");
    handleStrength.isScale = 1;
}

// The sign of strength is dropped: at strength -3, lengths 2 and 4 both give 1.
float CMagnet::DistanceTo(Vec3 p) {
    float length;
    Object_ToPolar(&p, &center, &length);
    return std::fabs(length - std::fabs(strength));
}
