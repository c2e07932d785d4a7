// The sprite module headless: the four vertices each draw writes (positions, texture
// coordinates, colours), the calls it records, and what it does without its buffer.
#include "graphics/sprite.h"

#include "graphics/matstack.h"
#include "graphics/texture.h"
#include "tests/graphics/resourcetestdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using resourcetest::Tga24;

class SpriteTest : public resourcetest::ResourceDeviceTest {
protected:
    Texture texture; // 64 x 32
    std::string textureId;
    std::string bufferId;

    void SetUp() override {
        ResourceDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Sprite_Create(), S_OK);
        bufferId = MadeId("CreateVertexBuffer(1280, 0x0, 0x1c4, 0)");
        ASSERT_FALSE(bufferId.empty()) << "40 screen vertices, no usage, default pool";
        LoadTexture(&texture, 64, 32);
        textureId = MadeId("CreateTexture(64, 32");
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        Recorder()->ClearCalls();
    }

    void TearDown() override {
        if (device)
            device->EndScene();
        texture.Release();
        Sprite_Release();
        ResourceDeviceTest::TearDown();
    }

    void LoadTexture(Texture* into, uint32_t width, uint32_t height) {
        const std::vector<uint8_t> tga =
            Tga24(width, height, [](uint32_t, uint32_t) { return 0xFFFFFFu; });
        ASSERT_EQ(into->CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_UNKNOWN), S_OK);
        ASSERT_NE(into->GetDeviceTexture(), nullptr);
    }

    // The first four vertices of the sprite buffer.
    std::vector<ScreenVertex> Quad() {
        std::vector<ScreenVertex> quad(4);
        BYTE* data = nullptr;
        if (!gSpriteVB || gSpriteVB->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK)
            return {};
        std::memcpy(quad.data(), data, 4 * sizeof(ScreenVertex));
        gSpriteVB->Unlock();
        return quad;
    }

    int Draws() { return (int)Calls("Draw").size(); }
};

struct SExpected {
    float x, y, u, v;
};

void ExpectQuad(const std::vector<ScreenVertex>& quad, const SExpected (&expected)[4],
                D3DCOLOR diffuse, D3DCOLOR specular, float tolerance = 0.0f) {
    ASSERT_EQ(quad.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        EXPECT_NEAR(quad[k].x, expected[k].x, tolerance);
        EXPECT_NEAR(quad[k].y, expected[k].y, tolerance);
        EXPECT_EQ(quad[k].z, 0.0f);
        EXPECT_EQ(quad[k].rhw, 1.0f);
        EXPECT_FLOAT_EQ(quad[k].u, expected[k].u);
        EXPECT_FLOAT_EQ(quad[k].v, expected[k].v);
        EXPECT_EQ(quad[k].diffuse, diffuse);
        EXPECT_EQ(quad[k].specular, specular);
    }
}

TEST_F(SpriteTest, DrawCoversTheImageSizeWithHalfTexelCoordinates) {
    Sprite_SetColors(0x80FF4020, 0xFF303030);
    Sprite_Draw(&texture, 10.0f, 10.0f);
    const float u0 = 0.5f / 64, u1 = 1.0f + 0.5f / 64, v0 = 0.5f / 32, v1 = 1.0f + 0.5f / 32;
    // Strip order: left bottom, right bottom, left top, right top.
    ExpectQuad(Quad(), {{10, 42, u0, v1}, {74, 42, u1, v1}, {10, 10, u0, v0}, {74, 10, u1, v0}},
               0x80FF4020, 0xFF303030);

    // The depth test is off for the draw only; the texture goes again afterwards.
    const std::vector<std::string> expected = {
        "SetTexture(0, " + textureId + ")",
        "SetRenderState(7, 0)",
        "SetStreamSource(0, " + bufferId + ", 32)",
        "SetVertexShader(0x1c4)",
        "DrawPrimitive(5, 0, 2, fvf 0x1c4, stream " + bufferId + "/32, texture0 " + textureId + ")",
        "SetTexture(0, #0)",
        "SetRenderState(7, 1)",
    };
    std::vector<std::string> calls;
    for (const std::string& line : Recorder()->Calls())
        if (line.rfind("Set", 0) == 0 || line.rfind("Draw", 0) == 0)
            calls.push_back(line);
    EXPECT_EQ(calls, expected);
}

