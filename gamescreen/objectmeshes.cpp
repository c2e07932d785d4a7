// The meshes of the level objects: each wall kind's outline handed to the wall extruder
// (gamescreen/wallmesh.cpp), the springs' posts and the hole discs. Outline normals point away
// from the wall's centre line; "right" is the right-hand perpendicular (y, -x).
#include "gamescreen/scene.h"

#include "graphics/primitives.h"
#include "world/level.h"

#include <cmath>

namespace {

const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
// A wall longer than any board needs this many side segments at most; a level file
// cannot make the outline (and its 16-bit indices) grow without bound.
const float kMaxSideSegments = 1000.0f;

// Hands a list of points to a new wall mesh; the last one extrudes it.
class COutline {
public:
    explicit COutline(CWallMesh* target) : mesh(target) {}

    void Add(float x, float y, float nx, float ny) {
        if (pending)
            mesh->AddProfilePoint(last.x, last.y, last.z, last.nx, last.ny, last.nz, 0);
        last = {x, y, 0.0f, nx, ny, 0.0f};
        pending = true;
    }
    // A point at angle a on the circle of radius r about (cx, cy), its normal pointing
    // outwards (sign 1) or inwards (sign -1).
    void AddPolar(float cx, float cy, float r, float a, float sign) {
        const float c = std::cos(a);
        const float s = std::sin(a);
        Add(cx + r * c, cy + r * s, c * sign, s * sign);
    }
    void Finish(int build) {
        if (pending)
            mesh->AddProfilePoint(last.x, last.y, last.z, last.nx, last.ny, last.nz, build);
        pending = false;
    }

private:
    CWallMesh* mesh;
    SProfilePoint last = {};
    bool pending = false;
};

// The segment count of an arc of radius r over angle a; a negative span (an arc a level
// file writes clockwise) counts by its size.
int SegmentCount(float r, float a) {
    return ArcSegmentCount(std::fabs(r), std::fabs(a));
}

CWallMesh* NewWallMesh() {
    CWallMesh* mesh = new CWallMesh();
    gWallMeshes.Add(mesh);
    return mesh;
}

// The unit right-hand perpendicular of (dx, dy); (0, -1) for a zero-length direction.
void RightNormal(float dx, float dy, float* nx, float* ny) {
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
        *nx = 0.0f;
        *ny = -1.0f;
        return;
    }
    *nx = dy / length;
    *ny = -dx / length;
}

// A thin wall: a double-sided sheet along the segment.
void BuildLine(const CLine* line) {
    float nx, ny;
    RightNormal(line->pos2.x - line->pos1.x, line->pos2.y - line->pos1.y, &nx, &ny);
    COutline outline(NewWallMesh());
    outline.Add(line->pos1.x, line->pos1.y, nx, ny);
    outline.Add(line->pos2.x, line->pos2.y, nx, ny);
    outline.Add(line->pos2.x, line->pos2.y, -nx, -ny);
    outline.Add(line->pos1.x, line->pos1.y, -nx, -ny);
    outline.Finish(1);
}

// A thick wall: a capsule of half-circle ends and straight sides.
void BuildLineEx(const CLineEx* wall) {
    const float dx = wall->pos2.x - wall->pos1.x;
    const float dy = wall->pos2.y - wall->pos1.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float left = std::atan2(dy, dx) + kPi * 0.5f;
    const float halfWidth = wall->width * 0.5f;
    float sides = length / (gEdgeSize * 3.0f);
    if (!(sides < kMaxSideSegments))
        sides = kMaxSideSegments;
    const int sideCount = static_cast<int>(sides) + 1;
    const int endCount = SegmentCount(halfWidth, kPi);

    float nx, ny;
    RightNormal(dx, dy, &nx, &ny);
    const float rx = nx * halfWidth;
    const float ry = ny * halfWidth;

    CWallMesh* mesh = NewWallMesh();
    mesh->capSideCount = sideCount;
    mesh->capEndCount = endCount;
    COutline outline(mesh);
    for (int i = 0; i < endCount; ++i)
        outline.AddPolar(wall->pos1.x, wall->pos1.y, halfWidth,
                         left + static_cast<float>(i) * kPi / static_cast<float>(endCount), 1.0f);
    for (int i = 0; i < sideCount; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(sideCount);
        outline.Add(wall->pos1.x + rx + dx * f, wall->pos1.y + ry + dy * f, nx, ny);
    }
    for (int i = 0; i < endCount; ++i)
        outline.AddPolar(wall->pos2.x, wall->pos2.y, halfWidth,
                         left + kPi + static_cast<float>(i) * kPi / static_cast<float>(endCount),
                         1.0f);
    for (int i = 0; i < sideCount; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(sideCount);
        outline.Add(wall->pos2.x - rx - dx * f, wall->pos2.y - ry - dy * f, -nx, -ny);
    }
    outline.Finish(2);
}

