// The arc walls: the thin arc and the thick arc (an arc with a width).
#include "world/levelobject.h"

#include "core/helpers.h"
#include "core/simmath.h"

#include <cmath>

CArc::CArc(const Vec3& arcCenter, float arcRadius, float start, float arcSpan)
    : center(arcCenter), radius(arcRadius), startAngle(start), span(arcSpan) {
    endAngle = span + startAngle;
    handleCenter = CHandle{};
    handleRadius = CHandle{};
    handleAngle1 = CHandle{};
    handleAngle2 = CHandle{};
    handleCenter.SetName("center");
    handleRadius.SetName("radius");
    handleAngle1.SetName("ang1");
    handleAngle2.SetName("ang2");
    handleRadius.isScale = handleAngle1.isScale = handleAngle2.isScale = 1;
    UpdateDerived();
}

void CArc::UpdateDerived() {
    float middle = startAngle + span / 2.0f;
    Vec3_Set(&midDir, SimCos(middle), SimSin(middle), 0.0f);
}

Vec3 CArc::PolarPoint(float r, float a) const {
    // The radius times the cosine and sine rounded once, as stored replays expect.
    Vec3 q = {center.x + SimScaledCos(r, a), center.y + SimScaledSin(r, a), center.z};
    return q;
}

float CArc::ClampAngle(float a) const {
    float fromStart = WrapAngle(a - startAngle);
    float fromEnd = WrapAngle(a - (span + startAngle));
    if (std::fabs(fromEnd) <= std::fabs(fromStart))
        return fromEnd > 0.0f ? span + startAngle : a;
    return fromStart < 0.0f ? startAngle : a;
}

float CArc::ClosestPoint(Vec3 p, float ballRadius, Vec3* out) {
    float length;
    float a = Object_ToPolar(&p, &center, &length);
    // Farther than a ball radius from the arc's circle: any point of the circle will do,
    // the ball does not touch.
    if (radius - length > ballRadius || length - radius > ballRadius)
        *out = PolarPoint(radius, a);
    else
        *out = PolarPoint(radius, ClampAngle(a));
    out->z = p.z;
    return Vec3_Distance(&p, out);
}

CArcEx::CArcEx(const Vec3& arcCenter, float arcRadius, float start, float arcSpan, float wallWidth)
    : CArc(arcCenter, arcRadius, start, arcSpan), width(wallWidth) {
    handleWidth = CHandle{};
    handleWidth.SetName("width");
    handleWidth.isScale = 1;
    UpdateDerived();
}

void CArcEx::UpdateDerived() {
    CArc::UpdateDerived();
    float quarter = startAngle + span / 4.0f;
    Vec3_Set(&quarterDir, SimCos(quarter), SimSin(quarter), 0.0f);
    Vec3_MulAdd(&quarterPoint, &center, &quarterDir, radius);
}

float CArcEx::ClosestPoint(Vec3 p, float ballRadius, Vec3* out) {
    float halfWidth = 0.5f * width;
    float length;
    float a = Object_ToPolar(&p, &center, &length);
    if ((radius - halfWidth) - length > ballRadius) {
        *out = PolarPoint(radius - halfWidth, a);
        out->z = p.z;
    } else if (length - (width + radius) > ballRadius) {
        // This test takes the full width, as the game always has.
        *out = PolarPoint(radius + halfWidth, a);
        out->z = p.z;
    } else {
        Vec3 q = PolarPoint(radius, ClampAngle(a));
        q.z = p.z;
        Vec3 toward;
        Vec3_Diff(&toward, &p, &q);
        float distance = Vec3_Length(&toward);
        if (distance != 0.0f)
            Vec3_AddScaled(&q, &toward, halfWidth / distance);
        *out = q;
    }
    return Vec3_Distance(&p, out);
}

// Both branches give a point of the arc's circle: the whole disc, since a point far from
// the circle keeps its own angle, unclamped.
SWallBounds CArc::ContactBounds() const {
    return WallBounds_OfDisc(center, radius);
}

// The inner and outer edges, or the centre line moved half the width towards p: within
// the radius and the whole width (as for the thick wall, the margin of the second half
// covers a length taken from tiny squares).
SWallBounds CArcEx::ContactBounds() const {
    return WallBounds_OfDisc(center, std::fabs(radius) + std::fabs(width));
}
