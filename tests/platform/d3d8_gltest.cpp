// The Direct3D 8 device over OpenGL, drawn into a small window and read back through
// CopyRects. Mesa's software renderer gives exact pixels, so the checks pin the mapping
// of pixel centres, the winding that culling removes, alpha test, blending and depth.
// Without a display they choose SDL's offscreen driver themselves; under Xvfb they use it.
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8test.h"
#include "tests/support/gltestdevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Draws small scenes with a Direct3D 8 device into a 64 x 64 back buffer and compares the pixels
// read back with values worked out by hand. The fixture makes a new device for each test and
// offers helpers for quads, triangles and textures; a test sets states, draws, reads back and
// looks up pixels. A second fixture adds lit vertices, a light and a material. States last from
// one table case to the next, so a case has to set what it depends on. A bound texture is held by
// the device, so tests unbind it before they expect its last Release to return 0.
const int kSize = 64;

// The field order is the one kScreenFvf prescribes: position with rhw, diffuse, specular, one pair
// of texture coordinates. Its size, 32 bytes, is passed as the stride, so a change here needs the
// matching change in the format.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
const DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
// The flags are 0x004 for the position, 0x040 for diffuse, 0x080 for specular and 0x100 for one
// texture set, together 0x1C4.
static_assert(kScreenFvf == 0x1C4, "the game's screen vertex");

// Goes through the world, view and projection matrices, unlike ScreenVertex. It has no normal, so
// the tests that draw it turn lighting off.
struct PlainVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
const DWORD kPlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class D3D8GlTest : public ::testing::Test {
protected:
    // Runs once per test suite before the first device is made; the suite of the derived light
    // fixture calls it again.
    static void SetUpTestSuite() { testsupport::CGlTestDevice::ChooseVideoDriver(); }

    testsupport::CGlTestDevice gl;
    // Plain copies of the pointers in gl, which ends them in Destroy. A test that takes a
    // reference of its own has to give it back before TearDown.
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};

    void SetUp() override {
        gl.Create(kSize, kSize);
        // A failed ASSERT inside Create leaves just Create, so the failure has to be asked for
        // here; going on would use a device that was never made.
        if (HasFatalFailure())
            return;
        d3d = gl.d3d;
        device = gl.device;
        parameters = gl.parameters;
        // Untextured drawing takes colour and alpha from the vertices, as the game's 2D does.
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Direct3D's default at stage 0 selects the first alpha argument, the texture. Modulating
        // brings in the vertex alpha that the alpha test and blending tests depend on.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetVertexShader(kScreenFvf);
        // Depth 1.0 is the far end, so a first draw at any smaller z passes the depth test;
        // stencil starts from 0.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                      1.0f, 0);
    }

    void TearDown() override { gl.Destroy(); }

    // The back buffer as A8R8G8B8 values, top row first.
    std::vector<DWORD> ReadBack() { return gl.ReadBack(); }

    DWORD Pixel(const std::vector<DWORD>& pixels, int x, int y) {
        // The odd value makes a comparison fail when nothing was read back, instead of indexing an
        // empty vector. x and y must lie within 0..63, which is not checked.
        return pixels.empty() ? 0xDEADBEEF : pixels[(size_t)y * kSize + (size_t)x];
    }

    // A quad as a strip, clockwise on screen.
    void DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.5f,
                  D3DCOLOR specular = 0) {
        // Upper left, upper right, lower left, lower right: two triangles that share the middle
        // edge. The first runs clockwise on screen, so the quad survives the default culling of
        // counter-clockwise faces. With rhw 1 the coordinates are pixels and z goes to the depth
        // buffer as given.
        ScreenVertex v[4] = {{x1, y1, z, 1.0f, colour, specular, 0.0f, 0.0f},
                             {x2, y1, z, 1.0f, colour, specular, 1.0f, 0.0f},
                             {x1, y2, z, 1.0f, colour, specular, 0.0f, 1.0f},
                             {x2, y2, z, 1.0f, colour, specular, 1.0f, 1.0f}};
        // An ASSERT in a helper ends just the helper; the calling test goes on and fails at its
        // pixel checks as well.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    // A quad with its own texture coordinates.
    void DrawQuadUV(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2,
                    D3DCOLOR colour = 0xFFFFFFFF, D3DCOLOR specular = 0) {
        // The same corner order as DrawQuad, at a fixed depth of 0.5. Coordinates beyond 1 are
        // allowed and reach the address modes.
        ScreenVertex v[4] = {{x1, y1, 0.5f, 1.0f, colour, specular, u1, v1},
                             {x2, y1, 0.5f, 1.0f, colour, specular, u2, v1},
                             {x1, y2, 0.5f, 1.0f, colour, specular, u1, v2},
                             {x2, y2, 0.5f, 1.0f, colour, specular, u2, v2}};
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    // A managed texture whose levels are filled row by row from texels (each level's
    // texels follow the previous level's; bytesPerTexel wide).
    IDirect3DTexture8* MakeTexture(UINT width, UINT height, UINT levels, D3DFORMAT format,
                                   const void* texels, UINT bytesPerTexel) {
        // The caller receives the one reference from CreateTexture and has to release it. On
        // failure the result is null, and callers check for that before drawing.
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(
            device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture),
            D3D_OK);
        if (!texture)
            return nullptr;
        const BYTE* from = static_cast<const BYTE*>(texels);
        // The count is asked from the texture because levels may be 0, which stands for the full
        // chain: a 4 x 4 texture then has 3 levels and needs 16 + 4 + 1 = 21 texels.
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc;
            texture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT locked;
            EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
            // Rows in the locked level lie Pitch bytes apart, which can be more than the row's own
            // bytes, while the source is packed tightly. So each row is copied alone, and from
            // runs on into the next level.
            for (UINT y = 0; y < desc.Height; ++y, from += desc.Width * bytesPerTexel)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, from,
                            desc.Width * bytesPerTexel);
            texture->UnlockRect(level);
        }
        return texture;
    }

    // Stage 0 shows the texture alone (colour and alpha).
    void ShowTextureOnly() {
        // With both operations selecting the first argument, the vertex colour and alpha no longer
        // count, and the quads can simply be drawn in white.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }

    void DrawTriangle(const ScreenVertex (&v)[3]) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
};

using testsupport::ArgbNear;

