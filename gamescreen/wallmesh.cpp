// The wall extruder: an outline on the board becomes a wall of gWallHeight (sides, and a
// top cap for closed outlines) and a shadow strip that the wall top casts on the board.
#include "gamescreen/scene.h"

#include "graphics/primitives.h"
#include "world/gameflow.h"
#include "world/level.h"

namespace {

// Three rings of vertices must be reachable by 16-bit indices.
const uint32_t kMaxProfilePoints = 65535u / 3u;
const float kBoardHalf = 5.0f;

MeshVertex Vertex(float x, float y, float z, float nx, float ny, float nz) {
    MeshVertex vertex;
    MakeVertex(&vertex, x, y, z, nx, ny, nz, 0.0f, 0.0f);
    return vertex;
}

uint16_t Index(uint32_t i) {
    return static_cast<uint16_t>(i);
}

float ClampToBoard(float value) {
    return value < -kBoardHalf ? -kBoardHalf : (value > kBoardHalf ? kBoardHalf : value);
}

} // namespace

void Mesh_Reset(CMesh* mesh) {
    mesh->vertexBuffer.Release();
    mesh->indexBuffer.Release();
    mesh->vertices.Clear();
    mesh->indices.Clear();
    mesh->primitives.Clear();
    mesh->ready = 0;
}

void CWallMesh::AddProfilePoint(float x, float y, float z, float nx, float ny, float nz,
                                int build) {
    profile.Add(SProfilePoint{x, y, z, nx, ny, nz});
    if (build == 1 || build == 2)
        Extrude(build);
}

void CWallMesh::Extrude(int build) {
    const uint32_t n = profile.count;
    // An outline of one point, or one larger than the indices reach, makes no wall.
    if (n < 2 || n > kMaxProfilePoints) {
        profile.Clear();
        return;
    }
    for (const SProfilePoint& p : profile) {
        MeshVertex bottom = Vertex(p.x, p.y, p.z, p.nx, p.ny, p.nz);
        SetWallUV(&bottom);
        sideMesh.vertices.Add(bottom);
    }
    for (const SProfilePoint& p : profile) {
        MeshVertex top = Vertex(p.x, p.y, p.z + gWallHeight, p.nx, p.ny, p.nz);
        SetWallUV(&top);
        sideMesh.vertices.Add(top);
    }
    if (build == 2) {
        for (const SProfilePoint& p : profile) {
            MeshVertex cap = Vertex(p.x, p.y, p.z + gWallHeight, 0.0f, 0.0f, 1.0f);
            SetWallUV(&cap);
            sideMesh.vertices.Add(cap);
        }
    }
    sideMesh.UploadVertices();

    sideMesh.BeginPrimitive(D3DPT_TRIANGLESTRIP);
    for (uint32_t k = 0; k < n; ++k) {
        sideMesh.indices.Add(Index(k + n));
        sideMesh.indices.Add(Index(k));
    }
    if (build == 2) {
        sideMesh.indices.Add(Index(n));
        sideMesh.indices.Add(Index(0));
    }
    sideMesh.EndPrimitive();

    if (build == 2)
        BuildCap(n);

    BuildShadowStrip();
    profile.Clear();
    built = 1;
}

void CWallMesh::BuildCap(uint32_t n) {
    const uint32_t cap = 2 * n; // first vertex of the cap ring
    const uint32_t m = static_cast<uint32_t>(capSideCount);
    const uint32_t e = static_cast<uint32_t>(capEndCount);
    if (capSideCount <= 0 || capEndCount <= 0 || 2 * (m + e) != n) {
        BuildFanCap(n);
        return;
    }
    // End, side, end, side: a strip across the long sides, a fan over each end.
    sideMesh.BeginPrimitive(D3DPT_TRIANGLESTRIP);
    for (uint32_t i = 0; i <= m; ++i) {
        sideMesh.indices.Add(Index(cap + (2 * (m + e) - i) % n));
        sideMesh.indices.Add(Index(cap + e + i));
    }
    sideMesh.EndPrimitive();
    sideMesh.BeginPrimitive(D3DPT_TRIANGLEFAN);
    for (uint32_t i = 0; i <= e; ++i)
        sideMesh.indices.Add(Index(cap + i));
    sideMesh.EndPrimitive();
    sideMesh.BeginPrimitive(D3DPT_TRIANGLEFAN);
    for (uint32_t i = e + m; i <= 2 * e + m; ++i)
        sideMesh.indices.Add(Index(cap + i % n));
    sideMesh.EndPrimitive();
}

