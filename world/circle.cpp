// The pillar: a full circle wall.
#include "world/levelobject.h"

#include "core/simmath.h"

CCircle::CCircle(const Vec3& circleCenter, float circleRadius)
    : center(circleCenter), radius(circleRadius) {
    handleCenter = CHandle{};
    handleRadius = CHandle{};
    handleCenter.SetName("center");
    handleRadius.SetName("radius");
    handleRadius.isScale = 1;
}

float CCircle::ClosestPoint(Vec3 p, float, Vec3* out) {
    float length;
    float a = Object_ToPolar(&p, &center, &length);
    // The radius times the cosine and sine rounded once, as for the arcs.
    Vec3_Set(out, center.x + SimScaledCos(radius, a), center.y + SimScaledSin(radius, a), p.z);
    return Vec3_Distance(&p, out);
}

SWallBounds CCircle::ContactBounds() const {
    return WallBounds_OfDisc(center, radius);
}