TEST_F(D3D8GlTest, ClearFillsTheViewportWhateverTheWriteMasks) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF204060u);
    EXPECT_EQ(Pixel(pixels, kSize - 1, kSize - 1), 0xFF204060u);

    // Only the viewport is cleared, and the colour write mask does not hold it back.
    D3DVIEWPORT8 viewport = {16, 8, 32, 16, 0.0f, 1.0f};
    // The viewport covers columns 16 to 47 and rows 8 to 23, so 48 and 24 are the first
    // coordinates outside.
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // And a rectangle is cut to the viewport.
    D3DRECT rect = {0, 0, 20, 10};
    // The rectangle reaches from 0,0 to 20,10 with right and bottom excluded. Cut to the viewport,
    // columns 16 to 19 and rows 8 and 9 remain.
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    pixels = ReadBack();
    // The points sit in pairs on both sides of an edge: 15 and 16 at the left, row 7 and 8 at the
    // top, 19 and 20 at the end of the rectangle, 47 and 48 at the right, row 23 and 24 at the
    // bottom.
    EXPECT_EQ(Pixel(pixels, 15, 8), 0xFF204060u);
    EXPECT_EQ(Pixel(pixels, 16, 7), 0xFF204060u);
    EXPECT_EQ(Pixel(pixels, 16, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 19, 9), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 20, 9), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 47, 23), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 48, 23), 0xFF204060u);
    EXPECT_EQ(Pixel(pixels, 47, 24), 0xFF204060u);

    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D8GlTest, PretransformedVerticesHitPixelCentres) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Pixel centres lie on whole coordinates, and a centre on the left or top edge counts as
    // inside, one on the right or bottom edge does not. From 10 to 14 that covers 10, 11, 12 and
    // 13; from 9.5 to 13.5 it covers the same four, so both cases expect one picture.
    struct {
        const char* name;
        float x1, y1, x2, y2;
    } cases[] = {
        {"integer edges", 10.0f, 20.0f, 14.0f, 23.0f},
        {"edges shifted by half a pixel (texel-exact sprites)", 9.5f, 19.5f, 13.5f, 22.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawQuad(c.x1, c.y1, c.x2, c.y2, 0xFFFF0000);
        std::vector<DWORD> pixels = ReadBack();
        // Pixels 10..13 across and 20..22 down, nothing around them; row 20 counts from
        // the top.
        for (int y = 18; y < 26; ++y) {
            // The 8 x 8 window leaves a margin of two or three pixels around the 4 x 3 block, so a
            // shift or an extra row or column shows up.
            for (int x = 8; x < 16; ++x) {
                bool inside = x >= 10 && x <= 13 && y >= 20 && y <= 22;
                EXPECT_EQ(Pixel(pixels, x, y), inside ? 0xFFFF0000u : 0xFF000000u)
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(D3D8GlTest, AlphaTestDropsPixelsAtOrBelowTheReference) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Three quads side by side with alpha 0x40, 0xC0 and 0x80, against a reference of 0x80.
    DrawQuad(0, 0, 16, 16, 0x40FFFFFF);
    DrawQuad(16, 0, 32, 16, 0xC0FFFFFF);
    DrawQuad(32, 0, 48, 16, 0x80FFFFFF);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 8), 0xFF000000u);
    // Drawn with alpha 0xC0 but read back as 0xFF: the back buffer keeps no alpha of its own.
    EXPECT_EQ(Pixel(pixels, 24, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 40, 8), 0xFF000000u); // equal to the reference: not greater
}

TEST_F(D3D8GlTest, BlendingMixesWithSourceAlpha) {
    // The blue background is the destination of the blend, so its share in the result can be told
    // from the red source.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawQuad(0, 0, 32, 32, 0x80FF0000);
    // Without blending (the default) the colour replaces what is there.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(32, 0, 64, 32, 0x80FF0000);
    std::vector<DWORD> pixels = ReadBack();
    // Alpha 0x80 is 128 / 255, about 0.502. Red becomes 255 * 0.502 = 128 (0x80) and the blue
    // background keeps 255 * 0.498 = 127 (0x7F).
    EXPECT_TRUE(ArgbNear(Pixel(pixels, 16, 16), 0xFF80007F, 2))
        << std::hex << Pixel(pixels, 16, 16);
    EXPECT_EQ(Pixel(pixels, 48, 16), 0xFFFF0000u);
}

TEST_F(D3D8GlTest, CullingRemovesTheNamedWindingOnScreen) {
    // On screen (y down): top-left, top-right, bottom-left runs clockwise.
    const ScreenVertex clockwise[3] = {{4, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                       {28, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                       {4, 28, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
    // Swapping two corners reverses the winding but covers the same area, so one point, 8,8,
    // serves both triangles.
    const ScreenVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct {
        const char* name;
        DWORD cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    } cases[] = {
        {"default CCW", D3DCULL_CCW, true, false},
        {"CW (the game's setting)", D3DCULL_CW, false, true},
        {"none", D3DCULL_NONE, true, true},
    };
    DWORD defaultCull = 0;
    // Read before the loop sets the state for the first time, or it would not show the default.
    device->GetRenderState(D3DRS_CULLMODE, &defaultCull);
    EXPECT_EQ(defaultCull, (DWORD)D3DCULL_CCW);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawTriangle(clockwise);
        EXPECT_EQ(Pixel(ReadBack(), 8, 8), c.clockwiseDrawn ? 0xFF00FF00u : 0xFF000000u);
        // Without this clear the first triangle would still be there and hide that the second one
        // was culled.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawTriangle(counterClockwise);
        EXPECT_EQ(Pixel(ReadBack(), 8, 8), c.counterClockwiseDrawn ? 0xFF00FF00u : 0xFF000000u);
    }
}

TEST_F(D3D8GlTest, TransformedTrianglesAndAMirroredView) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // World and projection stay at their default, the identity, so the view matrix alone decides
    // where the triangle lands.
    device->SetVertexShader(kPlainFvf);
    // Clip space: top-left, top-right, bottom-left of the left upper quarter: clockwise.
    const PlainVertex triangle[3] = {{-1.0f, 1.0f, 0.5f, 0xFFFFFF00},
                                     {0.0f, 1.0f, 0.5f, 0xFFFFFF00},
                                     {-1.0f, 0.0f, 0.5f, 0xFFFFFF00}};
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    D3DMATRIX mirror = identity;
    // Negating x moves the triangle from the upper left to the upper right and reverses its
    // winding. Pixel 8 from the left becomes pixel 63 - 8 = 55, which is kSize - 9.
    mirror._11 = -1.0f;
    struct {
        const char* name;
        const D3DMATRIX* view;
        int x, y;
        bool drawn;
    } cases[] = {
        {"identity view: upper left, kept", &identity, 8, 8, true},
        {"mirrored x: upper right, now counter-clockwise, culled", &mirror, kSize - 9, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetTransform(D3DTS_VIEW, c.view);
        // Set anew for each case because the second half of the loop body leaves culling off.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(PlainVertex)),
                  D3D_OK);
        device->EndScene();
        std::vector<DWORD> pixels = ReadBack();
        EXPECT_EQ(Pixel(pixels, c.x, c.y), c.drawn ? 0xFFFFFF00u : 0xFF000000u);
        // The same triangle with culling off shows where it lies.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(PlainVertex));
        device->EndScene();
        EXPECT_EQ(Pixel(ReadBack(), c.x, c.y), 0xFFFFFF00u);
    }
}

TEST_F(D3D8GlTest, DepthRunsZeroToOneAndSpecularAdds) {
    // The nearer quad is drawn first. If the second one, farther away, replaced it, the depth
    // comparison would be missing or reversed.
    DrawQuad(0, 0, 32, 32, 0xFF00FF00, 0.2f);
    DrawQuad(0, 0, 32, 32, 0xFFFF0000, 0.8f); // behind: less-equal keeps the nearer
    DrawQuad(0, 32, 32, 64, 0xFFFF0000, 0.999f);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // Diffuse gives red 0x40 and specular green 0x40; added together they are 0x404000.
    DrawQuad(32, 0, 64, 32, 0xFF400000, 0.5f, 0x00004000);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 16, 16), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 16, 48), 0xFFFF0000u); // still in front of the cleared 1.0
    EXPECT_TRUE(ArgbNear(Pixel(pixels, 48, 16), 0xFF404000, 1))
        << std::hex << Pixel(pixels, 48, 16);
}

TEST_F(D3D8GlTest, ForcedLossAndResetRestoreTheDefaults) {
    // Moved away from the default so that the value read after the reset shows that the reset put
    // it back.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // While the device counts as lost, even Reset is refused. It has to change to
    // D3DERR_DEVICENOTRESET before a reset can work.
    D3D8Test_SetDeviceLoss(D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    // A held back buffer blocks the reset.
    IDirect3DSurface8* back = nullptr;
    // GetBackBuffer hands out a reference, and the reset fails until it is released.
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    back->Release();
    // One forced failure: the next Reset returns an error and the one after it succeeds, with
    // nothing else changed between the two calls.
    D3D8Test_FailResets(1);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, (DWORD)D3DCULL_CCW);
    // It still draws.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    // A clear is enough here and avoids DrawQuad, because the states from SetUp were dropped by
    // the reset too.
    EXPECT_EQ(Pixel(ReadBack(), 5, 5), 0xFF102030u);
}

TEST_F(D3D8GlTest, ReferenceCountsKeepTheDeviceAlive) {
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc;
    depth->GetDesc(&desc);
    // The stencil tests in this file write values up to 255, so they need the 8 stencil bits of
    // this format.
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_EQ(desc.Width, (UINT)kSize);
    // Two surfaces out: the device's own reference plus one each.
    EXPECT_EQ(device->AddRef(), 4u);
    EXPECT_EQ(device->Release(), 3u);
    depth->Release();
    // The count of 0 means the image surface is gone, and with it the reference it held on the
    // device.
    EXPECT_EQ(image->Release(), 0u);
    // Only the test's reference is left (TearDown expects 0 from its Release).
    EXPECT_EQ(device->AddRef(), 2u);
    device->Release();
}