TEST_F(SpriteTest, DrawTakesTheImageSizeAndTheDeviceSizeApart) {
    // A 300 x 200 image on a device that wants powers of two lies in a 256 x 128 texture:
    // the sprite keeps the image's size, its coordinates the texture's texels.
    D3DCAPS8 caps = {};
    device->GetDeviceCaps(&caps);
    caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    D3D8Test_SetCaps(&caps);
    Texture wide;
    LoadTexture(&wide, 300, 200);
    ASSERT_EQ(wide.width, 256u);
    ASSERT_EQ(wide.height, 128u);
    Sprite_Draw(&wide, 0.0f, 0.0f);
    const float u0 = 0.5f / 256, u1 = 1.0f + 0.5f / 256, v0 = 0.5f / 128, v1 = 1.0f + 0.5f / 128;
    ExpectQuad(Quad(), {{0, 200, u0, v1}, {300, 200, u1, v1}, {0, 0, u0, v0}, {300, 0, u1, v0}},
               0xFFFFFFFF, 0xFF000000);
    device->SetTexture(0, nullptr);
    wide.Release();
}

TEST_F(SpriteTest, DrawStretchedAndFillRectCoverTheirRectangles) {
    const float u0 = 0.5f / 64, u1 = 1.0f + 0.5f / 64, v0 = 0.5f / 32, v1 = 1.0f + 0.5f / 32;
    Sprite_SetColors(0xFF00FF00, 0xFF101010);
    Sprite_DrawStretched(&texture, -5.5f, 20.0f, 100.0f, 7.25f);
    ExpectQuad(Quad(),
               {{-5.5f, 27.25f, u0, v1},
                {94.5f, 27.25f, u1, v1},
                {-5.5f, 20, u0, v0},
                {94.5f, 20, u1, v0}},
               0xFF00FF00, 0xFF101010);

    // A filled rectangle takes its own colour and a black specular, whatever the sprite
    // colours are, and draws without texture.
    Recorder()->ClearCalls();
    Sprite_FillRect(0.0f, 0.0f, 64.0f, 48.0f, 0xBF000000);
    ExpectQuad(Quad(), {{0, 48, 0, 1}, {64, 48, 1, 1}, {0, 0, 0, 0}, {64, 0, 1, 0}}, 0xBF000000,
               0xFF000000);
    const std::vector<std::string> draws = Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("texture0 #0"), std::string::npos) << draws[0];
    EXPECT_EQ(Calls("SetTexture(0, #0)").size(), 2u);
}

