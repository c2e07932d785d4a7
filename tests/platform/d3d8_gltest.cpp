// The Direct3D 8 device over OpenGL, drawn into a small window and read back through
// CopyRects. Mesa's software renderer gives exact pixels, so the checks pin the mapping
// of pixel centres, the winding that culling removes, alpha test, blending and depth.
// Without a display they choose SDL's offscreen driver themselves; under Xvfb they use it.
#include "platform/d3d8.h"
#include "platform/d3d8test.h"
#include "platform/gltestwindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kSize = 64;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
const DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
static_assert(kScreenFvf == 0x1C4, "the game's screen vertex");

struct PlainVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
const DWORD kPlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class D3D8GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a display the tests run on SDL's offscreen driver (EGL, no X server).
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The expected pixels are Mesa's software renderer's, exact on every machine.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    }

    IDirect3D8* d3d = nullptr;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};

    void SetUp() override {
        D3D8Test_ResetControls();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr)
            << "no video driver: run under xvfb-run or SDL_VIDEODRIVER=offscreen";
        window = GlTestWindow_Create(kSize, kSize);
        ASSERT_NE(window, nullptr);
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.hDeviceWindow = window;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &parameters, &device),
                  D3D_OK);
        // Untextured drawing takes colour and alpha from the vertices, as the game's 2D does.
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetVertexShader(kScreenFvf);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                      1.0f, 0);
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (window)
            GlTestWindow_Destroy(window);
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        D3D8Test_ResetControls();
    }

    // The back buffer as A8R8G8B8 values, top row first.
    std::vector<DWORD> ReadBack() {
        std::vector<DWORD> pixels;
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(device->CreateImageSurface(kSize, kSize, D3DFMT_X8R8G8B8, &image), D3D_OK);
        if (!back || !image)
            return pixels;
        EXPECT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        if (image->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int y = 0; y < kSize; ++y) {
                const DWORD* row = reinterpret_cast<const DWORD*>(
                    static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                pixels.insert(pixels.end(), row, row + kSize);
            }
            image->UnlockRect();
        }
        image->Release();
        back->Release();
        return pixels;
    }

    DWORD Pixel(const std::vector<DWORD>& pixels, int x, int y) {
        return pixels.empty() ? 0xDEADBEEF : pixels[(size_t)y * kSize + (size_t)x];
    }

    // A quad as a strip, clockwise on screen.
    void DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.5f,
                  D3DCOLOR specular = 0) {
        ScreenVertex v[4] = {{x1, y1, z, 1.0f, colour, specular, 0.0f, 0.0f},
                             {x2, y1, z, 1.0f, colour, specular, 1.0f, 0.0f},
                             {x1, y2, z, 1.0f, colour, specular, 0.0f, 1.0f},
                             {x2, y2, z, 1.0f, colour, specular, 1.0f, 1.0f}};
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    void DrawTriangle(const ScreenVertex (&v)[3]) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
};

bool Near(DWORD got, DWORD want, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (int)((got >> shift) & 0xFF), b = (int)((want >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

TEST_F(D3D8GlTest, ClearFillsTheViewportWhateverTheWriteMasks) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF204060u);
    EXPECT_EQ(Pixel(pixels, kSize - 1, kSize - 1), 0xFF204060u);

    // Only the viewport is cleared, and the colour write mask does not hold it back.
    D3DVIEWPORT8 viewport = {16, 8, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // And a rectangle is cut to the viewport.
    D3DRECT rect = {0, 0, 20, 10};
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    pixels = ReadBack();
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
    DrawQuad(0, 0, 16, 16, 0x40FFFFFF);
    DrawQuad(16, 0, 32, 16, 0xC0FFFFFF);
    DrawQuad(32, 0, 48, 16, 0x80FFFFFF);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 24, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 40, 8), 0xFF000000u); // equal to the reference: not greater
}

TEST_F(D3D8GlTest, BlendingMixesWithSourceAlpha) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawQuad(0, 0, 32, 32, 0x80FF0000);
    // Without blending (the default) the colour replaces what is there.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(32, 0, 64, 32, 0x80FF0000);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_TRUE(Near(Pixel(pixels, 16, 16), 0xFF80007F, 2)) << std::hex << Pixel(pixels, 16, 16);
    EXPECT_EQ(Pixel(pixels, 48, 16), 0xFFFF0000u);
}