TEST_F(D3D8GlTest, DisplayModesAndFormatsOfTheRealDisplay) {
    ASSERT_GE(d3d->GetAdapterCount(), 1u);
    ASSERT_GE(d3d->GetAdapterModeCount(0), 1u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u); // offscreen: the window's size stands in for 0 x 0
    EXPECT_GT(mode.Height, 0u);
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    // The desktop format is asked for as both display and back buffer format, windowed, since that
    // pair needs no conversion.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, desktop.Format, desktop.Format, TRUE),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, desktop.Format, desktop.Format, TRUE),
              D3DERR_NOTAVAILABLE);
    struct {
        D3DFORMAT depth;
        HRESULT expected;
    } depths[] = {{D3DFMT_D16, D3D_OK},
                  {D3DFMT_D24X8, D3D_OK},
                  {D3DFMT_D24S8, D3D_OK},
                  {D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
                  {D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
                  {D3DFMT_D32, D3DERR_NOTAVAILABLE}};
    for (const auto& d : depths) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, d.depth),
                  d.expected)
            << d.depth;
    }
    // The same question got D3D_OK in the table above; with the stencil bits forced to 0 the
    // format must be refused.
    D3D8Test_SetStencilBits(0);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    D3D8Test_SetTextureMemory(2000000);
    EXPECT_EQ(device->GetAvailableTextureMem(), 2000000u);
    D3DCAPS8 caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    // The real capabilities are copied and one field is set to 0. That field was just seen with a
    // bit set, so a 0 read back can come from the forced copy alone.
    caps.Caps2 = 0;
    D3D8Test_SetCaps(&caps);
    D3DCAPS8 forced;
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &forced);
    EXPECT_EQ(forced.Caps2, 0u);
}

TEST_F(D3D8GlTest, ATestListOfModesStandsInForTheDisplaysOwn) {
    // Remembered before the list is replaced, to compare with after the controls are reset.
    const UINT own = d3d->GetAdapterModeCount(0);
    const D3DDISPLAYMODE modes[] = {{1024, 768, 60, D3DFMT_R5G6B5},
                                    {800, 600, 75, D3DFMT_X8R8G8B8}};
    D3D8Test_SetDisplayModes(modes, 2);
    ASSERT_EQ(d3d->GetAdapterModeCount(0), 2u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Height, 600u);
    EXPECT_EQ(mode.RefreshRate, 75u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // The list has the entries 0 and 1, so index 2 is the first one past its end.
    EXPECT_EQ(d3d->EnumAdapterModes(0, 2, &mode), D3DERR_INVALIDCALL);
    // Adapters are numbered from 0, so the count itself is the first number that names none.
    EXPECT_EQ(d3d->GetAdapterModeCount(d3d->GetAdapterCount()), 0u) << "no such adapter";
    D3D8Test_ResetControls();
    EXPECT_EQ(d3d->GetAdapterModeCount(0), own);
}

} // namespace

namespace {

TEST_F(D3D8GlTest, ResetToFullScreenAndBack) {
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    // Starts from the windowed parameters, so fields not set below, such as the depth format, stay
    // the same.
    D3DPRESENT_PARAMETERS full = parameters;
    full.Windowed = FALSE;
    full.BackBufferWidth = desktop.Width;
    full.BackBufferHeight = desktop.Height;
    full.BackBufferFormat = desktop.Format;
    ASSERT_EQ(device->Reset(&full), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // Released before the next Reset, which a held back buffer would block.
    back->Release();
    EXPECT_EQ(desc.Width, desktop.Width);
    EXPECT_EQ(desc.Height, desktop.Height);
    D3DDISPLAYMODE mode;
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, desktop.Width);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF305070, 1.0f, 0);
    // The last pixel of the 64 x 64 target: the clear reaches it when the buffer and the viewport
    // are back at the window's size.
    EXPECT_EQ(Pixel(ReadBack(), kSize - 1, kSize - 1), 0xFF305070u);
}

} // namespace

// --- Textures, lighting, fog, stencil, blending, buffers and state blocks --------------------