TEST_F(SpriteTest, DrawRotatedTurnsTheSquareCounterClockwise) {
    const float r = 10.0f * std::sqrt(2.0f); // side 20
    const float pi = 3.14159265358979f;
    struct SCase {
        const char* name;
        float angle;
        SExpected strip[4];
    } cases[] = {
        // Upright: v = 0 along the top; the strip runs left bottom, right bottom, left top,
        // right top as the other sprites do.
        {"angle 0", 0.0f, {{90, 60, 0, 1}, {110, 60, 1, 1}, {90, 40, 0, 0}, {110, 40, 1, 0}}},
        // A quarter turn to the left: the picture's top edge lies along the left side.
        {"a quarter turn",
         pi / 2,
         {{110, 60, 0, 1}, {110, 40, 1, 1}, {90, 60, 0, 0}, {90, 40, 1, 0}}},
        // Half a turn: upside down.
        {"half a turn", pi, {{110, 40, 0, 1}, {90, 40, 1, 1}, {110, 60, 0, 0}, {90, 60, 1, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite_DrawRotated(&texture, 100.0f, 50.0f, r, c.angle);
        ExpectQuad(Quad(), c.strip, 0xFFFFFFFF, 0xFF000000, 1e-4f);
    }
    EXPECT_EQ(Calls("DrawPrimitive(5, 0, 2").size(), 3u);
}

TEST_F(SpriteTest, NothingIsDrawnWithoutBufferOrTexture) {
    Texture empty; // never loaded: no device texture, no size
    Sprite_Draw(nullptr, 0, 0);
    Sprite_DrawStretched(nullptr, 0, 0, 10, 10);
    Sprite_DrawRotated(nullptr, 0, 0, 10, 0);
    Sprite_Draw(&empty, 0, 0);
    Sprite_DrawRotated(&empty, 0, 0, 10, 0);
    EXPECT_EQ(Draws(), 0);

    // Between an invalidation and the next restore there is no buffer.
    Sprite_Release();
    Sprite_Draw(&texture, 0, 0);
    Sprite_FillRect(0, 0, 10, 10, 0xFFFFFFFF);
    Sprite_DrawRotated(&texture, 0, 0, 10, 0);
    EXPECT_EQ(Draws(), 0);

    // A creation the device cannot make leaves the module without buffer, and quiet.
    IDirect3DDevice8* saved = gD3DDevice;
    gD3DDevice = nullptr;
    EXPECT_EQ(Sprite_Create(), E_FAIL);
    gD3DDevice = saved;
    EXPECT_EQ(gSpriteVB, nullptr);
    Sprite_FillRect(0, 0, 10, 10, 0xFFFFFFFF);
    EXPECT_EQ(Draws(), 0);
}

TEST_F(SpriteTest, CreatePutsBackTheColoursAndTheScreen) {
    Sprite_SetColors(0x11223344, 0x55667788);
    gSpriteVirtualScreen = 1;
    // A second creation without release in between replaces the buffer (the device's
    // count of objects at the end shows that none leaked).
    ASSERT_EQ(Sprite_Create(), S_OK);
    EXPECT_EQ(gSpriteDiffuse, 0xFFFFFFFFu);
    EXPECT_EQ(gSpriteSpecular, 0xFF000000u);
    EXPECT_EQ(gSpriteVirtualScreen, 0);
}

TEST_F(SpriteTest, TheVirtualScreenMapsIntoTheView) {
    // 640 x 480 into a view of 320 pixels across at (100, 50): half the size, moved.
    const SViewRect savedView = gViewRect;
    gViewRect = SViewRect{100, 50, 320, 240};
    gSpriteVirtualScreen = 1;
    Sprite_FillRect(0.0f, 0.0f, 640.0f, 480.0f, 0xFF00FF00);
    ExpectQuad(Quad(), {{100, 290, 0, 1}, {420, 290, 1, 1}, {100, 50, 0, 0}, {420, 50, 1, 0}},
               0xFF00FF00, 0xFF000000);
    Sprite_DrawRotated(&texture, 320.0f, 240.0f, 20.0f * std::sqrt(2.0f), 0.0f);
    ExpectQuad(Quad(), {{250, 180, 0, 1}, {270, 180, 1, 1}, {250, 160, 0, 0}, {270, 160, 1, 0}},
               0xFFFFFFFF, 0xFF000000, 1e-4f);
    gSpriteVirtualScreen = 0;
    gViewRect = savedView;
}

TEST_F(SpriteTest, TheBufferFollowsADeviceReset) {
    // The main glue makes the buffer at every restore and frees it at every invalidation:
    // a default-pool buffer left alive would make the reset fail.
    ASSERT_EQ(device->EndScene(), D3D_OK);
    SDeviceHooks hooks = {};
    hooks.initResources = Resources_InitDeviceObjects;
    hooks.restoreResources = Resources_RestoreDeviceObjects;
    hooks.invalidateResources = Resources_InvalidateDeviceObjects;
    hooks.deleteResources = Resources_DeleteDeviceObjects;
    hooks.restoreMain = Sprite_Create;
    hooks.invalidateMain = [] {
        Sprite_Release();
        return (HRESULT)0;
    };
    hooks.showErrorReport = [](const char* text) { resourcetest::FatalReports().push_back(text); };
    hooks.closeWindow = [](HWND) {};
    Device_SetHooks(hooks);
    Sprite_SetColors(0x12345678, 0x9ABCDEF0);

    ResetDevice();
    ASSERT_NE(gSpriteVB, nullptr);
    EXPECT_EQ(gSpriteDiffuse, 0xFFFFFFFFu);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Recorder()->ClearCalls();
    Sprite_Draw(&texture, 1.0f, 2.0f);
    EXPECT_EQ(Calls("DrawPrimitive(5, 0, 2").size(), 1u);
    ExpectQuad(Quad(),
               {{1, 34, 0.5f / 64, 1 + 0.5f / 32},
                {65, 34, 1 + 0.5f / 64, 1 + 0.5f / 32},
                {1, 2, 0.5f / 64, 0.5f / 32},
                {65, 2, 1 + 0.5f / 64, 0.5f / 32}},
               0xFFFFFFFF, 0xFF000000);
    EXPECT_TRUE(resourcetest::FatalReports().empty());
}

} // namespace