// A thin arc: the arc's points outwards, then back along them inwards.
void BuildArc(const CArc* arc) {
    const int n = SegmentCount(arc->radius, arc->span);
    COutline outline(NewWallMesh());
    for (int i = 0; i <= n; ++i)
        outline.AddPolar(
            arc->center.x, arc->center.y, arc->radius,
            arc->startAngle + static_cast<float>(i) * arc->span / static_cast<float>(n), 1.0f);
    for (int i = n; i >= 0; --i)
        outline.AddPolar(
            arc->center.x, arc->center.y, arc->radius,
            arc->startAngle + static_cast<float>(i) * arc->span / static_cast<float>(n), -1.0f);
    outline.Finish(1);
}

// A thick arc: half circles round both ends of the centre line, the outer and the inner
// edge between them.
void BuildArcEx(const CArcEx* arc) {
    const float halfWidth = arc->width * 0.5f;
    const int sideCount = SegmentCount(arc->radius, arc->span);
    const int endCount = SegmentCount(halfWidth, kPi);
    const float cx = arc->center.x;
    const float cy = arc->center.y;
    const float startX = cx + arc->radius * std::cos(arc->startAngle);
    const float startY = cy + arc->radius * std::sin(arc->startAngle);
    const float endX = cx + arc->radius * std::cos(arc->endAngle);
    const float endY = cy + arc->radius * std::sin(arc->endAngle);

    CWallMesh* mesh = NewWallMesh();
    mesh->capSideCount = sideCount;
    mesh->capEndCount = endCount;
    COutline outline(mesh);
    // From the inner side, past the back of the start, to the outer side.
    for (int i = 0; i < endCount; ++i)
        outline.AddPolar(startX, startY, halfWidth,
                         arc->startAngle + kPi +
                             static_cast<float>(i) * kPi / static_cast<float>(endCount),
                         1.0f);
    for (int i = 0; i < sideCount; ++i)
        outline.AddPolar(cx, cy, arc->radius + halfWidth,
                         arc->startAngle +
                             static_cast<float>(i) * arc->span / static_cast<float>(sideCount),
                         1.0f);
    for (int i = 0; i < endCount; ++i)
        outline.AddPolar(endX, endY, halfWidth,
                         arc->endAngle + static_cast<float>(i) * kPi / static_cast<float>(endCount),
                         1.0f);
    for (int i = sideCount; i >= 1; --i)
        outline.AddPolar(cx, cy, arc->radius - halfWidth,
                         arc->startAngle +
                             static_cast<float>(i) * arc->span / static_cast<float>(sideCount),
                         -1.0f);
    outline.Finish(2);
}

// A closed circle of radius r about (cx, cy) in n points.
void BuildCircleOutline(CWallMesh* mesh, float cx, float cy, float r, int n) {
    COutline outline(mesh);
    for (int i = 0; i < n; ++i)
        outline.AddPolar(cx, cy, r, static_cast<float>(i) * kTwoPi / static_cast<float>(n), 1.0f);
    outline.Finish(2);
}

} // namespace

void Wall_BuildMesh(CWall* wall) {
    switch (wall->GetWallKind()) {
    case OBJ_LINE:
        BuildLine(static_cast<const CLine*>(wall));
        break;
    case OBJ_LINEEX:
        BuildLineEx(static_cast<const CLineEx*>(wall));
        break;
    case OBJ_ARC:
        BuildArc(static_cast<const CArc*>(wall));
        break;
    case OBJ_ARCEX:
        BuildArcEx(static_cast<const CArcEx*>(wall));
        break;
    case OBJ_CIRCLE: {
        const CCircle* circle = static_cast<const CCircle*>(wall);
        BuildCircleOutline(NewWallMesh(), circle->center.x, circle->center.y, circle->radius,
                           SegmentCount(circle->radius, kTwoPi));
        break;
    }
    default:
        break;
    }
}

void Mushroom_BuildMesh(CMushroom* spring) {
    // The post is narrower than the spring; the physics treats springs on their own.
    CWallMesh* mesh = NewWallMesh();
    BuildCircleOutline(mesh, spring->center.x, spring->center.y, spring->radius * 0.7f,
                       SegmentCount(spring->radius, kTwoPi));
    if (mesh->built)
        mesh->ApplyMaterials(gBoardTexture);
}

void Hole_BuildMesh(CHole* hole, CMesh* disc) {
    Mesh_Reset(disc);
    const int n = SegmentCount(hole->radius, kTwoPi) + 2;
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(n);
        disc->AddVertex(hole->center.x + hole->radius * std::cos(a),
                        hole->center.y + hole->radius * std::sin(a), gHeightOffset * 3.0f, 0.0f,
                        0.0f, 1.0f, 0.0f, 0.0f, 0);
    }
    disc->UploadVertices();
    disc->BeginPrimitive(D3DPT_TRIANGLEFAN);
    for (int i = 0; i < n; ++i)
        disc->indices.Add(static_cast<uint16_t>(i));
    disc->EndPrimitive();
    disc->InitMaterial(0xFF000000u, nullptr, 1.0f);
}
