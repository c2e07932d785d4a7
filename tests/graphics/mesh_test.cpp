// The mesh builder on the recording device: primitive counts, the index buffer growing
// across primitives, what a draw sets and issues, and the ball-shadow ellipse.
#include "graphics/mesh.h"
#include "graphics/meshdetail.h"
#include "graphics/shadowmesh.h"

#include "core/appstate.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "graphics/texture.h"
#include "platform/d3d8/d3d8record.h"
#include "tests/graphics/resourcetestdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Base for the mesh tests: it clears the recorder before a draw, runs the draw inside a scene and
// then inspects the recorded call lines or the contents of the device buffers. The detail and
// shadow switches are program globals, so they are saved before a test can change them and put
// back afterwards.
class MeshTest : public resourcetest::ResourceDeviceTest {
protected:
    ID3D8Recorder* recorder = nullptr;
    float savedHeightOffset = 0.0f;
    int savedDiscSegments = 0, savedStencilEffects = 0, savedShadowClamp = 0;
    const Vec3* savedLight = nullptr;

    void SetUp() override {
        ResourceDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a device that may not exist.
        if (HasFatalFailure())
            return;
        recorder = Recorder();
        MatStack_Init(64);
        MatStack_SetMode(MATMODE_WORLD);
        MatStack_ResetMode();
        savedHeightOffset = gHeightOffset;
        savedDiscSegments = gDiscSegments;
        savedStencilEffects = gStencilEffects;
        savedShadowClamp = gShadowClamp;
        savedLight = gShadowLightDir;
    }

    void TearDown() override {
        gHeightOffset = savedHeightOffset;
        gDiscSegments = savedDiscSegments;
        gStencilEffects = savedStencilEffects;
        gShadowClamp = savedShadowClamp;
        gShadowLightDir = savedLight;
        MatStack_Free();
        // Checked before the base TearDown runs, so that a fatal report raised during the test
        // fails that test.
        EXPECT_TRUE(resourcetest::FatalReports().empty());
        ResourceDeviceTest::TearDown();
    }

    // The recorded lines that start with a call's name.
    std::vector<std::string> CallsOf(const char* name) const {
        std::vector<std::string> found;
        // The bracket after the name must match too; otherwise a search for SetTexture would also
        // collect the SetTextureStageState lines.
        for (const std::string& line : recorder->Calls())
            if (line.compare(0, std::strlen(name), name) == 0 && line[std::strlen(name)] == '(')
                found.push_back(line);
        return found;
    }

    // Position of a call line in the record, or -1.
    int IndexOf(const std::string& line) const {
        const std::vector<std::string>& calls = recorder->Calls();
        // The whole line must match, and the first match wins. Order checks therefore compare
        // against the earliest occurrence, and a caller has to rule out -1 where a missing line
        // would pass a "less than" check.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == line)
                return static_cast<int>(i);
        return -1;
    }

    // The indices the device holds for a mesh.
    static std::vector<uint16_t> DeviceIndices(CMesh& mesh) {
        std::vector<uint16_t> values;
        IDirect3DIndexBuffer8* buffer = mesh.indexBuffer.GetBuffer();
        // A mesh without a buffer, or one that can't be locked, gives an empty list, so the
        // caller's comparison fails instead of reading through a null pointer.
        if (!buffer)
            return values;
        BYTE* data = nullptr;
        if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data)
            return values;
        // The size comes from the element count kept by the wrapper, not from the buffer's
        // capacity, so spare room in a grown buffer is not read as indices.
        values.resize(mesh.indexBuffer.count);
        std::memcpy(values.data(), data, values.size() * sizeof(uint16_t));
        buffer->Unlock();
        return values;
    }

    // The vertices the device holds for a mesh.
    static std::vector<MeshVertex> DeviceVertices(CMesh& mesh) {
        std::vector<MeshVertex> values;
        IDirect3DVertexBuffer8* buffer = mesh.vertexBuffer.GetBuffer();
        if (!buffer)
            return values;
        BYTE* data = nullptr;
        if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data)
            return values;
        values.resize(mesh.vertexBuffer.count);
        std::memcpy(values.data(), data, values.size() * sizeof(MeshVertex));
        buffer->Unlock();
        return values;
    }

    // Puts the vertices one unit apart along x with the normal +z. The tests that use it look at
    // counts and indices, so the shape does not matter, but there must be enough vertices for the
    // highest index used.
    static void AddGrid(CMesh& mesh, int count) {
        for (int i = 0; i < count; ++i)
            mesh.AddVertex((float)i, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0);
        mesh.UploadVertices();
    }

    // Begin, fill and End form one unit: the indices go into the mesh's own array, and
    // EndPrimitive turns them into a primitive and adds them to the index buffer.
    static void AddPrimitive(CMesh& mesh, D3DPRIMITIVETYPE type,
                             const std::vector<uint16_t>& list) {
        mesh.BeginPrimitive(type);
        for (uint16_t index : list)
            mesh.indices.Add(index);
        mesh.EndPrimitive();
    }

    void Draw(CMesh& mesh) {
        // Clearing here keeps the calls made while building the mesh out of the record, so
        // afterwards it holds just this draw between BeginScene and EndScene.
        recorder->ClearCalls();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        mesh.Draw();
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
};

