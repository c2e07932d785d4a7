// Building and releasing the scene of the running level.
#include "gamescreen/scene.h"

#include "core/d3dapp.h"
#include "core/options.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "graphics/image.h"
#include "graphics/shadowmesh.h"
#include "graphics/texture.h"
#include "world/gameflow.h"
#include "world/level.h"

// These starting values equal what Scene_SetDetail gives at detail 1: a step of 1.5, so 24 / 1.5 =
// 16 segments and an edge of 0.15 * 1.5 = 0.225.
int gRingSegments = 16;
float gEdgeSize = 0.225f;
int gMirrorPass = 0;

CPtrArray<CWallMesh> gWallMeshes;
CPtrArray<CMesh> gHoleMeshes;
CMesh gBoardMesh;
CMesh gFloorMesh;
CMesh gRimMesh;

Texture* gBoardTexture = nullptr;
Texture* gBallTexture = nullptr;
// Null when the level names none; Ball_Draw then uses gBallTexture in the mirror pass too.
Texture* gBallMirrorTexture = nullptr;
Image* gBackground = nullptr;

namespace {

const float kBoardHalf = 5.0f;
const float kRimOuter = 5.6f;
const float kRimInner = 5.1f;

void AddTableVertex(CMesh* mesh, float x, float y, float z, float u, float v) {
    mesh->AddVertex(x, y, z, 0.0f, 0.0f, 1.0f, u, v, 0);
}

// The board surface as a grid, so that the light varies over it.
void BuildBoardMesh(int n) {
    const float cells = static_cast<float>(n);
    // Vertices run row by row from (-5, 5), x growing with j and y falling with i, so vertex (i,
    // j) has index i * (n + 1) + j. With n = 16 that is 289 vertices, well within 16-bit indices.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            AddTableVertex(&gBoardMesh, 10.0f * static_cast<float>(j) / cells - kBoardHalf,
                           kBoardHalf - 10.0f * static_cast<float>(i) / cells, 0.0f,
                           static_cast<float>(j) / cells, static_cast<float>(i) / cells);
    gBoardMesh.UploadVertices();
    const int row = n + 1;
    for (int i = 0; i < n; ++i) {
        gBoardMesh.BeginPrimitive(D3DPT_TRIANGLESTRIP);
        // Upper and lower vertices alternate: for n = 16 the first strip runs 0, 17, 1, 18 and so
        // on. A strip of its own for each row needs no joining triangles between rows.
        for (int j = 0; j <= n; ++j) {
            gBoardMesh.indices.Add(static_cast<uint16_t>(i * row + j));
            gBoardMesh.indices.Add(static_cast<uint16_t>((i + 1) * row + j));
        }
        gBoardMesh.EndPrimitive();
    }
    gBoardMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gBoardTexture, 1.0f);
}

void BuildFloorMesh() {
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            AddTableVertex(&gFloorMesh, 10.0f * static_cast<float>(j) - kBoardHalf,
                           kBoardHalf - 10.0f * static_cast<float>(i), 0.0f, static_cast<float>(j),
                           static_cast<float>(i));
    gFloorMesh.UploadVertices();
    gFloorMesh.BeginPrimitive(D3DPT_TRIANGLESTRIP);
    // Upper, lower, upper, lower, as in the board strips, so the winding matches theirs.
    const uint16_t order[] = {0, 2, 1, 3};
    for (uint16_t index : order)
        gFloorMesh.indices.Add(index);
    gFloorMesh.EndPrimitive();
    gFloorMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gBoardTexture, 1.0f);
}

// The frame: a band round the board at the height of the walls' tops.
void BuildRimMesh() {
    const float corners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (const auto& corner : corners) {
        AddTableVertex(&gRimMesh, corner[0] * kRimOuter, corner[1] * kRimOuter, gWallHeight, 0.5f,
                       1.0f);
        AddTableVertex(&gRimMesh, corner[0] * kRimInner, corner[1] * kRimInner, gWallHeight, 0.5f,
                       0.0f);
    }
    gRimMesh.UploadVertices();
    gRimMesh.BeginPrimitive(D3DPT_TRIANGLESTRIP);
    for (uint16_t i = 0; i < 8; ++i)
        gRimMesh.indices.Add(i);
    // Outer and inner corners alternate round the frame; repeating vertices 0 and 1 closes the
    // fourth side. Ten indices give eight triangles, two a side.
    gRimMesh.indices.Add(0);
    gRimMesh.indices.Add(1);
    gRimMesh.EndPrimitive();
    gRimMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gHelperTexture, 1.0f);
}

Texture* LoadIfNamed(const char* path) {
    return path[0] ? LoadTexture(path) : nullptr;
}