namespace {

// Floats travel through render states as their bits.
DWORD FloatState(float value) {
    DWORD bits;
    // Copies the bit pattern without converting the number: 1.0f becomes 0x3F800000. A cast would
    // cut 0.2f down to 0.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Red tells the column and green the row, in steps of 60 from 10, so each of the 16 texels is
// different and a swap of axes or channels shows. Texel 3,1 has red 190 and green 70: 0xFFBE4630.
DWORD Texel4x4(int x, int y) {
    return 0xFF000000u | (DWORD)(x * 60 + 10) << 16 | (DWORD)(y * 60 + 10) << 8 | 0x30u;
}

TEST_F(D3D8GlTest, TexturedQuadsMapTexelsToPixelsExactly) {
    DWORD texels[16];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels[y * 4 + x] = Texel4x4(x, y);
    IDirect3DTexture8* texture = MakeTexture(4, 4, 1, D3DFMT_A8R8G8B8, texels, 4);
    ASSERT_NE(texture, nullptr);
    ShowTextureOnly();
    device->SetTexture(0, texture);
    // Point sampling, each texel 4 x 4 pixels: edges half a pixel before the first pixel.
    DrawQuad(7.5f, 7.5f, 23.5f, 23.5f, 0xFFFFFFFF);
    // Linear filtering at one texel per pixel: only an exact mapping keeps every texel
    // unmixed.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // With wrapping, a sample slightly off at the border would mix in the texel from the opposite
    // edge.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // Four pixels for four texels. The centre of pixel 40 lies at (40 - 39.5) / 4 = 0.125, the
    // middle of the first texel, where linear filtering takes nothing from the neighbours.
    DrawQuad(39.5f, 39.5f, 43.5f, 43.5f, 0xFFFFFFFF);
    std::vector<DWORD> pixels = ReadBack();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "texel " << x << "," << y);
            // Red in bits 16..23 (BGRA order kept), every pixel of the texel's block.
            EXPECT_EQ(Pixel(pixels, 8 + 4 * x, 8 + 4 * y), Texel4x4(x, y));
            // 8 + 4x and 11 + 4x are the first and last pixel of a texel's block, so the two
            // checks hold opposite corners of it.
            EXPECT_EQ(Pixel(pixels, 11 + 4 * x, 11 + 4 * y), Texel4x4(x, y));
            EXPECT_EQ(Pixel(pixels, 40 + x, 40 + y), Texel4x4(x, y));
        }
    }
    // The quad fills columns 8 to 23, so 7 and 24 are its neighbours on either side.
    EXPECT_EQ(Pixel(pixels, 7, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 24, 8), 0xFF000000u);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3D8GlTest, EveryOfferedTextureFormatUploadsAsBgra) {
    // Narrow fields are widened by repeating their top bits. In 0x8410 red is 16 of 31, giving
    // 0x84, and green is 32 of 63, giving 0x82. In 0x8F00 the alpha 8 becomes 0x88, so full red
    // shows as 0x88 and the blue background keeps 0x77.
    struct {
        const char* name;
        D3DFORMAT format;
        UINT bytes;
        DWORD texel;
        DWORD expected; // blended with source alpha over a blue background
    } cases[] = {
        {"A8R8G8B8 half alpha", D3DFMT_A8R8G8B8, 4, 0x80FF0000, 0xFF80007F},
        {"X8R8G8B8 ignores its alpha byte", D3DFMT_X8R8G8B8, 4, 0x00FF8000, 0xFFFF8000},
        {"R5G6B5 widens its fields", D3DFMT_R5G6B5, 2, 0x8410, 0xFF848284},
        {"X1R5G5B5 is opaque", D3DFMT_X1R5G5B5, 2, 0x7C00, 0xFFFF0000},
        {"A1R5G5B5 transparent", D3DFMT_A1R5G5B5, 2, 0x001F, 0xFF0000FF},
        {"A1R5G5B5 opaque", D3DFMT_A1R5G5B5, 2, 0x83E0, 0xFF00FF00},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, 0x8F00, 0xFF880077},
        {"X4R4G4B4 is opaque", D3DFMT_X4R4G4B4, 2, 0x0F0F, 0xFFFF00FF},
        {"A8 is black with alpha", D3DFMT_A8, 1, 0x80, 0xFF00007F},
        {"L8 is grey", D3DFMT_L8, 1, 0x40, 0xFF404040},
        {"A8L8 grey with alpha", D3DFMT_A8L8, 2, 0xFF80, 0xFF808080},
    };
    ShowTextureOnly();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Blending reads the background, so the blue must be fresh for each case.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        DWORD texels[4] = {c.texel, c.texel, c.texel, c.texel};
        BYTE packed[16];
        // Takes the low bytes of each value, which on a little-endian machine are the texel
        // itself. Two-byte texels then lie at 0, 2, 4 and 6; the 16 bytes of packed are enough for
        // four of the widest.
        for (int i = 0; i < 4; ++i)
            std::memcpy(packed + i * c.bytes, &texels[i], c.bytes);
        IDirect3DTexture8* texture = MakeTexture(2, 2, 1, c.format, packed, c.bytes);
        ASSERT_NE(texture, nullptr);
        device->SetTexture(0, texture);
        DrawQuad(0, 0, 16, 16, 0xFFFFFFFF);
        DWORD got = Pixel(ReadBack(), 8, 8);
        EXPECT_TRUE(ArgbNear(got, c.expected, 1)) << std::hex << got;
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(D3D8GlTest, LevelsAreMipmapsAndRewrittenLevelsUploadAgain) {
    // 4 x 4 red, 2 x 2 green, 1 x 1 blue.
    std::vector<DWORD> texels(16, 0xFFFF0000);
    texels.insert(texels.end(), 4, 0xFF00FF00);
    texels.push_back(0xFF0000FF);
    // Level count 0 asks for the whole chain, and the helper fills its three levels from the one
    // vector in the order big to small.
    IDirect3DTexture8* texture = MakeTexture(4, 4, 0, D3DFMT_X8R8G8B8, texels.data(), 4);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    ShowTextureOnly();
    device->SetTexture(0, texture);
    // A 2 x 2 pixel quad takes two texels per pixel: level 1.
    struct {
        const char* name;
        DWORD mipFilter, maxMipLevel, lod;
        DWORD expected;
    } cases[] = {
        {"no mip filter: level 0", D3DTEXF_NONE, 0, 0, 0xFFFF0000},
        {"point mip filter: level 1", D3DTEXF_POINT, 0, 0, 0xFF00FF00},
        {"max mip level 2", D3DTEXF_POINT, 2, 0, 0xFF0000FF},
        {"the texture's own level of detail", D3DTEXF_POINT, 0, 2, 0xFF0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mipFilter);
        // Level numbers grow as the images shrink, so 2 rules out the two larger levels and leaves
        // the blue 1 x 1 image. SetLOD has the same effect, but belongs to the texture instead of
        // the stage.
        device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, c.maxMipLevel);
        texture->SetLOD(c.lod);
        DrawQuad(0, 0, 2, 2, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(ReadBack(), 1, 1), c.expected);
    }
    // The last case left the level of detail at 2. Level 1 would not be used then, and rewriting
    // it would not show.
    texture->SetLOD(0);
    device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    // Rewriting level 1 through its surface shows on the next draw.
    IDirect3DSurface8* level = nullptr;
    // The surface gives access to the level's memory; after UnlockRect the device has to notice
    // the change and upload the level again for the next draw.
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                0xFFFFFFFF;
    level->UnlockRect();
    level->Release();
    DrawQuad(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(ReadBack(), 1, 1), 0xFFFFFFFFu);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3D8GlTest, AddressModesWrapMirrorAndClamp) {
    // One row of two texels, so just the u direction matters and v needs no address mode.
    const DWORD texels[2] = {0xFFFF0000, 0xFF0000FF}; // red, blue
    IDirect3DTexture8* texture = MakeTexture(2, 1, 1, D3DFMT_X8R8G8B8, texels, 4);
    ASSERT_NE(texture, nullptr);
    ShowTextureOnly();
    device->SetTexture(0, texture);
    const DWORD R = 0xFFFF0000, B = 0xFF0000FF;
    struct {
        const char* name;
        DWORD address;
        // u runs from 0 to 2 over 16 pixels, so each texel is 4 pixels wide. The first two columns
        // lie inside the texture and look alike in all three modes; the last two lie beyond u = 1
        // and tell the modes apart.
        DWORD expected[4]; // the four 4-pixel columns of u 0..2
    } cases[] = {
        {"wrap", D3DTADDRESS_WRAP, {R, B, R, B}},
        {"mirror", D3DTADDRESS_MIRROR, {R, B, B, R}},
        {"clamp", D3DTADDRESS_CLAMP, {R, B, B, B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        // The half pixel offset puts pixel 1 at u = 1.5 / 8 = 0.1875, well inside the first texel.
        DrawQuadUV(-0.5f, -0.5f, 15.5f, 3.5f, 0.0f, 0.0f, 2.0f, 1.0f);
        std::vector<DWORD> pixels = ReadBack();
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Pixel(pixels, column * 4 + 1, 1), c.expected[column]) << "column " << column;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D8GlTest, StageOperationsCombineTextureDiffuseAndFactor) {
    const DWORD texel = 0xFF804020;
    IDirect3DTexture8* texture = MakeTexture(1, 1, 1, D3DFMT_A8R8G8B8, &texel, 4);
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF202020);
    const D3DCOLOR diffuse = 0xFF408080;
    // For red, texture 0x80 and diffuse 0x40: modulate gives 128 * 64 / 255 = 32 (0x20), twice
    // that is 0x40, add gives 0xC0 and subtract 0x40. Green shows the lower limit: 0x40 - 0x80
    // stays at 0. The complement of 0x80 is 0x7F.
    struct {
        const char* name;
        DWORD op, arg1, arg2;
        DWORD expected;
    } cases[] = {
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF202010},
        {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF404020},
        {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF804020},
        {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF408080},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFC0C0A0},
        {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF400000},
        {"modulate by the factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFF100804},
        {"current is diffuse at stage 0", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE,
         0xFF408080},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
         0xFF7FBFDF},
        {"disabled: the diffuse colour", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF408080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Operation and both arguments are set in each case, since the values of the previous case
        // are still in the stage.
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        DrawQuad(0, 0, 8, 8, diffuse);
        DWORD got = Pixel(ReadBack(), 4, 4);
        EXPECT_TRUE(ArgbNear(got, c.expected, 1)) << std::hex << got;
    }
    // Two stages: the texture, then modulated by the factor at stage 1 (no texture there).
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Stage 1 takes the result of stage 0 as its current colour. The last case had disabled stage
    // 0, which would end the chain there, so that stage was set again first.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    DrawQuad(0, 0, 8, 8, diffuse);
    DWORD got = Pixel(ReadBack(), 4, 4);
    // The same colour as in the case that modulates by the factor in one stage: splitting the work
    // over two stages must not change it.
    EXPECT_TRUE(ArgbNear(got, 0xFF100804, 1)) << std::hex << got;
    device->SetTexture(0, nullptr);
    texture->Release();
}

// The normal stands between position and colour, the order kLitFvf demands.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
};
const DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

