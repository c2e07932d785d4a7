// The scene builder on the recording device: mesh detail from the detail setting, the
// outline and extrusion of every wall kind, the springs' posts and the hole discs, caps
// that cover their outline, and a scene released and built again.
#include "tests/gamescreen/scenetestdevice.h"

#include "graphics/deviceresource.h"
#include "graphics/primitives.h"
#include "graphics/shadowmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

// Builds walls one at a time, or whole levels through Load, and measures the resulting meshes. Cap
// shape is judged by reading the triangles back from the index buffer and summing their areas, so
// the tests don't depend on how a cap is split into fans and strips.
class SceneBuildTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        OpenDevice(8);
        // Detail 1 gives the finest mesh: step 1.5 and edge size 0.225. The segment counts worked
        // out in the tests below rely on it.
        Scene_SetDetail(1.0f);
    }

    // Wall_BuildMesh returns nothing here, so the new mesh is found as the last entry of
    // gWallMeshes. The count check guards against handing back the mesh of an earlier wall.
    CWallMesh* Build(CWall* wall) {
        const uint32_t before = gWallMeshes.count;
        Wall_BuildMesh(wall);
        EXPECT_EQ(gWallMeshes.count, before + 1);
        return gWallMeshes[gWallMeshes.count - 1];
    }

    // The triangles a primitive of the side mesh draws, from its index buffer.
    struct STriangle {
        MeshVertex a, b, c;
    };
    // Expands a fan, strip or list into separate triangles. If there is no index buffer or the
    // lock fails the result is empty, which makes the measured area 0 and so fails the tests that
    // compare it.
    std::vector<STriangle> Triangles(CMesh* mesh, const SMeshPrimitive& primitive) {
        std::vector<STriangle> triangles;
        BYTE* data = nullptr;
        IDirect3DIndexBuffer8* buffer = mesh->indexBuffer.GetBuffer();
        if (!buffer || buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK)
            return triangles;
        // The cast comes before the addition, because firstIndex counts 16-bit indices and not
        // bytes.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(data) + primitive.firstIndex;
        for (uint32_t t = 0; t < primitive.primitiveCount; ++t) {
            uint16_t i0, i1, i2;
            if (primitive.type == D3DPT_TRIANGLEFAN) {
                // Every triangle of a fan shares the first index: triangle 0 is 0 1 2, triangle 1
                // is 0 2 3.
                i0 = indices[0], i1 = indices[t + 1], i2 = indices[t + 2];
            } else if (primitive.type == D3DPT_TRIANGLESTRIP) {
                // Every second triangle of a strip runs the other way round.
                i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
                // Without the swap, the odd triangles would be counted as clockwise by CapArea.
                if (t & 1)
                    std::swap(i0, i1);
            } else {
                i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
            }
            triangles.push_back({mesh->vertices[i0], mesh->vertices[i1], mesh->vertices[i2]});
        }
        buffer->Unlock();
        return triangles;
    }

    // Positive when a, b, c run counter-clockwise in x and y; z is ignored. For (0,0), (2,0),
    // (0,1) it gives 0.5 x (2 x 1 - 0) = 1.
    static float SignedArea(const STriangle& t) {
        return 0.5f * ((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y));
    }

    // Signed area of the top cap (every primitive after the side strip).
    float CapArea(CWallMesh* mesh, int* clockwise) {
        // Areas are summed without their sign, so a flipped triangle cannot cancel a good one, and
        // overlapping triangles make the sum too large. Flipped ones are counted apart; the small
        // tolerance keeps triangles of almost no area out of that count.
        float area = 0.0f;
        *clockwise = 0;
        for (uint32_t p = 1; p < mesh->sideMesh.primitives.count; ++p)
            for (const STriangle& triangle :
                 Triangles(&mesh->sideMesh, mesh->sideMesh.primitives[p])) {
                const float a = SignedArea(triangle);
                if (a < -1e-6f)
                    ++*clockwise;
                area += std::fabs(a);
            }
        return area;
    }
};

