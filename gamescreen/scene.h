// The scene of the running level: the meshes built once after a level is loaded (the
// board surface and quad, the frame around the board, the ball-shadow fan, the wall
// meshes and the hole discs), the textures the level names, the mesh detail they were
// built with, and the per-frame switches of the game screen's passes.
//
// Level_BuildScene runs after every level load (and after a detail change, following
// Level_ReleaseScene); nothing here is allocated per frame.
#pragma once

#include "core/array.h"
#include "graphics/mesh.h"
#include "graphics/meshdetail.h"
#include "world/levelobject.h"

class Texture;
class Image;

// Mesh detail, from the detail setting d (0..1) when the scene is built. gMeshStep and
// gDiscSegments (graphics/meshdetail.h) belong to the same set.
extern int gRingSegments; // grid size of the board surface: 16 at full detail, 6 at none
extern float gEdgeSize;   // side segment length of the thick walls' outlines: 0.15 x step

// Per-frame switches the passes read (gStencilEffects and gShadowClamp are in
// graphics/meshdetail.h).
extern int gMirrorPass; // 1 while the reflected balls are drawn

// One point of a wall outline: a position on the board and a unit normal parallel to it.
struct SProfilePoint {
    float x, y, z;
    float nx, ny, nz;
};

// The render record of one wall (and of each spring's post): the outline handed over by
// the object's mesh builder, the extruded side mesh and the wall's shadow strip.
class CWallMesh {
public:
    CArray<SProfilePoint> profile{16};
    int built = 0; // 1 once the side mesh exists
    CMesh sideMesh;
    CMesh floorShadowMesh;
    // For an outline of end, side, end, side (thick walls and thick arcs): segments of
    // each long side and of each half-circle end. Both 0 for a general outline.
    int capSideCount = 0;
    int capEndCount = 0;

    // Appends one outline point. build 0 only appends; 1 extrudes an open wall; 2 a
    // closed wall with a top cap. The outline's last point carries 1 or 2.
    void AddProfilePoint(float x, float y, float z, float nx, float ny, float nz, int build);
    // Two vertices per outline point on the board (inner and outer edge), one triangle
    // list between them.
    void BuildShadowStrip();
    // Moves the strip's outer edge to where the wall top's shadow falls this frame.
    void UpdateShadow();
    // The materials of the current stencil switch (also re-applied every frame).
    void ApplyMaterials(Texture* boardTexture);

private:
    void Extrude(int build);
    void BuildCap(uint32_t pointCount);
    void BuildFanCap(uint32_t pointCount);
};

// Every wall mesh of the level: the walls' first, then the springs' posts.
extern CPtrArray<CWallMesh> gWallMeshes;
// The hole discs, one per entry of gHoles in the same order.
extern CPtrArray<CMesh> gHoleMeshes;

extern CMesh gBoardMesh; // the board surface: a grid, so that lighting varies over it
extern CMesh gFloorMesh; // the board as one quad (stencil mark, shadowed board)
extern CMesh gRimMesh;   // the frame around the board

// The level's textures and background image, loaded from the files the level names
// (world/level.h: gLevelFiles) when the scene is built; NULL when missing.
extern Texture* gBoardTexture;
extern Texture* gBallTexture;
extern Texture* gBallMirrorTexture;
extern Image* gBackground;

// Builds the scene of the loaded level; what an earlier build left is released first.
void Level_BuildScene();
// Releases every scene mesh, the wall meshes and hole discs, and the level's textures
// and background. Safe to call when nothing is built.
void Level_ReleaseScene();
// The meshes alone, from the object lists as they are now, with the textures already
// loaded: the level editor rebuilds them for each test play of the edited level.
void Level_BuildSceneMeshes();
void Level_ReleaseSceneMeshes();
// The level's textures and background image alone (as Level_BuildScene loads them).
void Level_LoadTextures();

// The mesh detail of Level_BuildScene's first step, from the detail setting.
void Scene_SetDetail(float detail);

// The meshes of the level objects (gamescreen/objectmeshes.cpp). A wall's mesh builder hands
// its outline to a new CWallMesh appended to gWallMeshes; a spring's post is a closed
// circle of 0.7 x its radius; a hole's disc is a black fan just above the board.
void Wall_BuildMesh(CWall* wall);
void Mushroom_BuildMesh(CMushroom* spring);
void Hole_BuildMesh(CHole* hole, CMesh* disc);
// Releases a mesh's buffers and empties it, so that it can be built again.
void Mesh_Reset(CMesh* mesh);