D3DMATRIX Identity() {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Turned half a turn about y: x and z change sign. It is its own inverse.
D3DMATRIX HalfTurn() {
    D3DMATRIX m = Identity();
    // Two negated axes make a rotation, not a mirror image, so the winding of what is drawn stays
    // as it was.
    m._11 = m._33 = -1.0f;
    return m;
}

// Row vector times matrix (no translation needed here).
D3DVECTOR Apply(const D3DMATRIX& m, float x, float y, float z) {
    // Uses the upper 3 x 3 part alone, so it serves points and directions alike as long as the
    // matrix moves nothing.
    return {x * m._11 + y * m._21 + z * m._31, x * m._12 + y * m._22 + z * m._32,
            x * m._13 + y * m._23 + z * m._33};
}

// Sets up lit drawing: white material, ambient 0x20, culling off. Quads and the light are given in
// view space and carried into the world by the inverse view, so the same numbers describe the same
// picture under any view the test chooses.
class D3D8GlLightTest : public D3D8GlTest {
protected:
    // A quad given in view space (clip space too: the projection is the identity), put into
    // the world through the inverse of the view.
    void DrawViewQuad(const D3DMATRIX& inverseView, float x1, float x2, float z, float normalZ,
                      D3DCOLOR diffuse = 0xFFFFFFFF) {
        LitVertex v[4];
        const float xs[4] = {x1, x2, x1, x2}, ys[4] = {1.0f, 1.0f, -1.0f, -1.0f};
        for (int i = 0; i < 4; ++i) {
            // The device multiplies by the view matrix again and so lands back on xs, ys and z.
            // For the half turn the inverse is the matrix itself, and callers can pass the view
            // directly.
            D3DVECTOR p = Apply(inverseView, xs[i], ys[i], z);
            D3DVECTOR n = Apply(inverseView, 0.0f, 0.0f, normalZ);
            v[i] = {p.x, p.y, p.z, n.x, n.y, n.z, diffuse};
        }
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
        device->EndScene();
    }

    void SetUpLight(const D3DMATRIX& inverseView, float r, float g, float b) {
        D3DLIGHT8 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {r, g, b, 1.0f};
        light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
        // Travels into the screen in view space.
        light.Direction = Apply(inverseView, 0.0f, 0.0f, 1.0f);
        light.Range = 1000.0f;
        // Lights are kept in world space, so a test that changes the view calls this again to have
        // the light travel into the screen.
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
    }

    void SetUp() override {
        D3D8GlTest::SetUp();
        // As in the base class: a fatal failure there returns from the base SetUp only, and device
        // may be null here.
        if (HasFatalFailure())
            return;
        // Replaces the screen format, so DrawQuad and DrawTriangle of the base class do not fit
        // until kScreenFvf is set again.
        device->SetVertexShader(kLitFvf);
        // Whether a surface is lit is decided by its normal. With culling off, a quad whose normal
        // points away is still drawn and its colour can be checked.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
        D3DMATERIAL8 material = {};
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetMaterial(&material);
    }
};

TEST_F(D3D8GlLightTest, ADirectionalLightInWorldSpaceLightsWhatFacesIt) {
    const D3DMATRIX identity = Identity(), halfTurn = HalfTurn();
    struct {
        const char* name;
        const D3DMATRIX* view;
    } cases[] = {{"identity view", &identity}, {"view turned half a turn", &halfTurn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetTransform(D3DTS_VIEW, c.view);
        // Under the half turn the light's world direction is 0,0,-1. Taking it for a view space
        // direction would light the right quad instead of the left one, so the second case tells
        // the two spaces apart.
        SetUpLight(*c.view, 0.8f, 0.8f, 0.8f);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // Left: facing the viewer and the light; right: facing away.
        DrawViewQuad(*c.view, -1.0f, 0.0f, 0.5f, -1.0f);
        // This normal points the way the light travels, so the diffuse term is negative and counts
        // as 0.
        DrawViewQuad(*c.view, 0.0f, 1.0f, 0.5f, 1.0f);
        std::vector<DWORD> pixels = ReadBack();
        // 0.8 of the light plus the 0x20 ambient; the far side only the ambient.
        EXPECT_TRUE(ArgbNear(Pixel(pixels, 16, 32), 0xFFECECEC, 2))
            << std::hex << Pixel(pixels, 16, 32);
        EXPECT_TRUE(ArgbNear(Pixel(pixels, 48, 32), 0xFF202020, 2))
            << std::hex << Pixel(pixels, 48, 32);
    }
}

TEST_F(D3D8GlLightTest, MaterialColoursComeFromTheVerticesWhenAsked) {
    const D3DMATRIX identity = Identity();
    SetUpLight(identity, 0.8f, 0.8f, 0.8f);
    // Light 0.8 gives 204 and the ambient adds 32, together 236 or 0xEC. With the red vertex
    // colour the light reaches just the red channel, while the ambient, which still uses the white
    // material, leaves 0x20 in the other two.
    struct {
        const char* name;
        DWORD colourVertex;
        DWORD diffuseSource;
        DWORD expected;
    } cases[] = {
        {"vertex diffuse (the default)", TRUE, D3DMCS_COLOR1, 0xFFEC2020},
        {"colour vertex off: the material", FALSE, D3DMCS_COLOR1, 0xFFECECEC},
        {"diffuse from the material", TRUE, D3DMCS_MATERIAL, 0xFFECECEC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetRenderState(D3DRS_COLORVERTEX, c.colourVertex);
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
        // No clear between the cases: each quad covers the last one at the same depth, which a
        // less-equal comparison lets through.
        DrawViewQuad(identity, -1.0f, 1.0f, 0.5f, -1.0f, 0xFFFF0000);
        DWORD got = Pixel(ReadBack(), 32, 32);
        EXPECT_TRUE(ArgbNear(got, c.expected, 2)) << std::hex << got;
    }
}

TEST_F(D3D8GlLightTest, LitSpecularIsAddedAfterTexturing) {
    const D3DMATRIX identity = Identity();
    SetUpLight(identity, 0.5f, 0.5f, 0.5f);
    // Removes the ambient share of SetUp, so that the light is the one source of colour.
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE); // the material's colours
    // A black texture modulated in: only a specular colour added after texturing shows.
    const DWORD black = 0xFF000000;
    IDirect3DTexture8* texture = MakeTexture(1, 1, 1, D3DFMT_X8R8G8B8, &black, 4);
    ASSERT_NE(texture, nullptr);
    // Diffuse is 0.5 * 0.5 = 0.25 (0x40) and specular 1.0 * 0.5 = 0.5 (0x7F), together 0.75
    // (0xBF). With the local viewer the specular part shrinks by the cosine of 35 degrees, 0.816:
    // 0.408 + 0.25 = 0.658, or 0xA8. The distant viewer looks along the normal, where the cosine
    // is 1, so a power of 1000 yields the same colour as 1.
    struct {
        const char* name;
        DWORD specularEnable, localViewer;
        float power;
        bool textured;
        DWORD expected;
    } cases[] = {
        {"diffuse only", FALSE, TRUE, 1.0f, false, 0xFF404040},
        // Lit per vertex: from the corners the viewer is 35 degrees off the light.
        {"specular, local viewer", TRUE, TRUE, 1.0f, false, 0xFFA8A8A8},
        {"specular, distant viewer", TRUE, FALSE, 1.0f, false, 0xFFBFBFBF},
        {"power above what OpenGL takes", TRUE, FALSE, 1000.0f, false, 0xFFBFBFBF},
        {"textured black: the specular remains", TRUE, FALSE, 1.0f, true, 0xFF7F7F7F},
        {"textured black without specular", FALSE, FALSE, 1.0f, true, 0xFF000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D3DMATERIAL8 material = {};
        material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        material.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
        material.Power = c.power;
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_SPECULARENABLE, c.specularEnable);
        device->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
        // Without a texture the stage passes the lit colour on; with the black one the diffuse
        // part is multiplied to 0.
        device->SetTexture(0, c.textured ? texture : nullptr);
        DrawViewQuad(identity, -1.0f, 1.0f, 0.5f, -1.0f);
        DWORD got = Pixel(ReadBack(), 32, 32);
        EXPECT_TRUE(ArgbNear(got, c.expected, 3)) << std::hex << got;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D8GlTest, LinearTableFogByViewDepth) {
    // These vertices have no normals, and lighting is on by default.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // The fog limits are floats in a DWORD state, so they are passed as bits. With start 0 and end
    // 1 the part of the colour that remains is 1 minus the depth.
    device->SetRenderState(D3DRS_FOGSTART, FloatState(0.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatState(1.0f));
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device->SetVertexShader(kPlainFvf);
    // Upper half: near (0.2) on the left, far (0.9) on the right.
    const PlainVertex quads[2][4] = {{{-1, 1, 0.2f, 0xFFFF0000},
                                      {0, 1, 0.2f, 0xFFFF0000},
                                      {-1, 0, 0.2f, 0xFFFF0000},
                                      {0, 0, 0.2f, 0xFFFF0000}},
                                     {{0, 1, 0.9f, 0xFFFF0000},
                                      {1, 1, 0.9f, 0xFFFF0000},
                                      {0, 0, 0.9f, 0xFFFF0000},
                                      {1, 0, 0.9f, 0xFFFF0000}}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (const auto& quad : quads)
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(PlainVertex)),
                  D3D_OK);
    device->EndScene();
    // Pre-transformed vertices stay clear of fog.
    device->SetVertexShader(kScreenFvf);
    // At depth 0.9 fog would turn this quad almost blue, so a pure red pixel shows that it was
    // left out.
    DrawQuad(0, 40, 64, 64, 0xFFFF0000, 0.9f);
    std::vector<DWORD> pixels = ReadBack();
    // Depth 0.2 keeps 0.8 of the red, 204 or 0xCC, and takes 0.2 of the blue fog, 51 or 0x33.
    EXPECT_TRUE(ArgbNear(Pixel(pixels, 16, 16), 0xFFCC0033, 2))
        << std::hex << Pixel(pixels, 16, 16);
    // Depth 0.9 keeps a tenth of the red, about 26 or 0x1A, and takes nine tenths of the blue,
    // about 229 or 0xE5.
    EXPECT_TRUE(ArgbNear(Pixel(pixels, 48, 16), 0xFF1A00E5, 2))
        << std::hex << Pixel(pixels, 48, 16);
    EXPECT_EQ(Pixel(pixels, 32, 50), 0xFFFF0000u);
}

TEST_F(D3D8GlTest, StencilMarksThenMasksADraw) {
    // Mark the left half in the stencil buffer without touching the colours.
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Writes the reference 1 into the stencil of columns 0 to 31. Depth is written as well, and
    // the second quad passes because it has the same z.
    DrawQuad(0, 0, 32, 64, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(ReadBack(), 16, 16), 0xFF000000u); // colour writes off: unchanged
    // Then draw only where marked.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // The reference is still 1, so the comparison succeeds where the first quad was drawn;
    // elsewhere the stencil holds 0.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawQuad(0, 0, 64, 64, 0xFF00FF00);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 16, 16), 0xFF00FF00u);
    // Columns 31 and 32 lie on the two sides of the mark's edge.
    EXPECT_EQ(Pixel(pixels, 31, 40), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 32, 40), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 48, 16), 0xFF000000u);
}

TEST_F(D3D8GlTest, StencilOperationsIncludingSaturationAndWrapping) {
    // Each case clears the stencil to one value, applies one operation and names the value that
    // must result. The write mask case replaces 0 by 0xFF through the mask 0x0F, so only the low
    // four bits arrive.
    struct {
        const char* name;
        DWORD func, passOp, failOp;
        DWORD cleared, ref, writeMask;
        DWORD expected;
    } cases[] = {
        {"keep", D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 5, 0, 0xFF, 5},
        {"zero", D3DCMP_ALWAYS, D3DSTENCILOP_ZERO, D3DSTENCILOP_KEEP, 7, 0, 0xFF, 0},
        {"replace", D3DCMP_ALWAYS, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 3, 9, 0xFF, 9},
        {"increment saturates", D3DCMP_ALWAYS, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_KEEP, 255, 0,
         0xFF, 255},
        {"increment wraps", D3DCMP_ALWAYS, D3DSTENCILOP_INCR, D3DSTENCILOP_KEEP, 255, 0, 0xFF, 0},
        {"decrement saturates", D3DCMP_ALWAYS, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_KEEP, 0, 0, 0xFF,
         0},
        {"decrement wraps", D3DCMP_ALWAYS, D3DSTENCILOP_DECR, D3DSTENCILOP_KEEP, 0, 0, 0xFF, 255},
        {"invert", D3DCMP_ALWAYS, D3DSTENCILOP_INVERT, D3DSTENCILOP_KEEP, 0x0F, 0, 0xFF, 0xF0},
        {"write mask", D3DCMP_ALWAYS, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0, 0xFF, 0x0F, 0x0F},
        {"failing test runs the fail operation", D3DCMP_NEVER, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR,
         1, 0, 0xFF, 2},
    };
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, c.cleared);
        // The first pass is meant for the stencil alone; a white quad in the colour buffer would
        // not be wanted there.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        device->SetRenderState(D3DRS_STENCILFUNC, c.func);
        device->SetRenderState(D3DRS_STENCILPASS, c.passOp);
        device->SetRenderState(D3DRS_STENCILFAIL, c.failOp);
        device->SetRenderState(D3DRS_STENCILREF, c.ref);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, c.writeMask);
        DrawQuad(0, 0, 16, 16, 0xFFFFFFFF);
        // Show where the stencil now holds the expected value.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        // Back to keep, since the case may have set an increment here, and the checking draw must
        // not alter the stencil it tests.
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        // The stencil is not read directly: the green quad appears if the stored value equals the
        // expected one, and the cleared black stays if it does not.
        device->SetRenderState(D3DRS_STENCILREF, c.expected);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
        DrawQuad(0, 0, 16, 16, 0xFF00FF00);
        EXPECT_EQ(Pixel(ReadBack(), 8, 8), 0xFF00FF00u);
    }
}

