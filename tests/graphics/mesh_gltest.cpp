// A textured, lit mesh and fog drawn by the OpenGL device and read back at chosen pixels.
// Without a display the tests choose SDL's offscreen driver themselves; under Xvfb they
// use it. Mesa's software renderer gives the same pixels on every machine.
#include "graphics/lights.h"
#include "graphics/mesh.h"

#include "graphics/matstack.h"
#include "graphics/texture.h"
#include "tests/graphics/gldevicefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using testsupport::Channel;

// Sum of the channel differences of two colours.
int Distance(DWORD a, DWORD b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(Channel(a, shift) - Channel(b, shift));
    return sum;
}

// k x a + (1 - k) x b, channel by channel.
DWORD Mix(DWORD a, DWORD b, float k) {
    DWORD mixed = 0;
    for (int shift = 0; shift < 24; shift += 8)
        mixed |= (DWORD)std::lround(k * Channel(a, shift) + (1.0f - k) * Channel(b, shift))
                 << shift;
    return mixed;
}

// A 2 x 2 checker as a 32-bit TGA: white and grey in the first row, grey and white in the
// second.
std::vector<uint8_t> CheckerTga() {
    return resourcetest::Tga32(
        2, 2, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0x808080u : 0xFFFFFFu; });
}

class MeshGlTest : public gldevicetest::GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        MatStack_Init(64);
        MatStack_SetMode(MATMODE_WORLD);
        MatStack_ResetMode();

        // Looking along +z from the origin, 90 degrees across, near 1, far 100.
        D3DMATRIX view = {};
        view._11 = view._22 = view._33 = view._44 = 1.0f;
        D3DMATRIX projection = {};
        const float zNear = 1.0f, zFar = 100.0f;
        projection._11 = projection._22 = 1.0f;
        projection._33 = zFar / (zFar - zNear);
        projection._34 = 1.0f;
        projection._43 = -zNear * projection._33;
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

        // Light 0 along +z, into the picture: dim ambient, diffuse short of saturation.
        Scene_InitLightsAndFog();
        Lights_Reset();
        const float ambient[4] = {1.0f, 0.2f, 0.2f, 0.2f};
        const float diffuse[4] = {1.0f, 0.8f, 0.8f, 0.8f};
        const float specular[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        Lights_SetAmbient(0, ambient);
        Lights_SetDiffuse(0, diffuse);
        Lights_SetSpecular(0, specular);
        Vec3_Set(&gLightDir, 0.0f, 0.0f, 1.0f);
        Lights_Apply();
    }

    void TearDown() override {
        MatStack_Free();
        GlDeviceTest::TearDown();
    }

    void Clear(D3DCOLOR colour) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, colour,
                      1.0f, 0);
    }

    void Draw(CMesh& mesh) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        mesh.Draw();
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    // A strip of four vertices from (x1, y1, z1) to (x2, y2, z2) across, 4 units high,
    // texture u along the strip and v downwards, one normal for all.
    static void AddPanel(CMesh& mesh, float x1, float z1, float x2, float z2, Vec3 normal) {
        mesh.AddVertex(x1, 2.0f, z1, normal.x, normal.y, normal.z, 0.0f, 0.0f, 0);
        mesh.AddVertex(x2, 2.0f, z2, normal.x, normal.y, normal.z, 1.0f, 0.0f, 0);
        mesh.AddVertex(x1, -2.0f, z1, normal.x, normal.y, normal.z, 0.0f, 1.0f, 0);
        mesh.AddVertex(x2, -2.0f, z2, normal.x, normal.y, normal.z, 1.0f, 1.0f, 0);
    }

    static void AddStrip(CMesh& mesh, uint16_t first) {
        mesh.BeginPrimitive(D3DPT_TRIANGLESTRIP);
        for (uint16_t i = 0; i < 4; ++i)
            mesh.indices.Add((uint16_t)(first + i));
        mesh.EndPrimitive();
    }
};