std::vector<uint16_t> Sequence(uint16_t first, int count) {
    std::vector<uint16_t> list;
    for (int i = 0; i < count; ++i)
        list.push_back(static_cast<uint16_t>(first + i));
    return list;
}

// Lists divide and drop the remainder: 7 indices make 3 lines, 10 make 3 triangles. A line strip
// makes one less than its indices, a triangle strip or fan two less. Too few indices must give 0:
// the count is unsigned, so 0 - 2 would wrap round to about four billion primitives.
TEST_F(MeshTest, EndPrimitiveCountsThePrimitivesOfEachType) {
    struct {
        const char* name;
        D3DPRIMITIVETYPE type;
        int indices;
        uint32_t primitives;
    } cases[] = {
        {"point list", D3DPT_POINTLIST, 5, 5},
        {"line list", D3DPT_LINELIST, 7, 3},
        {"line strip", D3DPT_LINESTRIP, 5, 4},
        {"triangle list", D3DPT_TRIANGLELIST, 10, 3},
        {"triangle strip of 10", D3DPT_TRIANGLESTRIP, 10, 8},
        {"triangle fan of 21", D3DPT_TRIANGLEFAN, 21, 19},
        {"line strip of one index", D3DPT_LINESTRIP, 1, 0},
        {"triangle strip of two", D3DPT_TRIANGLESTRIP, 2, 0},
        {"triangle fan of none", D3DPT_TRIANGLEFAN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        AddGrid(mesh, 21);
        AddPrimitive(mesh, c.type, Sequence(0, c.indices));
        ASSERT_EQ(mesh.primitives.count, 1u);
        EXPECT_EQ(mesh.primitives[0].type, c.type);
        EXPECT_EQ(mesh.primitives[0].firstIndex, 0u);
        EXPECT_EQ(mesh.primitives[0].primitiveCount, c.primitives);
        // The mesh counts as ready once a primitive has been ended, even when that primitive holds
        // no triangles or lines.
        EXPECT_EQ(mesh.ready, 1);
    }
}

TEST_F(MeshTest, TheIndexBufferGrowsAndKeepsEarlierPrimitives) {
    CMesh mesh;
    AddGrid(mesh, 12);
    const std::vector<uint16_t> strip = {0, 1, 2, 3};
    const std::vector<uint16_t> list = {4, 5, 6, 6, 5, 7};
    const std::vector<uint16_t> fan = {8, 9, 10, 11, 9};
    AddPrimitive(mesh, D3DPT_TRIANGLESTRIP, strip);
    // Read before the buffer has to grow, to show that the strip is on the device already. The
    // later comparison then shows that growing copied it along.
    EXPECT_EQ(DeviceIndices(mesh), strip);
    AddPrimitive(mesh, D3DPT_TRIANGLELIST, list);
    AddPrimitive(mesh, D3DPT_TRIANGLEFAN, fan);

    std::vector<uint16_t> all = strip;
    all.insert(all.end(), list.begin(), list.end());
    all.insert(all.end(), fan.begin(), fan.end());
    EXPECT_EQ(DeviceIndices(mesh), all);
    ASSERT_EQ(mesh.primitives.count, 3u);
    // Each primitive starts where the indices before it end: 4 after the strip, and 4 + 6 = 10
    // after the list. The fan's 5 indices make 3 triangles.
    EXPECT_EQ(mesh.primitives[1].firstIndex, 4u);
    EXPECT_EQ(mesh.primitives[2].firstIndex, 10u);
    EXPECT_EQ(mesh.primitives[2].primitiveCount, 3u);
    // The array holds only the indices of the primitive built last.
    EXPECT_EQ(mesh.indices.count, 5u);
}

TEST_F(MeshTest, DrawSetsItsStatesAndIssuesOneIndexedDrawPerPrimitive) {
    Texture texture;
    ASSERT_EQ(texture.Create(4, 4, D3DFMT_A8R8G8B8, 0xFFFFFFFF), S_OK);
    ASSERT_NE(texture.GetDeviceTexture(), nullptr);

    CMesh mesh;
    AddGrid(mesh, 8);
    AddPrimitive(mesh, D3DPT_TRIANGLESTRIP, {0, 1, 2, 3});
    AddPrimitive(mesh, D3DPT_TRIANGLELIST, {4, 5, 6, 6, 5, 7});
    mesh.InitMaterialEx(0x336699, 0.25f, 0.5f, &texture, 0.75f);
    MatStack_Translate(1.0f, 2.0f, 3.0f);
    Draw(mesh);

    const std::vector<std::string> draws = CallsOf("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    // The arguments are the type, lowest vertex, vertex count, first index and primitive count, so
    // the second draw starts at index 4. Vertex format 0x112 is position, normal and one texture
    // coordinate pair. rfind at position 0 compares the start of the line and leaves its tail
    // open.
    EXPECT_EQ(draws[0].rfind("DrawIndexedPrimitive(5, 0, 8, 0, 2, fvf 0x112,", 0), 0u) << draws[0];
    EXPECT_EQ(draws[1].rfind("DrawIndexedPrimitive(4, 0, 8, 4, 2, fvf 0x112,", 0), 0u) << draws[1];

    // Lit while drawing, unlit after.
    const int lightingOn = IndexOf("SetRenderState(137, 1)");
    const int lightingOff = IndexOf("SetRenderState(137, 0)");
    const int firstDraw = IndexOf(draws[0]);
    const int lastDraw = IndexOf(draws[1]);
    // IndexOf gives -1 for a missing line, which would pass the "less than" check below, so
    // presence is tested first. Lighting off is searched from the start as well, so an earlier
    // switch-off would fail this test.
    EXPECT_GE(lightingOn, 0);
    EXPECT_LT(lightingOn, firstDraw);
    EXPECT_GT(lightingOff, lastDraw);

    D3DMATRIX world;
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(std::memcmp(&world, &gMatCurrent, sizeof(world)), 0);
    EXPECT_EQ(world._41, 1.0f);
    D3DMATERIAL8 material;
    ASSERT_EQ(device->GetMaterial(&material), D3D_OK);
    EXPECT_EQ(std::memcmp(&material, &mesh.material, sizeof(material)), 0);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(texture.GetDeviceTexture()));
    // GetTexture, GetStreamSource and GetIndices add a reference to what they hand out. Each is
    // given back here, or the objects would outlive their owners.
    if (bound)
        bound->Release();
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &stream, &stride), D3D_OK);
    EXPECT_EQ(stream, mesh.vertexBuffer.GetBuffer());
    EXPECT_EQ(stride, 32u);
    if (stream)
        stream->Release();
    IDirect3DIndexBuffer8* indices = nullptr;
    // Starts at a value the draw would not set, so that the 0 checked below must have come from
    // GetIndices.
    UINT base = 99;
    ASSERT_EQ(device->GetIndices(&indices, &base), D3D_OK);
    EXPECT_EQ(indices, mesh.indexBuffer.GetBuffer());
    EXPECT_EQ(base, 0u);
    if (indices)
        indices->Release();

    // Without a texture the stage is emptied.
    mesh.InitMaterial(0xFFFFFF, nullptr, 1.0f);
    // The second draw uses the same device, which still has the texture bound from the first. A
    // draw that merely skipped SetTexture would therefore leave the old one in place and fail
    // here.
    Draw(mesh);
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    texture.Release();
}