TEST_F(D3D8GlTest, EveryBlendFactorAndOperation) {
    // The colours 0x80C02040 and 0xFF406080 from the draw and the clear below, as red, green, blue
    // and alpha from 0 to 1. If one of those constants changes, its row here must change as well.
    const float source[4] = {192 / 255.0f, 32 / 255.0f, 64 / 255.0f, 128 / 255.0f};
    const float destination[4] = {64 / 255.0f, 96 / 255.0f, 128 / 255.0f, 1.0f}; // no alpha bits
    // The factor of a blend for one channel (3 = alpha).
    auto factor = [&](DWORD blend, int channel) -> float {
        const float as = source[3], ad = destination[3];
        switch (blend) {
        case D3DBLEND_ZERO:
            return 0.0f;
        case D3DBLEND_ONE:
            return 1.0f;
        case D3DBLEND_SRCCOLOR:
            return source[channel];
        case D3DBLEND_INVSRCCOLOR:
            return 1.0f - source[channel];
        case D3DBLEND_SRCALPHA:
            return as;
        case D3DBLEND_INVSRCALPHA:
            return 1.0f - as;
        case D3DBLEND_DESTALPHA:
            return ad;
        case D3DBLEND_INVDESTALPHA:
            return 1.0f - ad;
        case D3DBLEND_DESTCOLOR:
            return destination[channel];
        case D3DBLEND_INVDESTCOLOR:
            return 1.0f - destination[channel];
        default: // D3DBLEND_SRCALPHASAT
            // The smaller of source alpha and 1 - destination alpha. The target's alpha counts as
            // 1, so the colour factor is 0 here and the expected pixel is black.
            return channel == 3 ? 1.0f : (as < 1.0f - ad ? as : 1.0f - ad);
        }
    };
    // Draws one pair of factors with the device, works out the same blend in floats and compares
    // the two within 2 steps per channel.
    auto expect = [&](DWORD sourceBlend, DWORD destinationBlend, const char* name) {
        SCOPED_TRACE(testing::Message() << name << " " << sourceBlend << "/" << destinationBlend);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080, 1.0f, 0);
        device->SetRenderState(D3DRS_SRCBLEND, sourceBlend);
        device->SetRenderState(D3DRS_DESTBLEND, destinationBlend);
        DrawQuad(0, 0, 8, 8, 0x80C02040);
        DWORD want = 0xFF000000;
        for (int channel = 0; channel < 3; ++channel) {
            float sf = factor(sourceBlend, channel), df = factor(destinationBlend, channel);
            // The two BOTH values set the source and the destination factor together, so the
            // destination blend handed in, D3DBLEND_ZERO, has no effect.
            if (sourceBlend == D3DBLEND_BOTHSRCALPHA) {
                sf = source[3];
                df = 1.0f - source[3];
            } else if (sourceBlend == D3DBLEND_BOTHINVSRCALPHA) {
                sf = 1.0f - source[3];
                df = source[3];
            }
            float value = source[channel] * sf + destination[channel] * df;
            value = value > 1.0f ? 1.0f : value;
            // Adds 0.5 to round to the nearest step, and shifts red by 16, green by 8 and blue by
            // 0. For source alpha with a zero destination, red is 192 * 0.502 = 96, or 0x60.
            want |= (DWORD)(value * 255.0f + 0.5f) << (16 - 8 * channel);
        }
        DWORD got = Pixel(ReadBack(), 4, 4);
        EXPECT_TRUE(ArgbNear(got, want, 2)) << std::hex << got << " want " << want;
    };
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The enumerators follow one another, so the loop can count through them. It pairs each with
    // zero on the other side, which shows one factor at a time.
    for (DWORD blend = D3DBLEND_ZERO; blend <= D3DBLEND_SRCALPHASAT; ++blend) {
        expect(blend, D3DBLEND_ZERO, "as source");
        if (blend != D3DBLEND_SRCALPHASAT) // a source factor only
            expect(D3DBLEND_ZERO, blend, "as destination");
    }
    expect(D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, "both source alpha");
    expect(D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, "both inverse source alpha");
    // Source C0 20 40 and destination 40 60 80 with both factors 1. Adding gives 0x100 for red,
    // held at 0xFF. Subtract is source minus destination, 0x80 for red and 0 for the rest; the
    // reverse gives 0, 0x40 and 0x40.
    struct {
        DWORD op;
        DWORD expected;
    } operations[] = {{D3DBLENDOP_ADD, 0xFFFF80C0},
                      {D3DBLENDOP_SUBTRACT, 0xFF800000},
                      {D3DBLENDOP_REVSUBTRACT, 0xFF004040},
                      {D3DBLENDOP_MIN, 0xFF402040},
                      {D3DBLENDOP_MAX, 0xFFC06080}};
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (const auto& o : operations) {
        SCOPED_TRACE(testing::Message() << "blend operation " << o.op);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080, 1.0f, 0);
        device->SetRenderState(D3DRS_BLENDOP, o.op);
        DrawQuad(0, 0, 8, 8, 0x80C02040);
        DWORD got = Pixel(ReadBack(), 4, 4);
        EXPECT_TRUE(ArgbNear(got, o.expected, 1)) << std::hex << got;
    }
}

