// Arc and angle geometry, texture coordinates of generated table and wall vertices, and
// the projection of world points to the screen.
#include "graphics/primitives.h"

#include <cmath>

#include "core/d3dapp.h"
#include "core/simmath.h"
#include "graphics/matstack.h"
#include "graphics/meshdetail.h"

int ArcSegmentCount(float r, float a) {
    // Segments grow with the radius but ever more slowly: r / (0.08 r + 0.04) tends to
    // 12.5 per radian, divided by the detail's step.
    const float perRadian = r / ((0.08f * r + 0.04f) * gMeshStep);
    // A radius of -0.5, or a step of 0, leaves nothing to divide by: no sane arc.
    if (!std::isfinite(perRadian))
        return 1;
    const float count = perRadian * a + 1.0f;
    if (!(count >= 1.0f)) // negative spans, NaN angles
        return 1;
    if (count >= (float)ARC_SEGMENTS_MAX)
        return ARC_SEGMENTS_MAX;
    return (int)count;
}

void ArcPoint(Vec3* out, const Vec3* centre, float r, float angle) {
    out->x = centre->x + r * SimCos(angle);
    out->y = centre->y + r * SimSin(angle);
    out->z = centre->z;
}

void ToPolar(SPolar* out, const Vec3* p1, const Vec3* p2) {
    Vec3 d;
    Vec3_Diff(&d, p2, p1);
    out->length = Vec3_Length(&d);
    out->angle = SimAtan2(d.y, d.x);
}

float AngleOf(Vec3 p1, Vec3 p2) {
    return SimAtan2(p2.y - p1.y, p2.x - p1.x);
}

float DegToRad(float angle) {
    return angle * 0.017453292f;
}

float RadToDeg(float angle) {
    return angle * 57.295776f;
}

void RoundPointXY(Vec3* out, Vec3 p) {
    out->x = std::floor(p.x + 0.5f);
    out->y = std::floor(p.y + 0.5f);
    out->z = p.z;
}

MeshVertex* MakeVertex(MeshVertex* out, float x, float y, float z, float nx, float ny, float nz,
                       float u, float v) {
    out->x = x;
    out->y = y;
    out->z = z;
    out->nx = nx;
    out->ny = ny;
    out->nz = nz;
    out->u = u;
    out->v = v;
    return out;
}

void SetTableUV(MeshVertex* vertex) {
    vertex->u = vertex->x * 0.1f + 0.5f;
    vertex->v = 0.5f - vertex->y * 0.1f;
}

void SetWallUV(MeshVertex* vertex) {
    vertex->u = ((vertex->x * 0.1f + 0.5f) - 0.5f) * 1.1f + 0.05f * vertex->z + 0.5f;
    vertex->v = ((0.5f - vertex->y * 0.1f) - 0.5f) * 1.1f + 0.5f - 0.05f * vertex->z;
}

int ProjectToScreenIfVisible(Vec3* out, Vec3 p) {
    Mat_TransformPointProj(&p, &gMatViewProj);
    // A point on the camera plane divides by 0; NaN fails every comparison, so the far
    // test is written to catch it too.
    if (!(p.z < 1.0f) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        Vec3_Set(out, 0.0f, 0.0f, 0.0f);
        return 0;
    }
    const float width = (float)gScreenWidth;
    const float height = (float)gScreenHeight;
    Vec3_Set(out, (p.x + 1.0f) * width * 0.5f, (1.0f - p.y) * height * 0.5f, p.z);
    return 1;
}

void ProjectToScreen(Vec3* out, Vec3 p) {
    ProjectToScreenIfVisible(out, p);
}
