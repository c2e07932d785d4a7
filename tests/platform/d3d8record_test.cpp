// The recording device: Direct3D's documented defaults (the OpenGL device starts from the
// same shadow), scene rules, reference counts and its memory back buffer.
#include "platform/d3d8record.h"
#include "platform/d3d8test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class D3D8RecordTest : public ::testing::Test {
protected:
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};

    void SetUp() override {
        D3D8Test_ResetControls();
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = 16;
        parameters.BackBufferHeight = 8;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        D3D8Test_ResetControls();
    }
};

TEST_F(D3D8RecordTest, StatesStartAtDirect3DDefaults) {
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    };
    for (const auto& r : renderStates) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(r.state, &value), D3D_OK);
        EXPECT_EQ(value, r.value) << "render state " << r.state;
    }
    struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},   {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},   {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {1, D3DTSS_TEXCOORDINDEX, 1},           {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    };
    for (const auto& s : stageStates) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetTextureStageState(s.stage, s.type, &value), D3D_OK);
        EXPECT_EQ(value, s.value) << "stage " << s.stage << " state " << s.type;
    }
    D3DVIEWPORT8 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    DWORD value;
    EXPECT_EQ(device->GetRenderState((D3DRENDERSTATETYPE)500, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
}

TEST_F(D3D8RecordTest, RecordsCallsAndKeepsSceneRules) {
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &parameters, 28),
              D3DERR_INVALIDCALL); // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const auto& calls = D3D8Record_Recorder(device)->Calls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[calls.size() - 2], "SetRenderState(137, 0)");
    EXPECT_EQ(calls.back(), "EndScene()");
}

TEST_F(D3D8RecordTest, ClearAndCopyRectsWorkOnTheMemoryBackBuffer) {
    D3DVIEWPORT8 viewport = {4, 2, 8, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_X8R8G8B8, &image), D3D_OK);
    RECT source = {3, 2, 7, 6};
    POINT at = {0, 0};
    ASSERT_EQ(device->CopyRects(back, &source, 1, image, &at), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    const DWORD* row = static_cast<const DWORD*>(locked.pBits);
    EXPECT_EQ(row[0], 0u);          // x 3 lies left of the viewport
    EXPECT_EQ(row[1], 0xFF112233u); // x 4 is inside
    image->UnlockRect();
    // Rectangles outside either surface copy nothing.
    RECT tooWide = {0, 0, 17, 1};
    EXPECT_EQ(device->CopyRects(back, &tooWide, 1, image, &at), D3DERR_INVALIDCALL);
    RECT fits = {0, 0, 4, 4};
    POINT off = {1, 0};
    EXPECT_EQ(device->CopyRects(back, &fits, 1, image, &off), D3DERR_INVALIDCALL);
    // Formats must match.
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &other), D3D_OK);
    EXPECT_EQ(device->CopyRects(back, &fits, 1, other, nullptr), D3DERR_INVALIDCALL);
    // Neither the back buffer nor a locked surface locks (again).
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    other->Release();
    image->Release();
    back->Release();
}

TEST_F(D3D8RecordTest, SurfacesHoldTheDevice) {
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &image), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(back->AddRef(), 2u);
    EXPECT_EQ(back->Release(), 1u);
    // The device's own reference and one per surface held.
    EXPECT_EQ(device->Release(), 2u);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(image->Release(), 0u); // the last one: the device goes too
    device = nullptr;
}

} // namespace