TEST_F(D3D8GlTest, ColourWriteEnableKeepsTheMaskedChannels) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
    device->SetRenderState(D3DRS_COLORWRITEENABLE,
                           D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawQuad(8, 0, 16, 8, 0xFFFFFFFF);
    std::vector<DWORD> pixels = ReadBack();
    // Red was written and the blue 0x80 of the clear stayed; green stayed at 0. So the pixel is
    // neither white nor the background.
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFFFF0080u);
    EXPECT_EQ(Pixel(pixels, 12, 4), 0xFF000080u);
}

TEST_F(D3D8GlTest, UnlitSpecularIsAddedAfterTexturing) {
    const DWORD black = 0xFF000000;
    IDirect3DTexture8* texture = MakeTexture(1, 1, 1, D3DFMT_X8R8G8B8, &black, 4);
    ASSERT_NE(texture, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTexture(0, texture);
    // The vertices carry a specular colour here too, but specular is still disabled, so the black
    // texture is all that shows.
    DrawQuad(0, 0, 8, 8, 0xFFFFFFFF, 0.5f, 0x00004000);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawQuad(8, 0, 16, 8, 0xFFFFFFFF, 0.5f, 0x00004000);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFF000000u);
    // The diffuse white times the black texture is 0. Green 0x40 can be there only if the specular
    // colour is added after that product.
    EXPECT_EQ(Pixel(pixels, 12, 4), 0xFF004000u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// The six primitive types through each of the four ways to draw.
TEST_F(D3D8GlTest, EveryPrimitiveTypeFromBuffersAndUserMemory) {
    // The list, strip and fan cases differ in winding rules; with culling off, coverage alone is
    // checked.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR W = 0xFFFFFFFF;
    struct {
        const char* name;
        D3DPRIMITIVETYPE type;
        UINT primitives;
        std::vector<ScreenVertex> vertices;
        // Pixels that must be white and pixels that must stay black. The last pixel of the line,
        // 30,20, is in neither list; the checks stop at 29 and start again at 31.
        std::vector<POINT> lit, unlit;
    } cases[] = {
        {"points",
         D3DPT_POINTLIST,
         2,
         {{10, 10, 0.5f, 1, W, 0, 0, 0}, {20, 12, 0.5f, 1, W, 0, 0, 0}},
         {{10, 10}, {20, 12}},
         {{11, 10}, {10, 11}}},
        {"lines",
         D3DPT_LINELIST,
         1,
         {{2, 20, 0.5f, 1, W, 0, 0, 0}, {30, 20, 0.5f, 1, W, 0, 0, 0}},
         {{3, 20}, {15, 20}, {29, 20}},
         {{15, 19}, {15, 21}, {31, 20}}},
        {"line strip",
         D3DPT_LINESTRIP,
         2,
         {{2, 30, 0.5f, 1, W, 0, 0, 0},
          {30, 30, 0.5f, 1, W, 0, 0, 0},
          {30, 50, 0.5f, 1, W, 0, 0, 0}},
         {{15, 30}, {30, 40}},
         {{15, 40}}},
        {"triangle list",
         D3DPT_TRIANGLELIST,
         1,
         {{4, 4, 0.5f, 1, W, 0, 0, 0}, {40, 4, 0.5f, 1, W, 0, 0, 0}, {4, 40, 0.5f, 1, W, 0, 0, 0}},
         {{8, 8}},
         {{30, 30}}},
        {"triangle strip",
         D3DPT_TRIANGLESTRIP,
         2,
         {{4, 4, 0.5f, 1, W, 0, 0, 0},
          {40, 4, 0.5f, 1, W, 0, 0, 0},
          {4, 40, 0.5f, 1, W, 0, 0, 0},
          {40, 40, 0.5f, 1, W, 0, 0, 0}},
         {{8, 8}, {36, 36}},
         {{44, 44}}},
        {"triangle fan",
         D3DPT_TRIANGLEFAN,
         2,
         {{4, 4, 0.5f, 1, W, 0, 0, 0},
          {40, 4, 0.5f, 1, W, 0, 0, 0},
          {40, 40, 0.5f, 1, W, 0, 0, 0},
          {4, 40, 0.5f, 1, W, 0, 0, 0}},
         {{36, 8}, {8, 36}},
         {{44, 44}}},
    };
    // The values are also the indexes into ways, so the two lists have to stay in the same order.
    enum { kUserMemory, kBuffer, kIndexedBuffer, kIndexedUserMemory };
    const char* ways[] = {"DrawPrimitiveUP", "DrawPrimitive", "DrawIndexedPrimitive",
                          "DrawIndexedPrimitiveUP"};
    for (const auto& c : cases) {
        for (int way = kUserMemory; way <= kIndexedUserMemory; ++way) {
            SCOPED_TRACE(testing::Message() << c.name << " through " << ways[way]);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            const UINT count = (UINT)c.vertices.size();
            // Buffers hold two unused vertices first (a base vertex index skips them) and
            // an index the draw does not read.
            IDirect3DVertexBuffer8* vb = nullptr;
            IDirect3DIndexBuffer8* ib = nullptr;
            ASSERT_EQ(device->CreateVertexBuffer((count + 2) * sizeof(ScreenVertex),
                                                 D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED,
                                                 &vb),
                      D3D_OK);
            ASSERT_EQ(device->CreateIndexBuffer((count + 1) * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                D3DPOOL_MANAGED, &ib),
                      D3D_OK);
            BYTE* bytes = nullptr;
            ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
            // The two spare vertices are all zero. A draw that ignored the start vertex or the
            // base index would use them, and the shape would come out wrong.
            std::memset(bytes, 0, 2 * sizeof(ScreenVertex));
            std::memcpy(bytes + 2 * sizeof(ScreenVertex), c.vertices.data(),
                        count * sizeof(ScreenVertex));
            vb->Unlock();
            // Entry 0 keeps 0xFFFF, far beyond the vertices, so a draw that started at it would
            // not give the expected picture.
            std::vector<WORD> indices(count + 1, 0xFFFF);
            for (UINT i = 0; i < count; ++i)
                indices[i + 1] = (WORD)i;
            ASSERT_EQ(ib->Lock(0, 0, &bytes, D3DLOCK_DISCARD), D3D_OK);
            std::memcpy(bytes, indices.data(), indices.size() * 2);
            ib->Unlock();
            ASSERT_EQ(device->BeginScene(), D3D_OK);
            // A failure value to begin with, so success has to come from the draw call itself.
            HRESULT drawn = E_FAIL;
            if (way == kUserMemory) {
                drawn = device->DrawPrimitiveUP(c.type, c.primitives, c.vertices.data(),
                                                sizeof(ScreenVertex));
            } else if (way == kBuffer) {
                device->SetStreamSource(0, vb, sizeof(ScreenVertex));
                // Start vertex 2 skips the spare vertices.
                drawn = device->DrawPrimitive(c.type, 2, c.primitives);
            } else if (way == kIndexedBuffer) {
                device->SetStreamSource(0, vb, sizeof(ScreenVertex));
                // The base 2 is added to each index, so index 0 reaches the third vertex in the
                // buffer, the first real one.
                device->SetIndices(ib, 2);
                drawn = device->DrawIndexedPrimitive(c.type, 0, count, 1, c.primitives);
            } else {
                // User memory holds the vertices without the spare ones, so no base is needed; the
                // first index is skipped by moving the pointer.
                drawn = device->DrawIndexedPrimitiveUP(c.type, 0, count, c.primitives,
                                                       indices.data() + 1, D3DFMT_INDEX16,
                                                       c.vertices.data(), sizeof(ScreenVertex));
            }
            EXPECT_EQ(drawn, D3D_OK);
            device->EndScene();
            // The device holds what is bound. Without unbinding, the two Release calls below could
            // not return 0.
            device->SetStreamSource(0, nullptr, 0);
            device->SetIndices(nullptr, 0);
            std::vector<DWORD> pixels = ReadBack();
            for (const POINT& p : c.lit)
                EXPECT_EQ(Pixel(pixels, p.x, p.y), W) << "at " << p.x << "," << p.y;
            for (const POINT& p : c.unlit)
                EXPECT_EQ(Pixel(pixels, p.x, p.y), 0xFF000000u) << "at " << p.x << "," << p.y;
            EXPECT_EQ(ib->Release(), 0u);
            EXPECT_EQ(vb->Release(), 0u);
        }
    }
}

TEST_F(D3D8GlTest, AppliedStateBlockRestoresItsStates) {
    const DWORD red = 0xFFFF0000;
    IDirect3DTexture8* texture = MakeTexture(1, 1, 1, D3DFMT_X8R8G8B8, &red, 4);
    ASSERT_NE(texture, nullptr);
    ShowTextureOnly();
    // From here to EndStateBlock, states go into the block and not to the device. ShowTextureOnly
    // was called earlier, so its stage states are in force already and are not part of the block.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    DWORD block = 0;
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    texture->Release(); // the block keeps it alive
    // Recording changed nothing: the counter-clockwise triangle is culled, untextured.
    const ScreenVertex counterClockwise[3] = {{4, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                              {4, 28, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                              {28, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
    DrawTriangle(counterClockwise);
    EXPECT_EQ(Pixel(ReadBack(), 8, 8), 0xFF000000u);
    ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
    DrawTriangle(counterClockwise);
    // One pixel checks both states: that anything is drawn shows the culling is off, and red
    // instead of the vertices' green shows the texture is bound.
    EXPECT_EQ(Pixel(ReadBack(), 8, 8), 0xFFFF0000u);
    // Applying the block bound the texture to the device too, so the device lets go of it here and
    // the block in the next call.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(device->DeleteStateBlock(block), D3D_OK);
}

TEST_F(D3D8GlTest, ManagedResourcesSurviveAResetAndDefaultPoolOnesBlockIt) {
    const DWORD texels[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    IDirect3DTexture8* texture = MakeTexture(2, 2, 1, D3DFMT_X8R8G8B8, texels, 4);
    ASSERT_NE(texture, nullptr);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vb),
        D3D_OK);
    // The half pixel offset lays the four texels on pixels 0,0 to 1,1, one each.
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {1.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                                  {-0.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1},
                                  {1.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
    BYTE* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, quad, sizeof(quad));
    vb->Unlock();
    // Sets the stage states, vertex format, texture and stream itself, because the reset drops
    // them all; the picture before and after then depends on the resources alone.
    auto draw = [&]() {
        ShowTextureOnly();
        device->SetVertexShader(kScreenFvf);
        device->SetTexture(0, texture);
        device->SetStreamSource(0, vb, sizeof(ScreenVertex));
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
        return ReadBack();
    };
    std::vector<DWORD> before = draw();
    // Pixel 1,1 shows the last texel, so the whole row order arrived; it also keeps the later
    // comparison from passing on two empty pictures.
    EXPECT_EQ(Pixel(before, 1, 1), 0xFFAABBCCu);
    // A dynamic buffer lives in the default pool: the reset waits for its release.
    IDirect3DVertexBuffer8* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    dynamic->Release();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    // The reset dropped the bindings with the other states; the resources are whole.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    std::vector<DWORD> after = draw();
    // Compares the full 64 x 64 picture: both the texture and the vertices came through the reset.
    EXPECT_EQ(after, before);
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3D8GlTest, RenderTargetsCopyFromAndToTheBackBuffer) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* lockable = nullptr;
    ASSERT_EQ(
        device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target),
        D3D_OK);
    ASSERT_EQ(
        device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &lockable),
        D3D_OK);
    // Right and bottom are excluded, so this is 8 x 8 pixels, the size of both targets.
    RECT from = {4, 4, 12, 12};
    POINT origin = {0, 0};
    ASSERT_EQ(device->CopyRects(back, &from, 1, target, &origin), D3D_OK);
    ASSERT_EQ(device->CopyRects(back, &from, 1, lockable, &origin), D3D_OK);
    D3DLOCKED_RECT locked;
    // Created without the lockable flag, so the lock is refused. What it holds is checked by
    // copying it to the back buffer instead.
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    ASSERT_EQ(lockable->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<DWORD*>(locked.pBits), 0xFF336699u);
    lockable->UnlockRect();
    // And back onto the back buffer elsewhere (the way a saved picture is drawn).
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    POINT at = {20, 30};
    // A null rectangle list with count 0 copies the whole surface; at then gives its upper left
    // corner.
    ASSERT_EQ(device->CopyRects(target, nullptr, 0, back, &at), D3D_OK);
    std::vector<DWORD> pixels = ReadBack();
    // The 8 x 8 copy fills columns 20 to 27 and rows 30 to 37; the three black points lie one
    // pixel outside.
    EXPECT_EQ(Pixel(pixels, 20, 30), 0xFF336699u);
    EXPECT_EQ(Pixel(pixels, 27, 37), 0xFF336699u);
    EXPECT_EQ(Pixel(pixels, 19, 30), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 28, 37), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 27, 38), 0xFF000000u);
    lockable->Release();
    target->Release();
    back->Release();
}

TEST_F(D3D8GlTest, ACopyToTheBackBufferAfterATexturedDrawKeepsItsPixels) {
    // Both stages textured and modulating, so either would tint what is copied after.
    const DWORD texel0 = 0xFF4080C0, texel1 = 0xFF808080;
    IDirect3DTexture8* texture0 = MakeTexture(1, 1, 1, D3DFMT_A8R8G8B8, &texel0, 4);
    IDirect3DTexture8* texture1 = MakeTexture(1, 1, 1, D3DFMT_A8R8G8B8, &texel1, 4);
    ASSERT_NE(texture0, nullptr);
    ASSERT_NE(texture1, nullptr);
    device->SetTexture(0, texture0);
    device->SetTexture(1, texture1);
    // Stage 1 is disabled by default, and its texture would have no effect without an operation.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    DrawQuad(0, 0, 16, 16, 0xFFFFFFFF);
    // White times 40 80 C0 leaves it unchanged; stage 1 multiplies by 128 / 255 and halves it to
    // 20 40 60. Both textures are 1 x 1, so texture coordinates do not matter.
    EXPECT_TRUE(ArgbNear(Pixel(ReadBack(), 8, 8), 0xFF204060, 1)) << "the draw was textured";

    const int side = 8;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(side, side, D3DFMT_X8R8G8B8, &image), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    auto expected = [](int x, int y) {
        // Red grows with the column and green with the row, up to 7 * 31 = 217, so a copy that is
        // shifted, flipped or tinted differs somewhere.
        return 0xFF000000u | (DWORD)(x * 0x1F) << 16 | (DWORD)(y * 0x1F) << 8 | 0xA5u;
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                expected(x, y);
    image->UnlockRect();
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // Row 20 lies below the textured quad of rows 0 to 15, so the copy lands on untouched
    // background.
    POINT at = {4, 20};
    ASSERT_EQ(device->CopyRects(image, nullptr, 0, back, &at), D3D_OK);
    const std::vector<DWORD> pixels = ReadBack();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            ASSERT_EQ(Pixel(pixels, at.x + x, at.y + y), expected(x, y)) << x << "," << y;

    // The next draw is textured again.
    DrawQuad(32, 32, 48, 48, 0xFFFFFFFF);
    // No state was set after the copy, so CopyRects must have left both texture stages as the test
    // had set them.
    EXPECT_TRUE(ArgbNear(Pixel(ReadBack(), 40, 40), 0xFF204060, 1));
    back->Release();
    image->Release();
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    EXPECT_EQ(texture0->Release(), 0u);
    EXPECT_EQ(texture1->Release(), 0u);
}

TEST_F(D3D8GlTest, CheckDeviceFormatAgreesWithCreateTexture) {
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    std::vector<DWORD> formats;
    // Includes numbers that name no format; for those both calls have to refuse.
    for (DWORD format = 0; format <= 120; ++format)
        formats.push_back(format);
    // A four-character code keeps its first letter in the lowest byte: DXT1 is 0x31545844.
    for (const char* code : {"DXT1", "DXT3", "DXT5", "UYVY", "YUY2"})
        formats.push_back((DWORD)code[0] | (DWORD)code[1] << 8 | (DWORD)code[2] << 16 |
                          (DWORD)code[3] << 24);
    int offered = 0;
    for (DWORD format : formats) {
        HRESULT checked = d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, 0,
                                                 D3DRTYPE_TEXTURE, (D3DFORMAT)format);
        IDirect3DTexture8* texture = nullptr;
        HRESULT created =
            device->CreateTexture(32, 32, 1, 0, (D3DFORMAT)format, D3DPOOL_MANAGED, &texture);
        // Compares success with success, not the codes, since the two functions may refuse with
        // different errors.
        EXPECT_EQ(SUCCEEDED(checked), SUCCEEDED(created)) << "format " << format;
        if (texture) {
            ++offered;
            texture->Release();
        }
    }
    // The same ten formats that the upload test draws; one more offered here needs a row in that
    // table.
    EXPECT_EQ(offered, 10); // A8R8G8B8 ... A8L8, no R8G8B8, palettes, depth or compression
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, 0, D3DRTYPE_TEXTURE,
                                     D3DFMT_R8G8B8),
              D3DERR_NOTAVAILABLE);
}

} // namespace