TEST_F(MeshTest, NothingIsDrawnBeforeAPrimitiveIsEnded) {
    CMesh empty;
    Draw(empty);
    EXPECT_TRUE(recorder->Calls().size() == 2u) << "only the scene's own calls";

    CMesh open;
    AddGrid(open, 4);
    // Three indices would be enough for a triangle, but until EndPrimitive they are not a
    // primitive. The missing SetMaterial shows that Draw gives up before it touches any state.
    // Ending the same primitive then yields one draw.
    open.BeginPrimitive(D3DPT_TRIANGLESTRIP);
    open.indices.Add(0);
    open.indices.Add(1);
    open.indices.Add(2);
    Draw(open);
    EXPECT_TRUE(CallsOf("DrawIndexedPrimitive").empty());
    EXPECT_TRUE(CallsOf("SetMaterial").empty());
    open.EndPrimitive();
    Draw(open);
    EXPECT_EQ(CallsOf("DrawIndexedPrimitive").size(), 1u);

    // A primitive of too few indices counts none and is not drawn.
    CMesh degenerate;
    AddGrid(degenerate, 4);
    AddPrimitive(degenerate, D3DPT_TRIANGLEFAN, {0, 1});
    Draw(degenerate);
    EXPECT_TRUE(CallsOf("DrawIndexedPrimitive").empty());
}