TEST_F(MeshGlTest, ATexturedLitMeshShowsItsLightAndItsTexture) {
    // A folded card: the left panel faces the camera and the light; the right one turns
    // 45 degrees away from both.
    CMesh card;
    const float s = 0.70710678f;
    AddPanel(card, -2.0f, 5.0f, 0.0f, 5.0f, Vec3{0.0f, 0.0f, -1.0f});
    AddPanel(card, 0.0f, 5.0f, 2.0f, 7.0f, Vec3{s, 0.0f, -s});
    card.UploadVertices();
    AddStrip(card, 0);
    AddStrip(card, 4);

    const std::vector<uint8_t> tga = CheckerTga();
    Texture checker;
    ASSERT_EQ(checker.CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_A8R8G8B8), S_OK);
    ASSERT_NE(checker.GetDeviceTexture(), nullptr);
    card.InitMaterialEx(0xFFFFFF, 0.0f, 0.0f, &checker, 1.0f);

    Clear(0xFF000000);
    Draw(card);
    const std::vector<DWORD> pixels = ReadBack();

    // Lit colour: ambient 0.2 x 0.7 plus diffuse 0.8 x the cosine of the light on the panel,
    // times the texel (white or half grey).
    const DWORD frontWhite = Pixel(pixels, 22, 25), frontGrey = Pixel(pixels, 29, 25);
    const DWORD frontGreyBelow = Pixel(pixels, 22, 38), frontWhiteBelow = Pixel(pixels, 29, 38);
    const DWORD sideWhite = Pixel(pixels, 34, 25), sideGrey = Pixel(pixels, 39, 25);
    const int front = (int)std::lround((0.14f + 0.8f) * 255.0f);
    const int side = (int)std::lround((0.14f + 0.8f * s) * 255.0f);
    struct {
        const char* name;
        DWORD got;
        int expected;
    } samples[] = {
        {"front, white texel", frontWhite, front},
        {"front, grey texel", frontGrey, front * 128 / 255},
        {"front, lower left: grey", frontGreyBelow, front * 128 / 255},
        {"front, lower right: white", frontWhiteBelow, front},
        {"side, white texel", sideWhite, side},
        {"side, grey texel", sideGrey, side * 128 / 255},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        EXPECT_NEAR(Channel(sample.got, 16), sample.expected, 6) << std::hex << sample.got;
        EXPECT_EQ(Channel(sample.got, 16), Channel(sample.got, 0)) << "grey light, grey texels";
    }
    // The side away from the light is darker; the checker shows on both sides.
    EXPECT_GT(Channel(frontWhite, 8), Channel(sideWhite, 8) + 20);
    EXPECT_GT(Channel(frontWhite, 8), Channel(frontGrey, 8) + 60);
    EXPECT_GT(Channel(sideWhite, 8), Channel(sideGrey, 8) + 40);
    // Around the card the clear colour stays.
    EXPECT_EQ(Pixel(pixels, 5, 5), 0u);
    EXPECT_EQ(Pixel(pixels, 50, 32), 0u);
    checker.Release();
}

TEST_F(MeshGlTest, FogTurnsAFarObjectTowardsTheFogColour) {
    ASSERT_TRUE(gDeviceCaps.RasterCaps & D3DPRASTERCAPS_FOGTABLE);
    const DWORD fogColour = 0x2040C0;
    Fog_Apply();
    Fog_SetColor(0xFF000000 | fogColour);
    Fog_SetRange(5.0f, 30.0f);
    Fog_Enable();

    CMesh quad;
    AddPanel(quad, -2.0f, 0.0f, 2.0f, 0.0f, Vec3{0.0f, 0.0f, -1.0f});
    quad.UploadVertices();
    AddStrip(quad, 0);
    quad.InitMaterialEx(0xFFFFFF, 0.0f, 0.0f, nullptr, 1.0f);

    struct {
        const char* name;
        float distance;
        DWORD centre;
    } views[] = {{"near", 6.0f, 0}, {"far", 25.0f, 0}};
    for (auto& view : views) {
        MatStack_LoadIdentity();
        MatStack_Translate(0.0f, 0.0f, view.distance);
        Clear(0xFF000000);
        Draw(quad);
        view.centre = Pixel(ReadBack(), 32, 32);
        EXPECT_NE(view.centre, 0u) << view.name << ": the quad covers the centre";
    }
    const DWORD lit = 0xF0F0F0; // (0.14 + 0.8) x white
    // Linear in the distance from the eye: near keeps (30 - 6) / 25 = 0.96 of the object's
    // colour, far only (30 - 25) / 25 = 0.2.
    EXPECT_LT(Distance(views[0].centre, Mix(lit, fogColour, 0.96f)), 9)
        << std::hex << views[0].centre;
    EXPECT_LT(Distance(views[1].centre, Mix(lit, fogColour, 0.2f)), 9)
        << std::hex << views[1].centre;
    EXPECT_LT(Distance(views[1].centre, fogColour), Distance(views[0].centre, fogColour))
        << std::hex << views[1].centre;
    EXPECT_LT(Distance(views[1].centre, fogColour), Distance(views[1].centre, lit));

    // Without fog the far quad keeps its colour.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    Clear(0xFF000000);
    Draw(quad);
    EXPECT_LT(Distance(Pixel(ReadBack(), 32, 32), lit), 12);
}

} // namespace