TEST_F(SceneBuildTest, DetailSetsTheMeshResolution) {
    // The rows fit step = 3.5 - 2 x detail, ring = trunc(24 / step) and disc = trunc(32 / step).
    // Detail 0.3 gives step 2.9, ring 8 and disc 11, while 0.29 gives step 2.92 and disc 10. The
    // stencil effects need both detail of at least 0.3 and stencil bits. NAN counts as detail 0,
    // and 7 is held to 1.
    struct Case {
        float detail;
        int stencilBits;
        int ring, disc;
        float step;
        int effects;
    } cases[] = {
        {1.0f, 8, 16, 21, 1.5f, 1},  {0.0f, 8, 6, 9, 3.5f, 0},   {0.3f, 8, 8, 11, 2.9f, 1},
        {0.29f, 8, 8, 10, 2.92f, 0}, {1.0f, 0, 16, 21, 1.5f, 0}, {NAN, 8, 6, 9, 3.5f, 0},
        {7.0f, 8, 16, 21, 1.5f, 1},
    };
    for (const Case& c : cases) {
        // Must be set before Scene_SetDetail, whose choice of stencil effects depends on it.
        gStencilBits = c.stencilBits;
        Scene_SetDetail(c.detail);
        EXPECT_EQ(gRingSegments, c.ring) << c.detail;
        EXPECT_EQ(gDiscSegments, c.disc) << c.detail;
        EXPECT_NEAR(gMeshStep, c.step, 1e-5f) << c.detail;
        EXPECT_NEAR(gEdgeSize, 0.15f * c.step, 1e-5f) << c.detail;
        EXPECT_EQ(gStencilEffects, c.effects) << c.detail;
        EXPECT_EQ(gShadowClamp, 1 - c.effects) << c.detail;
    }
    gStencilBits = 8;
}

// A line without thickness has an outline that runs out along one side and back along the other,
// two points each way, so that both sides get their own normal.
TEST_F(SceneBuildTest, ThinWallIsAnOpenSheetOfFourPoints) {
    CLine line(Vec3{-1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f});
    CWallMesh* mesh = Build(&line);
    ASSERT_TRUE(mesh->built);
    EXPECT_EQ(mesh->sideMesh.vertices.count, 8u) << "bottom and top rings, no cap";
    ASSERT_EQ(mesh->sideMesh.primitives.count, 1u);
    EXPECT_EQ(mesh->sideMesh.primitives[0].type, D3DPT_TRIANGLESTRIP);
    // Four points joined in a row make three quads, or six triangles. A closed loop would have a
    // fourth quad and eight triangles, as the shadow mesh below does.
    EXPECT_EQ(mesh->sideMesh.primitives[0].primitiveCount, 6u);
    // The top ring stands at the wall height; the normals face both ways across the line.
    EXPECT_FLOAT_EQ(mesh->sideMesh.vertices[4].z, gWallHeight);
    EXPECT_FLOAT_EQ(mesh->sideMesh.vertices[0].ny, -1.0f);
    EXPECT_FLOAT_EQ(mesh->sideMesh.vertices[3].ny, 1.0f);
    EXPECT_EQ(mesh->floorShadowMesh.vertices.count, 8u);
    EXPECT_EQ(mesh->floorShadowMesh.primitives[0].primitiveCount, 8u);
    EXPECT_EQ(mesh->profile.count, 0u) << "the outline is used up";
}

TEST_F(SceneBuildTest, PillarIsAClosedCappedOutline) {
    CCircle pillar(Vec3{1.0f, 2.0f, 0.0f}, 0.5f);
    CWallMesh* mesh = Build(&pillar);
    const uint32_t n = static_cast<uint32_t>(ArcSegmentCount(0.5f, kTwoPi));
    // Each of the three rings has n points. The first point is not repeated at the end; the side
    // strip returns to it by index, which gives 2n triangles.
    EXPECT_EQ(mesh->sideMesh.vertices.count, 3 * n) << "bottom, top and cap rings";
    EXPECT_EQ(mesh->sideMesh.primitives[0].primitiveCount, 2 * n) << "the side closes its loop";
    int clockwise = 0;
    const float area = CapArea(mesh, &clockwise);
    EXPECT_EQ(clockwise, 0);
    // The n-gon inscribed in the circle.
    const float expected =
        0.5f * static_cast<float>(n) * 0.25f * std::sin(kTwoPi / static_cast<float>(n));
    // The formula is n triangles from the centre, each 0.5 x r x r x sin(2 pi / n), with r x r =
    // 0.25. The polygon lies inside the circle, so its area is below the circle's 0.785.
    EXPECT_NEAR(area, expected, 1e-4f);
}