TEST_F(MeshTest, MaterialsFromColourSpecularAndShininess) {
    CMesh mesh;
    // A mesh nobody gave a material is magenta.
    EXPECT_EQ(mesh.material.Diffuse.r, 1.0f);
    EXPECT_EQ(mesh.material.Diffuse.g, 0.0f);
    EXPECT_EQ(mesh.material.Diffuse.b, 1.0f);
    EXPECT_EQ(mesh.texture, nullptr);

    Texture markerTexture;
    Texture* marker = &markerTexture;
    mesh.InitMaterialEx(0xFF8000, 0.5f, 0.7f, marker, 0.25f);
    // A reference, so the checks after the later InitMaterial call see the new values through the
    // same name.
    const D3DMATERIAL8& m = mesh.material;
    EXPECT_EQ(mesh.texture, marker);
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(m.Diffuse.g, 128.0f / 255.0f);
    EXPECT_EQ(m.Diffuse.b, 0.0f);
    EXPECT_EQ(m.Diffuse.a, 0.25f);
    // The second factor, 0.7, serves twice: it scales the ambient colour and sets the power, 0.7 x
    // 198 + 2 = 140.6. Diffuse keeps the unscaled colour, and the last argument goes into the
    // diffuse alpha alone.
    EXPECT_FLOAT_EQ(m.Ambient.r, 0.7f);
    EXPECT_FLOAT_EQ(m.Ambient.g, 0.7f * 128.0f / 255.0f);
    EXPECT_EQ(m.Ambient.a, 1.0f);
    EXPECT_EQ(m.Specular.r, 0.5f);
    EXPECT_EQ(m.Specular.a, 1.0f);
    EXPECT_EQ(m.Emissive.r, 0.0f);
    EXPECT_EQ(m.Emissive.a, 1.0f);
    EXPECT_FLOAT_EQ(m.Power, 0.7f * 198.0f + 2.0f);

    // The short form puts the colour into ambient and leaves diffuse black, with only its alpha
    // set, so such a mesh shows no shading from the light's direction.
    mesh.InitMaterial(0x0080FF, nullptr, 0.5f);
    EXPECT_EQ(mesh.texture, nullptr);
    EXPECT_EQ(m.Ambient.r, 0.0f);
    EXPECT_FLOAT_EQ(m.Ambient.g, 128.0f / 255.0f);
    EXPECT_EQ(m.Ambient.b, 1.0f);
    EXPECT_EQ(m.Ambient.a, 1.0f);
    EXPECT_EQ(m.Diffuse.r, 0.0f);
    EXPECT_EQ(m.Diffuse.b, 0.0f);
    EXPECT_EQ(m.Diffuse.a, 0.5f);
    EXPECT_EQ(m.Specular.r, 0.0f);
    EXPECT_EQ(m.Power, 1.0f);
}

// --- The ball-shadow ellipse --------------------------------------------------------------

class ShadowMeshTest : public MeshTest {
protected:
    // gShadowLightDir points at this member, so a test changes the light by writing to it. The
    // base TearDown puts the old pointer back before the member goes away.
    Vec3 light = {0.0f, 0.0f, -1.0f};

    void SetUp() override {
        // The base must run first: it saves the globals that the lines below overwrite.
        MeshTest::SetUp();
        gHeightOffset = 0.0f;
        gDiscSegments = 21;
        gStencilEffects = 0;
        gShadowClamp = 0;
        gShadowLightDir = &light;
    }