TEST_F(D3D8GlTest, CullingRemovesTheNamedWindingOnScreen) {
    // On screen (y down): top-left, top-right, bottom-left runs clockwise.
    const ScreenVertex clockwise[3] = {{4, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                       {28, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                       {4, 28, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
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
    device->GetRenderState(D3DRS_CULLMODE, &defaultCull);
    EXPECT_EQ(defaultCull, (DWORD)D3DCULL_CCW);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawTriangle(clockwise);
        EXPECT_EQ(Pixel(ReadBack(), 8, 8), c.clockwiseDrawn ? 0xFF00FF00u : 0xFF000000u);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawTriangle(counterClockwise);
        EXPECT_EQ(Pixel(ReadBack(), 8, 8), c.counterClockwiseDrawn ? 0xFF00FF00u : 0xFF000000u);
    }
}

TEST_F(D3D8GlTest, TransformedTrianglesAndAMirroredView) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetVertexShader(kPlainFvf);
    // Clip space: top-left, top-right, bottom-left of the left upper quarter: clockwise.
    const PlainVertex triangle[3] = {{-1.0f, 1.0f, 0.5f, 0xFFFFFF00},
                                     {0.0f, 1.0f, 0.5f, 0xFFFFFF00},
                                     {-1.0f, 0.0f, 0.5f, 0xFFFFFF00}};
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    D3DMATRIX mirror = identity;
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
    // Lit drawing is refused rather than drawn with the wrong colours.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(PlainVertex)),
              D3DERR_INVALIDCALL);
    device->EndScene();
}

TEST_F(D3D8GlTest, DepthRunsZeroToOneAndSpecularAdds) {
    DrawQuad(0, 0, 32, 32, 0xFF00FF00, 0.2f);
    DrawQuad(0, 0, 32, 32, 0xFFFF0000, 0.8f); // behind: less-equal keeps the nearer
    DrawQuad(0, 32, 32, 64, 0xFFFF0000, 0.999f);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawQuad(32, 0, 64, 32, 0xFF400000, 0.5f, 0x00004000);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 16, 16), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 16, 48), 0xFFFF0000u); // still in front of the cleared 1.0
    EXPECT_TRUE(Near(Pixel(pixels, 48, 16), 0xFF404000, 1)) << std::hex << Pixel(pixels, 48, 16);
}

TEST_F(D3D8GlTest, ForcedLossAndResetRestoreTheDefaults) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3D8Test_SetDeviceLoss(D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    // A held back buffer blocks the reset.
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    back->Release();
    D3D8Test_FailResets(1);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, (DWORD)D3DCULL_CCW);
    // It still draws.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    EXPECT_EQ(Pixel(ReadBack(), 5, 5), 0xFF102030u);
}

TEST_F(D3D8GlTest, ReferenceCountsKeepTheDeviceAlive) {
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc;
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_EQ(desc.Width, (UINT)kSize);
    // Two surfaces out: the device's own reference plus one each.
    EXPECT_EQ(device->AddRef(), 4u);
    EXPECT_EQ(device->Release(), 3u);
    depth->Release();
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
    D3D8Test_SetStencilBits(0);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    D3D8Test_SetTextureMemory(2000000);
    EXPECT_EQ(device->GetAvailableTextureMem(), 2000000u);
    D3DCAPS8 caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    caps.Caps2 = 0;
    D3D8Test_SetCaps(&caps);
    D3DCAPS8 forced;
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &forced);
    EXPECT_EQ(forced.Caps2, 0u);
}

} // namespace

namespace {

TEST_F(D3D8GlTest, ResetToFullScreenAndBack) {
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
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
    back->Release();
    EXPECT_EQ(desc.Width, desktop.Width);
    EXPECT_EQ(desc.Height, desktop.Height);
    D3DDISPLAYMODE mode;
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, desktop.Width);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF305070, 1.0f, 0);
    EXPECT_EQ(Pixel(ReadBack(), kSize - 1, kSize - 1), 0xFF305070u);
}

} // namespace