TEST_F(SceneBuildTest, ThickWallHasSidesOfEdgeSizeAndRoundEnds) {
    // Length 2 with gEdgeSize 0.225: trunc(2 / 0.675) + 1 = 3 segments per side.
    CLineEx wall(Vec3{-1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 0.3f);
    CWallMesh* mesh = Build(&wall);
    const int ends = ArcSegmentCount(0.15f, kPi);
    EXPECT_EQ(mesh->capSideCount, 3);
    EXPECT_EQ(mesh->capEndCount, ends);
    // One outline has two sides of 3 points and two ends of "ends" points; it is stored three
    // times, as bottom, top and cap.
    EXPECT_EQ(mesh->sideMesh.vertices.count, 3u * 2u * static_cast<uint32_t>(3 + ends));
    ASSERT_EQ(mesh->sideMesh.primitives.count, 4u)
        << "side, the strip between the sides, two end fans";
    int clockwise = 0;
    const float area = CapArea(mesh, &clockwise);
    EXPECT_EQ(clockwise, 0);
    // A 2 x 0.3 rectangle and a circle of radius 0.15 made of two half polygons.
    const float halfPolygon =
        0.5f * static_cast<float>(ends) * 0.0225f * std::sin(kPi / static_cast<float>(ends));
    // 0.6 is the 2 x 0.3 rectangle between the ends. In the end formula, 0.0225 is the square of
    // the end radius 0.15, half the wall's thickness.
    EXPECT_NEAR(area, 0.6f + 2.0f * halfPolygon, 1e-4f);
}

TEST_F(SceneBuildTest, ArcsFollowTheirCircle) {
    CArc arc(Vec3{0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, kPi * 0.5f);
    CWallMesh* thin = Build(&arc);
    const uint32_t n = static_cast<uint32_t>(ArcSegmentCount(2.0f, kPi * 0.5f));
    // n segments need n + 1 points. They are stored once for each direction, and that outline once
    // for the bottom and once for the top.
    EXPECT_EQ(thin->sideMesh.vertices.count, 2 * 2 * (n + 1)) << "out along the arc and back";
    EXPECT_EQ(thin->sideMesh.primitives.count, 1u);

    CArcEx thick(Vec3{0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, kPi * 0.5f, 0.4f);
    CWallMesh* mesh = Build(&thick);
    EXPECT_EQ(mesh->capSideCount, static_cast<int>(n));
    EXPECT_EQ(mesh->capEndCount, ArcSegmentCount(0.2f, kPi));
    // A third of the vertices is one full ring, here the first. Radius 2 with half the thickness
    // of 0.4 on either side allows 1.8 to 2.2, and the round ends stay inside that range too.
    for (uint32_t i = 0; i < mesh->sideMesh.vertices.count / 3; ++i) {
        const MeshVertex& v = mesh->sideMesh.vertices[i];
        const float r = std::sqrt(v.x * v.x + v.y * v.y);
        EXPECT_GE(r, 1.8f - 1e-4f);
        EXPECT_LE(r, 2.2f + 1e-4f);
    }
    int clockwise = 0;
    CapArea(mesh, &clockwise);
    EXPECT_EQ(clockwise, 0);
    // A span written clockwise in a level file draws the same arc backwards.
    CArc backwards(Vec3{0.0f, 0.0f, 0.0f}, 2.0f, kPi * 0.5f, -kPi * 0.5f);
    // Starting at 90 degrees and turning by -90 covers the same quarter circle, so the vertex
    // count must match that of the forward arc.
    EXPECT_EQ(Build(&backwards)->sideMesh.vertices.count, 2 * 2 * (n + 1));
}

TEST_F(SceneBuildTest, BrokenLevelNumbersBuildBoundedMeshes) {
    CLineEx huge(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0e30f, 0.0f, 0.0f}, 1.0f);
    // Indices are 16 bits wide, so a mesh with more vertices could not be addressed. The segment
    // count of a wall 1e30 long has to be limited before it becomes a vertex count.
    EXPECT_LE(Build(&huge)->sideMesh.vertices.count, 65535u);
    CCircle broken(Vec3{0.0f, 0.0f, 0.0f}, NAN);
    Build(&broken); // no crash, whatever it draws
    // Both ends coincide, so the wall has no direction to take a normal from. Dividing by its
    // length of 0 would put NAN in the normals.
    CLine point(Vec3{1.0f, 1.0f, 0.0f}, Vec3{1.0f, 1.0f, 0.0f});
    CWallMesh* mesh = Build(&point);
    EXPECT_TRUE(std::isfinite(mesh->sideMesh.vertices[0].nx));
}

TEST_F(SceneBuildTest, ConcaveOutlineCapCoversItsArea) {
    // An L of area 3, seen whole from its first point: one fan covers it.
    const float outline[][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    CWallMesh mesh;
    // The last argument is 2 on the sixth point only; the mesh must report itself built after that
    // call. The points run counter-clockwise, so the cap triangles are expected to do so too.
    for (int i = 0; i < 6; ++i)
        mesh.AddProfilePoint(outline[i][0], outline[i][1], 0.0f, 0.0f, 0.0f, 0.0f, i == 5 ? 2 : 0);
    ASSERT_TRUE(mesh.built);
    int clockwise = 0;
    // Fanned from (0,0), the four triangles measure 1, 0.5, 0.5 and 1, which add up to the L's
    // area of 3 without overlap.
    EXPECT_NEAR(CapArea(&mesh, &clockwise), 3.0f, 1e-5f);
    EXPECT_EQ(clockwise, 0);
}

TEST_F(SceneBuildTest, SpringPostsAndHoleDiscs) {
    Load("mushroom 1 1 0.5\n"
         "hole -1 -1 0.6\n");
    // The four border walls, then the spring's post.
    ASSERT_EQ(gWallMeshes.count, 5u);
    CWallMesh* post = gWallMeshes[4];
    // The segment count comes from the spring's full radius of 0.5, although the post itself is
    // drawn at 0.35.
    const uint32_t n = static_cast<uint32_t>(ArcSegmentCount(0.5f, kTwoPi));
    EXPECT_EQ(post->sideMesh.vertices.count, 3 * n);
    const MeshVertex& first = post->sideMesh.vertices[0];
    EXPECT_NEAR(std::hypot(first.x - 1.0f, first.y - 1.0f), 0.35f, 1e-5f) << "0.7 of the spring";

    ASSERT_EQ(gHoleMeshes.count, 1u);
    CMesh* disc = gHoleMeshes[0];
    // A closed fan needs the centre, one point per segment, and the first rim point once more at
    // the end, hence the + 2.
    EXPECT_EQ(disc->vertices.count, static_cast<uint32_t>(ArcSegmentCount(0.6f, kTwoPi) + 2));
    ASSERT_EQ(disc->primitives.count, 1u);
    EXPECT_EQ(disc->primitives[0].type, D3DPT_TRIANGLEFAN);
    EXPECT_FLOAT_EQ(disc->material.Ambient.r, 0.0f) << "black";
}

TEST_F(SceneBuildTest, ReleasedAndBuiltAgain) {
    Load("lineex -2 0 2 0 0.3\nhole 0 2 0.5\nball 0 -2 0.3\n");
    // The four border walls and the lineex. The grid of 17 x 17 points is 16 ring segments plus
    // one each way, and the shadow's 21 vertices equal the disc segments of detail 1.
    EXPECT_EQ(gWallMeshes.count, 5u);
    EXPECT_EQ(gBoardMesh.vertices.count, 17u * 17u);
    EXPECT_EQ(gRimMesh.vertices.count, 8u);
    EXPECT_EQ(gFloorMesh.vertices.count, 4u);
    EXPECT_EQ(gShadowMesh.vertices.count, 21u);
    EXPECT_NE(gBoardTexture, nullptr);
    EXPECT_NE(gBackground, nullptr);

    // The new detail takes effect in the build that follows: 6 ring segments give 7 x 7 points,
    // and the shadow drops to 9 vertices.
    gOptions.detail = 0.0f;
    Level_ReleaseScene();
    EXPECT_EQ(gWallMeshes.count, 0u);
    EXPECT_EQ(gHoleMeshes.count, 0u);
    EXPECT_EQ(gBoardMesh.ready, 0);
    EXPECT_EQ(gShadowMesh.built, 0);
    EXPECT_EQ(gBoardTexture, nullptr);
    EXPECT_EQ(gBackground, nullptr);
    Level_ReleaseScene(); // twice is harmless

    Level_BuildScene();
    EXPECT_EQ(gBoardMesh.vertices.count, 7u * 7u) << "the coarser grid of detail 0";
    EXPECT_EQ(gShadowMesh.vertices.count, 9u);
    EXPECT_EQ(gWallMeshes.count, 5u);
}

// Building again without a release (a rebuild path that skips it) gives back what the
// first build took: no second set of wall meshes, textures or background.
TEST_F(SceneBuildTest, BuildingAgainReleasesTheEarlierBuild) {
    Load("lineex -2 0 2 0 0.3\nhole 0 2 0.5\nball 0 -2 0.3\n");
    ASSERT_NE(gBoardTexture, nullptr);
    ASSERT_NE(gBackground, nullptr);
    // The counts are taken after one complete build. A texture requested again without giving back
    // the earlier reference would leave the picture the same but raise its reference count, so
    // both the resource list and the references are compared.
    const uint32_t resources = gDeviceResources.count;
    const uint32_t boardReferences = gBoardTexture->referenceCount;
    const uint32_t ballReferences = gBallTexture->referenceCount;

    // Called directly and not through Load, which would release the scene first and hide a build
    // that does not clean up after itself.
    Level_BuildScene();
    EXPECT_EQ(gDeviceResources.count, resources);
    EXPECT_EQ(gBoardTexture->referenceCount, boardReferences);
    EXPECT_EQ(gBallTexture->referenceCount, ballReferences);
    EXPECT_NE(gBackground, nullptr);
    EXPECT_EQ(gWallMeshes.count, 5u);
    EXPECT_EQ(gHoleMeshes.count, 1u);
    EXPECT_EQ(gBoardMesh.vertices.count, 17u * 17u);
    EXPECT_EQ(gRimMesh.vertices.count, 8u);
    EXPECT_EQ(gShadowMesh.vertices.count, 21u);
}

} // namespace