    // The third argument is deliberately not 0. The vertices are expected at z 0 all the same,
    // which shows that their height comes from gHeightOffset and not from this value.
    void DrawShadow(CMeshEx& mesh, float x, float y, float r) {
        recorder->ClearCalls();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        mesh.DrawShadowEllipse(x, y, 0.123f, r);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
};

TEST_F(ShadowMeshTest, TheFanIsBuiltOnceWithItsMaterial) {
    Texture boardTexture; // never made: the stage is simply emptied
    Texture* board = &boardTexture;
    CMeshEx mesh;
    gHeightOffset = 0.01f;
    mesh.BuildShadowFan(board);
    EXPECT_EQ(mesh.built, 1);
    // The fan has no centre vertex: its 21 points all lie on the rim, and 21 - 2 = 19 triangles
    // fill it.
    ASSERT_EQ(mesh.vertices.count, 21u);
    EXPECT_EQ(mesh.vertices[20].z, 0.01f);
    EXPECT_EQ(mesh.vertices[20].nz, 1.0f);
    ASSERT_EQ(mesh.primitives.count, 1u);
    EXPECT_EQ(mesh.primitives[0].type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(mesh.primitives[0].primitiveCount, 19u);
    EXPECT_EQ(DeviceIndices(mesh), Sequence(0, 21));
    // White with the board texture...
    EXPECT_EQ(mesh.texture, board);
    EXPECT_EQ(mesh.material.Ambient.r, 1.0f);
    EXPECT_EQ(mesh.material.Diffuse.a, 1.0f);

    // ...or half-transparent black when the stencil confines the shadows, also when the
    // switch changes after the build.
    gStencilEffects = 1;
    // The stencil switch is read again at each draw, so texture and material follow it in both
    // directions without a rebuild.
    DrawShadow(mesh, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(mesh.texture, nullptr);
    EXPECT_EQ(mesh.material.Ambient.r, 0.0f);
    EXPECT_EQ(mesh.material.Diffuse.a, 0.5f);
    gStencilEffects = 0;
    DrawShadow(mesh, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(mesh.texture, board);
}

TEST_F(ShadowMeshTest, AnUnbuiltFanDrawsNothing) {
    CMeshEx mesh;
    DrawShadow(mesh, 1.0f, 1.0f, 0.5f);
    EXPECT_TRUE(CallsOf("DrawIndexedPrimitive").empty());
    EXPECT_TRUE(CallsOf("SetRenderState").empty());
}

TEST_F(ShadowMeshTest, AStraightDownLightCastsACircleUnderTheBall) {
    CMeshEx mesh;
    mesh.BuildShadowFan(nullptr);
    DrawShadow(mesh, 1.5f, -2.0f, 0.5f);
    const std::vector<MeshVertex> points = DeviceVertices(mesh);
    ASSERT_EQ(points.size(), 21u);
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const MeshVertex& p = points[i];
        EXPECT_NEAR(std::hypot(p.x - 1.5f, p.y + 2.0f), 0.5f, 1e-5f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.nz, 1.0f);
        // The texture coordinates come from the position on the board, where -5 to 5 maps to 0 to
        // 1 and v runs against y. The point (2, -2) gets u = 0.7 and v = 0.7.
        EXPECT_FLOAT_EQ(p.u, p.x * 0.1f + 0.5f);
        EXPECT_FLOAT_EQ(p.v, 0.5f - p.y * 0.1f);
    }
    // The first point lies on the minor axis, across the fallback direction (0, 1, 0).
    EXPECT_NEAR(points[0].x, 2.0f, 1e-6f);
    EXPECT_NEAR(points[0].y, -2.0f, 1e-6f);

    // Drawn over everything: depth test off around the one fan.
    const std::vector<std::string>& calls = recorder->Calls();
    const int off = IndexOf("SetRenderState(7, 0)");
    const int on = IndexOf("SetRenderState(7, 1)");
    const std::vector<std::string> draws = CallsOf("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rfind("DrawIndexedPrimitive(6, 0, 21, 0, 19,", 0), 0u) << draws[0];
    EXPECT_LT(off, IndexOf(draws[0]));
    EXPECT_GT(on, IndexOf(draws[0]));
    // Needed because -1 for a missing line would pass the "less than" check above.
    EXPECT_GE(off, 0);
    EXPECT_EQ(calls.back(), "EndScene()");
}

TEST_F(ShadowMeshTest, ASlantedLightStretchesTheShadowAlongIt) {
    Vec3_Set(&light, 0.3f, -0.6f, -0.6f);
    // The length is 0.9, so the light becomes (1/3, -2/3, -2/3).
    Vec3_Normalize(&light);
    const float x = 1.0f, y = 0.5f, r = 0.5f;
    CMeshEx mesh;
    mesh.BuildShadowFan(nullptr);
    DrawShadow(mesh, x, y, r);
    const std::vector<MeshVertex> points = DeviceVertices(mesh);
    ASSERT_EQ(points.size(), 21u);

    // Centre where the ball's centre projects along the light; the axes across and along
    // the light's horizontal direction, the one along it stretched by the slant.
    const float qx = x - light.x * r / light.z, qy = y - light.y * r / light.z;
    const float h = std::hypot(light.x, light.y);
    const float dx = light.x / h, dy = light.y / h;
    // For a unit light the root is 1, leaving r / -light.z: 0.5 / (2/3) = 0.75 along the light
    // against 0.5 across it.
    const float major = r * std::sqrt(h * h + light.z * light.z) / -light.z;
    float meanX = 0.0f, meanY = 0.0f, longest = 0.0f;
    for (const MeshVertex& p : points) {
        const float across = (p.x - qx) * dy - (p.y - qy) * dx;
        const float along = (p.x - qx) * dx + (p.y - qy) * dy;
        // The ellipse equation in its own axes: each rim point must give 1, whichever point the
        // fan starts from.
        EXPECT_NEAR((across / r) * (across / r) + (along / major) * (along / major), 1.0f, 1e-4f);
        meanX += p.x / 21.0f;
        meanY += p.y / 21.0f;
        longest = std::fmax(longest, std::fabs(along));
    }
    // The points are spread evenly in the ellipse's parameter and none is repeated, so their mean
    // is the centre. A closing copy of the first point would pull it aside.
    EXPECT_NEAR(meanX, qx, 1e-5f);
    EXPECT_NEAR(meanY, qy, 1e-5f);
    EXPECT_GT(longest, r * 1.2f); // the light falls at about 42 degrees from straight down
    // The points need not hit the tip of the long axis exactly, so the longest reach is checked as
    // a range: above 0.6, which a circle of 0.5 cannot meet, and at most 0.75.
    EXPECT_LE(longest, major + 1e-5f);
}

TEST_F(ShadowMeshTest, ClampingKeepsTheShadowOnTheBoard) {
    Vec3_Set(&light, 0.6f, 0.0f, -0.8f);
    CMeshEx mesh;
    mesh.BuildShadowFan(nullptr);
    struct {
        const char* name;
        int clamp;
        bool outside;
    } cases[] = {{"clamped", 1, false}, {"not clamped", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gShadowClamp = c.clamp;
        // The unclamped centre lies at x = 4.8 + 0.6 x 0.5 / 0.8 = 5.175, already past the edge at
        // 5, and the rim reaches down to y = -5.3. Both edges are thus crossed unless the points
        // are clamped.
        DrawShadow(mesh, 4.8f, -4.8f, 0.5f);
        bool outside = false;
        for (const MeshVertex& p : DeviceVertices(mesh))
            outside = outside || p.x > 5.0f || p.y < -5.0f;
        EXPECT_EQ(outside, c.outside);
    }
}

TEST_F(ShadowMeshTest, ADetailChangeAfterTheBuildKeepsTheBuiltFan) {
    gDiscSegments = 9;
    CMeshEx mesh;
    mesh.BuildShadowFan(nullptr);
    // Raised after the build: a draw that trusted the global would handle 21 points where the mesh
    // holds 9. The mesh's own count has to decide, giving 9 vertices and 7 triangles.
    gDiscSegments = 21;
    DrawShadow(mesh, 0.0f, 0.0f, 1.0f);
    const std::vector<MeshVertex> points = DeviceVertices(mesh);
    ASSERT_EQ(points.size(), 9u);
    for (const MeshVertex& p : points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0f, 1e-5f);
    const std::vector<std::string> draws = CallsOf("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rfind("DrawIndexedPrimitive(6, 0, 9, 0, 7,", 0), 0u) << draws[0];
}

} // namespace