// A general closed outline: fans from one origin as long as the outline stays convex
// seen from it; where it turns the other way the origin moves one point back.
void CWallMesh::BuildFanCap(uint32_t n) {
    if (n < 3)
        return;
    const uint32_t cap = 2 * n;
    auto at = [n](int k) {
        return static_cast<uint32_t>(((k % static_cast<int>(n)) + static_cast<int>(n)) %
                                     static_cast<int>(n));
    };
    auto point = [this, &at](int k) { return profile[at(k)]; };

    float rx = point(static_cast<int>(n) - 1).x - point(0).x;
    float ry = point(static_cast<int>(n) - 1).y - point(0).y;
    int origin = 0;
    sideMesh.BeginPrimitive(D3DPT_TRIANGLEFAN);
    sideMesh.indices.Add(Index(cap + at(origin)));
    sideMesh.indices.Add(Index(cap + at(1)));
    int j = 2;
    // Each re-rooting moves the origin one point back, so the walk ends within 2n steps;
    // the bound only guards against outlines whose numbers are no numbers.
    for (uint32_t steps = 0; at(j) != at(origin) && steps < 4 * n; ++steps) {
        const float dx = point(j).x - point(origin).x;
        const float dy = point(j).y - point(origin).y;
        if (dx * ry - dy * rx < 0.0f) {
            sideMesh.EndPrimitive();
            origin -= 1;
            j -= 1;
            sideMesh.BeginPrimitive(D3DPT_TRIANGLEFAN);
            sideMesh.indices.Add(Index(cap + at(origin)));
            sideMesh.indices.Add(Index(cap + at(origin + 1)));
            sideMesh.indices.Add(Index(cap + at(j)));
            rx = point(origin - 1).x - point(origin).x;
            ry = point(origin - 1).y - point(origin).y;
        } else {
            sideMesh.indices.Add(Index(cap + at(j)));
        }
        j += 1;
    }
    sideMesh.EndPrimitive();
}

void CWallMesh::BuildShadowStrip() {
    Mesh_Reset(&floorShadowMesh);
    const uint32_t n = profile.count;
    if (n < 2)
        return;
    for (const SProfilePoint& p : profile) {
        for (int edge = 0; edge < 2; ++edge) {
            MeshVertex vertex = Vertex(p.x, p.y, p.z + gHeightOffset, 0.0f, 0.0f, 1.0f);
            SetTableUV(&vertex);
            floorShadowMesh.vertices.Add(vertex);
        }
    }
    floorShadowMesh.UploadVertices();
    floorShadowMesh.BeginPrimitive(D3DPT_TRIANGLELIST);
    const uint32_t ring = 2 * n;
    for (uint32_t k = 0; k < n; ++k) {
        floorShadowMesh.indices.Add(Index(2 * k));
        floorShadowMesh.indices.Add(Index(2 * k + 1));
        floorShadowMesh.indices.Add(Index((2 * k + 2) % ring));
        floorShadowMesh.indices.Add(Index(2 * k + 1));
        floorShadowMesh.indices.Add(Index((2 * k + 3) % ring));
        floorShadowMesh.indices.Add(Index((2 * k + 2) % ring));
    }
    floorShadowMesh.EndPrimitive();
    UpdateShadow();
}

void CWallMesh::UpdateShadow() {
    const uint32_t count = floorShadowMesh.vertices.count;
    if (count < 2 || floorShadowMesh.vertexBuffer.count != count)
        return;
    MeshVertex* out = static_cast<MeshVertex*>(floorShadowMesh.vertexBuffer.Lock());
    if (!out)
        return;
    // The lock discards the buffer, so every vertex is written: the inner edge as built,
    // the outer edge where the wall top's shadow falls.
    for (uint32_t k = 0; k + 1 < count; k += 2) {
        MeshVertex inner = floorShadowMesh.vertices[k];
        inner.z = gHeightOffset;
        MeshVertex outer = inner;
        outer.x = inner.x + gShadowOffset.x;
        outer.y = inner.y + gShadowOffset.y;
        if (gShadowClamp) {
            outer.x = ClampToBoard(outer.x);
            outer.y = ClampToBoard(outer.y);
        }
        SetTableUV(&inner);
        SetTableUV(&outer);
        out[k] = inner;
        out[k + 1] = outer;
    }
    floorShadowMesh.vertexBuffer.Unlock();
}

void CWallMesh::ApplyMaterials(Texture* boardTexture) {
    sideMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, boardTexture, 1.0f);
    if (gStencilEffects)
        floorShadowMesh.InitMaterial(0x000000, nullptr, 0.5f);
    else
        floorShadowMesh.InitMaterial(0xFFFFFF, boardTexture, 1.0f);
}