// Overwrites the pointers without releasing what they held, so ReleaseLevelTextures has to run
// first, as it does on both paths here.
void LoadLevelTextures() {
    gBallTexture = LoadIfNamed(gLevelFiles.ballTexture);
    gBallMirrorTexture = LoadIfNamed(gLevelFiles.ballMirrorTexture);
    gBoardTexture = LoadIfNamed(gLevelFiles.boardTexture);
    if (!gLevelFiles.background[0])
        return;
    gBackground = new Image();
    gBackground->SetScreenSized(1);
    // A background that fails to load is dropped, leaving the same null as a level that names
    // none.
    if (FAILED(gBackground->Load(gLevelFiles.background, 0, 0, D3DFMT_UNKNOWN))) {
        delete gBackground;
        gBackground = nullptr;
    }
}

void ReleaseLevelTextures() {
    ReleaseTexture(gBallTexture);
    gBallTexture = nullptr;
    ReleaseTexture(gBallMirrorTexture);
    gBallMirrorTexture = nullptr;
    ReleaseTexture(gBoardTexture);
    gBoardTexture = nullptr;
    delete gBackground;
    gBackground = nullptr;
}

} // namespace

void Scene_SetDetail(float detail) {
    // A detail outside 0..1 (or no number) would give a step of 0 or below.
    if (!(detail >= 0.0f))
        detail = 0.0f;
    if (detail > 1.0f)
        detail = 1.0f;
    // A larger step means coarser meshes: detail 0 gives 3.5, which truncates to 6 ring and 9 disc
    // segments with an edge of 0.525.
    const float step = 2.0f * (1.0f - detail) + 1.5f;
    gMeshStep = step;
    gRingSegments = static_cast<int>(24.0f / step);
    gDiscSegments = static_cast<int>(32.0f / step);
    gEdgeSize = 0.15f * step;
    // Needs both stencil bits and a detail of at least 0.3; gShadowClamp is set to the opposite.
    gStencilEffects = gStencilBits > 0 && detail >= 0.3f ? 1 : 0;
    gShadowClamp = gStencilEffects ? 0 : 1;
}

void Level_LoadTextures() {
    ReleaseLevelTextures();
    LoadLevelTextures();
}

void Level_BuildScene() {
    // Whatever an earlier build left (its meshes, textures and background) is released
    // first, so that building again without a release leaks nothing.
    Level_ReleaseScene();
    // The mesh builders read the segment counts and edge size set here, and their materials take
    // the board texture loaded next, so both steps precede the meshes.
    Scene_SetDetail(gOptions.detail);
    LoadLevelTextures();
    Level_BuildSceneMeshes();
}

// Appends to gWallMeshes and gHoleMeshes without emptying them, so a rebuild must call
// Level_ReleaseSceneMeshes first or the old meshes stay listed.
void Level_BuildSceneMeshes() {
    gShadowLightDir = &gBoardLightDir;

    for (CWall* wall : gWalls)
        Wall_BuildMesh(wall);
    for (CHole* hole : gHoles) {
        CMesh* disc = new CMesh();
        gHoleMeshes.Add(disc);
        Hole_BuildMesh(hole, disc);
    }
    // Runs before the springs are built, because Mushroom_BuildMesh adds its posts to gWallMeshes
    // too and applies their materials itself.
    for (CWallMesh* mesh : gWallMeshes)
        if (mesh->built)
            mesh->ApplyMaterials(gBoardTexture);
    for (CMushroom* spring : gMushrooms)
        Mushroom_BuildMesh(spring);

    BuildRimMesh();
    BuildBoardMesh(gRingSegments);
    BuildFloorMesh();
    gShadowMesh.BuildShadowFan(gBoardTexture);

    // Balls and springs are drawn in one depth-sorted list, as many as the level holds.
    Game_ReserveDrawList(gBalls.count + gMushrooms.count);
}

void Level_ReleaseScene() {
    Level_ReleaseSceneMeshes();
    ReleaseLevelTextures();
}

void Level_ReleaseSceneMeshes() {
    Mesh_Reset(&gShadowMesh);
    gShadowMesh.built = 0;
    Mesh_Reset(&gRimMesh);
    Mesh_Reset(&gBoardMesh);
    Mesh_Reset(&gFloorMesh);
    while (gWallMeshes.count > 0) {
        CWallMesh* mesh = gWallMeshes[gWallMeshes.count - 1];
        // The pointer leaves the list before its mesh is deleted, so the list never holds a dead
        // one.
        gWallMeshes.RemoveAt(static_cast<int>(gWallMeshes.count - 1));
        delete mesh;
    }
    while (gHoleMeshes.count > 0) {
        CMesh* disc = gHoleMeshes[gHoleMeshes.count - 1];
        gHoleMeshes.RemoveAt(static_cast<int>(gHoleMeshes.count - 1));
        delete disc;
    }
}
