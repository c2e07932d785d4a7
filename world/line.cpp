// The straight walls: the thin wall (a segment) and the thick wall (a capsule).
#include "world/levelobject.h"

namespace {

// The point of the segment from pos1 to pos2 nearest to p, with p's z. A segment of no
// length has only the one point.
Vec3 NearestOnSegment(const Vec3& pos1, const Vec3& pos2, const Vec3& p) {
    Vec3 a, e, q;
    Vec3_Diff(&a, &p, &pos1);
    Vec3_Diff(&e, &pos2, &pos1);
    float length = Vec3_Length(&e);
    if (length == 0.0f) {
        q = pos1;
    } else {
        float t = Vec3_Dot(&a, &e) / length / length;
        if (t <= 0.0f)
            q = pos1;
        else if (t >= 1.0f)
            q = pos2;
        else
            Vec3_MulAdd(&q, &pos1, &e, t);
    }
    q.z = p.z;
    return q;
}

} // namespace

CLine::CLine(const Vec3& from, const Vec3& to) : pos1(from), pos2(to) {
    handlePos1 = CHandle{};
    handlePos2 = CHandle{};
    handlePos1.SetName("pos1");
    handlePos2.SetName("pos2");
}

float CLine::ClosestPoint(Vec3 p, float, Vec3* out) {
    *out = NearestOnSegment(pos1, pos2, p);
    return Vec3_Distance(&p, out);
}

CLineEx::CLineEx(const Vec3& from, const Vec3& to, float wallWidth)
    : pos1(from), pos2(to), width(wallWidth) {
    handlePos1 = CHandle{};
    handlePos2 = CHandle{};
    handleWidth = CHandle{};
    handlePos1.SetName("pos1");
    handlePos2.SetName("pos2");
    handleWidth.SetName("width");
    handleWidth.isScale = 1;
    UpdateDerived();
}

void CLineEx::UpdateDerived() {
    Vec3 d;
    Vec3_Diff(&d, &pos2, &pos1);
    Vec3_MulAdd(&mid, &pos1, &d, 0.5f);
    normal = d;
    Vec3_PerpLeft(&normal);
    normal.z = 0.0f;
    if (Vec3_Length(&normal) > 0.0f)
        Vec3_Normalize(&normal);
}

float CLineEx::ClosestPoint(Vec3 p, float, Vec3* out) {
    Vec3 q = NearestOnSegment(pos1, pos2, p);
    Vec3 toward;
    Vec3_Diff(&toward, &p, &q);
    float length = Vec3_Length(&toward);
    // A point on the centre line has no direction towards it: the centre point stands.
    if (length != 0.0f)
        Vec3_AddScaled(&q, &toward, 0.5f * width / length);
    *out = q;
    return Vec3_Distance(&p, out);
}

SWallBounds CLine::ContactBounds() const {
    return WallBounds_OfSegment(pos1, pos2, 0.0f);
}

// The point moves half the width off the centre segment; the box takes the whole width,
// so that a length of `toward` computed from tiny squares (a point almost on the centre
// line) cannot carry the point past it.
SWallBounds CLineEx::ContactBounds() const {
    return WallBounds_OfSegment(pos1, pos2, width);
}
